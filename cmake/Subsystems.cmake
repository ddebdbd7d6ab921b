# Helpers that turn the folder layout into targets.
#
# runner_subsystem(name) makes the object library runner_<name> from every
# source under runner/<name>/ (sub-folders too); runner_engine() joins them.
# runner_tests(name [NO_UNITY] [DEPENDS libs...]) makes the test program
# test_<name> from every source under tests/<name>/ and registers each
# GoogleTest suite with CTest, headless.
#
# Both compile in unity batches of one folder's files (RUNNER_UNITY_BATCH
# for the engine, RUNNER_TEST_UNITY_BATCH for the tests) when
# RUNNER_UNITY_BUILD is on: most of a file's compile time is the
# headers it shares with its neighbours.

include(${CMAKE_CURRENT_LIST_DIR}/TestSuites.cmake)

# Every engine folder compiles against the same libraries; they are listed
# once, in runner_engine().
add_library(runner_engine_deps INTERFACE)
target_include_directories(runner_engine_deps INTERFACE ${CMAKE_SOURCE_DIR})

function(runner_subsystem name)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/runner/${name}/*.cpp
       ${CMAKE_SOURCE_DIR}/runner/${name}/*.c)
  if(NOT sources)
    return()
  endif()
  add_library(runner_${name} OBJECT ${sources})
  target_link_libraries(runner_${name} PUBLIC runner_engine_deps)
  # Unity batches stay inside one folder, so a folder's file-local names
  # only ever meet their neighbours'.
  set_target_properties(runner_${name} PROPERTIES
    UNITY_BUILD ${RUNNER_UNITY_BUILD}
    UNITY_BUILD_MODE BATCH
    UNITY_BUILD_BATCH_SIZE ${RUNNER_UNITY_BATCH})
  set_property(GLOBAL APPEND PROPERTY RUNNER_ENGINE_PARTS runner_${name})
endfunction()

# runner_engine(DEPENDS libs...) makes the one engine library from every
# folder declared with runner_subsystem().
function(runner_engine)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  target_link_libraries(runner_engine_deps INTERFACE ${ARG_DEPENDS})
  get_property(parts GLOBAL PROPERTY RUNNER_ENGINE_PARTS)
  set(objects "")
  foreach(part ${parts})
    list(APPEND objects $<TARGET_OBJECTS:${part}>)
  endforeach()
  add_library(runner_engine STATIC ${objects})
  target_link_libraries(runner_engine PUBLIC runner_engine_deps)
endfunction()

# The software GL rasterizer draws on the calling thread: with worker
# threads of its own, the leak check at exit could meet them mid-change and
# crash (seen on 2-core machines), and test frames stay deterministic.
# The leak check does not scan thread-local storage (use_tls=0): its walk of
# the dynamic TLS blocks of the GL driver reads a stale entry and crashes,
# depending only on the process's memory layout (so on the command line's
# length). None of our thread-locals holds the only pointer to a block, so
# nothing is missed; the loader's own blocks it then reports are suppressed.
set(RUNNER_TEST_ENV
    "LP_NUM_THREADS=0"
    "SDL_VIDEODRIVER=offscreen"
    "SDL_AUDIODRIVER=dummy"
    "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1"
    "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/sanitizer/lsan.supp:print_suppressions=0:use_tls=0"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:suppressions=${CMAKE_SOURCE_DIR}/tests/sanitizer/ubsan.supp"
    "RUNNER_SOURCE_DIR=${CMAKE_SOURCE_DIR}")

function(runner_tests name)
  cmake_parse_arguments(ARG "NO_UNITY" "" "DEPENDS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${name}/*.cpp)
  if(NOT sources)
    return()
  endif()
  # Every test program makes the lower layers' registrations as the entry does.
  add_executable(test_${name} ${sources} ${CMAKE_SOURCE_DIR}/tests/common/Registrations.cpp)
  target_include_directories(test_${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(test_${name} PRIVATE ${ARG_DEPENDS} GTest::gtest GTest::gtest_main GTest::gmock)
  # Batches stay inside one test folder, like the engine's. NO_UNITY keeps
  # a folder whose files each define the same fixture names one file apiece.
  set(unity ${RUNNER_UNITY_BUILD})
  if(ARG_NO_UNITY)
    set(unity OFF)
  endif()
  set_target_properties(test_${name} PROPERTIES
    UNITY_BUILD ${unity}
    UNITY_BUILD_MODE BATCH
    UNITY_BUILD_BATCH_SIZE ${RUNNER_TEST_UNITY_BATCH})
  if(unity AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # In a batch each test file is an included file, and GCC then takes a
    # fixture in its anonymous namespace for one a header leaks.
    target_compile_options(test_${name} PRIVATE -Wno-subobject-linkage)
  endif()
  target_compile_options(test_${name} PRIVATE ${RUNNER_TEST_CODE_OPTIONS})
  runner_add_test_suites(test_${name} ENVIRONMENT ${RUNNER_TEST_ENV} TIMEOUT 900)
endfunction()
