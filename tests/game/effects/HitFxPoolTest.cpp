// The pool of hit sparks on the built game: twenty sparks handed out in
// ring order with nothing made on the way, a miss logged and answered with
// noone, a spark's quarter second of game time with its flash position,
// its tweens gone whenever it is parked or taken again, its surface gone
// with the room, and its place in the drawing order. The cases that read
// neither pixels nor the surfaces the sparks make as they draw step undrawn.
#include <gtest/gtest.h>

#include <string>

#include "game/effects/HitFxPool.h"
#include "game/tween/TweenStore.h"
#include "runner/object/InstanceList.h"
#include "tests/game/common/UndrawnFrames.h"
#include "tests/game/effects/EffectRoom.h"

GAME_BUILTIN(instance_deactivate_object)
GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(surface_exists)
GAME_BUILTIN_VARIABLE(depth)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

namespace hitfx_test {
namespace {

constexpr double kNoone = -4;
constexpr double kNoFlash = -100000;

class HitFxPoolTest : public effect_room::EffectRoom {
protected:
    void SetUp() override
    {
        EffectRoom::SetUp();
        pool_ = Put(obj::o_HitFxPool, 0, 0);
        ASSERT_NE(pool_, nullptr);
        Frame();  // the room runs a step before the first hit
    }

    double HandOut(double scale, double px, double py)
    {
        return game::Run(kwl_Script_get_hitfx_from_pool, nullptr, nullptr, {scale, px, py}).Real();
    }

    double Slot(int i) const { return game::Get(pool_, gv::mFx, i).Real(); }
    static double Flash(const CodeVariableRef& axis) { return game::GetOf(obj::o_GlobalVars, axis).Real(); }

