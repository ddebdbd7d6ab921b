/*
 * Implements the coin fixture's helpers on the running game. HoldTime pins the step length, and
 * Put and MakePlayer place instances through At. MakePlayer moves the player's hit box, read by id
 * from mHitbox, along with the player. SeedDrawingIn leaves the generator reseeded, so the next
 * random(1) drawn repeats the value it returns.
 */
#include "tests/game/world/CoinPlay.h"

#include "runner/object/InstanceList.h"

GAME_BUILTIN(instance_exists)
GAME_BUILTIN(instance_number)
GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(random)
GAME_BUILTIN(random_set_seed)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)
GAME_BUILTIN_VARIABLE(id)
GAME_BUILTIN_VARIABLE(sprite_index)

namespace coin_test {

void CoinPlay::SetUp()
{
    PlayingGame::SetUp();
    Start();
}

void CoinPlay::HoldTime(double dt)
{
    // With every o_DtUpdater gone, nothing rewrites the global dt each step, so the value set
    // below holds for every later step.
    game::Call(bi::instance_destroy, nullptr, nullptr, {obj::o_DtUpdater});
    game::SetGlobal(gv::pause, 0);
    game::SetGlobal(gv::dt, dt);
}

CInstance* CoinPlay::MakePlayer(double px, double py)
{
    CInstance* player = Put(obj::o_Player, px, py);
    game::Set(player, bv::sprite_index, spr::s_Player_idle);
    game::Set(player, gv::mState, 2);
    game::Set(player, gv::mInnerState, 1);
    At(Instance_FindById(game::Get(player, gv::mHitbox).Int()), px, py);
    return player;
}

CInstance* CoinPlay::Put(int object, double px, double py)
{
    CInstance* instance = Create(object);
    At(instance, px, py);
    return instance;
}

void CoinPlay::At(CInstance* instance, double px, double py)
{
    game::Set(instance, bv::x, px);
    game::Set(instance, bv::y, py);
}

double CoinPlay::Id(CInstance* instance) { return game::Get(instance, bv::id).Real(); }

bool CoinPlay::Exists(const game::Value& instance)
{
    return game::Call(bi::instance_exists, nullptr, nullptr, {instance}).Bool();
}

int CoinPlay::Count(int object) { return game::Call(bi::instance_number, nullptr, nullptr, {object}).Int(); }

double CoinPlay::SeedDrawingIn(double low, double high)
{
    constexpr double kTries = 5000000;
    // Seeds are tried from 0 upward, up to 5,000,000 of them, each with one reseed and one draw.
    for (double seed = 0; seed < kTries; ++seed) {
        game::Call(bi::random_set_seed, nullptr, nullptr, {seed});
        const double draw = game::Call(bi::random, nullptr, nullptr, {1}).Real();
        if (draw >= low && draw < high) {
            // Reseeded with the same seed because the test draw used up the first value; the
            // game's next random(1) then draws that same value.
            game::Call(bi::random_set_seed, nullptr, nullptr, {seed});
            return draw;
        }
    }
    ADD_FAILURE() << "no seed draws in [" << low << ", " << high << ")";
    return 0;
}

}  // namespace coin_test
