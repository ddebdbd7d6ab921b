/*
 * Actions for score, lives and health: setting them, comparing them with a value, drawing them,
 * plus the high-score table and the window caption. Score and lives go through SumInt32 as 32-bit
 * integers, while health is summed as a double. Lives and health fire their run-out event for all
 * instances only when a set takes them from above the limit to zero or below. The drawing actions
 * add the caller's offset to their position. The caption action stores its six arguments in the
 * Run_ caption variables and sets Run_ShowScoreSet.
 */
#include "runner/functions/ActionScoreBuiltins.h"

#include <iterator>
#include <string>

#include "runner/core/Arguments.h"
#include "runner/core/MemoryManager.h"
#include "runner/core/SupportVarious.h"
#include "runner/data/Sprite.h"
#include "runner/data/SpriteDraw.h"
#include "runner/data/SpriteTable.h"
#include "runner/functions/ActionGroup.h"
#include "runner/core/BuiltinResult.h"
#include "runner/functions/HighScoreBuiltins.h"
#include "runner/core/Utf8.h"
#include "runner/graphics/Primitive.h"
#include "runner/data/Text.h"
#include "runner/object/EventDispatch.h"
#include "runner/object/EventTable.h"
#include "runner/functions/VariableBuiltInGroups.h"
#include "runner/room/Room.h"
#include "runner/core/MainState.h"
#include "runner/support/HighScoreTable.h"

