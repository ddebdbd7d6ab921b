/*
 * Draws and times one `o_HitFx` spark. `effects::StartHitFx` ends the spark's old tweens, sets its
 * depth and spike angles and zeroes its shape. It then fires seven out-back tweens that grow three
 * spike lengths, three side offsets and the disc radius from 0. Step counts `dt` into `mElapsed`
 * and publishes its position to `o_GlobalVars`. After 0.15 s it starts a linear fade, and after
 * 0.25 s it ends its tweens and deactivates. Draw renders into a private surface centred on the
 * instance, creating that surface again whenever it has been lost.
 */
#include "game/effects/HitFx.h"

#include <array>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/tween/TweenScripts.h"
#include "game/tween/TweenStore.h"

GAME_BUILTIN(choose)
GAME_BUILTIN(draw_circle_colour)
GAME_BUILTIN(draw_clear_alpha)
GAME_BUILTIN(draw_surface)
GAME_BUILTIN(draw_triangle_colour)
GAME_BUILTIN(event_inherited)
GAME_BUILTIN(instance_deactivate_object)
GAME_BUILTIN(instance_exists)
GAME_BUILTIN(instance_number)
GAME_BUILTIN(irandom_range)
GAME_BUILTIN(lengthdir_x)
GAME_BUILTIN(lengthdir_y)
GAME_BUILTIN(surface_create)
GAME_BUILTIN(surface_exists)
GAME_BUILTIN(surface_free)
GAME_BUILTIN(surface_reset_target)
GAME_BUILTIN(surface_set_target)
GAME_BUILTIN_VARIABLE(depth)
GAME_BUILTIN_VARIABLE(id)
GAME_BUILTIN_VARIABLE(object_index)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

