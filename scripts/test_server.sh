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
export TAVRIN_TEST_PGPASSWORD="$(random_password 20)"
export TAVRIN_TEST_PGHOST=127.0.0.1
export TAVRIN_TEST_TEMPLATE=tavrin_template
export TAVRIN_TEST_PGSOCKET="$DATA"   # local socket folder, for peer authentication
export TAVRIN_TEST_PGLOG="$WORK/server.log"   # the server's log, for tests of what it records
PWFILE="$WORK/pw"
printf '%s\n' "$TAVRIN_TEST_PGPASSWORD" >"$PWFILE"
if [ "$(id -u)" -eq 0 ]; then chown postgres "$PWFILE"; fi
pg_init "$DATA" "$TAVRIN_TEST_PGUSER" "$PWFILE"
rm -f "$PWFILE"
TAVRIN_TEST_PGPORT="$(pg_start_free "$DATA" 55432 "$WORK/server.log" \
  "-c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=300 -c jit=off")"
export TAVRIN_TEST_PGPORT

PGPASSWORD="$TAVRIN_TEST_PGPASSWORD" "$BUILD_DIR/db/tavrindesk-db" create \
  --host 127.0.0.1 --port "$TAVRIN_TEST_PGPORT" --user "$TAVRIN_TEST_PGUSER" \
  --password-env PGPASSWORD --dbname "$TAVRIN_TEST_TEMPLATE"


export TAVRIN_TEST_APPUSER=tavrin_app
export TAVRIN_TEST_APPPASSWORD="$(random_password 20)"
PGPASSWORD="$TAVRIN_TEST_PGPASSWORD" "$BUILD_DIR/db/tavrindesk-db" create-login \
  --host 127.0.0.1 --port "$TAVRIN_TEST_PGPORT" --user "$TAVRIN_TEST_PGUSER" \
  --db-password-env PGPASSWORD --dbname "$TAVRIN_TEST_TEMPLATE" \
  --role "$TAVRIN_TEST_APPUSER" --password-env TAVRIN_TEST_APPPASSWORD

# The fixtures of the tests state the reference rows they rely on, keys included: the
# template starts with the built-in task types, project template and statuses, step and
# document statuses, payment statuses and payment form taken out again (tst_builtinrows checks that the
# database the tool makes has them).
PGPASSWORD="$TAVRIN_TEST_PGPASSWORD" psql -q -v ON_ERROR_STOP=1 -h 127.0.0.1 -p "$TAVRIN_TEST_PGPORT" \
  -U "$TAVRIN_TEST_PGUSER" -d "$TAVRIN_TEST_TEMPLATE" >/dev/null <<'SQL'
SET ROLE tavrindesk_owner;
DELETE FROM dbo.VID_CONTACT;
DELETE FROM dbo.LIST_SPR_PROJECT;
DELETE FROM dbo.LIST_SPR_PRIZNAK_PROJECT;
DELETE FROM dbo.LIST_PRIZNAK_STEP_PROGECT;
DELETE FROM dbo.PRIZNAK_DOCUMENTS;
DELETE FROM dbo.SUB_PRIZNAK_MANY;
DELETE FROM dbo.PRIZNAK_MANYS;
ALTER TABLE dbo.VID_CONTACT ALTER COLUMN ID_VID_CONTACT RESTART WITH 1;
ALTER TABLE dbo.LIST_SPR_PROJECT ALTER COLUMN ID_LIST_SPR_PROJECT RESTART WITH 1;
ALTER TABLE dbo.LIST_SPR_PRIZNAK_PROJECT ALTER COLUMN ID_PRIZNAK_PROJECT RESTART WITH 1;
ALTER TABLE dbo.LIST_PRIZNAK_STEP_PROGECT ALTER COLUMN ID_LIST_PRIZNAK_STEP_PROGECT RESTART WITH 1;
ALTER TABLE dbo.PRIZNAK_DOCUMENTS ALTER COLUMN ID_PRIZNAK_DOCUMENT RESTART WITH 1;
ALTER TABLE dbo.SUB_PRIZNAK_MANY ALTER COLUMN ID_SUB_PRIZNAK_MANY RESTART WITH 1;
ALTER TABLE dbo.PRIZNAK_MANYS ALTER COLUMN ID_PRIZNAK_MANY RESTART WITH 1;
SQL
