/*
 * Runs the game-over sequence and the paid continue. start_gameover_anim greys the picture,
 * optionally builds the screen, and saves. The screen has a title, a meter, a label dropped from
 * above the view, and a button menu. start_continue_anim slides the menu off and then calls
 * resume_game_from_gameover. That sends the labels up and schedules the resaturation and
 * o_ContinueAction as delayed creates. Tweens run in seconds through TweenFire, and their finish
 * callbacks destroy the tweened instance. The continue price and continue platform come from
 * o_GlobalVars, o_SaveData and whichever platform spawner exists.
 */
#include "game/screens/GameOverFlow.h"

#include <algorithm>
#include <cmath>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/effects/Viewport.h"
#include "game/foundation/DelayedAction.h"
#include "game/foundation/InstanceCompat.h"
#include "game/tween/TweenScripts.h"

GAME_BUILTIN(instance_exists)
GAME_BUILTIN(random_range)
GAME_BUILTIN_VARIABLE(id)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

namespace {

// These are the mode, time-unit and event arguments for TweenFire and TweenAddCallback: play once,
// count delay and duration in seconds, and call back on finish.
constexpr int kOnce = 0;
constexpr int kTimeInSeconds = 1;
constexpr int kTweenFinished = 1;
// Lower and upper bounds, in coins, of the continue price.
constexpr double kLowestCost = 50;
constexpr double kHighestCost = 999;
constexpr double kLabelDrop = 40;
constexpr double kMenuStartDelay = 2;
constexpr double kReturnDelay = 0.25;
constexpr double kActionAfterReturn = 0.5;
// Half-width in pixels of the band around the view's centre that the continue platform must fit
// in.
constexpr double kPlatformReach = 79;
constexpr double kContinueTiles = 3;


// Creates an instance of object at (px, py) through the instance_create script and answers its id.
int32_t Make(CInstance* self, CInstance* other, double px, double py, int object)
{
    return game::Run(kwl_Script_instance_create, self, other, {px, py, object}).Int();
}

void MakeLater(CInstance* self, CInstance* other, int object, double delay)
{
    // Schedules a creation at the origin, delay seconds later.
    game::Run(kwl_Script_instance_create_delayed, self, other, {0, 0, object, delay});
}

// Tweens the instance's `y` once, in seconds; answers the tween.
game::Value TweenY(CInstance* self, CInstance* other, const game::Value& target, int ease, double delay,
                   double duration, double from, double to)
{
    // The argument order is fixed by TweenFire: target, property, ease, mode, time unit, delay,
    // duration, start value, end value.
    return game::Run(kwl_Script_TweenFire, self, other,
                     {target, scr::y__, ease, kOnce, kTimeInSeconds, delay, duration, from, to});
}

void DestroyWhenDone(CInstance* self, CInstance* other, const game::Value& tween, const game::Value& target)
{
    // When the tween finishes, destroy_self runs on the target, so the instance removes itself.
    game::Run(kwl_Script_TweenAddCallback, self, other, {tween, kTweenFinished, target, scr::destroy_self, target});
}

// The label waits above the view for a second and then drops into its place.
void DropLabelIn(CInstance* self, CInstance* other, int32_t label, bool coinLabel)
{
    game::With(label, self, other, [&](CInstance* me, CInstance* caller) {
        // The screen top is read inside the with block, for each label instance.
        const double top = game::Run(kwl_Script_get_screen_top, me, caller).Real();
        if (coinLabel)
            game::Set(me, gv::mDrawGUI, true);
        // The tween runs from 40 px above the screen top back to the current y, over 0.5 s after a
        // 1 s delay. For a label at y 30 with the top at 0, it runs from -40 to 30.
        TweenY(me, caller, game::Get(me, bv::id), scr::EaseOutBack, 1, 0.5, top - kLabelDrop,
               game::Get(me, bv::y).Real());
        // This must follow TweenY, because the tween's end value was read from y before y is moved
        // up; the label then waits above the view until the delay ends.
        game::Set(me, bv::y, top - kLabelDrop);
    });
}

void BuildGameOverScreen(CInstance* self, CInstance* other)
{
    const bool endless = game::CallScript(scr::is_endless, self, other).Bool();
    const double cx = game::Run(kwl_Script_get_screencenter_x, self, other).Real();
    const double cy = game::Run(kwl_Script_get_screencenter_y, self, other).Real();
    Make(self, other, 0, 0, obj::o_ToastedLabel);
    // The meter sits 20 px above the centre; endless mode uses its own meter object.
    Make(self, other, cx, cy - 20, endless ? obj::o_EndlessProgressMeter : obj::o_ProgressMeter);
    double labelY = game::Run(kwl_Script_get_screen_top, self, other).Real();
    // Only the story label moves down by topOffset on long screens; the endless label stays at the
    // screen top.
    if (!endless && game::CallScript(scr::is_long_screen_not_ipX, self, other).Bool())
        labelY += game::Global(gv::topOffset).Real();
    DropLabelIn(self, other, Make(self, other, 0, labelY, endless ? obj::o_HiScoreLabel : obj::o_CoinLabel),
                !endless);

    // The menu sits 12 px below the centre, and the offsets below place the buttons relative to
    // it.
    const int32_t menu = Make(self, other, cx, cy + 12, obj::o_UIGameOverContainer);
    const struct {
        int object;
        double offsetY;
    } story[] = {{obj::o_GameOverRestartButton, 24}, {obj::o_GameOverContinueButton, 59},
                 {obj::o_GameOverHomeButton, 94}},
      endlessMenu[] = {{obj::o_GameOverRestartButton, 24}, {obj::o_GameOverHomeButton, 59}};
    // The endless menu has no continue button, so the home button moves up to the 59 slot.
    if (endless) {
        for (const auto& button : endlessMenu)
            game::CallScript(scr::add_ui_element, self, other, {menu, button.object, 0, button.offsetY});
    } else {
        for (const auto& button : story)
            game::CallScript(scr::add_ui_element, self, other, {menu, button.object, 0, button.offsetY});
    }
    // The menu starts with a 2 s delay, later than the labels' 1 s drop delay.
    game::CallScript(scr::start_ui, self, other, {menu, kMenuStartDelay});
}

// Each label of the game-over screen flies up past the top and goes.
void SendOff(CInstance* self, CInstance* other, int object, double above)
{
    game::With(object, self, other, [&](CInstance* me, CInstance* caller) {
        const game::Value target = game::Get(me, bv::id);
        // Each label gets its own distance above the screen top as the end of its flight.
        const double to = game::Run(kwl_Script_get_screen_top, me, caller).Real() - above;
        const game::Value tween =
            TweenY(me, caller, target, scr::EaseInBack, kReturnDelay, 0.2, game::Get(me, bv::y).Real(), to);
        DestroyWhenDone(me, caller, tween, target);
    });
}

}  // namespace

