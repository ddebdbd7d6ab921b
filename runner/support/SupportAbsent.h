#pragma once
// Files, high scores, grids and saved game states as the rest of the
// engine calls them. They are not built yet: no file is open, there is no
// save area (names are read where they are), the score list is empty, and
// no saved state is ever waiting.

#include <cstdint>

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
