#pragma once
// Where this build keeps the game's built files. The paths are written at
// configure time into one small generated file, so that no test file's
// compile line names the checkout's folder: a clone elsewhere then reuses
// every other compiled test object from the compiler cache.

namespace game_paths {

const char* DataFile();
const char* DescriptionFile();
// The checkout's folder: RUNNER_SOURCE_DIR when the run sets it (CTest
// does), else the folder this build was configured from, so that a test
// program started by hand from its build folder finds the sources too.
const char* SourceFolder();

}  // namespace game_paths

#define GAME_DATA_FILE (game_paths::DataFile())
#define GAME_DESCRIPTION_FILE (game_paths::DescriptionFile())
