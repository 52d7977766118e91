#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer into build-asan/ (or
# $LORVANE_SANITIZE_BUILD_DIR) and runs every test there, headless. Any sanitizer report fails the
# run, also one from a program a test started (the workstation, the simulator) whose exit code the
# test does not judge: every report goes to a file, and the run fails when one was written.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${LORVANE_SANITIZE_BUILD_DIR:-$root/build-asan}
"$root/tools/dev/deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLORVANE_SANITIZE=ON >/dev/null

# A folder every user can reach: programs a test runs as another user (the operator of a root
# install) write their reports into reports/ too and read the suppressions from here, since the
# clone itself may lie in a folder only its owner can enter. Only reports go into reports/.
work=$(mktemp -d /tmp/lorvane-sanitize.XXXXXX)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
reports=$work/reports
mkdir "$reports"
chmod 1733 "$reports"
install -m 644 "$root/tools/dev/lsan.supp" "$work/lsan.supp"
# Leaks are reported too, also the workstation's at its end; tools/dev/lsan.supp names the system
# libraries that leak by themselves. UBSan's log_path reaches its runtime through
# tools/dev/ubsan_log_path.cpp. A file built to recover from undefined behaviour still stops at the
# first report (halt_on_error); the report file is what fails the run either way.
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:log_exe_name=1:log_path=$reports/asan"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:log_exe_name=1:log_path=$reports/ubsan"
export LSAN_OPTIONS="suppressions=$work/lsan.supp:print_suppressions=0"

status=0
LORVANE_BUILD_DIR=$build "$root/tools/dev/test.sh" "$@" || status=$?
shopt -s nullglob
found=("$reports"/*)
if [ ${#found[@]} -gt 0 ]; then
  for f in "${found[@]}"; do
    echo "==== sanitizer report $(basename "$f")" >&2
    cat "$f" >&2
  done
  echo "sanitize.sh: ${#found[@]} sanitizer report(s)" >&2
  status=1
fi
exit $status
