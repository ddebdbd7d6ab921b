// do_enemy_spawning on the built game: no roll before the spawner's third
// platform, a roll of at most the chance (within 0.00002) places the enemy
// and lowers the chance by 0.05, a miss raises it by 0.05, and the chance
// kept stays within 0 to 0.25 while the roll itself uses the generator's
// value unchanged. The rolls are known beforehand from the pinned seed.
#include <gtest/gtest.h>

#include "game/levelgen/EnemySpawning.h"
#include "tests/game/world/EnemyGame.h"

GAME_BUILTIN(random)
GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(sprite_get_bbox_left)
GAME_BUILTIN(sprite_get_bbox_right)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)
GAME_BUILTIN_VARIABLE(sprite_index)

namespace world_test {
namespace {

// The fixture uses the room's spawner, or a new one, and a 62-px-wide platform at (200, 250);
// do_enemy_spawning runs with caller_ as self, which is normally the spawner.
class EnemySpawningTest : public EnemyGame {
protected:
    void SetUp() override
    {
        EnemyGame::SetUp();
        spawner_ = First(obj::o_PlatformSpawner);
        if (spawner_ == nullptr)
            spawner_ = Create(obj::o_PlatformSpawner);
        platform_ = Platform(200, 250, 62);
        caller_ = spawner_;
    }

    // Sets the platform count and the chance that the script reads before it rolls.
    void Steer(double spawned, double chance)
    {
        game::Set(spawner_, gv::mTotalPlatformsSpawned, spawned);
        game::Set(spawner_, gv::mEnemySpawnChance, chance);
    }

    // One random(1) draw in [0, 1), the same call whose value the script's roll is checked
    // against.
    static double Draw() { return game::Call(bi::random, nullptr, nullptr, {1}).Real(); }

    // The first seed whose first roll lies in [low, high), and that roll.
    static double SeedRolling(double low, double high, double& roll)
    {
        // Seeds 1 to 9999 are tried. Unlike CoinPlay's search, this one does not reseed on
        // success, so callers must call Seed(seed) again, because the search used up the first
        // draw.
        for (double seed = 1; seed < 10000; ++seed) {
            Seed(seed);
            roll = Draw();
            if (roll >= low && roll < high)
                return seed;
        }
        ADD_FAILURE() << "no seed rolls within [" << low << ", " << high << ")";
        return 0;
    }

    // Runs do_enemy_spawning on the platform, adding the object argument only when one is given,
    // and answers how many o_Enemy instances appeared; Spawn(o_Enemy2) is also expected to give 1,
    // so that count includes o_Enemy2.
    int Spawn(int object = -1)
    {
        const int before = Count(obj::o_Enemy);
        if (object < 0)
            game::Run(kwl_Script_do_enemy_spawning, caller_, caller_, {Id(platform_)});
        else
            game::Run(kwl_Script_do_enemy_spawning, caller_, caller_, {Id(platform_), object});
        return Count(obj::o_Enemy) - before;
    }

    double Chance() const { return Real(spawner_, gv::mEnemySpawnChance); }

