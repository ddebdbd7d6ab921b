/*
 * Drives the two game-over progress meters. Creation records the target share, parks the meter
 * below the view and tweens it up to its placed y. A countdown in mDelayAmt, run on global dt,
 * then starts a linear tween of mCurrentPercentage from 0 to the target, and mStartAnim switches
 * Step from waiting to following that tween. While the bar fills, both meters scale the distance
 * counter's mCurrMeters by the filled share and move the counter. The story meter also turns the
 * share into a pixel length and draws a two-layer bar, end caps, a cycling flag and a marker. The
 * distance counter is hidden at creation and destroyed with the meter.
 */
#include "game/ui/ProgressMeter.h"

#include <cmath>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/effects/Viewport.h"
#include "game/world/LevelSetup.h"
#include "game/tween/TweenScripts.h"
#include "game/ui/HudText.h"

GAME_BUILTIN(draw_sprite)
GAME_BUILTIN(draw_sprite_ext)
GAME_BUILTIN(event_inherited)
GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(math_get_epsilon)
GAME_BUILTIN(sprite_get_number)
GAME_BUILTIN(surface_reset_target)
GAME_BUILTIN_VARIABLE(depth)
GAME_BUILTIN_VARIABLE(id)
GAME_BUILTIN_VARIABLE(y)

namespace {

constexpr double kStoryRiseDelay = 1.5;
constexpr double kEndlessRiseDelay = 1;
constexpr double kRiseSeconds = 0.75;
constexpr double kBelowView = 24;
constexpr double kOffScreen = -100;
constexpr double kHalfBar = 60;
constexpr double kFlagFrameSeconds = 0.2;
constexpr double kStoryNumberAbove = 30;
constexpr double kEndlessNumberAbove = 24;
constexpr double kEndlessNumberRight = 5;
constexpr double kEndlessNumberScale = 1.2;

double Id(CInstance* self) { return game::Get(self, bv::id).Real(); }

void CreateMeter(CInstance* self, CInstance* other, double target, double riseDelay)
{
    game::Set(self, gv::mTargetPercentage, target);
    game::Set(self, gv::mCurrentPercentage, 0);
    const game::Value rest = game::Get(self, bv::y);
    game::Set(self, gv::mTargetY, rest);
    // The meter starts 24 below the screen's bottom edge and, after riseDelay, tweens back to its
    // placed y (saved in mTargetY) over 0.75 seconds with an overshooting ease.
    const double below = game::Run(kwl_Script_get_screen_bottom, self, other).Real() + kBelowView;
    game::Set(self, bv::y, below);
    game::Run(kwl_Script_TweenFire, self, other,
              {Id(self), scr::y__, scr::EaseOutBack, 0, 1, riseDelay, kRiseSeconds, below, rest});
    // The fill waits one second beyond the rise delay. That is 2.5 s for the story meter, whose
    // rise ends at 2.25 s, and 2 s for the endless one.
    game::Set(self, gv::mDelayAmt, riseDelay + 1);
    game::Set(self, gv::mStartAnim, false);
}

// In front of the colour pass; without one the meter keeps its own depth.
void TakeDepthAndHideNumber(CInstance* self, CInstance* other)
{
    if (game::Exists(self, other, obj::o_GfxPostprocessing))
        game::Set(self, bv::depth, game::GetOf(obj::o_GfxPostprocessing, bv::depth).Real() - 1);
    if (game::Exists(self, other, obj::o_DistanceCounterGUI)) {
        // The counter is parked off screen at -100, -100 until the fill starts moving it.
        game::SetOf(obj::o_DistanceCounterGUI, gv::mPosX, kOffScreen);
        game::SetOf(obj::o_DistanceCounterGUI, gv::mPosY, kOffScreen);
    }
}

// Waits out the delay on game time, then fills to the target in target
// seconds.
void WaitThenFill(CInstance* self, CInstance* other)
{
    const double left = game::Get(self, gv::mDelayAmt).Real() - game::Global(gv::dt).Real();
    game::Set(self, gv::mDelayAmt, left);
    // While time is left the meter keeps waiting; the step on which the countdown reaches zero or
    // below starts the fill.
    if (game::Greater(left, 0))
        return;
    game::Set(self, gv::mStartAnim, true);
    const double target = game::Get(self, gv::mTargetPercentage).Real();
    game::Run(kwl_Script_TweenFire, self, other,
              {Id(self), scr::mCurrentPercentage__, scr::EaseLinear, 0, 1, 0, target * 1, 0, target});
}

// The number counts up with the fill. A run that ended at 0 m fills
// nothing and shows its 0 rather than 0 / 0.
void CountNumber(CInstance* self)
{
    const double target = game::Get(self, gv::mTargetPercentage).Real();
    // share is the filled fraction of the target. With a target of 0.5 and a current value of
    // 0.25, the counter shows half of mPlayerMeters.
    const double share = target == 0 ? 1 : game::Get(self, gv::mCurrentPercentage).Real() / target;
    game::SetOf(obj::o_DistanceCounterGUI, gv::mCurrMeters,
                share * game::GetOf(obj::o_DistanceCounterGUI, gv::mPlayerMeters).Real());
}

void DestroyNumber(CInstance* self, CInstance* other)
{
    game::With(obj::o_DistanceCounterGUI, self, other, [](CInstance* gone, CInstance*) {
        game::Call(bi::instance_destroy, gone, gone);
    });
}

void DrawBar(CInstance* self, CInstance* other, double length, double top, const CodeVariableRef& colour)
{
    game::Call(bi::draw_sprite_ext, self, other,
               {spr::spr_189, 0, game::Get(self, gv::mSX), top, length, 1, 0, game::Get(self, colour), 1});
}

}  // namespace

