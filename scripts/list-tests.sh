#!/usr/bin/env bash
# Lists the tests of every test executable of a build folder whose list is missing or older than
# the executable (cmake/TestGroups.cmake), several executables at a time:
#   scripts/list-tests.sh TEST_DIR [JOBS]
# CTest would list them itself before its first test, one executable after another (on 2 cores
# about 17 s, a core idle all along). What this leaves unlisted (a listing that fails) CTest lists
# again and reports as it always did, so this script's own status is always 0.
set -uo pipefail
dir=${1:?test folder} jobs=${2:-$(nproc)}
[[ -d $dir ]] || exit 0
cmake=$(sed -n 's/^CMAKE_COMMAND:INTERNAL=//p' "$dir/CMakeCache.txt" 2>/dev/null)
[[ -x ${cmake:-} ]] || cmake=cmake
find "$dir" -name '*_groups_list.cmake' -print0 |
  xargs -0 -r -n 1 -P "$jobs" "$cmake" -P >/dev/null 2>&1
exit 0
