#include "game/world/FlyEnemySpawning.h"

#include <cmath>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/foundation/InstanceCompat.h"
#include "game/foundation/ViewCompat.h"

GAME_BUILTIN(random_range)

namespace fly_spawn {
namespace {

constexpr double kSpread = 71;
constexpr double kKeepAway = 35;
constexpr double kBelowRow = 12;
constexpr int kViewWidth = 2;

}  // namespace
}  // namespace fly_spawn

RValue& kwl_Script_do_flyenemy_spawning(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    GAME_ROUTINE();
    const double spawnY = game::Arg(argc, args, 0).Real();
    const double avoidX = game::Arg(argc, args, 1).Real();
    const double middle = game::Run(kwl_Script___view_get, self, other, {fly_spawn::kViewWidth, 0}).Real() / 2;
    // The draw range is 142 px wide, so a draw far enough away always comes;
    // an x to avoid that is no number cannot be kept away from.
    double fx = 0;
    do {
        fx = middle +
             game::Call(bi::random_range, self, other, {-fly_spawn::kSpread, fly_spawn::kSpread}).Real();
    } while (std::isfinite(avoidX) && !game::Greater(std::abs(fx - avoidX), fly_spawn::kKeepAway));
    game::Run(kwl_Script_instance_create, self, other, {fx, spawnY + fly_spawn::kBelowRow, obj::o_FlyEnemy});
    return result;
}
