#pragma once
// The run's display through the real start-up at a fixed step (1/60 s a
// frame) in the temp room (its player, platform, score lists and letterbox
// stay; its opening wipe goes): the objects under test are made there, the
// run's controller with them where needed, and the game's voices and
// surfaces read back.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "tests/game/common/PlayingGame.h"
#include "tests/game/ui/HudChecks.h"

GAME_BUILTIN(event_perform)
GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(instance_exists)
GAME_BUILTIN(instance_number)

namespace hud_test {

class HudGame : public game_test::PlayingGame {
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
        game::SetOf(obj::o_SaveData, gv::playSound, 1);
        // What the level set-up leaves for a run controller's steps.
        game::SetGlobal(gv::hasBossThisLevel, 0);
        game::SetGlobal(gv::isFinalBoss, 0);
    }

    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            Frame();
    }

    static bool Exists(int object) { return game::Call(bi::instance_exists, nullptr, nullptr, {object}).Bool(); }
    static int Count(int object) { return game::Call(bi::instance_number, nullptr, nullptr, {object}).Int(); }
    static void Destroy(CInstance* instance) { game::Call(bi::instance_destroy, instance, instance); }
    static void UserEvent(CInstance* instance, int number)
    {
        game::Call(bi::event_perform, instance, instance, {7, 10 + number});
    }

    int NewVoices(int sound) { return voices_.New(sound); }

    VoiceWatch voices_;
};

}  // namespace hud_test
