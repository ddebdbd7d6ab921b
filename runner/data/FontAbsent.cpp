// The fonts as they are until their chunk is read: there is none.
#include "runner/data/Font.h"

// Answers for fonts, whose table comes later: nothing to free.
void Font_FreeAll() {}
