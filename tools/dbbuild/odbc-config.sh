#!/usr/bin/env bash
# Writes a private ODBC configuration in which the data source "Lorvane" (or another name) names
# an SQLite archive file, so that nothing of the machine's /etc/odbc.ini is touched.
#
# Usage: tools/dbbuild/odbc-config.sh DIR SQLITE_FILE [DSN_NAME]
#   DIR          folder that receives odbc.ini and odbcinst.ini (created when missing)
#   SQLITE_FILE  the archive database file (made absolute; it need not exist yet)
#   DSN_NAME     data source name, "Lorvane" by default
# Prints the two variables to export, e.g.
#   eval "$(tools/dbbuild/odbc-config.sh /tmp/lv-odbc build/Data/Lorvane.db)"
# which sets ODBCSYSINI=DIR and ODBCINI=DIR/odbc.ini. A section already in DIR/odbc.ini under
# another name is kept, so the same folder can hold an SQLite and a PostgreSQL source.
set -euo pipefail
[ $# -ge 2 ] || { sed -n '2,13p' "$0" >&2; exit 2; }
dir=$1; db=$2; dsn=${3:-Lorvane}
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
case "$db" in /*) ;; *) db="$(pwd)/$db" ;; esac
# Drivers: the machine's registrations, with the SQLite3 driver added when the package did not
# register it.
if [ -f /etc/odbcinst.ini ]; then cp /etc/odbcinst.ini "$dir/odbcinst.ini"; else : > "$dir/odbcinst.ini"; fi
if ! grep -q '^\[SQLite3\]' "$dir/odbcinst.ini"; then
  lib=$(ls /usr/lib/*/odbc/libsqlite3odbc.so 2>/dev/null | head -n1 || true)
  printf '\n[SQLite3]\nDescription=SQLite3 ODBC Driver\nDriver=%s\nSetup=%s\n' "${lib:-libsqlite3odbc.so}" "${lib:-libsqlite3odbc.so}" >> "$dir/odbcinst.ini"
fi
ini="$dir/odbc.ini"
touch "$ini"
# Drop an older section of the same name, then append the new one.
awk -v name="[$dsn]" 'BEGIN{skip=0} /^\[/{skip=($0==name)} !skip' "$ini" > "$ini.tmp" && mv "$ini.tmp" "$ini"
cat >> "$ini" <<INI
[$dsn]
Driver=SQLite3
Database=$db
Timeout=10000
SyncPragma=FULL
LongNames=0
NoTXN=0
INI
echo "export ODBCSYSINI='$dir'"
echo "export ODBCINI='$ini'"
