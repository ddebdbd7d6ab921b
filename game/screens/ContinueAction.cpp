/*
 * Carries out the revival after a continue. o_ContinueAction does the whole job in one step: it
 * waits for any boss controller to record the death and clears enemies, coins and bullets. It then
 * turns fliers and hazard platforms into continue platforms, puts a new player on a platform, and
 * replaces any o_ResumeScrolling with a fresh one before destroying itself. o_ResumeScrolling
 * creates the start label and waits for it to go and for the player to be alive. It then eases the
 * scroll speed down to -100. o_FreeBossContinue only calls resume_game_from_gameover when created.
 */
#include "game/screens/ContinueAction.h"

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/effects/Viewport.h"
#include "game/foundation/InstanceCompat.h"
#include "game/foundation/RoomUtility.h"
#include "game/player/CharacterState.h"
#include "game/screens/GameOverFlow.h"

GAME_BUILTIN(event_inherited)
GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(instance_exists)
GAME_BUILTIN(instance_find)
GAME_BUILTIN(instance_number)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

namespace {

constexpr double kBossPlayerDied = 8;
constexpr double kMusicFadedOut = 3;
constexpr double kRunSpeed = -100;
constexpr double kSpeedUpPerSecond = 50;
constexpr double kNearestAboveBottom = 40;
constexpr double kFarthestAboveBottom = 160;
constexpr double kBelowTop = 100;
// Where the continue lays a platform of its own when none is in reach:
// midway in the band the first search takes.
constexpr double kOwnPlatformAboveBottom = 100;


double Num(int32_t instance, const CodeVariableRef& variable) { return game::GetOf(instance, variable).Real(); }

void DestroyAll(CInstance* self, CInstance* other, int object)
{
    game::Run(kwl_Script_destroy_self, self, other, {object});
}

// Every instance of the object leaves a safe platform at its height
// (less `lift`) and goes.
void TurnIntoPlatforms(CInstance* self, CInstance* other, int object, double lift)
{
    // Fliers pass a lift of 12, so one at y 300 leaves a platform at 288; the other three objects
    // pass 0 and leave one at their own height.
    game::With(object, self, other, [&](CInstance* me, CInstance* caller) {
        game::Run(kwl_Script_spawn_continue_platform, me, caller, {game::Get(me, bv::y).Real() - lift});
        game::Call(bi::instance_destroy, me, caller);
    });
}

// Every player goes, and a new one stands centred on the platform.
void StandPlayerOn(CInstance* self, CInstance* other, int32_t platform)
{
    // Every player is destroyed first, so the revival ends with just the one created here.
    DestroyAll(self, other, obj::o_Player);
    // The new player is centred: a platform at x 40 with platformWidth 60 gives 70, and the player
    // stands 2 above the platform's y.
    const double px = Num(platform, bv::x) + Num(platform, gv::platformWidth) / 2;
    game::Run(kwl_Script_instance_create, self, other, {px, Num(platform, bv::y) - 2, obj::o_Player});
}

// The first platform, in instance order, that the test accepts; -4 when none.
template <typename Accept>
int32_t FirstPlatform(CInstance* self, CInstance* other, Accept accept)
{
    // The search runs in instance_find order and stops at the first match, not the nearest one.
    const int count = game::Call(bi::instance_number, self, other, {obj::o_Platform}).Int();
    for (int i = 0; i < count; ++i) {
        const int32_t platform = game::Call(bi::instance_find, self, other, {obj::o_Platform, i}).Int();
        if (accept(Num(platform, bv::y)))
            return platform;
    }
    return -4;
}

void PlacePlayer(CInstance* self, CInstance* other)
{
    const double bottom = game::Run(kwl_Script_get_gamespace_bottom, self, other).Real();
    const double top = game::Run(kwl_Script_get_gamespace_top, self, other).Real();
    // The first choice is a platform between 40 and 160 above the gamespace bottom, both ends
    // included; with a bottom of 480 that means y from 320 to 440.
    int32_t platform = FirstPlatform(self, other, [&](double py) {
        const double above = bottom - py;
        return !game::Less(above, kNearestAboveBottom) && !game::Greater(above, kFarthestAboveBottom);
    });
    if (platform == -4)
        platform = FirstPlatform(self, other, [&](double py) { return !game::Less(py - top, kBelowTop); });
    if (platform == -4) {
        // Nothing in reach: the revived player would be left dead with the
        // run halted, so the continue lays its own platform.
        platform = game_over::LayContinuePlatform(self, other, bottom - kOwnPlatformAboveBottom);
    }
    StandPlayerOn(self, other, platform);
}

void RestartBossStage(CInstance* self, CInstance* other)
{
    // Runs only while startScrollingOnContinue is set and clears it at once, so each setting of
    // the flag restarts the boss stage once.
    if (!game::GetOf(obj::o_GlobalVars, gv::startScrollingOnContinue).Bool())
        return;
    game::SetOf(obj::o_GlobalVars, gv::startScrollingOnContinue, false);
    game::CallScript(scr::camera_flash, self, other, {0.25, 0.35});
    game::CallScript(scr::play_music, self, other, {snd::mus_23});
    game::CallScript(scr::pause_scrolling, self, other, {0});
}

}  // namespace

