// Broken shells and segment debris falling through the real main loop in
// fixed steps: the shell flashes every 0.05 s and freezes with a paused
// world, debris keeps falling on real time, a piece without sideways speed
// does not spin, and a piece goes once it is 24 pixels below the view's
// height.
#include <gtest/gtest.h>

#include "runner/object/InstanceList.h"
#include "tests/game/bosses/FixedStepGame.h"

GAME_BUILTIN(random_set_seed)
GAME_BUILTIN(instance_exists)
GAME_BUILTIN_VARIABLE(id)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)
GAME_BUILTIN_VARIABLE(depth)
GAME_BUILTIN_VARIABLE(image_angle)
GAME_BUILTIN_VARIABLE(image_alpha)
GAME_BUILTIN_VARIABLE(image_blend)
GAME_BUILTIN_VARIABLE(sprite_index)

namespace boss_test {
namespace {

class BossFallingPiecesTest : public FixedStepGame {
protected:
    void SetUp() override
    {
        PlayingGame::SetUp();
        StartFixed();
        GoTo(rm::game);
        game::Call(bi::random_set_seed, nullptr, nullptr, {7});
    }

    CInstance* Piece(int object, double px, double py)
    {
        CInstance* piece = Create(object);
        game::Set(piece, bv::x, px);
        game::Set(piece, bv::y, py);
        return piece;
    }

    static bool Alive(double pieceId) { return game::Call(bi::instance_exists, nullptr, nullptr, {pieceId}).Bool(); }
};

TEST_F(BossFallingPiecesTest, LaunchAndLook)
{
    game::SetGlobal(gv::isFinalBoss, false);
    CInstance* shell = Piece(obj::o_BossDetachedShell, 100, 100);
    EXPECT_EQ(Real(shell, gv::mSpeedY), -50);
    EXPECT_GE(Real(shell, gv::mSpeedX), -80);
    EXPECT_LE(Real(shell, gv::mSpeedX), 80);
    EXPECT_GE(Real(shell, gv::mRotateSpeed), 200);
    EXPECT_LE(Real(shell, gv::mRotateSpeed), 300);
    EXPECT_EQ(Real(shell, bv::depth), -10);
    EXPECT_EQ(Real(shell, bv::sprite_index), spr::spr_187);
    CInstance* debris = Piece(obj::o_BossDebris, 100, 100);
    EXPECT_EQ(Real(debris, bv::depth), -13);
    EXPECT_EQ(Real(debris, bv::image_blend), 0);
}

TEST_F(BossFallingPiecesTest, ShellBrokenOutsideALevelIsAnOrdinaryBosss)
{
    game::SetGlobal(gv::isFinalBoss, game::Value());
    CInstance* shell = Piece(obj::o_BossDetachedShell, 100, 100);
    EXPECT_EQ(Real(shell, bv::sprite_index), spr::spr_187) << "no level set-up has said final";
}

TEST_F(BossFallingPiecesTest, ShellFlashesOnGameTimeAndFreezesWhenPaused)
{
    CInstance* shell = Piece(obj::o_BossDetachedShell, 100, 100);
    // Alpha 1 until 0.05 s of game time have passed, then 0.5, then 1
    // again 0.05 s later.
    double time = 0;
    double expected = 1;
    double sinceToggle = 0;
    for (int i = 0; i < 12; ++i) {
        Frame();
        time += Global(gv::dt);
        sinceToggle += Global(gv::dt);
        if (sinceToggle >= 0.05 - 1e-5) {  // reached within the script comparisons' margin
            sinceToggle -= 0.05;
            expected = expected == 1 ? 0.5 : 1;
        }
        ASSERT_EQ(Real(shell, bv::image_alpha), expected) << time;
    }
    game::SetGlobal(gv::pause, 1);
    Frame();  // the game time of this frame is the last before the pause
    const double frozenX = Real(shell, bv::x);
    const double frozenY = Real(shell, bv::y);
    const double frozenAlpha = Real(shell, bv::image_alpha);
    CInstance* debris = Piece(obj::o_BossDebris, 100, 100);
    Frames(30);
    EXPECT_EQ(Real(shell, bv::x), frozenX);
    EXPECT_EQ(Real(shell, bv::y), frozenY);
    EXPECT_EQ(Real(shell, bv::image_alpha), frozenAlpha);
    EXPECT_GT(Real(debris, bv::y), 100) << "debris falls on real time";
}

TEST_F(BossFallingPiecesTest, FlightSpinAndRemoval)
{
    CInstance* debris = Piece(obj::o_BossDebris, 100, 100);
    game::Set(debris, gv::mSpeedX, 0);
    Frame();
    const double t = Global(gv::dt2);
    EXPECT_EQ(Real(debris, bv::image_angle), 0) << "no sideways speed, no spin";
    EXPECT_DOUBLE_EQ(Real(debris, gv::mSpeedY), -50 + 500 * t);
    EXPECT_NEAR(Real(debris, bv::y), 100 + (-50 + 500 * t) * t, 1e-4) << "moved with the new speed";
    game::Set(debris, gv::mSpeedX, -40);
    game::Set(debris, gv::mRotateSpeed, 250);
    Frame();
    EXPECT_NEAR(Real(debris, bv::image_angle), -250 * t, 1e-4) << "turns the way it drifts";
    EXPECT_NEAR(Real(debris, bv::x), 100 - 40 * t, 1e-4);

    // The view is 320 high: a piece at 344 stays, one below it goes.
    const struct {
        double startY;
        bool stays;
    } cases[] = {{320 + 24, true}, {320 + 24.5, false}};
    for (const auto& c : cases) {
        CInstance* piece = Piece(obj::o_BossDebris, 100, c.startY);
        game::Set(piece, gv::mSpeedY, -1000);  // rising: the test sees the start height
        const double pieceId = game::Get(piece, bv::id).Real();
        Frame();
        EXPECT_EQ(Alive(pieceId), c.stays) << c.startY;
    }
}

}  // namespace
}  // namespace boss_test
