// o_Player's end step run on a player of the built game with a chosen step
// time: the wrap's exact edges, the frozen state that ignores requests, the
// goal that makes hazards harmless, the landing, the death's throw, spin,
// smoke and free boss continue, and the restart key through real key
// events.
#include <gtest/gtest.h>

#include <SDL.h>

#include "game/player/CharacterState.h"
#include "game/player/PlayerEndStep.h"
#include "tests/game/common/PlayingGame.h"

// One o_Player is set up with a name, an idle sprite for its mask and the position 200,100.
// InState sets its mState and mInnerState, and EndStep calls its end-step event directly with a
// chosen dt. Block adds objects for it to touch, and Count counts the instances of an object. Only
// RestartKeyMakesOneTransition runs whole frames, so that the key events reach the game.
GAME_BUILTIN(instance_number)
GAME_BUILTIN(camera_get_view_width)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)
GAME_BUILTIN_VARIABLE(sprite_index)
GAME_BUILTIN_VARIABLE(image_angle)
GAME_BUILTIN_VARIABLE(image_xscale)
GAME_BUILTIN_VARIABLE(view_camera)

namespace player_test {
namespace {

class PlayerEndStepTest : public game_test::PlayingGame {
protected:
    void SetUp() override
    {
        PlayingGame::SetUp();
        Start();
        player_ = Create(obj::o_Player);
        game::Set(player_, gv::mCharacterName, "Player");
        game::Set(player_, bv::sprite_index, spr::s_Player_idle);  // a mask before any state entry
        At(200, 100);
    }

    void At(double px, double py) const
    {
        game::Set(player_, bv::x, px);
        game::Set(player_, bv::y, py);
    }

    void EndStep(double dt) const
    {
        game::SetGlobal(gv::dt, dt);
        // Only the end-step event runs here, with the dt just set.
        kwl_Object_o_Player_Step_2(player_, player_);
    }

    void InState(int state, int phase) const
    {
        game::Set(player_, gv::mState, state);
        game::Set(player_, gv::mInnerState, phase);
    }

    CInstance* Block(int object, double px, double py)
    {
        CInstance* block = Create(object);
        game::Set(block, bv::sprite_index, spr::s_Wall);
        game::Set(block, bv::x, px);
        game::Set(block, bv::y, py);
        return block;
    }

    double Count(int object) const { return game::Call(bi::instance_number, player_, player_, {object}).Real(); }

