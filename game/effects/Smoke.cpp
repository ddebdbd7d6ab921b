/*
 * Smoke bursts: the scripts create o_DashSmokeParticles puffs a little way out from a point, each
 * moving outward along its direction at a random speed drawn from a Speeds range. Each puff's
 * create picks its starting alpha, its mirroring and its spin direction. Its step then drifts it
 * on real time, speeds it upward, spins it, fades it at mFadeSpeed per second, grows it as it
 * fades, and destroys it once it is fully transparent. Puffs that scroll also move with the world.
 */
#include "game/effects/Smoke.h"

#include <cmath>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/foundation/InstanceCompat.h"
#include "game/world/RunController.h"

GAME_BUILTIN(event_inherited)
GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(lengthdir_x)
GAME_BUILTIN(lengthdir_y)
GAME_BUILTIN(random)
GAME_BUILTIN(random_range)
GAME_BUILTIN_VARIABLE(depth)
GAME_BUILTIN_VARIABLE(image_alpha)
GAME_BUILTIN_VARIABLE(image_angle)
GAME_BUILTIN_VARIABLE(image_blend)
GAME_BUILTIN_VARIABLE(image_xscale)
GAME_BUILTIN_VARIABLE(image_yscale)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

namespace {

constexpr int kDefaultCount = 7;
constexpr double kPuffDepth = -1;
constexpr double kOutFromCentre = 5;  // px
constexpr double kSpinSpeed = 250;    // degrees per second
constexpr double kSmallScale = 0.75;
constexpr double kGrowth = 0.25;      // scale gained as the alpha runs out
constexpr int kPaleGrey = 200 + 200 * 256 + 200 * 65536;
constexpr int kSmallSmokeGrey = 180 + 180 * 256 + 180 * 65536;

// The range handed to random_range for a puff's speed, in pixels per second.
struct Speeds {
    double low, high;
};

constexpr Speeds kFastRing{15, 20};
constexpr Speeds kSlowRing{4, 8};
constexpr Speeds kSmallRing{2, 4};

double Random(CInstance* self, CInstance* other, double low, double high)
{
    return game::Call(bi::random_range, self, other, {low, high}).Real();
}

double Along(const game::Builtin& lengthdir, CInstance* self, CInstance* other, double length, double angle)
{
    return game::Call(lengthdir, self, other, {length, angle}).Real();
}

double Real(CInstance* self, const CodeVariableRef& variable) { return game::Get(self, variable).Real(); }

// One puff 5 pixels out from (x, y) in direction `dir`, moving that way.
int32_t Puff(CInstance* self, CInstance* other, double px, double py, double dir, const Speeds& speeds)
{
    const double speed = Random(self, other, speeds.low, speeds.high);
    const int32_t puff = game::Run(kwl_Script_instance_create, self, other,
                                   {px + Along(bi::lengthdir_x, self, other, kOutFromCentre, dir),
                                    py + Along(bi::lengthdir_y, self, other, kOutFromCentre, dir), obj::o_DashSmokeParticles})
                             .Int();
    // lengthdir works with y growing downward, so a dir of 90 puts the puff 5 pixels above the
    // point and, at speed 15, sets mVelX to 0 and mVelY to -15.
    game::SetOf(puff, gv::mVelX, Along(bi::lengthdir_x, self, other, speed, dir));
    game::SetOf(puff, gv::mVelY, Along(bi::lengthdir_y, self, other, speed, dir));
    return puff;
}

}  // namespace

RValue& kwl_Script_spawn_smoke(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    GAME_ROUTINE();
    const double px = game::Arg(argc, args, 0).Real();
    const double py = game::Arg(argc, args, 1).Real();
    double dir = Random(self, other, 0, 360);
    const double count = argc >= 3 ? game::Arg(argc, args, 2).Real() : kDefaultCount;
    const double depth = argc >= 4 ? game::Arg(argc, args, 3).Real() : kPuffDepth;
    const bool tinted = argc >= 5;
    const game::Value colour = tinted ? game::Arg(argc, args, 4) : game::Value(kPaleGrey);
    // A count of 0 or less makes no puff and leaves nothing to divide by.
    const double step = game::Greater(count, 0) ? 360 / count : 0;
    // With the default count of 7 the puffs sit about 51.4 degrees apart; a fractional count still
    // runs whole iterations, so 2.5 gives three puffs 144 degrees apart.
    for (double i = 0; game::Less(i, count); ++i, dir += step) {
        const int32_t puff = Puff(self, other, px, py, dir, kFastRing);
        game::SetOf(puff, bv::depth, depth);
        // The fast ring keeps the object's own blend unless a colour was passed, while the slow
        // ring below always takes the colour, pale grey by default.
        if (tinted)
            game::SetOf(puff, bv::image_blend, colour);
    }
    // A fresh random start angle, so the slow ring's puffs do not line up with the fast ring's.
    dir = Random(self, other, 0, 360);
    for (double i = 0; game::Less(i, count); ++i, dir += step) {
        const int32_t puff = Puff(self, other, px, py, dir, kSlowRing);
        game::SetOf(puff, bv::depth, depth);
        game::SetOf(puff, bv::image_blend, colour);
    }
    return game::Return(result, 0);
}

