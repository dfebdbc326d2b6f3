#!/usr/bin/env bash
# The check that every threaded test program runs under ThreadSanitizer, on a copy of this
# checkout's ./test and test sources: the copy as it is passes; with one threaded program taken
# out of the stage's build list (a threads folder, or a program whose tests only start a pool or
# submit tasks), or with a planted folder that starts workers and is in no list, it fails and
# names the program.
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
check="$root/scripts/checks/tsan-programs.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# Only ./test and the test sources are read by the check.
(cd "$root" && find tests -name "*.cpp" -not -path "tests/data/*" -exec cp --parents -t "$work" {} +) || exit 2
cp "$root/test" "$work/test.orig"

expect() {  # expect pass|fail NAME [TEXT that the output must hold]
  local want=$1 name=$2 text=${3:-} out rc
  out=$(bash "$check" "$work" 2>&1); rc=$?
  if [[ $want == pass && $rc -ne 0 ]] || [[ $want == fail && $rc -ne 1 ]]; then
    echo "FAIL $name: expected $want, exit $rc"; echo "$out"; failures=$((failures + 1)); return
  fi
  if [[ -n $text && $out != *"$text"* ]]; then
    echo "FAIL $name: output lacks: $text"; echo "$out"; failures=$((failures + 1)); return
  fi
  echo "ok   $name"
}

cp "$work/test.orig" "$work/test"
expect pass "every threaded program of ./test is listed"

# Each program taken out of the build list alone: threads folders one level down
# (tests/column/threads), and programs that only make a pool (tests/floor, tests/building,
# tests/drawing/plan) or start threads of their own (tests/foundation).
for program in test_column_threads test_exchange_threads test_gfc_threads test_reverse_threads \
               test_wall_ops_threads test_floor test_building test_drawing_plan test_foundation; do
  sed -E "/^tsan_(targets|more)=\(/,/\)/ s/(^|[ (])$program([ )]|$)/\1\2/" "$work/test.orig" > "$work/test"
  if cmp -s "$work/test" "$work/test.orig"; then
    echo "FAIL $program: not found in the lists of ./test"; failures=$((failures + 1)); continue
  fi
  expect fail "$program taken out of the build list" "$program is not in the ThreadSanitizer build list"
done

# Planted folders whose tests start workers through the pool's entry points only.
cp "$work/test.orig" "$work/test"
plant() {  # plant FOLDER TEXT
  mkdir -p "$work/tests/$1"
  printf '%s\n' "$2" > "$work/tests/$1/PlantedTest.cpp"
}
cases=(
  "planted/pool|zel::ThreadPool pool(2);"
  "planted/made|auto pool = std::make_unique<ThreadPool>(3);"
  "planted/program_pool|ThreadPool::getSingletonPtr()->submitTaskNoCallback(work);"
  "planted/jthread|std::jthread worker([] {});"
  "planted/async|auto f = std::async(std::launch::async, run);"
  "planted/threads|// a threads folder starts workers whatever its sources say"
)
for c in "${cases[@]}"; do
  folder=${c%%|*}
  plant "$folder" "${c#*|}"
  expect fail "planted tests/$folder" "test_${folder//\//_} is not in the ThreadSanitizer build list"
  rm -rf "$work/tests/planted"
done

# A task built but never submitted, and a worker's type named, start nothing.
plant planted/quiet $'ThreadTask_NoCallback task(0, nullptr, nullptr, work);\nvoid f(ThreadTaskBase* t);\nstd::thread::id id;'
expect pass "planted tests that start no worker"
rm -rf "$work/tests/planted"
plant planted/window_gui 'ThreadPool pool(2);'
expect pass "window-test folders stay out"
rm -rf "$work/tests/planted"

[[ $failures -eq 0 ]]
