# Helpers that turn the folder layout into targets.
#
# runner_subsystem(name) makes the object library runner_<name> from every
# source under runner/<name>/ (sub-folders too); runner_engine() joins them,
# and makes for each folder the static library runner_layer_<name>.
# runner_tests(name [NO_UNITY] [LAYER] [DEPENDS libs...]) makes the test
# program test_<name> from every source under tests/<name>/ and registers
# each GoogleTest suite with CTest, headless. LAYER links it against
# runner/<name>/ and the folders below it instead of the whole engine.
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
  runner_layers()
endfunction()

# A folder's tests that link only that folder and the ones below it show
# at link time that none of them calls a folder above: runner_layer_<name>
# holds one folder's objects (the engine's own: nothing compiles twice),
# built only for the programs that link it, and runner/README.md's numbered
# list gives the order, bottom first.
function(runner_layers)
  file(READ ${CMAKE_SOURCE_DIR}/runner/README.md readme)
  string(REGEX MATCHALL "\n[0-9]+\\. `[a-z]+/`" entries "${readme}")
  set(order "")
  foreach(entry ${entries})
    string(REGEX REPLACE "^\n[0-9]+\\. `([a-z]+)/`$" "\\1" name "${entry}")
    if(NOT TARGET runner_${name})
      message(FATAL_ERROR "runner/README.md lists runner/${name}/, which has no sources")
    endif()
    add_library(runner_layer_${name} STATIC EXCLUDE_FROM_ALL $<TARGET_OBJECTS:runner_${name}>)
    target_link_libraries(runner_layer_${name} PUBLIC runner_engine_deps)
    list(APPEND order ${name})
  endforeach()
  set_property(GLOBAL PROPERTY RUNNER_LAYER_ORDER ${order})
endfunction()

# Links `target` against runner/<name>/ and every folder below it. Calls
# between those folders may still run both ways (core reaches the script
# runtime it declares), so they form one group the linker rescans; a call
# to a folder above stays unresolved and fails the link, naming it.
function(runner_link_layer target name)
  get_property(order GLOBAL PROPERTY RUNNER_LAYER_ORDER)
  list(FIND order ${name} top)
  if(top LESS 0)
    message(FATAL_ERROR "runner/README.md does not list runner/${name}/")
  endif()
  math(EXPR count "${top} + 1")
  list(SUBLIST order 0 ${count} below)
  list(TRANSFORM below PREPEND runner_layer_)
  list(JOIN below "," group)
  target_link_libraries(${target} PRIVATE "$<LINK_GROUP:RESCAN,${group}>")
endfunction()

# One program per runner folder linking that folder and every folder below
# it whole (object libraries, not archives, so no object is left out for
# want of a caller): the includes' check cannot see a declaration in a
# lower header whose definition lives above, the linker can. Built with the
# tests, so a call upward fails the build. The top folder, the start-up,
# calls the compiled game's code link: its link is the runner program's.
function(runner_layer_link_checks)
  get_property(order GLOBAL PROPERTY RUNNER_LAYER_ORDER)
  list(POP_BACK order)
  set(objects "")
  foreach(name ${order})
    list(APPEND objects $<TARGET_OBJECTS:runner_${name}>)
    add_executable(layer_link_${name} ${CMAKE_SOURCE_DIR}/tests/common/LayerLinkMain.cpp ${objects})
    target_link_libraries(layer_link_${name} PRIVATE runner_engine_deps)
  endforeach()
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
  cmake_parse_arguments(ARG "NO_UNITY;LAYER" "" "DEPENDS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${name}/*.cpp)
  if(NOT sources)
    return()
  endif()
  if(ARG_LAYER)
    # Below the start-up nothing makes the registrations: the folder's code
    # and tests must not need what they give.
    add_executable(test_${name} ${sources})
    runner_link_layer(test_${name} ${name})
  else()
    # A program on the whole engine makes the lower layers' registrations
    # as the entry does.
    add_executable(test_${name} ${sources} ${CMAKE_SOURCE_DIR}/tests/common/Registrations.cpp)
  endif()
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
