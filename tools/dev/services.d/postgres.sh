# Sourced by tools/dev/test.sh (bash, set -euo pipefail): a private PostgreSQL server for the
# archive tests, on a local socket only, with a private ODBC data source for it.
# Exports LORVANE_TEST_PG_DSN (data source name), ODBCSYSINI and ODBCINI; the archive tests that
# need PostgreSQL skip when LORVANE_TEST_PG_DSN is unset. Stops the server when the shell exits.
# Nothing is installed here (tools/dev/deps.sh does that). Set LORVANE_NO_PG=1 to run without it.
# The port is LORVANE_PG_PORT, or else one no other server uses, so that parallel runs never meet.
lorvane_pg_port_taken() {
  local hex
  hex=$(printf '%04X' "$1")
  # A TCP listener on it, or a server's socket under that number in the usual folders.
  grep -qsE "^ *[0-9]+: [0-9A-F]+:$hex [0-9A-F]+:[0-9A-F]+ 0A " /proc/net/tcp /proc/net/tcp6 \
    || [ -e "/tmp/.s.PGSQL.$1" ] || [ -e "/var/run/postgresql/.s.PGSQL.$1" ]
}
lorvane_pg_free_port() {
  local p
  while :; do
    p=$((20000 + (RANDOM * 32768 + RANDOM) % 40000))
    lorvane_pg_port_taken "$p" || { echo "$p"; return; }
  done
}
lorvane_pg_start() {
  local bin port dir run tries
  bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n1 || true)
  if [ -z "$bin" ] || [ ! -x "$bin/initdb" ]; then
    echo "postgres.sh: no PostgreSQL server found; PostgreSQL tests will be skipped" >&2
    return 0
  fi
  run=()
  if [ "$(id -u)" -eq 0 ]; then run=(runuser -u postgres --); fi
  port=${LORVANE_PG_PORT:-$(lorvane_pg_free_port)}
  dir=$(mktemp -d /tmp/lorvane-pg.XXXXXX)
  chmod 755 "$dir"
  mkdir "$dir/data" "$dir/sock" "$dir/odbc"
  if [ "$(id -u)" -eq 0 ]; then chown -R postgres "$dir/data" "$dir/sock"; touch "$dir/log"; chown postgres "$dir/log"; fi
  LORVANE_PG_DIR=$dir
  LORVANE_PG_BIN=$bin
  # Keep a stop another service registered before us.
  local prev
  prev=$(trap -p EXIT | sed -e "s/^trap -- '//" -e "s/' EXIT\$//")
  trap "lorvane_pg_stop${prev:+; $prev}" EXIT
  "${run[@]}" "$bin/initdb" -D "$dir/data" -A trust -U postgres -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 \
    || "${run[@]}" "$bin/initdb" -D "$dir/data" -A trust -U postgres -E UTF8 >"$dir/initdb.log" 2>&1
  # A port taken between the choice and the start: another free one, when the port was ours to choose.
  tries=5
  until "${run[@]}" "$bin/pg_ctl" -D "$dir/data" -l "$dir/log" -w \
      -o "-k $dir/sock -c listen_addresses='' -p $port -c fsync=off -c max_connections=200" start >/dev/null; do
    tries=$((tries - 1))
    if [ -n "${LORVANE_PG_PORT:-}" ] || [ $tries -le 0 ]; then
      echo "postgres.sh: the PostgreSQL server did not start on port $port:" >&2
      tail -n 20 "$dir/log" >&2 || true
      return 1
    fi
    port=$(lorvane_pg_free_port)
  done
  "${run[@]}" "$bin/psql" -q -h "$dir/sock" -p "$port" -U postgres -c "create database lorvane" >/dev/null
  # A private ODBC configuration: the machine's drivers, our data sources.
  cp /etc/odbcinst.ini "$dir/odbc/odbcinst.ini"
  cat > "$dir/odbc/odbc.ini" <<INI
[LorvaneTestPG]
Driver=PostgreSQL Unicode
Servername=$dir/sock
Port=$port
Database=lorvane
Username=postgres
INI
  chmod -R a+rX "$dir/odbc"
  export ODBCSYSINI="$dir/odbc"
  export ODBCINI="$dir/odbc/odbc.ini"
  export LORVANE_TEST_PG_DSN=LorvaneTestPG
  export LORVANE_TEST_PG_SOCKET="$dir/sock"
  export LORVANE_TEST_PG_PORT="$port"
  echo "postgres.sh: PostgreSQL on $dir/sock port $port, data source $LORVANE_TEST_PG_DSN" >&2
}
lorvane_pg_stop() {
  if [ -n "${LORVANE_PG_DIR:-}" ] && [ -d "$LORVANE_PG_DIR/data" ]; then
    local run=()
    if [ "$(id -u)" -eq 0 ]; then run=(runuser -u postgres --); fi
    "${run[@]}" "$LORVANE_PG_BIN/pg_ctl" -D "$LORVANE_PG_DIR/data" -m fast -w stop >/dev/null 2>&1 || true
    rm -rf "$LORVANE_PG_DIR"
  fi
}
if [ "${LORVANE_NO_PG:-0}" != 1 ]; then lorvane_pg_start; fi
