/*
 * Handles three sprite explosions. `o_ExplodeFx` animates at 0.25, picks a random mirroring and is
 * destroyed at Other_7. `o_MassiveExplodeFx` is mirrored at random and, on creation, spawns
 * `o_DamagePause` at its own position. It then restarts the camera shake, sets every boss shell's
 * `mFlashAlpha` and plays a sound, and it goes at Other_7. `o_BigExplosionFx` counts `dt2` into
 * `mElapsed` and is destroyed once more than 0.1 s has passed. The small and big explosions route
 * their Draw event through `DrawUnlessCapturing`.
 */
#include "game/effects/Explosions.h"

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/foundation/InstanceCompat.h"
#include "game/foundation/ScreenShape.h"

GAME_BUILTIN(draw_self)
GAME_BUILTIN(event_inherited)
GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(random_range)
GAME_BUILTIN(sign)
GAME_BUILTIN_VARIABLE(depth)
GAME_BUILTIN_VARIABLE(image_speed)
GAME_BUILTIN_VARIABLE(image_xscale)
GAME_BUILTIN_VARIABLE(image_yscale)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

namespace {

constexpr double kBigShownFor = 0.1;  // seconds of unscaled time
constexpr double kShellFlash = 0.85;
constexpr int kBangSound = 22;
constexpr int kBangPriority = 500;

// `random_range` returns a real in [-1, 1] and `sign` reduces it to -1 or 1. The result is 0 only
// when the draw is exactly 0.
double RandomSign(CInstance* self, CInstance* other)
{
    const game::Value draw = game::Call(bi::random_range, self, other, {-1, 1});
    return game::Call(bi::sign, self, other, {draw}).Real();
}

// The two axes are drawn separately, so each call picks one of four orientations, including a
// 180-degree turn when both are -1.
void MirrorAtRandom(CInstance* self, CInstance* other)
{
    game::Set(self, bv::image_xscale, RandomSign(self, other));
    game::Set(self, bv::image_yscale, RandomSign(self, other));
}

// The share picture leaves explosions out.
void DrawUnlessCapturing(CInstance* self, CInstance* other)
{
    if (!game::Run(kwl_Script_is_capturing_screen, self, other).Bool())
        game::Call(bi::draw_self, self, other);
}

// These helpers let each object's events share one line for inheriting and one for destroying.
void Inherited(CInstance* self, CInstance* other) { game::Call(bi::event_inherited, self, other); }

void Vanish(CInstance* self, CInstance* other) { game::Call(bi::instance_destroy, self, other); }

}  // namespace

void kwl_Object_o_ExplodeFx_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Set(self, bv::image_speed, 0.25);
    MirrorAtRandom(self, other);
}

void kwl_Object_o_ExplodeFx_Other_7(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    Vanish(self, other);
}

void kwl_Object_o_ExplodeFx_Draw_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    DrawUnlessCapturing(self, other);
}

void kwl_Object_o_ExplodeFx_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    Inherited(self, other);
}

void kwl_Object_o_MassiveExplodeFx_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    MirrorAtRandom(self, other);
    game::Run(kwl_Script_instance_create, self, other,
              {game::Get(self, bv::x), game::Get(self, bv::y), obj::o_DamagePause});
    // Overrides a shake already running.
    game::CallScript(scr::camera_shake, self, other, {0.01, 0.2, true});
    // Every `o_BossBaseShell` instance gets the flash, not only one tied to this explosion.
    game::With(obj::o_BossBaseShell, self, other,
               [](CInstance* shell, CInstance*) { game::Set(shell, gv::mFlashAlpha, kShellFlash); });
    game::CallScript(scr::play_audio, self, other, {kBangSound, kBangPriority, false, 1});
}

void kwl_Object_o_MassiveExplodeFx_Other_7(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    Vanish(self, other);
}

void kwl_Object_o_MassiveExplodeFx_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    Inherited(self, other);
}

void kwl_Object_o_BigExplosionFx_Create_0(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    // The timer starts at zero because the Step event only ever adds to it.
    game::Set(self, gv::mElapsed, 0);
    game::Set(self, bv::depth, -2);
}

void kwl_Object_o_BigExplosionFx_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // Real time: the flash goes even while the game is paused.
    const double elapsed = game::Get(self, gv::mElapsed).Real() + game::Global(gv::dt2).Real();
    game::Set(self, gv::mElapsed, elapsed);
    // The check is strictly greater. For example, with `dt2` at 0.03 the values run 0.03, 0.06,
    // 0.09, 0.12, so the instance is destroyed on its fourth step.
    if (game::Greater(elapsed, kBigShownFor))
        Vanish(self, other);
}

void kwl_Object_o_BigExplosionFx_Draw_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    DrawUnlessCapturing(self, other);
}

void kwl_Object_o_BigExplosionFx_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    Inherited(self, other);
}
