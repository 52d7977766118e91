#!/usr/bin/env bash
# Builds everything and runs every test, headless.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${LORVANE_BUILD_DIR:-$root/build}
"$root/tools/dev/build.sh"
export QT_QPA_PLATFORM=offscreen
# Test services (a private PostgreSQL server, private ODBC data sources) start here and stop on exit.
for svc in "$root"/tools/dev/services.d/*.sh; do
  [ -f "$svc" ] && source "$svc"
done
cd "$build"
ctest --output-on-failure -j "${CTEST_PARALLEL_LEVEL:-$(nproc)}" --timeout 600 "$@"
