#!/usr/bin/env bash
# Starts the built workstation from a working folder made from the shipped one (build/Work and
# build/Data), kept between runs in build/run so settings and the archive survive.
# With no LORVANE_COM<n> set for the port that NumberComPort.cfg names, the simulated perimeter is
# started on a pseudo-terminal and the port points at it. Without a display the program runs on
# Qt's offscreen platform. The program's normal exit code 1 counts as success (0).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${LORVANE_BUILD_DIR:-$root/build}
run=${LORVANE_RUN_DIR:-$build/run}

if [ ! -d "$run" ]; then
  mkdir -p "$run/Data/Recovery"
  cp -p "$build"/Work/* "$run"/
  cp -p "$build"/Data/Lorvane.db "$run"/Data/
fi

# The archive's data source, in a private ODBC configuration unless one is configured already.
if [ -z "${ODBCINI:-}" ]; then
  eval "$("$root/tools/dbbuild/odbc-config.sh" "$run/odbc" "$run/Data/Lorvane.db")"
fi

# The full device's COM number from the port file (the digit after the first '=' of line 1).
com=$(head -n1 "$run/NumberComPort.cfg" | tr -d '\r' | sed 's/^[^=]*=[[:space:]]*//; s/[[:space:]]*$//')
case "$com" in ''|*[!0-9]*) com=1 ;; esac
var="LORVANE_COM$com"
sim_pid=""
cleanup() { [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null || true; }
trap cleanup EXIT
if [ -z "${!var:-}" ]; then
  path_file=$(mktemp)
  "$build/tools/simulator/lorvane-sim" --log "$run/simulator.log" ${LORVANE_SIM_ARGS:-} >"$path_file" &
  sim_pid=$!
  for _ in $(seq 100); do [ -s "$path_file" ] && break; sleep 0.05; done
  export "$var=$(head -n1 "$path_file")"
  rm -f "$path_file"
  echo "No perimeter configured: the simulated perimeter answers on ${!var} (log: $run/simulator.log)"
fi

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  export QT_QPA_PLATFORM=offscreen
  echo "No display: running offscreen"
fi

cd "$run"
set +e
"$build/main/lorvane" "$@"
rc=$?
set -e
# The program ends with code 1 after its normal shut-down (its exit button, or a signal).
[ "$rc" -eq 1 ] && exit 0
exit $rc
