#pragma once
// Files, high scores, grids and saved game states as the rest of the
// engine calls them. They are not built yet: no file is open, the score
// list is empty, no saved state is ever waiting and no grid can be made.
// Names resolve through the save sandbox, whole files load through
// LoadSave and buffers live in the buffer table, all included here for the
// callers that still come this way.

#include <cstdint>

#include "runner/support/BufferManager.h"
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
