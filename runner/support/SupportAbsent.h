#pragma once
// Files, high scores, grids and saved game states as the rest of the
// engine calls them. They are not built yet: no file is open, there is no
// save area (names are read where they are), the score list is empty, no
// saved state is ever waiting, no file can be read and no grid can be made.

#include <cstdint>

struct RValue;

// At the start of each step: applies a saved game state that `game_load`
// queued.
void Game_ApplyPendingLoad();
void File_CloseAll();
// The full path for writing `name` inside the save area, with the folders
// it needs made; false when the name may not be written there.
bool ResolveSavePath(char* outPath, uint32_t outSize, const char* name);
// The full path of `name` for reading; false when it does not fit.
bool ResolveReadPath(char* outPath, uint32_t outSize, const char* name);
void Highscore_Clear();
void Highscore_Free();
// Switches `ds_grid_set` and `ds_grid_get` between their fast and their
// checked versions.
void DsGrid_UseReleaseVersions(bool on);

// A whole file with a terminating zero in a new memory-manager block (the
// caller frees it), or null with `*outSize` 0 when it cannot be read; from
// the save area, or from the game's read path.
char* LoadSave_ReadSaveFile(const char* name, uint32_t* outSize);
char* LoadSave_ReadFile(const char* name, uint32_t* outSize);
// A new grid's index, negative when none could be made.
int32_t DsGrid_Create(int32_t width, int32_t height);
// Stores a copy of the value into a cell; false for a missing grid or a
// cell outside it.
bool DsGrid_SetCell(int32_t grid, int32_t column, int32_t row, const RValue* value);
