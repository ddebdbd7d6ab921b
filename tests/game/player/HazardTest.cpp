// The player against hazards on the built game, with 16 x 16 blocks as
// enemies, spikes, orbs, bullets and boss shells: the stomp tolerance
// (9 pixels, 10 for the second fly enemy), the bounces, the harmless cases
// and which spike line is logged.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "game/player/BossCollisions.h"
#include "game/player/HazardCollisions.h"
#include "runner/object/InstanceList.h"
#include "tests/game/common/PlayingGame.h"

// Drives the player's collision scripts directly, without running frames: enemy stomps, fire orbs,
// bullets, spikes, boss shells, spiked parts and jaws. SetUp places a player and its hit box at
// (200, 121), with mState 2, a bounce modifier of 1 and every protective flag cleared, and links
// the hit box through mHitbox. Block places a frozen wall-sized sprite of a given object, so
// overlaps follow from plain coordinates. Each test then reads the script's answer and the
// player's changed variables. For the enemy script, 1 means stomped, 0 means hurt and -1 means
// nothing happened.
GAME_BUILTIN(instance_exists)
GAME_BUILTIN(instance_destroy)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)
GAME_BUILTIN_VARIABLE(id)
GAME_BUILTIN_VARIABLE(yprevious)
GAME_BUILTIN_VARIABLE(sprite_index)
GAME_BUILTIN_VARIABLE(image_index)
GAME_BUILTIN_VARIABLE(image_speed)

namespace player_test {
namespace {

class HazardTest : public game_test::PlayingGame {
protected:
    // The order matters: the player is created and given its state before its hit box is made and
    // its id stored in mHitbox, which the boss checks measure against.
    void SetUp() override
    {
        PlayingGame::SetUp();
        Start();
        player_ = Create(obj::o_Player);
        game::Set(player_, bv::sprite_index, spr::s_Player_idle);
        game::Set(player_, gv::mState, 2);
        game::Set(player_, gv::mInnerState, 1);
        game::Set(player_, gv::mBounceModifier, 1);
        game::Set(player_, gv::mIsImmuneToBullet, 0);
        game::Set(player_, gv::mInvulnerable, 0);
        game::Set(player_, gv::mCharred, 0);
        game::Set(player_, gv::mTouchBottomSpikes, 0);
        At(player_, 200, 121);
        hitbox_ = Create(obj::o_PlayerHitBox);
        At(hitbox_, 200, 121);
        game::Set(player_, gv::mHitbox, Id(hitbox_));
    }

    static void At(CInstance* instance, double px, double py)
    {
        game::Set(instance, bv::x, px);
        game::Set(instance, bv::y, py);
    }

    static double Id(CInstance* instance) { return game::Get(instance, bv::id).Real(); }

    // image_speed 0 keeps the block on a single frame, so its mask does not change between calls.
    CInstance* Block(int object, double px, double py, int sprite = spr::s_Wall)
    {
        CInstance* block = Create(object);
        game::Set(block, bv::sprite_index, sprite);
        game::Set(block, bv::image_speed, 0);
        At(block, px, py);
        return block;
    }

    // Passes the player's id and the enemy object; the script writes the player's bounce, position
    // and state itself.
    double Enemy(int object) const
    {
        return game::Run(kwl_Script_do_player_enemy_collision, player_, player_, {Id(player_), object}).Real();
    }

    bool Exists(CInstance* instance) const
    {
        return game::Call(bi::instance_exists, player_, player_, {Id(instance)}).Bool();
    }

