// The four shells on the built game in room `temp` (view height 320): the
// throw they start with, the flight under 500 px/s per second of pull with
// a spin in the sense of the sideways motion (none straight down), and
// removal only once more than 10 px below the view.
#include <gtest/gtest.h>

#include "tests/game/world/EnemyGame.h"

GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)
GAME_BUILTIN_VARIABLE(depth)
GAME_BUILTIN_VARIABLE(image_angle)

namespace world_test {
namespace {

using EnemyShellTest = EnemyGame;

const int kShells[] = {obj::o_EnemyShell, obj::o_EnemyShell2, obj::o_FlyEnemyShell, obj::o_FlyEnemyShell2};

TEST_F(EnemyShellTest, ThrownUpSidewaysAndSpinning)
{
    for (const int shell : kShells) {
        SCOPED_TRACE(shell);
        for (double seed = 1; seed <= 5; ++seed) {
            Seed(seed);
            CInstance* s = Create(shell);
            EXPECT_EQ(Real(s, gv::mSpeedY), -100);
            EXPECT_EQ(Real(s, bv::depth), -10);
            EXPECT_GE(Real(s, gv::mSpeedX), -70);
            EXPECT_LT(Real(s, gv::mSpeedX), 70);
            EXPECT_GE(Real(s, gv::mRotateSpeed), 200);
            EXPECT_LT(Real(s, gv::mRotateSpeed), 800);
            Destroy(Id(s));
        }
    }
}

TEST_F(EnemyShellTest, FallsUnderThePullAndSpinsItsWay)
{
    struct {
        double speedX;
        double spin;
    } const throws[] = {{40, 1}, {-40, -1}, {0, 0}};
    for (const int shell : kShells) {
        for (const auto& t : throws) {
            SCOPED_TRACE(t.speedX);
            CInstance* s = At(shell, 100, 100);
            game::Set(s, gv::mSpeedX, t.speedX);
            game::Set(s, gv::mRotateSpeed, 300);
            game::Set(s, bv::image_angle, 0);
            Frame();
            const double dt = Dt();
            const double speedY = -100 + 500 * dt;
            EXPECT_DOUBLE_EQ(Real(s, gv::mSpeedY), speedY);
            EXPECT_FLOAT_EQ(Real(s, bv::y), 100 + speedY * dt);
            EXPECT_FLOAT_EQ(Real(s, bv::x), 100 + t.speedX * dt);
            EXPECT_NEAR(Real(s, bv::image_angle), 300 * t.spin * dt, 1e-4);
            Destroy(Id(s));
        }
    }
}

TEST_F(EnemyShellTest, GoneOnlyMoreThan10PixelsBelowTheView)
{
    for (const int shell : kShells) {
        CInstance* low = At(shell, 100, 331);
        const double lowId = Id(low);
        CInstance* edge = At(shell, 200, 330);
        game::Set(edge, gv::mSpeedY, 0);
        const double edgeId = Id(edge);
        Frame();
        EXPECT_FALSE(Exists(lowId)) << "already below: gone in its first step";
        EXPECT_TRUE(Exists(edgeId)) << "at 10 px below it stays, then falls on";
        for (int i = 0; i < 50 && Exists(edgeId); ++i)
            Frame();
        EXPECT_FALSE(Exists(edgeId));
    }
}

}  // namespace
}  // namespace world_test
