// The screens as the built game draws them, read back from the frame: none
// is black, and the texts the screens name show in their colours where the
// screens put them: the title's version line once the title shows, the
// instructions' "get_ready", the hall of fame's caption, the consent
// heading (its wrapped lines apart) and the consent band reaching the
// view's right edge wherever the view stands.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "tests/game/screens/ScreenGame.h"

GAME_BUILTIN(camera_set_view_pos)
GAME_BUILTIN(draw_clear)
GAME_BUILTIN(draw_set_font)
GAME_BUILTIN(event_perform)
GAME_BUILTIN(surface_create)
GAME_BUILTIN(surface_exists)
GAME_BUILTIN(surface_free)
GAME_BUILTIN(surface_getpixel)
GAME_BUILTIN(surface_reset_target)
GAME_BUILTIN(surface_set_target)
GAME_BUILTIN(ds_map_replace)
GAME_BUILTIN(string_height)
GAME_BUILTIN_VARIABLE(mTexts)
GAME_BUILTIN_VARIABLE(view_camera)

namespace screens_test {
namespace {

constexpr int kConsentRoom = 14;  // outside the room order, no generated name

class ScreenPicturesTest : public ScreenGame {
protected:
    void SetUp() override
    {
        ScreenGame::SetUp();
        StartFixed();
    }

    // Pixels of the box for which `match` holds.
    int Matching(int left, int top, int right, int bottom, const std::function<bool(Rgb)>& match) const
    {
        int count = 0;
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x)
                count += match(At(x, y));
        return count;
    }
    int Greys(int left, int top, int right, int bottom, int from, int to) const
    {
        return Matching(left, top, right, bottom, [&](Rgb p) {
            return std::abs(p.r - p.g) < 8 && std::abs(p.g - p.b) < 8 && p.r >= from && p.r <= to;
        });
    }
    // The caption face (255, 236, 117) and its dimmed look (205, 186, 67).
    int Yellows(int left, int top, int right, int bottom) const
    {
        return Matching(left, top, right, bottom,
                        [](Rgb p) { return p.r > 190 && p.g > 170 && p.b < 140 && p.r - p.b > 100; });
    }
    int WholeLit() const { return Lit(0, 0, 569 - 1, 320 - 1); }
    int LitOtherThan(Rgb colour) const
    {
        return Matching(0, 0, 568, 319, [&](Rgb p) { return p.r != colour.r || p.g != colour.g || p.b != colour.b; });
    }

    // The instance's Draw GUI event alone, drawn over black into a
    // surface of the GUI layer's size.
    void GuiOf(CInstance* instance)
    {
        if (surface_ >= 0)
            game::Call(bi::surface_free, nullptr, nullptr, {surface_});
        surface_ = game::Call(bi::surface_create, nullptr, nullptr, {569, 320}).Int();
        ASSERT_GE(surface_, 0);
        ASSERT_TRUE(game::Call(bi::surface_exists, nullptr, nullptr, {surface_}).Bool());
        game::Call(bi::surface_set_target, nullptr, nullptr, {surface_});
        game::Call(bi::draw_clear, nullptr, nullptr, {0});
        game::Call(bi::event_perform, instance, instance, {8, 64});
        game::Call(bi::surface_reset_target, nullptr, nullptr);
    }
    // Greys between 100 and 200 (the line's 160 and its edges) in the
    // box of the surface.
    int GuiGreys(int left, int top, int right, int bottom) const
    {
        int count = 0;
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x) {
                const int c = game::Call(bi::surface_getpixel, nullptr, nullptr, {surface_, x, y}).Int();
                const int r = c & 255, g = (c >> 8) & 255, b = (c >> 16) & 255;
                count += r == g && g == b && r >= 100 && r <= 200;
            }
        return count;
    }

    int surface_ = -1;
};

TEST_F(ScreenPicturesTest, SplashShowsTheLogoInTheMiddle)
{
    GoTo(rm::splash);
    Frames(2);
    Grab();
    EXPECT_GT(WholeLit(), 10000);
    // The logo (248, 184, 48) at 1.25 times its size around (284, 140).
    EXPECT_EQ(CountOf({248, 184, 48}, 284, 140, 284, 140), 1);
    EXPECT_EQ(CountOf({248, 184, 48}, 284 + 90, 140, 284 + 90, 140), 1) << "80 px wide scaled is 100";
}

