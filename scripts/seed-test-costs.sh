#!/usr/bin/env bash
# Adds recorded test times to a build folder's CTest record:
#   scripts/seed-test-costs.sh TEST_DIR FILE
# CTest starts the tests it has the longest times for first; a build folder's first run has none,
# so it would start them in the order they were declared and a long one declared late would run
# alone at the end. FILE's times (name, runs, seconds: CTest's cost-data form; '#' starts a
# comment) join the folder's record for every test it has no time of; CTest's own record of the
# folder takes over once it has one. A missing FILE or a folder that cannot be written changes
# nothing.
# A suite's entries depend on how many of its tests share a process (cmake/TestGroups.cmake,
# which follows the cores): "Suite.*" on one machine is "Suite.*[1/2]" and "Suite.*[2/2]" on
# another. A test of the folder whose name FILE lacks takes its suite's recorded time, the sum
# of the suite's entries in FILE, shared evenly among the suite's entries in the folder.
set -uo pipefail
dir=${1:?test folder} seed=${2:?file of recorded times}
record="$dir/Testing/Temporary/CTestCostData.txt"
[[ -f $seed ]] || exit 0
mkdir -p "$(dirname "$record")" && touch "$record" || exit 0
# The folder's tests, by name (CTest lists an executable's tests first if its list is stale).
names=$(mktemp) || exit 0
trap 'rm -f "$names"' EXIT
ctest --test-dir "$dir" -N 2>/dev/null | sed -n 's/^ *Test *#[0-9]*: //p' >"$names"
awk -v seed="$seed" -v names="$names" '
  # "Suite.*" and "Suite.*[k/n]": the suite and the number of its entries; other names: none.
  function suite(name) {
    if (match(name, /\.\*\[[0-9]+\/[0-9]+\]$/)) {
      parts = substr(name, RSTART + 3, RLENGTH - 4); sub(/^[0-9]+\//, "", parts)
      return substr(name, 1, RSTART - 1)
    }
    parts = 1
    return name ~ /\.\*$/ ? substr(name, 1, length(name) - 2) : ""
  }
  function missing(   n, s) {
    for (n in times) if (!(n in have)) { print times[n]; have[n] = 1 }
    for (n in current) {
      if (n in have || n in times) continue
      s = suite(n)
      if (s != "" && s in total) printf "%s %d %g\n", n, runs[s], total[s] / parts
    }
  }
  BEGIN {
    while ((getline line < seed) > 0) {
      if (line ~ /^#/ || split(line, f, " ") != 3) continue
      times[f[1]] = line
      s = suite(f[1])
      if (s != "") { total[s] += f[3]; if (f[2] > runs[s]) runs[s] = f[2] }
    }
    while ((getline line < names) > 0) if (line != "") current[line] = 1
  }
  $0 == "---" && !done { missing(); done = 1; print; next }
  !done { have[$1] = 1 }
  { print }
  END { if (!done) { missing(); print "---" } }' "$record" >"$record.new" && mv "$record.new" "$record"
exit 0
