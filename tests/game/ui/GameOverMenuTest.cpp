// The game-over menu through the real start-up at a fixed step with keys
// as SDL events, built as the game-over sequence builds it: confirm is
// taken from the first step (so an early confirm restarts), a continue is
// paid at the price asked again as it is paid, and one the player cannot
// pay is refused with a bump, a buzz and a shake while the menu stays.
#include <gtest/gtest.h>

#include <optional>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/screens/UIElements.h"
#include "tests/game/common/UndrawnFrames.h"
#include "tests/game/ui/HudChecks.h"
#include "tests/game/ui/MenuTestSupport.h"

GAME_BUILTIN(instance_number)
GAME_BUILTIN_VARIABLE(id)
GAME_BUILTIN_VARIABLE(image_blend)
GAME_BUILTIN_VARIABLE(image_xscale)
GAME_BUILTIN_VARIABLE(visible)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

namespace {

class GameOverMenuTest : public menu_test::MenuTest {
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        // The menu is read from its objects, never from the screen (its
        // draw events leave nothing changed): its frames step undrawn.
        undrawn_.emplace();
    }

    // The story menu: restart, continue, home, coming in after 2 s.
    CInstance* Open(double coins, double share)
    {
        game::SetOf(obj::o_SaveData, gv::coins, coins);
        game::SetOf(obj::o_SaveData, gv::playSound, 1);
        game::SetOf(obj::o_GlobalVars, gv::continueCostPercentage, share);
        game::SetOf(obj::o_GlobalVars, gv::countinueCount, 0);
        CInstance* menu = Create(obj::o_UIGameOverContainer);
        game::Set(menu, bv::x, 284);
        game::Set(menu, bv::y, 172);
        const game::Value me = game::Get(menu, bv::id);
        const int entries[] = {obj::o_GameOverRestartButton, obj::o_GameOverContinueButton, obj::o_GameOverHomeButton};
        const double rows[] = {24, 59, 94};
        for (int i = 0; i < 3; ++i)
            game::Run(kwl_Script_add_ui_element, menu, menu, {me, entries[i], 0, rows[i]});
        game::Run(kwl_Script_start_ui, menu, menu, {me, 2});
        return menu;
    }

    // The entries come in from 2 s on.
    void ComeIn(CInstance* menu)
    {
        for (int step = 0; step < 200 && !game::Equal(game::Get(menu, gv::mState), 1); ++step)
            Frame();
        UntilActive(menu);
    }

    // Moves the selection to the entry and confirms it.
    void Choose(CInstance* menu, int entry)
    {
        ComeIn(menu);
        while (game::Get(menu, gv::mActiveIndex).Int() != entry)
            Press(SDLK_DOWN);
        Press(SDLK_RETURN);
    }

    static double Target() { return game::GetOf(obj::o_TransitionOut, gv::mTargetRoom).Real(); }
    static int Count(int object) { return game::Call(bi::instance_number, nullptr, nullptr, {object}).Int(); }

    void LeaveNoRoomChange()
    {
        while (CInstance* transition = First(obj::o_TransitionOut))
            Destroy(transition);
    }

    std::optional<game_test::UndrawnFrames> undrawn_;
};

TEST_F(GameOverMenuTest, AConfirmBeforeTheButtonsShowRestartsTheLevelOnce)
{
    CInstance* menu = Open(400, 0.2);
    KeyDown(SDLK_RETURN);
    Frame();
    ASSERT_EQ(Count(obj::o_TransitionOut), 1);
    EXPECT_EQ(Target(), rm::game);
    EXPECT_FALSE(game::Get(Element(menu, 0), bv::visible).Bool()) << "the entries are still to come";
    EXPECT_EQ(Real(menu, gv::mActivated), 1);
    KeyUp(SDLK_RETURN);
    Frame();
    Press(SDLK_RETURN);
    EXPECT_EQ(Count(obj::o_TransitionOut), 1) << "a second confirm does nothing";
    LeaveNoRoomChange();
}

TEST_F(GameOverMenuTest, HomeLeadsToTheLevelMap)
{
    CInstance* menu = Open(400, 0.2);
    Choose(menu, 2);
    EXPECT_EQ(Target(), rm::levelselect);
    EXPECT_GT(Real(Element(menu, 2), bv::image_xscale), 1.1) << "the chosen entry pops";
    LeaveNoRoomChange();
}

TEST_F(GameOverMenuTest, AContinueIsPaidAtThePriceAskedAgainBeforeTheShareRises)
{
    struct Case {
        double coins, share, left, shareAfter;
    };
    const Case cases[] = {
        {400, 0.2, 320, 0.3},    // floor(0.2 x 400) = 80
        {6000, 0.2, 5001, 0.3},  // the price stops at 999
        {60, 0.2, 10, 0.3},      // and starts at 50
        {500, 0.95, 25, 1},      // the share stops at 1
    };
    for (const Case& c : cases) {
        CInstance* menu = Open(c.coins, c.share);
        Choose(menu, 1);
        EXPECT_EQ(game::GetOf(obj::o_SaveData, gv::coins).Real(), c.left) << c.coins;
        EXPECT_DOUBLE_EQ(game::GetOf(obj::o_GlobalVars, gv::continueCostPercentage).Real(), c.shareAfter) << c.coins;
        EXPECT_EQ(game::GetOf(obj::o_GlobalVars, gv::countinueCount).Real(), 1) << c.coins;
        EXPECT_EQ(Real(menu, gv::mActivated), 1);
        EXPECT_EQ(Count(obj::o_TransitionOut), 0) << "play goes on in this room";
        Destroy(menu);
    }
}

TEST_F(GameOverMenuTest, AContinueThePlayerCannotPayIsRefusedAndTheMenuStays)
{
    CInstance* menu = Open(49, 0.2);
    CInstance* button = Element(menu, 1);
    Frame();
    EXPECT_EQ(Real(button, bv::image_blend), 255 + 100 * 256 + 100 * 65536) << "tinted red while unaffordable";
    ComeIn(menu);
    Press(SDLK_DOWN);
    hud_test::VoiceWatch voices;
    voices.New(snd::snd_01);
    KeyDown(SDLK_RETURN);
    Frame();
    EXPECT_EQ(voices.New(snd::snd_01), 1) << "the refusal sound";
    EXPECT_GT(Real(button, gv::mAnimatedOffset), 3) << "bumped down";
    EXPECT_EQ(game::GetOf(obj::o_SaveData, gv::coins).Real(), 49);
    EXPECT_EQ(Real(menu, gv::mActivated), 0) << "the player may choose again";
    KeyUp(SDLK_RETURN);
    Frame();
    Press(SDLK_UP);
    Press(SDLK_RETURN);
    EXPECT_EQ(Target(), rm::game) << "restart still works";
    LeaveNoRoomChange();
}

TEST_F(GameOverMenuTest, InEndlessModeHomeLeadsToTheEndlessScreen)
{
    game::SetOf(obj::o_GlobalVars, gv::isEndless, 1);
    CInstance* menu = Create(obj::o_UIGameOverContainer);
    const game::Value me = game::Get(menu, bv::id);
    game::Run(kwl_Script_add_ui_element, menu, menu, {me, obj::o_GameOverRestartButton, 0, 24});
    game::Run(kwl_Script_add_ui_element, menu, menu, {me, obj::o_GameOverHomeButton, 0, 59});
    game::Run(kwl_Script_start_ui, menu, menu, {me, 0.01});
    Choose(menu, 1);
    EXPECT_EQ(Target(), rm::endless);
    LeaveNoRoomChange();
}

}  // namespace
