// The coin label's depth on the built game: -101 when made over the screen
// gradient, 0 otherwise; on the GUI layer it moves just above the
// post-processing pass, and without that pass it keeps its depth.
#include <gtest/gtest.h>

#include "tests/game/common/PlayingGame.h"

GAME_BUILTIN(instance_destroy)
GAME_BUILTIN_VARIABLE(depth)

namespace player_test {
namespace {

class CoinLabelTest : public game_test::PlayingGame {
protected:
    void SetUp() override
    {
        PlayingGame::SetUp();
        Start();
        AddEnglishTexts();
        GoTo(rm::charselect);
    }
};

TEST_F(CoinLabelTest, TheLabelGoesInFrontOfTheScreenGradient)
{
    // The room lays its own gradient: without it first.
    game::Call(bi::instance_destroy, nullptr, nullptr, {obj::o_ScreenGradientFilter});
    ASSERT_EQ(First(obj::o_ScreenGradientFilter), nullptr);
    EXPECT_EQ(Real(Create(obj::o_CoinLabel), bv::depth), 0);
    Create(obj::o_ScreenGradientFilter);
    CInstance* label = Create(obj::o_CoinLabel);
    EXPECT_EQ(Real(label, bv::depth), -101);
    EXPECT_EQ(Text(label, gv::mCaption), "COINS");
}

TEST_F(CoinLabelTest, AGuiLabelSitsAboveThePostProcessingPassOrKeepsItsDepth)
{
    const struct {
        bool pass;
        double depth;
    } cases[] = {{false, 7}, {true, 48}};
    for (const auto& c : cases) {
        GoTo(rm::charselect);
        CInstance* label = Create(obj::o_CoinLabel);
        game::Set(label, gv::mDrawGUI, true);
        game::Set(label, bv::depth, 7);
        if (c.pass)
            game::Set(Create(obj::o_GfxPostprocessing), bv::depth, 50);
        Frame();
        Frame();
        EXPECT_EQ(Real(label, bv::depth), c.depth) << c.pass;
    }
}

}  // namespace
}  // namespace player_test
