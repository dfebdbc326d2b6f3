#!/usr/bin/env bash
# Runs test programs of an AddressSanitizer build (KVTA_SANITIZE=address: ASan with UBSan), each
# program's tests one after another in one process, as a session runs its edits and undos: CTest
# gives a suite a process per run of a few tests, where memory freed by one test and used by a
# later one goes unseen. Leak checks on, undefined behaviour fatal.
#
#   scripts/asan-one-process.sh BUILD_DIR PROGRAM[:GTEST_FILTER]...
#
# Each program's output goes to BUILD_DIR/asan-logs/PROGRAM.log; the log of a failed program is
# shown. Exits 1 when any program fails or is missing.
set -uo pipefail
build=${1:?build folder}
shift
logs="$build/asan-logs"
mkdir -p "$logs"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:check_initialization_order=1}
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
failed=0
for entry in "$@"; do
  program=${entry%%:*}
  filter='*'
  [[ $entry == *:* ]] && filter=${entry#*:}
  binary="$build/tests/$program"
  if [[ ! -x $binary ]]; then
    echo "-- $program: not built"
    failed=1
    continue
  fi
  start=$(date +%s)
  if "$binary" --gtest_filter="$filter" >"$logs/$program.log" 2>&1; then
    echo "-- $program ($filter): $(grep -o '^\[==========\] [0-9]* tests\? from' "$logs/$program.log" | tail -1 | grep -o '[0-9]*' | head -1) tests in one process, $(( $(date +%s) - start )) s, clean"
  else
    echo "-- $program ($filter): FAILED"
    grep -E '^\[  FAILED  \]|ERROR: (AddressSanitizer|LeakSanitizer)|runtime error' "$logs/$program.log" | head -20
    tail -n 80 "$logs/$program.log"
    failed=1
  fi
done
exit $failed
