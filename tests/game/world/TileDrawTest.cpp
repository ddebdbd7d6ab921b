// The built game's picture: plain, fire and spike rows drawn where their
// tiles stand, told apart by colour (grey, red, dark red), over the room's
// ground, and the flag in green.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "runner/core/MemoryManager.h"
#include "runner/graphics/Screenshot.h"
#include "tests/game/world/TileRowGame.h"

namespace tile_row_test {
namespace {

struct Rgb {
    int r, g, b;
};

class TileDrawTest : public TileRowGame {
protected:
    void SetUp() override
    {
        TileRowGame::SetUp();
        Start();
        Enter(rm::game);
    }

    // The frame's pixels at the given places.
    static std::vector<Rgb> Pixels(const std::vector<std::pair<int, int>>& places)
    {
        int32_t width = 0, height = 0;
        uint8_t* picture = Graphics_GrabScreen(&width, &height);
        std::vector<Rgb> found;
        for (const auto& [px, py] : places) {
            Rgb p{-1, -1, -1};
            if (picture != nullptr && px >= 0 && py >= 0 && px < width && py < height) {
                const uint8_t* at = picture + (size_t(py) * size_t(width) + size_t(px)) * 4;
                p = {at[2], at[1], at[0]};
            }
            found.push_back(p);
        }
        MemoryManager_Free(picture);
        return found;
    }
};

TEST_F(TileDrawTest, RowsAreDrawnWhereTheirTilesStand)
{
    CInstance* plain = Make(obj::o_Platform, 0, 0);
    Make(obj::o_FirePlatform, 230, 200);
    Make(obj::o_SpikePlatform, 300, 250);
    CInstance* flag = Make(obj::o_Flag, 0, 0);
    game::Set(flag, gv::mPlatformRef, Id(plain));
    Place(plain, 250.4, 120.6);  // drawn at (250, 121)
    Frame();
    Frame();
    const std::vector<Rgb> p = Pixels({{252, 122},    // plain, left tile
                                      {301, 130},    // plain, right tile's last pixel
                                      {302, 125},    // right of the row
                                      {250, 119},    // above it
                                      {260, 205},    // fire, centre
                                      {305, 255},    // spike, left
                                      {276, 102}});  // the flag's pennant above the middle of the plain row
    const Rgb plainLeft = p[0], plainRight = p[1], beside = p[2], above = p[3], fire = p[4], spike = p[5],
              flagPixel = p[6];
    const auto grey = [](Rgb c) { return std::abs(c.r - c.g) < 8 && std::abs(c.g - c.b) < 8 && c.r > 60; };
    const auto red = [](Rgb c) { return c.r > c.g + 40 && c.r > c.b + 40; };
    EXPECT_TRUE(grey(plainLeft)) << plainLeft.r << " " << plainLeft.g << " " << plainLeft.b;
    EXPECT_TRUE(grey(plainRight)) << plainRight.r << " " << plainRight.g << " " << plainRight.b;
    EXPECT_FALSE(grey(beside) && beside.r == plainLeft.r) << beside.r << " " << beside.g << " " << beside.b;
    EXPECT_FALSE(grey(above) && above.r == plainLeft.r) << above.r << " " << above.g << " " << above.b;
    EXPECT_TRUE(red(fire)) << fire.r << " " << fire.g << " " << fire.b;
    EXPECT_TRUE(red(spike)) << spike.r << " " << spike.g << " " << spike.b;
    EXPECT_GT(fire.g, spike.g) << "fire tiles are orange beside the spike tiles";
    EXPECT_TRUE(flagPixel.g > flagPixel.r + 40 && flagPixel.g > flagPixel.b + 40)
        << flagPixel.r << " " << flagPixel.g << " " << flagPixel.b;
}

}  // namespace
}  // namespace tile_row_test
