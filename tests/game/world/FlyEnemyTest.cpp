// Flying enemies on the built game in room `temp`: placement by the two
// spawning scripts (more than 35 px from the x to avoid, a draw at exactly
// 35 redrawn), the bobbing, swaying and tilt limits with the hit box in
// tow, stomps through the player's own test (one coin, the row's marker),
// the shells, and the object families and placeholder art the collision
// tests rely on.
#include <gtest/gtest.h>

#include <cmath>

#include "game/levelgen/SwayingFlyEnemySpawning.h"
#include "game/player/HazardCollisions.h"
#include "game/world/FlyEnemySpawning.h"
#include "tests/game/world/EnemyGame.h"

GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(random_range)
GAME_BUILTIN(object_get_parent)
GAME_BUILTIN(object_get_visible)
GAME_BUILTIN(object_get_sprite)
GAME_BUILTIN(sprite_get_height)
GAME_BUILTIN(sprite_get_yoffset)
GAME_BUILTIN(sprite_get_number)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)
GAME_BUILTIN_VARIABLE(yprevious)
GAME_BUILTIN_VARIABLE(sprite_index)
GAME_BUILTIN_VARIABLE(image_speed)
GAME_BUILTIN_VARIABLE(image_xscale)

namespace world_test {
namespace {

// The row given to both spawning scripts. Every enemy they make is expected 12 px below it, at y
// 212.
constexpr double kRow = 200;
// More than 35 px within the comparison margin, read back from positions
// kept in single precision (to about 0.00002 at these x).
constexpr double kBeyond35 = 35 + 0.00001 - 0.00003;

// caller_ is the instance the spawning scripts run as. Each test finds the enemy a script made as
// the newest instance of its object.
class FlyEnemyTest : public EnemyGame {
protected:
    void SetUp() override
    {
        EnemyGame::SetUp();
        caller_ = At(obj::o_Wall, -1000, -1000);  // the generator's self, out of everyone's way
    }

    // Runs the plain flyer's spawning script for row kRow with the x to keep away from, then
    // returns the enemy it made.
    CInstance* SpawnAvoiding(double avoidX)
    {
        game::Run(kwl_Script_do_flyenemy_spawning, caller_, caller_, {kRow, avoidX});
        return Newest(obj::o_FlyEnemy);
    }

    // Makes the same random_range(-71, 71) draw as the script's first try. Run after the same
    // seed, it tells the test where that first try lands.
    static double Draw71() { return game::Call(bi::random_range, nullptr, nullptr, {-71, 71}).Real(); }

    static double Call(const game::Builtin& function, double argument)
    {
        return game::Call(function, nullptr, nullptr, {argument}).Real();
    }

    // Puts a player 4 px above the enemy, with yprevious 16 px above its y, so its last move was
    // downward. The idle sprite is frozen, and state 2 and bounce modifier 1 are set for the stomp
    // script.
    CInstance* PlayerOver(CInstance* enemy)
    {
        CInstance* player = At(obj::o_Player, Real(enemy, bv::x), Real(enemy, bv::y) - 4);
        game::Set(player, bv::sprite_index, spr::s_Player_idle);
        game::Set(player, bv::image_speed, 0);
        game::Set(player, gv::mState, 2);
        game::Set(player, gv::mBounceModifier, 1);
        game::Set(player, bv::yprevious, Real(enemy, bv::y) - 20);
        return player;
    }

    // Runs the player's own enemy collision script against one object. This file expects 1 for a
    // stomp and -1 once the swaying enemy's hit box is gone.
    static double Stomp(CInstance* player, int object)
    {
        return game::Run(kwl_Script_do_player_enemy_collision, player, player, {Id(player), object}).Real();
    }

    CInstance* caller_ = nullptr;
};

// For each seed, the x to avoid is placed relative to the first draw. The first draw is kept only
// when it lies more than 35 px away. At exactly ±35, at 34.999995 and at 0, a later draw replaces
// it.
TEST_F(FlyEnemyTest, KeepsMoreThan35PixelsFromTheXToAvoid)
{
    struct {
        double fromFirstDraw;
        bool firstTaken;
    } const cases[] = {
        {35, false}, {-35, false}, {34.999995, false}, {35.0001, true}, {-35.0001, true}, {0, false}, {60, true},
    };
    for (double seed = 1; seed <= 6; ++seed) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.fromFirstDraw);
            Seed(seed);
            const double first = kMiddle + Draw71();
            Seed(seed);
            CInstance* enemy = SpawnAvoiding(first + c.fromFirstDraw);
            ASSERT_NE(enemy, nullptr);
            // Compared as floats, because the enemy's x comes back in single precision.
            EXPECT_EQ(float(Real(enemy, bv::x)) == float(first), c.firstTaken);
            EXPECT_GT(std::abs(Real(enemy, bv::x) - (first + c.fromFirstDraw)), kBeyond35);
            EXPECT_EQ(Real(enemy, bv::y), kRow + 12);
            Destroy(Id(enemy));
        }
    }

    // Avoided x values across the range, including both ends and the middle, each give 50 spawns.
    // Every spawn must be more than 35 px off and lie in [kMiddle - 71, kMiddle + 71). Even at
    // kMiddle both sides still leave room.
    Seed(7);
    for (const double avoidX : {kMiddle - 71, kMiddle - 20, kMiddle, kMiddle + 35, kMiddle + 71}) {
        for (int i = 0; i < 50; ++i) {
            const double fx = Real(SpawnAvoiding(avoidX), bv::x);
            ASSERT_GT(std::abs(fx - avoidX), kBeyond35) << avoidX;
            ASSERT_GE(fx, kMiddle - 71);
            ASSERT_LT(fx, kMiddle + 71);
        }
    }
}

