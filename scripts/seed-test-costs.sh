#!/usr/bin/env bash
# Adds recorded test times to a build folder's CTest record:
#   scripts/seed-test-costs.sh TEST_DIR FILE
# CTest starts the tests it has the longest times for first; a build folder's first run has none,
# so it would start them in the order they were declared and a long one declared late would run
# alone at the end. FILE's times (name, runs, seconds: CTest's cost-data form; '#' starts a
# comment) join the folder's record for every test it has no time of; CTest's own record of the
# folder takes over once it has one. A missing FILE or a folder that cannot be written changes
# nothing.
set -uo pipefail
dir=${1:?test folder} seed=${2:?file of recorded times}
record="$dir/Testing/Temporary/CTestCostData.txt"
[[ -f $seed ]] || exit 0
mkdir -p "$(dirname "$record")" && touch "$record" || exit 0
awk -v seed="$seed" '
  function missing() { for (n in times) if (!(n in have)) print times[n] }
  BEGIN { while ((getline line < seed) > 0) if (line !~ /^#/ && split(line, f, " ") == 3) times[f[1]] = line }
  $0 == "---" && !done { missing(); done = 1; print; next }
  !done { have[$1] = 1 }
  { print }
  END { if (!done) { missing(); print "---" } }' "$record" >"$record.new" && mv "$record.new" "$record"
exit 0