namespace action_score {
namespace {

using Args = RValue*;

// The high-score square's half side, centred in the room.
constexpr int32_t kHighscoreHalf = 100;

// Colours in blue-green-red order. Back colours by index 0 to 16 (0 draws
// no back; other indexes black).
constexpr uint32_t kBackColours[] = {0,       0,       8421504,  12632256, 16777215, 128,      32768,
                                     32896,   8388608, 8388736,  8421376,  255,      65280,    65535,
                                     16711680, 16711935, 16776960};

// The three colours passed to Draw_Healthbar for the lowest, middle and highest health.
struct BarColours {
    uint32_t minimum, middle, maximum;
};

// Bar colours by index 0 to 17 (other indexes all black): red through
// yellow to lime, black through gray to white, black, then one colour each.
constexpr BarColours kBarColours[] = {
    {255, 65535, 65280},
    {0, 8421504, 16777215},
    {0, 0, 0},
    {8421504, 8421504, 8421504},
    {12632256, 12632256, 12632256},
    {16777215, 16777215, 16777215},
    {128, 128, 128},
    {32768, 32768, 32768},
    {32896, 32896, 32896},
    {8388608, 8388608, 8388608},
    {8388736, 8388736, 8388736},
    {8421376, 8421376, 8421376},
    {255, 255, 255},
    {65280, 65280, 65280},
    {65535, 65535, 65535},
    {16711680, 16711680, 16711680},
    {16711935, 16711935, 16711935},
    {16776960, 16776960, 16776960},
};

// Score and lives are 32-bit integers: a relative sum wraps as one.
int32_t SumInt32(double current, int32_t value)
{
    // A non-relative set returns the value unchanged, whatever the current value is.
    if (!Argument_Relative)
        return value;
    // The current value is truncated through int64 and the sum is taken in unsigned 32 bits. For
    // example, 3.7 plus 2 gives 5, and 2147483647 plus 1 gives -2147483648.
    return int32_t(uint32_t(int64_t(current)) + uint32_t(value));
}

// The caption's text ('#' a line break) followed by the number in decimal,
// at the position (relative honoured).
void DrawCaptioned(CInstance* self, Args a, int32_t number)
{
    // The caller's offset is added to the x and y arguments.
    const float x = VXGF(a, 0) + Action_OffsetX(self), y = VXGF(a, 1) + Action_OffsetY(self);
    // The text is allocated by Value_ToNewText, expanded in place, copied into the string and then
    // freed. For example, "Score: " with 120 draws "Score: 120".
    char* caption = Value_ToNewText(&a[2]);
    Support_ExpandHashNewlines(caption);
    const std::string text = std::string(caption) + std::to_string(number);
    MemoryManager_Free(caption);
    Text_Draw(x, y, text.c_str(), -1, -1);
}

void F_SetScore(RValue&, CInstance*, CInstance*, int, Args a) { Run_Score = SumInt32(Run_Score, VXGI32(a, 0)); }

void F_IfScore(RValue& result, CInstance*, CInstance*, int, Args a)
{
    // The third argument chooses how Action_Compare compares the score with the value.
    Builtin_SetNumber(result, Action_Compare(Run_Score, VXGR(a, 0), VXGI32(a, 1)) ? 1.0 : 0.0);
}

void F_DrawScore(RValue&, CInstance* self, CInstance*, int, Args a) { DrawCaptioned(self, a, int32_t(Run_Score)); }

void F_HighscoreShow(RValue&, CInstance*, CInstance*, int, Args)
{
    const CRoom* room = Room_GetCurrent();
    // With no current room the square is centred on 0,0, from -100,-100 to 100,100. A 640 by 480
    // room gives 220,140 to 420,340.
    const int32_t cx = room != nullptr ? room->width / 2 : 0;
    const int32_t cy = room != nullptr ? room->height / 2 : 0;
    Highscore_Draw(cx - kHighscoreHalf, cy - kHighscoreHalf, cx + kHighscoreHalf, cy + kHighscoreHalf);
}

void F_HighscoreClear(RValue&, CInstance*, CInstance*, int, Args) { Highscore_Clear(); }

void F_SetLife(RValue&, CInstance*, CInstance*, int, Args a)
{
    const double before = Run_Lives;
    Run_Lives = SumInt32(Run_Lives, VXGI32(a, 0));
    // The event fires only on a crossing from at least 1 to 0 or below. Lives at 1 with a relative
    // -1 fires; a later set from 0 to -1 does not.
    if (before >= 1.0 && Run_Lives <= 0.0)
        PerformEventForAll(EVENT_OTHER, EVENT_OTHER_NO_MORE_LIVES);
}

void F_IfLife(RValue& result, CInstance*, CInstance*, int, Args a)
{
    Builtin_SetNumber(result, Action_Compare(Run_Lives, VXGR(a, 0), VXGI32(a, 1)) ? 1.0 : 0.0);
}

void F_DrawLife(RValue&, CInstance* self, CInstance*, int, Args a) { DrawCaptioned(self, a, int32_t(Run_Lives)); }

void F_DrawLifeImages(RValue&, CInstance* self, CInstance*, int, Args a)
{
    const float x = VXGF(a, 0) + Action_OffsetX(self), y = VXGF(a, 1) + Action_OffsetY(self);
    CSprite* sprite = Sprite_Get(VXGI32(a, 2));
    if (sprite == nullptr)
        return;
    // Frame 0 is drawn once per whole life, spaced by the sprite width; zero or negative lives
    // draw nothing. For example, width 16 at x 10 draws at 10, 26 and 42.
    const int32_t lives = int32_t(Run_Lives);
    for (int32_t i = 0; i < lives; ++i)
        Sprite_Draw(sprite, 0, x + float(i) * float(sprite->width), y);
}

void F_SetHealth(RValue&, CInstance*, CInstance*, int, Args a)
{
    const double value = VXGR(a, 0);
    const double before = Run_Health;
    Run_Health = Argument_Relative ? Run_Health + value : value;
    // Health at 10 with a relative -15 becomes -5 and fires the event; a further -5 to -10 does
    // not fire it again.
    if (before > 0.0 && Run_Health <= 0.0)
        PerformEventForAll(EVENT_OTHER, EVENT_OTHER_NO_MORE_HEALTH);
}

void F_IfHealth(RValue& result, CInstance*, CInstance*, int, Args a)
{
    Builtin_SetNumber(result, Action_Compare(Run_Health, VXGR(a, 0), VXGI32(a, 1)) ? 1.0 : 0.0);
}

void F_DrawHealth(RValue&, CInstance* self, CInstance*, int, Args a)
{
    const float dx = Action_OffsetX(self), dy = Action_OffsetY(self);
    const float x1 = VXGF(a, 0) + dx, y1 = VXGF(a, 1) + dy, x2 = VXGF(a, 2) + dx, y2 = VXGF(a, 3) + dy;
    const int32_t back = VXGI32(a, 4), bar = VXGI32(a, 5);
    // A back index outside the table gives colour 0, and a bar index outside the table gives three
    // zeros.
    const uint32_t backColour = back >= 0 && back < int32_t(std::size(kBackColours)) ? kBackColours[back] : 0;
    const BarColours colours =
        bar >= 0 && bar < int32_t(std::size(kBarColours)) ? kBarColours[bar] : BarColours{0, 0, 0};
    // The back flag is true only for back indexes 1 and above, so index 0 draws no back.
    Draw_Healthbar(x1, y1, x2, y2, float(Run_Health), backColour, colours.minimum, colours.middle,
                   colours.maximum, 0, back >= 1, true);
}

std::string CaptionText(const RValue* value)
{
    char* text = Value_ToNewText(value);
    // Null text becomes an empty caption.
    std::string caption = text != nullptr ? text : "";
    MemoryManager_Free(text);
    return caption;
}

void F_SetCaption(RValue&, CInstance*, CInstance*, int, Args a)
{
    Run_ShowScore = VXGB(a, 0);
    Run_CaptionScore = CaptionText(&a[1]);
    Run_ShowLives = VXGB(a, 2);
    Run_CaptionLives = CaptionText(&a[3]);
    Run_ShowHealth = VXGB(a, 4);
    Run_CaptionHealth = CaptionText(&a[5]);
    // The flag is set only after all six caption fields are stored.
    Run_ShowScoreSet = true;
}

// action_highscore_show is registered with 11 arguments, but its handler reads none of them.
const ActionRow kRows[] = {
    {"action_set_score", F_SetScore, 1},
    {"action_if_score", F_IfScore, 2},
    {"action_draw_score", F_DrawScore, 3},
    {"action_highscore_show", F_HighscoreShow, 11},
    {"action_highscore_clear", F_HighscoreClear, 0},
    {"action_set_life", F_SetLife, 1},
    {"action_if_life", F_IfLife, 2},
    {"action_draw_life", F_DrawLife, 3},
    {"action_draw_life_images", F_DrawLifeImages, 3},
    {"action_set_health", F_SetHealth, 1},
    {"action_if_health", F_IfHealth, 2},
    {"action_draw_health", F_DrawHealth, 6},
    {"action_set_caption", F_SetCaption, 6},
};

}  // namespace
}  // namespace action_score

void ActionScoreBuiltins_Register()
{
    using namespace action_score;
    Action_RegisterRows(kRows, int32_t(std::size(kRows)));
}