RValue& kwl_Script_start_gameover_anim(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    GAME_ROUTINE();
    Make(self, other, 0, 0, obj::o_DoDesaturation);
    // Only an argument equal to 1 builds the screen; any other value only greys the picture, and
    // the save runs in both cases.
    if (game::Equal(game::Arg(argc, args, 0), 1))
        BuildGameOverScreen(self, other);
    game::CallScript(scr::save_data, self, other);
    return game::Return(result, 0);
}

RValue& kwl_Script_show_continue_panel(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    // Does nothing and answers 0.
    return game::Return(result, 0);
}

RValue& kwl_Script_get_continue_cost(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    const double share = game::GetOf(obj::o_GlobalVars, gv::continueCostPercentage).Real();
    const double coins = game::GetOf(obj::o_SaveData, gv::coins).Real();
    // With a share of 0.1: 2345 coins gives floor(234.5) = 234; 100 coins gives 10, raised to 50;
    // 50000 coins gives 5000, capped at 999. Zero coins costs 50.
    const double cost = std::min(std::max(std::floor(share * coins), kLowestCost), kHighestCost);
    return game::Return(result, cost);
}

RValue& kwl_Script_start_continue_anim(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    GAME_ROUTINE();
    // The menu's state is set to 0 before a 0.25 s linear slide to 100 px below the screen bottom,
    // after which it destroys itself.
    game::With(game::Arg(argc, args, 0).Int(), self, other, [&](CInstance* menu, CInstance* caller) {
        game::Set(menu, gv::mState, 0);
        const game::Value target = game::Get(menu, bv::id);
        const game::Value tween =
            TweenY(menu, caller, target, scr::EaseLinear, 0, 0.25, game::Get(menu, bv::y).Real(),
                   game::Run(kwl_Script_get_screen_bottom, menu, caller).Real() + 100);
        DestroyWhenDone(menu, caller, tween, target);
    });
    // The death counted a round; the continue takes it back.
    if (game::Exists(self, other, obj::o_AdManager))
        game::SetOf(obj::o_AdManager, gv::mRoundCount, game::GetOf(obj::o_AdManager, gv::mRoundCount).Real() - 1);
    game::SetOf(obj::o_GlobalVars, gv::lostGame, false);
    // The same resume path as the script called on its own, run right here.
    game::Run(kwl_Script_resume_game_from_gameover, self, other);
    return game::Return(result, 0);
}

