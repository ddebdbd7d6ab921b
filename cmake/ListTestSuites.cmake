# Run by CTest (see TestSuites.cmake): asks the test program for its test
# suites and writes one add_test() per suite into RUNNER_SUITE_LIST.

string(REPLACE "\;" ";" environment "${RUNNER_SUITE_ENVIRONMENT}")
execute_process(
  COMMAND env ${environment} "${RUNNER_SUITE_PROGRAM}" --gtest_list_tests
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE listing_errors
  RESULT_VARIABLE listing_result
  TIMEOUT 120)
if(NOT listing_result EQUAL 0)
  message(FATAL_ERROR "${RUNNER_SUITE_PROGRAM} could not list its tests (${listing_result}):\n${listing}${listing_errors}")
endif()

set(script "")
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
  # Suite lines start in the first column and end with '.' (a typed suite
  # adds a comment after it); test lines are indented.
  if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    set(suite "${CMAKE_MATCH_1}")
    if(suite MATCHES "(^|/)DISABLED_")
      continue()
    endif()
    string(APPEND script
      "add_test([==[${suite}]==] env ${environment} [==[${RUNNER_SUITE_PROGRAM}]==] [==[--gtest_filter=${suite}.*]==])\n"
      "set_tests_properties([==[${suite}]==] PROPERTIES LABELS [==[${RUNNER_SUITE_LABEL}]==]")
    if(RUNNER_SUITE_TIMEOUT)
      string(APPEND script " TIMEOUT ${RUNNER_SUITE_TIMEOUT}")
    endif()
    string(APPEND script ")\n")
  endif()
endforeach()
file(WRITE "${RUNNER_SUITE_LIST}" "${script}")
