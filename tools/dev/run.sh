#!/usr/bin/env bash
# Builds the workstation and what it runs with (not the tests) and starts it from the shipped
# working folder.
# Without a configured perimeter (no LORVANE_COM<n> and no /dev/ttyS<n-1> that opens) it starts
# the simulated perimeter on a pseudo-terminal and points COM<n> at it.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
"$root/tools/dev/build.sh" --program
exec "$root/tools/dev/start.sh" "$@"
