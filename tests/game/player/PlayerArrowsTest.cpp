// The direction arrows over the player on the built game: they blink
// between 0.5 and 0.7 opacity, switching each time more than 0.05 s of
// real step time (dt2) has gathered, paused game or not.
#include <gtest/gtest.h>

#include <vector>

#include "tests/game/common/PlayingGame.h"

GAME_BUILTIN(instance_destroy)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

namespace player_test {
namespace {

class PlayerArrowsTest : public game_test::PlayingGame {
protected:
    void SetUp() override
    {
        PlayingGame::SetUp();
        Start();
        // Step times of the test's choosing.
        game::Call(bi::instance_destroy, nullptr, nullptr, {obj::o_DtUpdater});
        GoTo(rm::temp);
    }

    void Step(double realSeconds, double gameSeconds)
    {
        game::SetGlobal(gv::dt2, realSeconds);
        game::SetGlobal(gv::dt, gameSeconds);
        Frame();
    }
};

TEST_F(PlayerArrowsTest, TheArrowsBlinkOnRealStepTime)
{
    for (const double gameSeconds : {1.0 / 60, 0.0}) {
        CInstance* player = Create(obj::o_Player);
        game::Set(player, bv::x, 100);
        game::Set(player, bv::y, 100);
        game::Set(player, gv::mDrawArrows, 1);
        std::vector<double> alphas;
        for (int i = 0; i < 10; ++i) {
            Step(1.0 / 60, gameSeconds);
            alphas.push_back(Real(player, gv::mArrowAlpha));
        }
        // Three 60ths make 0.05, not more: the switch comes with the fourth.
        EXPECT_EQ(alphas, (std::vector<double>{0.5, 0.5, 0.5, 0.7, 0.7, 0.7, 0.5, 0.5, 0.5, 0.7})) << gameSeconds;
        game::Call(bi::instance_destroy, nullptr, nullptr, {obj::o_Player});
    }
}

}  // namespace
}  // namespace player_test
