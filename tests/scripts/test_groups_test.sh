#!/usr/bin/env bash
# The CTest entries of a test executable, one per suite (cmake/TestGroupsAdd.cmake), on a planted
# executable: every listed test runs in exactly one entry, a long suite is split, disabled tests
# stay out, typed and parameterised suites keep their names, a suite named to keep a process a
# test gets an entry a test, the properties reach every entry, a
# failing entry fails CTest and names its test, and an executable whose listing fails shows up as
# a failing entry.
#   test_groups_test.sh [CMAKE]
set -u
source "$(dirname "$0")/script_test_support.sh"
script="$(cd "$(dirname "$0")/../../cmake" && pwd)/TestGroupsAdd.cmake"

# A stand-in for a GoogleTest executable: lists its tests, and for a filter prints the tests it
# runs (one line each, to the run log) and fails when one of them is Small.Bad.
cat >"$work/fake_test" <<'EOF'
#!/usr/bin/env bash
all="Big.A Big.B Big.C Big.D Big.E Small.Good Small.Bad Inst/Typed/0.Works Inst/Param.Case/0 Inst/Param.Case/1"
if [[ $1 == --gtest_list_tests ]]; then
  [[ -n ${FAKE_LIST_FAILS:-} ]] && { echo "cannot start"; exit 3; }
  cat <<'LIST'
Running main() from somewhere
Big.
  A
  B
  C
  D
  E
Small.
  Good
  Bad
  DISABLED_Later
DISABLED_Off.
  Anything
Inst/Typed/0.  # TypeParam = std::pair<int; int>
  Works
Inst/Param.
  Case/0  # GetParam() = (1; 2)
  Case/1  # GetParam() = (3; 4)
LIST
  exit 0
fi
filter=${1#--gtest_filter=}
fail=0
for t in $all; do
  for f in ${filter//:/ }; do
    if [[ $f == *'*' && $t == "${f%\*}"* ]] || [[ $t == "$f" ]]; then
      echo "$t" >>"$(dirname "$0")/ran.log"
      echo "[ RUN      ] $t"
      [[ $t == Small.Bad ]] && { echo "[  FAILED  ] $t"; fail=1; }
      break
    fi
  done
done
[[ -n ${FAKE_ENV_SEEN:-} ]] && echo "environment: $FAKE_ENV_SEEN"
exit $fail
EOF
chmod +x "$work/fake_test"

generate() {  # generate [-D...]: writes the entries for the fake executable, at most 2 tests an entry
  "$cmake" "$@" -DTEST_EXECUTABLE="$work/fake_test" -DTEST_WORKING_DIR="$work" \
           "-DTEST_PROPERTIES=LABELS;planted;ENVIRONMENT;FAKE_ENV_SEEN=yes" -DGROUP_MAX=2 \
           -DCTEST_FILE="$work/tests.cmake" -DTEST_DISCOVERY_TIMEOUT=10 -P "$script"
}
echo "include(\"$work/tests.cmake\")" >"$work/CTestTestfile.cmake"

expect "the entries are written" generate
names=$("$ctest" --test-dir "$work" -N | sed -n 's/^ *Test *#[0-9]*: //p' | sort)
expected=$(printf '%s\n' 'Big.*[1/3]' 'Big.*[2/3]' 'Big.*[3/3]' 'Inst/Param.*' 'Inst/Typed/0.*' 'Small.*' | sort)
expect "one entry a suite, a long suite in parts, no disabled suite" test "$names" == "$expected"
expect "every entry carries the label" test "$("$ctest" --test-dir "$work" -N -L '^planted$' | grep -c 'Test *#')" -eq 6

out=$("$ctest" --test-dir "$work" --output-on-failure 2>&1)
result=$?
expect "a failing test fails CTest" test $result -ne 0
expect "the failing entry is the suite of the failing test" grep -Eq '[0-9]+ - Small\.\* \(Failed\)' <<<"$out"
expect "the output names the failing test" grep -q '\[  FAILED  \] Small.Bad' <<<"$out"
expect "the environment reaches the tests" grep -q 'environment: yes' <<<"$out"
ran=$(sort "$work/ran.log")
all=$(printf '%s\n' Big.A Big.B Big.C Big.D Big.E Small.Good Small.Bad Inst/Typed/0.Works Inst/Param.Case/0 Inst/Param.Case/1 | sort)
expect "every test runs exactly once" test "$ran" == "$all"

expect "the entries of a suite run in a process a test are written" generate -DISOLATED_SUITES=Small
names=$("$ctest" --test-dir "$work" -N | sed -n 's/^ *Test *#[0-9]*: //p' | sort)
expect "a suite run in a process a test has an entry a test" \
  test "$(grep '^Small' <<<"$names")" == "$(printf '%s\n' Small.Bad Small.Good)"
out=$("$ctest" --test-dir "$work" --output-on-failure 2>&1)
expect "the failing test's own entry fails" grep -Eq '[0-9]+ - Small\.Bad \(Failed\)' <<<"$out"

rm -f "$work/tests.cmake"
FAKE_LIST_FAILS=1 generate >/dev/null 2>&1
expect "a failing listing fails the generation" test $? -ne 0

[[ $status -eq 0 ]] && echo "test groups ok"
exit $status
