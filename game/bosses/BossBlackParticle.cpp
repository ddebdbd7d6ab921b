/*
 * Sets up and moves one black speck: Create gives it a random scale, a fixed depth, zero velocity
 * and gravity 250, and Step integrates that motion with the global dt2.
 */
#include "game/bosses/BossBlackParticle.h"

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"

GAME_BUILTIN(event_inherited)
GAME_BUILTIN(random_range)
GAME_BUILTIN(ceil)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)
GAME_BUILTIN_VARIABLE(depth)
GAME_BUILTIN_VARIABLE(image_blend)
GAME_BUILTIN_VARIABLE(image_xscale)
GAME_BUILTIN_VARIABLE(image_yscale)

namespace {

constexpr double kParticleDepth = -14;
constexpr double kParticleGravity = 250;

game::Value SpeckSize(CInstance* self)
{
    // The ceiling of a random real from 1 to 3 gives a whole-number scale; x and y draw
    // separately, so a speck can come out 2 by 3.
    return game::Call(bi::ceil, self, self, {game::Call(bi::random_range, self, self, {1, 3})});
}

}  // namespace

void kwl_Object_o_BossBlackParticle_Create_0(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    game::Set(self, bv::image_blend, 0);
    game::Set(self, bv::image_xscale, SpeckSize(self));
    game::Set(self, bv::image_yscale, SpeckSize(self));
    game::Set(self, bv::depth, kParticleDepth);
    game::Set(self, gv::velX, 0);
    game::Set(self, gv::velY, 0);
    game::Set(self, gv::grav, kParticleGravity);
}

void kwl_Object_o_BossBlackParticle_Step_0(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    const double seconds = game::Global(gv::dt2).Real();
    // Velocity is updated before position, and y then moves by the new velocity: with dt 0.02 the
    // first step gives velY 5 and moves y by 0.1.
    const double velY = game::Get(self, gv::velY).Real() + seconds * game::Get(self, gv::grav).Real();
    game::Set(self, gv::velY, velY);
    game::Set(self, bv::x, game::Get(self, bv::x).Real() + seconds * game::Get(self, gv::velX).Real());
    game::Set(self, bv::y, game::Get(self, bv::y).Real() + seconds * velY);
}

void kwl_Object_o_BossBlackParticle_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
