/*
 * Runs the events of the flying enemies and their helper objects. Both kinds keep a row y in
 * mActualY that rides the scroll, and Bob sets y to that row plus a sine bob. FlyEnemy2 also sways
 * about its starting x, tilts toward the sway and drags a separate hit box instance that it made
 * and pointed at itself. A stomp (Other_10) pays a coin, starts the dying sprite and leaves an
 * o_FlyEnemyPos marker that scrolls away. Destroy leaves a shell. Both draw through the light
 * shader.
 */
#include "game/world/FlyEnemy.h"

#include <algorithm>
#include <cmath>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/foundation/InstanceCompat.h"
#include "game/world/EnemyDefeat.h"
#include "game/world/FirstInstanceRead.h"

GAME_BUILTIN(instance_exists)
GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(random_range)
GAME_BUILTIN(shader_set)
GAME_BUILTIN(shader_reset)
GAME_BUILTIN(draw_self)
GAME_BUILTIN(draw_sprite_ext)
GAME_BUILTIN(event_inherited)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)
GAME_BUILTIN_VARIABLE(id)
GAME_BUILTIN_VARIABLE(sprite_index)
GAME_BUILTIN_VARIABLE(image_index)

namespace fly_enemy {
namespace {

// The mHitbox value that means no hit box is held.
constexpr int32_t kNoHitbox = -4;
constexpr double kUnsetHandle = -4;
constexpr double kFlyShadowAlpha = 0.25;
constexpr double kBobAmplitude = 4;
constexpr double kBobRate = 5;
constexpr double kSwayRate = 2;
constexpr double kSwayAmplitude = 25;
constexpr double kTiltRate = 50;
constexpr double kMaxTilt = 24;
constexpr double kMarkerAbove = 12;
// Upper end of a FlyEnemy2's random starting phase, in the same units as mElapsed.
constexpr double kPhaseSpread = 10;
constexpr double kWhite = 0xFFFFFF;

double Scroll(CInstance* self, CInstance* other)
{
    return world_read::FirstOr0(self, other, obj::o_GameLogic, gv::dY);
}

// Rides the scroll and bobs about its row; answers the step's time.
double Bob(CInstance* self, CInstance* other)
{
    const double dt = game::Global(gv::dt).Real();
    // The row moves by the scroll and y is the row plus the bob. Elapsed 0.314 gives 4 *
    // sin(1.57), about 4 px added to y. The returned dt lets Sway use the same step time.
    const double actualY = game::Get(self, gv::mActualY).Real() + Scroll(self, other);
    game::Set(self, gv::mActualY, actualY);
    const double elapsed = game::Get(self, gv::mElapsed).Real() + dt;
    game::Set(self, gv::mElapsed, elapsed);
    const double offset = kBobAmplitude * std::sin(kBobRate * elapsed);
    game::Set(self, gv::mFlyOffset, offset);
    game::Set(self, bv::y, actualY + offset);
    return dt;
}

// Reads mElapsed without adding dt, so Bob must already have advanced it this step.
void Sway(CInstance* self, double dt)
{
    const double elapsed = game::Get(self, gv::mElapsed).Real();
    // offsetX is 25 * sin(2 * elapsed), so x swings up to 25 px either side of mInitialX.
    const game::Value offsetX = std::sin(kSwayRate * elapsed) * game::Get(self, gv::mMaxOffset).Real();
    game::Set(self, gv::mFlyOffsetX, offsetX);
    game::Set(self, bv::x, game::Get(self, gv::mInitialX).Real() + offsetX.Real());
    double angle = game::Get(self, gv::mImageAngle).Real();
    // The tilt moves toward the side of the offset at 50 degrees per second and is clamped to ±24.
    // From 0 it reaches 24 after 0.48 s of positive offset; at an offset of exactly 0 it holds.
    if (game::Less(offsetX, 0))
        angle -= kTiltRate * dt;
    else if (game::Greater(offsetX, 0))
        angle += kTiltRate * dt;
    game::Set(self, gv::mImageAngle, std::max(std::min(angle, kMaxTilt), -kMaxTilt));
}

bool HasHitbox(CInstance* self) { return !game::Equal(game::Get(self, gv::mHitbox), kNoHitbox); }

// Destroys the hit box once and marks it gone, so the Destroy event after a stomp does not destroy
// it a second time.
void DropHitbox(CInstance* self, CInstance* other)
{
    if (!HasHitbox(self))
        return;
    game::Call(bi::instance_destroy, self, other, {game::Get(self, gv::mHitbox)});
    game::Set(self, gv::mHitbox, kNoHitbox);
}

// The coin, the sounds, the dying animation and the marker of the row the
// enemy held, for the continue after a defeat.
void Stomped(CInstance* self, CInstance* other, int32_t dyingSprite)
{
    enemy_defeat::PayStompCoin(self, other);
    enemy_defeat::StartDying(self, other, dyingSprite);
    // The marker is made 12 px above where the enemy stands at the stomp.
    game::Run(kwl_Script_instance_create, self, other,
              {game::Get(self, bv::x), game::Get(self, bv::y).Real() - kMarkerAbove, obj::o_FlyEnemyPos});
}

// An enemy already showing its dying sprite was stomped before, so it pays no second coin.
bool CanBeStomped(CInstance* self, CInstance* other, int32_t dyingSprite)
{
    return enemy_defeat::PlayerExists(self, other) && !enemy_defeat::ShowsSprite(self, dyingSprite);
}

void DrawLit(CInstance* self, CInstance* other, bool tilted)
{
    // The shader is set before drawing and reset after, so only this sprite is lit.
    game::Call(bi::shader_set, self, other, {shd::sh_light});
    game::CallScript(scr::set_closest_light_pos, self, other, {game::Get(self, bv::id)});
    // Tilted draws use mImageAngle rather than the instance's image_angle.
    if (tilted) {
        game::Call(bi::draw_sprite_ext, self, other,
                   {game::Get(self, bv::sprite_index), game::Get(self, bv::image_index), game::Get(self, bv::x),
                    game::Get(self, bv::y), 1, 1, game::Get(self, gv::mImageAngle), kWhite, 1});
    } else {
        game::Call(bi::draw_self, self, other);
    }
    game::Call(bi::shader_reset, self, other);
}

void Inherit(CInstance* self, CInstance* other) { game::Call(bi::event_inherited, self, other); }

}  // namespace
}  // namespace fly_enemy