TEST_F(ScreenPicturesTest, IntroDrawsItsBackdropThroughTheShader)
{
    GoTo(rm::intro);
    Frames(70);
    Grab();
    EXPECT_GT(WholeLit(), 569 * 320 * 9 / 10);
    // The backdrop's own blue, banded by the shader: never its neighbours
    // on the texture page, never white.
    const Rgb sky = At(20, 20);
    EXPECT_GT(sky.b, sky.r);
    EXPECT_LT(sky.r + sky.g + sky.b, 3 * 200);
}

TEST_F(ScreenPicturesTest, TitleShowsItsVersionLineOnlyOnceTheTitleShows)
{
    EnterTitle();
    CInstance* title = First(obj::o_Title);
    Frames(5);
    Grab();
    EXPECT_GT(WholeLit(), 10000) << "the dark grey backdrop";
    EXPECT_NEAR(CountOf({20, 20, 20}, 0, 0, 568, 319), 569 * 320 - LitOtherThan({20, 20, 20}), 40)
        << "only the backdrop and the play button, but for the soft dark rim of the first letter coming in";
    GuiOf(title);
    EXPECT_EQ(GuiGreys(0, 0, 60, 20), 0) << "no lines before the flash";
    Frames(40);
    ASSERT_EQ(Real(title, gv::mMusicPlayed), 1);
    Grab();
    EXPECT_EQ(CountOf({20, 20, 20}, 0, 0, 568, 319), 0) << "the backdrop is gone";
    EXPECT_GT(CountOf({24, 56, 88}, 0, 0, 568, 319), 10000) << "the room's own background";
    // The GUI layer is not part of the frame's picture: the title's Draw
    // GUI event drawn alone into a surface of the GUI's size.
    GuiOf(title);
    // "v1.0.0.0" in grey 160 at (5, 5), scale 0.4 (GUI and room match).
    EXPECT_GT(GuiGreys(5, 5, 45, 14), 10);
    EXPECT_EQ(GuiGreys(60, 5, 120, 14), 0) << "nothing else on that line";
    EXPECT_GT(GuiGreys(5, 305, 150, 315), 10) << "the notice at the bottom";
}

TEST_F(ScreenPicturesTest, InstructionsShowGetReadyUnderThePicture)
{
    GoTo(rm::instructions);
    Frames(50);
    Grab();
    EXPECT_GT(WholeLit(), 1000);
    // Caption at y 145 + 45, English at 0.65, grey 200 or 150 over its shadow.
    EXPECT_GT(Greys(230, 186, 340, 200, 140, 210), 20);
    EXPECT_EQ(Greys(230, 150, 340, 175, 140, 210), 0);
}

TEST_F(ScreenPicturesTest, HallOfFameShowsItsCaptionAfterItArrives)
{
    GoTo(rm::halloffame);
    Frames(30);
    Grab();
    EXPECT_EQ(Yellows(200, 130, 370, 190), 0) << "before it bounces in";
    Frames(40);
    Grab();
    EXPECT_GT(Yellows(200, 140, 370, 190), 40);
}

TEST_F(ScreenPicturesTest, ConsentHeadingAndBand)
{
    GoTo(kConsentRoom);
    Frames(40);
    Grab();
    EXPECT_GT(WholeLit(), 10000);
    EXPECT_GT(Yellows(200, 18, 370, 40), 40) << "the heading at y 20";
    // The band over the room's colour (24, 40, 64) at alpha 0.5.
    EXPECT_EQ(CountOf({12, 20, 32}, 560, 240, 560, 240), 1);
    EXPECT_EQ(CountOf({24, 40, 64}, 560, 220, 560, 220), 1) << "above it the room";

    // With the view moved right the band still reaches its right edge.
    const game::Value camera = game::Get(First(obj::o_SaveData), bv::view_camera, 0);
    game::Call(bi::camera_set_view_pos, nullptr, nullptr, {camera, 100, 0});
    Frame();
    Grab();
    EXPECT_EQ(CountOf({12, 20, 32}, 560, 240, 560, 240), 1);
}

TEST_F(ScreenPicturesTest, AWrappedConsentHeadingKeepsItsLinesApart)
{
    game::Call(bi::ds_map_replace, nullptr, nullptr,
               {game::GetOf(obj::o_TextManager, bv::mTexts), "agreement", "PLEASE READ THIS BEFORE YOU PLAY"});
    game::Call(bi::draw_set_font, nullptr, nullptr, {fnt::fnt_menu});
    const int line = game::Call(bi::string_height, nullptr, nullptr, {"M"}).Int();
    GoTo(kConsentRoom);
    Frames(40);
    Grab();
    EXPECT_GT(Yellows(200, 18 + line + 2, 370, 20 + 2 * line), 40) << "the second line below the first";
}

}  // namespace
}  // namespace screens_test
