/*
 * Two objects share the top margin: the counter turns o_GameLogic's scroll into metres, and the
 * label it creates names them; both draw at o_GameLogic's `topOffset` plus their own `mOffset`.
 * `mBottomMeters` tracks how high the bottom of the view has risen, starting at the player's
 * height on the first step with a player. The player's distance is that less the player's own
 * height, kept as a running maximum in `mPlayerMeters`. Story levels run `EndTest` each step until
 * the end starts the slide, which sets `mIsTweeningOut` and stops all further counting.
 */
#include "game/ui/DistanceCounter.h"

#include <algorithm>
#include <cmath>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/effects/Viewport.h"
#include "game/foundation/InstanceCompat.h"
#include "game/foundation/RoomUtility.h"
#include "game/foundation/ScreenShape.h"
#include "game/foundation/Text.h"
#include "game/world/LevelSetup.h"
#include "game/tween/TweenScripts.h"
#include "game/ui/DistanceDigits.h"
#include "game/ui/HudText.h"
#include "game/world/RunController.h"

GAME_BUILTIN(event_inherited)
GAME_BUILTIN(instance_destroy)
GAME_BUILTIN_VARIABLE(depth)
GAME_BUILTIN_VARIABLE(id)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

namespace {

constexpr double kMetresPerPixel = 0.1;
constexpr double kReferenceY = 320;
constexpr double kPastTheEnd = 190;
constexpr double kDyingState = 3;
constexpr double kAdvance = 14;
constexpr double kSlideTo = -24;
constexpr int kEventFinished = 1;

double PlayerMetres()
{
    // Height above y 320 in metres; e.g. a player at y 120 is at (320 - 120) * 0.1 = 20 m, and
    // moving up the screen raises it.
    return (kReferenceY - game::GetOf(obj::o_Player, bv::y).Real()) * kMetresPerPixel;
}

void SlideAway(CInstance* self, CInstance* other)
{
    game::Set(self, gv::mIsTweeningOut, true);
    const game::Value me = game::Get(self, bv::id);
    const game::Value tween = game::Run(kwl_Script_TweenFire, self, other,
                                        {me, scr::mOffset__, scr::EaseInBack, 0, 1, 1, 0.5,
                                         game::Get(self, gv::mOffset), kSlideTo});
    // On finishing, the tween runs `destroy_self` with the counter as target; the counter's
    // Destroy event then removes every label and every game-over number.
    game::Run(kwl_Script_TweenAddCallback, self, other, {tween, kEventFinished, me, scr::destroy_self, me});
    // The label tweens to the same -24 offset on its own timing, so both end above `topOffset`.
    game::With(obj::o_DistanceLabel, self, other, [](CInstance* label, CInstance* counter) {
        game::Run(kwl_Script_TweenFire, label, counter,
                  {game::Get(label, bv::id), scr::mOffset__, scr::EaseInBack, 0, 1, 0.75, 0.35,
                   game::Get(label, gv::mOffset), kSlideTo});
    });
}

// The level's end: scrolling stops every step the scroll is far enough
// past it; the rest waits for the player to have reached it too.
bool EndTest(CInstance* self, CInstance* other)
{
    const double end = game::Run(kwl_Script_get_max_distance, self, other).Real();
    bool reached = false;
    // Reaching the end clamps the shown distance to it; e.g. 503.2 m against an end of 500 m shows
    // 500.
    if (!game::Less(game::Get(self, gv::mPlayerMeters), end)) {
        game::Set(self, gv::mPlayerMeters, end);
        reached = true;
    }
    // Converts the scroll beyond the end back to pixels: bottom 530 m with the end at 500 m is 300
    // px, which stops scrolling only while `topOffset` is under 110, since the value must be
    // strictly greater than 190 + `topOffset`.
    const double past = (game::Get(self, gv::mBottomMeters).Real() - end) / kMetresPerPixel;
    if (!game::Greater(past, kPastTheEnd + game::Global(gv::topOffset).Real()))
        return reached;
    // Scrolling stops as soon as the scroll is far enough past the end, whether or not the player
    // has got there; this repeats each step until the player arrives.
    game::Run(kwl_Script_pause_scrolling, self, other, {1});
    if (!reached)
        return false;
    // The boss spawner and the music fade happen once: `SlideAway` sets `mIsTweeningOut`, and Step
    // returns before calling `EndTest` again.
    if (game::Global(gv::hasBossThisLevel).Bool()) {
        game::Run(kwl_Script_instance_create, self, other, {0, 0, obj::o_BossSpawner});
        game::CallScript(scr::fade_out_music, self, other);
    }
    SlideAway(self, other);
    return true;
}

void HandOverToGameOver(CInstance* self, CInstance* other)
{
    // Creates the game-over number only when none exists, at the counter's position; the metres
    // are copied on every call, so the number keeps the latest value while the death lasts.
    if (!game::Exists(self, other, obj::o_DistanceCounterGUI))
        game::Run(kwl_Script_instance_create, self, other,
                  {game::Get(self, bv::x), game::Get(self, bv::y), obj::o_DistanceCounterGUI});
    game::SetOf(obj::o_DistanceCounterGUI, gv::mPlayerMeters, game::Get(self, gv::mPlayerMeters));
}

bool Hidden(CInstance* self, CInstance* other)
{
    return game::Exists(self, other, obj::o_GameStartLabel) ||
           game::Run(kwl_Script_is_capturing_screen, self, other).Bool();
}

double TopLine(CInstance* self) { return game::GetOf(obj::o_GameLogic, gv::topOffset).Real() + game::Get(self, gv::mOffset).Real(); }

}  // namespace

