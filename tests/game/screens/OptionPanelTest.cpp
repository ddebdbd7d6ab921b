// The options panel on the built game: it slides down from a view height
// above in 0.35 s, its switches and button column following it at 30 % and
// 50 % of the view's height (the column's second row empty), is drawn black
// with the white credit line, and takes its buttons with it when it goes.
#include <gtest/gtest.h>

#include "game/effects/Viewport.h"
#include "tests/game/screens/EndingRun.h"

GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(sprite_get_width)
GAME_BUILTIN_VARIABLE(depth)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

namespace ending_test {
namespace {

class OptionPanelTest : public EndingRun {
protected:
    void SetUp() override
    {
        EndingRun::SetUp();
        Start();
        GoTo(rm::endless);
        Frames(60);  // past the room's opening wipe
        height_ = Answer(kwl_Script_get_screen_bottom) - Answer(kwl_Script_get_screen_top);
        middle_ = (Answer(kwl_Script_get_screen_right) - Answer(kwl_Script_get_screen_left)) / 2;
    }

    // Each button's place against the panel's top.
    void ExpectButtonsAt(CInstance* panel)
    {
        const double top = Real(panel, bv::y);
        const double column = middle_ - game::Call(bi::sprite_get_width, nullptr, nullptr, {spr::spr_084}).Real() / 2;
        const struct {
            const CodeVariableRef* slot;
            double x, below;
        } buttons[] = {
            {&gv::mMusicButton, middle_ + 30 - 16, 0.3 * height_},
            {&gv::mVolumeButton, middle_ - 30 - 16, 0.3 * height_},
            {&gv::mFeedbackButton, column, 0.5 * height_},
            {&gv::mTwitterButton, column, 0.5 * height_ + 2 * 38},
            {&gv::mLanguageButton, column, 0.5 * height_ + 3 * 38},
        };
        for (const auto& b : buttons) {
            const int32_t button = game::Get(panel, *b.slot).Int();
            EXPECT_EQ(game::GetOf(button, bv::x).Real(), b.x);
            EXPECT_NEAR(game::GetOf(button, bv::y).Real(), top + b.below, 1e-9);
            EXPECT_EQ(game::GetOf(button, bv::depth).Real(), -20001);
        }
    }

    double height_ = 0, middle_ = 0;
};

TEST_F(OptionPanelTest, SlidesInWithItsButtonsAndTakesThemAlong)
{
    CInstance* panel = Create(obj::o_OptionPanel);
    EXPECT_EQ(Real(panel, bv::y), -height_);
    EXPECT_EQ(Real(panel, gv::mHeight), height_);
    EXPECT_EQ(Real(panel, bv::depth), -20000);
    ExpectButtonsAt(panel);
    double slid = 0;
    for (int i = 0; i < 5; ++i) {
        Frame();
        slid += Step();
    }
    EXPECT_GT(Real(panel, bv::y), -height_);
    EXPECT_LT(Real(panel, bv::y), 0);
    ExpectButtonsAt(panel);
    for (int i = 0; i < 60 && Real(panel, bv::y) != 0; ++i) {
        Frame();
        slid += Step();
    }
    EXPECT_EQ(Real(panel, bv::y), 0);
    EXPECT_NEAR(slid, 0.35, 1.5 * Step());
    ExpectButtonsAt(panel);

    Grab();
    const double cx = Answer(kwl_Script_get_screencenter_x);
    // Between the switches and the column.
    EXPECT_EQ(CountOf({0, 0, 0}, cx - 200, 125, cx + 200, 150, 0), 401 * 26) << "the black sheet";
    EXPECT_GE(CountOf({255, 255, 255}, cx - 100, 0.12 * height_, cx + 100, 0.12 * height_ + 40), 20)
        << "the credit line";

    const int buttons = Count(obj::o_MusicButton) + Count(obj::o_VolumeButton) + Count(obj::o_FeedbackButton) +
                        Count(obj::o_TwitterButton) + Count(obj::o_LanguageButton);
    game::Call(bi::instance_destroy, nullptr, nullptr, {obj::o_OptionPanel});
    const int left = Count(obj::o_MusicButton) + Count(obj::o_VolumeButton) + Count(obj::o_FeedbackButton) +
                     Count(obj::o_TwitterButton) + Count(obj::o_LanguageButton);
    EXPECT_EQ(buttons - left, 5);
}

}  // namespace
}  // namespace ending_test
