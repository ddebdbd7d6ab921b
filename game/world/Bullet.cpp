/*
 * Runs the bullet spawner and its bullets. A spawner starts unmounted. Once `mPlatform` holds an
 * instance, Step_2 keeps the spawner under that platform's middle and destroys it when the
 * platform is gone. Step_1 points it toward the view's middle. User event 0 fires one o_Bullet
 * from the muzzle and copies the spawner's direction into it. Each bullet moves with the world's
 * `dY`, flies sideways by `dt` times direction times speed, and is destroyed once it is more than
 * 100 px from half the view width.
 */
#include "game/world/Bullet.h"

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/foundation/InstanceCompat.h"
#include "game/world/FirstInstanceRead.h"

GAME_BUILTIN(instance_exists)
GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(camera_get_view_x)
GAME_BUILTIN(camera_get_view_width)
GAME_BUILTIN(event_inherited)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)
GAME_BUILTIN_VARIABLE(id)
GAME_BUILTIN_VARIABLE(view_camera)

namespace bullet {
namespace {

// Stored in `mPlatform` while no platform is attached; Step_2 does nothing while it holds.
constexpr int32_t kUnmounted = -4;
// The horizontal distance to the muzzle, signed by the direction: 7 when facing right, -7 when
// facing left.
constexpr double kMuzzleOffset = 7;
constexpr double kMuzzleBelow = 4;
constexpr double kBelowPlatform = 10;
constexpr double kBulletSpeed = 50;
constexpr double kFlightLimit = 100;
constexpr double kBulletShadowAlpha = 0.25;

double ViewWidth(CInstance* self, CInstance* other)
{
    // Reads the first entry of the view_camera array.
    return game::Call(bi::camera_get_view_width, self, other, {game::Get(self, bv::view_camera, 0)}).Real();
}

}  // namespace
}  // namespace bullet

void kwl_Object_o_BulletSpawner_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Set(self, gv::mPlatform, bullet::kUnmounted);
    game::Set(self, gv::mShootingDir, 0);
    game::Set(self, gv::mShootingOffset, 0);
    game::CallScript(scr::create_shadow, self, other, {game::Get(self, bv::id), bullet::kBulletShadowAlpha});
}

// Aims at the view's middle: a spawner on the middle itself shoots left.
void kwl_Object_o_BulletSpawner_Step_1(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    const double middle =
        game::Call(bi::camera_get_view_x, self, other, {game::Get(self, bv::view_camera, 0)}).Real() +
        bullet::ViewWidth(self, other) / 2;
    // With view x 0 and width 320 the middle is 160, so a spawner at 100 gets dir 1 and offset 7,
    // and one at 200 gets -1 and -7.
    const double dir = game::Less(game::Get(self, bv::x), middle) ? 1 : -1;
    game::Set(self, gv::mShootingDir, dir);
    game::Set(self, gv::mShootingOffset, bullet::kMuzzleOffset * dir);
}

void kwl_Object_o_BulletSpawner_Step_2(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    const game::Value platform = game::Get(self, gv::mPlatform);
    // An unmounted spawner keeps the position it was placed at.
    if (game::Equal(platform, bullet::kUnmounted))
        return;
    // A platform that no longer exists takes the spawner with it.
    if (!game::Call(bi::instance_exists, self, other, {platform}).Bool()) {
        game::Call(bi::instance_destroy, self, other);
        return;
    }
    const double left = game::GetOf(platform.Int(), bv::x).Real();
    game::Set(self, bv::y, game::GetOf(platform.Int(), bv::y).Real() + bullet::kBelowPlatform);
    // e.g. a platform at left 40 with width 64 puts the spawner at x 72, 10 px below the
    // platform's y.
    game::Set(self, bv::x, left + game::GetOf(platform.Int(), gv::platformWidth).Real() / 2);
}

void kwl_Object_o_BulletSpawner_Other_10(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // e.g. a spawner at x 72 facing left fires from x 65, 4 px below its own y.
    const double bx = game::Get(self, bv::x).Real() + game::Get(self, gv::mShootingOffset).Real();
    const double by = game::Get(self, bv::y).Real() + bullet::kMuzzleBelow;
    const game::Value shot = game::Run(kwl_Script_instance_create, self, other, {bx, by, obj::o_Bullet});
    // Overwrites the mDir of 1 that the bullet's Create sets, so a spawner facing left sends its
    // bullet left.
    game::SetOf(shot.Int(), gv::mDir, game::Get(self, gv::mShootingDir));
}

void kwl_Object_o_BulletSpawner_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}

void kwl_Object_o_Bullet_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Set(self, gv::mDir, 1);
    game::Set(self, gv::mSpeed, bullet::kBulletSpeed);
    game::CallScript(scr::create_shadow, self, other, {game::Get(self, bv::id), bullet::kBulletShadowAlpha});
}

// The limits are measured from half the view width alone, not from the
// view's x: the play area never scrolls sideways.
void kwl_Object_o_Bullet_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    const double scroll = world_read::FirstOr0(self, other, obj::o_GameLogic, gv::dY);
    game::Set(self, bv::y, game::Get(self, bv::y).Real() + scroll);
    const double flown =
        game::Global(gv::dt).Real() * game::Get(self, gv::mDir).Real() * game::Get(self, gv::mSpeed).Real();
    const game::Value bx = game::Get(self, bv::x).Real() + flown;
    game::Set(self, bv::x, bx);
    const double half = bullet::ViewWidth(self, other) / 2;
    // With a 320 px view, half is 160, so a bullet lives between x 60 and x 260.
    if (game::Greater(bx, half + bullet::kFlightLimit) || game::Less(bx, half - bullet::kFlightLimit))
        game::Call(bi::instance_destroy, self, other);
}

void kwl_Object_o_Bullet_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
