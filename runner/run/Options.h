#pragma once
// The game's options from the data file's options chunk ("OPTN"), in
// either of its two layouts, with the constants it carries. The record it
// fills is the core's (runner/core/GameInfo.h), where every layer reads it.
//
// `Options_Defaults` gives every option its start value when the data
// file's chunks are processed; `Options_Load` then reads the chunk. Every
// offset in the chunk is checked against the data image: a damaged chunk
// ends the load with a message, never a read outside the image. Main
// thread only.

#include <cstdint>

#include "runner/core/GameInfo.h"

struct WadChunk;

// Every option to its start value; no constants; error dialogs allowed
// again.
void Options_Defaults();

// The options chunk reader. False, with the load error set, for a flagged
// layout of another version, a payload too short for its layout or its
// constants, or a text offset outside the image.
bool Options_Load(const WadChunk& chunk);

// The constants the chunk carries for the game (the runner's own "@@"
// settings excluded), in order: names and value texts, in the image.
int32_t Options_ConstantCount();
const char* Options_ConstantName(int32_t index);
const char* Options_ConstantValue(int32_t index);
// Defines every constant name in order; false at the first failure.
bool Options_PrepareConstants();

// The display mode the options ask to test: false when none.
bool Options_DisplayModeRequest(int32_t* resolution, int32_t* frequency, int32_t* depth);


