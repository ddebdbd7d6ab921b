// The walking enemies on the built game in room `temp`: the patrol between
// the ends of a stand-in platform, riding it one pixel above, the stomp
// through the player's own collision test (one coin) against a hurting
// touch, the earth-shaking landing, the dying animation ending in a shell,
// and destruction at the ceiling spikes or when the platform is gone.
#include <gtest/gtest.h>

#include "game/player/HazardCollisions.h"
#include "tests/game/world/EnemyGame.h"

GAME_BUILTIN(array_length_1d)
GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(instance_find)
GAME_BUILTIN(instance_number)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)
GAME_BUILTIN_VARIABLE(yprevious)
GAME_BUILTIN_VARIABLE(bbox_top)
GAME_BUILTIN_VARIABLE(bbox_bottom)
GAME_BUILTIN_VARIABLE(sprite_index)
GAME_BUILTIN_VARIABLE(image_index)
GAME_BUILTIN_VARIABLE(image_speed)

namespace world_test {
namespace {

struct Walker {
    int object;
    double speed;
    int dyingSprite;
    int shell;
};

const Walker kWalkers[] = {
    {obj::o_Enemy, 20, spr::spr_155, obj::o_EnemyShell},
    {obj::o_Enemy2, 35, spr::spr_158, obj::o_EnemyShell2},
};

class WalkingEnemyTest : public EnemyGame {
protected:
    // Without the room's own player and the platform under it: an enemy
    // answers to the first player, so each test's scene holds its own.
    // Every step lasts a 60th of a second, the step time of play, however
    // long the frame takes to run.
    void SetUp() override
    {
        extraArgs_ = {"--fixed-step"};
        EnemyGame::SetUp();
        CInstance* player = First(obj::o_Player);
        CInstance* platform = First(obj::o_Platform);
        ASSERT_NE(player, nullptr);
        ASSERT_NE(platform, nullptr);
        const game::Value tiles = game::Get(platform, gv::mTiles);
        const int count = game::Call(bi::array_length_1d, platform, platform, {tiles}).Int();
        for (int i = 0; i < count; ++i)
            Destroy(game::Get(platform, gv::mTiles, i).Real());
        Destroy(Id(platform));
        Destroy(Id(player));
        Frame();
    }

    CInstance* EnemyOn(int object, CInstance* platform, double px)
    {
        CInstance* enemy = At(object, px, Real(platform, bv::y));
        game::Set(enemy, gv::mPlatform, Id(platform));
        return enemy;
    }

    CInstance* PlayerAt(double px, double py)
    {
        CInstance* player = At(obj::o_Player, px, py);
        game::Set(player, bv::sprite_index, spr::s_Player_idle);
        game::Set(player, bv::image_speed, 0);
        game::Set(player, gv::mState, 2);
        game::Set(player, gv::mBounceModifier, 1);
        return player;
    }

    static double Touch(CInstance* player, int object)
    {
        return game::Run(kwl_Script_do_player_enemy_collision, player, player, {Id(player), object}).Real();
    }

