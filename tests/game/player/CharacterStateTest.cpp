// The state protocol's request, sprites by key and the shared movement
// defaults, on the built game: a character's sprite set is looked up by
// name among the game's sprites, and a key in use keeps its animation.
#include <gtest/gtest.h>

#include "game/player/CharacterState.h"
#include "tests/game/common/PlayingGame.h"

// Checks the character scripts on a running game, each test starting from one freshly created
// o_Player. The scripts covered are movement defaults, the state-change request, sprite maps
// filled by character name, sprite switching and sprite-name building, and the dead check. Every
// script runs with the character as both self and other, and map contents are read back through
// ds_map_find_value. The fixture must run the base setup, start the game and only then create the
// character.
GAME_BUILTIN(ds_map_create)
GAME_BUILTIN(ds_map_add)
GAME_BUILTIN(ds_map_find_value)
GAME_BUILTIN(ds_map_size)
GAME_BUILTIN(instance_destroy)
GAME_BUILTIN_VARIABLE(sprite_index)
GAME_BUILTIN_VARIABLE(image_speed)
GAME_BUILTIN_VARIABLE(image_index)

namespace player_test {
namespace {

class CharacterStateTest : public game_test::PlayingGame {
protected:
    void SetUp() override
    {
        // The base fixture is set up before Start, and the character is created only after that,
        // so it exists in a running game.
        PlayingGame::SetUp();
        Start();
        character_ = Create(obj::o_Player);
    }

    // Looks a key up in a ds_map from the character's scope and returns the value as a real, so
    // sprite indices compare directly with spr:: constants.
    double Find(const game::Value& map, const char* key)
    {
        return game::Call(bi::ds_map_find_value, character_, character_, {map, key}).Real();
    }

