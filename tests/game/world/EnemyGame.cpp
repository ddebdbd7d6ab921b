/*
 * Gives the enemy and bullet tests a shared scene: SetUp boots the game, moves to room temp and
 * removes the opening wipe. The other helpers wrap built-in calls so that tests work with ids and
 * object indices. Platform builds on At, and Newest builds on Count and instance_find.
 */
#include "tests/game/world/EnemyGame.h"

#include "runner/object/InstanceList.h"

GAME_BUILTIN(instance_exists)
GAME_BUILTIN(instance_number)
GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(instance_find)
GAME_BUILTIN(random_set_seed)
GAME_BUILTIN(event_perform)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)
GAME_BUILTIN_VARIABLE(id)

namespace world_test {

void EnemyGame::SetUp()
{
    PlayingGame::SetUp();
    Start();
    GoTo(rm::temp);
    // The opening wipe goes at once (its Destroy lets go of the pause it
    // holds): the scene starts without its 0.6 s of held steps.
    game::Call(bi::instance_destroy, nullptr, nullptr, {obj::o_TransitionIn});
}

CInstance* EnemyGame::Platform(double px, double py, double width)
{
    CInstance* platform = At(obj::o_Wall, px, py);
    game::Set(platform, gv::platformWidth, width);
    return platform;
}

CInstance* EnemyGame::At(int object, double px, double py)
{
    CInstance* instance = Create(object);
    game::Set(instance, bv::x, px);
    game::Set(instance, bv::y, py);
    return instance;
}

double EnemyGame::Id(CInstance* instance) { return game::Get(instance, bv::id).Real(); }

bool EnemyGame::Exists(double id)
{
    return game::Call(bi::instance_exists, nullptr, nullptr, {id}).Bool();
}

int EnemyGame::Count(int object) { return game::Call(bi::instance_number, nullptr, nullptr, {object}).Int(); }

void EnemyGame::Seed(double seed) { game::Call(bi::random_set_seed, nullptr, nullptr, {seed}); }

double EnemyGame::Dt() { return game::Global(gv::dt).Real(); }

void EnemyGame::Destroy(double id)
{
    // Looked up by id first, so a destroyed or unknown id is passed over without calling
    // instance_destroy.
    if (CInstance* instance = Instance_FindById(int32_t(id)))
        game::Call(bi::instance_destroy, instance, instance);
}

void EnemyGame::Perform(CInstance* instance, int userEvent)
{
    // In GameMaker's numbering, event type 7 is the Other events and 10 + n is user event n; in
    // the bullet test, Perform(spawner, 0) makes it fire.
    game::Call(bi::event_perform, instance, instance, {7, 10 + userEvent});
}

CInstance* EnemyGame::Newest(int object)
{
    const int count = Count(object);
    CInstance* newest = nullptr;
    // Walks every instance of the object and keeps the largest id, taken as the latest created; a
    // null lookup never replaces an instance already kept.
    for (int i = 0; i < count; ++i) {
        CInstance* candidate =
            Instance_FindById(game::Call(bi::instance_find, nullptr, nullptr, {object, i}).Int());
        if (newest == nullptr || (candidate != nullptr && Id(candidate) > Id(newest)))
            newest = candidate;
    }
    return newest;
}

}  // namespace world_test
