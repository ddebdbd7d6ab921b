#include "game/world/CoinSpawning.h"

#include <algorithm>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/foundation/InstanceCompat.h"

GAME_BUILTIN(instance_exists)
GAME_BUILTIN(random)
GAME_BUILTIN_VARIABLE(x)

namespace {

constexpr double kChanceStep = 0.05;
constexpr double kMaxChance = 0.25;
// The coin sits 10 px above the row on which the generators lay platforms
// (320 px below the top offset plus the spawner's buffer).
constexpr double kCoinRowBelowTop = 320 + 10;

// A variable of an object's first instance; 0 when it has none, as a
// script reads it.
double FirstOrZero(CInstance* self, CInstance* other, int32_t target, const CodeVariableRef& variable)
{
    if (!game::Call(bi::instance_exists, self, other, {target}).Bool())
        return 0;
    return game::GetOf(target, variable).Real();
}

}  // namespace

RValue& kwl_Script_do_coin_spawning(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    GAME_ROUTINE();
    const game::Value platform = game::Arg(argc, args, 0);
    if (!game::Call(bi::instance_exists, self, other, {platform}).Bool())
        return game::Return(result, 0);
    const int32_t spawner = argc >= 2 ? game::Arg(argc, args, 1).Int() : obj::o_PlatformSpawner;

    const double chance = FirstOrZero(self, other, spawner, gv::mCoinSpawnChance);
    const double used = chance * FirstOrZero(self, other, obj::o_GlobalVars, gv::coinModifier);
    const double roll = game::Call(bi::random, self, other, {1}).Real();
    // A plain draw against a script value: the margin counts twice, so the
    // draw passes up to the chance + 0.00002.
    const bool coin = !game::Greater(roll - used, 0.00001);
    if (coin) {
        const int32_t id = platform.Int();
        const double px = game::GetOf(id, bv::x).Real() + game::GetOf(id, gv::platformWidth).Real() / 2;
        const double py = FirstOrZero(self, other, obj::o_GameLogic, gv::topOffset) + kCoinRowBelowTop;
        game::Run(kwl_Script_instance_create, self, other, {px, py, obj::o_Coin});
    }
    const double steered = chance + (coin ? -kChanceStep : kChanceStep);
    game::SetOf(spawner, gv::mCoinSpawnChance, std::min(kMaxChance, std::max(0.0, steered)));
    return game::Return(result, coin);
}
