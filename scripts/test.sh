#!/usr/bin/env bash
# The test command: builds everything, starts a throwaway PostgreSQL on a free
# local port, builds the template database from db/ once, runs ctest (every test
# binary copies the template into a database of its own) and stops the server
# whatever happens. Extra arguments go to ctest (e.g. -R tst_ado).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$ROOT/scripts/setup.sh"
source "$ROOT/scripts/pg_local.sh"

source "$ROOT/scripts/test_server.sh"

export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$(nproc)" "$@"
