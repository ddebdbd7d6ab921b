#pragma once
// The sprite table: every sprite by resource index, with its name. Slots
// never move; an empty slot holds no sprite and no name. The table owns
// the sprites and their names; a sprite's `name` points at its slot's name.
// Main thread only.
//
// Sprites made by scripts are appended (one slot each, named
// "__newsprite<index>"); a deleted sprite leaves its slot empty.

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

// Run-time sprites (net/SpriteAdd.h adds them from files and URLs).
int32_t Sprite_AddEmpty();
bool Sprite_Assign(int32_t destination, int32_t source);
int32_t Sprite_Duplicate(int32_t index);
bool Sprite_Delete(int32_t index);

// The table's own steps for the run-time sprite code: a new slot with an
// empty sprite and its generated name (entered in the name lookup when
// `enterName`), the last slot given up again, and a slot's name entered
// (again) with the sprite's index and name set.
int32_t Sprite_AppendSlot(bool enterName);
void Sprite_DropLastSlot();
void Sprite_EnterName(int32_t index);
// Puts a new empty sprite into an empty slot; the slot's sprite.
CSprite* Sprite_Fill(int32_t index);
