# Run by CTest before the tests (through the include file kvta_add_test_groups writes): lists the
# tests of one GoogleTest executable and writes CTest entries, one per test suite, each running its
# suite in one process. A suite of more than GROUP_MAX tests is split into runs of at most that
# many, named "<suite>.*[k/n]"; a suite named in ISOLATED_SUITES keeps a process a test, named
# "<suite>.<test>". Disabled tests stay out, as they did when every test was an entry
# of its own (they were listed there as not run).
#
# Variables: TEST_EXECUTABLE, TEST_WORKING_DIR, TEST_PROPERTIES (a list), GROUP_MAX,
# ISOLATED_SUITES (a list), CTEST_FILE, TEST_DISCOVERY_TIMEOUT.
cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
                WORKING_DIRECTORY "${TEST_WORKING_DIR}"
                TIMEOUT ${TEST_DISCOVERY_TIMEOUT}
                OUTPUT_VARIABLE _listing
                ERROR_VARIABLE _errors
                RESULT_VARIABLE _result)
if(NOT _result EQUAL 0)
  message(FATAL_ERROR "Listing the tests of ${TEST_EXECUTABLE} failed (${_result}):\n${_listing}${_errors}")
endif()

# A list argument that survives being written into a CMake script: bracket-quoted.
function(_kvta_quote out value)
  set(_eq "=")
  while(value MATCHES "]${_eq}]")
    string(APPEND _eq "=")
  endwhile()
  set(${out} "[${_eq}[${value}]${_eq}]" PARENT_SCOPE)
endfunction()

set(_script "")
set(_suites "")
# Test names hold no ';' (gtest identifiers), but parameter comments may: they are dropped below.
string(REPLACE ";" "," _listing "${_listing}")
string(REPLACE "\n" ";" _lines "${_listing}")
set(_suite "")
foreach(_line IN LISTS _lines)
  if(_line STREQUAL "")
    continue()
  endif()
  if(NOT _line MATCHES "^  ")
    string(REGEX REPLACE "\\.( *#.*)?$" "" _suite "${_line}")
    string(MAKE_C_IDENTIFIER "${_suite}" _id)
    if(NOT DEFINED _tests_${_id})
      list(APPEND _suites "${_suite}")
      set(_tests_${_id} "")
    endif()
  else()
    string(STRIP "${_line}" _test)
    string(REGEX REPLACE " +#.*" "" _test "${_test}")
    if(_suite MATCHES "^DISABLED_" OR _test MATCHES "^DISABLED_")
      continue()
    endif()
    list(APPEND _tests_${_id} "${_test}")
  endif()
endforeach()

get_filename_component(_exe_name "${TEST_EXECUTABLE}" NAME)
foreach(_suite IN LISTS _suites)
  string(MAKE_C_IDENTIFIER "${_suite}" _id)
  list(LENGTH _tests_${_id} _count)
  if(_count EQUAL 0)
    continue()
  endif()
  set(_names "")
  set(_filters "")
  set(_costs "")
  if(_suite IN_LIST ISOLATED_SUITES)
    foreach(_test IN LISTS _tests_${_id})
      list(APPEND _names "${_suite}.${_test}")
      list(APPEND _filters "${_suite}.${_test}")
      list(APPEND _costs 1)
    endforeach()
  elseif(_count LESS_EQUAL GROUP_MAX)
    list(APPEND _names "${_suite}.*")
    list(APPEND _filters "${_suite}.*")
    list(APPEND _costs ${_count})
  else()
    math(EXPR _parts "(${_count} + ${GROUP_MAX} - 1) / ${GROUP_MAX}")
    math(EXPR _last "${_parts} - 1")
    foreach(_k RANGE ${_last})
      math(EXPR _from "${_k} * ${_count} / ${_parts}")
      math(EXPR _to "(${_k} + 1) * ${_count} / ${_parts} - 1")
      set(_filter "")
      foreach(_i RANGE ${_from} ${_to})
        list(GET _tests_${_id} ${_i} _test)
        string(APPEND _filter ":${_suite}.${_test}")
      endforeach()
      string(SUBSTRING "${_filter}" 1 -1 _filter)
      math(EXPR _n "${_k} + 1")
      math(EXPR _size "${_to} - ${_from} + 1")
      list(APPEND _names "${_suite}.*[${_n}/${_parts}]")
      list(APPEND _filters "${_filter}")
      list(APPEND _costs ${_size})
    endforeach()
  endif()
  foreach(_name _filter _cost IN ZIP_LISTS _names _filters _costs)
    _kvta_quote(_qname "${_name}")
    _kvta_quote(_qexe "${TEST_EXECUTABLE}")
    _kvta_quote(_qfilter "--gtest_filter=${_filter}")
    _kvta_quote(_qdir "${TEST_WORKING_DIR}")
    string(APPEND _script "add_test(${_qname} ${_qexe} ${_qfilter})\n")
    set(_props "")
    foreach(_p IN LISTS TEST_PROPERTIES)
      _kvta_quote(_qp "${_p}")
      string(APPEND _props " ${_qp}")
    endforeach()
    # COST: CTest starts the larger groups first when it has no timings of an earlier run.
    string(APPEND _script "set_tests_properties(${_qname} PROPERTIES WORKING_DIRECTORY ${_qdir} "
                          "COST ${_cost}${_props})\n")
  endforeach()
endforeach()

file(WRITE "${CTEST_FILE}" "${_script}")
