/*
 * Holds the scripts run on a character instance that keep its movement defaults, state request and
 * animation. change_state only records the wanted state in mNextState and moves mInnerState to the
 * exit phase, leaving the switch to whatever reads those two. assign_player_sprite fills a map by
 * short keys. change_sprite then reads the instance's mSprites and mImageSpeeds maps with the same
 * keys, so both maps must hold every key it is asked for.
 */
#include "game/player/CharacterState.h"

#include <string>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/player/PlayerStates.h"

GAME_BUILTIN(instance_exists)
GAME_BUILTIN(asset_get_index)
GAME_BUILTIN(ds_map_add)
GAME_BUILTIN(ds_map_find_value)
GAME_BUILTIN_VARIABLE(sprite_index)
GAME_BUILTIN_VARIABLE(image_speed)
GAME_BUILTIN_VARIABLE(image_index)

namespace {

// The character's own pictures, by key and name suffix.
constexpr const char* kOwnSpriteKeys[] = {"idle", "run", "fall", "land", "landrun", "die"};

}  // namespace

// Resets the speeds, target speed and air counter to 0, the acceleration to 1 and gravity to 0.7.
RValue& kwl_Script_init_character_variables(CInstance* self, CInstance*, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    game::Set(self, gv::mTargetSpeed, 0);
    game::Set(self, gv::mAccelerationAmt, 1);
    game::Set(self, gv::mCurrSpeedX, 0);
    game::Set(self, gv::mCurrSpeedY, 0);
    game::Set(self, gv::mGravity, 0.7);
    game::Set(self, gv::mInAirCount, 0);
    return game::Return(result, 0);
}

RValue& kwl_Script_change_state(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    GAME_ROUTINE();
    // mNextState is written before the phase turns to exit, so anything acting on the exit phase
    // already finds the target state.
    game::Set(self, gv::mNextState, game::Arg(argc, args, 0));
    game::Set(self, gv::mInnerState, player_state::kExit);
    return game::Return(result, 0);
}

RValue& kwl_Script_change_sprite(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    GAME_ROUTINE();
    const game::Value key = game::Arg(argc, args, 0);
    // Asking again for the key already in use returns early. Without this, a per-step call would
    // reset image_index to 0 every time and freeze the animation on its first frame.
    if (game::Equal(game::Get(self, gv::mActiveSpriteName), key))
        return game::Return(result, 0);
    game::Set(self, gv::mActiveSpriteName, key);
    // A key missing from either map gives the undefined value of ds_map_find_value.
    game::Set(self, bv::sprite_index,
              game::Call(bi::ds_map_find_value, self, other, {game::Get(self, gv::mSprites), key}));
    game::Set(self, bv::image_speed,
              game::Call(bi::ds_map_find_value, self, other, {game::Get(self, gv::mImageSpeeds), key}));
    game::Set(self, bv::image_index, 0);
    return game::Return(result, 0);
}

RValue& kwl_Script_assign_player_sprite(CInstance* self, CInstance* other, RValue& result, int argc,
                                        RValue** args)
{
    GAME_ROUTINE();
    const game::Value map = game::Arg(argc, args, 0);
    // For argument "knight" this looks up s_knight_idle, s_knight_run and so on through
    // s_knight_die. An asset name that does not exist gives -1 from asset_get_index, and that -1
    // is stored as is.
    const std::string base = std::string("s_") + game::Arg(argc, args, 1).Text();
    for (const char* key : kOwnSpriteKeys) {
        const game::Value sprite = game::Call(bi::asset_get_index, self, other, {(base + "_" + key).c_str()});
        game::Call(bi::ds_map_add, self, other, {map, key, sprite});
    }
    // Every character shares the same two sprites for "jump" and "wall_slide".
    game::Call(bi::ds_map_add, self, other, {map, "jump", spr::spr_003});
    game::Call(bi::ds_map_add, self, other, {map, "wall_slide", spr::spr_008});
    return game::Return(result, 0);
}

// Builds the same "s_<character>_<action>" name that assign_player_sprite looks up.
RValue& kwl_Script_get_actual_sprite_name(CInstance*, CInstance*, RValue& result, int argc, RValue** args)
{
    GAME_ROUTINE();
    const std::string name =
        std::string("s_") + game::Arg(argc, args, 0).Text() + "_" + game::Arg(argc, args, 1).Text();
    return game::Return(result, name.c_str());
}

RValue& kwl_Script_is_player_dead(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    // Answers false when there is no player, so o_Player's mState is only read when one exists.
    if (!game::Call(bi::instance_exists, self, other, {obj::o_Player}).Bool())
        return game::Return(result, false);
    return game::Return(result, game::Equal(game::GetOf(obj::o_Player, gv::mState), player_state::kDie));
}