namespace hud {

bool MeterFull(double share, double epsilon)
{
    // With epsilon at 1e-5, a share of 0.99998 is 2e-5 from 1 and counts as full, while 0.9999 is
    // 1e-4 away and does not.
    const double rest = std::fabs(share - 1) - epsilon;
    return rest - epsilon <= epsilon;
}

}  // namespace hud

void kwl_Object_o_ProgressMeter_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    const double end = game::Run(kwl_Script_get_max_distance, self, other).Real();
    const double score = game::GetOf(obj::o_GameLogic, gv::playerScore).Real();
    // The target is the share of the level covered; a level end of 0 gives a target of 0 instead
    // of a division by zero.
    CreateMeter(self, other, end == 0 ? 0 : score / end, kStoryRiseDelay);
    game::Set(self, gv::mYellow, hud::Rgb(247, 226, 107));
    game::Set(self, gv::mRed, hud::Rgb(245, 0, 0));
    game::Set(self, gv::mYellowShade, hud::Rgb(157, 63, 8));
    game::Set(self, gv::mRedShade, hud::Rgb(147, 0, 0));
    game::Set(self, gv::mAnimElapsed, 0);
    game::Set(self, gv::mFlagIndex, 0);
    TakeDepthAndHideNumber(self, other);
    const double centre = game::Run(kwl_Script_get_screencenter_x, self, other).Real();
    game::Set(self, gv::mOffsetFromCenterX, kHalfBar);
    game::Set(self, gv::mSX, centre - kHalfBar);
    game::Set(self, gv::mEX, centre + kHalfBar);
    // sX to eX spans 120 pixels, and the bar is 121 pixels long so it covers both end columns.
    game::Set(self, gv::mBarLength, 2 * kHalfBar + 1);
    game::Set(self, gv::mYellowBarLength, 0);
}

void kwl_Object_o_ProgressMeter_Destroy_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    DestroyNumber(self, other);
}

void kwl_Object_o_ProgressMeter_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    if (game::Get(self, gv::mStartAnim).Bool()) {
        // Rounded up to whole pixels: a current value of 0.5 gives a yellow length of ceil(60.5) =
        // 61.
        const double filled = std::ceil(game::Get(self, gv::mCurrentPercentage).Real() *
                                        game::Get(self, gv::mBarLength).Real());
        game::Set(self, gv::mYellowBarLength, filled);
        if (game::Exists(self, other, obj::o_DistanceCounterGUI)) {
            CountNumber(self);
            // The counter follows the right end of the yellow fill, 30 above the meter.
            game::SetOf(obj::o_DistanceCounterGUI, gv::mPosX, game::Get(self, gv::mSX).Real() + filled);
            game::SetOf(obj::o_DistanceCounterGUI, gv::mPosY, game::Get(self, bv::y).Real() - kStoryNumberAbove);
        }
    } else {
        WaitThenFill(self, other);
    }
    const double elapsed = game::Get(self, gv::mAnimElapsed).Real() + game::Global(gv::dt).Real();
    game::Set(self, gv::mAnimElapsed, elapsed);
    // The flag advances one frame per 0.2 s of game time. Subtracting 0.2 keeps the remainder, so
    // a 0.25 s step carries 0.05 toward the next frame, and fmod wraps the index to spr_191's
    // frame count.
    if (game::Greater(elapsed, kFlagFrameSeconds)) {
        const double frames = game::Call(bi::sprite_get_number, self, other, {spr::spr_191}).Real();
        game::Set(self, gv::mFlagIndex, std::fmod(game::Get(self, gv::mFlagIndex).Real() + 1, frames));
        game::Set(self, gv::mAnimElapsed, elapsed - kFlagFrameSeconds);
    }
}

