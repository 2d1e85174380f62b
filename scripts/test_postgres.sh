#!/usr/bin/env bash
# A throwaway PostgreSQL cluster for the tests.
#   source scripts/test_postgres.sh; pg_start; ...; pg_stop
# pg_start exports CLINIC_TEST_PG, a libpq connection string to an empty cluster.
pg_bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)

pg_as() {
  if [[ $(id -u) -eq 0 ]]; then runuser -u postgres -- "$@"; else "$@"; fi
}

pg_start() {
  PG_DIR=$(mktemp -d /tmp/clinic-pg.XXXXXX)
  chmod 755 "$PG_DIR"
  [[ $(id -u) -eq 0 ]] && chown postgres "$PG_DIR"
  PG_PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
  pg_as "$pg_bin/initdb" -D "$PG_DIR/db" -U postgres -A trust -E UTF8 --locale=C.UTF-8 >"$PG_DIR/initdb.log" 2>&1 \
    || { cat "$PG_DIR/initdb.log"; return 1; }
  pg_as "$pg_bin/pg_ctl" -D "$PG_DIR/db" -l "$PG_DIR/server.log" -w \
    -o "-p $PG_PORT -k $PG_DIR -c listen_addresses='' -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=200" \
    start >/dev/null || { cat "$PG_DIR/server.log"; return 1; }
  export CLINIC_TEST_PG="host=$PG_DIR port=$PG_PORT user=postgres dbname=postgres"
  echo "test PostgreSQL on $PG_DIR port $PG_PORT"
}

pg_stop() {
  [[ -n "${PG_DIR:-}" ]] || return 0
  pg_as "$pg_bin/pg_ctl" -D "$PG_DIR/db" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$PG_DIR"
  unset CLINIC_TEST_PG PG_DIR
}
