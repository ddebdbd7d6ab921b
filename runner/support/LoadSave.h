#pragma once
// Whole files by script name, through the save sandbox: read a file from
// the game's folder or the save area, write one into the save area, delete
// one there.

#include <cstdint>

// The file at an already resolved path in a new memory-manager block with
// a zero after the data (the caller frees it), its size in `*outSize` when
// that is given; null, `*outSize` untouched, when it does not open, is not
// a regular file (File_OpenRegular) or is larger than the engine takes in
// one block.
char* LoadSave_LoadWholeFile(const char* path, uint32_t* outSize);
// As above for a name resolved with the read rule / the write rule; null
// with `*outSize` 0 when it cannot be read.
char* LoadSave_ReadFile(const char* name, uint32_t* outSize);
char* LoadSave_ReadSaveFile(const char* name, uint32_t* outSize);
// Writes the bytes to the name resolved with the write rule, creating the
// folders it needs; the old file stays whole until the new one is
// complete. False when the name is refused or the write fails.
bool LoadSave_WriteFile(const char* name, const void* data, uint64_t size);
// Deletes the file the write rule gives for the name; true on success.
bool File_Delete(const char* name);
