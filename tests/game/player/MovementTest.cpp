// One movement step of a character on the built game, against 16 x 16
// o_Wall blocks: the speed's approach to the target (not limited), gravity,
// landing one pixel above a wall, the head bump, the approach to a wall in
// one-pixel steps, and the floor bit kept for five calls off a ledge.
#include <gtest/gtest.h>

#include "game/player/CharacterMovement.h"
#include "tests/game/common/PlayingGame.h"

// Each test builds one character in SetUp with fixed tuning: target speed 130, acceleration 48,
// gravity 600, placed at 200,100. Wall adds blocks, and Move sets the global dt and runs the
// movement script once, with the character as self and other. Move returns the script's bits,
// which the tests check against movement::kTouchedFloor and kTouchedWall, and Var reads the
// character's variables afterwards. Every test starts from the same numbers, so the expected
// positions and speeds can be worked out by hand.
GAME_BUILTIN(instance_destroy)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)
GAME_BUILTIN_VARIABLE(image_xscale)
GAME_BUILTIN_VARIABLE(sprite_index)
GAME_BUILTIN_VARIABLE(bbox_top)
GAME_BUILTIN_VARIABLE(bbox_bottom)
GAME_BUILTIN_VARIABLE(bbox_right)

namespace player_test {
namespace {

class MovementTest : public game_test::PlayingGame {
protected:
    void SetUp() override
    {
        PlayingGame::SetUp();
        Start();
        character_ = Create(obj::o_Player);
        game::Set(character_, bv::sprite_index, spr::s_Player_idle);
        // These values feed every expected number below: with dt 1/60 the blend factor is 48/60 =
        // 0.8.
        game::Set(character_, gv::mTargetSpeed, 130);
        game::Set(character_, gv::mAccelerationAmt, 48);
        game::Set(character_, gv::mCurrSpeedX, 0);
        game::Set(character_, gv::mCurrSpeedY, 0);
        game::Set(character_, gv::mGravity, 600);
        game::Set(character_, gv::mInAirCount, 0);
        game::Set(character_, bv::image_xscale, 1);
        Place(character_, 200, 100);
    }

    static void Place(CInstance* instance, double px, double py)
    {
        game::Set(instance, bv::x, px);
        game::Set(instance, bv::y, py);
    }

    CInstance* Wall(double px, double py, int object = obj::o_Wall)
    {
        CInstance* wall = Create(object);
        game::Set(wall, bv::sprite_index, spr::s_Wall);
        Place(wall, px, py);
        return wall;
    }

    // The movement script reads its step time from the global dt, so dt is set first; the
    // direction is the script's only argument and the result is a set of bits.
    int Move(double direction, double dt)
    {
        game::SetGlobal(gv::dt, dt);
        return game::Run(kwl_Script_do_character_movement, character_, character_, {direction}).Int();
    }

    double Var(const CodeVariableRef& variable) const { return Real(character_, variable); }

