#!/usr/bin/env bash
# The recorded test times that order a build folder's first run (scripts/seed-test-costs.sh), on a
# planted test folder: a recorded name keeps its time, a suite recorded in other parts than the
# folder's shares its recorded time evenly among the folder's parts, the folder's own record of
# a test wins over the file, and a test of no recorded suite gets no time.
#   seed_costs_test.sh [CMAKE]
set -u
source "$(dirname "$0")/script_test_support.sh"
seed_script="$(cd "$(dirname "$0")/../.." && pwd)/scripts/seed-test-costs.sh"

cat >"$work/CTestTestfile.cmake" <<'EOF'
add_test([=[Big.*[1/2]]=] true)
add_test([=[Big.*[2/2]]=] true)
add_test([=[Small.*]=] true)
add_test([=[Own.Test]=] true)
add_test([=[Kept.*]=] true)
add_test([=[New.*]=] true)
EOF
cat >"$work/costs.txt" <<'EOF'
# recorded on another machine
Big.* 2 6
Small.*[1/2] 2 1.5
Small.*[2/2] 3 2.5
Own.Test 1 0.5
Kept.* 2 9
EOF
mkdir -p "$work/Testing/Temporary"
printf '%s\n' 'Kept.* 4 1.25' '---' >"$work/Testing/Temporary/CTestCostData.txt"
PATH="$(dirname "$ctest"):$PATH" "$seed_script" "$work" "$work/costs.txt"
record="$work/Testing/Temporary/CTestCostData.txt"
cost() { awk -v n="$1" '$0 == "---" { exit } $1 == n { print $2, $3 }' "$record"; }

expect "a recorded name keeps its time" test "$(cost Own.Test)" == "1 0.5"
expect "a suite recorded whole shares its time among the folder's parts" \
  test "$(cost 'Big.*[1/2]') $(cost 'Big.*[2/2]')" == "2 3 2 3"
expect "a suite recorded in parts gives the folder's one entry the sum" test "$(cost 'Small.*')" == "3 4"
expect "the folder's own record wins" test "$(cost 'Kept.*')" == "4 1.25"
expect "a suite recorded nowhere gets no time" test -z "$(cost 'New.*')"
expect "the record still ends its times with ---" grep -qx -- '---' "$record"

[[ $status -eq 0 ]] && echo "seed costs ok"
exit $status
