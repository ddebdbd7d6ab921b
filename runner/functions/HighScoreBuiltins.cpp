/*
 * High-score built-ins for scripts. Each one reads a fixed number of arguments through
 * BuiltinArgs. It then either calls the table functions (add, clear, name, value, show) or writes
 * fields of the shared Highscore_Window. Highscore_Draw lays the table out in the room with
 * Text_Draw and Text_GetWidth. Null names from the table become empty text, while null window
 * strings become unset optionals.
 */
#include "runner/functions/HighScoreBuiltins.h"

#include <cstdio>
#include <optional>
#include <string>

#include "runner/core/Arguments.h"
#include "runner/core/Value.h"
#include "runner/core/BuiltinResult.h"
#include "runner/data/Text.h"
#include "runner/run/InputState.h"
#include "runner/core/MainState.h"
#include "runner/support/BuiltinArgs.h"
#include "runner/support/HighScoreTable.h"

namespace {

// A null pointer becomes an empty optional, so a missing script string stays distinct from an
// empty one.
std::optional<std::string> OptionalText(const char* text)
{
    return text != nullptr ? std::optional<std::string>(text) : std::nullopt;
}

}  // namespace

void Highscore_Draw(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    // Rows split the height into ten with integer division. For example, y1 = 0 and y2 = 250 give
    // a step of 25, while any height under 10 gives a step of 0 and stacks every row on the same
    // line.
    const int32_t width = x2 - x1;
    const int32_t step = (y2 - y1) / 10;
    int32_t y = y1;
    // Places are counted from 1, matching how Highscore_GetName and Highscore_GetValue are
    // indexed.
    for (int32_t place = 1; place <= HIGHSCORE_PLACES; ++place) {
        const char* name = Highscore_GetName(place);
        // An empty place, where the name is null, still draws its row so the scores stay aligned.
        Text_Draw(float(x1), float(y), name != nullptr ? name : "", -1, -1);
        char score[256];
        // The score is a 32-bit int, so "%d" needs at most 11 characters and the buffer cannot be
        // overrun.
        std::snprintf(score, sizeof score, "%d", Highscore_GetValue(place));
        const int32_t scoreWidth = Text_GetWidth(score, -1, -1);
        // Scores are right-aligned to end at x2. For example, x1 = 10, x2 = 210 and a score 40
        // pixels wide draw at x = 170.
        Text_Draw(float(x1 + width - scoreWidth), float(y), score, -1, -1);
        y += step;
    }
}

void F_HighscoreAdd(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    BuiltinArgs<2> a(argc, args);
    Highscore_Add(VXGS(a.values, 0), VXGI32(a.values, 1));
}

void F_HighscoreAddCurrent(RValue&, CInstance*, CInstance*, int, RValue*)
{
    // The global score is a real; the table keeps whole scores.
    Highscore_Add("DEFAULT", int32_t(Run_Score));
    // After the add, pending input is cleared, as it also is after a show.
    IO_Clear();
}

void F_HighscoreClear(RValue&, CInstance*, CInstance*, int, RValue*) { Highscore_Clear(); }

void F_HighscoreName(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    BuiltinArgs<1> a(argc, args);
    const char* name = Highscore_GetName(VXGI32(a.values, 0));
    Value_SetString(&result, name != nullptr ? name : "");
}

void F_HighscoreValue(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    BuiltinArgs<1> a(argc, args);
    Builtin_SetNumber(result, double(Highscore_GetValue(VXGI32(a.values, 0))));
}

// The number is read (when passed) but not used.
void F_HighscoreShow(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    // The argument is read only when it was passed, so a call with no arguments never reads past
    // args.
    if (argc >= 1)
        (void)VXGI32(args, 0);
    Highscore_Show();
    IO_Clear();
}

void F_HighscoreShowExt(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args)
{
    BuiltinArgs<7> a(argc, args);
    // Argument 0 is not stored here; it reaches the show call below through args.
    Highscore_Window.background = VXGI32(a.values, 1);
    Highscore_Window.border = VXGB(a.values, 2);
    Highscore_Window.newColour = VXGI32(a.values, 3);
    Highscore_Window.otherColour = VXGI32(a.values, 4);
    const char* font = VXGS(a.values, 5);
    // A null font argument is stored as empty text.
    Highscore_Window.fontName = font != nullptr ? font : "";
    Highscore_Window.fontSize = VXGI32(a.values, 6);
    // The count passed on is capped at 1, so the show reads only the first argument, and only if
    // there was one.
    F_HighscoreShow(result, self, other, argc < 1 ? argc : 1, args);
}

void F_HighscoreSetBackground(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    BuiltinArgs<1> a(argc, args);
    Highscore_Window.background = VXGI32(a.values, 0);
}

void F_HighscoreSetBorder(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    BuiltinArgs<1> a(argc, args);
    Highscore_Window.border = VXGB(a.values, 0);
}

void F_HighscoreSetColors(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    BuiltinArgs<3> a(argc, args);
    // Unlike highscore_show_ext, this sets backgroundColour and leaves background alone.
    Highscore_Window.backgroundColour = VXGI32(a.values, 0);
    Highscore_Window.newColour = VXGI32(a.values, 1);
    Highscore_Window.otherColour = VXGI32(a.values, 2);
}

// The style (third argument) is not read.
void F_HighscoreSetFont(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    BuiltinArgs<2> a(argc, args);
    const char* name = VXGS(a.values, 0);
    // A missing or empty font name leaves both the font name and the font size unchanged.
    if (name == nullptr || name[0] == '\0')
        return;
    Highscore_Window.fontName = name;
    Highscore_Window.fontSize = VXGI32(a.values, 1);
}

void F_HighscoreSetStrings(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    BuiltinArgs<3> a(argc, args);
    // Each string argument left null clears its window string to unset, replacing any text that
    // was set earlier.
    Highscore_Window.caption = OptionalText(VXGS(a.values, 0));
    Highscore_Window.nobody = OptionalText(VXGS(a.values, 1));
    Highscore_Window.escape = OptionalText(VXGS(a.values, 2));
}

void F_DrawHighscore(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    BuiltinArgs<4> a(argc, args);
    Highscore_Draw(VXGI32(a.values, 0), VXGI32(a.values, 1), VXGI32(a.values, 2), VXGI32(a.values, 3));
}
