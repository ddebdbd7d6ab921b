// Files, high scores and saved game states as they are until they are
// built: nothing is open, listed or queued.
#include "runner/support/SupportAbsent.h"

// Answers for high scores, which come later: the list is already empty.
void Highscore_Clear() {}
// Answers for high scores, which come later: nothing to free.
void Highscore_Free() {}
