#!/usr/bin/env bash
# Helpers to run a PostgreSQL cluster of our own in a folder. PostgreSQL refuses
# to run as root: when we are root, the server runs as the "postgres" account.
# Sourced by run.sh and test.sh.

PG_BIN="${PG_BIN:-/usr/lib/postgresql/15/bin}"

# as_pg CMD...: runs a server command as the account that owns the cluster
as_pg() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

# random_password LENGTH: letters and digits from /dev/urandom (every command of the
# pipe reads its input to the end, so none is cut off by SIGPIPE under pipefail)
random_password() {
  local chars
  chars="$(head -c 256 /dev/urandom | base64 -w0 | tr -dc 'A-Za-z0-9')"
  printf '%s\n' "${chars:0:$1}"
}

# free_port START: prints the first port from START on that nobody listens on
free_port() {
  local port="$1"
  while (echo >"/dev/tcp/127.0.0.1/$port") 2>/dev/null; do
    port=$((port + 1))
  done
  echo "$port"
}

# pg_init DATADIR SUPERUSER [PWFILE]: creates a UTF-8 cluster with the C.UTF-8 locale.
# Local socket: peer authentication; TCP on loopback: scram-sha-256.
pg_init() {
  local data="$1" superuser="$2" pwfile="${3:-}"
  mkdir -p "$data"
  if [ "$(id -u)" -eq 0 ]; then chown postgres:postgres "$data"; fi
  chmod 0700 "$data"
  local args=(-D "$data" -U "$superuser" --encoding=UTF8 --locale=C.UTF-8
              --auth-local=peer --auth-host=scram-sha-256)
  if [ -n "$pwfile" ]; then args+=(--pwfile="$pwfile"); fi
  as_pg "$PG_BIN/initdb" "${args[@]}" >/dev/null
}

# pg_start DATADIR PORT LOGFILE [extra postgres options]
pg_start() {
  local data="$1" port="$2" log="$3"; shift 3
  as_pg "$PG_BIN/pg_ctl" -D "$data" -l "$log" -w -t 60 \
    -o "-p $port -c listen_addresses=127.0.0.1 -c unix_socket_directories=$data $*" start >/dev/null
}

# pg_start_free DATADIR FROM LOGFILE [extra postgres options]: starts the cluster on the
# first free port from FROM on and prints that port. Another program may take the port
# between the check and the start: then a few other ports are tried before giving up.
pg_start_free() {
  local data="$1" from="$2" log="$3"; shift 3
  local attempt port
  for attempt in 1 2 3 4 5; do
    port="$(free_port "$from")"
    if pg_start "$data" "$port" "$log" "$@"; then
      echo "$port"
      return 0
    fi
    from=$((port + 1 + RANDOM % 100))
    sleep 1
  done
  echo "The PostgreSQL server did not start; its log ($log):" >&2
  cat "$log" >&2 || true
  return 1
}

pg_stop() {
  local data="$1"
  as_pg "$PG_BIN/pg_ctl" -D "$data" -m fast -w -t 60 stop >/dev/null 2>&1 || true
}
