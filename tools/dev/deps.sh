#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need; does nothing when they are already there.
set -euo pipefail
PKGS=(cmake ninja-build g++ pkg-config
      qt6-base-dev libqt6sql6-odbc libgl1-mesa-dev
      unixodbc unixodbc-dev odbcinst libsqliteodbc odbc-postgresql sqlite3 libsqlite3-dev
      libgtest-dev libgmock-dev
      libasound2-dev
      postgresql poppler-utils
      fonts-liberation2 fonts-wine qt6-translations-l10n)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