    CInstance* player_ = nullptr;
    CInstance* hitbox_ = nullptr;
};

TEST_F(HazardTest, StompWithinTheTolerance)
{
    // An enemy block at y 120 is 15 pixels high: its top for the test is 105.
    const struct {
        double previousY;
        double bounce;
        double answer;
    } cases[] = {{114, 1, 1}, {114.5, 1, 0}, {104, 1.5, 1}};
    for (const auto& c : cases) {
        CInstance* enemy = Block(obj::o_Enemy, 195, 120);
        game::Set(enemy, gv::mDead, 0);
        At(player_, 200, 121);
        game::Set(player_, bv::yprevious, c.previousY);
        game::Set(player_, gv::mBounceModifier, c.bounce);
        game::Set(player_, gv::mCurrSpeedY, 50);
        EXPECT_EQ(Enemy(obj::o_Enemy), c.answer) << c.previousY;
        EXPECT_EQ(Real(player_, gv::maxOffset), 9);
        if (c.answer == 1) {
            // A stomp puts the player's y on the enemy's top and sets the vertical speed to -125
            // times the bounce modifier, for example -187.5 at 1.5.
            EXPECT_EQ(Real(player_, bv::y), 105);
            EXPECT_EQ(Real(player_, gv::mCurrSpeedY), -125 * c.bounce);
            EXPECT_EQ(Real(player_, gv::mNextState), 0);
            EXPECT_EQ(Real(player_, gv::mInnerState), 2);
        } else {
            EXPECT_EQ(Real(player_, gv::mCurrSpeedY), 50) << "a hurt player is not moved";
        }
        // Each case destroys its enemy so that the next case meets only its own block.
        game::Call(bi::instance_destroy, enemy, enemy);
    }
}

TEST_F(HazardTest, DefeatedEnemiesAndDeadPlayersAreLeftAlone)
{
    CInstance* enemy = Block(obj::o_Enemy, 195, 120);
    game::Set(enemy, gv::mDead, 1);
    // A yprevious of 200 is 95 below the top, so without the guards below this would be a hurt
    // (0), not -1.
    game::Set(player_, bv::yprevious, 200);
    EXPECT_EQ(Enemy(obj::o_Enemy), -1);
    game::Set(enemy, gv::mDead, 0);
    // mState 3 is the dying state, so a living enemy is also skipped.
    game::Set(player_, gv::mState, 3);
    EXPECT_EQ(Enemy(obj::o_Enemy), -1);
    game::Set(player_, gv::mState, 2);
    EXPECT_EQ(Enemy(obj::o_FlyEnemy), -1) << "no fly enemy at all";
}

TEST_F(HazardTest, SecondFlyEnemyIsStompedThroughItsHitBox)
{
    // The owner is placed away from the player, and only its hit box overlaps; mTarget links the
    // box back to the owner.
    CInstance* fly = Block(obj::o_FlyEnemy2, 300, 50);
    CInstance* box = Block(obj::o_FlyEnemy2Hitbox, 195, 120);
    game::Set(box, gv::mTarget, Id(fly));
    game::Set(player_, bv::yprevious, 115);  // d = 10
    EXPECT_EQ(Enemy(obj::o_FlyEnemy2), 1);
    EXPECT_EQ(Real(player_, gv::maxOffset), 10);
    EXPECT_EQ(Real(player_, bv::y), 50 - 15) << "on the owner, less the hit box's height";
    At(player_, 200, 121);
    game::Set(player_, bv::yprevious, 115.5);
    // 10.5 pixels exceeds this enemy's tolerance of 10, so the player is hurt.
    EXPECT_EQ(Enemy(obj::o_FlyEnemy2), 0);
}

TEST_F(HazardTest, OrbsAndBullets)
{
    CInstance* orb = Block(obj::o_FireOrb, 195, 110);
    game::Set(orb, gv::mIgnoreCollision, 1);
    const auto orbs = [this] {
        return game::Run(kwl_Script_do_player_fireorb_collision, player_, player_, {Id(player_)}).Real();
    };
    // The orb overlaps the hit box in every call; only its flag and the player's flags change
    // between calls.
    EXPECT_EQ(orbs(), 0) << "an orb that ignores collisions";
    game::Set(orb, gv::mIgnoreCollision, 0);
    game::Set(player_, gv::mInvulnerable, 1);
    EXPECT_EQ(orbs(), 0) << "invulnerable";
    // Invulnerability also keeps the player from being charred, not only from the answer 1.
    EXPECT_EQ(Real(player_, gv::mCharred), 0);
    game::Set(player_, gv::mInvulnerable, 0);
    EXPECT_EQ(orbs(), 1);
    EXPECT_EQ(Real(player_, gv::mCharred), 1);

    const auto bullets = [this] {
        return game::Run(kwl_Script_do_player_bullet_collision, player_, player_, {Id(player_)}).Real();
    };
    EXPECT_EQ(bullets(), 0) << "no bullet";
    Block(obj::o_Bullet, 195, 110);
    EXPECT_EQ(bullets(), 1);
    game::Set(player_, gv::mIsImmuneToBullet, 1);
    EXPECT_EQ(bullets(), 0);
}

TEST_F(HazardTest, BottomSpikesWinAndPlatformSpikesKillOnceRaised)
{
    // Both spike kinds overlap the player, so the test shows which one is checked first.
    Block(obj::o_SpikeDown, 195, 110);
    Block(obj::o_SpikeUp, 195, 110);
    // Stdout is captured around the single call so that the log holds only that call's lines.
    testing::internal::CaptureStdout();
    EXPECT_EQ(game_test::Answer(kwl_Script_has_player_touched_spikes, player_), 1);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_THAT(log, testing::HasSubstr(">>>>>>>>>TOUCH BOTTOM SPIKES"));
    EXPECT_THAT(log, testing::Not(testing::HasSubstr(">>>>>>>>>TOUCH SPIKES")));
    EXPECT_EQ(Real(player_, gv::mTouchBottomSpikes), 1);
}

TEST_F(HazardTest, PlatformSpikesKillOnlyArmedAndRaised)
{
    // The player's idle sprite gives the spikes several frames, so image_index can take the values
    // 0, 1 and 2 set below.
    CInstance* spikes = Block(obj::o_PlatformSpikes, 200, 110, spr::s_Player_idle);
    const struct {
        double activated, frame, answer;
    } cases[] = {{0, 2, 0}, {1, 0, 0}, {1, 1, 1}};
    for (const auto& c : cases) {
        game::Set(spikes, gv::mActivated, c.activated);
        game::Set(spikes, bv::image_index, c.frame);
        EXPECT_EQ(game_test::Answer(kwl_Script_has_player_touched_spikes, player_), c.answer) << c.activated << c.frame;
    }
}

TEST_F(HazardTest, ShellBouncesBreakAndCountButTheHeadStays)
{
    CInstance* logic = Create(obj::o_GameLogic);
    // The shell counter lives on o_GameLogic and starts at 0 here so the increment is exact.
    game::Set(logic, gv::destroyedBossShells, 0);
    // Under the feet, clear of the hit box (rows 107 to 116).
    CInstance* shell = Block(obj::o_BossTopShell, 192, 119);
    EXPECT_EQ(game_test::Answer(kwl_Script_do_player_boss_collision, player_), -1);
    EXPECT_EQ(Real(player_, bv::y), 118) << "lifted clear";
    EXPECT_EQ(Real(player_, gv::mCurrSpeedY), -93.75);
    EXPECT_EQ(Real(player_, gv::mNextState), 0);
    EXPECT_FALSE(Exists(shell));
    EXPECT_EQ(Real(logic, gv::destroyedBossShells), 1);

    CInstance* head = Block(obj::o_BossHead, 192, 117);
    EXPECT_EQ(game_test::Answer(kwl_Script_do_player_boss_collision, player_), -1);
    // The head throws the player higher than the shell (-206.25 against -93.75), is not destroyed
    // and does not count as a shell.
    EXPECT_EQ(Real(player_, gv::mCurrSpeedY), -206.25);
    EXPECT_TRUE(Exists(head));
    EXPECT_EQ(Real(logic, gv::destroyedBossShells), 1);
}

TEST_F(HazardTest, ShellAtTheHitBoxOrSpikedPartNearItKills)
{
    // Rows 108 to 123 overlap the hit box, so this shell hurts instead of bouncing.
    CInstance* shell = Block(obj::o_BossBottomShell, 192, 108);
    EXPECT_EQ(game_test::Answer(kwl_Script_do_player_boss_collision, player_), 0);
    EXPECT_TRUE(Exists(shell)) << "a hurting shell does not break";
    // The shell is moved far away so that only the spiked part decides the next answers.
    At(shell, 500, 500);
    // The hit box spans x 196 to 203, y 107 to 116.
    CInstance* part = Create(obj::o_BossSpikePart);
    At(part, 223, 111);
    // The hit box ends at x 203, so x 223 is 20 pixels off (no contact, -1), and x 208 is 5 pixels
    // off (a kill, 0).
    EXPECT_EQ(game_test::Answer(kwl_Script_do_player_boss_collision, player_), -1) << "20 pixels away";
    At(part, 208, 111);
    EXPECT_EQ(game_test::Answer(kwl_Script_do_player_boss_collision, player_), 0) << "5 pixels away";
}

TEST_F(HazardTest, JawsKillOnTheOuterMask)
{
    EXPECT_EQ(game_test::Answer(kwl_Script_do_player_boss_jaw_collision, player_), 0);
    Block(obj::o_BossJawR, 201, 90);  // the head, above the hit box
    // The block at y 90 covers rows 90 to 105, all above the hit box's first row 107, yet it still
    // counts.
    EXPECT_EQ(game_test::Answer(kwl_Script_do_player_boss_jaw_collision, player_), 1);
}

}  // namespace
}  // namespace player_test
