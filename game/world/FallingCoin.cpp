/*
 * Drives the ending's falling coins. Create inherits and then sets gravity, zero speed, glow phase
 * and glow alpha. Step_0 adds gravity, advances a sine glow, pushes the coin up out of walls with
 * a bounce and removes it below the view. Step_2 is the catch: on touching a living player it
 * spawns effects, destroys itself and runs user events on every spawner and coin counter. Draw
 * lays an additive copy of the sprite over the normal one at the glow alpha.
 */
#include "game/world/FallingCoin.h"

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/foundation/InstanceCompat.h"
#include "game/player/SpeedTrail.h"
#include "game/foundation/WithEach.h"

GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(instance_place)
GAME_BUILTIN(place_meeting)
GAME_BUILTIN(event_perform)
GAME_BUILTIN(event_inherited)
GAME_BUILTIN(camera_get_view_y)
GAME_BUILTIN(camera_get_view_height)
GAME_BUILTIN(draw_self)
GAME_BUILTIN(draw_sprite_ext)
GAME_BUILTIN(gpu_set_blendmode)
GAME_BUILTIN(sin)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)
GAME_BUILTIN_VARIABLE(bbox_top)
GAME_BUILTIN_VARIABLE(sprite_index)
GAME_BUILTIN_VARIABLE(image_index)
GAME_BUILTIN_VARIABLE(view_camera)
GAME_BUILTIN_VARIABLE(room_height)

namespace {

constexpr double kGravity = 500;     // px per second squared
// Applied to the speed left after the lift out of a wall. A coin falling at 200 leaves at -100,
// moving up.
constexpr double kBounce = -0.5;
constexpr double kPulseRate = 5;     // radians per second
constexpr double kMaxGlow = 0.5;
// What instance_place answers when no wall is met.
constexpr int32_t kNone = -4;
constexpr int kCatchParticles = 2;
constexpr double kSpeedUp = 50;
constexpr int kDieState = 3;
// event_perform with type 7 and number 10 or 11 runs an object's Other_10 or Other_11 handler.
constexpr int kEventOther = 7;
constexpr int kUserEvent0 = 10;
constexpr int kUserEvent1 = 11;
constexpr int kBlendNormal = 0;
constexpr int kBlendAdd = 1;
constexpr int kWhite = 0xFFFFFF;

// Runs userEvent on each instance of target with that instance as self; the callback answers true
// every time.
void PerformOnEvery(CInstance* self, CInstance* other, int32_t target, int userEvent)
{
    player_with::Each(self, other, target, [userEvent](CInstance* each, CInstance* with) {
        game::Call(bi::event_perform, each, with, {kEventOther, userEvent});
        return true;
    });
}

// The bottom edge of view 0 (of the room when there is no camera).
double ViewBottom(CInstance* self, CInstance* other)
{
    const game::Value camera = game::Get(self, bv::view_camera, 0);
    const double height = game::Call(bi::camera_get_view_height, self, other, {camera}).Real();
    // A negative camera id or a non-positive view height counts as no camera. Otherwise the bottom
    // is view y plus height, for example 100 + 240 = 340.
    if (camera.Real() < 0 || height <= 0)
        return game::Get(self, bv::room_height).Real();
    return game::Call(bi::camera_get_view_y, self, other, {camera}).Real() + height;
}

// Lifts the coin out of any wall a pixel at a time; answers whether it met one.
bool LiftOutOfWalls(CInstance* self, CInstance* other)
{
    bool hit = false;
    // Rises 1 px per pass. A coin sunk 6 px into a wall takes six passes and ends just clear of
    // it.
    while (game::Call(bi::instance_place, self, other, {game::Get(self, bv::x), game::Get(self, bv::y), obj::o_Wall})
               .Int() != kNone) {
        hit = true;
        game::Set(self, bv::y, game::Get(self, bv::y).Real() - 1);
    }
    return hit;
}

}  // namespace

