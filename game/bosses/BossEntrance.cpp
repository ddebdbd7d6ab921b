/*
 * Moves the boss body (o_Boss) into its fight position during the entrance. Create runs the burst
 * once: a camera shake, 24 debris pieces and two smoke puffs, each 100 pixels above the body, plus
 * an open mouth, a flash and the arrival sound. Each step pulls the body towards a target at the
 * horizontal centre of the view, 70 pixels above the view's bottom less the global topOffset. When
 * it is within a pixel of the target, the mouth closes and the object destroys itself, which lets
 * the controller move on to its next column.
 */
#include "game/bosses/BossEntrance.h"

#include <cstdint>

#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/bosses/BossSupport.h"

GAME_BUILTIN(event_inherited)
GAME_BUILTIN(point_distance)
GAME_BUILTIN(camera_get_view_x)
GAME_BUILTIN(camera_get_view_y)
GAME_BUILTIN(camera_get_view_width)
GAME_BUILTIN(camera_get_view_height)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)
GAME_BUILTIN_VARIABLE(view_camera)

namespace {

constexpr double kAbovePlace = 100;     // where the debris and smoke burst, above the body
constexpr double kSmokeApart = 35;
constexpr int32_t kDebrisPieces = 24;
constexpr double kSettleRate = 10;      // fraction of the gap closed per second
constexpr double kAboveViewBottom = 70;
constexpr double kArrived = 1;          // pixels
constexpr int32_t kArrival = snd::snd_17;

}  // namespace

void kwl_Object_o_BossFirstEntrance02_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Set(self, gv::mBoss, obj::o_Boss);
    // Reads back the body stored one line up.
    const int32_t body = game::Get(self, gv::mBoss).Int();
    boss::Script(scr::camera_shake, self, other, {0.02, 0.75, true});
    // The burst is placed relative to where the body stands at creation, not where it settles.
    const double bx = game::GetOf(body, bv::x).Real();
    const double by = game::GetOf(body, bv::y).Real();
    boss::Script(scr::spawn_particles, self, other, {kDebrisPieces, bx, by - kAbovePlace, obj::o_Debris, -150, -240});
    boss::Script(scr::spawn_smoke, self, other, {bx + kSmokeApart, by - kAbovePlace});
    boss::Script(scr::spawn_smoke, self, other, {bx - kSmokeApart, by - kAbovePlace});
    boss::Script(scr::boss_open_mouth, self, other);
    boss::Script(scr::camera_flash, self, other, {0.5, 0.35});
    boss::Script(scr::play_audio, self, other, {kArrival, 500, false, 1});
}

void kwl_Object_o_BossFirstEntrance02_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    const double dt = boss::GameTime();
    const int32_t body = game::Get(self, gv::mBoss).Int();
    const game::Value camera = game::Get(self, bv::view_camera, 0);
    // The target is worked out again every step, so it follows a moving camera.
    const double tx = game::Call(bi::camera_get_view_x, self, other, {camera}).Real() +
                      game::Call(bi::camera_get_view_width, self, other, {camera}).Real() / 2;
    const double ty = game::Call(bi::camera_get_view_y, self, other, {camera}).Real() +
                      game::Call(bi::camera_get_view_height, self, other, {camera}).Real() - kAboveViewBottom -
                      game::Global(gv::topOffset).Real();
    const double bx = game::GetOf(body, bv::x).Real();
    // Each step closes a fraction of the gap equal to 10 times the step's seconds. At dt = 1/60,
    // about a sixth of the gap goes, so a 120 pixel gap becomes 100. A step of 0.1 s or longer
    // reaches or passes the target in one move.
    game::SetOf(body, bv::x, bx + (tx - bx) * kSettleRate * dt);
    const double by = game::GetOf(body, bv::y).Real();
    game::SetOf(body, bv::y, by + (ty - by) * kSettleRate * dt);
    const game::Value gap =
        game::Call(bi::point_distance, self, other, {game::GetOf(body, bv::x), game::GetOf(body, bv::y), tx, ty});
    // The distance is measured from the position just moved to.
    if (!game::Less(gap, kArrived))
        return;
    boss::Script(scr::boss_close_mouth, self, other);
    boss::DestroySelf(self);
}

void kwl_Object_o_BossFirstEntrance02_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