namespace {

constexpr double kNoone = -4;
constexpr double kSurfaceSize = 128;
// 64 is the spark's centre inside the surface. Draw blits the surface at (x - 64, y - 64), so this
// point lands on the instance.
constexpr double kCentre = kSurfaceSize / 2;
// For example, a factor of 0.1 gives a tween of 0.15 s.
constexpr double kTimeBase = 1.5;           // seconds; the tween durations are parts of it
constexpr double kDiscShownUntil = 0.125;   // seconds of game time
constexpr double kRetractAfter = 0.15;
constexpr double kParkAfter = 0.25;
constexpr double kRetractDelay = 0.015;
constexpr double kRetractTime = 0.075;
constexpr double kSizeFactor = 1.2;
constexpr double kDiscRadius = 24;
constexpr double kShoulder = 0.7;  // where along a spike its side point stands
constexpr double kNoFlash = -100000;
constexpr int kWhite = 16777215;
constexpr int kPaleYellow = 255 + 236 * 256 + 117 * 65536;  // spike 0
constexpr int kModeOnce = 0;

double Real(CInstance* self, const CodeVariableRef& variable) { return game::Get(self, variable).Real(); }

// One tween from 0 to `destination`, out-back, durations in seconds.
void Shoot(CInstance* fx, CInstance* caller, int setter, double duration, double destination)
{
    game::Run(kwl_Script_TweenFire, fx, caller,
              {game::Get(fx, bv::id), setter, scr::EaseOutBack, kModeOnce, true, 0, duration, 0, destination});
}

double Draw(CInstance* fx, CInstance* caller, int low, int high)
{
    return game::Call(bi::irandom_range, fx, caller, {low, high}).Real();
}

void Angles(CInstance* fx, CInstance* caller)
{
    // `side` is 0 or 1, which puts the first spike within 45 degrees of right or of left. For
    // example, side 1 with a draw of 10 gives 190. The second spike is then 170 or 205 to 215, and
    // the third is 360 to 380, roughly opposite.
    const double side = game::Call(bi::choose, fx, caller, {0, 1}).Real();
    const double first = side * 180 + Draw(fx, caller, -45, 45);
    // Both candidates come from the generator, in this order, before one
    // is chosen.
    const double below = Draw(fx, caller, -15, -25);
    const double above = Draw(fx, caller, 15, 25);
    const double second = first + game::Call(bi::choose, fx, caller, {below, above}).Real();
    const double third = first + Draw(fx, caller, 170, 190);
    game::Set(fx, gv::mAngle, first, 0);
    game::Set(fx, gv::mAngle, second, 1);
    game::Set(fx, gv::mAngle, third, 2);
}

void Depth(CInstance* fx, CInstance* caller)
{
    // If a boss exists, the spark sits 10 below the boss's depth, which draws it over the boss.
    // Otherwise it sits just behind the player. If neither exists, the depth from the spark's last
    // use stays.
    if (game::Call(bi::instance_exists, fx, caller, {obj::o_Boss}).Bool())
        game::Set(fx, bv::depth, game::GetOf(obj::o_Boss, bv::depth).Real() - 10);
    else if (game::Call(bi::instance_exists, fx, caller, {obj::o_Player}).Bool())
        game::Set(fx, bv::depth, game::GetOf(obj::o_Player, bv::depth).Real() + 1);
}

// With every length, offset and radius at zero, each spike starts as a point before its tween
// grows it. `mFadeAmt` starts at 1, the fade's start value.
void ResetShape(CInstance* fx)
{
    for (const CodeVariableRef* zero : {&gv::mLength0, &gv::mLength1, &gv::mLength2, &gv::mOffset0, &gv::mOffset1,
                                        &gv::mOffset2, &gv::mRadius, &gv::mElapsed, &gv::mFading})
        game::Set(fx, *zero, 0);
    game::Set(fx, gv::mFadeAmt, 1);
}

double Along(const game::Builtin& lengthdir, CInstance* fx, double length, double angle)
{
    return game::Call(lengthdir, fx, fx, {length, angle}).Real();
}

// Spike `i`: a filled triangle from its base (the centre, or sliding out
// to the tip while it retracts) to its tip and a side point at 70 %.
void Spike(CInstance* fx, int i, double length, double offset, bool fading, double fadeAmt)
{
    // Worked example: length 60, angle 0, offset 6. The tip is (124, 64) and the shoulder is (106,
    // 64). The side point is (106, 58) for spike 0, while spike 1, using -90, gets (106, 70).
    const double angle = game::Get(fx, gv::mAngle, i).Real();
    const double bx = kCentre + Along(bi::lengthdir_x, fx, length, angle);
    const double by = kCentre + Along(bi::lengthdir_y, fx, length, angle);
    const double side = i == 1 ? -1 : 1;
    const double mx = kCentre + Along(bi::lengthdir_x, fx, length * kShoulder, angle);
    const double my = kCentre + Along(bi::lengthdir_y, fx, length * kShoulder, angle);
    const double dx = mx + Along(bi::lengthdir_x, fx, offset, angle + 90 * side);
    const double dy = my + Along(bi::lengthdir_y, fx, offset, angle + 90 * side);
    const double colour = i == 0 ? kPaleYellow : kWhite;
    double ax = kCentre;
    double ay = kCentre;
    if (fading) {
        // The fade tween takes `fadeAmt` from 1 to 0, which slides the base from the centre toward
        // the tip. At 0.5 the base is halfway, and at 0 the triangle collapses onto the tip.
        ax = fadeAmt * kCentre + (1 - fadeAmt) * bx;
        ay = fadeAmt * kCentre + (1 - fadeAmt) * by;
    }
    game::Call(bi::draw_triangle_colour, fx, fx, {ax, ay, bx, by, dx, dy, colour, colour, colour, false});
}

}  // namespace

namespace effects {

void StartHitFx(CInstance* fx, CInstance* caller, double scale)
{
    // Ending the old tweens first keeps them from overwriting the shape that is zeroed just below.
    TweenStore_EndTarget(game::Get(fx, bv::id).Int());
    Depth(fx, caller);
    Angles(fx, caller);
    ResetShape(fx);
    game::Set(fx, gv::mScale, scale);
    // For example, scale 0.5 gives size 0.6. Spike 0 then ends at 34.8 to 38.4 pixels over 0.15 s,
    // the offsets take 0.3 s, and the disc reaches 12 pixels in 0.0375 s.
    const double size = scale * kSizeFactor;
    Shoot(fx, caller, scr::mLength0__, kTimeBase * 0.1, Draw(fx, caller, 58, 64) * size);
    Shoot(fx, caller, scr::mLength1__, kTimeBase * 0.15, Draw(fx, caller, 50, 58) * size);
    Shoot(fx, caller, scr::mLength2__, kTimeBase * 0.1, Draw(fx, caller, 58, 64) * size);
    Shoot(fx, caller, scr::mOffset0__, kTimeBase * 0.2, Draw(fx, caller, 5, 8) * size);
    Shoot(fx, caller, scr::mOffset1__, kTimeBase * 0.2, Draw(fx, caller, 5, 8) * size);
    Shoot(fx, caller, scr::mOffset2__, kTimeBase * 0.2, Draw(fx, caller, 5, 8) * size);
    Shoot(fx, caller, scr::mRadius__, kTimeBase * 0.025, kDiscRadius * scale);
}

}  // namespace effects

