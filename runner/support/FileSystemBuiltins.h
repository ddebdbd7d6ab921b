#pragma once
// The file group's built-ins on whole files, folders, other programs, the
// command line and the environment.

#include <string>
#include <vector>

// Starts the program words[0] (looked up in PATH) with the words as its
// argument vector, never through a shell; false when it cannot be started.
// Unless `wait` is given the program's end is collected later; with it, the
// window's events are pumped every 50 ms until the program ends.
bool Process_Spawn(const std::vector<std::string>& words, bool wait);

// Registers them (part of the file group).
void FileSystem_RegisterFunctions();
