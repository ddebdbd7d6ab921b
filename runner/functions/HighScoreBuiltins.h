#pragma once
// The high-score built-ins: adding to, clearing and reading the table of
// runner/support/HighScoreTable.h, drawing it into the room, and setting
// the high-score window's settings kept there. Registered by the
// interaction group's rows (InputBuiltins.cpp). Main thread only.

#include <cstdint>

struct RValue;
class CInstance;

// The table drawn in the current font, colour and alignment: names from
// (x1, y1) down, one row every (y2 - y1) / 10 pixels, scores ending at x2.
void Highscore_Draw(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

void F_HighscoreAdd(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_HighscoreAddCurrent(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_HighscoreClear(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_HighscoreName(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_HighscoreValue(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_HighscoreShow(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_HighscoreShowExt(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_HighscoreSetBackground(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_HighscoreSetBorder(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_HighscoreSetColors(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_HighscoreSetFont(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_HighscoreSetStrings(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DrawHighscore(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
