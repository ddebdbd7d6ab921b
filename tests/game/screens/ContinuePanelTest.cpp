// The continue panel on the built game, clicked with the mouse as SDL
// events: it bounces in after 2 s; its coin button is usable with exactly
// the price and pays only for a continue that then takes place; the exit
// button drops the panel and shows the game-over buttons.
#include <gtest/gtest.h>

#include "runner/platform/Window.h"
#include "tests/game/screens/ScreenFlowGame.h"

GAME_BUILTIN(device_mouse_x)
GAME_BUILTIN(device_mouse_y)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)
GAME_BUILTIN_VARIABLE(sprite_width)
GAME_BUILTIN_VARIABLE(sprite_height)

namespace screen_flow_test {
namespace {

void Push(SDL_Event& event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }

class ContinuePanelTest : public ScreenFlowGame {
protected:
    void SetUp() override
    {
        ScreenFlowGame::SetUp();
        // The opening wipe has long gone when a panel has landed.
        GoTo(rm::temp);
        AddEnglishTexts();
    }

    // A panel resting a little above the centre, once it has landed.
    CInstance* LandedPanel()
    {
        CInstance* panel = Make(obj::o_ContinuePanel, Script(scr::get_screencenter_x), Script(scr::get_screencenter_y) - 70);
        for (int step = 0; step < 300 && !game::Equal(game::Get(panel, bv::y), game::Get(panel, gv::mTargetY)); ++step)
            Frame();
        EXPECT_TRUE(game::Equal(game::Get(panel, bv::y), game::Get(panel, gv::mTargetY))) << "never landed";
        Frame();
        return panel;
    }

    // A press and release on the middle of the button, one step each.
    void Click(CInstance* button)
    {
        const double bx = game::Get(button, bv::x).Real() + game::Get(button, bv::sprite_width).Real() / 2;
        const double by = game::Get(button, bv::y).Real() + game::Get(button, bv::sprite_height).Real() / 2;
        // One window pixel is one room pixel; the view may not start at 0.
        const int wx = int(bx - Script(scr::get_screen_left));
        const int wy = int(by - Script(scr::get_screen_top));
        for (const bool down : {true, false}) {
            SDL_Event motion{};
            motion.type = SDL_MOUSEMOTION;
            motion.motion.windowID = SDLWindow_Id();
            motion.motion.x = wx;
            motion.motion.y = wy;
            Push(motion);
            SDL_Event press{};
            press.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            press.button.windowID = SDLWindow_Id();
            press.button.button = SDL_BUTTON_LEFT;
            press.button.state = down ? SDL_PRESSED : SDL_RELEASED;
            press.button.x = wx;
            press.button.y = wy;
            Push(press);
            Frame();
        }
        ASSERT_NEAR(game::Call(bi::device_mouse_x, nullptr, nullptr, {0}).Real(), bx, 1);
        ASSERT_NEAR(game::Call(bi::device_mouse_y, nullptr, nullptr, {0}).Real(), by, 1);
    }

    static void Coins(double coins) { game::SetOf(obj::o_SaveData, gv::coins, coins); }
    static double Coins() { return game::GetOf(obj::o_SaveData, gv::coins).Real(); }
};

TEST_F(ContinuePanelTest, TheCoinButtonTakesExactlyThePriceAndNoLess)
{
    const struct {
        double coins;
        bool boughtBefore, usable;
    } cases[] = {{50, false, true}, {49, false, false}, {5000, true, false}};
    for (const auto& c : cases) {
        if (&c != cases)
            GoTo(rm::temp);  // the last case's panel gone
        Coins(c.coins);
        game::SetOf(obj::o_GlobalVars, gv::coinContinued, c.boughtBefore);
        LandedPanel();
        CInstance* coin = First(obj::o_ContinueCoin);
        ASSERT_NE(coin, nullptr);
        EXPECT_EQ(game::Get(coin, gv::mCost).Real(), c.coins < 500 ? 50 : 999) << c.coins;
        EXPECT_EQ(game::Get(coin, gv::mDisabled).Bool(), !c.usable) << c.coins;
        if (c.usable)
            continue;
        Click(coin);
        EXPECT_EQ(Coins(), c.coins) << "a disabled button takes nothing";
    }
}

TEST_F(ContinuePanelTest, PayingAtThePanelCarriesTheContinueOut)
{
    Coins(500);
    CInstance* panel = LandedPanel();
    const double panelId = Id(panel);
    Click(First(obj::o_ContinueCoin));
    EXPECT_EQ(Coins(), 400);
    EXPECT_TRUE(game::GetOf(obj::o_GlobalVars, gv::coinContinued).Bool());
    // The panel goes as the menu does, and the revival follows.
    double elapsed = 0;
    while (Count(obj::o_ResumeScrolling) == 0 && elapsed < 2) {
        Frame();
        elapsed += Step();
    }
    EXPECT_FALSE(Exists(panelId));
    EXPECT_EQ(Count(obj::o_ContinueCoin), 0);
    EXPECT_EQ(Count(obj::o_ResumeScrolling), 1) << "the continue that was paid for";
    EXPECT_EQ(Coins(), 400) << "paid once";
}

TEST_F(ContinuePanelTest, TheExitButtonDropsThePanelAndShowsTheGameOverButtons)
{
    CInstance* panel = LandedPanel();
    const double centre = Script(scr::get_screencenter_x);
    const double left = Script(scr::get_gamespace_left);
    Click(First(obj::o_ContinueExitButton));
    EXPECT_EQ(Count(obj::o_ShareImage), 1);
    EXPECT_EQ(game::GetOf(obj::o_ShareImage, bv::x).Real(), centre);
    const struct {
        int object;
        double centreX;
    } buttons[] = {{obj::o_RestartButton, left + 135}, {obj::o_HomeButton, left + 45}};
    for (const auto& b : buttons) {
        ASSERT_EQ(Count(b.object), 1) << b.object;
        CInstance* button = First(b.object);
        EXPECT_EQ(game::Get(button, bv::x).Real() + game::Get(button, bv::sprite_width).Real() / 2, b.centreX);
    }
    EXPECT_EQ(Count(obj::o_BigHighscoreButton), 0) << "story mode";
    for (int step = 0; step < 12; ++step)
        Frame();
    EXPECT_GT(game::Get(panel, bv::y).Real(), Script(scr::get_screen_bottom)) << "dropped out of view";
}

}  // namespace
}  // namespace screen_flow_test
