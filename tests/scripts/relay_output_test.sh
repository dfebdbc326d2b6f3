#!/usr/bin/env bash
# The relay ./test sends CTest's output through (scripts/relay-output.py), on a planted CTest
# project whose failing test prints much: behind an output whose reader pauses (a non-blocking
# pipe) and behind a log file that takes no more for a while (a file-size limit, as a full disk),
# every result still arrives, in order, the second with a note of the hold-up; behind an output
# that refuses every write (/dev/full), the command still runs to its end unhindered and the
# relay gives up once the time it was given after that has passed; the command's status comes
# through the pipeline; --copy keeps everything in a file.
#   relay_output_test.sh [CMAKE]
set -u
source "$(dirname "$0")/script_test_support.sh"
relay="$(cd "$(dirname "$0")/../../scripts" && pwd)/relay-output.py"

mkdir -p "$work/src"
cat >"$work/src/CMakeLists.txt" <<END
cmake_minimum_required(VERSION 3.25)
project(planted NONE)
enable_testing()
add_test(NAME first COMMAND true)
add_test(NAME loud COMMAND sh -c "seq 1 60000; exit 1")
foreach(i RANGE 1 6)
  add_test(NAME after\${i} COMMAND true)
endforeach()
END
"$cmake" -S "$work/src" -B "$work/build" >/dev/null || { echo "FAILED: planted project configures"; exit 1; }

# A reader that sets the pipe it reads non-blocking (for the writer too: one open pipe), pauses
# two seconds, then reads everything.
cat >"$work/slow_reader.py" <<'END'
import os, sys, time
os.set_blocking(0, False)
time.sleep(2)
os.set_blocking(0, True)
sys.stdout.buffer.write(sys.stdin.buffer.read())
END

set -o pipefail
( "$ctest" --test-dir "$work/build" --output-on-failure -j1 2>&1 | python3 "$relay" --copy "$work/copy.txt" ) |
  python3 "$work/slow_reader.py" >"$work/out.txt"
rc=$?
expect "the failing test's status comes through the relay (rc $rc)" test $rc -ne 0
for t in first loud after1 after6; do
  expect "the result of $t arrives" grep -Eq "Test +#[0-9]+: $t " "$work/out.txt"
done
expect "the failing test's output arrives whole" grep -qx 60000 "$work/out.txt"
expect "CTest's summary arrives" grep -q "tests passed, 1 tests failed out of 8" "$work/out.txt"
order=$(grep -oE "Test +#[0-9]+: [a-z0-9]+ " "$work/out.txt" | awk '{print $3}' | tr '\n' ' ')
expect "the results arrive in CTest's order ($order)" test "$order" = "first loud after1 after2 after3 after4 after5 after6 "
expect "the copy holds everything" cmp -s "$work/out.txt" "$work/copy.txt"

# The log file takes 4 KiB, then (two seconds on, as a disk that was freed) any size.
"$ctest" --test-dir "$work/build" --output-on-failure -j1 2>&1 |
  prlimit --fsize=4096:unlimited python3 "$relay" >"$work/limited.txt" &
relay_pid=$!
sleep 2
prlimit --pid "$relay_pid" --fsize=unlimited:unlimited
wait "$relay_pid"
for t in first loud after6; do
  expect "the result of $t arrives after the hold-up" grep -Eq "Test +#[0-9]+: $t " "$work/limited.txt"
done
expect "CTest's summary arrives after the hold-up" grep -q "tests passed, 1 tests failed out of 8" "$work/limited.txt"
expect "the hold-up is noted" grep -q "relay-output: the output was held back [0-9]* s: File too large" "$work/limited.txt"

( "$ctest" --test-dir "$work/build" --output-on-failure -j1 >/dev/null 2>&1; date +%s >"$work/ended.txt";
  seq 1 100000 ) | KVTA_RELAY_GIVE_UP_SECONDS=2 python3 "$relay" >/dev/full
finish=$(date +%s)
ended=$(cat "$work/ended.txt" 2>/dev/null)
expect "the command runs to its end behind an output that takes nothing" test -n "$ended"
waited=$(( finish - ${ended:-0} ))
expect "the relay gives up about 2 s after the command ended (${waited} s)" test $waited -ge 1 -a $waited -le 6
lines=$(printf 'a\nb\n' | python3 "$relay" | grep -c .)
expect "a plain run passes the lines through ($lines)" test "$lines" = 2

[[ $status -eq 0 ]] && echo "relay output ok"
exit $status
