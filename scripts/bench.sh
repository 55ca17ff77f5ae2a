#!/usr/bin/env bash
# Runs the benchmarks (not part of the test command): builds everything, starts a
# throwaway PostgreSQL like the tests do, and runs each bench_* program given
# (all of them when none is named), printing their figures.
#   bash scripts/bench.sh [bench_readfilter ...]
# It ends with one summary line per verdict: ratio, limit, PASS or FAIL.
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
# Each benchmark prints its verdicts as "<what>: ratio R (limit L): PASS|FAIL"; they
# are gathered into one summary at the end (a benchmark that printed none is judged
# by its exit status). The run goes on after a failing benchmark.
SUMMARY="$WORK/summary"
: >"$SUMMARY"
failed=0
for name in "${names[@]}"; do
  echo "== $name"
  rc=0
  TAVRIN_TEST_NAME="$name" "$BUILD_DIR/tests/bench/$name" 2>&1 | tee "$WORK/out" || rc=$?
  [ "$rc" -eq 0 ] || failed=1
  if ! grep -E 'ratio:? [0-9.]+ \(limit [0-9.]+\)' "$WORK/out" \
       | sed -E -e 's/^/'"$name"': /' -e 's/ ok$/: PASS/' -e 's/ TOO SLOW$/: FAIL/' >>"$SUMMARY"; then
    if [ "$rc" -eq 0 ]; then echo "$name: PASS" >>"$SUMMARY"; else echo "$name: exit $rc: FAIL" >>"$SUMMARY"; fi
  fi
done
echo "== summary"
cat "$SUMMARY"
exit "$failed"
