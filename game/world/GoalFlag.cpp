/*
 * Runs the goal flag. Create clears the platform reference and the activation flag. Each end step
 * moves the flag to the top centre of its platform, and the first touch by a player that is not
 * dying locks the player's input, makes it invulnerable, flashes the camera, stops the music and
 * schedules the finish animation and the fanfare. Draw renders the flag through the light shader.
 */
#include "game/world/GoalFlag.h"

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/foundation/DelayedAction.h"
#include "game/player/PlayerStates.h"
#include "game/world/PlatformRow.h"

GAME_BUILTIN(event_inherited)
GAME_BUILTIN(shader_set)
GAME_BUILTIN(shader_reset)
GAME_BUILTIN(draw_self)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)
GAME_BUILTIN_VARIABLE(id)

namespace {

constexpr double kNoone = -4;
constexpr double kFlashAlpha = 0.5;
constexpr double kFlashTime = 0.75;
constexpr int kGoalPriority = 500;
constexpr double kFinishDelay = 2.75;
constexpr double kFanfareDelay = 0.45;

}  // namespace

void kwl_Object_o_Flag_Create_0(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    // Starts as kNoone, so Step_2 does nothing until a platform reference is stored here.
    game::Set(self, gv::mPlatformRef, kNoone);
    game::Set(self, gv::mActivated, 0);
}

void kwl_Object_o_Flag_Step_2(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // A platform that broke at the ceiling before the player got here
    // leaves the flag where it last stood.
    CInstance* platform = platform_row::Live(self, other, game::Get(self, gv::mPlatformRef).Real());
    if (platform == nullptr)
        return;
    // Centres the flag on the platform: a platform at x 40 with width 48 puts the flag at x 64.
    game::Set(self, bv::x,
              game::Get(platform, bv::x).Real() + game::Get(platform, gv::platformWidth).Real() / 2);
    game::Set(self, bv::y, game::Get(platform, bv::y));
}

void kwl_Object_o_Flag_Collision_o_Player(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // mActivated makes every later touch do nothing, so the finish is scheduled only once.
    if (game::Get(self, gv::mActivated).Bool() ||
        game::Equal(game::GetOf(obj::o_Player, gv::mState), player_state::kDie))
        return;
    game::Set(self, gv::mActivated, 1);
    // Here other is the colliding player, so only that player's input is locked.
    game::Set(other, gv::mIgnoreInput, 1);
    game::CallScript(scr::camera_flash, self, other, {kFlashAlpha, kFlashTime});
    game::CallScript(scr::play_audio, self, other, {snd::snd_36, kGoalPriority, false, 1});
    game::Run(kwl_Script_instance_create_delayed, self, other, {0, 0, obj::o_LevelFinishAnimation, kFinishDelay});
    game::SetOf(obj::o_Player, gv::mInvulnerable, 1);
    game::CallScript(scr::remove_ingame_buttons, self, other);
    game::CallScript(scr::stop_music, self, other, {false});
    // The fanfare starts 0.45 s after the touch, while the finish animation waits 2.75 s.
    game::Run(kwl_Script_play_audio_delayed, self, other, {snd::snd_34, kGoalPriority, false, 1, kFanfareDelay});
}

void kwl_Object_o_Flag_Draw_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // The shader must be set first, because set_closest_light_pos fills the uniforms of whatever
    // shader is current.
    game::Call(bi::shader_set, self, other, {shd::sh_light});
    game::CallScript(scr::set_closest_light_pos, self, other, {game::Get(self, bv::id)});
    game::Call(bi::draw_self, self, other);
    // Resetting keeps the light shader off the instances drawn after the flag.
    game::Call(bi::shader_reset, self, other);
}

void kwl_Object_o_Flag_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
