/*
 * Runs the first stage after the boss is beaten. Create hands the player state 4 with inner state
 * 0 (only if a player exists), then stops the music, pauses scrolling, creates the white screen
 * and plays sound 20. Each step shakes the camera, lowers the global dtModifier and pauses the
 * game at zero; the object removes itself once the white screen is gone or fully opaque.
 */
#include "game/bosses/BossPauseWorld.h"

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"

GAME_BUILTIN(event_inherited)
GAME_BUILTIN(instance_destroy)
GAME_BUILTIN_VARIABLE(image_alpha)

namespace {

constexpr int kPlayerBeatenBoss = 4;
constexpr int kSlowDownSound = 20;
constexpr int kSlowDownPriority = 55;
constexpr double kShakeIntensity = 0.0015;
constexpr double kShakeSeconds = 0.1;
constexpr double kSlowDownSeconds = 2;

}  // namespace

void kwl_Object_o_BossPauseWorld_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    if (game::Exists(self, other, obj::o_Player)) {
        game::SetOf(obj::o_Player, gv::mState, kPlayerBeatenBoss);
        game::SetOf(obj::o_Player, gv::mInnerState, 0);
    }
    game::CallScript(scr::stop_music_immediate, self, other);
    game::CallScript(scr::pause_scrolling, self, other, {1});
    game::CallScript(scr::instance_create, self, other, {0, 0, obj::o_WhiteScreen});
    game::CallScript(scr::play_audio, self, other, {kSlowDownSound, kSlowDownPriority, false, 1});
}

void kwl_Object_o_BossPauseWorld_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::CallScript(scr::camera_shake, self, other, {kShakeIntensity, kShakeSeconds, true});
    // Linear fall: every step takes dt2 / 2 off the modifier. Starting from 1 it reaches 0 once
    // dt2 has summed to 2, so at dt2 = 1/60 it loses about 0.0083 a step and takes 120 steps.
    const double modifier = game::Global(gv::dtModifier).Real() - game::Global(gv::dt2).Real() / kSlowDownSeconds;
    game::SetGlobal(gv::dtModifier, modifier);
    // At 0 or below, the modifier goes back to 1 before game_pause is called, so it is never left
    // at zero or negative.
    if (!game::Greater(modifier, 0)) {
        game::SetGlobal(gv::dtModifier, 1);
        game::CallScript(scr::game_pause, self, other, {1});
    }
    // Without a white screen there is nothing to wait for.
    if (!game::Exists(self, other, obj::o_WhiteScreen) ||
        !game::Less(game::GetOf(obj::o_WhiteScreen, bv::image_alpha), 1))
        game::Call(bi::instance_destroy, self, other);
}

void kwl_Object_o_BossPauseWorld_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
