#!/usr/bin/env bash
# Builds the workstation and starts it from the shipped working folder.
# Without a configured perimeter (no LORVANE_COM<n> and no /dev/ttyS<n-1> that opens) it starts
# the simulated perimeter on a pseudo-terminal and points COM<n> at it.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${LORVANE_BUILD_DIR:-$root/build}
"$root/tools/dev/build.sh"
exec "$root/tools/dev/start.sh" "$@"
