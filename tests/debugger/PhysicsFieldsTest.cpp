// The instance record's 18 physics fields: what the physics built-in
// variables read from the instance's body, and zeros without one.
#include <gtest/gtest.h>

#include <box2d/b2_body.h>

#include <cstring>
#include <vector>

#include "runner/debugger/DebuggerGather.h"
#include "runner/debugger/DebuggerWire.h"
#include "runner/object/Instance.h"
#include "runner/physics/PhysicsObject.h"
#include "runner/physics/PhysicsWorldClass.h"
#include "vm/VmTestSupport.h"

namespace {

// The 18 fields as words (floats keep their bits) from an instance record:
// they follow 44 words and the alarms.
std::vector<uint32_t> PhysicsWords(CInstance* instance)
{
    DebugWriter out;
    Debug_WriteInstance(out, instance);
    const size_t at = 4 * (44 + size_t(INSTANCE_ALARM_COUNT));
    std::vector<uint32_t> words(18);
    if (out.Bytes().size() < at + 72)
        return {};
    std::memcpy(words.data(), out.Bytes().data() + at, 72);
    return words;
}

float AsFloat(uint32_t word)
{
    float value;
    std::memcpy(&value, &word, 4);
    return value;
}

class PhysicsFieldsTest : public vm_test::VmTest {};

TEST_F(PhysicsFieldsTest, TheFieldsReadTheBodyAndAreZeroWithoutOne)
{
    CPhysicsWorld world(0.1f, 60);
    auto* bodied = new CInstance(0.0f, 0.0f, 100001, -1, false);
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.bullet = true;
    def.fixedRotation = true;
    def.angularVelocity = 3.14159265f;
    def.userData.pointer = reinterpret_cast<uintptr_t>(bodied);
    bodied->physicsObject = new CPhysicsObject(&world, world.World()->CreateBody(&def), -1, 0.0f, 0.0f);
    auto* plain = new CInstance(0.0f, 0.0f, 100002, -1, false);

    const std::vector<uint32_t> with = PhysicsWords(bodied);
    ASSERT_EQ(with.size(), 18u);
    EXPECT_EQ(with[0], 1u);                     // phy_active
    EXPECT_EQ(with[1], 1u);                     // phy_fixed_rotation
    EXPECT_NEAR(AsFloat(with[2]), 180.0f, 0.01f);  // phy_angular_velocity, in degrees
    EXPECT_EQ(with[10], 1u);                    // phy_bullet
    EXPECT_EQ(with[13], 1u);                    // phy_dynamic
    EXPECT_EQ(with[14], 0u);                    // phy_kinematic
    EXPECT_EQ(with[7], 0u);  // phy_position_x: scaled, and no room holds a world
    EXPECT_EQ(PhysicsWords(plain), std::vector<uint32_t>(18, 0u));
    delete plain;
    delete bodied;
}

}  // namespace
