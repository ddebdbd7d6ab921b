#pragma once
// Where a native library that a script or an extension package names is
// looked for. Only the game's folder and the program's folder are searched
// (a name with a folder part must stay inside one of them once links are
// followed), then, for a bare name, the system's library search. The save
// area and the working directory are never searched: a script can write
// files there, and a file it wrote must not become code.
//
// A name ending in ".dll" is tried as given, then as "<stem>.so", then as
// "lib<stem>.so". '\' counts as a folder separator.

#include <string>
#include <vector>

// The files to try loading, in order: full paths of existing files in the
// two folders, then the bare names for the system search. Empty for a null
// or empty name, or for a path outside the allowed folders.
std::vector<std::string> ExternalLibrary_Candidates(const char* name);
