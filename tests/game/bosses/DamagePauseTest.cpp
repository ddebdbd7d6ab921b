// The hit-stop marker through the real main loop in fixed steps of 1/60 s:
// it lasts 0.2 s of game time (reached within the 0.00001 of script
// comparisons), twice as long at half speed, and not at all
// less while the game is paused.
#include <gtest/gtest.h>

#include "tests/game/bosses/FixedStepGame.h"

namespace boss_test {
namespace {

class DamagePauseTest : public FixedStepGame {
protected:
    void SetUp() override
    {
        PlayingGame::SetUp();
        StartFixed();
        EnterPlayRoom();
    }

    // Frames until no marker is left, and the game time they counted.
    int FramesToEnd(double* gameTime)
    {
        *gameTime = 0;
        for (int frames = 1; frames <= 1000; ++frames) {
            Frame();
            *gameTime += Global(gv::dt);
            if (!Exists(obj::o_DamagePause))
                return frames;
        }
        return -1;
    }
};

TEST_F(DamagePauseTest, LastsTwoTenthsOfGameTime)
{
    const struct {
        double modifier;
        int frames;
    } cases[] = {{1, 12}, {0.5, 24}};
    for (const auto& c : cases) {
        game::SetGlobal(gv::dtModifier, c.modifier);
        Frame();
        Create(obj::o_DamagePause);
        double gameTime = 0;
        EXPECT_EQ(FramesToEnd(&gameTime), c.frames) << c.modifier;
        EXPECT_GE(gameTime, 0.2 - 1e-5);
        EXPECT_LT(gameTime - Global(gv::dt), 0.2 - 1e-5) << "gone in the step its time ran out";
    }
}

TEST_F(DamagePauseTest, HoldsWhileTheGameIsPausedAndTheLaterMarkerLasts)
{
    game::SetGlobal(gv::pause, 1);
    Create(obj::o_DamagePause);
    Frames(60);
    EXPECT_TRUE(Exists(obj::o_DamagePause)) << "no game time passes while paused";
    game::SetGlobal(gv::pause, 0);
    Frames(6);
    Create(obj::o_DamagePause);
    Frames(6);
    EXPECT_EQ(Count(obj::o_DamagePause), 1) << "the first one ran out";
    Frames(5);
    EXPECT_TRUE(Exists(obj::o_DamagePause));
    Frame();
    EXPECT_FALSE(Exists(obj::o_DamagePause));
}

}  // namespace
}  // namespace boss_test
