#!/usr/bin/env bash
# Configures and builds into build/ (or $LORVANE_BUILD_DIR): everything, tests included, or with
# --program only what tools/dev/run.sh and start.sh use (the workstation, the simulator, the
# working folder and the archive). A folder first configured for the program alone gets its tests
# when everything is asked for.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${LORVANE_BUILD_DIR:-$root/build}
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
case "${1:-}" in
  --program)
    "$root/tools/dev/deps.sh" --program
    [ -f "$build/build.ninja" ] || cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLORVANE_TESTS=OFF
    cmake --build "$build" -j "$jobs" --target lorvane lorvane-sim lorvane_workdir lorvane_database
    ;;
  '')
    "$root/tools/dev/deps.sh"
    if [ ! -f "$build/build.ninja" ]; then
      cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
    elif grep -q '^LORVANE_TESTS:BOOL=OFF$' "$build/CMakeCache.txt"; then
      cmake -S "$root" -B "$build" -DLORVANE_TESTS=ON
    fi
    cmake --build "$build" -j "$jobs"
    ;;
  *) echo "usage: $0 [--program]" >&2; exit 2 ;;
esac