void kwl_Object_o_FallingCoin_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // The parent's Create runs first, so the values below replace any it sets.
    game::Call(bi::event_inherited, self, other);
    game::Set(self, gv::mGravity, kGravity);
    game::Set(self, gv::mVelY, 0);
    game::Set(self, gv::mElapsed, 0);
    game::Set(self, gv::mAlpha, 0);
}

void kwl_Object_o_FallingCoin_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    const double dt = game::Global(gv::dt).Real();
    // Speed is updated before position. From rest with dt 0.02, the speed becomes 10 and y moves
    // 0.2 px.
    const double velocity = game::Get(self, gv::mVelY).Real() + game::Get(self, gv::mGravity).Real() * dt;
    game::Set(self, gv::mVelY, velocity);
    game::Set(self, bv::y, game::Get(self, bv::y).Real() + velocity * dt);

    const double phase = game::Get(self, gv::mElapsed).Real() + dt * kPulseRate;
    game::Set(self, gv::mElapsed, phase);
    // sin is mapped from -1..1 onto 0..1 and then scaled to 0..0.5, so at phase 0 the alpha is
    // 0.25.
    game::Set(self, gv::mAlpha, (game::Call(bi::sin, self, other, {phase}).Real() * 0.5 + 0.5) * kMaxGlow);

    // Every step that met a wall halves and reverses the speed again, so a coin resting on a wall
    // settles.
    if (LiftOutOfWalls(self, other))
        game::Set(self, gv::mVelY, game::Get(self, gv::mVelY).Real() * kBounce);

    // Nothing can catch a coin that has left the bottom of the view, and
    // the shower's end waits for every coin.
    if (game::Get(self, bv::bbox_top).Real() > ViewBottom(self, other))
        game::Call(bi::instance_destroy, self, other);
}

void kwl_Object_o_FallingCoin_Step_2(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    const game::Value px = game::Get(self, bv::x);
    const game::Value py = game::Get(self, bv::y);
    // Does nothing unless the coin overlaps the player and the player's state is not the dying
    // one, 3.
    if (!game::Call(bi::place_meeting, self, other, {px, py, obj::o_Player}).Bool() ||
        game::Equal(game::GetOf(obj::o_Player, gv::mState), kDieState))
        return;
    game::CallScript(scr::spawn_particles, self, other, {kCatchParticles, px, py, obj::o_GoldParticle});
    game::Run(kwl_Script_instance_create, self, other, {px, py, obj::o_FlashyCoin});
    // Destruction waits for the end of the step: the rest still runs.
    game::Call(bi::instance_destroy, self, other);
    // Runs the spawner's Other_10, its rate-limited catch sound.
    PerformOnEvery(self, other, obj::o_FallingCoinSpawner, kUserEvent0);
    game::Run(kwl_Script_instance_create, self, other, {0, 0, obj::o_YellowCircleFx});
    game::Run(kwl_Script_start_player_speedup, self, other, {kSpeedUp});
    // Runs the coin counter's Other_11 handler.
    PerformOnEvery(self, other, obj::o_PlayerCoinCounter, kUserEvent1);
}

void kwl_Object_o_FallingCoin_Draw_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::draw_self, self, other);
    // The additive pass sits over the normal sprite at the pulsing alpha. The blend mode is set
    // back to normal afterwards so that later draws are not additive.
    game::Call(bi::gpu_set_blendmode, self, other, {kBlendAdd});
    game::Call(bi::draw_sprite_ext, self, other,
               {game::Get(self, bv::sprite_index), game::Get(self, bv::image_index), game::Get(self, bv::x),
                game::Get(self, bv::y), 1, 1, 0, kWhite, game::Get(self, gv::mAlpha)});
    game::Call(bi::gpu_set_blendmode, self, other, {kBlendNormal});
}

void kwl_Object_o_FallingCoin_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
