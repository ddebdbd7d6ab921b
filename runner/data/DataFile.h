#pragma once
// Finding, reading and walking the game data file.
//
// Start-up runs `RunnerLoadGame` (find and read the file, `options.ini` and
// the debug file beside it), `Wad_PrescanChunks` (the first pass: the
// header, the built-in registry, the code and variable tables), and later
// `LoadGameData` (the second pass: every chunk to its reader) and
// `PrepareGame`. Each answers false on failure; when `Wad_LoadFailed()`
// then holds, the file was damaged or missing and the caller ends the run
// with `Wad_ReportLoadFailure`. Main thread only.

#include <cstdint>
#include <string>

class CInstance;
struct CompiledCodeLink;

// Loads the game file `gameFile` (the "-game" argument), or `data.win`
// beside the program when it is null or empty. The file is read from that
// path only, never looked up in the save area. Also reads `options.ini` and
// the debug file beside it. False, with the load error set, when the file
// cannot be read.
bool RunnerLoadGame(const char* gameFile);

// Reads a whole file into a new memory-manager block with a terminating
// zero; null when it cannot be read as one regular file of less than 4 GB.
uint8_t* Wad_ReadFile(const char* path, uint32_t* size);

// Reads a container file (a game or debug file) the same way, but only
// after its first 8 bytes showed that its size field matches its length
// and the length is at most `limit`. Null, with the reason in `why`, for a
// refused file; null with `why` empty when it cannot be read at all.
uint8_t* Wad_ReadContainer(const char* path, uint64_t limit, uint32_t* size, std::string* why);

// The first pass over an image: B and L are stored, the container is
// checked, then the header, CODE, STRG and VARI chunks are read. False, with
// the load error set, for a damaged file.
bool Wad_PrescanChunks(uint8_t* image, uint32_t length);

// The second pass: every chunk is handed to the reader of its tag. False
// when the image is missing, a tag is unknown (the walk goes on) or a chunk
// is damaged (the walk stops and the load error is set).
bool Wad_ProcessChunks(uint8_t* image, uint32_t length);

// Writes "LoadGameData()" and runs the second pass over the loaded image.
bool LoadGameData();

// Shows the load error and ends the run before it starts: the pass is
// taken down as usual and the process ends with exit code 1, or the game
// ends when this run was started by another game.
void Wad_ReportLoadFailure();

// Shut-down: frees the paths and timelines, the image, the link record and
// the debug file, and forgets everything read from them.
void Wad_Free();

// The game file in use, its folder (for the directory built-ins) and the
// first game file of the process (the game a launched game returns to).
const char* Wad_GameFileName();
const char* Wad_GameFolder();
const char* Wad_FirstGameFile();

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
