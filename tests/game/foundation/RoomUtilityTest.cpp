// Room change, destroying by target, and creation after a delay.
#include <gmock/gmock.h>

#include "game/GameVariables.h"
#include "runner/object/CommandInstance.h"
#include "runner/object/VariableAccess.h"
#include "tests/game/foundation/CompatGame.h"

namespace {

using namespace compat_test;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr double kTarget = 5;  // o_target
constexpr double kOther = 6;   // o_other

std::string Tag(const char* what, double id) { return std::string(what) + " " + std::to_string(int32_t(id)); }

TEST_F(CompatGame, DestroySelfDestroysEveryTargetInArgumentOrder)
{
    const double a = Number("instance_create", {N(0), N(0), N(kTarget)});
    const double b = Number("instance_create", {N(0), N(0), N(kTarget)});
    const double c = Number("instance_create", {N(0), N(0), N(kOther)});

    EXPECT_EQ(Number("destroy_self"), 0);
    EXPECT_THAT(Log(), IsEmpty());

    // An instance id, then an object with all its instances.
    EXPECT_EQ(Number("destroy_self", {N(c), N(kTarget)}), 0);
    ASSERT_EQ(Log().size(), 3u);
    EXPECT_EQ(Log()[0], Tag("destroy", c));
    EXPECT_THAT((std::vector<std::string>{Log()[1], Log()[2]}),
                ::testing::UnorderedElementsAre(Tag("destroy", a), Tag("destroy", b)));
    EXPECT_EQ(Command_InstanceNumber(int32_t(kTarget)), 0);
    EXPECT_EQ(Command_InstanceNumber(int32_t(kOther)), 0);
}

TEST_F(CompatGame, DestroySelfOfNoInstanceDoesNothing)
{
    const double a = Number("instance_create", {N(0), N(0), N(kTarget)});
    EXPECT_EQ(Number("destroy_self", {N(kOther), N(-4), N(999999)}), 0);
    EXPECT_THAT(Log(), IsEmpty());
    EXPECT_NE(Instance_FindById(int32_t(a)), nullptr);
}

TEST_F(CompatGame, InstanceCreateDelayedArmsADelayObjectAtTheOrigin)
{
    const int32_t before = Command_InstanceNumber(int32_t(kTarget));
    EXPECT_EQ(Number("instance_create_delayed", {N(40), N(50), N(kTarget), N(0.75)}), 0);
    EXPECT_EQ(Command_InstanceNumber(int32_t(kTarget)), before);
    ASSERT_EQ(Command_InstanceNumber(0), 1);
    CInstance* delay = Command_InstanceNearest(0, 0, 0);
    ASSERT_NE(delay, nullptr);
    EXPECT_EQ(delay->x, 0.0f);
    EXPECT_EQ(delay->y, 0.0f);
    auto read = [delay](const CodeVariableRef& ref) { return game::Get(delay, ref); };
    EXPECT_EQ(read(gv::mDuration).Real(), 0.75);
    EXPECT_EQ(read(gv::mOnFinishCallback).Real(), 503);
    game::Value params = read(gv::mParams);
    EXPECT_THAT(Numbers(params), ElementsAre(40, 50, kTarget));
}

TEST_F(CompatGame, ToRoomAsksForTheRoomAtTheEndOfTheStep)
{
    EXPECT_EQ(Run_RoomChangeCode, -1);
    EXPECT_EQ(Number("to_room", {N(0)}), 0);
    EXPECT_EQ(Run_RoomChangeCode, 0);
}

}  // namespace