// A swaying spawn draws x within kMiddle ± 46 and a start phase mElapsed in [0, 10). Each spawn
// makes a hit box: the enemy holds the hit box's id, and the hit box holds the enemy's id.
TEST_F(FlyEnemyTest, SwayingEnemyComesWithItsHitbox)
{
    Seed(3);
    for (int i = 0; i < 30; ++i) {
        game::Run(kwl_Script_do_flyenemy_spawning2, caller_, caller_, {kRow});
        CInstance* enemy = Newest(obj::o_FlyEnemy2);
        ASSERT_NE(enemy, nullptr);
        const double fx = Real(enemy, bv::x);
        EXPECT_GE(fx, kMiddle - 46);
        EXPECT_LT(fx, kMiddle + 46);
        EXPECT_EQ(Real(enemy, bv::y), kRow + 12);
        EXPECT_FLOAT_EQ(Real(enemy, gv::mInitialX), fx);
        EXPECT_GE(Real(enemy, gv::mElapsed), 0);
        EXPECT_LT(Real(enemy, gv::mElapsed), 10);
        CInstance* hitbox = Newest(obj::o_FlyEnemy2Hitbox);
        ASSERT_NE(hitbox, nullptr);
        EXPECT_EQ(Real(enemy, gv::mHitbox), Id(hitbox));
        EXPECT_EQ(Real(hitbox, gv::mTarget), Id(enemy));
        EXPECT_FLOAT_EQ(Real(hitbox, bv::x), fx);
        EXPECT_EQ(Real(hitbox, bv::y), kRow + 12);
    }
}

// A plain flyer put by hand and a swaying one from the script. mActualY is the base height, and
// the bob is added on top of it.
TEST_F(FlyEnemyTest, BobsSwaysAndTiltsWithinLimits)
{
    CInstance* plain = At(obj::o_FlyEnemy, 150, 100);
    game::Run(kwl_Script_do_flyenemy_spawning2, caller_, caller_, {kRow});
    CInstance* swaying = Newest(obj::o_FlyEnemy2);
    CInstance* hitbox = Newest(obj::o_FlyEnemy2Hitbox);
    game::Set(plain, gv::mActualY, 100);  // created at y 0, then placed
    EXPECT_EQ(Real(plain, gv::mElapsed), 0) << "every plain flyer starts at phase 0";

    // After one step of Dt(), y = base + 4 sin(5 t). With a Dt() of 0.025, that is 100 + 4 x
    // sin(0.125), about 100.499.
    Frame();
    EXPECT_DOUBLE_EQ(Real(plain, gv::mElapsed), Dt());
    EXPECT_FLOAT_EQ(Real(plain, bv::y), 100 + 4 * std::sin(5 * Dt()));
    EXPECT_EQ(Real(plain, gv::mActualY), 100) << "no run controller, no scroll";

    // The tilt turns at 50 degrees a second towards the side it sways to.
    struct {
        double elapsed;
        double angle;
        double limit;
    } const tilts[] = {{0.5, 23.999, 24}, {2.0, -23.999, -24}, {0.5, 10, 24}, {2.0, -10, -24}};
    // mElapsed picks the side: sin(2 x 0.5) > 0 and sin(2 x 2.0) < 0. From 23.999 the tilt clamps
    // at ±24. From ±10 it moves 50 x Dt() towards that side.
    for (const auto& t : tilts) {
        game::Set(swaying, gv::mElapsed, t.elapsed);
        game::Set(swaying, gv::mImageAngle, t.angle);
        Frame();
        const double expected = t.limit > 0 ? std::fmin(t.angle + 50 * Dt(), 24) : std::fmax(t.angle - 50 * Dt(), -24);
        EXPECT_DOUBLE_EQ(Real(swaying, gv::mImageAngle), expected) << t.elapsed;
    }
    // Across a sweep of phases: x stays at mInitialX + 25 sin(2e) and never more than 25 off, the
    // tilt stays within ±24, and the hit box stays on the enemy after every step.
    for (double elapsed = 0; elapsed < 7; elapsed += 0.25) {
        game::Set(swaying, gv::mElapsed, elapsed);
        Frame();
        const double e = Real(swaying, gv::mElapsed);
        EXPECT_FLOAT_EQ(Real(swaying, bv::x), Real(swaying, gv::mInitialX) + 25 * std::sin(2 * e));
        EXPECT_LE(std::abs(Real(swaying, bv::x) - Real(swaying, gv::mInitialX)), 25.0001);
        EXPECT_LE(std::abs(Real(swaying, gv::mImageAngle)), 24);
        EXPECT_EQ(Real(hitbox, bv::x), Real(swaying, bv::x));
        EXPECT_EQ(Real(hitbox, bv::y), Real(swaying, bv::y));
    }
}

