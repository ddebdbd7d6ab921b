#include "game/levelgen/EnemySpawning.h"

#include <algorithm>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/foundation/InstanceCompat.h"
#include "game/world/FirstInstanceRead.h"

GAME_BUILTIN(instance_exists)
GAME_BUILTIN(random)
GAME_BUILTIN(random_range)
GAME_BUILTIN(sprite_get_bbox_left)
GAME_BUILTIN(sprite_get_bbox_right)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)
GAME_BUILTIN_VARIABLE(sprite_index)

namespace enemy_spawn {
namespace {

constexpr double kFirstPlatformWithEnemies = 3;
constexpr double kChanceStep = 0.05;
constexpr double kChanceCap = 0.25;
// A plain draw against a script value: the difference is held to the
// comparison margin, which makes it twice the usual 0.00001.
constexpr double kDrawMargin = 0.00002;

// The enemy somewhere on the platform, its sprite box inside both ends.
void Place(CInstance* self, CInstance* other, int32_t platform, const game::Value& object)
{
    const game::Value enemy = game::Run(kwl_Script_instance_create, self, other,
                                        {0, game::GetOf(platform, bv::y), object});
    const game::Value sprite = game::GetOf(enemy.Int(), bv::sprite_index);
    const double half = (game::Call(bi::sprite_get_bbox_right, self, other, {sprite}).Real() -
                         game::Call(bi::sprite_get_bbox_left, self, other, {sprite}).Real()) /
                        2;
    const double left = game::GetOf(platform, bv::x).Real();
    const double right = left + game::GetOf(platform, gv::platformWidth).Real();
    game::SetOf(enemy.Int(), bv::x, game::Call(bi::random_range, self, other, {left + half, right - half}));
    game::SetOf(enemy.Int(), gv::mPlatform, platform);
}

}  // namespace
}  // namespace enemy_spawn

RValue& kwl_Script_do_enemy_spawning(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    GAME_ROUTINE();
    const double placed = world_read::FirstOr0(self, other, obj::o_PlatformSpawner, gv::mTotalPlatformsSpawned);
    if (game::Less(placed, enemy_spawn::kFirstPlatformWithEnemies))
        return result;
    // A platform already gone takes no enemy, and leaves the chance alone.
    const game::Value platform = game::Arg(argc, args, 0);
    if (!game::Call(bi::instance_exists, self, other, {platform}).Bool())
        return result;
    double chance = world_read::FirstOr0(self, other, obj::o_PlatformSpawner, gv::mEnemySpawnChance);
    const double roll = game::Call(bi::random, self, other, {1}).Real();
    if (roll - chance <= enemy_spawn::kDrawMargin) {
        const game::Value object = argc >= 2 ? game::Arg(argc, args, 1) : game::Value(obj::o_Enemy);
        enemy_spawn::Place(self, other, platform.Int(), object);
        chance -= enemy_spawn::kChanceStep;
    } else {
        chance += enemy_spawn::kChanceStep;
    }
    // The roll used the generator's chance as it was; the one kept is held.
    game::SetOf(obj::o_PlatformSpawner, gv::mEnemySpawnChance,
                std::min(enemy_spawn::kChanceCap, std::max(0.0, chance)));
    return result;
}
