#pragma once
// Lists of code indexes a chunk names: u32 count, then count u32 indexes
// into the code entries.

#include <cstdint>

struct WadChunk;

// The lists of code indexes kept from GLOB (global initialisation code) and
// GMEN (game-end code).
struct CodeIndexList {
    const uint8_t* entries = nullptr;  // count u32 code indexes in the image
    uint32_t count = 0;
    uint32_t At(uint32_t i) const;
};
extern CodeIndexList Wad_GlobalInitCode;
extern CodeIndexList Wad_GameEndCode;

// Reads a list chunk in place; false, with the load error set, when its
// count does not fit the chunk or an index is beyond the code entries.
bool CodeIndexList_Read(const WadChunk& chunk, CodeIndexList* list);
