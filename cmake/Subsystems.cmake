# Helpers that turn the folder layout into targets.
#
# runner_subsystem(name [DEPENDS libs...]) makes the static library
# runner_<name> from every source under runner/<name>/ (sub-folders too).
# runner_tests(name [DEPENDS libs...]) makes the test program test_<name>
# from every source under tests/<name>/ and registers each GoogleTest case
# with CTest, headless.

function(runner_subsystem name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/runner/${name}/*.cpp
       ${CMAKE_SOURCE_DIR}/runner/${name}/*.c)
  if(NOT sources)
    # A subsystem whose first sources have not landed yet still gets a
    # target, so that dependants can name it.
    add_library(runner_${name} INTERFACE)
    target_include_directories(runner_${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(runner_${name} INTERFACE ${ARG_DEPENDS})
    return()
  endif()
  add_library(runner_${name} STATIC ${sources})
  target_include_directories(runner_${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(runner_${name} PUBLIC ${ARG_DEPENDS})
endfunction()

set(RUNNER_TEST_ENV
    "SDL_VIDEODRIVER=offscreen"
    "SDL_AUDIODRIVER=dummy"
    "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1"
    "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/sanitizer/lsan.supp:print_suppressions=0"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:suppressions=${CMAKE_SOURCE_DIR}/tests/sanitizer/ubsan.supp"
    "RUNNER_SOURCE_DIR=${CMAKE_SOURCE_DIR}")

function(runner_tests name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${name}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(test_${name} ${sources})
  target_include_directories(test_${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(test_${name} PRIVATE ${ARG_DEPENDS} GTest::gtest GTest::gtest_main GTest::gmock)
  gtest_discover_tests(test_${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "${RUNNER_TEST_ENV}" TIMEOUT 300)
endfunction()
