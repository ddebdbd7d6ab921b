// The boss platform spawner on the built game in the play room, its step
// run with the scroll and the frame time the test sets: the band in
// thirds and each layout's band, the fall-back to the full band after a
// little over 3 s, a platform per 55.11 pixels of scroll with the first in the
// first scrolled step and never two in one step, a quarter of them spiked,
// the layout clock on game time, and bullet spawners only on the final
// boss under the caps the side charges set.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "game/bosses/BossPlatformSpawner.h"
#include "runner/object/InstanceList.h"
#include "tests/game/bosses/FixedStepGame.h"

// The game built-ins the fixture and tests call or read, reached below through bi:: and bv::.
GAME_BUILTIN(random_set_seed)
GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(instance_find)
GAME_BUILTIN_VARIABLE(id)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

namespace boss_test {
namespace {

// Each test starts in the play room with a seeded generator, none of the boss's platforms, no
// scroll and no game time. It sets the scroll with Scroll and the frame time through dt itself
// before it calls Step.
class BossPlatformSpawnerTest : public FixedStepGame {
protected:
    void SetUp() override
    {
        PlayingGame::SetUp();
        StartFixed();
        GoTo(rm::game);
        // A fixed seed, so whatever the spawner draws at random comes out the same in every run.
        game::Call(bi::random_set_seed, nullptr, nullptr, {43});
        // The room's own run controller: the scroll the game reads is the
        // first one's. The floor its opening lays is not the boss's.
        logic_ = First(obj::o_GameLogic);
        ASSERT_NE(logic_, nullptr);
        // Cleared before the spawner exists, so Platforms() counts only what the spawner makes.
        ClearPlatforms();
        // The first platform's expected height, 12 + 320 + 20 = 352, takes this offset as its
        // first term.
        game::Set(logic_, gv::topOffset, 12);
        Scroll(0);
        spawner_ = Create(obj::o_BossPlatformSpawner);
        // Set after the spawner is made: with dt 0, no layout clock moves until a test gives the
        // game time.
        game::SetGlobal(gv::dt, 0);
    }

    // The spawner reads the scroll from this instance's dY. The tests scroll with negative values,
    // one platform interval being -55.11.
    void Scroll(double dY) { game::Set(logic_, gv::dY, dY); }

    // Both kinds are counted, since each platform the spawner makes is one or the other.
    static int Platforms() { return Count(obj::o_Platform) + Count(obj::o_SpikePlatform); }

    // One step of the spawner; the platforms it made.
    int Step()
    {
        // Only the spawner's own step event runs, not a whole frame, so the difference counts
        // nothing but what it made.
        const int before = Platforms();
        kwl_Object_o_BossPlatformSpawner_Step_0(spawner_, spawner_);
        return Platforms() - before;
    }

    void ClearPlatforms()
    {
        // Bullet spawners go too: they ride platforms, and each bullet case starts with none.
        for (const int object : {obj::o_Platform, obj::o_SpikePlatform, obj::o_BulletSpawner})
            if (Exists(object))
                game::Call(bi::instance_destroy, nullptr, nullptr, {object});
    }

    std::vector<CInstance*> Fresh();

