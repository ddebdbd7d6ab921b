// The prompt labels through the real start-up at a fixed step with keys as
// SDL events: each leads where its screen says, none while a screen change
// is under way, confirm and back not while a menu is open, options opens
// and closes the options menu, and the unlock prompt hands over to the
// unlock sequence.
#include <gtest/gtest.h>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "tests/game/ui/MenuTestSupport.h"

GAME_BUILTIN(instance_exists)
GAME_BUILTIN(instance_number)

namespace {

class PromptLabelsTest : public menu_test::MenuTest {
protected:
    // The room without the opening transition its creation code may make.
    void Enter(int room)
    {
        // Each `o_TransitionIn` is cleared because the labels wait while one exists (see the
        // start-label test).
        GoTo(room);
        Clear(obj::o_TransitionIn);
    }

    void Clear(int object)
    {
        // Repeats until `First` finds none, so every instance of `object` goes.
        while (CInstance* instance = First(object))
            Destroy(instance);
    }

    // The key goes down in the next step; the test looks, then lets go.
    void PressAndLook(SDL_Keycode key)
    {
        // The key stays held so the test reads the state in the step it went down; `LetGo` must
        // follow before the same key can go down again.
        KeyDown(key);
        Frame();
    }
    void LetGo(SDL_Keycode key)
    {
        KeyUp(key);
        Frame();
    }

    static int Count(int object) { return game::Call(bi::instance_number, nullptr, nullptr, {object}).Int(); }
    // Only meaningful with exactly one `o_TransitionOut`, which is why callers assert that count
    // first.
    static double Target() { return game::GetOf(obj::o_TransitionOut, gv::mTargetRoom).Real(); }
};

TEST_F(PromptLabelsTest, BackLeadsToThePreviousScreenAndLeavesEndlessMode)
{
    struct Case {
        int room, target;
        const char* alignment;
    };
    // From levelselect back leads to charselect with the label on the left; from charselect it
    // leads to title, on the right; from endless it leads to levelselect, on the left.
    const Case cases[] = {{rm::levelselect, rm::charselect, "left"},
                          {rm::charselect, rm::title, "right"},
                          {rm::endless, rm::levelselect, "left"}};
    for (const Case& c : cases) {
        Enter(c.room);
        game::SetOf(obj::o_GlobalVars, gv::isEndless, 1);
        CInstance* back = Create(obj::o_GoBackLabel);
        EXPECT_EQ(Text(back, gv::mAlignment), c.alignment) << "room " << c.room;
        Create(obj::o_ConfirmLabel);
        Create(obj::o_OptionsLabel);
        PressAndLook(SDLK_ESCAPE);
        ASSERT_EQ(Count(obj::o_TransitionOut), 1) << "room " << c.room;
        EXPECT_EQ(Target(), c.target) << "room " << c.room;
        EXPECT_FALSE(game::GetOf(obj::o_GlobalVars, gv::isEndless).Bool());
        EXPECT_EQ(Count(obj::o_GoBackLabel), 0);
        EXPECT_EQ(Count(obj::o_ConfirmLabel), 0) << "the confirm hint goes with it";
        EXPECT_EQ(Count(obj::o_OptionsLabel), 1) << "the options label stays";
        LetGo(SDLK_ESCAPE);
        // Leftovers are cleared so the next room's counts start from zero.
        Clear(obj::o_TransitionOut);
        Clear(obj::o_OptionsLabel);
    }
}

TEST_F(PromptLabelsTest, ConfirmAndBackWaitWhileAMenuIsOpen)
{
    Enter(rm::tutorial);
    Create(obj::o_FlashingConfirmLabel);
    Create(obj::o_GoBackLabel);
    CInstance* menu = Create(obj::o_UIContainer);
    for (const SDL_Keycode key : {SDLK_RETURN, SDLK_ESCAPE}) {
        PressAndLook(key);
        EXPECT_EQ(Count(obj::o_TransitionOut), 0) << key;
        LetGo(key);
    }
    Destroy(menu);
    PressAndLook(SDLK_RETURN);
    ASSERT_EQ(Count(obj::o_TransitionOut), 1);
    EXPECT_EQ(Target(), rm::game) << "a tutorial leads into the play room";
    EXPECT_EQ(Count(obj::o_FlashingConfirmLabel), 0);
}

TEST_F(PromptLabelsTest, TheStartLabelWaitsForScreenChangesAndTheQuitQuestion)
{
    Enter(rm::title);
    Create(obj::o_FlashingStartGameLabel);
    // Each blocker in turn must keep the start label from acting on return.
    for (const int blocker : {obj::o_TransitionOut, obj::o_TransitionIn, obj::o_UIQuitContainer}) {
        CInstance* instance = Create(blocker);
        if (blocker == obj::o_UIQuitContainer)
            game::Set(instance, gv::mActiveIndex, 1);  // the press answers "NO"
        PressAndLook(SDLK_RETURN);
        EXPECT_EQ(Count(obj::o_FlashingStartGameLabel), 1) << blocker;
        LetGo(SDLK_RETURN);
        Clear(blocker);
    }
    // The last press runs with the pause cleared, whatever the blockers left.
    game::SetGlobal(gv::pause, 0);
    PressAndLook(SDLK_RETURN);
    ASSERT_EQ(Count(obj::o_TransitionOut), 1);
    EXPECT_EQ(Target(), rm::charselect);
    EXPECT_EQ(Count(obj::o_FlashingStartGameLabel), 0);
}

TEST_F(PromptLabelsTest, TheOptionsLabelOpensAndClosesTheOptionsMenuAndBackClosesItToo)
{
    Enter(rm::levelselect);
    Create(obj::o_OptionsLabel);
    // TAB reopens the menu each round; the second round closes it with escape instead.
    const SDL_Keycode closers[] = {SDLK_TAB, SDLK_ESCAPE};
    for (const SDL_Keycode closer : closers) {
        Press(SDLK_TAB);
        EXPECT_EQ(Count(obj::o_UIOptionsContainer), 1);
        EXPECT_TRUE(game::Global(gv::pause).Bool());
        Press(closer);
        EXPECT_EQ(Count(obj::o_UIOptionsContainer), 0) << closer;
        EXPECT_FALSE(game::Global(gv::pause).Bool());
    }
}

TEST_F(PromptLabelsTest, TheUnlockPromptHandsOverToTheUnlockSequence)
{
    Enter(rm::charselect);
    Create(obj::o_ShinyUnlock);
    PressAndLook(SDLK_x);
    EXPECT_EQ(Count(obj::o_UnlockAnimation), 1);
    // The prompt still stands but is deactivated, so `instance_exists` no longer counts it.
    EXPECT_FALSE(game::Call(bi::instance_exists, nullptr, nullptr, {obj::o_ShinyUnlock}).Bool()) << "it waits, deactivated";
    LetGo(SDLK_x);
}

}  // namespace