void kwl_Object_o_HitFx_Create_0(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    // The surface is made lazily by the first Draw.
    game::Set(self, gv::mSurface, kNoone);
    for (int i = 0; i < 3; ++i)
        game::Set(self, gv::mAngle, 0, i);
    ResetShape(self);
    // 0.5 is only a starting value. `StartHitFx` replaces it on every use.
    game::Set(self, gv::mScale, 0.5);
}

void kwl_Object_o_HitFx_Destroy_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    const game::Value surface = game::Get(self, gv::mSurface);
    if (game::Call(bi::surface_exists, self, other, {surface}).Bool())
        game::Call(bi::surface_free, self, other, {surface});
}

void kwl_Object_o_HitFx_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // The flash position is refreshed every active step, so lighting follows the spark while it
    // shows.
    game::SetOf(obj::o_GlobalVars, gv::flashPosX, game::Get(self, bv::x));
    game::SetOf(obj::o_GlobalVars, gv::flashPosY, game::Get(self, bv::y));
    const double elapsed = Real(self, gv::mElapsed) + game::Global(gv::dt).Real();
    game::Set(self, gv::mElapsed, elapsed);
    const game::Value id = game::Get(self, bv::id);
    // `mFading` makes the fade start only once. Because 0.15 s comes before 0.25 s, the fade
    // always begins before parking. Its 0.015 s delay plus 0.075 s run ends about 0.09 s later.
    if (game::Greater(elapsed, kRetractAfter) && !game::Get(self, gv::mFading).Bool()) {
        game::Set(self, gv::mFading, true);
        game::Run(kwl_Script_TweenFire, self, other,
                  {id, scr::mFadeAmt__, scr::EaseLinear, kModeOnce, true, kRetractDelay, kRetractTime, 1, 0});
    } else if (game::Greater(elapsed, kParkAfter)) {
        // `instance_number` counts only active instances. So the flash position is cleared to
        // -100000 only when this is the last active spark; otherwise another spark keeps
        // publishing.
        if (game::Equal(game::Call(bi::instance_number, self, other, {game::Get(self, bv::object_index)}), 1)) {
            game::SetOf(obj::o_GlobalVars, gv::flashPosX, kNoFlash);
            game::SetOf(obj::o_GlobalVars, gv::flashPosY, kNoFlash);
        }
        // Parked with its tweens ended: the offsets outlive the spark, and
        // a parked target's tweens would only wait for its next use.
        TweenStore_EndTarget(id.Int());
        // A parked spark keeps its variables, and its next use is reset by `StartHitFx` rather
        // than by Create.
        game::Call(bi::instance_deactivate_object, self, other, {id});
    }
}

void kwl_Object_o_HitFx_Draw_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Value surface = game::Get(self, gv::mSurface);
    // A surface can be lost between frames, so its existence is checked on every draw and a new
    // 128 by 128 surface is made if needed.
    if (!game::Call(bi::surface_exists, self, other, {surface}).Bool()) {
        surface = game::Call(bi::surface_create, self, other, {kSurfaceSize, kSurfaceSize});
        game::Set(self, gv::mSurface, surface);
    }
    game::Call(bi::surface_set_target, self, other, {surface});
    // The surface is cleared to fully transparent so that only this frame's spikes and disc reach
    // the screen.
    game::Call(bi::draw_clear_alpha, self, other, {0, 0});
    const std::array<double, 3> lengths = {Real(self, gv::mLength0), Real(self, gv::mLength1), Real(self, gv::mLength2)};
    const std::array<double, 3> offsets = {Real(self, gv::mOffset0), Real(self, gv::mOffset1), Real(self, gv::mOffset2)};
    const bool fading = game::Get(self, gv::mFading).Bool();
    const double fadeAmt = Real(self, gv::mFadeAmt);
    for (int i = 0; i < 3; ++i)
        Spike(self, i, lengths[size_t(i)], offsets[size_t(i)], fading, fadeAmt);
    // The disc is drawn while `mElapsed` is at most 0.125 s. On exactly 0.125 it is still shown.
    if (!game::Greater(game::Get(self, gv::mElapsed), kDiscShownUntil))
        game::Call(bi::draw_circle_colour, self, other, {kCentre, kCentre, Real(self, gv::mRadius), kWhite, kWhite, false});
    game::Call(bi::surface_reset_target, self, other);
    game::Call(bi::draw_surface, self, other,
               {surface, Real(self, bv::x) - kCentre, Real(self, bv::y) - kCentre});
}

void kwl_Object_o_HitFx_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
