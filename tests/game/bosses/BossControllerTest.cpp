// The fight as the controller runs it in the play room, the boss raised by
// its spawner: the order of the attack objects, the pauses between
// patterns, the side-charge countdown, the player's death holding the
// fight, and the defeat once every shell is broken. Each attack is ended
// by the test as soon as it is seen (attacks end by destroying themselves),
// so the controller's own timing shows frame by frame.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "tests/game/bosses/BossStage.h"
#include "tests/game/common/UndrawnFrames.h"

GAME_BUILTIN_VARIABLE(depth)
GAME_BUILTIN_VARIABLE(object_index)

namespace boss_test {
namespace {

constexpr double kFrame = 0.25;  // game time per frame

class BossControllerTest : public BossStage {
protected:
    // The attack object alive now, if any (the controller runs one at a time).
    static CInstance* RunningAttack(int* object)
    {
        for (int index = obj::o_BossFirstEntrance01; index <= obj::o_BossGoToEnding; ++index)
            if (CInstance* attack = First(index); attack != nullptr && game::Get(attack, bv::object_index).Int() == index) {
                *object = index;
                return attack;
            }
        return nullptr;
    }

    struct Seen {
        int object;
        int frame;
        double countDown;  // the controller's side-charge countdown when it appeared
        double state;
    };

    // Frames until `count` attack objects have appeared, each ended right
    // after the frame that made it.
    std::vector<Seen> Run(size_t count, int maxFrames = 2000)
    {
        std::vector<Seen> seen;
        for (int frame = 1; frame <= maxFrames && seen.size() < count; ++frame) {
            Step(kFrame);
            int object = -1;
            if (CInstance* attack = RunningAttack(&object)) {
                seen.push_back({object, frame, Real(controller_, gv::mChargeSideCountDown), Real(controller_, gv::mState)});
                Destroy(attack);
            }
        }
        return seen;
    }

    void SetUp() override
    {
        BossStage::SetUp();
        // The fight is read from its objects, never from the screen: the
        // hundreds of frames each case plays step without draw events.
        undrawn_.emplace();
        RaiseBoss();
        controller_ = First(obj::o_BossController);
        ASSERT_NE(controller_, nullptr);
    }

