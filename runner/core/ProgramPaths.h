#pragma once
// The paths every layer asks for: the program's, the game file's and its
// folder, and the save area. The loader sets the game file; the folders
// follow from it and from the game's name. Main thread only.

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

// The game file in use, its folder (for the directory built-ins) and the
// first game file of the process (the game a launched game returns to).
const char* Wad_GameFileName();
const char* Wad_GameFolder();
const char* Wad_FirstGameFile();
// Set by the loader: the game file now in use, and the first game file of
// the process (kept from its first call on).
void Wad_SetGameFile(const std::string& path);
void Wad_KeepFirstGameFile(const std::string& path);

// The folder part of a path: "" when it has no separator.
std::string Wad_FolderOf(const std::string& path);
