#!/usr/bin/env bash
# The stage table of ./test: stages with their results, a failed stage sets failed, notes stand
# under their stage's row, and a run past 60 minutes warns of CI's 90-minute limit while a
# shorter one does not.
set -u
source "$(dirname "$0")/../../scripts/stage-table.sh"
status=0
expect() {  # expect DESCRIPTION CONDITION...
  local what=$1; shift
  if ! "$@"; then echo "FAILED: $what"; status=1; fi
}

run_start=$(date +%s)
begin "passes"; run_stage true
begin "fails"; run_stage false
note "more than one run: Some.Test: passed on run 2"
note "more than one run: Other.Test: failed all 3 runs"
begin "after"; run_stage true
out=$(summary)
expect "a passing stage is listed ok" grep -Eq '^passes +[0-9]+s  ok$' <<<"$out"
expect "a failing stage is listed FAILED" grep -Eq '^fails +[0-9]+s  FAILED$' <<<"$out"
expect "a failing stage sets failed" test "$failed" -eq 1
notes=$(sed -n '/^fails /,/^after /p' <<<"$out")
expect "the notes stand under their stage's row, indented" test "$(sed -n 2,3p <<<"$notes")" = \
  "$(printf '    more than one run: Some.Test: passed on run 2\n    more than one run: Other.Test: failed all 3 runs')"
expect "a stage without notes has its row alone" bash -c 'grep -A1 "^passes " <<<"$1" | grep -q "^fails "' _ "$out"
expect "a short run has no budget line" bash -c '! grep -q "CI time budget" <<<"$1"' _ "$out"

run_start=$(( $(date +%s) - 61 * 60 - 30 ))
out=$(summary)
expect "a run of 61.5 minutes warns" grep -qx "CI time budget: 62 min of 90" <<<"$out"
run_start=$(( $(date +%s) - 59 * 60 ))
out=$(summary)
expect "a run of 59 minutes does not warn" bash -c '! grep -q "CI time budget" <<<"$1"' _ "$out"

[[ $status -eq 0 ]] && echo "stage table ok"
exit $status