void kwl_Object_o_ProgressMeter_Draw_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // When TargetPreprocessing returns false nothing is drawn; otherwise the pass ends with
    // surface_reset_target.
    if (!hud::TargetPreprocessing(self, other))
        return;
    const double epsilon = game::Call(bi::math_get_epsilon, self, other).Real();
    const bool full = hud::MeterFull(game::Get(self, gv::mCurrentPercentage).Real(), epsilon);
    const double left = game::Get(self, gv::mSX).Real();
    const double right = game::Get(self, gv::mEX).Real();
    const double top = game::Get(self, bv::y).Real();
    const double bar = game::Get(self, gv::mBarLength).Real();
    const double filled = game::Get(self, gv::mYellowBarLength).Real();
    game::Call(bi::draw_sprite, self, other, {spr::spr_188, 1, left - 5, top});
    // On a full bar the right cap and the flag switch to their finished frames.
    game::Call(bi::draw_sprite, self, other, {spr::spr_188, full ? 1 : 0, right + 5, top});
    game::Call(bi::draw_sprite, self, other,
               {full ? spr::spr_192 : spr::spr_191, game::Get(self, gv::mFlagIndex), right + 6, top});
    // Each dark shade layer is drawn at y and its bright layer 2 pixels above it, so 2 pixels of
    // shade show under the bar. In each layer the yellow fill is drawn from sX over the red.
    DrawBar(self, other, bar, top, gv::mRedShade);
    DrawBar(self, other, filled, top, gv::mYellowShade);
    DrawBar(self, other, bar, top - 2, gv::mRed);
    DrawBar(self, other, filled, top - 2, gv::mYellow);
    // The marker sits at the last filled column.
    game::Call(bi::draw_sprite, self, other, {spr::spr_190, 0, left + filled - 1, top + 5});
    game::Call(bi::surface_reset_target, self, other);
}

void kwl_Object_o_ProgressMeter_Draw_64(CInstance*, CInstance*)
{
    GAME_ROUTINE();
}

void kwl_Object_o_ProgressMeter_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}

void kwl_Object_o_EndlessProgressMeter_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // With a target share of 1, the endless fill runs for one second and the counter ends at the
    // full mPlayerMeters.
    CreateMeter(self, other, 1, kEndlessRiseDelay);
    TakeDepthAndHideNumber(self, other);
}

void kwl_Object_o_EndlessProgressMeter_Destroy_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    DestroyNumber(self, other);
}

void kwl_Object_o_EndlessProgressMeter_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // On the step where WaitThenFill sets mStartAnim the counter does not move yet; it follows
    // from the next step.
    if (!game::Get(self, gv::mStartAnim).Bool()) {
        WaitThenFill(self, other);
        return;
    }
    if (!game::Exists(self, other, obj::o_DistanceCounterGUI))
        return;
    game::SetOf(obj::o_DistanceCounterGUI, gv::mTextScale, kEndlessNumberScale);
    CountNumber(self);
    // The counter sits at a fixed x, 5 right of the screen centre, scaled to 1.2, and 24 above the
    // meter's tweened y, so it rises with the meter.
    game::SetOf(obj::o_DistanceCounterGUI, gv::mPosX,
                game::Run(kwl_Script_get_screencenter_x, self, other).Real() + kEndlessNumberRight);
    game::SetOf(obj::o_DistanceCounterGUI, gv::mPosY, game::Get(self, bv::y).Real() - kEndlessNumberAbove);
}

void kwl_Object_o_EndlessProgressMeter_Draw_0(CInstance*, CInstance*)
{
    GAME_ROUTINE();
}

void kwl_Object_o_EndlessProgressMeter_Draw_64(CInstance*, CInstance*)
{
    GAME_ROUTINE();
}

void kwl_Object_o_EndlessProgressMeter_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
