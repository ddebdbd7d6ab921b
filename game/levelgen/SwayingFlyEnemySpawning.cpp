/*
 * Places one o_FlyEnemy2 12 px below the given row, at a random x up to 46 px either side of the
 * view's middle.
 */
#include "game/levelgen/SwayingFlyEnemySpawning.h"

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/foundation/InstanceCompat.h"
#include "game/foundation/ViewCompat.h"

GAME_BUILTIN(random_range)

namespace sway_spawn {
namespace {

constexpr double kSwaySpread = 46;
constexpr double kSwayBelowRow = 12;
constexpr int kViewWidthProperty = 2;

}  // namespace
}  // namespace sway_spawn

RValue& kwl_Script_do_flyenemy_spawning2(CInstance* self, CInstance* other, RValue& result, int argc,
                                         RValue** args)
{
    GAME_ROUTINE();
    const double spawnY = game::Arg(argc, args, 0).Real();
    const double middle =
        game::Run(kwl_Script___view_get, self, other, {sway_spawn::kViewWidthProperty, 0}).Real() / 2;
    const double fx =
        middle + game::Call(bi::random_range, self, other, {-sway_spawn::kSwaySpread, sway_spawn::kSwaySpread}).Real();
    game::Run(kwl_Script_instance_create, self, other, {fx, spawnY + sway_spawn::kSwayBelowRow, obj::o_FlyEnemy2});
    return result;
}
