#pragma once
// The sprite table: every sprite by resource index, with its name. Slots
// never move; an empty slot holds no sprite and no name. The table owns
// the sprites and their names; a sprite's `name` points at its slot's name.
// Main thread only.
//
// This is the part of the table the data file fills; sprites made by
// scripts at run time are added by the run-time sprite code.

#include <cstdint>

class CSprite;
struct WadChunk;

// Deletes every sprite and name and empties the name lookup (before a
// load, and in tests).
void Sprite_Init();

// The SPRT reader: one slot per record offset (0: an empty slot). False,
// with the load error set, when the table or a record does not lie inside
// the chunk or a record is damaged.
bool Sprite_Load(const WadChunk& chunk);

// Shut-down: frees every sprite's textures, then the sprites and names.
void Sprite_FreeAll();

// Graphics start-up: textures and owned entries for every sprite with
// run-time frames; data-file sprites are left as they are.
void Sprite_InitTextures();

// The sprite in a slot; null for an index outside the table or an empty slot.
CSprite* Sprite_Get(int32_t index);
bool Sprite_Exists(int32_t index);
// The sprite's frame count; -1 for an index without a sprite.
int32_t Sprite_GetFrameCount(int32_t index);
// True for a skeleton sprite; false for an index without a sprite.
bool Sprite_IsSkeleton(int32_t index);
// The index of the first sprite with exactly this name; -1 when none.
int32_t Sprite_FindByName(const char* name);
// The slot's name, or "<undefined>" for an index without a sprite.
const char* Sprite_GetName(int32_t index);
int32_t Sprite_Count();
int32_t Sprite_CountUsed();