    CInstance* pool_ = nullptr;
};

TEST_F(HitFxPoolTest, TwentySparksGoOutInRingOrderAndAMissIsLoggedWithoutMakingAnything)
{
    EXPECT_EQ(Count(obj::o_HitFx), 0) << "all parked";
    // The first hand-out of the game also makes the shared tweener. After
    // it, an instance made before and one after the hand-outs have
    // consecutive ids only when nothing was made in between.
    ASSERT_EQ(HandOut(0.5, 100, 100), Slot(0));
    const double before = Id(Put(obj::o_Shadow, 0, 0));
    for (int i = 1; i < 20; ++i) {
        const double fx = HandOut(0.5, 100 + i, 100);
        ASSERT_EQ(fx, Slot(i));
        CInstance* spark = Instance_FindById(int32_t(fx));
        EXPECT_EQ(Real(spark, bv::x), 100 + i);
        EXPECT_EQ(Real(spark, bv::y), 90) << "10 above the hit";
    }
    EXPECT_EQ(Count(obj::o_HitFx), 20);
    testing::internal::CaptureStdout();
    EXPECT_EQ(HandOut(0.5, 0, 0), kNoone);
    EXPECT_NE(testing::internal::GetCapturedStdout().find(">>>>>ERROR: Out of hit fx"), std::string::npos);
    EXPECT_EQ(Real(pool_, gv::mActiveIndex), 0) << "a full ring leaves the cursor where it was";
    EXPECT_EQ(Id(Put(obj::o_Shadow, 0, 0)), before + 1);
    EXPECT_EQ(Run_Running, 1);

    // Each spark makes its surface at its first draw and keeps it.
    Frame();
    std::vector<double> surfaces;
    for (int i = 0; i < 20; ++i) {
        const double surface = game::GetOf(int32_t(Slot(i)), gv::mSurface).Real();
        EXPECT_TRUE(game::Call(bi::surface_exists, nullptr, nullptr, {surface}).Bool());
        surfaces.push_back(surface);
    }
    Frames(30);
    ASSERT_EQ(Count(obj::o_HitFx), 0) << "all back after a quarter second";
    EXPECT_EQ(HandOut(1, 50, 50), Slot(0)) << "the ring goes on at slot 0";
    Frame();
    EXPECT_EQ(game::GetOf(int32_t(Slot(0)), gv::mSurface).Real(), surfaces[0]);
}

TEST_F(HitFxPoolTest, ASparkLastsAQuarterSecondOfGameTimeAndTheLastOneClearsTheFlash)
{
    const game_test::UndrawnFrames undrawn;
    HoldTime(0.1);
    const double first = HandOut(0.5, 200, 50);
    Frame();
    EXPECT_EQ(Flash(gv::flashPosX), 200);
    EXPECT_EQ(Flash(gv::flashPosY), 40);
    const double second = HandOut(0.5, 150, 70);
    Frame();
    EXPECT_TRUE(game::GetOf(int32_t(first), gv::mFading).Bool());
    EXPECT_EQ(Flash(gv::flashPosX), 150) << "the spark that stepped last";
    Frame();  // the first passes 0.25 s and parks; the second still shows
    EXPECT_FALSE(Exists(first));
    EXPECT_TRUE(Exists(second));
    EXPECT_EQ(Flash(gv::flashPosX), 150);
    // Paused, the second neither ages nor goes.
    game::SetGlobal(gv::dt, 0);
    Frames(10);
    EXPECT_TRUE(Exists(second));
    game::SetGlobal(gv::dt, 0.1);
    Frame();
    EXPECT_FALSE(Exists(second));
    EXPECT_EQ(Flash(gv::flashPosX), kNoFlash);
    EXPECT_EQ(Flash(gv::flashPosY), kNoFlash);
}

// A parked spark keeps no tween: the offsets' tweens (0.3 s) outlive it,
// and a deactivated target's tweens would wait to fight its next use.
TEST_F(HitFxPoolTest, ASparkParkedOrTakenAgainKeepsNoTweenOfItsEarlierUse)
{
    const game_test::UndrawnFrames undrawn;
    HoldTime(0.05);
    Frames(120);  // the room's own tweens have ended
    const int32_t idle = TweenStore_Count();
    const double fx = HandOut(0.5, 100, 100);
    EXPECT_EQ(TweenStore_Count(), idle + 7);
    Frames(7);
    ASSERT_FALSE(Exists(fx));
    EXPECT_EQ(TweenStore_Count(), idle);

    // Parked by someone else half way (as a paused world is), then taken
    // again when the ring comes round to it.
    const double taken = HandOut(0.5, 100, 100);
    Frame();
    game::Call(bi::instance_deactivate_object, nullptr, nullptr, {taken});
    double again = kNoone;
    for (int i = 0; i < 20 && again != taken; ++i)
        again = HandOut(0.5, 100, 100);
    ASSERT_EQ(again, taken);
    EXPECT_EQ(TweenStore_Count(), idle + 20 * 7);
}

// Leaving the room removes parked sparks without their Destroy event;
// their surfaces used to stay behind, twenty for every visit.
TEST_F(HitFxPoolTest, TheSparksSurfacesGoWithTheRoom)
{
    const double parked = HandOut(0.5, 100, 100);
    Frames(30);
    ASSERT_FALSE(Exists(parked));
    const double showing = HandOut(0.5, 120, 100);
    Frame();
    const game::Value surfaces[] = {game::Get(Instance_FindById(int32_t(parked)), gv::mSurface),
                                    game::GetOf(int32_t(showing), gv::mSurface)};
    for (const game::Value& surface : surfaces)
        ASSERT_TRUE(game::Call(bi::surface_exists, nullptr, nullptr, {surface}).Bool());
    GoTo(rm::halloffame);
    for (const game::Value& surface : surfaces)
        EXPECT_FALSE(game::Call(bi::surface_exists, nullptr, nullptr, {surface}).Bool());
}

TEST_F(HitFxPoolTest, ASparkSitsBeforeTheBossOrJustBehindThePlayerOrKeepsItsDepth)
{
    CInstance* player = First(obj::o_Player);
    ASSERT_NE(player, nullptr);
    game::Set(player, bv::depth, 30);
    game::SetGlobal(gv::bossLength, 2);
    struct Case {
        bool boss;
        bool player;
        double depth;  // -1: the spark's own, unchanged
    };
    const Case cases[] = {{false, true, 31}, {true, true, 40}, {true, false, 40}, {false, false, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "boss " << c.boss << ", player " << c.player);
        if (c.boss && !Exists(obj::o_Boss))
            game::Set(Put(obj::o_Boss, 100, 200), bv::depth, 50);
        if (!c.boss)
            game::Call(bi::instance_destroy, nullptr, nullptr, {obj::o_Boss});
        if (!c.player)
            game::Call(bi::instance_deactivate_object, nullptr, nullptr, {obj::o_Player});
        CInstance* next = Instance_FindById(int32_t(Slot(game::Get(pool_, gv::mActiveIndex).Int())));
        ASSERT_NE(next, nullptr);
        game::Set(next, bv::depth, 7);
        const double fx = HandOut(1, 100, 100);
        ASSERT_EQ(fx, Id(next));
        EXPECT_EQ(Real(next, bv::depth), c.depth < 0 ? 7 : c.depth);
    }
}

TEST_F(HitFxPoolTest, SpikesPointApartAsTheyShouldAndGrowToTheirScale)
{
    const game_test::UndrawnFrames undrawn;
    HoldTime(0.0125);
    for (double seed = 1; seed <= 20; ++seed) {
        Seed(seed);
        const double scale = seed <= 10 ? 1 : 0.5;
        const int32_t fx = int32_t(HandOut(scale, 100, 100));
        const auto angle = [fx](int i) { return game::GetOf(fx, gv::mAngle, i).Real(); };
        const double a0 = angle(0);
        EXPECT_TRUE((a0 >= -45 && a0 <= 45) || (a0 >= 135 && a0 <= 225)) << a0;
        const double apart = angle(1) - a0;
        EXPECT_TRUE((apart >= 15 && apart <= 25) || (apart >= -25 && apart <= -15)) << apart;
        EXPECT_GE(angle(2) - a0, 170);
        EXPECT_LE(angle(2) - a0, 190);
        Frames(13);  // the tweens of spikes 0 and 2 (0.15 s) and of the disc have ended
        const double size = scale * 1.2;
        EXPECT_GE(game::GetOf(fx, gv::mLength0).Real(), 58 * size);
        EXPECT_LE(game::GetOf(fx, gv::mLength0).Real(), 64 * size);
        EXPECT_GE(game::GetOf(fx, gv::mLength2).Real(), 58 * size);
        EXPECT_LE(game::GetOf(fx, gv::mLength2).Real(), 64 * size);
        EXPECT_EQ(game::GetOf(fx, gv::mRadius).Real(), 24 * scale);
        Frames(8);
        ASSERT_FALSE(Exists(fx));
    }
}

}  // namespace
}  // namespace hitfx_test