void kwl_Object_o_DistanceCounter_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Set(self, gv::mBottomMeters, 0);
    game::Set(self, gv::mPlayerMeters, 0);
    game::Set(self, gv::mFirstStep, true);
    game::Set(self, gv::mOffset, 24);
    game::Set(self, gv::mIsTweeningOut, false);
    game::Set(self, bv::depth, 1);
    game::Run(kwl_Script_instance_create, self, other, {game::Get(self, bv::x), game::Get(self, bv::y), obj::o_DistanceLabel});
}

void kwl_Object_o_DistanceCounter_Destroy_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    for (const int object : {obj::o_DistanceCounterGUI, obj::o_DistanceLabel})
        game::With(object, self, other, [](CInstance* gone, CInstance*) { game::Call(bi::instance_destroy, gone, gone); });
}

void kwl_Object_o_DistanceCounter_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    const bool player = game::Exists(self, other, obj::o_Player);
    if (game::Get(self, gv::mFirstStep).Bool()) {
        // The line the distances count from is where the player starts; a
        // counter made before the player waits for one.
        if (!player)
            return;
        game::Set(self, gv::mFirstStep, false);
        game::Set(self, gv::mBottomMeters, PlayerMetres());
    }
    if (!game::Exists(self, other, obj::o_GameLogic) || game::Get(self, gv::mIsTweeningOut).Bool())
        return;
    // The scroll direction does not matter, because the magnitude of `dY` is added at 0.1 m per
    // pixel; e.g. a dY of -30 adds 3 m.
    const double scrolled = std::fabs(game::GetOf(obj::o_GameLogic, gv::dY).Real());
    game::Set(self, gv::mBottomMeters, game::Get(self, gv::mBottomMeters).Real() + kMetresPerPixel * scrolled);
    bool reached = false;
    if (!game::CallScript(scr::is_endless, self, other).Bool())
        reached = EndTest(self, other);
    if (!player)
        return;
    const game::Value state = game::GetOf(obj::o_Player, gv::mState);
    // While the player is neither dying nor at the end, the distance only grows: e.g. a bottom of
    // 25 m with the player at 20 m gives 5 m, and dropping back down the screen never lowers the
    // shown value.
    if (!game::Equal(state, kDyingState) && !reached) {
        const double reach = game::Get(self, gv::mBottomMeters).Real() - PlayerMetres();
        game::Set(self, gv::mPlayerMeters, std::max(game::Get(self, gv::mPlayerMeters).Real(), reach));
    } else if (game::Equal(state, kDyingState) && game::Equal(game::GetOf(obj::o_Player, gv::mInnerState), 1)) {
        HandOverToGameOver(self, other);
    }
}

void kwl_Object_o_DistanceCounter_Draw_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    if (Hidden(self, other))
        return;
    hud::SetFont(self, other, fnt::fnt_small, hud::kAlignCentre);
    const std::string text = hud::DistanceText(self, other, game::Get(self, gv::mPlayerMeters).Real());
    const double top = TopLine(self);
    const hud::TextPass pass{0, 100, 0.75, 0.75};
    // Digits are centred on half the view width at a fixed 14-pixel advance; each is drawn twice,
    // a dark orange copy 3 px lower and then the light face on top.
    for (const hud::PlacedCharacter& c : hud::PlaceDigits(text, kAdvance, hud::HalfViewWidth(self, other))) {
        const game::Value character(c.character.c_str());
        hud::DrawPass(self, other, c.x, top + 3, character, pass, hud::kDarkOrange, 0.75);
        hud::DrawPass(self, other, c.x, top, character, pass, hud::kLightYellow, 0.75);
    }
}

void kwl_Object_o_DistanceCounter_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}

void kwl_Object_o_DistanceLabel_Create_0(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    game::Set(self, gv::mOffset, 12);
    game::Set(self, bv::depth, -2);
}

void kwl_Object_o_DistanceLabel_Draw_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    if (Hidden(self, other))
        return;
    // The alignment is the counter's, drawn just before (depth 1 against -2).
    game::Run(kwl_Script_set_font, self, other, {game::Run(kwl_Script_get_locale, self, other), 1});
    const double scale = game::Run(kwl_Script_is_latin_based, self, other).Bool() ? 1 : 0.75;
    const game::Value text = game::Run(kwl_Script_get_text, self, other, {"distance"});
    const double x = game::Run(kwl_Script_get_screencenter_x, self, other).Real() - 4;
    const double top = TopLine(self);
    const hud::TextPass pass{0, 100, scale, scale};
    constexpr double shade = hud::Rgb(157, 63, 8);
    // Three shade passes half a pixel apart build a 1.5 px shadow under the face, which is drawn
    // last at `top - 1.5`.
    hud::DrawPass(self, other, x, top, text, pass, shade, 1);
    hud::DrawPass(self, other, x, top - 0.5, text, pass, shade, 1);
    hud::DrawPass(self, other, x, top - 1, text, pass, shade, 1);
    hud::DrawPass(self, other, x, top - 1.5, text, pass, hud::kLightYellow, 1);
}

void kwl_Object_o_DistanceLabel_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
