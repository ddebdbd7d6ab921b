/*
 * Builds a level's course while the spawner scrolls. Run adds the scrolled distance each step, and
 * once a spawn interval is covered MakeSpawn makes one spawn. The first spawn is the opening. Each
 * later spawn uses the level.states row whose index equals mSpawnState: Pattern applies the row's
 * settings in order, ChooseKind picks spike, fire, flyer or plain from one roll, and the platform
 * is created at x 0 on the spawn line. Place then moves it to a random x and passes it to the coin
 * or enemy spawning scripts. The spawner's own variables (mPreviousSpawnX, the run counters, the
 * tile count and the chances) carry state from one spawn to the next.
 */
#include "game/levelgen/PatternFrame.h"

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

GAME_BUILTIN(choose)
GAME_BUILTIN(floor)
GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(instance_exists)
GAME_BUILTIN(instance_number)
GAME_BUILTIN(random)
GAME_BUILTIN(random_range)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

namespace level_pattern {
namespace {

// Marks a spawn that has no platform to place; MakeSpawn checks spawn.platform against it to
// decide whether Place runs.
constexpr double kNoone = -4;
constexpr double kSpawnDepth = 320;  // px below the top band where rows are made
// Added to the centred x of the opening and closing platforms, but not to the goal's.
constexpr double kOpeningNudge = 0.1;
constexpr double kGoalTiles = 4;

// What one spawn decides, as the spawn's own values.
struct Spawn {
    // Stays kNoone for a flyer, and Close and Goal reset it to kNoone, so no placement or riders
    // follow in those cases.
    game::Value platform{kNoone};
    // A random(1) draw when the level draws a roll, else 0; this one roll is tested against every
    // band, and against a kLowRoll bullet chance.
    double roll = 0;
    double spikeChance = 0;
    double fireChance = 0;
    double flyChance = 0;
    bool isSpike = false;
    bool isFire = false;
    bool isFly = false;
    int32_t enemyKind = obj::o_Enemy;
    double flyKind = 0;
    // topOffset + 320 + mSpawnBuffer; platforms are created at this y, and the flyer scripts
    // receive it.
    double spawnY = 0;
};

double ViewWidth(CInstance* self, CInstance* other)
{
    return game::Run(kwl_Script___view_get, self, other, {2, 0}).Real();
}

double ViewHeight(CInstance* self, CInstance* other)
{
    return game::Run(kwl_Script___view_get, self, other, {3, 0}).Real();
}

double Real(CInstance* self, const CodeVariableRef& variable) { return game::Get(self, variable).Real(); }

double Of(const game::Value& instance, const CodeVariableRef& variable)
{
    return game::GetOf(instance.Int(), variable).Real();
}

game::Value Create(CInstance* self, CInstance* other, double x, double y, int32_t object)
{
    return game::Run(kwl_Script_instance_create, self, other, {x, y, object});
}

game::Value CreatePlatform(CInstance* self, CInstance* other, const Spawn& spawn, int32_t object)
{
    // Every pattern platform starts at x 0; Opening, Goal or Place moves it once its width can be
    // read.
    return Create(self, other, 0, spawn.spawnY, object);
}

// The centre of the platform as it now stands.
double CentreOf(const game::Value& platform) { return Of(platform, bv::x) + Of(platform, gv::platformWidth) / 2; }

// The platform's centre once it stands at x: as the level reads it, from
// the platform (whose position the runtime keeps in single precision) or
// from the x it was given.
double CentreAt(const Level& level, const game::Value& platform, double x)
{
    return level.centreFromPlatform ? CentreOf(platform) : x + Of(platform, gv::platformWidth) / 2;
}

// The first platform, 0.1 px right of the middle, and the player above it.
void Opening(CInstance* self, CInstance* other, const Level& level, Spawn& spawn)
{
    spawn.platform = CreatePlatform(self, other, spawn, obj::o_Platform);
    // Example: a view 480 wide and a platform 64 wide give 240 - 32 + 0.1 = 208.1.
    const double x = ViewWidth(self, other) / 2 - Of(spawn.platform, gv::platformWidth) / 2 + kOpeningNudge;
    game::SetOf(spawn.platform.Int(), bv::x, x);
    game::Set(self, gv::mPreviousSpawnX, CentreAt(level, spawn.platform, x));
    game::Set(self, gv::mTotalPlatformsSpawned, Real(self, gv::mTotalPlatformsSpawned) + 1);
    game::Set(self, gv::mFirstSpawn, 0);
    // The player is made at the same centre, half a view down; MakeSpawn returns right after
    // Opening, so this platform gets no random x, no coin and no enemy.
    Create(self, other, CentreAt(level, spawn.platform, x), ViewHeight(self, other) / 2, obj::o_Player);
}

bool FireGateOpen(CInstance* self, CInstance* other, const State& state)
{
    // kAfterNonFire allows fire only straight after a non-fire placement; kCount allows it while
    // fewer o_FirePlatform instances are alive than mMaxFirePlatformCount.
    if (state.fireGate == FireGate::kAfterNonFire)
        return game::Equal(game::Get(self, gv::mConsecutiveSpawnedFire), 0);
    return game::Less(game::Call(bi::instance_number, self, other, {obj::o_FirePlatform}),
                      game::Get(self, gv::mMaxFirePlatformCount));
}

// Every band is tested against a running sum, so a blocked band hands its
// roll on to the next one up.
void ChooseKind(CInstance* self, CInstance* other, const Level& level, const State& state, Spawn& spawn)
{
    // Spike is tested first and only below the spike run: with spikeRun 2 and two spikes just
    // placed, a roll in the spike band gives no spike.
    if (state.spikeTest != SpikeTest::kNone) {
        const bool inBand = state.spikeTest == SpikeTest::kStrict ? game::Less(spawn.roll, spawn.spikeChance)
                                                                  : !game::Greater(spawn.roll, spawn.spikeChance);
        spawn.isSpike = inBand && game::Less(game::Get(self, gv::mConsecutiveSpawnedSpikes), state.spikeRun);
    }
    // Example: spike 0.2, fire 0.1, fly 0.1. A roll of 0.25 gives fire if the gate is open, and
    // 0.35 gives a flyer; a roll of 0.1 whose spike is blocked also becomes fire, since it is
    // below 0.3.
    if (level.decidesFire)
        spawn.isFire = (!level.fireTestNeedsChance || !game::Equal(spawn.fireChance, 0)) && !spawn.isSpike &&
                       game::Less(spawn.roll, spawn.spikeChance + spawn.fireChance) &&
                       FireGateOpen(self, other, state);
    // The flyer limit is the state's unless it is kUnset (NaN), in which case the level's is used;
    // flyersUnlimited skips the count.
    if (level.decidesFly)
        spawn.isFly = (!level.flyTestNeedsChance || !game::Equal(spawn.flyChance, 0)) && !spawn.isSpike &&
                      !spawn.isFire &&
                      game::Less(spawn.roll, spawn.spikeChance + spawn.fireChance + spawn.flyChance) &&
                      (state.flyersUnlimited ||
                       game::Less(game::Call(bi::instance_number, self, other, {obj::o_FlyEnemy}),
                                  std::isnan(state.flyerLimit) ? level.flyerLimit : state.flyerLimit));
}

void ChooseEnemyKind(CInstance* self, CInstance* other, const State& state, Spawn& spawn)
{
    // kWalker keeps the o_Enemy that every Spawn starts with.
    if (state.enemyKind == EnemyKind::kHeavy)
        spawn.enemyKind = obj::o_Enemy2;
    else if (state.enemyKind == EnemyKind::kEitherDrawn)
        spawn.enemyKind = game::Call(bi::choose, self, other, {obj::o_Enemy, obj::o_Enemy2}).Int();
}

game::Value DrawChains(CInstance* self, CInstance* other, Chains chains)
{
    switch (chains) {
    case Chains::kThreeOrFour:
        return game::Call(bi::choose, self, other, {3, 4});
    case Chains::kMostlyFour:
        return game::Call(bi::choose, self, other, {3, 4, 4});
    case Chains::kMostlyThree:
        return game::Call(bi::choose, self, other, {3, 3, 4});
    case Chains::kKept:
        break;
    }
    // kKept draws nothing and writes the current mFireChainCount back.
    return game::Get(self, gv::mFireChainCount);
}

// kFlyKind and kChains are not in this order, so a state without its own order never draws a fly
// kind (flyKind stays 0) or a chain count.
constexpr Setting kUsualOrder[] = {Setting::kEnemyKind,   Setting::kSpike, Setting::kFire,
                                   Setting::kFly,         Setting::kEnemyChance,
                                   Setting::kTiles,       Setting::kFireLimit};

void Apply(CInstance* self, CInstance* other, const Level& level, const State& state, Spawn& spawn, Setting setting)
{
    switch (setting) {
    case Setting::kFireLimit:
        // kUnset leaves the limit as it stands, including a fireLimitEachRun set earlier in the
        // same run.
        if (!std::isnan(state.fireLimit))
            game::Set(self, gv::mMaxFirePlatformCount, state.fireLimit);
        break;
    case Setting::kSpike:
        if (state.spikeTest != SpikeTest::kNone)
            spawn.spikeChance = state.spikeScaled ? state.spike * Real(self, gv::mSpikeModifier) : state.spike;
        break;
    case Setting::kFire:
        if (level.decidesFire)
            spawn.fireChance = state.fire;
        break;
    case Setting::kFly:
        if (level.decidesFly)
            spawn.flyChance = state.fly;
        break;
    case Setting::kEnemyKind:
        ChooseEnemyKind(self, other, state, spawn);
        break;
    case Setting::kFlyKind:
        spawn.flyKind = game::Call(bi::choose, self, other, {0, 1}).Real();
        break;
    case Setting::kEnemyChance:
        if (!std::isnan(state.enemyChance))
            game::Set(self, gv::mEnemySpawnChance, state.enemyChance);
        break;
    case Setting::kTiles: {
        // Floor makes a whole count, so a draw of 4.7 gives 4 tiles; where kTiles sits in the
        // order decides which draw of the seed the tile count takes.
        const game::Value drawn = game::Call(bi::random_range, self, other, {state.tilesFrom, state.tilesTo});
        game::Set(self, gv::mPlatformTileCount, game::Call(bi::floor, self, other, {drawn}));
        break;
    }
    case Setting::kChains:
        game::Set(self, gv::mFireChainCount, DrawChains(self, other, state.chains));
        break;
    }
}

void Flyer(CInstance* self, CInstance* other, const State& state, const Spawn& spawn)
{
    // The swaying flyer is used only when the state draws a fly kind and the draw came out 1;
    // otherwise the flyer script gets the spawn line and the last placed centre.
    if (state.drawsFlyKind && !game::Equal(spawn.flyKind, 0))
        game::Run(kwl_Script_do_flyenemy_spawning2, self, other, {spawn.spawnY});
    else
        game::Run(kwl_Script_do_flyenemy_spawning, self, other,
                  {spawn.spawnY, game::Get(self, gv::mPreviousSpawnX)});
}

// A bullet spawner made where the new platform still stands, riding it
// from then on.
void MaybeBullets(CInstance* self, CInstance* other, const State& state, const Spawn& spawn)
{
    bool made = false;
    // kFreshDraw spends one extra random(1) draw; kLowRoll reuses the spawn's roll and draws
    // nothing more.
    if (state.bullets == Bullets::kFreshDraw)
        made = game::Less(game::Call(bi::random, self, other, {1}), state.bulletChance) &&
               !game::Greater(game::Call(bi::instance_number, self, other, {obj::o_BulletSpawner}),
                              state.bulletsAlive);
    else if (state.bullets == Bullets::kLowRoll)
        made = game::Less(spawn.roll, state.bulletChance) &&
               !game::Call(bi::instance_exists, self, other, {obj::o_BulletSpawner}).Bool();
    if (!made)
        return;
    // The spawner is made at the platform's current position, before Place moves it, and is tied
    // to the platform through mPlatform.
    const game::Value bullets =
        Create(self, other, Of(spawn.platform, bv::x), Of(spawn.platform, bv::y), obj::o_BulletSpawner);
    game::SetOf(bullets.Int(), gv::mPlatform, spawn.platform);
}

bool FireHere(const State& state)
{
    // With no limit, fire is always allowed; with one, the counter's mBottomMeters must be below
    // it.
    return std::isnan(state.fireBelowMeters) ||
           game::Less(world::ReadOrZero(obj::o_DistanceCounter, gv::mBottomMeters), state.fireBelowMeters);
}

void Pattern(CInstance* self, CInstance* other, const Level& level, const State& state, Spawn& spawn)
{
    // An empty order falls back to kUsualOrder. The order sets the sequence of draws, since
    // kEnemyKind, kFlyKind, kTiles and kChains can each call the generator.
    const std::span<const Setting> order = state.order.empty() ? std::span<const Setting>(kUsualOrder) : state.order;
    for (Setting setting : order)
        Apply(self, other, level, state, spawn, setting);
    // The kind is chosen only after all settings, so it sees this state's chances and fire limit.
    ChooseKind(self, other, level, state, spawn);

    if (spawn.isSpike) {
        spawn.platform = CreatePlatform(self, other, spawn, obj::o_SpikePlatform);
    } else if (spawn.isFire && FireHere(state)) {
        spawn.platform = CreatePlatform(self, other, spawn, obj::o_FirePlatform);
    } else if (spawn.isFly) {
        // No platform is made, so spawn.platform stays kNoone and the flyer gets no placement.
        Flyer(self, other, state, spawn);
    } else {
        spawn.platform = CreatePlatform(self, other, spawn, obj::o_Platform);
        // Only plain platforms can get a bullet spawner.
        MaybeBullets(self, other, state, spawn);
    }
}

// One last platform, centred on a whole row, and the spawner's end: the
// run still finishes with the spawner as self, but no run follows.
void Close(CInstance* self, CInstance* other, Spawn& spawn)
{
    // Sets the tile count on the o_PlatformSpawner object rather than on self, before the last
    // platform is created.
    game::SetOf(obj::o_PlatformSpawner, gv::mPlatformTileCount, 3);
    // Example: a spawnY of 512.37 puts the row at 512.6.
    const double row = game::Call(bi::floor, self, other, {spawn.spawnY}).Real() + 0.6;
    spawn.platform = Create(self, other, 0, row, obj::o_Platform);
    game::SetOf(spawn.platform.Int(), bv::x,
                ViewWidth(self, other) / 2 - Of(spawn.platform, gv::platformWidth) / 2 + kOpeningNudge);
    // Clearing the handle skips Place, so the last platform stays centred and gets no coin or
    // enemy.
    spawn.platform = kNoone;
    game::Call(bi::instance_destroy, self, other, {obj::o_PlatformSpawner});
}

// The 4-tile end platform centred exactly, its flag riding it; the state
// moves past every state the level knows, so later spawns make nothing.
void Goal(CInstance* self, CInstance* other, const Level& level, Spawn& spawn)
{
    if (level.goalClearsEnemyChance)
        game::Set(self, gv::mEnemySpawnChance, 0);
    game::Set(self, gv::mPlatformTileCount, kGoalTiles);
    spawn.platform = CreatePlatform(self, other, spawn, obj::o_Platform);
    // Centred without the 0.1 nudge: a view 480 wide and a width of 64 put it at 208.
    game::SetOf(spawn.platform.Int(), bv::x, ViewWidth(self, other) / 2 - Of(spawn.platform, gv::platformWidth) / 2);
    const game::Value flag =
        Create(self, other, Of(spawn.platform, bv::x), Of(spawn.platform, bv::y), obj::o_Flag);
    game::SetOf(flag.Int(), gv::mPlatformRef, spawn.platform);
    spawn.platform = kNoone;
    // mSpawnState becomes states.size() + 1, which matches no row and fails the goal test in
    // MakeSpawn.
    game::Set(self, gv::mSpawnState, Real(self, gv::mSpawnState) + 1);
}

void Ride(CInstance* self, CInstance* other, const Level& level, const Spawn& spawn)
{
    // kEnemy offers every placed platform an enemy, spikes and fires included, and never a coin.
    if (level.riders == Riders::kEnemy) {
        game::Run(kwl_Script_do_enemy_spawning, self, other, {spawn.platform});
        return;
    }
    const bool coin = game::Run(kwl_Script_do_coin_spawning, self, other, {spawn.platform}).Bool();
    // A coin ends it. kCoin never adds an enemy, and spike or fire spawns (including fire that
    // came out plain) never get one.
    if (level.riders != Riders::kCoinElseEnemy || coin || spawn.isSpike || spawn.isFire)
        return;
    if (level.passesEnemyKind)
        game::Run(kwl_Script_do_enemy_spawning, self, other, {spawn.platform, spawn.enemyKind});
    else
        game::Run(kwl_Script_do_enemy_spawning, self, other, {spawn.platform});
}

void Place(CInstance* self, CInstance* other, const Level& level, const Spawn& spawn)
{
    const double width = Of(spawn.platform, gv::platformWidth);
    const double middle = ViewWidth(self, other) / 2;
    // The offset is drawn between mLeftBound and mRightBound minus the width. Example: middle 240,
    // bounds -200 and 200, width 64 give x from 40 to 376.
    const game::Value offset = game::Call(bi::random_range, self, other,
                                          {game::Get(self, gv::mLeftBound), Real(self, gv::mRightBound) - width});
    const double x = middle + offset.Real();
    game::SetOf(spawn.platform.Int(), bv::x, x);
    game::Set(self, gv::mPreviousSpawnX, CentreAt(level, spawn.platform, x));
    game::Set(self, gv::mTotalPlatformsSpawned, Real(self, gv::mTotalPlatformsSpawned) + 1);
    // Riders come after the x draw and after mPreviousSpawnX is updated, so the draw order is
    // roll, tiles, placement, then riders.
    Ride(self, other, level, spawn);
    // A non-spike placement resets the spike run to 0; a level that does not count runs leaves it
    // unchanged.
    if (level.countsSpikeRun)
        game::Set(self, gv::mConsecutiveSpawnedSpikes,
                  spawn.isSpike ? Real(self, gv::mConsecutiveSpawnedSpikes) + 1 : 0);
    if (level.countsFireRun)
        game::Set(self, gv::mConsecutiveSpawnedFire, spawn.isFire ? Real(self, gv::mConsecutiveSpawnedFire) + 1 : 0);
}

void MakeSpawn(CInstance* self, CInstance* other, const Level& level)
{
    Spawn spawn;
    // The roll is the first draw of a spawn, before any setting draws.
    if (level.drawsRoll)
        spawn.roll = game::Call(bi::random, self, other, {1}).Real();
    spawn.spawnY = world::ReadOrZero(obj::o_GameLogic, gv::topOffset).Real() + kSpawnDepth +
                   Real(self, gv::mSpawnBuffer);
    // The opening comes before the state table; Opening clears mFirstSpawn.
    if (game::Get(self, gv::mFirstSpawn).Bool()) {
        Opening(self, other, level, spawn);
        return;
    }
    const game::Value state = game::Get(self, gv::mSpawnState);
    bool matched = false;
    // Finds the row whose index equals mSpawnState; the loop stops at the first match.
    for (size_t n = 0; n < level.states.size() && !matched; ++n) {
        if (game::Equal(state, double(n))) {
            Pattern(self, other, level, level.states[n], spawn);
            matched = true;
        }
    }
    // The goal or close happens only when mSpawnState equals states.size(); a larger state makes
    // nothing.
    if (!matched && game::Equal(state, double(level.states.size()))) {
        if (level.closesWithoutFlag)
            Close(self, other, spawn);
        else
            Goal(self, other, level, spawn);
    }
    // Only pattern platforms reach Place; flyers, Close and Goal leave kNoone.
    if (!game::Equal(spawn.platform, kNoone))
        Place(self, other, level, spawn);
}

}  // namespace

void Run(CInstance* self, CInstance* other, const Level& level)
{
    // The clock runs every step, whether or not a spawn follows.
    if (level.keepsClock)
        game::Set(self, gv::mElapsed, Real(self, gv::mElapsed) + game::Global(gv::dt).Real());
    game::Set(self, gv::mDistElapsed,
              Real(self, gv::mDistElapsed) + std::fabs(world::ReadOrZero(obj::o_GameLogic, gv::dY).Real()));
    // Applied every run, so a state's kFireLimit holds only until the next run.
    if (!std::isnan(level.fireLimitEachRun))
        game::Set(self, gv::mMaxFirePlatformCount, level.fireLimitEachRun);
    if (game::Less(game::Get(self, gv::mDistElapsed), game::Get(self, gv::mDistSpawnInterval)))
        return;
    MakeSpawn(self, other, level);
    // Only the interval is subtracted, keeping the remainder: an interval of 40 and a total of 42
    // spawn once and leave 2. At most one spawn happens per run, even when the total covers two
    // intervals.
    game::Set(self, gv::mDistElapsed,
              Real(self, gv::mDistElapsed) - std::fabs(Real(self, gv::mDistSpawnInterval)));
}

}  // namespace level_pattern
