// Files, high scores, grids and saved game states as they are until they
// are built: nothing is open, listed or queued.
#include "runner/support/SupportAbsent.h"

// Answers for grids, still to be built: no grid can be made.
int32_t DsGrid_Create(int32_t, int32_t) { return -1; }

// Answers for grids, still to be built: there is no grid to store into.
bool DsGrid_SetCell(int32_t, int32_t, int32_t, const RValue*) { return false; }

// Answers for saved game states, which come later: none is ever queued.
void Game_ApplyPendingLoad() {}
// Answers for files, which come later: none is open.
void File_CloseAll() {}
// Answers for high scores, which come later: the list is already empty.
void Highscore_Clear() {}
// Answers for high scores, which come later: nothing to free.
void Highscore_Free() {}
// Answers for grids, which come later: no built-in to switch.
void DsGrid_UseReleaseVersions(bool) {}