// For each flyer kind: its object, the sprite it switches to when stomped, and the shell object
// counted when its dying animation ends.
struct Flyer {
    int object;
    int dyingSprite;
    int shell;
};

const Flyer kFlyers[] = {
    {obj::o_FlyEnemy, spr::spr_170, obj::o_FlyEnemyShell},
    {obj::o_FlyEnemy2, spr::spr_172, obj::o_FlyEnemyShell2},
};

TEST_F(FlyEnemyTest, StompPaysOneCoinMarksTheRowAndEndsInAShell)
{
    for (const Flyer& f : kFlyers) {
        SCOPED_TRACE(f.object);
        if (f.object == obj::o_FlyEnemy)
            game::Run(kwl_Script_do_flyenemy_spawning, caller_, caller_, {kRow, 0});
        else
            game::Run(kwl_Script_do_flyenemy_spawning2, caller_, caller_, {kRow});
        CInstance* enemy = Newest(f.object);
        const double id = Id(enemy);
        CInstance* player = PlayerOver(enemy);
        const int coins = Count(obj::o_Coin);
        const int markers = Count(obj::o_FlyEnemyPos);

        // A stomp returns 1, switches to the dying sprite, adds one coin, and adds one row marker
        // 12 px above the enemy.
        EXPECT_EQ(Stomp(player, f.object), 1);
        EXPECT_EQ(Real(enemy, bv::sprite_index), f.dyingSprite);
        EXPECT_EQ(Count(obj::o_Coin), coins + 1);
        ASSERT_EQ(Count(obj::o_FlyEnemyPos), markers + 1);
        CInstance* marker = Newest(obj::o_FlyEnemyPos);
        EXPECT_EQ(Real(marker, bv::x), Real(enemy, bv::x));
        EXPECT_EQ(Real(marker, bv::y), Real(enemy, bv::y) - 12);
        if (f.object == obj::o_FlyEnemy2) {
            // The swaying enemy's hit box field becomes -4 and the hit box is gone, so a second
            // stomp returns -1.
            EXPECT_EQ(Real(enemy, gv::mHitbox), -4);
            EXPECT_EQ(Count(obj::o_FlyEnemy2Hitbox), 0) << "no longer touchable";
            EXPECT_EQ(Stomp(player, f.object), -1);
        }
        // After Perform(enemy, 0) the coin and marker counts stay the same.
        Perform(enemy, 0);
        EXPECT_EQ(Count(obj::o_Coin), coins + 1) << "a dying enemy pays no more";
        EXPECT_EQ(Count(obj::o_FlyEnemyPos), markers + 1);

        // The player is removed so nothing stomps again. Then up to 120 frames pass for the dying
        // animation to finish and leave one shell.
        Destroy(Id(player));
        const int shells = Count(f.shell);
        for (int i = 0; i < 120 && Exists(id); ++i)
            Frame();
        EXPECT_FALSE(Exists(id)) << "the dying animation comes to an end";
        EXPECT_EQ(Count(f.shell), shells + 1);
    }
}

// Each kind is tested living and dying under a wide row of spikes. Both are destroyed in one frame
// with one big explosion, and only the dying one adds a shell.
TEST_F(FlyEnemyTest, CrushedAtTheCeilingWithAShellOnlyWhenDying)
{
    for (const Flyer& f : kFlyers) {
        for (const bool dying : {false, true}) {
            CInstance* enemy = At(f.object, 100, 30);
            game::Set(enemy, gv::mActualY, 30);
            game::Set(enemy, gv::mInitialX, 100);  // the swaying one keeps about it
            if (dying)
                game::Set(enemy, bv::sprite_index, f.dyingSprite);
            game::Set(enemy, bv::image_speed, 0);
            const double id = Id(enemy);
            CInstance* spikes = At(obj::o_SpikeDown, 20, 20);  // x 20..180, wider than any sway
            game::Set(spikes, bv::sprite_index, spr::s_Wall);
            game::Set(spikes, bv::image_xscale, 10);
            const int shells = Count(f.shell);
            const int explosions = Count(obj::o_BigExplosionFx);
            Frame();
            EXPECT_FALSE(Exists(id));
            EXPECT_EQ(Count(obj::o_FlyEnemy2Hitbox), 0) << "the hit box goes with its enemy";
            EXPECT_EQ(Count(obj::o_BigExplosionFx), explosions + 1);
            EXPECT_EQ(Count(f.shell), shells + (dying ? 1 : 0));
            Destroy(Id(spikes));
            // An older explosion ending in the next case's frame would hide
            // that case's new one from the count.
            game::Call(bi::instance_destroy, nullptr, nullptr, {obj::o_BigExplosionFx});
            Frame();
        }
    }
}

