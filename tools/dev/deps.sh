#!/usr/bin/env bash
# Installs the Debian packages the build needs; does nothing when they are already there.
# With --program only what the workstation, the simulator, the working folder and the archive need
# (tools/dev/run.sh); without it also what the tests need: GoogleTest, the PostgreSQL server and
# driver of the archive tests, and poppler-utils, which reads the printed reports.
set -euo pipefail
PKGS=(cmake ninja-build g++ pkg-config
      qt6-base-dev libqt6sql6-odbc libgl1-mesa-dev
      unixodbc unixodbc-dev odbcinst libsqliteodbc sqlite3 libsqlite3-dev
      libasound2-dev
      fonts-liberation2 fonts-wine qt6-translations-l10n)
TEST_PKGS=(libgtest-dev libgmock-dev postgresql odbc-postgresql poppler-utils)
case "${1:-}" in
  --program) ;;
  '') PKGS+=("${TEST_PKGS[@]}") ;;
  *) echo "usage: $0 [--program]" >&2; exit 2 ;;
esac
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
