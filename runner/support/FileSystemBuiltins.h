#pragma once
// The file group's built-ins on whole files, folders, other programs, the
// command line and the environment.

// Registers them (part of the file group).
void FileSystem_RegisterFunctions();
