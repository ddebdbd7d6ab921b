// Room change, destroying by target, and creation after a delay.
#include <gmock/gmock.h>

#include "runner/room/CommandInstance.h"
#include "runner/object/Instance.h"
#include "runner/object/InstanceList.h"
#include "runner/room/RoomTable.h"
#include "runner/run/RoomSwitch.h"
#include "tests/game/foundation/CompatGame.h"

namespace {

using namespace compat_test;
using ::testing::ElementsAre;

// Each destroyed o_compat_target leaves one o_DelayObj (object 0) behind:
// its destroy event ran.
TEST_F(CompatGame, DestroySelfDestroysEveryInstanceEachTargetNames)
{
    // Two targets and one parent. destroy_self with no arguments names nothing, so nothing is
    // destroyed and no o_DelayObj is left.
    const double a = Number("instance_create", {N(0), N(0), N(target_)});
    Number("instance_create", {N(0), N(0), N(target_)});
    const double c = Number("instance_create", {N(0), N(0), N(parent_)});

    EXPECT_EQ(Number("destroy_self"), 0);
    EXPECT_EQ(Command_InstanceNumber(0), 0);
    EXPECT_NE(Instance_FindById(int32_t(a)), nullptr);

    // An instance id, then an object with all its instances.
    EXPECT_EQ(Number("destroy_self", {N(c), N(target_)}), 0);
    // Naming c and target_ destroys the parent instance and both targets. Only the two targets
    // leave an o_DelayObj, so object 0 counts 2.
    EXPECT_EQ(Command_InstanceNumber(target_), 0);
    EXPECT_EQ(Command_InstanceNumber(parent_), 0);
    EXPECT_EQ(Command_InstanceNumber(0), 2);
}

TEST_F(CompatGame, DestroySelfOfNoInstanceDoesNothing)
{
    const double a = Number("instance_create", {N(0), N(0), N(target_)});
    // parent_ has no instance left, and -4 and 999999 match none either. Each is passed over, and
    // the target made above survives.
    EXPECT_EQ(Number("destroy_self", {N(parent_), N(-4), N(999999)}), 0);
    EXPECT_EQ(Command_InstanceNumber(0), 0);
    EXPECT_NE(Instance_FindById(int32_t(a)), nullptr);
}

TEST_F(CompatGame, InstanceCreateDelayedArmsADelayObjectAtTheOrigin)
{
    const int32_t delayObject = ObjectNamed("o_DelayObj");
    // o_DelayObj must be object 0, since these tests count it by that number.
    ASSERT_EQ(delayObject, 0);
    // The target itself is not made yet. A delay object at (0, 0) holds the position and object in
    // mParams and the seconds in mDuration.
    EXPECT_EQ(Number("instance_create_delayed", {N(40), N(50), N(target_), N(0.75)}), 0);
    EXPECT_EQ(Command_InstanceNumber(target_), 0);
    ASSERT_EQ(Command_InstanceNumber(delayObject), 1);
    CInstance* delay = Command_InstanceNearest(0, 0, delayObject);
    ASSERT_NE(delay, nullptr);
    EXPECT_EQ(delay->x, 0.0f);
    EXPECT_EQ(delay->y, 0.0f);
    EXPECT_EQ(game::Get(delay, gv::mDuration).Real(), 0.75);
    EXPECT_EQ(game::Get(delay, gv::mOnFinishCallback).Real(), 503);
    EXPECT_THAT(Numbers(game::Get(delay, gv::mParams)), ElementsAre(40, 50, target_));
}

TEST_F(CompatGame, ToRoomAsksForTheRoomAtTheEndOfTheStep)
{
    const double room = Builtin("asset_get_index", {"r_compat_test"});
    // Before the call no room change is pending. to_room only records the room number in
    // Run_RoomChangeCode, so the room is still the same when the check runs.
    EXPECT_EQ(Run_RoomChangeCode, -1);
    EXPECT_EQ(Number("to_room", {N(room)}), 0);
    EXPECT_EQ(Run_RoomChangeCode, int32_t(room));
}

}  // namespace
