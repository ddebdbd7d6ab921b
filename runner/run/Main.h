#pragma once
// The program's paths and the main thread's event pump, which the
// subsystems ask for. Main thread only.

#include <string>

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
