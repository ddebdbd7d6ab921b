/*
 * Brings the boss in. The spawner adds game time to mElapsed each step, and once more than 3 s
 * have passed it runs create_boss a single time and destroys itself. create_boss places o_Boss at
 * the horizontal centre of camera 0's view and 50 px below the play area's bottom. It puts the
 * body two depths in front of the player and then creates the boss platform spawner.
 */
#include "game/bosses/BossSpawner.h"

#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/bosses/BossSupport.h"

GAME_BUILTIN(event_inherited)
GAME_BUILTIN(camera_get_view_x)
GAME_BUILTIN(camera_get_view_width)
GAME_BUILTIN_VARIABLE(view_camera)
GAME_BUILTIN_VARIABLE(depth)

namespace {

constexpr double kSpawnDelay = 3;       // seconds of game time
constexpr double kBelowPlayArea = 50;   // pixels under the play area's bottom
constexpr double kInFrontOfPlayer = 2;  // depths

}  // namespace

void kwl_Object_o_BossSpawner_Create_0(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    game::Set(self, gv::mElapsed, 0);
}

void kwl_Object_o_BossSpawner_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Set(self, gv::mElapsed, game::Get(self, gv::mElapsed).Real() + boss::GameTime());
    // The comparison is strict: a total of exactly 3 s waits one more step.
    if (!game::Greater(game::Get(self, gv::mElapsed), kSpawnDelay))
        return;
    boss::Script(scr::create_boss, self, other);
    // The spawner destroys itself straight after the call, so create_boss runs only once per
    // spawner.
    boss::DestroySelf(self);
}

void kwl_Object_o_BossSpawner_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}

RValue& kwl_Script_create_boss(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    // Only view camera 0 is read, so the x position assumes that is the view in use.
    const game::Value camera = game::Get(self, bv::view_camera, 0);
    const double x = game::Call(bi::camera_get_view_x, self, other, {camera}).Real() +
                     game::Call(bi::camera_get_view_width, self, other, {camera}).Real() / 2;
    const double y = boss::PlayBottom(self) + kBelowPlayArea;
    const int32_t body = boss::Script(scr::instance_create, self, other, {x, y, obj::o_Boss}).Int();
    // After the body's Create: its parts keep the depths they were made at.
    game::SetOf(body, bv::depth, game::GetOf(obj::o_Player, bv::depth).Real() - kInFrontOfPlayer);
    // The platform spawner is made after the body, at 0, 0; its own position is not used, since
    // its bands are offsets from the view centre.
    boss::Script(scr::instance_create, self, other, {0, 0, obj::o_BossPlatformSpawner});
    return game::Return(result, 0);
}
