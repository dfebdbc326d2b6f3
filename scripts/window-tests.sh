#!/usr/bin/env bash
# Runs window tests through CTest on several virtual X servers at once:
#   scripts/window-tests.sh N CTEST_ARGUMENTS...
# starts N servers (xvfb-run -a each, one inside the other, sharing one authority file) and runs
# `ctest CTEST_ARGUMENTS... -j N` with a resource file that offers each server as one "displays"
# resource. A window test asks for one (RESOURCE_GROUPS displays:1, tests/CMakeLists.txt) and its
# main takes the server CTest hands it (tests/support/main/TestMain.cpp), so no two tests share a
# server. CTest starts the tests of the longest recorded times first and the next one as soon as
# a server is free, which keeps the servers evenly busy. Exits with ctest's status, 2 on bad use.
set -uo pipefail
screen="-screen 0 1600x1200x24"

if [[ -z ${_KVTA_WT_DIR:-} ]]; then
  groups=${1:-}
  if ! [[ $groups =~ ^[1-9][0-9]*$ ]]; then
    echo "window-tests: the number of X servers must be a whole number above 0, not '$groups'" >&2
    exit 2
  fi
  shift
  dir=$(mktemp -d -t kvta-displays.XXXXXX) || exit 2
  touch "$dir/Xauthority"
  _KVTA_WT_DIR=$dir _KVTA_WT_GROUPS=$groups _KVTA_WT_IDS="" \
    xvfb-run -a -f "$dir/Xauthority" -s "$screen" bash "$0" "$@"
  status=$?
  rm -rf "$dir"
  exit $status
fi

# Inside the servers started so far; DISPLAY is the newest one.
ids="$_KVTA_WT_IDS ${DISPLAY#:}"
ids=${ids# }
read -r -a started <<<"$ids"
if (( ${#started[@]} < _KVTA_WT_GROUPS )); then
  _KVTA_WT_IDS=$ids exec xvfb-run -a -f "$_KVTA_WT_DIR/Xauthority" -s "$screen" bash "$0" "$@"
fi

# CTest starts the tests it has the longest times for first: the recorded window-test times join
# the folder's record for every test it has no time of (KVTA_WINDOW_TEST_COSTS names another file
# of recorded times).
seed_costs() {  # seed_costs TEST_DIR
  "$(dirname "$0")/seed-test-costs.sh" "$1" \
    "${KVTA_WINDOW_TEST_COSTS:-"$(cd "$(dirname "$0")/.." && pwd)/tests/window-test-costs.txt"}"
}
args=("$@")
for i in "${!args[@]}"; do
  [[ ${args[$i]} == --test-dir ]] && (( i + 1 < ${#args[@]} )) && seed_costs "${args[$((i + 1))]}"
done

displays="$_KVTA_WT_DIR/displays.json"
{
  printf '{"version": {"major": 1, "minor": 0}, "local": [{"displays": ['
  sep=""
  for id in "${started[@]}"; do
    printf '%s{"id": "%s", "slots": 1}' "$sep" "$id"
    sep=", "
  done
  printf ']}]}\n'
} >"$displays"
echo "window tests on ${#started[@]} virtual X servers (:${ids// / :}), one test each at a time"
ctest "$@" -j "${#started[@]}" --resource-spec-file "$displays"
