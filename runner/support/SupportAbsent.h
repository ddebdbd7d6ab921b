#pragma once
// Files, high scores, grids and saved game states as the rest of the
// engine calls them. They are not built yet: no file is open, the score
// list is empty, and no saved state is ever waiting.

// At the start of each step: applies a saved game state that `game_load`
// queued.
void Game_ApplyPendingLoad();
void File_CloseAll();
void Highscore_Clear();
void Highscore_Free();
// Switches `ds_grid_set` and `ds_grid_get` between their fast and their
// checked versions.
void DsGrid_UseReleaseVersions(bool on);
