// The quit question through the real start-up at a fixed step with keys as
// SDL events: "YES" is selected as it opens and a confirm at once ends the
// game; "NO" closes it and lets the game run again.
#include <gtest/gtest.h>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "runner/core/MainState.h"
#include "tests/game/ui/MenuTestSupport.h"

// Tests the quit container against a music manager made just before it, whose starting volume each
// test chooses. The tests drive it only through key events and frames, then read the run flag, the
// pause global, the music fields and instance counts. Open must run first in each test, since it
// fills the music_ field that the checks read.
GAME_BUILTIN(instance_number)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

namespace {

class QuitMenuTest : public menu_test::MenuTest {
protected:
    // The music manager exists before the container is made, so the container's creation can find
    // it: at gain 1 the tests expect pitch 0.5 and volume 0.3, and at gain 0.5 nothing changes.
    CInstance* Open(double musicGain)
    {
        music_ = Create(obj::o_MusicMan);
        game::Set(music_, gv::mVolume, musicGain);
        game::Set(music_, gv::mPitch, 1);
        CInstance* menu = Create(obj::o_UIQuitContainer);
        game::Set(menu, bv::x, 284);
        game::Set(menu, bv::y, 160);
        return menu;
    }

    // With no self or other, instance_number is given only the object index and returns its live
    // instance count.
    static int Count(int object) { return game::Call(bi::instance_number, nullptr, nullptr, {object}).Int(); }

    CInstance* music_ = nullptr;
};

TEST_F(QuitMenuTest, AConfirmAsItOpensEndsTheGame)
{
    Open(1);
    ASSERT_EQ(Run_Running, 1);
    KeyDown(SDLK_RETURN);
    Frame();
    EXPECT_EQ(Run_Running, 0);
}

TEST_F(QuitMenuTest, NoClosesTheQuestionAndTheGameRunsAgain)
{
    CInstance* menu = Open(1);
    EXPECT_TRUE(game::Global(gv::pause).Bool());
    EXPECT_EQ(game::Get(music_, gv::mPitch).Real(), 0.5);
    EXPECT_EQ(game::Get(music_, gv::mVolume).Real(), 0.3);
    // One frame lets the container make and place its answers before they are read.
    Frame();
    const char* captions[] = {"YES", "NO"};
    for (int i = 0; i < 2; ++i) {
        CInstance* answer = Element(menu, i);
        EXPECT_EQ(Text(answer, gv::mText), captions[i]);
        // Answers stack 35 pixels apart from the container's y of 160: YES at 160, NO at 195.
        EXPECT_EQ(Real(answer, bv::y), 160 + 35 * i);
        EXPECT_TRUE(game::Equal(game::Get(menu, gv::mButton, i), game::Get(menu, gv::mUIElements, i)));
    }
    // Directions move the selection only once the menu is active.
    UntilActive(menu);
    Press(SDLK_DOWN);
    KeyDown(SDLK_RETURN);
    Frame();
    KeyUp(SDLK_RETURN);
    EXPECT_EQ(Run_Running, 1);
    EXPECT_EQ(Count(obj::o_UIQuitContainer), 0);
    EXPECT_EQ(Count(obj::o_UITextButton), 0) << "the answers go with the question";
    EXPECT_FALSE(game::Global(gv::pause).Bool());
}

TEST_F(QuitMenuTest, QuietMusicIsLeftAsItIs)
{
    Open(0.5);
    EXPECT_EQ(game::Get(music_, gv::mPitch).Real(), 1);
    EXPECT_EQ(game::Get(music_, gv::mVolume).Real(), 0.5);
}

}  // namespace
