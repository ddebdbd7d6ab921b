// The options panel on the built game: it slides down from a view height
// above in 0.35 s, its switches and button column following it at 30 % and
// 50 % of the view's height (the column's second row empty), is drawn black
// with the white credit line, and takes its buttons with it when it goes;
// the column's captions, drawn in the menu font at full size, stay on their
// buttons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/effects/Viewport.h"
#include "game/foundation/Text.h"
#include "tests/game/screens/EndingRun.h"

GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(sprite_get_height)
GAME_BUILTIN(sprite_get_width)
GAME_BUILTIN_VARIABLE(depth)
GAME_BUILTIN_VARIABLE(localeIndex)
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
        PastOpeningWipe();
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

namespace ending_test {
namespace {

// The credit line's two rows 24 pixels apart, or 70 % of that in the
// locales drawn small.
TEST_F(OptionPanelTest, CreditLineIsSmallerInTheNonLatinScripts)
{
    const struct {
        int localeIndex;  // into the text manager's codes
        double rowsApart;
    } cases[] = {{0, 24}, {3, 24}, {2, 24 * 0.7}, {10, 24 * 0.7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.localeIndex);
        game::Set(First(obj::o_TextManager), bv::localeIndex, c.localeIndex);
        game::Call(bi::instance_destroy, nullptr, nullptr, {obj::o_OptionPanel});
        CInstance* panel = Create(obj::o_OptionPanel);
        // Drawn where it comes to rest.
        for (int i = 0; i < 60 && Real(panel, bv::y) != 0; ++i)
            Frame();
        ASSERT_EQ(Real(panel, bv::y), 0);
        Grab();
        // The first lit row of each text row, in the band of the line.
        const double cx = Answer(kwl_Script_get_screencenter_x), top = 0.12 * height_;
        std::vector<int> lit;
        for (int dy = -4; dy < 56; ++dy)
            if (CountOf({255, 255, 255}, cx - 150, top + dy, cx + 150, top + dy, 40) > 0)
                lit.push_back(dy);
        ASSERT_FALSE(lit.empty());
        size_t gap = 1;
        while (gap < lit.size() && lit[gap] == lit[gap - 1] + 1)
            ++gap;
        ASSERT_LT(gap, lit.size()) << "two rows";
        EXPECT_NEAR(lit[gap] - lit.front(), c.rowsApart, 3);
    }
}

}  // namespace
}  // namespace ending_test

namespace ending_test {
namespace {

// Each button of the column shows its caption on its own ground and nothing
// of it on the black around it, in English and in the Latin-based locale
// with the widest name and the caption set lowest (its accents and cedilla
// included).
TEST_F(OptionPanelTest, ColumnCaptionsStayOnTheirButtons)
{
    const double width = game::Call(bi::sprite_get_width, nullptr, nullptr, {spr::spr_084}).Real();
    const double height = game::Call(bi::sprite_get_height, nullptr, nullptr, {spr::spr_084}).Real();
    const struct {
        int localeIndex;  // into the text manager's codes: "en", "br"
        const char* language;
    } cases[] = {{0, "ENGLISH"}, {6, "PORTUGU\u00caS"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        game::Set(First(obj::o_TextManager), bv::localeIndex, c.localeIndex);
        game::Run(kwl_Script_load_text, nullptr, nullptr, {game::Run(kwl_Script_get_locale, nullptr, nullptr)});
        game::Call(bi::instance_destroy, nullptr, nullptr, {obj::o_OptionPanel});
        CInstance* panel = Create(obj::o_OptionPanel);
        for (int i = 0; i < 60 && Real(panel, bv::y) != 0; ++i)
            Frame();
        ASSERT_EQ(Real(panel, bv::y), 0);
        Frame();  // the captions fetched in the new language
        Grab();
        const int32_t language = game::Get(panel, gv::mLanguageButton).Int();
        EXPECT_EQ(std::string(game::GetOf(language, gv::mText).Text()), c.language);
        for (const CodeVariableRef* slot : {&gv::mFeedbackButton, &gv::mTwitterButton, &gv::mLanguageButton}) {
            const int32_t button = game::Get(panel, *slot).Int();
            SCOPED_TRACE(game::GetOf(button, gv::mText).Text());
            const double left = game::GetOf(button, bv::x).Real(), top = game::GetOf(button, bv::y).Real();
            const double right = left + width - 1, bottom = top + height - 1;
            EXPECT_GE(CountOf({187, 63, 8}, left, top, right, bottom), 40) << "the caption on the button";
            // Rows 38 apart leave 2 rows between neighbours; the column's
            // second row is empty.
            const int around = Lit(left - 40, top - 2, right + 40, bottom + 2) - Lit(left - 1, top - 1, right + 1, bottom + 1);
            EXPECT_EQ(around, 0) << "caption ink beside the button";
        }
        const int32_t feedback = game::Get(panel, gv::mFeedbackButton).Int();
        const double left = game::GetOf(feedback, bv::x).Real(), top = game::GetOf(feedback, bv::y).Real();
        EXPECT_EQ(Lit(left - 40, top + height + 2, left + width + 40, top + 2 * 38 - 3), 0) << "the empty row";
    }
}

}  // namespace
}  // namespace ending_test
