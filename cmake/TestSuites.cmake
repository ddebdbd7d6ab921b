# Registers a GoogleTest program with CTest one test suite at a time: each
# suite runs in one process. A process per test case spent most of the run
# starting sanitizer runtimes and GL contexts; a suite's fixture resets
# what its tests change, so its cases share a process safely.
#
# The suites are listed when CTest runs (the program lists them itself with
# --gtest_list_tests), and again whenever the program is newer than the list.

set(RUNNER_TEST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/ListTestSuites.cmake)

# runner_add_test_suites(target ENVIRONMENT list... [TIMEOUT seconds])
function(runner_add_test_suites target)
  cmake_parse_arguments(ARG "" "TIMEOUT" "ENVIRONMENT" ${ARGN})
  set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake")
  string(REPLACE ";" "\;" environment "${ARG_ENVIRONMENT}")
  file(GENERATE OUTPUT "${include_file}" CONTENT
"set(RUNNER_SUITE_PROGRAM [==[$<TARGET_FILE:${target}>]==])
set(RUNNER_SUITE_LIST [==[${list_file}]==])
set(RUNNER_SUITE_ENVIRONMENT [==[${environment}]==])
set(RUNNER_SUITE_TIMEOUT [==[${ARG_TIMEOUT}]==])
set(RUNNER_SUITE_LABEL [==[${target}]==])
if(EXISTS \"\${RUNNER_SUITE_PROGRAM}\")
  if(NOT EXISTS \"\${RUNNER_SUITE_LIST}\" OR
     NOT \"\${RUNNER_SUITE_LIST}\" IS_NEWER_THAN \"\${RUNNER_SUITE_PROGRAM}\")
    include([==[${RUNNER_TEST_SUITES_SCRIPT}]==])
  endif()
  include(\"\${RUNNER_SUITE_LIST}\")
else()
  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
