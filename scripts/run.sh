#!/usr/bin/env bash
# The run command: builds the program and its tools and starts the program. When no
# reachable database is configured, it first brings up a private PostgreSQL cluster
# in the user's data folder, creates the database from db/, creates the first
# administrator (login "admin", a random password printed once) and stores the
# connection settings.
#
#   bash scripts/run.sh                       set up when needed, then start the program
#   bash scripts/run.sh --stop                stop the private database server
#   bash scripts/run.sh --set-password LOGIN  give a user of the private database a new
#                                             random password (printed once)
#
# The private server keeps running after the program closes, so that the next start
# is quick; its log is server.log in the cluster's folder (see DATA_ROOT below).
# TAVRIN_DATA_ROOT names another folder for the cluster (tests use it).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

action=run
reset_login=""
case "${1:-}" in
  "") ;;
  --stop) action=stop ;;
  --set-password)
    action=set-password
    reset_login="${2:-}"
    if [ -z "$reset_login" ]; then
      echo "usage: bash scripts/run.sh --set-password LOGIN" >&2
      exit 2
    fi
    ;;
  *)
    echo "usage: bash scripts/run.sh [--stop | --set-password LOGIN]" >&2
    exit 2
    ;;
esac

source "$ROOT/scripts/pg_local.sh"
DBNAME=tavrindesk
APP_ROLE=tavrindesk_app

if [ "$(id -u)" -eq 0 ]; then
  # the server runs as "postgres", which cannot enter root's home folder
  DATA_ROOT="${TAVRIN_DATA_ROOT:-/var/lib/tavrindesk}"
  SUPERUSER=root
else
  DATA_ROOT="${TAVRIN_DATA_ROOT:-${XDG_DATA_HOME:-$HOME/.local/share}/TavrinDesk}"
  SUPERUSER="$(id -un)"
fi
PGDATA_DIR="$DATA_ROOT/pgdata"
PORT_FILE="$DATA_ROOT/port"
SERVER_LOG="$PGDATA_DIR/server.log"

server_running() {
  [ -f "$PGDATA_DIR/PG_VERSION" ] && as_pg "$PG_BIN/pg_ctl" -D "$PGDATA_DIR" status >/dev/null 2>&1
}

start_server() {
  if ! server_running; then
    pg_start "$PGDATA_DIR" "$(cat "$PORT_FILE")" "$SERVER_LOG"
  fi
}

# The program needs a graphical session: a display (X11 or Wayland), or a Qt platform
# chosen explicitly (QT_QPA_PLATFORM, e.g. offscreen).
have_display() {
  [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ] || [ -n "${QT_QPA_PLATFORM:-}" ]
}

start_program() {
  if ! have_display; then
    cat >&2 <<MSG

The program was not started: it needs a graphical session (its windows need a display),
and this shell has none (neither DISPLAY nor WAYLAND_DISPLAY is set). Start it later
from a terminal of your desktop session with:

    bash scripts/run.sh

(over SSH: ssh -X, so that DISPLAY is set).
MSG
    exit 3
  fi
  exec "$PROGRAM"
}

if [ "$action" = stop ]; then
  if server_running; then
    pg_stop "$PGDATA_DIR"
    echo "The private database server in $PGDATA_DIR is stopped."
  else
    echo "The private database server is not running."
  fi
  exit 0
fi

# the program and the two tools it needs (stopping the server needs none of them);
# the tests are built by scripts/test.sh
TAVRIN_BUILD_TARGETS="tavrindesk tavrindesk-db tavrindesk-settings"
source "$ROOT/scripts/setup.sh"
SETTINGS="$BUILD_DIR/core/tavrindesk-settings"
DBTOOL="$BUILD_DIR/db/tavrindesk-db"
PROGRAM="$BUILD_DIR/tavrindesk"

