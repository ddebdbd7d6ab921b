#pragma once
// How the story levels from 11 on write their tables: every state has all
// three chances, its spike test, its spike run K and its flyer limit L;
// the level tests both the fire and the flyer chance for 0 first, counts
// every spike run, takes the fire limit of 2 at every run, and keeps the
// centre of a platform as computed.

#include "game/levelgen/PatternFrame.h"

namespace story_table {

using level_pattern::EnemyKind;
using level_pattern::FireGate;
using level_pattern::kUnset;
using level_pattern::Level;
using level_pattern::Riders;
using level_pattern::SpikeTest;
using level_pattern::State;

constexpr bool kScaled = true;
constexpr bool kFixed = false;
constexpr SpikeTest kLess = SpikeTest::kStrict;
constexpr SpikeTest kAtMost = SpikeTest::kAtMost;
constexpr EnemyKind kWalker = EnemyKind::kWalker;
constexpr EnemyKind kHeavy = EnemyKind::kHeavy;
constexpr EnemyKind kEither = EnemyKind::kEitherDrawn;

struct Row {
    double spike;
    bool scaled;
    double fire, fly, enemyChance;
    double tilesFrom, tilesTo;
    SpikeTest test;
    double spikeRun, flyerLimit;
    double fireLimit = kUnset;
    EnemyKind kind = kWalker;
    bool flyersUnlimited = false;
    std::span<const level_pattern::Setting> order = {};
    bool drawsFlyKind = false;
    level_pattern::Chains chains = level_pattern::Chains::kKept;
    level_pattern::Bullets bullets = level_pattern::Bullets::kNone;
    double bulletChance = 0;
    double bulletsAlive = 0;
    double fireBelowMeters = kUnset;
};

constexpr State Make(const Row& r)
{
    State state{r.spike,  r.scaled, r.fire,     r.fly,          r.enemyChance, r.tilesFrom, r.tilesTo,
                r.fireLimit, r.test, r.spikeRun, FireGate::kCount};
    state.flyerLimit = r.flyerLimit;
    state.flyersUnlimited = r.flyersUnlimited;
    state.enemyKind = r.kind;
    state.order = r.order;
    state.drawsFlyKind = r.drawsFlyKind;
    state.chains = r.chains;
    state.bullets = r.bullets;
    state.bulletChance = r.bulletChance;
    state.bulletsAlive = r.bulletsAlive;
    state.fireBelowMeters = r.fireBelowMeters;
    return state;
}

constexpr Level Story(std::span<const State> states, bool passesEnemyKind)
{
    Level level{states, true, 2, true, true, true, true, 2, Riders::kCoinElseEnemy, true, false, true};
    level.keepsClock = false;
    level.centreFromPlatform = false;
    level.passesEnemyKind = passesEnemyKind;
    return level;
}

}  // namespace story_table