    CInstance* logic_ = nullptr;
    CInstance* spawner_ = nullptr;
    // Ids that Fresh has already returned. insert reports a new id only once, so no platform is
    // handed back twice.
    std::set<int32_t> seen_;
};

// mSections is read as a flat index row * 32000 + column. Rows 0, 1 and 2 are the left, middle and
// right thirds of the band from -79 to 79; column 0 is the low bound and column 1 the high one.
// With a third of 52.667, the middle row spans -26.333 to 26.333.
TEST_F(BossPlatformSpawnerTest, BandInThirdsAndTheCreatedState)
{
    const double third = 158.0 / 3;
    const struct {
        int row;
        int column;
        double bound;
    } cases[] = {{0, 0, -79}, {0, 1, -79 + third}, {1, 0, -79 + third}, {1, 1, 79 - third}, {2, 0, 79 - third}, {2, 1, 79}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(game::Get(spawner_, gv::mSections, c.row * 32000 + c.column).Real(), c.bound)
            << c.row << "," << c.column;
    // The created layout is 6, the one the fall-back test shows it returning to.
    EXPECT_EQ(Real(spawner_, gv::mState), 6);
    EXPECT_EQ(Real(spawner_, gv::mTargetState), -4);
    EXPECT_EQ(Real(logic_, gv::initialScrollSpeedModifier), 0.5);
    // Either side may come first.
    const double side = Real(spawner_, gv::mSpawnAltState);
    EXPECT_TRUE(side == 0 || side == 1) << side;
}

TEST_F(BossPlatformSpawnerTest, FirstPlatformInTheFirstScrolledStepThenOneAStep)
{
    EXPECT_EQ(Step(), 0) << "no scroll, no platform";
    Scroll(-0.06);
    // The spawner starts with 0.999 of an interval counted: 0.999 * 55.11 = 55.055, and 0.06 more
    // reaches 55.115, past 55.11.
    EXPECT_EQ(Step(), 1) << "0.999 of the interval is scrolled before the first step";
    CInstance* made = First(Exists(obj::o_Platform) ? obj::o_Platform : obj::o_SpikePlatform);
    ASSERT_NE(made, nullptr);
    // 352 = topOffset 12 + view height 320 + spawn buffer 20.
    EXPECT_EQ(Real(made, bv::y), 12 + 320 + 20) << "below the view by the spawn buffer";
    // A scroll of nine intervals in one step still makes one platform a
    // step; the rest comes in the steps after, without scrolling.
    Scroll(-9 * 55.11);
    // After the first platform, 0.005 is left. Nine intervals bring it to 495.995, so this step
    // makes one and leaves 440.885: eight intervals and 0.005, made over eight of the next twelve
    // steps at one a step.
    int made_after = 0;
    EXPECT_EQ(Step(), 1);
    Scroll(0);
    for (int i = 0; i < 12; ++i) {
        const int now = Step();
        EXPECT_LE(now, 1);
        made_after += now;
    }
    EXPECT_EQ(made_after, 8);
    // All scroll counted in, ten intervals counted out: the 0.005 left over.
    EXPECT_NEAR(Real(spawner_, gv::mDistElapsed), 0.999 * 55.11 + 0.06 + 9 * 55.11 - 10 * 55.11, 1e-9);
}

TEST_F(BossPlatformSpawnerTest, AQuarterOfThePlatformsAreSpiked)
{
    // Exactly one interval a step, so every step makes one platform and 400 steps give 400
    // platforms.
    Scroll(-55.11);
    int spiked = 0;
    constexpr int kPlatforms = 400;
    for (int i = 0; i < kPlatforms; ++i) {
        const int before = Count(obj::o_SpikePlatform);
        ASSERT_EQ(Step(), 1);
        spiked += Count(obj::o_SpikePlatform) - before;
        // Cleared every 50 steps, so no more than 50 platforms stand at once; spikes are counted
        // per step, so clearing loses none.
        if (i % 50 == 49)
            ClearPlatforms();
    }
    // A quarter of 400 is 100; the bounds 80 and 120 leave room for the draw.
    EXPECT_GT(spiked, kPlatforms * 0.2);
    EXPECT_LT(spiked, kPlatforms * 0.3);
}

TEST_F(BossPlatformSpawnerTest, LayoutSwitchesWhenSeenAndItsClockRunsOnGameTime)
{
    // What a layout request leaves on the spawner.
    game::Set(spawner_, gv::mTargetState, 3);
    // mTargetState together with mInnerState 2 is how a request reaches the spawner, which acts on
    // it in its next step.
    game::Set(spawner_, gv::mInnerState, 2);
    game::SetGlobal(gv::dt, 0.5);
    Step();
    EXPECT_EQ(Real(spawner_, gv::mState), 3) << "switched in the step it was seen";
    EXPECT_EQ(Real(spawner_, gv::mInnerState), 0);
    Step();
    EXPECT_EQ(Real(spawner_, gv::mInnerState), 1);
    // The switch step sets mInnerState 0 and runs no clock; the next step sets 1 and adds dt 0.5.
    EXPECT_EQ(Real(spawner_, gv::mElapsed), 0.5) << "the clock starts in the step after the switch";
    game::SetGlobal(gv::dt, 0);
    for (int i = 0; i < 10; ++i)
        Step();
    EXPECT_EQ(Real(spawner_, gv::mElapsed), 0.5) << "a paused game holds the layout";
    EXPECT_EQ(Real(spawner_, gv::mState), 3);
    // A request for the layout in force restarts its clock.
    game::Set(spawner_, gv::mTargetState, 3);
    // Re-requesting the layout in force goes through the same switch, so the clock counts only the
    // step after it: 0.25, not 0.75.
    game::Set(spawner_, gv::mInnerState, 2);
    game::SetGlobal(gv::dt, 0.25);
    Step();
    Step();
    EXPECT_EQ(Real(spawner_, gv::mElapsed), 0.25);
}

// Expected peaks: none off the final boss, and two with no controller. With a controller, the peak
// follows the side charges and the controller's mState row; rows 5 and 6 allow none here.
TEST_F(BossPlatformSpawnerTest, BulletSpawnersOnlyOnTheFinalBossUnderTheirCaps)
{
    const struct {
        bool finalBoss;
        bool controller;
        double sideAttacks;
        double row;
        int cap;
    } cases[] = {
        {false, true, 3, 2, 0}, {true, false, 0, 0, 2}, {true, true, 0, 2, 0},
        {true, true, 1, 2, 1},  {true, true, 2, 4, 2},  {true, true, 2, 5, 0},
        {true, true, 4, 6, 0},
    };
    // One interval a step, so each of the 120 steps makes exactly one platform a bullet spawner
    // may sit on.
    Scroll(-55.11);
    for (const auto& c : cases) {
        ClearPlatforms();
        // A controller left from an earlier case would set the caps in this one.
        if (Exists(obj::o_BossController))
            game::Call(bi::instance_destroy, nullptr, nullptr, {obj::o_BossController});
        game::SetGlobal(gv::isFinalBoss, c.finalBoss);
        if (c.controller) {
            CInstance* controller = Create(obj::o_BossController);
            game::Set(controller, gv::mBossSideAttackCount, c.sideAttacks);
            game::Set(controller, gv::mState, c.row);
        }
        int most = 0;
        for (int i = 0; i < 120; ++i) {
            ASSERT_EQ(Step(), 1);
            // The cap checked is the largest number standing at once, not how many were made.
            most = std::max(most, Count(obj::o_BulletSpawner));
        }
        EXPECT_EQ(most, c.cap) << "final " << c.finalBoss << ", side charges " << c.sideAttacks << ", row " << c.row;
        if (c.cap > 0) {
            CInstance* spawner = First(obj::o_BulletSpawner);
            // mPlatform holds the id of the platform the bullet spawner rides; it must name a live
            // instance.
            const int32_t platform = game::Get(spawner, gv::mPlatform).Int();
            EXPECT_NE(Instance_FindById(platform), nullptr) << "it rides a platform";
        }
    }
}

// The platforms made since the last call, by id.
std::vector<CInstance*> BossPlatformSpawnerTest::Fresh()
{
    // Walks each kind by instance_find index up to instance_number, keeping only ids that seen_
    // has not had.
    std::vector<CInstance*> fresh;
    for (const int object : {obj::o_Platform, obj::o_SpikePlatform}) {
        const int count = Count(object);
        for (int i = 0; i < count; ++i) {
            const int32_t platform = game::Call(bi::instance_find, nullptr, nullptr, {object, i}).Int();
            if (seen_.insert(platform).second)
                fresh.push_back(Instance_FindById(platform));
        }
    }
    return fresh;
}

// A platform's x is taken as its left edge and platformWidth as its width. It lies in the band
// when x - centre >= low and x - centre + width <= high, each within 1e-4.
TEST_F(BossPlatformSpawnerTest, EachLayoutKeepsItsPlatformsInItsBand)
{
    const double third = 158.0 / 3;
    // Offsets are measured from the view centre the game's script answers.
    const double centre = game::CallScript(scr::get_screencenter_x, nullptr, nullptr).Real();
    const struct {
        int layout;
        double low;
        double high;
        bool middleFree;
    } cases[] = {{0, -79, 79, true},          {1, -79, 79, true},         {2, -79, 79 - third, false},
                 {3, -79 + third, 79, false}, {4, -79, -79 + third, true}, {5, 79 - third, 79, true},
                 {6, -79, 79, false}};
    Scroll(-55.11);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        // The script requests the layout; the spawner takes it in the case's first Step.
        game::CallScript(scr::set_boss_platform_state, nullptr, nullptr, {c.layout});
        // Marks the platforms left from earlier cases as seen, so only this case's are checked.
        Fresh();
        int left = 0;
        int right = 0;
        int previousSide = -1;
        for (int i = 0; i < 40; ++i) {
            ASSERT_EQ(Step(), 1);
            for (CInstance* platform : Fresh()) {
                const double offset = Real(platform, bv::x) - centre;
                const game::Value measured = game::Get(platform, gv::platformWidth);
                // A platform with no platformWidth set is checked by its x alone.
                const double width = measured.IsUndefined() ? 0 : measured.Real();
                EXPECT_GE(offset, c.low - 1e-4);
                EXPECT_LE(offset + width, c.high + 1e-4);
                if (c.middleFree) {
                    // Middle free: each platform ends by the start of the middle third or starts
                    // at its end, so none reaches into -26.333 to 26.333.
                    EXPECT_TRUE(offset + width <= -79 + third + 1e-4 || offset >= 79 - third - 1e-4) << offset;
                }
                const int side = offset < 0 ? 0 : 1;
                (side == 0 ? left : right) += 1;
                // Layout 1 must alternate between left and right from one platform to the next.
                if (c.layout == 1 && previousSide >= 0) {
                    EXPECT_NE(side, previousSide) << "the outer thirds in turn";
                }
                previousSide = side;
            }
        }
        // Layouts spanning both sides must use both within 40 platforms.
        if (c.layout == 0 || c.layout == 1 || c.layout == 6) {
            EXPECT_GT(left, 0);
            EXPECT_GT(right, 0);
        }
        ClearPlatforms();
    }
}

TEST_F(BossPlatformSpawnerTest, LayoutFallsBackToTheFullBandAfterALittleOverThreeSeconds)
{
    // Clock at 0.25 a step: the first Step switches and runs no clock, and the next twelve bring
    // it to 3.0, still held. The thirteenth makes 3.25, past 3, and layout 6 returns with
    // mInnerState 0.
    game::CallScript(scr::set_boss_platform_state, nullptr, nullptr, {4});
    game::SetGlobal(gv::dt, 0.25);
    Step();
    ASSERT_EQ(Real(spawner_, gv::mState), 4);
    for (int i = 0; i < 12; ++i) {
        Step();
        ASSERT_EQ(Real(spawner_, gv::mState), 4) << "held through 3 s";
    }
    Step();
    EXPECT_EQ(Real(spawner_, gv::mState), 6) << "back in the step its clock passed 3 s";
    EXPECT_EQ(Real(spawner_, gv::mInnerState), 0);
}

}  // namespace
}  // namespace boss_test
