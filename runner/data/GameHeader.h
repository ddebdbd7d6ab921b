#pragma once
// The game info header (GEN8; GEN7 and GENL in older files): the byte-code
// version that decides the layout of many other records, the names, the
// first free instance and tile ids, the window and the behaviour flags, the
// option bits, the room order and the game speed. The first chunk pass
// reads its start-up fields; `GEN8_Load` reads the rest in the second pass.
// The payload stays in the data image. The record it fills is the core's
// (runner/core/GameInfo.h): every layer reads the game's settings there.

#include <cstdint>

#include "runner/core/GameInfo.h"

struct WadChunk;

// The start-up fields of the first pass, on every header chunk met. False,
// with the load error set, when the payload is too short for the fields
// its version has or a name lies outside the image.
bool GEN8_ReadStartup(const WadChunk& chunk);

// The second-pass reader; also sets the header format number (700 for
// GEN7 and GENL).
bool GEN8_Load(const WadChunk& chunk);

// Fills the room order from the header payload for version `version`.
bool Room_LoadOrder(const uint8_t* payload, uint32_t size, uint8_t version);

// The largest window side the start-up opens: the frame target is a
// texture of the window's size, and no texture is made larger.
constexpr int32_t HEADER_WINDOW_MAX_SIDE = 16384;

// Whether the header gives a window size the start-up can open (1 to
// HEADER_WINDOW_MAX_SIDE on each side; headers before version 8 give none).
// False, with the load error naming the field, otherwise.
bool GameHeader_CheckWindowSize();

// Frees the owned texts and forgets everything (shut-down, tests).
void GameHeader_Reset();
