/*
 * Builds and turns a row of fire orbs. Create reads turn speed and orb count from the platform
 * spawner, picks a random direction, fills mFireOrbs with new orbs and marks the first harmless
 * and the last as the light. The owning platform moves the chain's x and y. Step_2 then advances
 * the angle and sets every live orb's position along the ray from the chain. Destroy removes every
 * stored orb.
 */
#include "game/world/FireOrbChain.h"

#include <algorithm>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/foundation/InstanceCompat.h"

GAME_BUILTIN(instance_exists)
GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(event_inherited)
GAME_BUILTIN(random)
GAME_BUILTIN(array_create)
GAME_BUILTIN(array_length_1d)
GAME_BUILTIN(lengthdir_x)
GAME_BUILTIN(lengthdir_y)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)
GAME_BUILTIN_VARIABLE(depth)
GAME_BUILTIN_VARIABLE(image_angle)
GAME_BUILTIN_VARIABLE(sprite_index)

namespace {

constexpr double kOrbSpacing = 12;
constexpr int kBigChain = 4;  // from this many orbs on, every orb shows the big sprite
constexpr int kChainDepth = -2;

// Answers 0 when there is no spawner. The chain then does not turn and, after the max below, holds
// a single orb.
double SpawnerValue(CInstance* self, CInstance* other, const CodeVariableRef& variable)
{
    if (!game::Call(bi::instance_exists, self, other, {obj::o_PlatformSpawner}).Bool())
        return 0;
    return game::GetOf(obj::o_PlatformSpawner, variable).Real();
}

int OrbCount(CInstance* self, CInstance* other)
{
    return game::Call(bi::array_length_1d, self, other, {game::Get(self, gv::mFireOrbs)}).Int();
}


}  // namespace

void kwl_Object_o_FireOrbChain_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Set(self, gv::mRotateSpeed, SpawnerValue(self, other, gv::mFireRotationSpeed));
    // Even odds for either sign. The start angle is 0 for 1 and 180 for -1, so both kinds begin on
    // the horizontal.
    const double direction = game::Greater(game::Call(bi::random, self, other, {1}), 0.5) ? 1 : -1;
    game::Set(self, gv::mRotateDir, direction);
    game::Set(self, gv::mAngle, direction == 1 ? 0 : 180);
    game::Set(self, bv::depth, kChainDepth);
    // Without a first and a last orb the chain could mark neither the
    // harmless one nor the light.
    const double wanted = std::max(1.0, SpawnerValue(self, other, gv::mFireChainCount));
    game::Set(self, gv::mFireOrbs, game::Call(bi::array_create, self, other, {wanted}));
    // Read back from the array, so the count is the clamped one.
    const int count = OrbCount(self, other);
    for (int i = 0; i < count; ++i) {
        const game::Value orb = game::Run(kwl_Script_instance_create, self, other,
                                          {game::Get(self, bv::x), game::Get(self, bv::y), obj::o_FireOrb});
        game::Set(self, gv::mFireOrbs, orb, i);
        game::SetOf(orb.Int(), gv::mDirection, direction);
        // With four or more orbs, every orb gets the big sprite, not just the outer ones.
        if (count >= kBigChain)
            game::SetOf(orb.Int(), bv::sprite_index, spr::spr_161);
    }
    // With a single orb, both marks fall on that same orb.
    game::SetOf(game::Get(self, gv::mFireOrbs, 0).Int(), gv::mIgnoreCollision, true);
    game::SetOf(game::Get(self, gv::mFireOrbs, count - 1).Int(), gv::mCastLight, true);
}

void kwl_Object_o_FireOrbChain_Destroy_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    const int count = OrbCount(self, other);
    for (int i = 0; i < count; ++i)
        game::Call(bi::instance_destroy, self, other, {game::Get(self, gv::mFireOrbs, i)});
}

void kwl_Object_o_FireOrbChain_Step_2(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // The turn is dt times direction times speed. Speed 90, direction -1 and dt 0.02 turn the ray
    // back 1.8 degrees.
    const double turn = game::Global(gv::dt).Real() * game::Get(self, gv::mRotateDir).Real() *
                        game::Get(self, gv::mRotateSpeed).Real();
    const game::Value angle = game::Get(self, gv::mAngle).Real() + turn;
    game::Set(self, gv::mAngle, angle);
    const double px = game::Get(self, bv::x).Real();
    const double py = game::Get(self, bv::y).Real();
    const int count = OrbCount(self, other);
    for (int i = 0; i < count; ++i) {
        const game::Value orb = game::Get(self, gv::mFireOrbs, i);
        // Orbs gone by other means are skipped. The rest keep their slots' distances and do not
        // close up.
        if (!game::Exists(self, other, orb))
            continue;
        const double length = kOrbSpacing * (i + 1);
        game::SetOf(orb.Int(), bv::x, px + game::Call(bi::lengthdir_x, self, other, {length, angle}).Real());
        game::SetOf(orb.Int(), bv::y, py + game::Call(bi::lengthdir_y, self, other, {length, angle}).Real());
    }
    // The chain's own image angle follows the ray.
    game::Set(self, bv::image_angle, angle);
}

void kwl_Object_o_FireOrbChain_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
