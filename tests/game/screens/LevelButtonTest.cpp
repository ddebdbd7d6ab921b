// The level buttons under the pointer, in the built game's level map: a
// click released over an open button starts its level in its room, a
// locked button or a release elsewhere starts nothing, and only the options
// panel (not a menu) holds the buttons.
#include <gtest/gtest.h>

#include "tests/game/screens/LevelMapGame.h"

GAME_BUILTIN(instance_destroy)
GAME_BUILTIN_VARIABLE(sprite_width)
GAME_BUILTIN_VARIABLE(sprite_height)

namespace screens_test {
namespace level_buttons {

class LevelButtonTest : public LevelMapGame {
protected:
    double MiddleX(CInstance* button) { return X(button) + game::Get(button, bv::sprite_width).Real() / 2; }
    double MiddleY(CInstance* button) { return Y(button) + game::Get(button, bv::sprite_height).Real() / 2; }

    // Pressed over the button and let go; moved by (dx, dy) first, while held.
    void Click(CInstance* button, double dx = 0, double dy = 0)
    {
        const double x = MiddleX(button), y = MiddleY(button);
        MouseDown(x, y);
        Frame();
        if (dx != 0 || dy != 0) {
            MouseMove(x + dx, y + dy);
            Frame();
        }
        MouseUp(x + dx, y + dy);
        Frame();
    }

    static double Target() { return game::GetOf(obj::o_TransitionOut, gv::mTargetRoom).Real(); }
};

TEST_F(LevelButtonTest, AClickOnAnOpenButtonStartsItsLevelInItsRoom)
{
    const struct {
        int level, room;
    } cases[] = {{0, rm::tutorial}, {14, rm::wrappingtutorial}, {7, rm::game}, {25, rm::game}};
    for (const auto& c : cases) {
        Progress(26, 26, c.level);
        Enter();
        Frame();
        Click(Button(c.level));
        ASSERT_EQ(Count(obj::o_TransitionOut), 1) << c.level;
        EXPECT_EQ(Count(obj::o_TransitionOut2), 0) << "the plain transition, not the level wipe";
        EXPECT_EQ(Target(), c.room) << c.level;
        EXPECT_EQ(game::GetOf(obj::o_GlobalVars, gv::selectedLevelIndex).Real(), c.level);
        EXPECT_EQ(game::Get(Save(), gv::lastPlayedLevel).Real(), c.level);
        DestroyAll(obj::o_TransitionOut);
    }
}

TEST_F(LevelButtonTest, ALockedButtonOrAReleaseElsewhereStartsNothing)
{
    Progress(3, 3, 3);
    Enter();
    Frame();
    Click(Button(4));
    EXPECT_EQ(Count(obj::o_TransitionOut), 0) << "locked";
    Click(Button(3), 0, 40);
    EXPECT_EQ(Count(obj::o_TransitionOut), 0) << "let go below it";
    Click(Button(3));
    EXPECT_EQ(Count(obj::o_TransitionOut), 1);
}

TEST_F(LevelButtonTest, OnlyTheOptionsPanelHoldsTheButtons)
{
    Progress(5, 5, 2);
    Enter();
    Frame();
    CInstance* button = Button(2);
    const double idle = Sprite(button);
    CInstance* panel = Create(obj::o_OptionPanel);
    MouseDown(MiddleX(button), MiddleY(button));
    Frame();
    EXPECT_EQ(Sprite(button), idle) << "not even pressed";
    MouseUp(MiddleX(button), MiddleY(button));
    Frame();
    EXPECT_EQ(Count(obj::o_TransitionOut), 0);
    game::Call(bi::instance_destroy, panel, panel);

    // A menu of the container family pauses nothing here: the click goes through.
    Create(obj::o_UIContainer);
    MouseDown(MiddleX(button), MiddleY(button));
    Frame();
    EXPECT_EQ(Sprite(button), game::Get(button, gv::mDownSprite).Real()) << "held";
    MouseUp(MiddleX(button), MiddleY(button));
    Frame();
    EXPECT_EQ(Count(obj::o_TransitionOut), 1);
}

}  // namespace level_buttons
}  // namespace screens_test
