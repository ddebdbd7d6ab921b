// Which clock each effect runs on, checked with the game paused
// (`global.pause` = 1: `dt` is 0, `dt2` runs on): music fades, the
// desaturation and the filters' ages stand still; the camera's shake and
// flash and the resaturation go on.
#include <gtest/gtest.h>

#include <functional>

#include "game/effects/CameraController.h"
#include "game/effects/MusicManager.h"
#include "tests/game/effects/EffectsGame.h"

GAME_BUILTIN(instance_destroy)

namespace effect_clock_test {
namespace {

using effects_test::EffectsGame;

class EffectClockTest : public EffectsGame {};

TEST_F(EffectClockTest, WhilePausedOnlyTheRealTimeEffectsMove)
{
    StartFixed();
    Enter(rm::temp);
    struct Row {
        const char* name;
        std::function<CInstance*()> start;
        const CodeVariableRef* watched;
        bool onRealTime;
    };
    const Row rows[] = {
        {"music fade",
         [this] {
             game::Run(kwl_Script_play_music, nullptr, nullptr, {snd::mus_28});
             game::Run(kwl_Script_fade_out_music, nullptr, nullptr);
             return First(obj::o_MusicMan);
         },
         &gv::mVolume, false},
        {"screen filter", [this] { return First(obj::o_ScreenFilter); }, &gv::mElapsed, false},
        {"desaturation",
         [this] {
             game::Call(bi::instance_destroy, nullptr, nullptr, {obj::o_DoResaturation});
             game::SetOf(obj::o_GfxPostprocessing, gv::mSaturationOffsetAmt, -0.5);
             Create(obj::o_DoDesaturation);
             return First(obj::o_GfxPostprocessing);
         },
         &gv::mSaturationOffsetAmt, false},
        {"camera shake",
         [this] {
             game::Run(kwl_Script_camera_shake, nullptr, nullptr, {0.01, 5, true});
             return First(obj::o_CameraMan);
         },
         &gv::mShakeDuration, true},
        {"camera flash",
         [this] {
             game::Run(kwl_Script_camera_flash, nullptr, nullptr, {1, 5});
             return First(obj::o_CameraMan);
         },
         &gv::mAlpha, true},
        {"resaturation",
         [this] {
             game::Call(bi::instance_destroy, nullptr, nullptr, {obj::o_DoDesaturation});
             game::SetOf(obj::o_GfxPostprocessing, gv::mSaturationOffsetAmt, -1);
             Create(obj::o_DoResaturation);
             return First(obj::o_GfxPostprocessing);
         },
         &gv::mSaturationOffsetAmt, true},
    };
    for (const bool paused : {false, true}) {
        for (const Row& row : rows) {
            game::SetGlobal(gv::pause, paused);
            CInstance* instance = row.start();
            ASSERT_NE(instance, nullptr) << row.name;
            Frame();
            const double before = Real(instance, *row.watched);
            Frames(5);
            const bool moved = Real(instance, *row.watched) != before;
            EXPECT_EQ(moved, !paused || row.onRealTime) << row.name << (paused ? " paused" : " running");
        }
    }
    game::SetGlobal(gv::pause, 0);
}

}  // namespace
}  // namespace effect_clock_test