RValue& kwl_Script_resume_game_from_gameover(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    // The resaturation appears at 0.25 s and the continue action at 0.75 s, matching the labels'
    // 0.25 s flight delay.
    MakeLater(self, other, obj::o_DoResaturation, kReturnDelay);
    // Each label flies to its own distance above the top: 25, 100 and 40 px.
    SendOff(self, other, obj::o_ToastedLabel, 25);
    SendOff(self, other, obj::o_ProgressMeter, 100);
    SendOff(self, other, obj::o_CoinLabel, 40);
    MakeLater(self, other, obj::o_ContinueAction, kReturnDelay + kActionAfterReturn);
    return game::Return(result, 0);
}

namespace game_over {

int32_t LayContinuePlatform(CInstance* self, CInstance* other, double y)
{
    // The three-tile count goes to the regular spawner if one exists, else to the boss spawner;
    // with neither, no count is set.
    if (game::Exists(self, other, obj::o_PlatformSpawner))
        game::SetOf(obj::o_PlatformSpawner, gv::mPlatformTileCount, kContinueTiles);
    else if (game::Exists(self, other, obj::o_BossPlatformSpawner))
        game::SetOf(obj::o_BossPlatformSpawner, gv::mPlatformTileCount, kContinueTiles);
    // The platform is created at x 0 first, because its width is read from the new instance.
    const int32_t platform = Make(self, other, 0, y, obj::o_Platform);
    const double width = game::GetOf(platform, gv::platformWidth).Real();
    // x is the left edge: the whole platform lies within reach of the centre.
    const double offset = game::Call(bi::random_range, self, other, {-kPlatformReach, kPlatformReach - width}).Real();
    const double left = game::Run(kwl_Script_get_screencenter_x, self, other).Real() + offset;
    game::SetOf(platform, bv::x, left);
    // Smoke rises at the platform's horizontal middle, 4 px below its y.
    game::CallScript(scr::spawn_smoke, self, other, {left + width / 2, game::GetOf(platform, bv::y).Real() + 4});
    return platform;
}

}  // namespace game_over

RValue& kwl_Script_spawn_continue_platform(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    GAME_ROUTINE();
    // The platform id is dropped; the script answers 0.
    game_over::LayContinuePlatform(self, other, game::Arg(argc, args, 0).Real());
    return game::Return(result, 0);
}