if [ "$action" = set-password ]; then
  if [ ! -f "$PGDATA_DIR/PG_VERSION" ] || [ ! -f "$PORT_FILE" ]; then
    echo "There is no private database in $DATA_ROOT (run bash scripts/run.sh first)." >&2
    exit 1
  fi
  start_server
  "$DBTOOL" set-password --host "$PGDATA_DIR" --port "$(cat "$PORT_FILE")" --user "$SUPERUSER" \
    --dbname "$DBNAME" --login "$reset_login" --generate-password
  exit 0
fi

set +e
stored="$("$SETTINGS" check 2>/dev/null)"
rc=$?
set -e
private_server=""
if [ -f "$PORT_FILE" ]; then private_server="127.0.0.1,$(cat "$PORT_FILE")"; fi
# (no pipe into a reader that stops early: with pipefail its writer's SIGPIPE would end
# the script)
stored_server="${stored%%$'\n'*}"
# a database of another server is that server's administrator's; the private one is
# brought up to date below at every start
if [ $rc -eq 0 ] && [ "$stored_server" != "$private_server" ]; then
  start_program
fi
if [ $rc -eq 1 ] && [ "$stored_server" != "$private_server" ]; then
  echo "The stored connection settings ($stored_server) do not reach a database;" \
       "starting the program so that they can be corrected in the login window." >&2
  start_program
fi

# --- the private cluster ---
mkdir -p "$DATA_ROOT"
chmod 0755 "$DATA_ROOT"
fresh_cluster=0
if [ ! -f "$PGDATA_DIR/PG_VERSION" ]; then
  echo "Creating a private PostgreSQL cluster in $PGDATA_DIR"
  if [ "$(id -u)" -eq 0 ]; then
    pg_init "$PGDATA_DIR" postgres
  else
    pg_init "$PGDATA_DIR" "$SUPERUSER"
  fi
  fresh_cluster=1
fi
if [ $fresh_cluster -eq 1 ]; then
  # a new cluster takes the first free port from 54329 on (another if that one is
  # taken before the server binds it)
  new_port="$(pg_start_free "$PGDATA_DIR" 54329 "$SERVER_LOG")"
  echo "$new_port" >"$PORT_FILE"
else
  start_server
fi
PORT="$(cat "$PORT_FILE")"
if [ $fresh_cluster -eq 1 ] && [ "$(id -u)" -eq 0 ]; then
  as_pg "$PG_BIN/psql" -h "$PGDATA_DIR" -p "$PORT" -U postgres -d postgres -qc "CREATE ROLE root SUPERUSER LOGIN" >/dev/null
fi

SUPER_ARGS=(--host "$PGDATA_DIR" --port "$PORT" --user "$SUPERUSER" --dbname "$DBNAME")
if [ "$(psql -h "$PGDATA_DIR" -p "$PORT" -U "$SUPERUSER" -d postgres -tAc \
        "SELECT 1 FROM pg_database WHERE datname = '$DBNAME'" 2>/dev/null)" = 1 ]; then
  "$DBTOOL" upgrade "${SUPER_ARGS[@]}"
else
  "$DBTOOL" create "${SUPER_ARGS[@]}"
  echo "First administrator of the new database (the password is shown only now; keep it):"
  "$DBTOOL" add-user "${SUPER_ARGS[@]}" --login admin --name "Администратор" --generate-password --administrator
  echo "A lost password is replaced with: bash scripts/run.sh --set-password admin"
fi

# the program logs in to the server with a role of its own; its password is
# new at every set-up and kept only in protected form in the settings
APP_PASSWORD="$(random_password 24)"
export APP_PASSWORD
"$DBTOOL" create-login "${SUPER_ARGS[@]}" --role "$APP_ROLE" --password-env APP_PASSWORD
"$SETTINGS" store --server "127.0.0.1,$PORT" --base "$DBNAME" --user "$APP_ROLE" --password-env APP_PASSWORD
unset APP_PASSWORD

echo "The private database server keeps running after the program closes" \
     "(log: $SERVER_LOG; stop it with: bash scripts/run.sh --stop)."
start_program