    CInstance* controller_ = nullptr;
    std::optional<game_test::UndrawnFrames> undrawn_;
};

enum class Pair { Entrance, FirstCharge, Bottom, Side };

// The pattern the controller should run as its n-th (from 0): the entrance,
// the first charge, the bottom-centre charge, one random bottom charge,
// then a side charge after every two bottom charges.
Pair Expected(size_t n)
{
    if (n == 0)
        return Pair::Entrance;
    if (n == 1)
        return Pair::FirstCharge;
    if (n == 2 || n == 3)
        return Pair::Bottom;
    return (n - 4) % 3 == 0 ? Pair::Side : Pair::Bottom;
}

TEST_F(BossControllerTest, RunsTheTableInItsFixedOrder)
{
    const double firstSide = Real(controller_, gv::mPrevSideCharge) == 5 ? 6 : 5;
    const std::vector<Seen> seen = Run(34);
    ASSERT_EQ(seen.size(), 34u);
    EXPECT_EQ(seen[0].object, obj::o_BossFirstEntrance01);
    EXPECT_EQ(seen[1].object, obj::o_BossFirstEntrance02);
    EXPECT_EQ(seen[2].object, obj::o_BossFirstCharge01);
    EXPECT_EQ(seen[3].object, obj::o_BossFirstCharge02);
    EXPECT_EQ(seen[4].object, obj::o_BossBottomCenterAppearance);
    EXPECT_EQ(seen[5].object, obj::o_BossChargeStraight);
    double side = firstSide;
    int sides = 0;
    bool sawEveryBottom[3] = {};
    for (size_t n = 3; n < seen.size() / 2; ++n) {
        const Seen& warning = seen[2 * n];
        const Seen& charge = seen[2 * n + 1];
        SCOPED_TRACE(n);
        if (Expected(n) == Pair::Side) {
            ++sides;
            EXPECT_EQ(warning.state, side);
            EXPECT_EQ(warning.object, side == 5 ? obj::o_BossLeftAppearance : obj::o_BossRightAppearance);
            EXPECT_EQ(charge.object, side == 5 ? obj::o_BossChargeSideLeft : obj::o_BossChargeSideRight);
            EXPECT_EQ(warning.countDown, 3);
            side = side == 5 ? 6 : 5;
            continue;
        }
        const int pairs[3][2] = {{obj::o_BossBottomLeftAppearance, obj::o_BossChargeStraightLeft},
                                 {obj::o_BossBottomRightAppearance, obj::o_BossChargeStraightRight},
                                 {obj::o_BossBottomCenterAppearance, obj::o_BossChargeStraight}};
        ASSERT_GE(warning.state, 2);
        ASSERT_LE(warning.state, 4);
        const int row = int(warning.state) - 2;
        sawEveryBottom[row] = true;
        EXPECT_EQ(warning.object, pairs[row][0]);
        EXPECT_EQ(charge.object, pairs[row][1]);
        // Two bottom charges between side charges: the countdown shows 1 or 2.
        EXPECT_EQ(warning.countDown, Expected(n + 1) == Pair::Side ? 1 : 2);
    }
    EXPECT_EQ(Real(controller_, gv::mBossSideAttackCount), sides);
    EXPECT_TRUE(sawEveryBottom[0] && sawEveryBottom[1] && sawEveryBottom[2]);
}

TEST_F(BossControllerTest, PausesOneToThreeSecondsOnlyAfterTheChargesOfRowsTwoToSix)
{
    const std::vector<Seen> seen = Run(24);
    ASSERT_EQ(seen.size(), 24u);
    for (size_t i = 1; i < seen.size(); ++i) {
        SCOPED_TRACE(i);
        const int gap = seen[i].frame - seen[i - 1].frame;
        if (i % 2 == 1) {
            // Within a row: the step after the previous entry was seen gone.
            EXPECT_EQ(gap, 2);
        } else if (i <= 4) {
            // After the entrance and the first charge: no pause.
            EXPECT_EQ(gap, 3);
        } else {
            // 1 to 3 s of quarter-second frames, then the creating step.
            EXPECT_GE(gap, 3 + 4);
            EXPECT_LE(gap, 3 + 12);
        }
    }
}

TEST_F(BossControllerTest, APauseStandsStillWhileTheGameIsPaused)
{
    std::vector<Seen> seen = Run(6);
    ASSERT_EQ(seen.size(), 6u);
    for (int i = 0; i < 3; ++i)
        Step(kFrame);  // the row ends and the pause is drawn
    const double wait = Real(controller_, gv::mWaitDuration);
    ASSERT_GE(wait, 1 - kFrame);
    for (int i = 0; i < 10; ++i)
        Step(0);
    EXPECT_EQ(Real(controller_, gv::mWaitDuration), wait);
    Step(0.1);
    EXPECT_NEAR(Real(controller_, gv::mWaitDuration), wait - 0.1, 1e-12);
}

// The player dies while the row's last entry runs; what follows once the
// player is back.
TEST_F(BossControllerTest, ADeathHoldsTheFightOnlyAtTheEndOfARow)
{
    const struct {
        int diesDuring;
        bool held;
        int next;
        double countDownChange;
        bool pause;
    } cases[] = {
        {obj::o_BossFirstEntrance02, false, obj::o_BossFirstCharge01, 0, false},
        {obj::o_BossFirstCharge02, true, obj::o_BossBottomCenterAppearance, 0, false},
        {obj::o_BossChargeStraight, true, -1, -1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.diesDuring);
        CInstance* attack = nullptr;
        int object = -1;
        for (int frame = 0; frame < 200 && object != c.diesDuring; ++frame) {
            Step(kFrame);
            if ((attack = RunningAttack(&object)) != nullptr && object != c.diesDuring)
                Destroy(attack);
        }
        ASSERT_EQ(object, c.diesDuring);
        const double state = Real(controller_, gv::mState);
        const double countDown = Real(controller_, gv::mChargeSideCountDown);
        KillPlayer();
        Destroy(attack);
        if (!c.held) {
            // The next row starts while the player is still dead.
            for (int i = 0; i < 5 && RunningAttack(&object) == nullptr; ++i) {
                Step(kFrame);
                EXPECT_NE(Real(controller_, gv::mState), 8);
            }
            EXPECT_EQ(object, c.next);
            Destroy(RunningAttack(&object));
            RevivePlayer();
            continue;
        }
        for (int i = 0; i < 20; ++i) {
            Step(kFrame);
            ASSERT_EQ(RunningAttack(&object), nullptr);
        }
        EXPECT_EQ(Real(controller_, gv::mState), 8);
        EXPECT_EQ(Real(controller_, gv::mPrevState), state);
        RevivePlayer();
        Step(kFrame);  // back in the saved state with its row finished
        EXPECT_EQ(Real(controller_, gv::mState), state);
        Step(kFrame);  // the next pattern is chosen
        EXPECT_EQ(Real(controller_, gv::mChargeSideCountDown), countDown + c.countDownChange);
        EXPECT_EQ(Real(controller_, gv::mWaitDuration) > 0, c.pause);
        if (c.next >= 0) {
            Step(kFrame);
            EXPECT_NE(RunningAttack(&object), nullptr);
            EXPECT_EQ(object, c.next);
        }
    }
}

TEST_F(BossControllerTest, TheLastShellStopsTheChargeEndsTheRunAndStartsTheDefeatRow)
{
    int object = -1;
    for (int frame = 0; frame < 600 && object != obj::o_BossChargeSideLeft && object != obj::o_BossChargeSideRight;
         ++frame) {
        Step(kFrame);
        if (CInstance* attack = RunningAttack(&object);
            attack != nullptr && object != obj::o_BossChargeSideLeft && object != obj::o_BossChargeSideRight)
            Destroy(attack);
    }
    ASSERT_TRUE(object == obj::o_BossChargeSideLeft || object == obj::o_BossChargeSideRight);
    EXPECT_EQ(Real(logic_, gv::scrollSpeedModifier), 0.25);
    BreakAllShells();
    EXPECT_NE(Real(controller_, gv::mState), 7);
    Step(kFrame);
    // The running charge went with its Destroy event: the scrolling is back.
    EXPECT_EQ(Count(obj::o_BossChargeSide), 0);
    EXPECT_EQ(Real(logic_, gv::scrollSpeedModifier), 1);
    EXPECT_EQ(Real(controller_, gv::mState), 7);
    EXPECT_EQ(Real(controller_, gv::mSequenceIndex), 0);
    EXPECT_EQ(Real(controller_, gv::mWaitDuration), 0);
    EXPECT_EQ(Count(obj::o_BossHead), 1);  // the head does not count
    const std::vector<Seen> defeat = Run(4, 40);
    ASSERT_EQ(defeat.size(), 4u);
    const int rowSeven[] = {obj::o_BossPauseWorld, obj::o_BossCamPanToTail, obj::o_BossNodeDeath,
                            obj::o_BossGoToEnding};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(defeat[i].object, rowSeven[i]);
        EXPECT_EQ(defeat[i].frame, int(1 + 2 * i));
    }
    for (int i = 0; i < 40; ++i) {
        Step(kFrame);
        ASSERT_EQ(RunningAttack(&object), nullptr);
    }
    EXPECT_EQ(Real(controller_, gv::mState), 7);
}

TEST_F(BossControllerTest, ShellsBrokenDuringAPauseCountOnlyWhenThePauseIsOver)
{
    std::vector<Seen> seen = Run(6);
    ASSERT_EQ(seen.size(), 6u);
    Step(kFrame);
    Step(kFrame);  // the row is finished and the pause drawn
    ASSERT_GT(Real(controller_, gv::mWaitDuration), 0);
    BreakAllShells();
    int object = -1;
    while (Real(controller_, gv::mWaitDuration) > 0) {
        Step(kFrame);
        EXPECT_NE(Real(controller_, gv::mState), 7);
    }
    // The step after the pause makes the next pattern's first object and
    // takes it away again at once.
    Step(kFrame);
    EXPECT_EQ(Real(controller_, gv::mState), 7);
    EXPECT_EQ(RunningAttack(&object), nullptr);
    Step(kFrame);
    EXPECT_NE(RunningAttack(&object), nullptr);
    EXPECT_EQ(object, obj::o_BossPauseWorld);
}

// Left to itself (20 steps a second), every attack ends by itself and the
// controller goes through the same order.
TEST_F(BossControllerTest, AttacksEndByThemselvesAndTheFightMovesOn)
{
    std::vector<int> seen;
    int previous = -1;
    for (int frame = 0; frame < 4000 && seen.size() < 16; ++frame) {
        Step(0.05);
        int object = -1;
        RunningAttack(&object);
        if (object != -1 && object != previous)
            seen.push_back(object);
        previous = object;
    }
    ASSERT_EQ(seen.size(), 16u);
    const int opening[] = {obj::o_BossFirstEntrance01,         obj::o_BossFirstEntrance02, obj::o_BossFirstCharge01,
                           obj::o_BossFirstCharge02,           obj::o_BossBottomCenterAppearance,
                           obj::o_BossChargeStraight};
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(seen[i], opening[i]) << i;
    for (size_t i = 6; i < seen.size(); i += 2) {
        SCOPED_TRACE(i);
        const bool side = Expected(i / 2) == Pair::Side;
        EXPECT_EQ(seen[i] == obj::o_BossLeftAppearance || seen[i] == obj::o_BossRightAppearance, side);
        EXPECT_EQ(seen[i + 1] == obj::o_BossChargeSideLeft || seen[i + 1] == obj::o_BossChargeSideRight, side);
    }
    EXPECT_EQ(Real(logic_, gv::scrollSpeedModifier), Count(obj::o_BossChargeSide) > 0 ? 0.25 : 1);
}

class BossSpawnerTest : public BossStage {};

TEST_F(BossSpawnerTest, RaisesTheBossAfterThreeSecondsOfGameTime)
{
    game::SetGlobal(gv::topOffset, 12);
    CInstance* spawner = Create(obj::o_BossSpawner);
    for (double dt : {1.0, 1.0, 0.0, 1.0}) {
        Step(dt);
        ASSERT_EQ(Count(obj::o_Boss), 0);
    }
    EXPECT_EQ(Real(spawner, gv::mElapsed), 3);
    Step(0.001);
    ASSERT_EQ(Count(obj::o_Boss), 1);
    EXPECT_EQ(Count(obj::o_BossSpawner), 0);
    EXPECT_EQ(Count(obj::o_BossPlatformSpawner), 1);
    EXPECT_EQ(Count(obj::o_BossController), 1);
    CInstance* body = First(obj::o_Boss);
    EXPECT_EQ(X(body), 284.5);  // the centre of the 569-pixel view
    EXPECT_EQ(Y(body), float(Bottom() + 50));
    EXPECT_EQ(game::Get(body, bv::depth).Real(), game::Get(player_, bv::depth).Real() - 2);
}

TEST_F(BossSpawnerTest, OutsideThePlayRoomTheBodyComesWithoutAController)
{
    GoTo(rm::temp);
    // That room makes its own player.
    ASSERT_EQ(Count(obj::o_Player), 1);
    StandIn(First(obj::o_Player));
    Create(obj::o_BossSpawner);
    Step(3.5);
    EXPECT_EQ(Count(obj::o_Boss), 1);
    EXPECT_EQ(Count(obj::o_BossController), 0);
}

}  // namespace
}  // namespace boss_test
