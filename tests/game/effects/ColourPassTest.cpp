// The death's colour pass through the built game: the picture through the
// game surface and shader 0 is the picture as drawn while the offsets are
// 0, greys and darkens within -1 and -0.25, comes back whole, and the
// arrangement gives view 0 its port back whenever it goes.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/game/effects/EffectsGame.h"

GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(view_get_surface_id)

namespace colour_pass_test {
namespace {

using effects_test::EffectsGame;
using effects_test::Near;
using effects_test::Rgb;

// Points of the test room that stay still: a letterbox bar, a strip, the
// gradient band, the play column's middle; on rows the filter leaves alone.
struct Point {
    int x, y;
};
constexpr Point kStill[] = {{10, 301}, {195, 301}, {284, 1}, {100, 201}};

class ColourPassTest : public EffectsGame {
protected:
    void SetUp() override
    {
        EffectsGame::SetUp();
        StartFixed();
        Enter(rm::temp);
        Frame();
    }

    static double ViewSurface() { return game::Call(bi::view_get_surface_id, nullptr, nullptr, {0}).Real(); }
    static void Destroy(int object) { game::Call(bi::instance_destroy, nullptr, nullptr, {object}); }
    // Game surface and pass, as the player's death makes them (the test
    // room has its pass already), bound after two frames and drawn into
    // after a third.
    CInstance* StartPass()
    {
        Create(obj::o_GfxPreprocessing);
        CInstance* pass = First(obj::o_GfxPostprocessing);
        if (pass == nullptr)
            pass = Create(obj::o_GfxPostprocessing);
        Frames(3);
        return pass;
    }
};

TEST_F(ColourPassTest, ThePictureIsUntouchedAtZeroThenGreysWithinItsBoundsAndComesBackWhole)
{
    ReadFrame();
    std::vector<Rgb> drawn;
    for (const Point& p : kStill)
        drawn.push_back(At(p.x, p.y));

    CInstance* pass = StartPass();
    CInstance* holder = First(obj::o_GfxPreprocessing);
    EXPECT_EQ(ViewSurface(), Real(holder, gv::mSurface)) << "view 0 draws into the game surface";
    ReadFrame();
    for (size_t i = 0; i < drawn.size(); ++i)
        EXPECT_PRED3(Near, At(kStill[i].x, kStill[i].y), drawn[i], 0) << i << ": shader 0 at offsets 0";

    Create(obj::o_DoDesaturation);
    double lowestSaturation = 0, lowestValue = 0;
    for (int i = 0; i < 80; ++i) {
        Frame();
        lowestSaturation = std::min(lowestSaturation, Real(pass, gv::mSaturationOffsetAmt));
        lowestValue = std::min(lowestValue, Real(pass, gv::mValueOffsetAmt));
    }
    EXPECT_EQ(lowestSaturation, -1);
    EXPECT_EQ(lowestValue, -0.25);
    ReadFrame();
    for (size_t i = 0; i < drawn.size(); ++i) {
        const Rgb grey = At(kStill[i].x, kStill[i].y);
        EXPECT_LE(std::max({grey.r, grey.g, grey.b}) - std::min({grey.r, grey.g, grey.b}), 1) << i;
        const int brightest = std::max({drawn[i].r, drawn[i].g, drawn[i].b});
        EXPECT_NEAR(grey.r, std::max(0, brightest - 64), 2) << i << ": a quarter darker";
    }

    Create(obj::o_DoResaturation);
    EXPECT_FALSE(Exists(obj::o_DoDesaturation));
    Frames(int(1 / Step()) + 2);
    EXPECT_FALSE(Exists(obj::o_GfxPostprocessing));
    EXPECT_FALSE(Exists(obj::o_GfxPreprocessing));
    EXPECT_FALSE(Exists(obj::o_DoResaturation));
    Frame();
    ReadFrame();
    for (size_t i = 0; i < drawn.size(); ++i)
        EXPECT_PRED3(Near, At(kStill[i].x, kStill[i].y), drawn[i], 1) << i;
}

// A game surface that goes gives view 0 its port back: a surface made
// later under the same id would otherwise receive the room's picture.
TEST_F(ColourPassTest, ViewZeroGetsItsPortBackWhenTheGameSurfaceGoesOrTheRoomEnds)
{
    StartPass();
    ASSERT_GE(ViewSurface(), 0);
    Destroy(obj::o_GfxPreprocessing);
    EXPECT_EQ(ViewSurface(), -1);

    StartPass();
    ASSERT_GE(ViewSurface(), 0);
    GoTo(rm::instructions);
    EXPECT_FALSE(Exists(obj::o_GfxPreprocessing));
    EXPECT_EQ(ViewSurface(), -1);
}

TEST_F(ColourPassTest, AResaturationWithoutAPassChangesNothingAndStays)
{
    GoTo(rm::halloffame);
    ASSERT_FALSE(Exists(obj::o_GfxPostprocessing));
    Create(obj::o_DoResaturation);
    Frames(90);
    EXPECT_TRUE(Exists(obj::o_DoResaturation));
}

}  // namespace
}  // namespace colour_pass_test
