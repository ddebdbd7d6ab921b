/*
 * A script spawns an o_Shadow at its owner's position and stores the owner, the alpha and the
 * rotation choice on it. After that the shadow's own position is never used, because each draw
 * reads the owner's sprite, frame, position, x scale and angle. An owner left at kNoone, the
 * create default, means the shadow is neither drawn nor destroyed by its end step.
 */
#include "game/effects/Shadow.h"

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/foundation/InstanceCompat.h"

GAME_BUILTIN(draw_sprite_ext)
GAME_BUILTIN(event_inherited)
GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(instance_exists)
GAME_BUILTIN_VARIABLE(image_angle)
GAME_BUILTIN_VARIABLE(image_index)
GAME_BUILTIN_VARIABLE(image_xscale)
GAME_BUILTIN_VARIABLE(sprite_index)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

namespace {

constexpr double kNoone = -4;
constexpr double kRight = 5;
constexpr double kDown = 3;
constexpr int kBlack = 0;

// The owner, when it has one that still exists.
bool OwnerLives(CInstance* self, CInstance* other, const game::Value& owner)
{
    // Checks for the no-owner mark first, so instance_exists is asked only about a real id.
    return !game::Equal(owner, kNoone) && game::Call(bi::instance_exists, self, other, {owner}).Bool();
}

}  // namespace

RValue& kwl_Script_create_shadow(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    GAME_ROUTINE();
    const game::Value owner = game::Arg(argc, args, 0);
    const int32_t ownerId = owner.Int();
    const int32_t shadow = game::Run(kwl_Script_instance_create, self, other,
                                     {game::GetOf(ownerId, bv::x), game::GetOf(ownerId, bv::y), obj::o_Shadow})
                               .Int();
    game::SetOf(shadow, gv::mObject, owner);
    game::SetOf(shadow, gv::mAlpha, game::Arg(argc, args, 1));
    // Only with exactly three arguments; otherwise the create default of false stays and the
    // owner's built-in image_angle is used.
    if (argc == 3)
        game::SetOf(shadow, gv::mUseMemberVarForRotation, game::Arg(argc, args, 2));
    return game::Return(result, 0);
}

void kwl_Object_o_Shadow_Create_0(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    game::Set(self, gv::mObject, kNoone);
    game::Set(self, gv::mAlpha, 1);
    game::Set(self, gv::mUseMemberVarForRotation, false);
}

void kwl_Object_o_Shadow_Step_2(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    const game::Value owner = game::Get(self, gv::mObject);
    // A shadow never given an owner is left alone; one whose owner has gone is destroyed.
    if (!game::Equal(owner, kNoone) && !OwnerLives(self, other, owner))
        game::Call(bi::instance_destroy, self, other);
}

void kwl_Object_o_Shadow_Draw_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    const game::Value owner = game::Get(self, gv::mObject);
    if (!OwnerLives(self, other, owner))
        return;
    const int32_t id = owner.Int();
    const game::Value angle = game::Get(self, gv::mUseMemberVarForRotation).Bool() ? game::GetOf(id, gv::mImageAngle)
                                                                                   : game::GetOf(id, bv::image_angle);
    // Blending with black turns the sprite into a silhouette; the y scale is fixed at 1 while the
    // owner's x scale is copied.
    game::Call(bi::draw_sprite_ext, self, other,
               {game::GetOf(id, bv::sprite_index), game::GetOf(id, bv::image_index),
                game::GetOf(id, bv::x).Real() + kRight, game::GetOf(id, bv::y).Real() + kDown,
                game::GetOf(id, bv::image_xscale), 1, angle, kBlack, game::Get(self, gv::mAlpha)});
}

void kwl_Object_o_Shadow_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
