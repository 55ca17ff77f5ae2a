#!/usr/bin/env bash
# The run command: builds the program and starts it. When no reachable database
# is configured, it first brings up a private PostgreSQL cluster in the user's
# data folder, creates the database from db/, creates the first administrator
# (login "admin", a random password printed once) and stores the connection
# settings.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$ROOT/scripts/setup.sh"
source "$ROOT/scripts/pg_local.sh"

SETTINGS="$BUILD_DIR/core/tavrindesk-settings"
DBTOOL="$BUILD_DIR/db/tavrindesk-db"
PROGRAM="$BUILD_DIR/tavrindesk"
DBNAME=tavrindesk
APP_ROLE=tavrindesk_app

if [ "$(id -u)" -eq 0 ]; then
  # the server runs as "postgres", which cannot enter root's home folder
  DATA_ROOT="/var/lib/tavrindesk"
  SUPERUSER=root
else
  DATA_ROOT="${XDG_DATA_HOME:-$HOME/.local/share}/TavrinDesk"
  SUPERUSER="$(id -un)"
fi
PGDATA_DIR="$DATA_ROOT/pgdata"
PORT_FILE="$DATA_ROOT/port"

set +e
stored="$("$SETTINGS" check 2>/dev/null)"
rc=$?
set -e
private_server=""
if [ -f "$PORT_FILE" ]; then private_server="127.0.0.1,$(cat "$PORT_FILE")"; fi
stored_server="$(printf '%s\n' "$stored" | head -n 1)"
# a database of another server is that server's administrator's; the private one is
# brought up to date below at every start
if [ $rc -eq 0 ] && [ "$stored_server" != "$private_server" ]; then
  exec "$PROGRAM"
fi
if [ $rc -eq 1 ] && [ "$stored_server" != "$private_server" ]; then
  echo "The stored connection settings ($stored_server) do not reach a database;" \
       "starting the program so that they can be corrected in the login window." >&2
  exec "$PROGRAM"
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
  free_port 54329 >"$PORT_FILE"
  fresh_cluster=1
fi
PORT="$(cat "$PORT_FILE")"
if ! as_pg "$PG_BIN/pg_ctl" -D "$PGDATA_DIR" status >/dev/null 2>&1; then
  pg_start "$PGDATA_DIR" "$PORT" "$PGDATA_DIR/server.log"
fi
if [ $fresh_cluster -eq 1 ] && [ "$(id -u)" -eq 0 ]; then
  as_pg "$PG_BIN/psql" -h "$PGDATA_DIR" -p "$PORT" -U postgres -d postgres -qc "CREATE ROLE root SUPERUSER LOGIN" >/dev/null
fi

SUPER_ARGS=(--host "$PGDATA_DIR" --port "$PORT" --user "$SUPERUSER" --dbname "$DBNAME")
if psql -h "$PGDATA_DIR" -p "$PORT" -U "$SUPERUSER" -d postgres -tAc \
     "SELECT 1 FROM pg_database WHERE datname = '$DBNAME'" 2>/dev/null | grep -q 1; then
  "$DBTOOL" upgrade "${SUPER_ARGS[@]}"
else
  "$DBTOOL" create "${SUPER_ARGS[@]}"
  echo "First administrator of the new database:"
  "$DBTOOL" add-user "${SUPER_ARGS[@]}" --login admin --name "Администратор" --generate-password --administrator
  echo "(the password is shown only now; keep it)"
fi

# the program logs in to the server with a role of its own; its password is
# new at every set-up and kept only in protected form in the settings
APP_PASSWORD="$(head -c 32 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 24)"
export APP_PASSWORD
"$DBTOOL" create-login "${SUPER_ARGS[@]}" --role "$APP_ROLE" --password-env APP_PASSWORD
"$SETTINGS" store --server "127.0.0.1,$PORT" --base "$DBNAME" --user "$APP_ROLE" --password-env APP_PASSWORD
unset APP_PASSWORD

exec "$PROGRAM"