// A marker at y -1 is removed in the step. One at y 150 stays where it is.
TEST_F(FlyEnemyTest, RowMarkerGoesAboveThePlayArea)
{
    CInstance* kept = At(obj::o_FlyEnemyPos, 100, 150);
    const double gone = Id(At(obj::o_FlyEnemyPos, 100, -1));
    Frame();
    EXPECT_FALSE(Exists(gone));
    EXPECT_EQ(Real(kept, bv::y), 150);
}

// In the play room with its run controller, which holds the step's scroll
// `dY` (set here by hand; a controller that computes it in its begin step
// overrides it, and the reading after the frame is the one the step used).
TEST_F(FlyEnemyTest, RideTheScrollInThePlayRoom)
{
    GoTo(rm::game);
    CInstance* logic = First(obj::o_GameLogic);
    if (logic == nullptr)  // made by the room's creation code once that is in
        logic = Create(obj::o_GameLogic);
    CInstance* plain = At(obj::o_FlyEnemy, 150, 0);
    game::Set(plain, gv::mActualY, 200);
    CInstance* marker = At(obj::o_FlyEnemyPos, 150, 250);
    for (int i = 0; i < 3; ++i) {
        game::Set(logic, gv::dY, -2);
        const double actualY = Real(plain, gv::mActualY);
        const double markerY = Real(marker, bv::y);
        Frame();
        const double scroll = Real(logic, gv::dY);
        // mActualY moves by exactly the scroll. y and the marker are compared as floats because
        // they come back in single precision, and y is the base plus mFlyOffset.
        EXPECT_DOUBLE_EQ(Real(plain, gv::mActualY), actualY + scroll) << i;
        EXPECT_FLOAT_EQ(Real(plain, bv::y), actualY + scroll + Real(plain, gv::mFlyOffset)) << i;
        EXPECT_FLOAT_EQ(Real(marker, bv::y), markerY + scroll) << i;
    }
}

// Both flyers have o_BaseFlyEnemy as their direct parent. The hit box and the row marker are
// invisible objects. Every listed object has a sprite.
TEST_F(FlyEnemyTest, FamiliesAndArt)
{
    EXPECT_EQ(Call(bi::object_get_parent, obj::o_FlyEnemy), obj::o_BaseFlyEnemy);
    EXPECT_EQ(Call(bi::object_get_parent, obj::o_FlyEnemy2), obj::o_BaseFlyEnemy) << "a sibling, not a child";
    EXPECT_EQ(Call(bi::object_get_parent, obj::o_Enemy2), obj::o_Enemy);
    EXPECT_EQ(Call(bi::object_get_visible, obj::o_FlyEnemy2Hitbox), 0);
    EXPECT_EQ(Call(bi::object_get_visible, obj::o_FlyEnemyPos), 0);
    for (const int object : {obj::o_Enemy, obj::o_Enemy2, obj::o_FlyEnemy, obj::o_FlyEnemy2, obj::o_FlyEnemy2Hitbox,
                             obj::o_Bullet, obj::o_BulletSpawner, obj::o_EnemyShell, obj::o_EnemyShell2,
                             obj::o_FlyEnemyShell, obj::o_FlyEnemyShell2})
        EXPECT_GE(Call(bi::object_get_sprite, object), 0) << object;
    // Walkers stand on their feet: the origin on the bottom row.
    for (const double sprite : {Call(bi::object_get_sprite, obj::o_Enemy), Call(bi::object_get_sprite, obj::o_Enemy2),
                                double(spr::spr_155), double(spr::spr_158)})
        EXPECT_EQ(Call(bi::sprite_get_yoffset, sprite), Call(bi::sprite_get_height, sprite) - 1) << sprite;
    // Each dying sprite has more than one frame, so the dying animation that ends in a shell has
    // frames to play.
    for (const int dying : {spr::spr_155, spr::spr_158, spr::spr_170, spr::spr_172})
        EXPECT_GT(Call(bi::sprite_get_number, dying), 1) << dying;
}

}  // namespace
}  // namespace world_test
