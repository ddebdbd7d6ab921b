# The compiled game and its data file.
#
# tools/gamegen/make_game.py reads the manifest (content/game.json and the
# files it includes) and writes, under generated/: the data-file writer's
# description, the routine table with a placeholder for every routine not
# built yet (game/GameTable.cpp), the game variable references
# (game/GameVariables.h), the asset indexes by name (game/GameAssets.h),
# and the lists of placeholders and default assets.
# make-datafile then turns the description into data.win beside the runner.
# It also scans game/ (then tests/game/ and bench/) for the built-in
# references the files declare and defines each once (game/GameHandles.cpp,
# game/GameTestHandles.cpp), so that the game's files compile in batches.
# Files are rewritten only when their text changes, so an edit of content/
# that leaves the routine table alone recompiles nothing.
#
# game_library() adds every source under game/ (and the generated table) to
# the engine library, so the runner, every test program and every benchmark
# link the one game. game_tests() makes test_game from tests/game/*.cpp and
# test_game_<folder> from each folder under tests/game/.

# Debian's python3 (scripts/install-deps.sh) before any other on the path:
# the generator runs at every content change and in the generator's tests.
find_program(GAME_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT GAME_PYTHON)
  find_program(GAME_PYTHON python3 REQUIRED)
endif()

set(GAME_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
set(GAME_DESCRIPTION ${GAME_GENERATED_DIR}/description.json)
set(GAME_DATA_FILE ${CMAKE_BINARY_DIR}/data.win)

# Unity batches of at most RUNNER_UNITY_BATCH files that stay inside one
# folder, as the engine's: cmake/unity_batches.py keeps two files that
# define the same file-local name (the game's files have many: Real, kWhite,
# a test's helpers) out of one batch. Files listed in unity-alone.txt (paths
# from the source folder; game/ or tests/game/) compile one apiece.
function(game_unity_batches target)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ${RUNNER_UNITY_BUILD} UNITY_BUILD_MODE GROUP)
  if(NOT RUNNER_UNITY_BUILD)
    return()
  endif()
  set(alone "")
  foreach(list_file ${CMAKE_SOURCE_DIR}/game/unity-alone.txt ${CMAKE_SOURCE_DIR}/tests/game/unity-alone.txt)
    if(EXISTS ${list_file})
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${list_file})
      file(STRINGS ${list_file} lines REGEX "^[^#]")
      list(APPEND alone ${lines})
    endif()
  endforeach()
  set(batched "")
  foreach(source ${ARGN})
    file(RELATIVE_PATH path ${CMAKE_SOURCE_DIR} ${source})
    if(path IN_LIST alone)
      set_source_files_properties(${source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    else()
      list(APPEND batched ${source})
    endif()
  endforeach()
  execute_process(COMMAND ${GAME_PYTHON} ${CMAKE_SOURCE_DIR}/cmake/unity_batches.py ${RUNNER_UNITY_BATCH}
                          ${CMAKE_SOURCE_DIR} ${batched}
                  OUTPUT_VARIABLE lines OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  string(REPLACE "\n" ";" lines "${lines}")
  foreach(line ${lines})
    string(FIND "${line}" "|" bar)
    string(SUBSTRING "${line}" 0 ${bar} source)
    math(EXPR after "${bar} + 1")
    string(SUBSTRING "${line}" ${after} -1 group)
    set_source_files_properties(${source} PROPERTIES UNITY_GROUP ${group})
  endforeach()
endfunction()

function(game_library)
  file(GLOB_RECURSE content CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/*)
  file(GLOB_RECURSE declaring CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/game/*.cpp ${CMAKE_SOURCE_DIR}/game/*.h
       ${CMAKE_SOURCE_DIR}/tests/game/*.cpp ${CMAKE_SOURCE_DIR}/tests/game/*.h ${CMAKE_SOURCE_DIR}/bench/*.cpp)
  set(generator ${CMAKE_SOURCE_DIR}/tools/gamegen/make_game.py)
  add_custom_command(
    OUTPUT ${GAME_GENERATED_DIR}/game.stamp
    BYPRODUCTS ${GAME_DESCRIPTION}
               ${GAME_GENERATED_DIR}/game/GameTable.cpp
               ${GAME_GENERATED_DIR}/game/GameVariables.h
               ${GAME_GENERATED_DIR}/game/GameAssets.h
               ${GAME_GENERATED_DIR}/game/GameHandles.cpp
               ${GAME_GENERATED_DIR}/game/GameTestHandles.cpp
               ${GAME_GENERATED_DIR}/placeholders.txt
               ${GAME_GENERATED_DIR}/defaults.txt
    COMMAND ${GAME_PYTHON} ${generator} ${CMAKE_SOURCE_DIR}/content/game.json ${GAME_GENERATED_DIR}
            ${CMAKE_SOURCE_DIR}/game ${CMAKE_SOURCE_DIR}/tests/game ${CMAKE_SOURCE_DIR}/bench
    COMMAND ${CMAKE_COMMAND} -E touch ${GAME_GENERATED_DIR}/game.stamp
    DEPENDS ${content} ${generator} ${declaring}
    COMMENT "Generating the game's routine table and data-file description from content/"
    VERBATIM)
  add_custom_target(game_generated DEPENDS ${GAME_GENERATED_DIR}/game.stamp)

  add_custom_command(
    OUTPUT ${GAME_DATA_FILE}
    COMMAND make-datafile ${GAME_DESCRIPTION} ${GAME_DATA_FILE}
    DEPENDS make-datafile ${GAME_DESCRIPTION} game_generated
    COMMENT "Building data.win from the game's description"
    VERBATIM)
  # The language files go beside the data file, where the game reads them.
  file(GLOB languages CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/lang/*.txt)
  set(copied "")
  foreach(language ${languages})
    get_filename_component(name ${language} NAME)
    add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${name}
                       COMMAND ${CMAKE_COMMAND} -E copy ${language} ${CMAKE_BINARY_DIR}/${name}
                       DEPENDS ${language} VERBATIM)
    list(APPEND copied ${CMAKE_BINARY_DIR}/${name})
  endforeach()
  # So does the credits file the ending scrolls.
  set(credits ${CMAKE_SOURCE_DIR}/content/credits.txt)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/credits.txt
                     COMMAND ${CMAKE_COMMAND} -E copy ${credits} ${CMAKE_BINARY_DIR}/credits.txt
                     DEPENDS ${credits} VERBATIM)
  list(APPEND copied ${CMAKE_BINARY_DIR}/credits.txt)
  add_custom_target(game_data ALL DEPENDS ${GAME_DATA_FILE} ${copied})

  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/game/*.cpp)
  add_library(runner_game OBJECT ${sources} ${GAME_GENERATED_DIR}/game/GameTable.cpp
                                 ${GAME_GENERATED_DIR}/game/GameHandles.cpp)
  add_dependencies(runner_game game_generated)
  target_link_libraries(runner_game PUBLIC runner_engine_deps)
  game_unity_batches(runner_game ${sources})
  target_include_directories(runner_game PUBLIC ${GAME_GENERATED_DIR})
  set_property(GLOBAL APPEND PROPERTY RUNNER_ENGINE_PARTS runner_game)

  # References only the game's tests and benchmarks declare: linked by them,
  # not by the runner.
  add_library(game_test_handles STATIC ${GAME_GENERATED_DIR}/game/GameTestHandles.cpp)
  add_dependencies(game_test_handles game_generated)
  target_link_libraries(game_test_handles PUBLIC runner_engine_deps)
  target_include_directories(game_test_handles PUBLIC ${GAME_GENERATED_DIR})
endfunction()

# A game test program: the real runner start-up over the built data.win (or
# over a small file made from the same description), with the link the
# start-up installs.
function(game_test_program target)
  cmake_parse_arguments(ARG "" "" "SOURCES" ${ARGN})
  # The registrations' maker runs at static initialisation: it stays in the
  # program itself, where nothing needs to reference it to be linked.
  add_executable(${target} ${ARG_SOURCES} ${CMAKE_SOURCE_DIR}/tests/common/Registrations.cpp)
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests ${GAME_GENERATED_DIR})
  target_link_libraries(${target} PRIVATE game_test_common game_test_handles runner_engine datafile_writer input_script
                                          GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${target} PRIVATE GAME_PYTHON="${GAME_PYTHON}")
  add_dependencies(${target} game_data runner)
  game_unity_batches(${target} ${ARG_SOURCES})
  if(RUNNER_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # As for the other test programs: a fixture in a batched file's
    # anonymous namespace is no fault.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
  # Three quarters of a game test file's compile is parsing the same
  # headers (the test framework, SDL, the engine's and the game's headers
  # the common game driver pulls in): they are parsed once into a
  # precompiled header, made by the first program and read by all of them
  # (their compile options are the same).
  get_property(pch_owner GLOBAL PROPERTY GAME_TEST_PCH_OWNER)
  if(pch_owner)
    target_precompile_headers(${target} REUSE_FROM ${pch_owner})
  else()
    target_precompile_headers(${target} PRIVATE
      <algorithm> <cmath> <string> <vector> <gtest/gtest.h>
      ${CMAKE_SOURCE_DIR}/runner/object/InstanceList.h
      ${CMAKE_SOURCE_DIR}/tests/game/common/PlayingGame.h)
    set_property(GLOBAL PROPERTY GAME_TEST_PCH_OWNER ${target})
    # The registrations file includes none of them.
    set_source_files_properties(${CMAKE_SOURCE_DIR}/tests/common/Registrations.cpp PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  endif()
  runner_add_test_suites(${target} ENVIRONMENT ${RUNNER_TEST_ENV} TIMEOUT 900)
endfunction()

# tests/game/common/ holds what every game test program shares (a game
# driven frame by frame with SDL input); it is no program of its own.
function(game_tests)
  # Compiled once for all the game's test programs, not once per program.
  file(GLOB common CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/game/common/*.cpp)
  configure_file(${CMAKE_SOURCE_DIR}/tests/game/GamePaths.cpp.in ${CMAKE_BINARY_DIR}/generated/GamePaths.cpp @ONLY)
  add_library(game_test_common STATIC ${common} ${CMAKE_BINARY_DIR}/generated/GamePaths.cpp)
  target_include_directories(game_test_common PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests ${GAME_GENERATED_DIR})
  target_link_libraries(game_test_common PRIVATE runner_engine GTest::gtest)
  add_dependencies(game_test_common game_generated)
  set_target_properties(game_test_common PROPERTIES UNITY_BUILD OFF)
  file(GLOB top CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/game/*.cpp)
  if(top)
    game_test_program(test_game SOURCES ${top})
  endif()
  file(GLOB entries LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/game/*)
  foreach(entry ${entries})
    get_filename_component(folder ${entry} NAME)
    if(IS_DIRECTORY ${entry} AND NOT folder STREQUAL "common")
      file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${entry}/*.cpp)
      if(sources)
        game_test_program(test_game_${folder} SOURCES ${sources})
      endif()
    endif()
  endforeach()
endfunction()
