# Starts the throwaway PostgreSQL of a test or benchmark run on a free local port,
# builds the template database from db/, makes the program's restricted login (tests
# connect with it; the superuser only creates databases and roles) and exports the
# TAVRIN_TEST_* variables that tests/support/TestDatabase.h reads. The server stops
# when the shell exits.
# Needs scripts/setup.sh and scripts/pg_local.sh sourced first.
WORK="$(mktemp -d /tmp/tavrin-test.XXXXXX)"
chmod 0755 "$WORK"
if [ "$(id -u)" -eq 0 ]; then chown postgres:postgres "$WORK"; fi
DATA="$WORK/data"
cleanup() {
  pg_stop "$DATA"
  rm -rf "$WORK"
}
trap cleanup EXIT INT TERM

export TAVRIN_TEST_PGUSER=tavrin_test
export TAVRIN_TEST_PGPASSWORD="$(head -c 24 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 20)"
export TAVRIN_TEST_PGHOST=127.0.0.1
export TAVRIN_TEST_TEMPLATE=tavrin_template
export TAVRIN_TEST_PGSOCKET="$DATA"   # local socket folder, for peer authentication
PWFILE="$WORK/pw"
printf '%s\n' "$TAVRIN_TEST_PGPASSWORD" >"$PWFILE"
if [ "$(id -u)" -eq 0 ]; then chown postgres "$PWFILE"; fi
pg_init "$DATA" "$TAVRIN_TEST_PGUSER" "$PWFILE"
rm -f "$PWFILE"
# Another run may take the free port between the check and the start: try a few
# other ports before giving up.
PORT_FROM=55432
for ATTEMPT in 1 2 3 4 5; do
  export TAVRIN_TEST_PGPORT="$(free_port "$PORT_FROM")"
  if pg_start "$DATA" "$TAVRIN_TEST_PGPORT" "$WORK/server.log" \
       "-c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=300 -c jit=off"; then
    break
  fi
  if [ "$ATTEMPT" -eq 5 ]; then
    echo "The test server did not start; its log:" >&2
    cat "$WORK/server.log" >&2 || true
    exit 1
  fi
  PORT_FROM=$((TAVRIN_TEST_PGPORT + 1 + RANDOM % 100))
  sleep 1
done

PGPASSWORD="$TAVRIN_TEST_PGPASSWORD" "$BUILD_DIR/db/tavrindesk-db" create \
  --host 127.0.0.1 --port "$TAVRIN_TEST_PGPORT" --user "$TAVRIN_TEST_PGUSER" \
  --password-env PGPASSWORD --dbname "$TAVRIN_TEST_TEMPLATE"


export TAVRIN_TEST_APPUSER=tavrin_app
export TAVRIN_TEST_APPPASSWORD="$(head -c 24 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 20)"
PGPASSWORD="$TAVRIN_TEST_PGPASSWORD" "$BUILD_DIR/db/tavrindesk-db" create-login \
  --host 127.0.0.1 --port "$TAVRIN_TEST_PGPORT" --user "$TAVRIN_TEST_PGUSER" \
  --db-password-env PGPASSWORD --dbname "$TAVRIN_TEST_TEMPLATE" \
  --role "$TAVRIN_TEST_APPUSER" --password-env TAVRIN_TEST_APPPASSWORD