void kwl_Object_o_BaseFlyEnemy_Create_0(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    game::Set(self, gv::mActualY, 0);
    // All three shader handles start at the unset value -4.
    game::Set(self, gv::mShaderLightPosUniform, fly_enemy::kUnsetHandle);
    game::Set(self, gv::mShaderLightPosUniform2, fly_enemy::kUnsetHandle);
    game::Set(self, gv::mShaderFlashPosUniform, fly_enemy::kUnsetHandle);
}

void kwl_Object_o_BaseFlyEnemy_Draw_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    fly_enemy::DrawLit(self, other, false);
}

void kwl_Object_o_BaseFlyEnemy_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    fly_enemy::Inherit(self, other);
}

void kwl_Object_o_FlyEnemy_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::CallScript(scr::create_shadow, self, other, {game::Get(self, bv::id), fly_enemy::kFlyShadowAlpha});
    game::Set(self, gv::mFlyOffset, 0);
    game::Set(self, gv::mElapsed, 0);
    // The row starts where the enemy was placed; Bob adds the scroll to it from here on.
    game::Set(self, gv::mActualY, game::Get(self, bv::y));
}

void kwl_Object_o_FlyEnemy_Destroy_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // The remains are an o_FlyEnemyShell; spr_170 is this enemy's dying sprite.
    enemy_defeat::LeaveRemains(self, other, spr::spr_170, obj::o_FlyEnemyShell);
}

void kwl_Object_o_FlyEnemy_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    fly_enemy::Bob(self, other);
}

void kwl_Object_o_FlyEnemy_Step_2(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    enemy_defeat::CrushAtCeiling(self, other);
}

void kwl_Object_o_FlyEnemy_Other_7(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    enemy_defeat::BurstWhenDyingEnds(self, other, spr::spr_170);
}

void kwl_Object_o_FlyEnemy_Other_10(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    if (fly_enemy::CanBeStomped(self, other, spr::spr_170))
        fly_enemy::Stomped(self, other, spr::spr_170);
}

