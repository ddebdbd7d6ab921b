/*
 * Falling debris of two kinds shares Launch and Fly. Launch gives each piece a random sideways
 * speed within ±80, an upward speed of 50 and a spin of 200 to 300 degrees a second. Fly then
 * moves, spins, destroys below the view and applies gravity, in that order. The shell steps with
 * the global dt and adds Flash, which swaps alpha between 1 and 0.5 every 0.05 s. The debris steps
 * with dt2, is blended black and does not flash.
 */
#include "game/bosses/BossFallingPieces.h"

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/bosses/BossSupport.h"

GAME_BUILTIN(event_inherited)
GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(random_range)
GAME_BUILTIN(sign)
GAME_BUILTIN(camera_get_view_height)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)
GAME_BUILTIN_VARIABLE(depth)
GAME_BUILTIN_VARIABLE(image_angle)
GAME_BUILTIN_VARIABLE(image_alpha)
GAME_BUILTIN_VARIABLE(image_blend)
GAME_BUILTIN_VARIABLE(sprite_index)
GAME_BUILTIN_VARIABLE(view_camera)

namespace {

constexpr double kDriftSpeed = 80;
constexpr double kRiseSpeed = -50;
constexpr double kFallGravity = 500;
constexpr double kSpinLow = 200;
constexpr double kSpinHigh = 300;
constexpr double kBelowView = 24;
constexpr double kShellFlashInterval = 0.05;
constexpr double kShellDepth = -10;
constexpr double kDebrisDepth = -13;

// Called only from Create. The sideways speed is drawn once, so a piece keeps its drift and spin
// direction for its whole flight.
void Launch(CInstance* self)
{
    game::Set(self, gv::mSpeedX, game::Call(bi::random_range, self, self, {-kDriftSpeed, kDriftSpeed}));
    game::Set(self, gv::mSpeedY, kRiseSpeed);
    game::Set(self, gv::mRotateSpeed, game::Call(bi::random_range, self, self, {kSpinLow, kSpinHigh}));
}

// One step of `t` seconds of the piece's own time base. A piece below the
// view is destroyed, and the rest of its step still runs.
void Fly(CInstance* self, CInstance* other, double t)
{
    const double speedX = game::Get(self, gv::mSpeedX).Real();
    game::Set(self, bv::x, game::Get(self, bv::x).Real() + speedX * t);
    // The spin takes the sign of the drift, so a piece with exactly zero sideways speed does not
    // turn.
    const double turn = game::Get(self, gv::mRotateSpeed).Real() * game::Call(bi::sign, self, other, {speedX}).Real() * t;
    game::Set(self, bv::image_angle, game::Get(self, bv::image_angle).Real() + turn);
    const double viewHeight =
        game::Call(bi::camera_get_view_height, self, other, {game::Get(self, bv::view_camera, 0)}).Real();
    if (game::Greater(game::Get(self, bv::y), viewHeight + kBelowView))
        game::Call(bi::instance_destroy, self, other);
    // Speed is updated before position. With gravity at 500 and a start of -50, the rise ends
    // after 0.1 s; at dt = 1/60, the first step leaves the speed near -41.7.
    const double speedY = game::Get(self, gv::mSpeedY).Real() + t * kFallGravity;
    game::Set(self, gv::mSpeedY, speedY);
    game::Set(self, bv::y, game::Get(self, bv::y).Real() + speedY * t);
}

void Flash(CInstance* self, double t)
{
    // Time builds up in mFlashElapsed until it reaches the interval.
    const double elapsed = game::Get(self, gv::mFlashElapsed).Real() + t;
    game::Set(self, gv::mFlashElapsed, elapsed);
    if (game::Less(elapsed, game::Get(self, gv::mFlashInterval)))
        return;
    // Only one interval is taken off, so the remainder carries over. For example, 0.07 s toggles
    // once and keeps 0.02; a frame longer than two intervals still toggles only once.
    game::Set(self, gv::mFlashElapsed, elapsed - game::Get(self, gv::mFlashInterval).Real());
    // Alpha swaps between 1 and 0.5. Any other alpha goes to 1.
    game::Set(self, bv::image_alpha, game::Equal(game::Get(self, bv::image_alpha), 1) ? 0.5 : 1);
}

}  // namespace

void kwl_Object_o_BossDetachedShell_Create_0(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    Launch(self);
    game::Set(self, gv::mFlashInterval, kShellFlashInterval);
    game::Set(self, gv::mFlashElapsed, 0);
    game::Set(self, bv::depth, kShellDepth);
    // Bosses other than the final one use a different shell sprite.
    if (!boss::IsFinalBoss())
        game::Set(self, bv::sprite_index, spr::spr_187);
}

void kwl_Object_o_BossDetachedShell_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    const double t = game::Global(gv::dt).Real();
    Fly(self, other, t);
    Flash(self, t);
}

void kwl_Object_o_BossDetachedShell_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}

void kwl_Object_o_BossDebris_Create_0(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    Launch(self);
    game::Set(self, bv::depth, kDebrisDepth);
    // A blend colour of 0 is black.
    game::Set(self, bv::image_blend, 0);
}

void kwl_Object_o_BossDebris_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    Fly(self, other, game::Global(gv::dt2).Real());
}

void kwl_Object_o_BossDebris_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
