#!/usr/bin/env bash
# The tests of a CTest run with --repeat until-pass:N that needed more than one run:
#   scripts/retried-tests.sh CTEST_OUTPUT
# reads the run's console output (CTest prints a result line for every run of a test) and prints
# one line per such test, "NAME: passed on run K" or "NAME: failed all K runs", in the order the
# tests first ended. Prints nothing when every test passed on its first run.
set -uo pipefail
out=${1:?file of CTest output}
[[ -f $out ]] || exit 0
sed -n -E 's/^ *([0-9]+\/[0-9]+ +)?Test +#[0-9]+: ([^ ]+)( +# GetParam\(\) = .*[^ .])? [ .]*(\*\*\*)?([A-Za-z].*[^ ]) +[0-9.]+ sec$/\2 \5/p' "$out" |
  awk '{
    name = $1; result = $2
    if (!(name in runs)) order[++n] = name
    runs[name]++; last[name] = result
  }
  END {
    for (i = 1; i <= n; i++) {
      name = order[i]
      if (runs[name] < 2) continue
      if (last[name] == "Passed") printf "%s: passed on run %d\n", name, runs[name]
      else printf "%s: failed all %d runs\n", name, runs[name]
    }
  }'
exit 0
