// The play room's background stages through the built game: a dark veil
// covers the view over half a second whenever the overall score passes
// 200, 500 and 875, the "Background" layer takes the stage's picture while
// covered, and the veil lifts over a second.
#include <gtest/gtest.h>

#include "tests/game/effects/EffectsGame.h"

GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(layer_background_get_id)
GAME_BUILTIN(layer_background_get_sprite)
GAME_BUILTIN(layer_get_id)
GAME_BUILTIN_VARIABLE(depth)
GAME_BUILTIN_VARIABLE(image_alpha)

namespace background_stages_test {
namespace {

using effects_test::Blend;
using effects_test::EffectsGame;
using effects_test::Near;
using effects_test::Rgb;

class BackgroundStagesTest : public EffectsGame {
protected:
    void SetUp() override
    {
        EffectsGame::SetUp();
        StartFixed();
        CInstance* globals = First(obj::o_GlobalVars);
        game::Set(globals, gv::selectedLevelIndex, 1);
        game::Set(globals, gv::isEndless, false);
        game::Set(globals, gv::scrollSpeedModifier, 1);
        Enter(rm::game);
        // Only the score is left of the run: nothing moves or ends it.
        for (const int object : {obj::o_PlatformSpawner, obj::o_Scrollables, obj::o_Player, obj::o_SpikeDown,
                                 obj::o_SpikeUp, obj::o_DistanceCounter})
            game::Call(bi::instance_destroy, nullptr, nullptr, {object, false});
        manager_ = First(obj::o_BackgroundManager);
        ASSERT_NE(manager_, nullptr) << "the play room places its manager";
        ASSERT_NE(First(obj::o_GameLogic), nullptr);
        Score(0);
    }

    static void Score(double score)
    {
        game::SetOf(obj::o_GameLogic, gv::playerScore, score);
        game::SetOf(obj::o_GameLogic, gv::destroyedBossShells, 0);
    }
    static double Background()
    {
        const game::Value layer = game::Call(bi::layer_get_id, nullptr, nullptr, {"Background"});
        const game::Value element = game::Call(bi::layer_background_get_id, nullptr, nullptr, {layer});
        return game::Call(bi::layer_background_get_sprite, nullptr, nullptr, {element}).Real();
    }
    double Veil() const { return Real(manager_, bv::image_alpha); }
    // Steps until the veil has covered the view and lifted again.
    void PassVeil() { Frames(int((0.5 + 1) / Step()) + 3); }

    CInstance* manager_ = nullptr;
};

TEST_F(BackgroundStagesTest, EachThresholdPassedDarkensSwapsTheStageAndLightensAgain)
{
    EXPECT_EQ(Real(manager_, bv::depth), 10);
    EXPECT_EQ(Real(manager_, gv::mColor), 657930);
    const double first = Background();
    Score(200);
    Frame();
    EXPECT_EQ(Real(manager_, gv::mState), 0) << "exactly 200 is not over it";
    EXPECT_EQ(Veil(), 0);

    Score(201);
    Frame();
    EXPECT_EQ(Real(manager_, gv::mState), 1);
    double last = Veil();
    int steps = 1;
    while (Background() == first && steps < 60) {
        EXPECT_GE(Veil(), last) << "the veil only darkens until the swap";
        last = Veil();
        Frame();
        ++steps;
    }
    EXPECT_EQ(Background(), spr::spr_141);
    EXPECT_NEAR(steps * Step(), 0.5, 3 * Step());
    PassVeil();
    EXPECT_EQ(Veil(), 0);

    // A jump past two thresholds: one stage a step.
    Score(900);
    Frame();
    EXPECT_EQ(Real(manager_, gv::mState), 2);
    Frame();
    EXPECT_EQ(Real(manager_, gv::mState), 3);
    PassVeil();
    EXPECT_EQ(Background(), spr::spr_143);
    Score(5000);
    Frame();
    EXPECT_EQ(Real(manager_, gv::mState), 3) << "no stage after the third";
}

TEST_F(BackgroundStagesTest, TheVeilDarkensTheWholeViewWhileTheStageChanges)
{
    // Beside the play column, on a row the screen filter leaves alone; the
    // room's letterbox, which closes the view there, is taken away.
    game::Call(bi::instance_destroy, nullptr, nullptr, {obj::o_Letterbox});
    Frame();
    ReadFrame();
    const Rgb before = At(100, 201);
    Score(201);
    do
        Frame();
    while (Veil() < 0.5);
    ReadFrame();
    EXPECT_PRED3(Near, At(100, 201), Blend({10, 10, 10}, before, Veil()), 3);
    PassVeil();
    ReadFrame();
    EXPECT_PRED3(Near, At(100, 201), effects_test::Channels(0x5A4632), 2) << "the first stage's picture";
}

}  // namespace
}  // namespace background_stages_test
