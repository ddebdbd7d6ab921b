#include "runner/support/SupportAbsent.h"

// Each answers for files, high scores, grids or saved states until they
// are built: nothing is open, listed or queued.
void Game_ApplyPendingLoad() {}
void File_CloseAll() {}
void Highscore_Clear() {}
void Highscore_Free() {}
void DsGrid_UseReleaseVersions(bool) {}