    CInstance* character_ = nullptr;
};

TEST_F(MovementTest, SpeedApproachesTheTargetUnclamped)
{
    const struct {
        double dt, direction, speedBefore, speedAfter, xscale;
    } cases[] = {
        {1.0 / 60, 1, 0, 104, 1},        // a = 0.8
        {1.0 / 60, 1, 104, 124.8, 1},
        {1.0 / 60, 1, 124.8, 128.96, 1},
        {0.025, 1, 0, 156, 1},           // a = 1.2 overshoots by a fifth
        {0.025, 1, 156, 124.8, 1},
        {1.0 / 60, 0, 100, 20, 1},       // no direction: the facing stays
        {1.0 / 60, -1, 100, -84, -1},    // turns at once, still moving right before
    };
    for (const auto& c : cases) {
        game::Set(character_, gv::mCurrSpeedX, c.speedBefore);
        // The facing is reset so that each case checks image_xscale from the same start.
        game::Set(character_, bv::image_xscale, 1);
        Move(c.direction, c.dt);
        EXPECT_NEAR(Var(gv::mCurrSpeedX), c.speedAfter, 1e-9) << c.dt << " " << c.speedBefore;
        // The target is the direction times mTargetSpeed, so it is 0 with no direction.
        EXPECT_EQ(Var(gv::targetSpeedX), c.direction * 130);
        EXPECT_EQ(Var(bv::image_xscale), c.xscale);
    }
}

TEST_F(MovementTest, FallingOntoATileLandsOnePixelAboveIt)
{
    CInstance* tile = Wall(192, 110, obj::o_TileC);
    game::Set(tile, gv::mPlatform, 123456);
    Place(character_, 200, 105);
    // Gravity raises the speed to 300 + 600/60 = 310, a move of about 5.2 px to 110.2, which is
    // inside the tile; the landing leaves y at 109 and clears the fall speed and the in-air count.
    game::Set(character_, gv::mCurrSpeedY, 300);
    game::Set(character_, gv::mInAirCount, 9);
    const int bits = Move(0, 1.0 / 60);
    EXPECT_EQ(Var(bv::y), 109);
    EXPECT_EQ(Var(gv::mCurrSpeedY), 0);
    EXPECT_EQ(Var(gv::mInAirCount), 0);
    // The landing copies the tile's mPlatform into mLandedPlatform.
    EXPECT_EQ(Var(gv::mLandedPlatform), 123456);
    EXPECT_EQ(bits & movement::kTouchedFloor, movement::kTouchedFloor);
}

TEST_F(MovementTest, LandingOnAPlainWallKeepsTheLastPlatform)
{
    Wall(192, 110);
    // The plain o_Wall gets no mPlatform here, so the value set beforehand must survive the
    // landing.
    game::Set(character_, gv::mLandedPlatform, -4);
    Place(character_, 200, 105);
    game::Set(character_, gv::mCurrSpeedY, 300);
    Move(0, 1.0 / 60);
    EXPECT_EQ(Var(bv::y), 109);
    EXPECT_EQ(Var(gv::mLandedPlatform), -4);
}

TEST_F(MovementTest, RisingIntoAWallBumpsTheHead)
{
    Wall(192, 70);
    // Gravity only slows this to −590, about 9.8 px upward in one step, which reaches the wall
    // above.
    game::Set(character_, gv::mCurrSpeedY, -600);
    game::Set(character_, gv::mInAirCount, 2);
    Move(0, 1.0 / 60);
    // The height comes from the bounding box, so the expectation holds whatever the player's mask
    // is.
    const double height = Var(bv::bbox_bottom) - Var(bv::bbox_top);
    EXPECT_EQ(Var(bv::y), 70 + height + 10);
    EXPECT_EQ(Var(bv::bbox_top), 70 + 10) << "the top ends 10 pixels below the wall's y";
    EXPECT_EQ(Var(gv::mCurrSpeedY), 0);
    EXPECT_EQ(Var(gv::mInAirCount), 3) << "a head bump is no landing";
}

TEST_F(MovementTest, ApproachToAWallEndsFlushOrElevenPixelsCloser)
{
    // Speeds that put this step's trial position inside the wall.
    const struct {
        // moved is the expected change of x: a gap of 3 closes flush, while a gap of 20 ends 11 px
        // closer. 2480/60 ≈ 41 px and 8480/60 ≈ 141 px would both end inside the wall.
        double gap, speed, moved;
    } cases[] = {{3, 2480, 3}, {20, 8480, 11}};
    for (const auto& c : cases) {
        Place(character_, 200, 100);
        const double right = Var(bv::bbox_right);
        // The wall's left edge sits gap pixels past the box's right edge, and from y 84 its 16 px
        // reach down to y 100.
        CInstance* wall = Wall(right + 1 + c.gap, 84);
        game::Set(character_, gv::mCurrSpeedX, c.speed);
        game::Set(character_, gv::mCurrSpeedY, 0);
        const int bits = Move(1, 1.0 / 60);
        EXPECT_EQ(Var(bv::x), 200 + c.moved) << c.gap;
        EXPECT_EQ(Var(gv::mCurrSpeedX), 0);
        EXPECT_EQ(bits & movement::kTouchedWall, movement::kTouchedWall);
        // The wall is removed before the next case, so each case meets only its own wall.
        game::Call(bi::instance_destroy, wall, wall);
    }
}

TEST_F(MovementTest, FloorBitLostOnTheSixthCallOffALedge)
{
    Wall(192, 110);
    Place(character_, 200, 109);
    game::Set(character_, gv::mCurrSpeedY, 60);
    game::Set(character_, gv::mInAirCount, 9);
    EXPECT_TRUE(Move(0, 1.0 / 60) & movement::kTouchedFloor);
    EXPECT_EQ(Var(gv::mInAirCount), 0);
    Place(character_, 400, 109);  // walked off: nothing below
    // The floor bit persists for five airborne calls after the landing and is gone on the sixth.
    for (int call = 1; call <= 5; ++call)
        EXPECT_TRUE(Move(0, 1.0 / 60) & movement::kTouchedFloor) << call;
    EXPECT_FALSE(Move(0, 1.0 / 60) & movement::kTouchedFloor);
}

TEST_F(MovementTest, NoTimeMovesNothing)
{
    game::Set(character_, gv::mCurrSpeedX, 50);
    game::Set(character_, gv::mCurrSpeedY, 20);
    // With dt 0 nothing moves, but each call still turns the facing to the held direction and adds
    // one to mInAirCount, so six calls leave it at 6.
    for (int call = 1; call <= 6; ++call)
        Move(-1, 0);
    EXPECT_EQ(Var(bv::x), 200);
    EXPECT_EQ(Var(bv::y), 100);
    EXPECT_EQ(Var(gv::mCurrSpeedX), 50);
    EXPECT_EQ(Var(gv::mCurrSpeedY), 20);
    EXPECT_EQ(Var(bv::image_xscale), -1);
    EXPECT_EQ(Var(gv::mInAirCount), 6);
    // After six calls in the air with no floor below, the seventh reports no floor.
    EXPECT_FALSE(Move(-1, 0) & movement::kTouchedFloor);
}

TEST_F(MovementTest, AFastFallPassesAThinWall)
{
    Wall(192, 110);
    game::Set(character_, gv::mCurrSpeedY, 3000);  // 50 pixels in one step
    Move(0, 1.0 / 60);
    // Gravity first raises the speed to 3010, so y gains 3010/60 ≈ 50.2 in one jump, past the 16
    // px wall at 110, and no landing happens.
    EXPECT_NEAR(Var(bv::y), 100 + 3010.0 / 60, 1e-4);  // positions are single precision
}

TEST_F(MovementTest, FloorBitAndWallCling)
{
    // has_touched_floor runs with no instance and answers on the number passed in alone.
    EXPECT_EQ(game::Run(kwl_Script_has_touched_floor, nullptr, nullptr, {3}).Real(), 1);
    EXPECT_EQ(game::Run(kwl_Script_has_touched_floor, nullptr, nullptr, {2}).Real(), 0);
    // The wall touches the box's right edge.
    Wall(Var(bv::bbox_right) + 1, 84);
    game::Set(character_, gv::moveLeft, 0);
    game::Set(character_, gv::moveRight, 0);
    EXPECT_EQ(game_test::Answer(kwl_Script_to_wallcling, character_), 0) << "no direction held";
    game::Set(character_, gv::moveRight, 1);
    EXPECT_EQ(game_test::Answer(kwl_Script_to_wallcling, character_), 1);
    // Clinging to the right sets movedir to 1.
    EXPECT_EQ(Var(gv::movedir), 1);
}

TEST_F(MovementTest, RisingSlopePutsTheCharacterOnItsSurface)
{
    CInstance* slope = Wall(100, 200, obj::o_SlopeL);
    (void)slope;
    // The right edge ends at x 104 after the move, y would end at 215.
    Place(character_, 104 - (Var(bv::bbox_right) - Var(bv::x)), 215);
    game::Set(character_, gv::mCurrSpeedX, 0);
    game::Set(character_, gv::mCurrSpeedY, 0);
    // The slope script is called directly rather than through Move, so dt must be set here.
    game::SetGlobal(gv::dt, 1.0 / 60);
    EXPECT_EQ(game_test::Answer(kwl_Script_do_left_slope_collision, character_), 1);
    // The script lifts the character from 215 to 212, onto the slope's surface, and returns 1.
    EXPECT_EQ(Var(bv::y), 212);
}

}  // namespace
}  // namespace player_test