    CInstance* player_ = nullptr;
};

TEST_F(PlayerEndStepTest, WrapsOnlyBeyondNinetyPixelsFromTheMiddle)
{
    // The wrap is measured from the middle of the view, half the camera's view width.
    const double half =
        game::Call(bi::camera_get_view_width, player_, player_, {game::Get(player_, bv::view_camera, 0)}).Real() /
        2;
    const struct {
        double offset, after;
    } cases[] = {{90, 90}, {90.0001, -89.9999}, {-90, -90}, {-90.0001, 89.9999}, {0, 0}};
    for (const auto& c : cases) {
        InState(4, 1);  // frozen: nothing moves but the wrap
        At(half + c.offset, 100);
        EndStep(1.0 / 60);
        EXPECT_NEAR(Real(player_, bv::x), half + c.after, 1e-3) << c.offset;
    }
}

TEST_F(PlayerEndStepTest, FrozenIgnoresRequests)
{
    InState(4, 0);
    EndStep(1.0 / 60);
    // One end step moves phase 0 on to phase 1 and shows the fall sprite.
    EXPECT_EQ(Real(player_, gv::mInnerState), 1);
    EXPECT_EQ(Text(player_, gv::mActiveSpriteName), "fall");
    // A request for state 0 is made, and the two end steps that follow pass without it taking
    // effect.
    game::Run(kwl_Script_change_state, player_, player_, {0});
    EndStep(1.0 / 60);
    EndStep(1.0 / 60);
    EXPECT_EQ(Real(player_, gv::mState), 4);
    EXPECT_EQ(Real(player_, bv::y), 100) << "a frozen player does not fall";
}

TEST_F(PlayerEndStepTest, AfterTheGoalNoHazardKills)
{
    // The bullet overlaps the player at 200,100.
    Block(obj::o_Bullet, 195, 90);
    const struct {
        double ignoreInput, invulnerable, state;
    } cases[] = {{1, 1, 2}, {1, 0, 3}, {0, 1, 3}};
    for (const auto& c : cases) {
        InState(2, 1);
        game::Set(player_, gv::mIgnoreInput, c.ignoreInput);
        game::Set(player_, gv::mInvulnerable, c.invulnerable);
        game::Set(player_, gv::mInAirCount, 9);  // well off any floor
        At(200, 100);
        EndStep(1.0 / 60);
        EXPECT_EQ(Real(player_, gv::mState), c.state) << c.ignoreInput << c.invulnerable;
    }
}

TEST_F(PlayerEndStepTest, LandingStillShowsLandAndGivesFullControlBack)
{
    Block(obj::o_Wall, 192, 110);
    InState(2, 0);
    At(200, 105);
    // This is the same fall as in the movement test: 310 px/s lands at y 109 on the wall at 110.
    game::Set(player_, gv::mCurrSpeedY, 300);
    EndStep(1.0 / 60);
    EXPECT_EQ(Real(player_, gv::mState), 0);
    EXPECT_EQ(Real(player_, gv::mInnerState), 0);
    EXPECT_EQ(Real(player_, bv::y), 109);
    EXPECT_EQ(Text(player_, gv::mActiveSpriteName), "land");
    // Landing restores the normal acceleration of 48.
    EXPECT_EQ(Real(player_, gv::mAccelerationAmt), 48);
    EndStep(1.0 / 60);
    EXPECT_EQ(Text(player_, gv::mActiveSpriteName), "land") << "the idle entry lets the landing play";
}

TEST_F(PlayerEndStepTest, DeathThrowsSpinsAndSmokes)
{
    const struct {
        double bottomSpikes, xscale, charred, throwSpeed, spin, smokeLeft;
    } cases[] = {{1, 1, 0, -220, 5, 0.04}, {0, -1, 1, -150, -5, 0.01}};
    for (const auto& c : cases) {
        InState(3, 0);
        At(200, 100);
        game::Set(player_, bv::image_angle, 0);
        game::Set(player_, bv::image_xscale, c.xscale);
        game::Set(player_, gv::mTouchBottomSpikes, c.bottomSpikes);
        game::Set(player_, gv::mCharred, c.charred);
        game::Set(player_, gv::mSmokeSpawnElapsed, 0.04);
        EndStep(0.02);
        // The throw speed gets one step of gravity: −220 + 600·0.02 = −208.
        const double speed = c.throwSpeed + 600 * 0.02;
        EXPECT_DOUBLE_EQ(Real(player_, gv::mCurrSpeedY), speed);
        // The player is first lifted 5 px, then moves at the new speed for 0.02 s.
        EXPECT_NEAR(Real(player_, bv::y), 100 - 5 + speed * 0.02, 1e-4);
        EXPECT_NEAR(Real(player_, bv::image_angle), c.spin, 1e-4);
        EXPECT_NEAR(Real(player_, gv::mSmokeSpawnElapsed), c.smokeLeft, 1e-9);
        EXPECT_EQ(Real(player_, gv::mToCaptureScreen), 1);
        EXPECT_EQ(Real(First(obj::o_GlobalVars), gv::lostGame), 1);
        EXPECT_EQ(Text(player_, gv::mActiveSpriteName), "die");
    }
}

TEST_F(PlayerEndStepTest, FreeBossContinueIsUsedOnce)
{
    CInstance* globals = First(obj::o_GlobalVars);
    game::Set(globals, gv::freeBossContinue, 1);
    InState(3, 0);
    EndStep(0.02);
    EXPECT_EQ(Real(globals, gv::freeBossContinue), 1) << "kept outside a boss fight";
    // With an o_BossController present, the next death spends the free continue.
    Create(obj::o_BossController);
    InState(3, 0);
    EndStep(0.02);
    EXPECT_EQ(Real(globals, gv::freeBossContinue), 0);
}

TEST_F(PlayerEndStepTest, RestartKeyMakesOneTransition)
{
    InState(4, 1);
    // Each press spans two frames, one for the key going down and one for it coming up, and two
    // presses are made; only one transition may come of them.
    for (int press = 0; press < 2; ++press) {
        KeyDown(SDLK_r);
        Frame();
        KeyUp(SDLK_r);
        Frame();
    }
    EXPECT_EQ(Count(obj::o_TransitionOut), 1);
    // The game is left paused.
    EXPECT_TRUE(game::Global(gv::pause).Bool());
}

}  // namespace
}  // namespace player_test
