// What the ending, the credits and the tips look like on the built game:
// never a black screen, and the texts in their colours where the layout
// puts them: the first closing line in the prompt colours at y 50, the
// credits in grey over the white, the tips' grey text 84.5 pixels below
// the picture, the wrapping tip on two rows.
#include <gtest/gtest.h>

#include <vector>

#include "game/effects/Viewport.h"
#include "tests/game/common/UndrawnFrames.h"
#include "tests/game/screens/EndingRun.h"

GAME_BUILTIN(instance_destroy)
GAME_BUILTIN_VARIABLE(image_alpha)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

namespace ending_test {
namespace {

class EndingPicturesTest : public EndingRun {
protected:
    // At least `pixels` of the view are drawn in something other than
    // black (the rooms have no backdrop of their own).
    void ExpectNotBlack(int pixels)
    {
        const double left = Answer(kwl_Script_get_screen_left), top = Answer(kwl_Script_get_screen_top);
        const double right = Answer(kwl_Script_get_screen_right) - 1, bottom = Answer(kwl_Script_get_screen_bottom) - 1;
        EXPECT_GE(Lit(left, top, right, bottom), pixels);
    }

    // The 180 x 320 play area.
    static constexpr int kPlayArea = 180 * 320;
};

TEST_F(EndingPicturesTest, FirstClosingLineInThePromptColours)
{
    Start();
    GoTo(rm::ending);
    // No coins of the room's own shower across the lines.
    game::Call(bi::instance_destroy, nullptr, nullptr, {obj::o_FallingCoinSpawner});
    Frames(30);
    Grab();
    ExpectNotBlack(kPlayArea * 9 / 10);  // the opening white, still strong
    // The rest of the white's fade is not looked at: the landing comes in
    // the next steps, the line 2 s after it.
    game::Set(First(obj::o_WhiteScreenIn), bv::image_alpha, 0.01);
    {
        const game_test::UndrawnFrames undrawn;  // the wait for the line is not looked at
        for (int i = 0; i < 1200 && !Exists(obj::o_EndingText1); ++i)
            Frame();
    }
    ASSERT_TRUE(Exists(obj::o_EndingText1));
    CInstance* line = First(obj::o_EndingText1);
    for (int i = 0; i < 90 && Real(line, gv::mState) == 0; ++i)
        Frame();
    ASSERT_EQ(Real(line, gv::mState), 1) << "faded in, holding";
    Grab();
    const double cx = Answer(kwl_Script_get_screencenter_x);
    // "THE END?" at half size: the face 2 pixels over the shadow at y 50.
    EXPECT_GE(CountOf({255, 236, 117}, cx - 40, 46, cx + 40, 58), 10);
    EXPECT_GE(CountOf({187, 63, 8}, cx - 40, 48, cx + 40, 60), 3);
    EXPECT_EQ(CountOf({255, 236, 117}, cx - 40, 64, cx + 40, 76), 0) << "nothing where the second line will be";
}

TEST_F(EndingPicturesTest, CreditsInGreyOverTheWhite)
{
    Start();
    WriteCredits("CREDITS\nTHE TEAM\n");
    GoTo(rm::ending);
    game::Call(bi::instance_destroy, nullptr, nullptr, {obj::o_WhiteScreenIn});
    game::Set(Create(obj::o_WhiteScreenOut), bv::image_alpha, 0.999);
    Frame();
    CInstance* credits = First(obj::o_Credits);
    ASSERT_NE(credits, nullptr);
    game::Set(credits, bv::y, 120);
    Frame();
    Grab();
    ExpectNotBlack(kPlayArea * 9 / 10);
    const double cx = Answer(kwl_Script_get_screencenter_x), y = Real(credits, bv::y);
    // The rows drawn in the grey, from the first line's top down.
    const Rgb grey = {100, 100, 100};
    std::vector<int> rows;
    for (int dy = -2; dy < 60; ++dy)
        if (CountOf(grey, cx - 60, y + dy, cx + 60, y + dy) > 0)
            rows.push_back(dy);
    ASSERT_FALSE(rows.empty());
    EXPECT_GE(CountOf(grey, cx - 60, y, cx + 60, y + 24), 10) << "the heading";
    EXPECT_LE(rows.front(), 8) << "the heading starts at the credits' y";
    size_t gap = 1;
    while (gap < rows.size() && rows[gap] == rows[gap - 1] + 1)
        ++gap;
    ASSERT_LT(gap, rows.size()) << "two lines";
    EXPECT_EQ(rows[gap] - rows.front(), 32) << "the next line 32 pixels lower";
    const Rgb white = At(cx, y + 100);
    EXPECT_GE(white.r + white.g + white.b, 3 * 250);
}

TEST_F(EndingPicturesTest, TipsShowThePictureAndGreyText)
{
    const struct {
        int room, tip;
        bool twoRows;
    } cases[] = {{rm::tutorial, obj::o_Tutorial, false}, {rm::wrappingtutorial, obj::o_WrappingTutorial, true}};
    Start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.room);
        GoTo(c.room);
        PastOpeningWipe();
        CInstance* tip = First(c.tip);
        ASSERT_NE(tip, nullptr);
        Grab();
        ExpectNotBlack(2000);  // the picture alone is a 120 x 64 diamond
        const double tx = Real(tip, bv::x), ty = Real(tip, bv::y);
        const Rgb picture = At(tx, ty);
        EXPECT_GT(picture.r + picture.g + picture.b, 60) << "the picture";
        EXPECT_GE(CountOf({200, 200, 200}, tx - 200, ty + 84, tx + 200, ty + 98), 10) << "the first row";
        const int second = CountOf({200, 200, 200}, tx - 200, ty + 101, tx + 200, ty + 113);
        if (c.twoRows)
            EXPECT_GE(second, 10);
        else
            EXPECT_EQ(second, 0);
    }
}

}  // namespace
}  // namespace ending_test
