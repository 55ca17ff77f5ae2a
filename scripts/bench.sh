#!/usr/bin/env bash
# Runs the benchmarks (not part of the test command): builds everything, starts a
# throwaway PostgreSQL like the tests do, and runs each bench_* program given
# (all of them when none is named), printing their figures.
#   bash scripts/bench.sh [bench_readfilter ...]
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$ROOT/scripts/setup.sh"
source "$ROOT/scripts/pg_local.sh"
source "$ROOT/scripts/test_server.sh"

export QT_QPA_PLATFORM=offscreen
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  # the programs only (the build keeps folders of the same names beside them)
  for f in "$BUILD_DIR"/tests/bench/bench_*; do
    if [ -f "$f" ] && [ -x "$f" ]; then names+=("$(basename "$f")"); fi
  done
fi
for name in "${names[@]}"; do
  echo "== $name"
  TAVRIN_TEST_NAME="$name" "$BUILD_DIR/tests/bench/$name"
done
