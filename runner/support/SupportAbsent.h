#pragma once
// Files, high scores, grids and saved game states as the rest of the
// engine calls them. They are not built yet: no file is open, the score
// list is empty, no saved state is ever waiting and no grid can be made.
// Names resolve through the save sandbox and whole files load through
// LoadSave, both included here for the callers that still come this way.

#include <cstdint>

#include "runner/support/LoadSave.h"
#include "runner/support/SaveSandbox.h"

struct RValue;

// At the start of each step: applies a saved game state that `game_load`
// queued.
void Game_ApplyPendingLoad();
void File_CloseAll();
void Highscore_Clear();
void Highscore_Free();
// Switches `ds_grid_set` and `ds_grid_get` between their fast and their
// checked versions.
void DsGrid_UseReleaseVersions(bool on);
// A new grid's index, negative when none could be made.
int32_t DsGrid_Create(int32_t width, int32_t height);
// Stores a copy of the value into a cell; false for a missing grid or a
// cell outside it.
bool DsGrid_SetCell(int32_t grid, int32_t column, int32_t row, const RValue* value);
// Destroys the buffer in a slot of the buffer table and empties the slot.
void Buffer_Free(int32_t index);
// Wraps a memory-manager block (freed with the buffer when `owns`) in a new
// fixed buffer; its index, or -1 when none could be made.
int32_t Buffer_CreateFromMemory(void* memory, uint32_t size, bool owns);
// The bytes of a buffer and its used size; null for an index that names no
// buffer.
const uint8_t* Buffer_Bytes(int32_t index, uint32_t* usedSize);
