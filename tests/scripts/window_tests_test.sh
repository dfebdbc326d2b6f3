#!/usr/bin/env bash
# The window stage's runner (scripts/window-tests.sh) on a planted CTest project: with 2 servers
# two tests that each hold a display run at the same time, each on a live X server of its own
# that the shared authority file opens; a test failing its first run passes on the rerun that
# ctest's own arguments ask for, while one failing every run fails the runner; the servers are
# gone afterwards; a bad server count is refused; recorded times order a fresh folder's tests.
# The tests that needed more than one run are named from the runner's output
# (scripts/retried-tests.sh), with their run counts.
#   window_tests_test.sh [CMAKE]
set -u
source "$(dirname "$0")/script_test_support.sh"
runner="$(cd "$(dirname "$0")/../../scripts" && pwd)/window-tests.sh"
retried="$(dirname "$runner")/retried-tests.sh"

# A planted test: notes the display CTest handed it and whether the server answers there, and
# stays a second so that two tests that run at once overlap.
cat >"$work/shown.sh" <<'EOF'
#!/usr/bin/env bash
name=$1 log=$2
id=${CTEST_RESOURCE_GROUP_0_DISPLAYS#id:}
id=${id%%,*}
if xdpyinfo -display ":$id" >/dev/null 2>&1; then live=live; else live=dead; fi
echo "$name start $(date +%s%N) :$id $live" >>"$log"
sleep 1
echo "$name end $(date +%s%N)" >>"$log"
EOF
# Fails the first time it runs, passes the second.
cat >"$work/flaky.sh" <<'EOF'
#!/usr/bin/env bash
marker=$1
[[ -f $marker ]] && exit 0
touch "$marker"
exit 1
EOF
chmod +x "$work/shown.sh" "$work/flaky.sh"
mkdir -p "$work/src"
cat >"$work/src/CMakeLists.txt" <<EOF
cmake_minimum_required(VERSION 3.25)
project(planted NONE)
enable_testing()
add_test(NAME one COMMAND "$work/shown.sh" one "$work/run.log")
add_test(NAME two COMMAND "$work/shown.sh" two "$work/run.log")
add_test(NAME three COMMAND "$work/shown.sh" three "$work/run.log")
add_test(NAME flaky COMMAND "$work/flaky.sh" "$work/flaky.marker")
add_test(NAME broken COMMAND false)
set_tests_properties(one two three flaky broken PROPERTIES RESOURCE_GROUPS "displays:1" LABELS planted)
EOF
"$cmake" -S "$work/src" -B "$work/build" >/dev/null || { echo "FAILED: planted project configures"; exit 1; }

out=$(bash "$runner" 2 --test-dir "$work/build" --output-on-failure --repeat until-pass:3 -R '^(one|two|flaky)$' 2>&1)
rc=$?
expect "the runner passes when every test passes, one on its rerun (rc $rc)" test $rc -eq 0
expect "the runner says how many servers it started" grep -q "window tests on 2 virtual X servers" <<<"$out"
expect "the flaky test failed its first run" grep -Eq "flaky .*Failed" <<<"$out"
expect "the flaky test passed its second run" grep -Eq "flaky .*Passed" <<<"$out"
printf '%s\n' "$out" >"$work/first-stage.txt"
again=$(bash "$retried" "$work/first-stage.txt")
expect "the retried test is named with its run count ($again)" test "$again" = "flaky: passed on run 2"
starts=$(grep -c ' start ' "$work/run.log")
expect "both display tests ran" test "$starts" -eq 2
displays=$(awk '$2 == "start" {print $4}' "$work/run.log" | sort -u | wc -l)
expect "each test had a server of its own" test "$displays" -eq 2
expect "each server answered through the shared authority file" bash -c '! grep -q " dead$" "$1"' _ "$work/run.log"
overlap=$(awk '$2 == "start" {s[$1] = $3} $2 == "end" {e[$1] = $3}
               END {print (s["one"] < e["two"] && s["two"] < e["one"]) ? "yes" : "no"}' "$work/run.log")
expect "the two tests ran at the same time" test "$overlap" = yes
for d in $(awk '$2 == "start" {print substr($4, 2)}' "$work/run.log"); do
  expect "server :$d is stopped afterwards" bash -c '! xdpyinfo -display ":$1" >/dev/null 2>&1' _ "$d"
done

bash "$runner" 1 --test-dir "$work/build" --repeat until-pass:3 -R '^broken$' >"$work/broken-stage.txt" 2>&1
rc=$?
expect "a test failing every run fails the runner" test $rc -ne 0
again=$(bash "$retried" "$work/broken-stage.txt")
expect "a test failing every run is named with its runs ($again)" test "$again" = "broken: failed all 3 runs"

# A value-parameterised test's result line carries its parameter after the name.
cat >"$work/param-stage.txt" <<'EOF2'
 93/220 Test   #91: Screens/Size.Opens/1280x720  # GetParam() = 8-byte object <00-05 00-00 D0-02 00-00> ...***Failed   60.42 sec
      Test   #91: Screens/Size.Opens/1280x720  # GetParam() = 8-byte object <00-05 00-00 D0-02 00-00> .......   Passed   21.10 sec
 94/220 Test   #92: Screens/Size.Opens/1920x1080  # GetParam() = 8-byte object <80-07 00-00 38-04 00-00> ....   Passed   20.00 sec
EOF2
again=$(bash "$retried" "$work/param-stage.txt")
expect "a parameterised test's rerun is named ($again)" test "$again" = "Screens/Size.Opens/1280x720: passed on run 2"

for bad in 0 x ""; do
  bash "$runner" "$bad" --test-dir "$work/build" >/dev/null 2>&1
  rc=$?
  expect "server count '$bad' is refused" test $rc -eq 2
done

# A fresh build folder starts the longest recorded tests first (CTest orders by time when it runs
# tests at once); a folder's own record of a test outweighs the recorded times, and its other
# entries are kept.
printf '# name runs seconds\none 1 1\ntwo 1 50\nthree 1 30\n' >"$work/costs.txt"
rm -rf "$work/run.log" "$work/build/Testing"
KVTA_WINDOW_TEST_COSTS="$work/costs.txt" bash "$runner" 2 --test-dir "$work/build" -R '^(one|two|three)$' >/dev/null 2>&1
last=$(awk '$2 == "start" {name = $1} END {print name}' "$work/run.log")
expect "the shortest recorded test starts last (last: $last)" test "$last" = one
record="$work/build/Testing/Temporary/CTestCostData.txt"
printf 'one 3 100\nflaky 1 7\n---\n' >"$record"
rm -f "$work/run.log"
KVTA_WINDOW_TEST_COSTS="$work/costs.txt" bash "$runner" 2 --test-dir "$work/build" -R '^(one|two|three)$' >/dev/null 2>&1
last=$(awk '$2 == "start" {name = $1} END {print name}' "$work/run.log")
expect "the folder's own record outweighs the recorded times (last: $last)" test "$last" = three
expect "the folder's other entries are kept" grep -q '^flaky ' "$record"

[[ $status -eq 0 ]] && echo "window tests runner ok"
exit $status