void kwl_Object_o_FlyEnemy_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    fly_enemy::Inherit(self, other);
}

void kwl_Object_o_FlyEnemy2_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Set(self, gv::mFlyOffset, 0);
    // A random phase in 0..10 keeps FlyEnemy2s placed together from bobbing and swaying in step.
    game::Set(self, gv::mElapsed, game::Call(bi::random_range, self, other, {0, fly_enemy::kPhaseSpread}));
    game::Set(self, gv::mActualY, game::Get(self, bv::y));
    game::Set(self, gv::mFlyOffsetX, 0);
    game::Set(self, gv::mInitialX, game::Get(self, bv::x));
    game::Set(self, gv::mMaxOffset, fly_enemy::kSwayAmplitude);
    game::Set(self, gv::mImageAngle, 0);
    // The hit box's own Create sets its mTarget to -4 first; the line after replaces that with
    // this enemy's id.
    const game::Value hitbox = game::Run(kwl_Script_instance_create, self, other,
                                         {game::Get(self, bv::x), game::Get(self, bv::y), obj::o_FlyEnemy2Hitbox});
    game::Set(self, gv::mHitbox, hitbox);
    game::SetOf(hitbox.Int(), gv::mTarget, game::Get(self, bv::id));
    game::CallScript(scr::create_shadow, self, other, {game::Get(self, bv::id), fly_enemy::kFlyShadowAlpha, true});
}

void kwl_Object_o_FlyEnemy2_Destroy_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // The hit box goes before the remains, whether or not the enemy was stomped.
    fly_enemy::DropHitbox(self, other);
    enemy_defeat::LeaveRemains(self, other, spr::spr_172, obj::o_FlyEnemyShell2);
}

void kwl_Object_o_FlyEnemy2_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // Bob runs first because it advances mElapsed and answers dt, and Sway needs both.
    fly_enemy::Sway(self, fly_enemy::Bob(self, other));
    if (!fly_enemy::HasHitbox(self))
        return;
    const game::Value hitbox = game::Get(self, gv::mHitbox);
    // The stored id can name an instance that is gone, so existence is checked before the hit box
    // is moved onto the enemy.
    if (!game::Call(bi::instance_exists, self, other, {hitbox}).Bool())
        return;
    game::SetOf(hitbox.Int(), bv::x, game::Get(self, bv::x));
    game::SetOf(hitbox.Int(), bv::y, game::Get(self, bv::y));
}

void kwl_Object_o_FlyEnemy2_Step_2(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    enemy_defeat::CrushAtCeiling(self, other);
}

void kwl_Object_o_FlyEnemy2_Other_7(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    enemy_defeat::BurstWhenDyingEnds(self, other, spr::spr_172);
}

// The hit box goes first: from the stomp on the player can no longer touch
// this enemy.
void kwl_Object_o_FlyEnemy2_Other_10(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    if (!fly_enemy::CanBeStomped(self, other, spr::spr_172))
        return;
    fly_enemy::DropHitbox(self, other);
    fly_enemy::Stomped(self, other, spr::spr_172);
}

void kwl_Object_o_FlyEnemy2_Draw_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    fly_enemy::DrawLit(self, other, true);
}

void kwl_Object_o_FlyEnemy2_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    fly_enemy::Inherit(self, other);
}

void kwl_Object_o_FlyEnemy2Hitbox_Create_0(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    // -4 until the enemy that created it writes its id here.
    game::Set(self, gv::mTarget, -4);
}

void kwl_Object_o_FlyEnemy2Hitbox_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    fly_enemy::Inherit(self, other);
}

void kwl_Object_o_FlyEnemyPos_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    const double my = game::Get(self, bv::y).Real() + fly_enemy::Scroll(self, other);
    game::Set(self, bv::y, my);
    // Once the scroll carries the marker above the play area's top, it is removed.
    if (game::Less(my, game::CallScript(scr::get_gamespace_top, self, other)))
        game::Call(bi::instance_destroy, self, other);
}

void kwl_Object_o_FlyEnemyPos_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    fly_enemy::Inherit(self, other);
}
