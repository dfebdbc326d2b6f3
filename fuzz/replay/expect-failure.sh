#!/usr/bin/env bash
# Runs a command that must fail and must print the given text: the replay's own self-test.
#   expect-failure.sh TEXT COMMAND [ARG...]
# TEXT "signal" asks instead that the command end by a signal (a crash or an abort).
set -u
text=$1
shift
out=$("$@" 2>&1)
status=$?
if [[ $status -eq 0 ]]; then
  echo "expected a failure, the command passed:"
  echo "$out"
  exit 1
fi
if [[ "$text" == "signal" ]]; then
  if [[ $status -le 128 ]]; then
    echo "expected the command to end by a signal, it exited with $status:"
    echo "$out"
    exit 1
  fi
elif [[ "$out" != *"$text"* ]]; then
  echo "expected \"$text\" in the output (exit $status):"
  echo "$out"
  exit 1
fi
echo "failed as expected (exit $status)"
