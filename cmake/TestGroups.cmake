# CTest entries for a GoogleTest executable, one per test suite rather than one per test: each
# entry is one process, and a process start (the shared libraries, the program's start-up
# registrations) costs more than most tests. A failing entry's output names the failing tests
# ("[  FAILED  ] Suite.Test"), and gtest's own filter still runs a single test.
#
#   kvta_add_test_groups(<target> [GROUP_MAX n] [ISOLATED_SUITES suite ...]
#                        [PROPERTIES name value ...])
#
# Like gtest_discover_tests(... DISCOVERY_MODE PRE_TEST), the tests are listed when CTest starts,
# again whenever the executable is newer than the list. A suite of more than GROUP_MAX tests
# (default KVTA_TEST_GROUP_MAX) is split into runs of at most that many, so that a long suite
# still spreads over the cores. The tests of an ISOLATED_SUITES suite keep a process each: they
# need a fresh one (their results depend on counters earlier tests of the process moved).
set(KVTA_TEST_GROUPS_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/TestGroupsAdd.cmake")

# How many tests of a suite share a process: 8 on 12 cores or more, more on fewer (96 / cores),
# where a split buys no spread: on 2 cores the ~1,300 CPU-s of the unit stage keep both busy
# without it (the longest suite runs about 35 s), and each further process of a window suite
# starts its GUI system again (the fonts, about 1.4 CPU-s) besides the process itself.
# The cores this configure may use (nproc follows taskset and the CPU set a container grants),
# else every core the machine has.
execute_process(COMMAND nproc OUTPUT_VARIABLE _kvta_cores OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE _kvta_nproc_failed ERROR_QUIET)
if(_kvta_nproc_failed OR NOT _kvta_cores MATCHES "^[0-9]+$")
  cmake_host_system_information(RESULT _kvta_cores QUERY NUMBER_OF_LOGICAL_CORES)
endif()
if(NOT _kvta_cores GREATER 0)
  set(_kvta_cores 1)
endif()
math(EXPR _kvta_group_max "96 / ${_kvta_cores}")
if(_kvta_group_max LESS 8)
  set(_kvta_group_max 8)
endif()
set(KVTA_TEST_GROUP_MAX ${_kvta_group_max} CACHE STRING
    "Tests of a suite run in one process at most (default: 96 / cores, at least 8)")

function(kvta_add_test_groups target)
  cmake_parse_arguments(PARSE_ARGV 1 _arg "" "GROUP_MAX" "ISOLATED_SUITES;PROPERTIES")
  if(NOT _arg_GROUP_MAX)
    set(_arg_GROUP_MAX ${KVTA_TEST_GROUP_MAX})
  endif()
  set(_base "${CMAKE_CURRENT_BINARY_DIR}/${target}_groups")
  set(_tests_file "${_base}_tests.cmake")
  set(_props "")
  foreach(_p IN LISTS _arg_PROPERTIES)
    string(APPEND _props " [==[${_p}]==]")
  endforeach()
  # The listing is a script of its own, so that it also runs outside CTest: ./test lists every
  # executable's tests beforehand, several at a time (scripts/list-tests.sh), where CTest would
  # list them one after another before its first test.
  set(_list_file "${_base}_list.cmake")
  string(CONCAT _list
    "if(EXISTS \"$<TARGET_FILE:${target}>\" AND\n"
    "   (NOT EXISTS \"${_tests_file}\" OR\n"
    "    NOT \"${_tests_file}\" IS_NEWER_THAN \"$<TARGET_FILE:${target}>\" OR\n"
    "    NOT \"${_tests_file}\" IS_NEWER_THAN \"\${CMAKE_CURRENT_LIST_FILE}\" OR\n"
    "    NOT \"${_tests_file}\" IS_NEWER_THAN \"${KVTA_TEST_GROUPS_SCRIPT}\"))\n"
    "  execute_process(COMMAND \"${CMAKE_COMMAND}\"\n"
    "    \"-DTEST_EXECUTABLE=$<TARGET_FILE:${target}>\"\n"
    "    \"-DTEST_WORKING_DIR=${CMAKE_CURRENT_BINARY_DIR}\"\n"
    "    \"-DTEST_PROPERTIES=${_arg_PROPERTIES}\"\n"
    "    \"-DGROUP_MAX=${_arg_GROUP_MAX}\"\n"
    "    \"-DISOLATED_SUITES=${_arg_ISOLATED_SUITES}\"\n"
    "    \"-DCTEST_FILE=${_tests_file}\"\n"
    "    \"-DTEST_DISCOVERY_TIMEOUT=60\"\n"
    "    -P \"${KVTA_TEST_GROUPS_SCRIPT}\"\n"
    "    RESULT_VARIABLE _kvta_result)\n"
    "  if(NOT _kvta_result EQUAL 0)\n"
    "    file(REMOVE \"${_tests_file}\")\n"
    "  endif()\n"
    "endif()\n")
  file(GENERATE OUTPUT "${_list_file}" CONTENT "${_list}")
  string(CONCAT _content
    "if(EXISTS \"$<TARGET_FILE:${target}>\")\n"
    "  include(\"${_list_file}\")\n"
    "  if(NOT EXISTS \"${_tests_file}\")\n"
    "    add_test(${target}_NOT_LISTED ${target}_NOT_LISTED)\n"
    "    return()\n"
    "  endif()\n"
    "  include(\"${_tests_file}\")\n"
    "else()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
    "endif()\n")
  file(GENERATE OUTPUT "${_base}_include.cmake" CONTENT "${_content}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${_base}_include.cmake")
endfunction()
