/*
 * Keeps the pool of 20 reusable `o_HitFx` sparks. Create makes them at (-1000, -1000), stores
 * their ids in `mFx` and deactivates each one. `get_hitfx_from_pool` walks the ring from
 * `mActiveIndex`, takes the first spark that `instance_exists` reports as not active, then
 * activates, restarts and places it. CleanUp frees the surface of each spark it can find by id.
 */
#include "game/effects/HitFxPool.h"

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/effects/HitFx.h"
#include "game/foundation/InstanceCompat.h"
#include "runner/object/InstanceList.h"

GAME_BUILTIN(event_inherited)
GAME_BUILTIN(instance_activate_object)
GAME_BUILTIN(instance_deactivate_object)
GAME_BUILTIN(instance_exists)
GAME_BUILTIN(show_debug_message)
GAME_BUILTIN(surface_exists)
GAME_BUILTIN(surface_free)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

namespace {

constexpr int kPoolSize = 20;
constexpr double kParkedAt = -1000;
constexpr double kNoone = -4;
constexpr double kAboveHit = 10;

// The first parked spark of the pool in ring order from its cursor; the
// cursor moves past every slot probed, so it ends where it began when none
// is free.
double TakeFree(CInstance* pool, CInstance* caller)
{
    // For example, with size 20 and the cursor at 19: slot 19 is busy, so the cursor moves to 0.
    // Slot 0 is free and is returned, and the cursor is left at 1.
    const int size = game::Get(pool, gv::mPoolSize).Int();
    for (int probed = 0; probed < size; ++probed) {
        const int slot = game::Get(pool, gv::mActiveIndex).Int();
        const game::Value fx = game::Get(pool, gv::mFx, slot);
        game::Set(pool, gv::mActiveIndex, (slot + 1) % size);
        // Deactivated instances do not count as existing, so a `false` here marks a parked spark.
        if (!game::Call(bi::instance_exists, pool, caller, {fx}).Bool())
            return fx.Real();
    }
    return kNoone;
}

}  // namespace

RValue& kwl_Script_get_hitfx_from_pool(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    GAME_ROUTINE();
    const double scale = game::Arg(argc, args, 0).Real();
    const double hitX = game::Arg(argc, args, 1).Real();
    const double hitY = game::Arg(argc, args, 2).Real();
    double fx = kNoone;
    game::With(obj::o_HitFxPool, self, other, [&fx](CInstance* pool, CInstance* caller) {
        // Once one pool has supplied a spark, any later pools are skipped and their cursors stay
        // put.
        if (fx == kNoone)
            fx = TakeFree(pool, caller);
    });
    if (fx == kNoone) {
        // A missed spark is a cosmetic loss: logged, and the game goes on
        // without stopping for a box.
        game::Call(bi::show_debug_message, self, other, {">>>>>ERROR: Out of hit fx"});
        return game::Return(result, kNoone);
    }
    // Activation, restart and placement happen in this order. The position is written after
    // `StartHitFx`, so the spark appears 10 pixels above the hit.
    game::Call(bi::instance_activate_object, self, other, {fx});
    game::With(int32_t(fx), self, other,
               [scale](CInstance* spark, CInstance* caller) { effects::StartHitFx(spark, caller, scale); });
    game::SetOf(int32_t(fx), bv::x, hitX);
    game::SetOf(int32_t(fx), bv::y, hitY - kAboveHit);
    return game::Return(result, fx);
}

void kwl_Object_o_HitFxPool_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Set(self, gv::mFx, kNoone);
    game::Set(self, gv::mPoolSize, kPoolSize);
    game::Set(self, gv::mActiveIndex, 0);
    for (int i = 0; i < kPoolSize; ++i) {
        // Each spark is created once, and its Create event runs here, leaving its surface at -4.
        // Later uses rely on `StartHitFx` alone.
        const game::Value fx = game::Run(kwl_Script_instance_create, self, other, {kParkedAt, kParkedAt, obj::o_HitFx});
        game::Set(self, gv::mFx, fx, i);
        // Each spark is deactivated as soon as it is made, so every slot starts out free.
        game::Call(bi::instance_deactivate_object, self, other, {fx});
    }
}

void kwl_Object_o_HitFxPool_CleanUp_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    const int size = game::Get(self, gv::mPoolSize).Int();
    for (int i = 0; i < size; ++i) {
        // Parked sparks are found by id all the same.
        CInstance* fx = Instance_FindById(game::Get(self, gv::mFx, i).Int());
        // Ids that no longer resolve to an instance are skipped.
        if (fx == nullptr)
            continue;
        const game::Value surface = game::Get(fx, gv::mSurface);
        if (game::Call(bi::surface_exists, self, other, {surface}).Bool())
            game::Call(bi::surface_free, self, other, {surface});
        // The id is set to -4 so that no later Draw or Destroy of this spark uses a freed surface
        // id.
        game::Set(fx, gv::mSurface, kNoone);
    }
}

void kwl_Object_o_HitFxPool_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
