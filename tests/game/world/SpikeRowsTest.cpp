// The flashes of the built game's spikes: the ceiling row's flash fades by
// 2 a second and stops at 0, a spike tile's by 4 a second without a floor,
// and neither fades while the game is paused.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/game/world/TileRowGame.h"

namespace tile_row_test {
namespace {

class SpikeRowsTest : public TileRowGame {
protected:
    void SetUp() override
    {
        TileRowGame::SetUp();
        Start();
        GoTo(rm::game);
    }
};

TEST_F(SpikeRowsTest, FlashesFadeWithGameTime)
{
    CInstance* ceiling = Make(obj::o_SpikeDown, 284, 0);
    CInstance* tile = Make(obj::o_SpikeTileL, 100, 200);
    EXPECT_EQ(Real(ceiling, gv::mFlashAlpha), 0);
    EXPECT_EQ(Real(tile, gv::mFlashAlpha), 0);
    game::Set(ceiling, gv::mFlashAlpha, 0.5);
    game::Set(tile, gv::mFlashAlpha, 0.75);
    game::SetGlobal(gv::pause, 1);
    Frame();
    EXPECT_EQ(Real(ceiling, gv::mFlashAlpha), 0.5);
    EXPECT_EQ(Real(tile, gv::mFlashAlpha), 0.75);
    game::SetGlobal(gv::pause, 0);

    double row = 0.5, own = 0.75;
    for (int step = 0; step < 2000 && own > -0.25; ++step) {
        Frame();
        row = std::max(0.0, row - 2 * Dt());
        own -= 4 * Dt();
        ASSERT_NEAR(Real(ceiling, gv::mFlashAlpha), row, 1e-12) << step;
        ASSERT_NEAR(Real(tile, gv::mFlashAlpha), own, 1e-12) << step;
    }
    EXPECT_EQ(Real(ceiling, gv::mFlashAlpha), 0);
    EXPECT_LT(Real(tile, gv::mFlashAlpha), -0.25 + 1e-12);
}

}  // namespace
}  // namespace tile_row_test
