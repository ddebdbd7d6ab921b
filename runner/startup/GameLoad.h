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

// Loads the game file `gameFile` (the "-game" argument), or `data.win`
// beside the program when it is null or empty. The file is read from that
// path only, never looked up in the save area. Also reads `options.ini` and
// the debug file beside it. False, with the load error set, when the file
// cannot be read.
bool RunnerLoadGame(const char* gameFile);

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
