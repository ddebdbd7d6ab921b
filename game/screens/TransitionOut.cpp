/*
 * Two closing wipes share one flow. Create sets `h` to 0 and both the target room and the tween to
 * `kNoone`. The creator then names `mTargetRoom`, and the first Begin Step after that tweens `h`
 * to full size and calls `to_room` when the tween ends. `o_TransitionOut` draws 20 horizontal
 * bands that grow downwards, and `o_TransitionOutRightToLeft` draws one panel that grows in from
 * the right edge. Both leave for the room at once from Other_10, draw at depth -10 in GUI space,
 * and have an empty Draw.
 */
#include "game/screens/TransitionOut.h"

#include <cmath>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/tween/TweenScripts.h"

GAME_BUILTIN(display_get_gui_height)
GAME_BUILTIN(display_get_gui_width)
GAME_BUILTIN(draw_rectangle)
GAME_BUILTIN(draw_set_colour)
GAME_BUILTIN(event_inherited)
GAME_BUILTIN(room_goto)
GAME_BUILTIN_VARIABLE(depth)
GAME_BUILTIN_VARIABLE(id)

namespace {

constexpr int kNoone = -4;
constexpr double kBands = 20;
constexpr double kDepth = -10;
constexpr double kCloseSeconds = 0.35;
constexpr int kPlayOnce = 0;
constexpr int kSeconds = 1;
constexpr int kEventFinished = 1;
constexpr double kBlack = 0;
constexpr double kWhite = 16777215;

double GuiWidth(CInstance* self, CInstance* other)
{
    return game::Call(bi::display_get_gui_width, self, other).Real();
}

double GuiHeight(CInstance* self, CInstance* other)
{
    return game::Call(bi::display_get_gui_height, self, other).Real();
}

// The tween is started once, by the first Begin Step that finds the room
// named; the finish callback keeps the room as it was then.
void StartClosing(CInstance* self, CInstance* other, double destination)
{
    const game::Value target = game::Get(self, gv::mTargetRoom);
    // Nothing happens before a room is named. After that, only the first call starts a tween,
    // because `mTween` then holds it.
    if (!game::Equal(game::Get(self, gv::mTween), kNoone) || game::Equal(target, kNoone))
        return;
    const game::Value me = game::Get(self, bv::id);
    const game::Value tween = game::Run(kwl_Script_TweenFire, self, other,
                                        {me, scr::h__, scr::EaseOutQuad, kPlayOnce, kSeconds, 0, kCloseSeconds, 0,
                                         destination});
    game::Set(self, gv::mTween, tween);
    game::Run(kwl_Script_TweenAddCallback, self, other, {tween, kEventFinished, me, scr::to_room, target});
}

void GoNow(CInstance* self, CInstance* other)
{
    game::Call(bi::room_goto, self, other, {game::Get(self, gv::mTargetRoom)});
}

void Rectangle(CInstance* self, CInstance* other, double x1, double y1, double x2, double y2)
{
    game::Call(bi::draw_rectangle, self, other, {x1, y1, x2, y2, false});
}

}  // namespace

// ---- o_TransitionOut ------------------------------------------------------------

void kwl_Object_o_TransitionOut_Create_0(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    game::Set(self, gv::mVertSections, kBands);
    game::Set(self, gv::h, 0);
    game::Set(self, gv::mTargetRoom, kNoone);
    game::Set(self, gv::mTween, kNoone);
    game::Set(self, bv::depth, kDepth);
}

void kwl_Object_o_TransitionOut_Step_1(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // Rounding up makes the bands cover the GUI: a height of 270 px gives 13.5, so 20 bands of 14
    // reach 280.
    const double band = std::ceil(GuiHeight(self, other) / game::Get(self, gv::mVertSections).Real());
    StartClosing(self, other, band);
}

void kwl_Object_o_TransitionOut_Other_10(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // This skips the tween and leaves at once for `mTargetRoom`.
    GoNow(self, other);
}

// The empty Draw keeps the runner from drawing a sprite for the instance.
void kwl_Object_o_TransitionOut_Draw_0(CInstance*, CInstance*) { GAME_ROUTINE(); }

void kwl_Object_o_TransitionOut_Draw_64(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    const double bands = game::Get(self, gv::mVertSections).Real();
    const double band = std::ceil(GuiHeight(self, other) / bands);
    const double width = GuiWidth(self, other);
    // `h` grows from 0 to one band height. With bands of 14, band 2 spans 27 to 28 + h, so at full
    // height it reaches 42, past band 3's top at 41.
    const double h = game::Get(self, gv::h).Real();
    game::Call(bi::draw_set_colour, self, other, {kBlack});
    // Each band grows down from its top edge; one pixel above it overlaps
    // the band before, so no seam shows once they meet.
    for (double i = 0; i < bands; ++i)
        Rectangle(self, other, -2, i * band - 1, width + 2, i * band + h);
    // The colour goes back to white for later draws.
    game::Call(bi::draw_set_colour, self, other, {kWhite});
}

void kwl_Object_o_TransitionOut_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}

// ---- o_TransitionOutRightToLeft --------------------------------------------------

void kwl_Object_o_TransitionOutRightToLeft_Create_0(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    // There is no `mVertSections` here, because this wipe is one panel rather than bands.
    game::Set(self, gv::h, 0);
    game::Set(self, gv::mTargetRoom, kNoone);
    game::Set(self, gv::mTween, kNoone);
    game::Set(self, bv::depth, kDepth);
}

void kwl_Object_o_TransitionOutRightToLeft_Step_1(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // The panel grows to the GUI width plus 4, so at the end its left edge sits at -4, past the
    // screen.
    StartClosing(self, other, GuiWidth(self, other) + 4);
}

void kwl_Object_o_TransitionOutRightToLeft_Other_10(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    GoNow(self, other);
}

void kwl_Object_o_TransitionOutRightToLeft_Draw_0(CInstance*, CInstance*) { GAME_ROUTINE(); }

void kwl_Object_o_TransitionOutRightToLeft_Draw_64(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    const double width = GuiWidth(self, other);
    game::Call(bi::draw_set_colour, self, other, {kBlack});
    // The panel spans from `width - h` to 2 px past the right edge, and 2 px beyond the top and
    // bottom.
    Rectangle(self, other, width - game::Get(self, gv::h).Real(), -2, width + 2, GuiHeight(self, other) + 2);
    game::Call(bi::draw_set_colour, self, other, {kWhite});
}

void kwl_Object_o_TransitionOutRightToLeft_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
