#pragma once
// The course of a story level, one row at a time: every run adds the
// scrolled distance, and each time a spawn interval is covered it makes one
// spawn on the spawn line below the view: the opening platform with the
// player, then a row of the level's current state (a plain, spike or fire
// platform, or a flying enemy in its place, with a coin or a walking enemy
// on the platform), then the goal platform with its flag, then nothing.
//
// A level is a table: one row per pattern state, in state order, followed
// by the goal state, plus the level's own rules (whether it draws a roll,
// which kinds it decides between, what rides on its platforms). The
// statements of a state run in one fixed order, so the generator's draws
// come in the order the course depends on: the roll, the tile count, the
// placement, then the coin's and enemy's own (or the flyer's).

#include <cmath>
#include <cstdint>
#include <span>

class CInstance;

namespace level_pattern {

constexpr double kUnset = NAN;

enum class SpikeTest {
    kNone,    // the level has no spike platforms: no spike decision at all
    kStrict,  // roll < spikeChance: a chance of 0 closes the band
    kAtMost,  // roll <= spikeChance: passes up to the chance + 0.00001
};

enum class FireGate {
    kCount,         // fewer live fire platforms than mMaxFirePlatformCount
    kAfterNonFire,  // the last placed platform was no fire platform
};

enum class Riders {
    kCoin,             // every placed platform is offered a coin
    kCoinElseEnemy,    // a coin; without one, a walking enemy on a plain platform
    kEnemy,            // every placed platform is offered a walking enemy
};

enum class EnemyKind {
    kWalker,       // o_Enemy, as every spawn starts
    kHeavy,        // o_Enemy2
    kEitherDrawn,  // choose(o_Enemy, o_Enemy2): one draw
};

// The settings a state makes before it chooses the kind, in its order:
// the order of the draws among them (the kinds' choose, the tile count's
// random_range) is part of the course a seed lays.
enum class Setting : uint8_t {
    kFireLimit,    // mMaxFirePlatformCount
    kSpike,        // spikeChance
    kFire,         // fireChance
    kFly,          // flyChance
    kEnemyKind,    // the walking enemy's kind
    kFlyKind,      // which flyer: choose(0, 1)
    kEnemyChance,  // mEnemySpawnChance
    kTiles,        // mPlatformTileCount = floor(random_range(from, to))
    kChains,       // mFireChainCount, drawn
};

// Orbs on the chains of this state's fire platforms: one choose among them.
enum class Chains {
    kKept,
    kThreeOrFour,         // choose(3, 4)
    kMostlyFour,          // choose(3, 4, 4)
    kMostlyThree,         // choose(3, 3, 4)
};

enum class Bullets {
    kNone,
    kFreshDraw,  // a draw of its own below the chance, then few enough alive
    kLowRoll,    // the spawn's roll below the chance, and none alive
};

struct State {
    double spike;        // spike chance, or its factor of mSpikeModifier
    bool spikeScaled;    // spike is a factor of mSpikeModifier
    double fire;         // width of the fire band above the spike band
    double fly;          // width of the flyer band above the fire band
    double enemyChance;  // mEnemySpawnChance, or kUnset to leave it
    double tilesFrom;    // the tile count is floor(random_range(from, to))
    double tilesTo;
    double fireLimit;    // mMaxFirePlatformCount after the tile draw, or kUnset
    SpikeTest spikeTest;
    double spikeRun;     // spike platforms allowed in a row
    FireGate fireGate;
    double flyerLimit = kUnset;  // flyers allowed alive; kUnset: the level's
    bool flyersUnlimited = false;  // the flyer test counts no flyers at all
    EnemyKind enemyKind = EnemyKind::kWalker;
    // The settings in their order; empty: the kind, the three chances, the
    // enemy chance, the tile count and the fire limit.
    std::span<const Setting> order = {};
    bool drawsFlyKind = false;     // a flyer of this state is of the drawn kind
    Chains chains = Chains::kKept;
    Bullets bullets = Bullets::kNone;
    double bulletChance = 0;
    double bulletsAlive = 0;       // a fresh draw's spawner comes while at most this many live
    // A fire platform is made only while the distance counter is below
    // this many metres; past it the spawn gives a plain platform that still
    // counts as fire (no walking enemy). kUnset: always.
    double fireBelowMeters = kUnset;
};

struct Level {
    std::span<const State> states;  // the goal state follows the last of them
    bool drawsRoll;                 // one roll per spawn, the first draw of each
    double fireLimitEachRun;        // mMaxFirePlatformCount at every run, or kUnset
    bool decidesFire;               // fire platforms are one of the kinds
    bool decidesFly;                // flyers take a platform's place
    bool fireTestNeedsChance;       // fireChance != 0 is the fire test's first term
    bool flyTestNeedsChance;        // flyChance != 0 is the flyer test's first term
    double flyerLimit;              // flyers allowed alive
    Riders riders;
    bool countsSpikeRun;            // mConsecutiveSpawnedSpikes follows every placement
    bool countsFireRun;             // mConsecutiveSpawnedFire follows every placement
    bool goalClearsEnemyChance;     // the goal sets mEnemySpawnChance to 0
    bool keepsClock = true;         // every run adds the frame time to mElapsed
    // The centre kept in mPreviousSpawnX (and the player's x) is read back
    // from the platform as it stands, rather than from the x computed for it.
    bool centreFromPlatform = true;
    bool passesEnemyKind = false;   // the walking enemy's kind goes with the platform
    // After the last state comes one last platform and the spawner's end
    // instead of the goal flag.
    bool closesWithoutFlag = false;
};

// One run of the level's generator with the spawner as self.
void Run(CInstance* self, CInstance* other, const Level& level);

}  // namespace level_pattern