// ---- o_ContinueAction ------------------------------------------------------------

void kwl_Object_o_ContinueAction_Create_0(CInstance*, CInstance*) { GAME_ROUTINE(); }

void kwl_Object_o_ContinueAction_Step_1(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // At a boss, the controller must have taken note of the death first.
    if (game::Exists(self, other, obj::o_BossController) &&
        !game::Equal(game::GetOf(obj::o_BossController, gv::mState), kBossPlayerDied))
        return;
    // The music type is played again unless the music manager's previous state equals
    // kMusicFadedOut.
    if (!game::Equal(game::GetOf(obj::o_MusicMan, gv::mPrevState), kMusicFadedOut))
        game::CallScript(scr::play_music, self, other, {game::GetOf(obj::o_MusicMan, gv::mMusicType)});
    DestroyAll(self, other, obj::o_Enemy);
    DestroyAll(self, other, obj::o_Coin);
    TurnIntoPlatforms(self, other, obj::o_FlyEnemy, 12);
    TurnIntoPlatforms(self, other, obj::o_FlyEnemy2, 12);
    TurnIntoPlatforms(self, other, obj::o_FlyEnemyPos, 0);
    TurnIntoPlatforms(self, other, obj::o_FirePlatform, 0);
    TurnIntoPlatforms(self, other, obj::o_SpikePlatform, 0);
    DestroyAll(self, other, obj::o_BulletSpawner);
    DestroyAll(self, other, obj::o_Bullet);
    PlacePlayer(self, other);
    RestartBossStage(self, other);
    // Any running o_ResumeScrolling goes first, so only the new one changes the scroll speed.
    DestroyAll(self, other, obj::o_ResumeScrolling);
    game::Run(kwl_Script_instance_create, self, other, {0, 0, obj::o_ResumeScrolling});
    // The instance destroys itself, so the revival runs in a single step once the boss check
    // passes.
    game::Call(bi::instance_destroy, self, other);
}

void kwl_Object_o_ContinueAction_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}

// ---- o_ResumeScrolling -------------------------------------------------------------

void kwl_Object_o_ResumeScrolling_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Run(kwl_Script_instance_create, self, other, {0, 0, obj::o_GameStartLabel});
}

void kwl_Object_o_ResumeScrolling_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // Nothing happens while the start label is on screen; without o_GameLogic there is no scroll
    // to restore, so this instance goes.
    if (game::Exists(self, other, obj::o_GameStartLabel))
        return;
    if (!game::Exists(self, other, obj::o_GameLogic)) {
        game::Call(bi::instance_destroy, self, other);
        return;
    }
    if (game::Run(kwl_Script_is_player_dead, self, other).Bool())
        return;
    // Game time: the scroll stands still while the game is paused.
    double speed = game::GetOf(obj::o_GameLogic, gv::scrollSpeed).Real() -
                   game::Global(gv::dt).Real() * kSpeedUpPerSecond;
    // The speed falls by 50 per unit of dt until it is no greater than -100; it is then pinned
    // there and the instance goes. From 0 with a dt of 0.5 it reads -25, -50, -75, -100 and stops
    // on the fourth step. A speed already below -100 is pinned to -100 at once.
    const bool reached = !game::Greater(speed, kRunSpeed);
    if (reached)
        speed = kRunSpeed;
    game::SetOf(obj::o_GameLogic, gv::scrollSpeed, speed);
    if (reached)
        game::Call(bi::instance_destroy, self, other);
}

void kwl_Object_o_ResumeScrolling_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}

// ---- o_FreeBossContinue --------------------------------------------------------------

void kwl_Object_o_FreeBossContinue_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Run(kwl_Script_resume_game_from_gameover, self, other);
}

void kwl_Object_o_FreeBossContinue_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