    // Filled by SetUp and used as self and other in every call; the dead-check test destroys it at
    // its end.
    CInstance* character_ = nullptr;
};

TEST_F(CharacterStateTest, MovementDefaults)
{
    // Gravity 5 and vertical speed 7 are set first so the checks below show the script overwriting
    // them, with 5 becoming 0.7 and 7 becoming 0.
    game::Set(character_, gv::mGravity, 5);
    game::Set(character_, gv::mCurrSpeedY, 7);
    game::Run(kwl_Script_init_character_variables, character_, character_);
    EXPECT_EQ(Real(character_, gv::mTargetSpeed), 0);
    EXPECT_EQ(Real(character_, gv::mAccelerationAmt), 1);
    EXPECT_EQ(Real(character_, gv::mCurrSpeedX), 0);
    EXPECT_EQ(Real(character_, gv::mCurrSpeedY), 0);
    EXPECT_EQ(Real(character_, gv::mGravity), 0.7);
    EXPECT_EQ(Real(character_, gv::mInAirCount), 0);
}

TEST_F(CharacterStateTest, TheLastRequestWins)
{
    game::Set(character_, gv::mState, 1);
    game::Set(character_, gv::mInnerState, 1);
    // Two requests are made in a row: the 2 is replaced by the 0, so only the last one is kept in
    // mNextState.
    game::Run(kwl_Script_change_state, character_, character_, {2});
    game::Run(kwl_Script_change_state, character_, character_, {0});
    EXPECT_EQ(Real(character_, gv::mNextState), 0);
    // The inner state moves from 1 to 2 on a request, while mState itself stays at 1.
    EXPECT_EQ(Real(character_, gv::mInnerState), 2);
    EXPECT_EQ(Real(character_, gv::mState), 1) << "the request leaves the state to the owner's step";
}

TEST_F(CharacterStateTest, SpriteSetByCharacterName)
{
    const game::Value map = game::Call(bi::ds_map_create, character_, character_);
    // A key already present stays as it is.
    game::Call(bi::ds_map_add, character_, character_, {map, "die", 7});
    // Fills the map for the character named "Unicorn"; the "die" entry added just before keeps its
    // 7.
    game::Run(kwl_Script_assign_player_sprite, character_, character_, {map, "Unicorn"});
    // Eight keys: the five looked up by the character's name, plus die, jump and wall_slide.
    EXPECT_EQ(game::Call(bi::ds_map_size, character_, character_, {map}).Real(), 8);
    EXPECT_EQ(Find(map, "idle"), spr::s_Unicorn_idle);
    EXPECT_EQ(Find(map, "run"), spr::s_Unicorn_run);
    EXPECT_EQ(Find(map, "fall"), spr::s_Unicorn_fall);
    EXPECT_EQ(Find(map, "land"), spr::s_Unicorn_land);
    EXPECT_EQ(Find(map, "landrun"), spr::s_Unicorn_landrun);
    EXPECT_EQ(Find(map, "die"), 7);
    // jump and wall_slide come out as the plain numbers 3 and 8, not as Unicorn sprites.
    EXPECT_EQ(Find(map, "jump"), 3);
    EXPECT_EQ(Find(map, "wall_slide"), 8);

    const game::Value unknown = game::Call(bi::ds_map_create, character_, character_);
    // A character name with no sprites still gets keys, with -1 in place of a sprite.
    game::Run(kwl_Script_assign_player_sprite, character_, character_, {unknown, "Nobody"});
    EXPECT_EQ(Find(unknown, "idle"), -1);
}

TEST_F(CharacterStateTest, ChangeSpriteRestartsOnlyForAnotherKey)
{
    const game::Value sprites = game::Call(bi::ds_map_create, character_, character_);
    const game::Value speeds = game::Call(bi::ds_map_create, character_, character_);
    game::Run(kwl_Script_assign_player_sprite, character_, character_, {sprites, "Player"});
    game::Call(bi::ds_map_add, character_, character_, {speeds, "idle", 0.14});
    game::Call(bi::ds_map_add, character_, character_, {speeds, "run", 0.35});
    game::Set(character_, gv::mSprites, sprites);
    // Only idle and run get speeds, so the test only switches between those two keys.
    game::Set(character_, gv::mImageSpeeds, speeds);
    // A number rather than a key name, so that the first change_sprite call sees a different key
    // and applies the sprite.
    game::Set(character_, gv::mActiveSpriteName, -4);

    game::Run(kwl_Script_change_sprite, character_, character_, {"idle"});
    EXPECT_EQ(Real(character_, bv::sprite_index), spr::s_Player_idle);
    EXPECT_FLOAT_EQ(Real(character_, bv::image_speed), 0.14f);
    // image_index is moved to 2 so that the repeated "idle" below shows whether the animation
    // restarts: it stays at 2, while "run" resets it to 0.
    game::Set(character_, bv::image_index, 2);
    game::Run(kwl_Script_change_sprite, character_, character_, {"idle"});
    EXPECT_EQ(Real(character_, bv::image_index), 2);
    game::Run(kwl_Script_change_sprite, character_, character_, {"run"});
    EXPECT_EQ(Real(character_, bv::sprite_index), spr::s_Player_run);
    EXPECT_EQ(Real(character_, bv::image_index), 0);
    EXPECT_EQ(Text(character_, gv::mActiveSpriteName), "run");
}

TEST_F(CharacterStateTest, SpriteNameOfCharacterAndAction)
{
    // No instance is needed: the name is built from the two arguments as s_, character,
    // underscore, action.
    EXPECT_STREQ(game::Run(kwl_Script_get_actual_sprite_name, nullptr, nullptr, {"Unicorn", "land"}).Text(),
                 "s_Unicorn_land");
}

TEST_F(CharacterStateTest, DeadOnlyInTheDyingState)
{
    const struct {
        double state;
        double dead;
    } cases[] = {{0, 0}, {2, 0}, {3, 1}, {4, 0}};
    for (const auto& c : cases) {
        game::Set(character_, gv::mState, c.state);
        EXPECT_EQ(game_test::Answer(kwl_Script_is_player_dead), c.dead) << c.state;
    }
    // With the only player destroyed the query answers 0 instead of reading a state.
    game::Call(bi::instance_destroy, character_, character_);
    EXPECT_EQ(game_test::Answer(kwl_Script_is_player_dead), 0) << "no player";
}

}  // namespace
}  // namespace player_test
