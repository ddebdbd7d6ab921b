// The menus' spike borders on the built game: each starts outside the
// screen, slides in after 0.75 s over 0.35 s, and scrolls 15 px a second of
// game time with its offset kept within one tile.
#include <gtest/gtest.h>

#include <vector>

#include "tests/game/effects/EffectRoom.h"

GAME_BUILTIN_VARIABLE(depth)
GAME_BUILTIN_VARIABLE(sprite_index)

namespace spike_borders_test {
namespace {

using SpikeBordersTest = effect_room::EffectRoom;

TEST_F(SpikeBordersTest, BordersStartOutsideSlideInAndCreepAlongTheirEdge)
{
    struct Case {
        int object;
        double depth, start;
        int sprite;  // -1: none of its own (the bottom row tiles sprite 391)
        const CodeVariableRef& scroll;
    };
    const Case cases[] = {
        {obj::o_SpikyBG, 10, 100, -1, gv::mOffsetX},
        {obj::o_VerticalSpikyLeftBG, 20, 200, spr::spr_392, gv::mOffsetY},
        {obj::o_VerticalSpikyRightBG, 20, 200, spr::spr_393, gv::mOffsetY},
    };
    std::vector<CInstance*> borders;
    for (const Case& c : cases) {
        CInstance* border = Put(c.object, 0, 0);
        EXPECT_EQ(Real(border, gv::mOffset), c.start);
        EXPECT_EQ(Real(border, bv::depth), c.depth);
        EXPECT_EQ(Real(border, bv::sprite_index), c.sprite);
        borders.push_back(border);
    }
    // Steps of 1/60 s: still out after 0.75 s, in after 1.1 s.
    Frames(45);
    for (CInstance* border : borders)
        EXPECT_GT(Real(border, gv::mOffset), 99);
    Frames(15);
    for (size_t i = 0; i < borders.size(); ++i)
        EXPECT_NEAR(Real(borders[i], cases[i].scroll), -15, 0.01) << "a second, no wrap yet";
    Frames(60);
    for (size_t i = 0; i < borders.size(); ++i) {
        EXPECT_EQ(Real(borders[i], gv::mOffset), 0);
        EXPECT_NEAR(Real(borders[i], cases[i].scroll), -30 + 16, 0.01) << "one 16-px tile wrapped";
    }
}

TEST_F(SpikeBordersTest, AnOffsetOfExactlyOneTileWrapsInTheSameDraw)
{
    HoldTime(0);
    CInstance* border = Put(obj::o_SpikyBG, 0, 0);
    game::Set(border, gv::mOffsetX, -16);
    Frame();
    EXPECT_EQ(Real(border, gv::mOffsetX), 0);
}

}  // namespace
}  // namespace spike_borders_test
