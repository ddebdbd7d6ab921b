#pragma once
// The game data file's place and the records every layer reads from it:
// the file's path and folder (kept in runner/core/ProgramPaths.h), the
// global object and the string table. The loader (startup/GameLoad.h) reads the
// file and fills them. Main thread only.

#include <cstdint>
#include <string>

#include "runner/core/ProgramPaths.h"

class CInstance;

// Reads a whole file into a new memory-manager block with a terminating
// zero; null when it cannot be read as one regular file of less than 4 GB.
uint8_t* Wad_ReadFile(const char* path, uint32_t* size);

// Reads a container file (a game or debug file) the same way, but only
// after its first 8 bytes showed that its size field matches its length
// and the length is at most `limit`. Null, with the reason in `why`, for a
// refused file; null with `why` empty when it cannot be read at all.
uint8_t* Wad_ReadContainer(const char* path, uint64_t limit, uint32_t* size, std::string* why);

// The global object, made by the second pass; null before it.
extern CInstance* Wad_GlobalObject;

// The string table of the STRG chunk: its count and its offset array in
// the image.
extern uint32_t Wad_StringCount;
extern const uint8_t* Wad_StringOffsets;

// The `options.ini` path beside a game path: "" when the path has no
// folder separator.
std::string Wad_IniPathFor(const char* gamePath);
// The debug file path beside a game path: its extension replaced by
// ".vxdebug" (appended when it has none).
std::string Wad_DebugPathFor(const char* gamePath);