    // Frames until the instance is gone; false when it outlives them.
    bool RunUntilGone(double id, int frames)
    {
        for (int i = 0; i < frames && Exists(id); ++i)
            Frame();
        return !Exists(id);
    }
};

TEST_F(WalkingEnemyTest, CreateSetsTheWalkerApart)
{
    for (const Walker& w : kWalkers) {
        for (double seed = 1; seed <= 8; ++seed) {
            Seed(seed);
            CInstance* enemy = Create(w.object);
            EXPECT_EQ(Real(enemy, gv::mSpeed), w.speed);
            EXPECT_EQ(Real(enemy, gv::mPlatform), -4);
            EXPECT_EQ(Real(enemy, gv::mDead), 0);
            const double dir = Real(enemy, gv::mDir);
            EXPECT_TRUE(dir == 1 || dir == -1) << dir;
        }
    }
}

TEST_F(WalkingEnemyTest, PatrolsBetweenThePlatformEndsAndRidesIt)
{
    CInstance* platform = Platform(200, 200, 62);
    CInstance* enemy = EnemyOn(obj::o_Enemy, platform, 230);
    game::Set(enemy, gv::mDir, 1);
    Frame();
    EXPECT_FLOAT_EQ(Real(enemy, bv::x), 230 + 20 * Dt());
    EXPECT_EQ(Real(enemy, bv::y), 199) << "one pixel above its platform";

    // The sprite box is 12 wide (bbox 0..11), so the ends are 5.5 px in.
    game::Set(enemy, gv::mSpeed, 3000);
    bool atRight = false;
    bool atLeft = false;
    for (int i = 0; i < 200 && !(atLeft && atRight); ++i) {
        game::Set(platform, bv::y, 200 - i * 0.5);
        const double dir = Real(enemy, gv::mDir);
        Frame();
        const double ex = Real(enemy, bv::x);
        ASSERT_GE(ex, 205.5) << i;
        ASSERT_LE(ex, 256.5) << i;
        ASSERT_EQ(Real(enemy, bv::y), 199 - i * 0.5) << i;
        if (ex == 256.5) {
            atRight = true;
            EXPECT_EQ(Real(enemy, gv::mDir), -dir) << "turns at the right end";
        } else if (ex == 205.5) {
            atLeft = true;
            EXPECT_EQ(Real(enemy, gv::mDir), -dir) << "turns at the left end";
        }
    }
    EXPECT_TRUE(atRight);
    EXPECT_TRUE(atLeft);
}

TEST_F(WalkingEnemyTest, StompPaysOneCoinATouchFromBelowHurts)
{
    for (const Walker& w : kWalkers) {
        SCOPED_TRACE(w.object);
        CInstance* platform = Platform(194, 131, 22);
        // The player's feet at 121 inside the enemy's box; the stomp line is
        // the enemy's y less its box's height.
        CInstance* enemy = EnemyOn(w.object, platform, 200);
        game::Set(enemy, bv::y, 130);
        CInstance* player = PlayerAt(200, 121);
        const double line = 130 - (Real(enemy, bv::bbox_bottom) - Real(enemy, bv::bbox_top));

        game::Set(player, bv::yprevious, line + 10);
        const int coins = Count(obj::o_Coin);
        EXPECT_EQ(Touch(player, obj::o_Enemy), 0) << "a hurting touch";
        EXPECT_EQ(Real(enemy, gv::mDead), 0);
        EXPECT_EQ(Count(obj::o_Coin), coins);

        game::Set(player, bv::yprevious, line + 9);
        EXPECT_EQ(Touch(player, obj::o_Enemy), 1) << "a stomp";
        EXPECT_EQ(Real(enemy, bv::sprite_index), w.dyingSprite);
        EXPECT_EQ(Real(enemy, bv::image_index), 0);
        EXPECT_FLOAT_EQ(Real(enemy, bv::image_speed), 1.2);
        EXPECT_EQ(Real(enemy, gv::mSpeed), 0);
        EXPECT_EQ(Real(enemy, gv::mDead), 1);
        ASSERT_EQ(Count(obj::o_Coin), coins + 1) << "one coin";
        CInstance* coin = Newest(obj::o_Coin);
        EXPECT_EQ(Real(coin, bv::x), Real(player, bv::x));
        EXPECT_EQ(Real(coin, bv::y), Real(player, bv::y) - 8);

        EXPECT_EQ(Touch(player, obj::o_Enemy), -1) << "a dying enemy is not touched";
        Perform(enemy, 0);
        Perform(enemy, 1);
        EXPECT_EQ(Count(obj::o_Coin), coins + 1) << "a dying enemy pays no more";
        game::Call(bi::instance_destroy, player, player);
        game::Call(bi::instance_destroy, enemy, enemy);
        Frame();
    }
}

// Through the real steps: the player's end step runs its own collision test
// against the enemy as the two move.
TEST_F(WalkingEnemyTest, OnAPlatformNarrowerThanItselfItTurnsEveryStep)
{
    // Box 12 wide: the right bound 100 + 8 - 5.5 lies left of the left one,
    // 105.5. A step to the right ends at the right bound, one to the left at
    // the left bound, and every step turns it.
    CInstance* platform = Platform(100, 200, 8);
    CInstance* enemy = EnemyOn(obj::o_Enemy, platform, 104);
    game::Set(enemy, gv::mDir, 1);
    for (int i = 0; i < 4; ++i) {
        const double dir = Real(enemy, gv::mDir);
        Frame();
        EXPECT_EQ(Real(enemy, bv::x), dir > 0 ? 102.5 : 105.5) << i;
        EXPECT_EQ(Real(enemy, gv::mDir), -dir) << i;
    }
}

TEST_F(WalkingEnemyTest, PlayerFallingOnItStompsItWalkingIntoThePlayerHurts)
{
    for (double bx = 200; bx < 360; bx += 16)
        At(obj::o_Wall, bx, 200);
    CInstance* platform = Platform(200, 200, 160);

    CInstance* still = EnemyOn(obj::o_Enemy, platform, 240);
    game::Set(still, gv::mSpeed, 0);
    CInstance* player = At(obj::o_Player, 240, 150);
    const int coins = Count(obj::o_Coin);
    for (int i = 0; i < 120 && Real(still, gv::mDead) == 0; ++i)
        Frame();
    EXPECT_EQ(Real(still, gv::mDead), 1) << "stomped by the falling player";
    EXPECT_EQ(Count(obj::o_Coin), coins + 1);
    EXPECT_NE(Real(player, gv::mState), 3) << "the stomp does not hurt the player";
    Destroy(Id(player));
    Destroy(Id(still));
    Frame();

    CInstance* walker = EnemyOn(obj::o_Enemy, platform, 220);
    game::Set(walker, gv::mDir, 1);
    game::Set(walker, gv::mSpeed, 200);
    player = At(obj::o_Player, 300, 199);
    for (int i = 0; i < 120 && Real(player, gv::mState) != 3; ++i)
        Frame();
    EXPECT_EQ(Real(player, gv::mState), 3) << "walked into, the player dies";
    EXPECT_EQ(Real(walker, gv::mDead), 0);
}

TEST_F(WalkingEnemyTest, TheShownSpriteIsTheState)
{
    for (const Walker& w : kWalkers) {
        CInstance* player = PlayerAt(100, 100);
        CInstance* enemy = EnemyOn(w.object, Platform(20, 250, 42), 30);
        game::Set(enemy, bv::sprite_index, w.dyingSprite);
        const int coins = Count(obj::o_Coin);
        Perform(enemy, 0);
        EXPECT_EQ(Count(obj::o_Coin), coins) << "showing the dying sprite, it is already dying";
        EXPECT_EQ(Real(enemy, gv::mSpeed), w.speed);
        game::Call(bi::instance_destroy, player, player);
        Frame();
    }
}

TEST_F(WalkingEnemyTest, EarthShakingLandingKillsOnlyThatPlatformsEnemies)
{
    for (const Walker& w : kWalkers) {
        SCOPED_TRACE(w.object);
        CInstance* landed = Platform(40, 250, 62);
        CInstance* elsewhere = Platform(300, 250, 62);
        CInstance* hit = EnemyOn(w.object, landed, 60);
        CInstance* spared = EnemyOn(w.object, elsewhere, 320);

        Perform(hit, 1);
        EXPECT_EQ(Real(hit, gv::mDead), 0) << "no player, no landing";

        CInstance* player = PlayerAt(60, 200);
        game::Set(player, gv::mLandedPlatform, Id(landed));
        const int coins = Count(obj::o_Coin);
        Perform(hit, 1);
        Perform(spared, 1);
        EXPECT_EQ(Real(hit, gv::mDead), 1);
        EXPECT_EQ(Real(hit, bv::sprite_index), w.dyingSprite);
        EXPECT_EQ(Real(hit, gv::mSpeed), 0);
        EXPECT_EQ(Real(spared, gv::mDead), 0);
        EXPECT_EQ(Real(spared, gv::mSpeed), w.speed);
        EXPECT_EQ(Count(obj::o_Coin), coins) << "the landing pays no coin";
        for (CInstance* gone : {player, hit, spared, landed, elsewhere})
            game::Call(bi::instance_destroy, gone, gone);
        Frame();
    }
}

TEST_F(WalkingEnemyTest, DyingAnimationEndsInSmokeAndAShell)
{
    for (const Walker& w : kWalkers) {
        SCOPED_TRACE(w.object);
        CInstance* player = PlayerAt(100, 60);
        CInstance* enemy = EnemyOn(w.object, Platform(150, 200, 62), 170);
        const double id = Id(enemy);
        const int shells = Count(w.shell);
        Perform(enemy, 0);
        Frame();
        const double ex = Real(enemy, bv::x);
        const double ey = Real(enemy, bv::y);
        ASSERT_EQ(Count(w.shell), shells) << "still dying";
        ASSERT_TRUE(RunUntilGone(id, 120)) << "the dying animation comes to an end";
        // The last walker's explosion has gone meanwhile (it shows for a
        // tenth of a second); this one's still shows.
        EXPECT_GE(Count(obj::o_BigExplosionFx), 1);
        ASSERT_EQ(Count(w.shell), shells + 1);
        CInstance* shell = Newest(w.shell);
        EXPECT_NEAR(Real(shell, bv::x), ex, 70 * 0.025) << "created at the enemy, then drifting";
        EXPECT_LT(Real(shell, bv::y), ey - 18 + 1);
        game::Call(bi::instance_destroy, player, player);
        Frame();
    }
}

// Live instances of the object made after the one of that id.
int NewerThan(int object, double id)
{
    int newer = 0;
    const int count = game::Call(bi::instance_number, nullptr, nullptr, {object}).Int();
    for (int i = 0; i < count; ++i)
        newer += game::Call(bi::instance_find, nullptr, nullptr, {object, i}).Real() > id ? 1 : 0;
    return newer;
}

struct Crush {
    const char* what;
    bool dying;
    bool spikes;    // else the platform goes
};

TEST_F(WalkingEnemyTest, CrushedAtTheCeilingOrWhenThePlatformIsGone)
{
    const Crush cases[] = {
        {"walking into the spikes", false, true},
        {"dying into the spikes", true, true},
        {"walking on a platform that went", false, false},
        {"dying on a platform that went", true, false},
    };
    for (const Walker& w : kWalkers) {
        for (const Crush& c : cases) {
            SCOPED_TRACE(c.what);
            CInstance* platform = Platform(100, 40, 62);
            const double platformId = Id(platform);
            CInstance* enemy = EnemyOn(w.object, platform, 130);
            if (c.dying)
                game::Set(enemy, bv::sprite_index, w.dyingSprite);
            game::Set(enemy, bv::image_speed, 0);
            const double id = Id(enemy);
            double spikes = -4;
            if (c.spikes) {
                CInstance* row = At(obj::o_SpikeDown, 125, 25);
                game::Set(row, bv::sprite_index, spr::s_Wall);
                spikes = Id(row);
            } else {
                game::Call(bi::instance_destroy, platform, platform);
            }
            const int shells = Count(w.shell);
            // The last case's explosion may vanish in this step (it shows
            // for a tenth of a second): only a newer one is this enemy's.
            CInstance* last = Newest(obj::o_BigExplosionFx);
            const double lastExplosion = last == nullptr ? -1 : Id(last);
            const int explosions = Count(obj::o_BigExplosionFx);
            Frame();
            EXPECT_FALSE(Exists(id));
            EXPECT_EQ(NewerThan(obj::o_BigExplosionFx, lastExplosion), 1);
            EXPECT_LE(Count(obj::o_BigExplosionFx), explosions + 1);
            EXPECT_EQ(Count(w.shell), shells + (c.dying ? 1 : 0)) << "a shell only from a dying enemy";
            Destroy(spikes);
            Destroy(platformId);
            Frame();
        }
    }
}

}  // namespace
}  // namespace world_test
