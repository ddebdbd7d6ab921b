#pragma once
// Keyboard and gamepad menus through the real start-up at a fixed step:
// keys pressed as SDL events, elements read back from their container.

#include <gtest/gtest.h>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "runner/object/InstanceList.h"
#include "tests/game/common/PlayingGame.h"

GAME_BUILTIN(instance_destroy)

namespace menu_test {

class MenuTest : public game_test::PlayingGame {
protected:
    void SetUp() override
    {
        extraArgs_ = {"--fixed-step"};
        PlayingGame::SetUp();
        Start();
        GoTo(rm::temp);
        // The room as it stands once its opening wipe has gone: the wipe
        // holds the game paused for its 0.6 s and lets go when destroyed.
        game::Call(bi::instance_destroy, nullptr, nullptr, {obj::o_TransitionIn});
        game::SetGlobal(gv::pause, 0);
        AddEnglishTexts();
    }

    // One step with the key going down in it, then one with it up again.
    void Press(SDL_Keycode key)
    {
        KeyDown(key);
        Frame();
        KeyUp(key);
        Frame();
    }

    // Steps until the container's entrance is over (at most two seconds).
    void UntilActive(CInstance* container)
    {
        for (int step = 0; step < 120 && !game::Equal(game::Get(container, gv::mState), 1); ++step)
            Frame();
        ASSERT_TRUE(game::Equal(game::Get(container, gv::mState), 1)) << "the menu never came in";
    }

    static void Destroy(CInstance* instance) { game::Call(bi::instance_destroy, instance, instance); }

    static CInstance* Element(CInstance* container, int index)
    {
        return Instance_FindById(game::Get(container, gv::mUIElements, index).Int());
    }
};

}  // namespace menu_test