    CInstance* spawner_ = nullptr;
    CInstance* platform_ = nullptr;
    CInstance* caller_ = nullptr;  // the generator's self, the spawner
};

enum class Roll { Low, High };

struct SpawnCase {
    const char* what;
    double spawned;
    Roll roll;          // low: in [0.05, 0.2); high: in [0.5, 1)
    bool chanceByRoll;  // the chance is the roll plus `chance`
    double chance;
    bool placed;
    double after;       // also added to the roll when chanceByRoll
};

TEST_F(EnemySpawningTest, ChanceSteeringAndLimits)
{
    // For example, "placed from the cap" goes from 0.25 to 0.2, and "held above the cap" places at
    // 0.9 even on a high roll and ends at 0.25. With chanceByRoll the chance is roll + chance:
    // roll − 0.000015 places and ends at roll − 0.050015, while roll − 0.000025 misses and ends at
    // roll + 0.049975.
    const SpawnCase cases[] = {
        {"a fresh spawner", 0, Roll::Low, false, 0.9, false, 0.9},
        {"two platforms", 2, Roll::Low, false, 0.9, false, 0.9},
        {"held above the cap", 3, Roll::High, false, 0.9, true, 0.25},
        {"placed from the cap", 3, Roll::Low, false, 0.25, true, 0.2},
        {"missed at the cap", 3, Roll::High, false, 0.25, false, 0.25},
        {"missed from nothing", 3, Roll::High, false, 0, false, 0.05},
        {"from the tenth platform", 10, Roll::Low, false, 0.2, true, 0.15},
        {"roll within the margin", 3, Roll::Low, true, -0.000015, true, -0.050015},
        {"roll just past the margin", 3, Roll::Low, true, -0.000025, false, 0.049975},
    };
    for (const SpawnCase& c : cases) {
        SCOPED_TRACE(c.what);
        double roll = 0;
        // The seed is searched first so that the roll is known before the chance is set from it.
        const double seed = c.roll == Roll::Low ? SeedRolling(0.05, 0.2, roll) : SeedRolling(0.5, 1, roll);
        const double base = c.chanceByRoll ? roll : 0;
        Steer(c.spawned, base + c.chance);
        // Reseeds because SeedRolling used up the first draw; the script then rolls exactly
        // `roll`.
        Seed(seed);
        EXPECT_EQ(Spawn(), c.placed ? 1 : 0);
        EXPECT_NEAR(Chance(), base + c.after, 1e-12);
        // Under three platforms no roll is drawn, so the next draw is still the seeded first one.
        if (c.spawned < 3) {
            EXPECT_DOUBLE_EQ(Draw(), roll) << "no roll is drawn before the third platform";
        }
    }
}

TEST_F(EnemySpawningTest, PlacesTheGivenWalkerOnThePlatform)
{
    struct {
        int argument;
        int object;
    } const walkers[] = {{-1, obj::o_Enemy}, {obj::o_Enemy, obj::o_Enemy}, {obj::o_Enemy2, obj::o_Enemy2}};
    for (const auto& w : walkers) {
        SCOPED_TRACE(w.object);
        for (double seed = 1; seed <= 20; ++seed) {
            // Chance 1 after three platforms: every roll in [0, 1) places an enemy.
            Steer(3, 1);  // every roll places
            Seed(seed);
            const int before = Count(w.object);
            ASSERT_EQ(Spawn(w.argument), 1);
            ASSERT_EQ(Count(w.object), before + 1);
            CInstance* enemy = Newest(w.object);
            ASSERT_NE(enemy, nullptr);
            const game::Value sprite = game::Get(enemy, bv::sprite_index);
            // Half the sprite's bounding-box width; the enemy's x must keep that far inside the
            // platform's span from 200 to 262.
            const double half = (game::Call(bi::sprite_get_bbox_right, enemy, enemy, {sprite}).Real() -
                                 game::Call(bi::sprite_get_bbox_left, enemy, enemy, {sprite}).Real()) /
                                2;
            EXPECT_GT(half, 0);
            EXPECT_GE(Real(enemy, bv::x), 200 + half);
            EXPECT_LT(Real(enemy, bv::x), 262 - half);
            EXPECT_EQ(Real(enemy, bv::y), 250);
            EXPECT_EQ(Real(enemy, gv::mPlatform), Id(platform_));
        }
    }
}

TEST_F(EnemySpawningTest, NothingWithoutSpawnerOrPlatform)
{
    Steer(3, 0.9);
    // Destroyed before the call, so the script is given an id that no longer exists.
    game::Call(bi::instance_destroy, platform_, platform_);
    EXPECT_EQ(Spawn(), 0);
    EXPECT_EQ(Chance(), 0.9) << "a platform already gone leaves the chance alone";

    platform_ = Platform(200, 250, 62);
    // The platform becomes self, since the spawner is about to be destroyed.
    caller_ = platform_;
    game::Call(bi::instance_destroy, spawner_, spawner_);
    // A frame runs before the count is checked; the assertion requires that no spawner is left
    // after it.
    Frame();
    ASSERT_EQ(Count(obj::o_PlatformSpawner), 0);
    EXPECT_EQ(Spawn(), 0) << "without a spawner no platform has been counted";
}

}  // namespace
}  // namespace world_test
