/*
 * One step of the platform spawner for endless play and for the final level. Run adds the frame's
 * time and scrolled distance to the spawner, and once the distance reaches the spawn interval it
 * makes one spawn and carries the rest over. The first spawn places the centred opening platform
 * and the player. Later ones choose a Tier by the spawn state, and Bands splits a single roll into
 * flyer, spike, fire and plain platform bands. Place then positions the platform and gives it a
 * coin or an enemy. Courses differ in when heavier enemies start and in how states past the table
 * end. All state between steps lives in the spawner's variables.
 */
#include "game/levelgen/EndlessCourse.h"

#include <cmath>
#include <span>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/foundation/InstanceCompat.h"
#include "game/foundation/ViewCompat.h"
#include "game/levelgen/EnemySpawning.h"
#include "game/levelgen/SwayingFlyEnemySpawning.h"
#include "game/world/CoinSpawning.h"
#include "game/world/FlyEnemySpawning.h"
#include "game/world/ReadOrZero.h"

GAME_BUILTIN(array_length_1d)
GAME_BUILTIN(floor)
GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(instance_exists)
GAME_BUILTIN(instance_number)
GAME_BUILTIN(random)
GAME_BUILTIN(random_range)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

namespace endless_course {
namespace {

// Sentinel for "no platform made this spawn"; Run skips Place while the platform still equals it.
constexpr double kNoone = -4;
// NaN marks a setting the tier leaves alone. Apply tests it with std::isnan because NaN equals
// nothing.
constexpr double kKept = NAN;
constexpr double kSpawnDepth = 320;
// Added after centring; Close uses the same offset.
constexpr double kOpeningNudge = 0.1;

enum class Flyer { kNone, kKeepingAway, kSwaying };

// The settings one tier applies at every spawn, in the order it applies them.
struct Tier {
    double enemyChance;  // or kKept
    double tilesFrom, tilesTo;  // mPlatformTileCount, or kKept
    // Unlike the normal tile count, the spike tile count is drawn at every spawn in every tier.
    double spikeTilesFrom, spikeTilesTo;
    // Bands stack on the roll in this order: fly, then spike (width from SpikeChance), then fire,
    // with the rest plain. With fly 0.1, spike 0.2 and fire 0.25, a roll of 0.4 falls in the fire
    // band.
    double fly;   // the flyer band F, lowest of all
    Flyer flyer;
    double fire;  // the fire band R, above the spike band
    bool hotChains;  // orb chains of 4 turning at 155
    bool bullets;    // bullet spawners ride the ordinary platforms
};

// Row n applies at spawn state n. The first row keeps whatever tile count the spawner already
// holds.
constexpr Tier kTiers[] = {
    {0.2, kKept, kKept, 2, 3, 0, Flyer::kNone, 0, false, false},
    {0.3, 3, 4, 2, 3, 0, Flyer::kNone, 0.1, false, false},
    {0.35, 2, 4, 2, 4, 0, Flyer::kNone, 0.25, false, false},
    {0.5, 1, 4, 1, 4, 0.1, Flyer::kKeepingAway, 0.25, false, false},
    {kKept, 1, 4, 2, 4, 0.15, Flyer::kKeepingAway, 0.25, true, false},
    {0.9, 1, 4, 2, 4, 0.25, Flyer::kKeepingAway, 0.25, true, false},
    {0.9, 1, 4, 2, 4, 0.25, Flyer::kSwaying, 0.25, true, false},
    {0.75, 1, 4, 2, 4, 0.25, Flyer::kSwaying, 0.25, true, true},
};

struct Course {
    double heavierEnemiesFrom;  // the tier from which walkers are o_Enemy2
    bool lastTierRunsOn;        // the last tier holds for every state beyond it
    bool closes;                // flyers only, then the closing platform
};

// Endless play uses o_Enemy2 from state 5 and keeps the last row for every state past 7. The final
// level uses it from state 2, spends state 8 on flyers alone, closes at state 9, and makes nothing
// after that.
constexpr Course kEndless = {5, true, false};
constexpr Course kFinal = {2, false, true};
constexpr double kFlyersOnlyState = 8;
constexpr double kClosingState = 9;

constexpr double kChainCount = 4;
constexpr double kChainSpeed = 155;
constexpr double kManyBulletsFrom = 875;  // m
constexpr double kRedrawFrom = 0.75;

// The working data of one spawn; a fresh one is built each time Run spawns.
struct Spawn {
    game::Value platform{kNoone};
    bool isSpike = false;
    bool isFire = false;
    double roll = 0;
    // Switched to o_Enemy2 by Later once the course's threshold is reached.
    int32_t enemyObject = obj::o_Enemy;
    double spawnY = 0;
    double spikeChance = 0;
};

double Real(CInstance* self, const CodeVariableRef& variable) { return game::Get(self, variable).Real(); }

double Of(const game::Value& instance, const CodeVariableRef& variable)
{
    return game::GetOf(instance.Int(), variable).Real();
}

// Reads a property of view 0 through __view_get; codes 2 and 3 are the camera's view width and
// height in that table.
double View(CInstance* self, CInstance* other, int property)
{
    return game::Run(kwl_Script___view_get, self, other, {property, 0}).Real();
}

game::Value Create(CInstance* self, CInstance* other, double x, double y, int32_t object)
{
    return game::Run(kwl_Script_instance_create, self, other, {x, y, object});
}

// One uniform draw from random(1); every band test uses it.
double Draw(CInstance* self, CInstance* other) { return game::Call(bi::random, self, other, {1}).Real(); }

// Takes the floor of a real drawn between `from` and `to`, so a draw of 3.7 gives 3.
double Tiles(CInstance* self, CInstance* other, double from, double to)
{
    const game::Value drawn = game::Call(bi::random_range, self, other, {from, to});
    return game::Call(bi::floor, self, other, {drawn}).Real();
}

double Count(CInstance* self, CInstance* other, int32_t object)
{
    return game::Call(bi::instance_number, self, other, {object}).Real();
}

// The state's entry of the level's spike table, scaled by the character;
// 0 past the table's end.
double SpikeChance(CInstance* self, CInstance* other)
{
    const game::Value state = game::Get(self, gv::mSpawnState);
    const game::Value table = game::Get(self, gv::mSpikeSpawnChance);
    // A state at or past the table's length gives 0: with 3 entries, state 5 gets no spike band.
    if (!game::Less(state, game::Call(bi::array_length_1d, self, other, {table})))
        return 0;
    return game::Get(self, gv::mSpikeSpawnChance, state.Int()).Real() * Real(self, gv::mSpikeModifier);
}

void Opening(CInstance* self, CInstance* other, Spawn& spawn)
{
    // Made at x 0 and then moved. With a view width of 480 and a platform width of 96, x becomes
    // 192.1 and its centre 240.1.
    spawn.platform = Create(self, other, 0, spawn.spawnY, obj::o_Platform);
    game::SetOf(spawn.platform.Int(), bv::x,
                View(self, other, 2) / 2 - Of(spawn.platform, gv::platformWidth) / 2 + kOpeningNudge);
    const double centre = Of(spawn.platform, bv::x) + Of(spawn.platform, gv::platformWidth) / 2;
    game::Set(self, gv::mPreviousSpawnX, centre);
    game::Set(self, gv::mTotalPlatformsSpawned, Real(self, gv::mTotalPlatformsSpawned) + 1);
    // Clearing the flag makes every later spawn go through Later.
    game::Set(self, gv::mFirstSpawn, 0);
    // The player starts above the platform's centre, at half the view height.
    Create(self, other, centre, View(self, other, 3) / 2, obj::o_Player);
}

void Apply(CInstance* self, CInstance* other, const Tier& tier)
{
    if (!std::isnan(tier.enemyChance))
        game::Set(self, gv::mEnemySpawnChance, tier.enemyChance);
    // When a tier sets a tile count it is redrawn at every spawn, not once per tier.
    if (!std::isnan(tier.tilesFrom))
        game::Set(self, gv::mPlatformTileCount, Tiles(self, other, tier.tilesFrom, tier.tilesTo));
    game::Set(self, gv::mSpikePlatformTileCount, Tiles(self, other, tier.spikeTilesFrom, tier.spikeTilesTo));
    if (tier.hotChains) {
        game::Set(self, gv::mFireChainCount, kChainCount);
        game::Set(self, gv::mFireRotationSpeed, kChainSpeed);
    }
}

// At the limit of bullet spawners every roll of the bullet band (and above
// 0.75 below 875 m) is drawn again. Answers the band's width.
double BulletBand(CInstance* self, CInstance* other, Spawn& spawn)
{
    // The band starts at 1 - chance, i.e. 0.75, or 0.8 below 875 m.
    double chance = 0.25;
    double limit = 2;
    if (game::Less(world::ReadOrZero(obj::o_DistanceCounter, gv::mBottomMeters), kManyBulletsFrom)) {
        limit = 1;
        chance = 0.2;
    }
    // While the spawner limit is reached, any roll of 0.75 or more is drawn again. Both band
    // starts lie at or above 0.75, so no new spawner can come from this spawn. The loop ends once
    // a draw falls below 0.75.
    while (!game::Less(Count(self, other, obj::o_BulletSpawner), limit) && !game::Less(spawn.roll, kRedrawFrom))
        spawn.roll = Draw(self, other);
    return chance;
}

void Flyers(CInstance* self, CInstance* other, const Tier& tier, const Spawn& spawn)
{
    if (tier.flyer == Flyer::kSwaying)
        game::Run(kwl_Script_do_flyenemy_spawning2, self, other, {spawn.spawnY});
    else
        game::Run(kwl_Script_do_flyenemy_spawning, self, other,
                  {spawn.spawnY, game::Get(self, gv::mPreviousSpawnX)});
}

void Bands(CInstance* self, CInstance* other, const Tier& tier, Spawn& spawn)
{
    // The tier's settings are applied before the roll is banded, so the tile counts are in place
    // when the platform is created.
    Apply(self, other, tier);
    const double bulletChance = tier.bullets ? BulletBand(self, other, spawn) : 0;
    const double spike = tier.fly + spawn.spikeChance;
    if (game::Less(spawn.roll, tier.fly)) {
        Flyers(self, other, tier, spawn);
    } else if (game::Less(spawn.roll, spike)) {
        // While a bullet spawner exists in such a tier, the spike band gives a plain platform with
        // isSpike false, so that platform may get an enemy.
        if (tier.bullets && game::Call(bi::instance_exists, self, other, {obj::o_BulletSpawner}).Bool()) {
            spawn.platform = Create(self, other, 0, spawn.spawnY, obj::o_Platform);
        } else {
            spawn.platform = Create(self, other, 0, spawn.spawnY, obj::o_SpikePlatform);
            spawn.isSpike = true;
        }
    } else if (game::Less(spawn.roll, spike + tier.fire)) {
        // At the fire platform cap a plain platform is made, yet isFire stays true, so Place still
        // gives it no enemy.
        const bool full = !game::Less(Count(self, other, obj::o_FirePlatform), game::Get(self, gv::mMaxFirePlatformCount));
        spawn.platform = Create(self, other, 0, spawn.spawnY, full ? obj::o_Platform : obj::o_FirePlatform);
        spawn.isFire = true;
    } else {
        spawn.platform = Create(self, other, 0, spawn.spawnY, obj::o_Platform);
        // The bullet band is the top of the plain band: with chance 0.25, rolls from 0.75 up.
        if (tier.bullets && !game::Less(spawn.roll, 1 - bulletChance)) {
            // Made where the platform still stands; it rides it from then on.
            const game::Value bullets =
                Create(self, other, Of(spawn.platform, bv::x), Of(spawn.platform, bv::y), obj::o_BulletSpawner);
            // The link is what lets the bullet spawner ride its platform.
            game::SetOf(bullets.Int(), gv::mPlatform, spawn.platform);
        }
    }
}

// The last platform of the final level, centred on a whole row, and the
// spawner's end: nothing more is generated once it is gone.
void Close(CInstance* self, CInstance* other, Spawn& spawn)
{
    // The tile count is set on the spawner objects before the platform is created, so the closing
    // platform uses 3 tiles.
    game::SetOf(obj::o_PlatformSpawner, gv::mPlatformTileCount, 3);
    // The row is the floored height plus 0.6: 812.4 gives 812.6.
    const double row = game::Call(bi::floor, self, other, {spawn.spawnY}).Real() + 0.6;
    spawn.platform = Create(self, other, 0, row, obj::o_Platform);
    game::SetOf(spawn.platform.Int(), bv::x,
                View(self, other, 2) / 2 - Of(spawn.platform, gv::platformWidth) / 2 + kOpeningNudge);
    // The platform is already centred, so resetting to kNoone keeps Place from moving it or giving
    // it a coin or an enemy.
    spawn.platform = kNoone;
    game::Call(bi::instance_destroy, self, other, {obj::o_PlatformSpawner});
}

void Place(CInstance* self, CInstance* other, const Spawn& spawn)
{
    const double width = Of(spawn.platform, gv::platformWidth);
    const double middle = View(self, other, 2) / 2;
    // The offset is drawn from the left bound up to the right bound minus the width, so the
    // platform's right edge stays within middle plus the right bound.
    const game::Value offset = game::Call(bi::random_range, self, other,
                                          {game::Get(self, gv::mLeftBound), Real(self, gv::mRightBound) - width});
    game::SetOf(spawn.platform.Int(), bv::x, middle + offset.Real());
    game::Set(self, gv::mPreviousSpawnX, Of(spawn.platform, bv::x) + Of(spawn.platform, gv::platformWidth) / 2);
    game::Set(self, gv::mTotalPlatformsSpawned, Real(self, gv::mTotalPlatformsSpawned) + 1);
    // The coin routine runs first; only a plain platform that got no coin is offered an enemy.
    const bool coin = game::Run(kwl_Script_do_coin_spawning, self, other, {spawn.platform}).Bool();
    if (!coin && !spawn.isSpike && !spawn.isFire)
        game::Run(kwl_Script_do_enemy_spawning, self, other, {spawn.platform, spawn.enemyObject});
}

void Later(CInstance* self, CInstance* other, const Course& course, Spawn& spawn)
{
    const game::Value state = game::Get(self, gv::mSpawnState);
    const int last = int(std::size(kTiers)) - 1;
    for (int n = 0; n <= last; ++n) {
        // The last row also matches larger states only on a course that runs it on. On the final
        // level a state of 8 or more matches no row.
        const bool match = game::Equal(state, n) || (course.lastTierRunsOn && n == last && game::Greater(state, n));
        if (!match)
            continue;
        // The enemy kind is fixed before Bands, so Place passes it on to the enemy routine.
        if (!game::Less(state, course.heavierEnemiesFrom))
            spawn.enemyObject = obj::o_Enemy2;
        Bands(self, other, kTiers[n], spawn);
        return;
    }
    // On a course that does not close, an unmatched state makes no platform at all.
    if (!course.closes)
        return;
    if (game::Equal(state, kFlyersOnlyState))
        game::Run(kwl_Script_do_flyenemy_spawning2, self, other, {spawn.spawnY});
    else if (game::Equal(state, kClosingState))
        Close(self, other, spawn);
}

void Run(CInstance* self, CInstance* other, const Course& course)
{
    game::Set(self, gv::mElapsed, Real(self, gv::mElapsed) + game::Global(gv::dt).Real());
    game::Set(self, gv::mDistElapsed,
              Real(self, gv::mDistElapsed) + std::fabs(world::ReadOrZero(obj::o_GameLogic, gv::dY).Real()));
    // Below the interval nothing is drawn, so random draws happen only on spawning steps.
    if (game::Less(game::Get(self, gv::mDistElapsed), game::Get(self, gv::mDistSpawnInterval)))
        return;
    Spawn spawn;
    spawn.roll = Draw(self, other);
    // The spawn height is the top offset plus a fixed depth plus the spawner's buffer.
    spawn.spawnY = world::ReadOrZero(obj::o_GameLogic, gv::topOffset).Real() + kSpawnDepth +
                   Real(self, gv::mSpawnBuffer);
    spawn.spikeChance = SpikeChance(self, other);
    if (game::Get(self, gv::mFirstSpawn).Bool()) {
        Opening(self, other, spawn);
    } else {
        Later(self, other, course, spawn);
        if (!game::Equal(spawn.platform, kNoone))
            Place(self, other, spawn);
    }
    // The interval is subtracted rather than the distance cleared, so the excess carries over:
    // interval 100 and distance 130 leave 30. Even when two intervals have built up, one call
    // spawns once.
    game::Set(self, gv::mDistElapsed, Real(self, gv::mDistElapsed) - std::fabs(Real(self, gv::mDistSpawnInterval)));
}

}  // namespace
}  // namespace endless_course

// The final level's course.
RValue& kwl_Script_platform_spawner_update(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    endless_course::Run(self, other, endless_course::kFinal);
    return result;
}

// The endless course.
RValue& kwl_Script_platform_spawner_update_endless(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    endless_course::Run(self, other, endless_course::kEndless);
    return result;
}