RValue& kwl_Script_spawn_small_smoke(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    GAME_ROUTINE();
    const double px = game::Arg(argc, args, 0).Real();
    const double py = game::Arg(argc, args, 1).Real();
    double dir = Random(self, other, 0, 360);
    // Two puffs in opposite directions, slower than the big burst's, fading at 1.2 per second
    // instead of 1.35, left out of the world's scroll and tinted grey.
    for (int i = 0; i < 2; ++i, dir += 180) {
        const int32_t puff = Puff(self, other, px, py, dir, kSmallRing);
        game::SetOf(puff, bv::depth, kPuffDepth);
        game::SetOf(puff, gv::mFadeSpeed, 1.2);
        game::SetOf(puff, gv::mToScroll, false);
        game::SetOf(puff, bv::image_blend, kSmallSmokeGrey);
    }
    return game::Return(result, 0);
}

void kwl_Object_o_DashSmokeParticles_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Set(self, gv::mVelX, 0);
    game::Set(self, gv::mVelY, 0);
    game::Set(self, gv::mRotateDir, 1);
    game::Set(self, gv::mFadeSpeed, 1.35);
    game::Set(self, gv::mToScroll, true);
    const double alpha = Random(self, other, 0.65, 0.75);
    game::Set(self, bv::image_alpha, alpha);
    game::Set(self, gv::mInitialAlpha, alpha);
    // About half the puffs, at random, are mirrored and spin the other way.
    if (!game::Less(game::Call(bi::random, self, other, {1}), 0.5)) {
        game::Set(self, bv::image_xscale, -kSmallScale);
        game::Set(self, gv::mRotateDir, -1);
    } else {
        game::Set(self, bv::image_xscale, kSmallScale);
    }
    game::Set(self, bv::image_yscale, kSmallScale);
}

void kwl_Object_o_DashSmokeParticles_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // Real time, so smoke keeps drifting in a pause.
    const double dt2 = game::Global(gv::dt2).Real();
    double py = Real(self, bv::y);
    if (game::Get(self, gv::mToScroll).Bool())
        py += game::Run(kwl_Script_get_dY, self, other).Real();
    game::Set(self, bv::x, Real(self, bv::x) + dt2 * Real(self, gv::mVelX));
    game::Set(self, bv::y, py + dt2 * Real(self, gv::mVelY));
    // mVelY loses 1 pixel per second every second, so each puff gradually speeds upward or slows
    // its fall.
    game::Set(self, gv::mVelY, Real(self, gv::mVelY) - dt2);
    game::Set(self, bv::image_angle, Real(self, bv::image_angle) + Real(self, gv::mRotateDir) * dt2 * kSpinSpeed);
    const double alpha = Real(self, bv::image_alpha) - dt2 * Real(self, gv::mFadeSpeed);
    game::Set(self, bv::image_alpha, alpha);
    const double xscale = Real(self, bv::image_xscale);
    const double mirror = xscale > 0 ? 1 : (xscale < 0 ? -1 : 0);
    // The scale runs from 0.75 at the initial alpha to 1 at alpha 0. With an initial alpha of 0.7,
    // an alpha of 0.35 gives 1 - 0.25 * 0.5 = 0.875, and at the default fade speed of 1.35 such a
    // puff lasts about 0.52 seconds.
    const double grown = mirror * ((-kGrowth / Real(self, gv::mInitialAlpha)) * alpha + 1);
    game::Set(self, bv::image_xscale, grown);
    // The y scale takes the magnitude, so only the x axis is mirrored.
    game::Set(self, bv::image_yscale, std::fabs(grown));
    if (!game::Greater(alpha, 0))
        game::Call(bi::instance_destroy, self, other);
}

void kwl_Object_o_DashSmokeParticles_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
