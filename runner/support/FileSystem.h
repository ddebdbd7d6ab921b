#pragma once
// Folder and file helpers on already resolved paths (no sandbox here):
// existence tests, folder creation and removal, and the file write that a
// crash can never leave half done.

#include <cstdint>
#include <string>

// A regular file (not a folder, not a device) is at the path.
bool File_Exists(const std::string& path);
// A folder is at the path (a link to a folder counts).
bool Directory_Exists(const std::string& path);

// Creates the folder with every missing parent; true when it exists
// afterwards. Empty paths fail.
bool Directory_Create(const std::string& path);
// Creates the folder that holds the file at `path` (nothing for a name
// without a folder).
void Directory_CreateForFile(const std::string& path);
// Deletes the folder and everything in it. Links inside are removed as
// links, never followed, so nothing outside the folder is touched; false
// at the first failure.
bool Directory_Delete(const std::string& path);

// Writes the whole file through a temporary file in the same folder that is
// flushed to the disk and then renamed over the old file: a crash at any
// moment leaves either the old or the new file whole. False, with the
// temporary file gone and the old file untouched, when any step fails.
bool File_WriteAtomic(const std::string& path, const void* data, uint64_t size);
