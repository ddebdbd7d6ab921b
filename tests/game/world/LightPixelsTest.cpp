// The lighting shader as the game draws through it: a lit sprite (the goal
// flag) keeps 0.8 of its colour far from every light and brightens near the
// nearest coin or burning orb and the latest hit's flash, by
// (0.5 + 0.25 x strength) x clamp(1 - d / 160, 0, 1) for each, d measured
// in room pixels from the pixel's centre, each channel at most full; the
// light stays where the room has it when the camera moves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

#include "runner/core/MemoryManager.h"
#include "runner/graphics/Screenshot.h"
#include "tests/game/world/TileRowGame.h"

GAME_BUILTIN(instance_destroy)
GAME_BUILTIN_VARIABLE(sprite_index)
GAME_BUILTIN_VARIABLE(visible)

namespace tile_row_test {
namespace {

constexpr double kFar = -100000;
// s_Flag's colour, inside its pennant (the pole and the rims are darker);
// drawn with its origin at the bottom middle of 12 x 24: the pole at the
// left, the pennant over the top half.
constexpr int kFlagColour[3] = {0x20, 0xC0, 0x20};
constexpr double kFlagX = 100, kFlagY = 200;
struct Spot {
    int x, y;
};
constexpr Spot kSpots[] = {{99, 178}, {104, 178}, {98, 185}};
// Under the pennant, right of the pole: the flag's box, not the flag.
constexpr Spot kBesideThePole{102, 192};

struct Light {
    double x, y;
};

double Glow(Spot at, Light light, double strength)
{
    const double d = std::hypot(at.x + 0.5 - light.x, at.y + 0.5 - light.y);
    return (0.5 + 0.25 * strength) * std::clamp(1 - d / 160, 0.0, 1.0);
}

class LightPixelsTest : public TileRowGame {
protected:
    void SetUp() override
    {
        TileRowGame::SetUp();
        extraArgs_ = {"--fixed-step"};
        Start();
        Enter(rm::game);
        Clear(obj::o_Coin, false);
        Clear(obj::o_FireOrb, false);
        Clear(obj::o_HitFx, false);
        Make(obj::o_Flag, kFlagX, kFlagY);
    }

    // A light source that lights but is not drawn itself (nor its shadow),
    // so the flag's pixels are the flag's alone.
    CInstance* Source(int object, Light at)
    {
        CInstance* made = Make(object, at.x, at.y);
        game::Set(made, bv::visible, false);
        Clear(obj::o_Shadow, false);
        return made;
    }

    static std::vector<int> Channels(Spot at)
    {
        int32_t width = 0, height = 0;
        uint8_t* picture = Graphics_GrabScreen(&width, &height);
        std::vector<int> found{-1, -1, -1};
        if (picture != nullptr && at.x < width && at.y < height) {
            const uint8_t* p = picture + (size_t(at.y) * size_t(width) + size_t(at.x)) * 4;
            found = {p[2], p[1], p[0]};
        }
        MemoryManager_Free(picture);
        return found;
    }
};

TEST_F(LightPixelsTest, ALitSpriteIsItsColourTimesTheLightOfCoinOrbAndFlash)
{
    struct Case {
        const char* name;
        std::optional<Light> coin, orb;  // the orb burning, large (strength 2.1)
        Light flash;
        double viewY = 0;  // the camera's place; the flag shows that much higher
    };
    const Case cases[] = {
        {"no light near", Light{300, 40}, std::nullopt, {kFar, kFar}},
        {"a coin on it", Light{100, 188}, std::nullopt, {kFar, kFar}},
        {"a coin beside it", Light{40, 190}, std::nullopt, {kFar, kFar}},
        {"a burning orb beside it", std::nullopt, Light{140, 180}, {kFar, kFar}},
        {"the hit flash on it", std::nullopt, std::nullopt, {100, 188}},
        {"coin and flash", Light{60, 200}, std::nullopt, {150, 170}},
        {"a coin on it, the camera lower", Light{100, 188}, std::nullopt, {kFar, kFar}, 30},
    };
    CInstance* camera = First(obj::o_CameraMan);
    ASSERT_NE(camera, nullptr);
    // The flag stands beyond the play column, which the room's letterbox
    // closes: it is taken away.
    game::Call(bi::instance_destroy, nullptr, nullptr, {obj::o_Letterbox});
    for (const Case& c : cases) {
        if (c.coin)
            Source(obj::o_Coin, *c.coin);
        if (c.orb) {
            CInstance* orb = Source(obj::o_FireOrb, *c.orb);
            game::Set(orb, gv::mCastLight, true);
            game::Set(orb, bv::sprite_index, spr::spr_161);
        }
        game::SetOf(obj::o_GlobalVars, gv::flashPosX, c.flash.x);
        game::SetOf(obj::o_GlobalVars, gv::flashPosY, c.flash.y);
        game::Set(camera, gv::mPosY, c.viewY);
        Frame();
        for (const Spot& s : kSpots) {
            double light = 0.8 + Glow(s, c.flash, 1);
            if (c.coin)
                light += Glow(s, *c.coin, 0);
            if (c.orb)
                light += Glow(s, *c.orb, 2.1);
            const std::vector<int> drawn = Channels({s.x, s.y - int(c.viewY)});
            for (int i = 0; i < 3; ++i) {
                const double expected = std::min(kFlagColour[i] * light, 255.0);
                EXPECT_NEAR(drawn[size_t(i)], expected, 2)
                    << c.name << " at (" << s.x << ", " << s.y << ") channel " << i;
            }
        }
        const std::vector<int> beside = Channels({kBesideThePole.x, kBesideThePole.y - int(c.viewY)});
        EXPECT_LT(beside[1] - std::max(beside[0], beside[2]), 40) << c.name << ": the flag fills its box";
        Clear(obj::o_Coin, false);
        Clear(obj::o_FireOrb, false);
    }
}

}  // namespace
}  // namespace tile_row_test
