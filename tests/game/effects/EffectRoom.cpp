/*
 * Implements the shared fixture for the effect tests. SetUp starts the game in fixed steps, enters
 * `temp`, removes the opening wipe and unpauses, so every test begins in a running room. HoldTime
 * removes the frame-time updater and pins `dt` and `dt2`, so it only has an effect after SetUp.
 * The other helpers wrap the game's builtins and scripts, turning the ids they return into
 * `CInstance` pointers through `Instance_FindById`.
 */
#include "tests/game/effects/EffectRoom.h"

#include "game/foundation/InstanceCompat.h"
#include "runner/object/InstanceList.h"

GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(instance_exists)
GAME_BUILTIN(instance_find)
GAME_BUILTIN(instance_number)
GAME_BUILTIN(random_set_seed)
GAME_BUILTIN_VARIABLE(id)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

namespace effect_room {

void EffectRoom::SetUp()
{
    // Set before the game is started, so the fixed-step flag is in place for that start.
    extraArgs_ = {"--fixed-step"};
    PlayingGame::SetUp();
    Start();
    GoTo(rm::temp);
    // The room's opening wipe holds the game paused and covers the view.
    game::Call(bi::instance_destroy, nullptr, nullptr, {obj::o_TransitionIn});
    // Cleared after the wipe is gone, so the first test frame already steps with a running `dt`.
    game::SetGlobal(gv::pause, 0);
}

void EffectRoom::HoldTime(double dt)
{
    // With the updater destroyed, nothing rewrites `dt` or `dt2`, so the values written below hold
    // for every later step.
    game::Call(bi::instance_destroy, nullptr, nullptr, {obj::o_DtUpdater});
    game::SetGlobal(gv::pause, 0);
    game::SetGlobal(gv::dt, dt);
    game::SetGlobal(gv::dt2, dt);
}

void EffectRoom::Frames(int count)
{
    for (int i = 0; i < count; ++i)
        Frame();
}

CInstance* EffectRoom::Put(int object, double px, double py)
{
    // The create script answers with an id, which is turned into the instance pointer the tests
    // read and write.
    return Instance_FindById(game::Run(kwl_Script_instance_create, nullptr, nullptr, {px, py, object}).Int());
}

void EffectRoom::At(CInstance* instance, double px, double py)
{
    game::Set(instance, bv::x, px);
    game::Set(instance, bv::y, py);
}

double EffectRoom::Id(CInstance* instance) { return game::Get(instance, bv::id).Real(); }

// Takes a Value, so either an instance id or an object index can be checked.
bool EffectRoom::Exists(const game::Value& instance)
{
    return game::Call(bi::instance_exists, nullptr, nullptr, {instance}).Bool();
}

int EffectRoom::Count(int object) { return game::Call(bi::instance_number, nullptr, nullptr, {object}).Int(); }

// `instance_find` counts from 0 among the object's live instances.
CInstance* EffectRoom::Nth(int object, int n)
{
    return Instance_FindById(game::Call(bi::instance_find, nullptr, nullptr, {object, n}).Int());
}

void EffectRoom::Seed(double seed) { game::Call(bi::random_set_seed, nullptr, nullptr, {seed}); }

}  // namespace effect_room
