#pragma once
// The program's entry: prepares the process, finds the game, runs passes
// of start-up, frames and shut-down until no game asks for another, and
// answers the exit code. Main thread only.

#include <string>

// The whole program; `main` hands over its arguments as they are.
int Runner_Main(int argc, char** argv);

// The program's full path (cached).
const std::string& GetExecutablePath();
// The game file's folder with a trailing '/' ("/" for a name without a
// folder); computed once per pass and cached.
const std::string& GetGameDirectory();
// The save area: "<local data folder>/<game name>/" once the game name is
// known, else empty.
const std::string& GetSavePrePend();
// Forgets the cached folders (a new pass); the save area becomes the one
// set for this pass, if any.
void Main_ResetPaths();
// The save area of the next pass ("" finds it from the game name): a game
// launched by another saves in the folder the launching game gave.
void Main_SetNextPassSavePrePend(const std::string& folder);

// The banner and the usage lines printed by a run without a game file.
void Main_PrintUsage();
