// Joints read and changed through their value codes, in the units scripts
// see, and the record table's ids and deletion.

#include <gtest/gtest.h>

#include <box2d/b2_body.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_distance_joint.h>
#include <box2d/b2_revolute_joint.h>

#include <limits>

#include "runner/physics/PhysicsJoint.h"
#include "runner/physics/PhysicsWorldClass.h"

namespace {

class PhysicsJointTest : public ::testing::Test {
protected:
    // Makes a body at (x, y) in metres with one circle fixture of radius 0.25 and density 1, so a
    // dynamic body gets mass from its fixture. Joints in these tests are made between such bodies.
    b2Body* Body(float x, float y, b2BodyType type = b2_dynamicBody)
    {
        b2BodyDef def;
        def.type = type;
        def.position.Set(x, y);
        b2Body* body = world_.World()->CreateBody(&def);
        b2CircleShape shape;
        shape.m_radius = 0.25f;
        body->CreateFixture(&shape, 1.0f);
        return body;
    }

    // The first argument is the scale, 0.1 metres per pixel, and the second is the update speed.
    // The length and limit values below are traced through that scale.
    CPhysicsWorld world_{0.1f, 60};
};

TEST_F(PhysicsJointTest, ADistanceJointReadsAndSetsItsLengthInPixels)
{
    b2DistanceJointDef def;
    def.Initialize(Body(0, 0), Body(10, 0), b2Vec2(0, 0), b2Vec2(10, 0));
    CPhysicsJoint* joint = PhysicsJoint_Create(&world_, def, PHYSICS_JOINT_DISTANCE);
    ASSERT_NE(joint, nullptr);
    // The anchors are 10 metres apart, and code 15 reads the length in pixels: 10 / 0.1 = 100.
    EXPECT_FLOAT_EQ(float(PhysicsJoint_GetValue(joint, 15, 0.1f)), 100.0f);
    PhysicsJoint_SetValue(joint, 15, 50.0, 0.1f);
    // The 50 pixels set above reach the library as 50 * 0.1 = 5 metres.
    EXPECT_FLOAT_EQ(static_cast<b2DistanceJoint*>(joint->joint)->GetLength(), 5.0f);
    // A distance joint has no motor: it reads 0 and is not changed.
    PhysicsJoint_SetValue(joint, 7, 3.0, 0.1f);
    EXPECT_EQ(PhysicsJoint_GetValue(joint, 7, 0.1f), 0.0);
    // Frequency and damping ratio read back as they were set.
    PhysicsJoint_SetValue(joint, 18, 4.0, 0.1f);
    PhysicsJoint_SetValue(joint, 17, 0.5, 0.1f);
    EXPECT_EQ(PhysicsJoint_GetValue(joint, 18, 0.1f), 4.0);
    EXPECT_EQ(PhysicsJoint_GetValue(joint, 17, 0.1f), 0.5);
    // The library joint holds a stiffness rather than a frequency. A stiffness above 0 shows that
    // the frequency of 4 reached the library joint.
    EXPECT_GT(static_cast<b2DistanceJoint*>(joint->joint)->GetStiffness(), 0.0f);
    EXPECT_TRUE(PhysicsJoint_Delete(joint->id));
}

TEST_F(PhysicsJointTest, RevoluteLimitsAreDegreesAndKeepTheOtherLimit)
{
    b2RevoluteJointDef def;
    // Body A is static and body B is dynamic. The anchor at the origin is where the hinge turns.
    def.Initialize(Body(0, 0, b2_staticBody), Body(1, 0), b2Vec2(0, 0));
    // The library limits are in radians: -0.5 lower and 1.0 upper.
    def.lowerAngle = -0.5f;
    def.upperAngle = 1.0f;
    CPhysicsJoint* joint = PhysicsJoint_Create(&world_, def, PHYSICS_JOINT_REVOLUTE);
    ASSERT_NE(joint, nullptr);
    PhysicsJoint_SetValue(joint, 19, 30.0, 0.1f);
    // The lower limit is set as 30 degrees, about 0.5236 radians. It reads back in degrees, within
    // the rounding of a float.
    EXPECT_NEAR(PhysicsJoint_GetValue(joint, 19, 0.1f), 30.0, 1e-4);
    // Changing the lower limit leaves the upper one at 1.0 radian, as it was.
    EXPECT_FLOAT_EQ(static_cast<b2RevoluteJoint*>(joint->joint)->GetUpperLimit(), 1.0f);
    // A lower limit above the upper one is not handed to the library.
    PhysicsJoint_SetValue(joint, 19, 90.0, 0.1f);
    // 90 degrees is about 1.571 radians, above the upper limit of 1.0, so the lower limit stays at
    // 30.
    EXPECT_NEAR(PhysicsJoint_GetValue(joint, 19, 0.1f), 30.0, 1e-4);
    PhysicsJoint_SetValue(joint, 21, 1.0, 0.1f);
    EXPECT_EQ(PhysicsJoint_GetValue(joint, 21, 0.1f), 1.0);
    PhysicsJoint_SetValue(joint, 7, std::numeric_limits<double>::quiet_NaN(), 0.1f);
    // A NaN given to code 7 leaves it reading 0.
    EXPECT_EQ(PhysicsJoint_GetValue(joint, 7, 0.1f), 0.0);
    EXPECT_TRUE(PhysicsJoint_Delete(joint->id));
}

TEST_F(PhysicsJointTest, IdsCountOnAndRemovingABodyTakesItsJointRecords)
{
    b2Body* a = Body(0, 0);
    b2Body* b = Body(1, 0);
    b2DistanceJointDef def;
    def.Initialize(a, b, b2Vec2(0, 0), b2Vec2(1, 0));
    CPhysicsJoint* first = PhysicsJoint_Create(&world_, def, PHYSICS_JOINT_DISTANCE);
    ASSERT_NE(first, nullptr);
    const int32_t firstId = first->id;
    EXPECT_TRUE(PhysicsJoint_Delete(firstId));
    // The second delete finds no record for the id and returns false.
    EXPECT_FALSE(PhysicsJoint_Delete(firstId));
    CPhysicsJoint* second = PhysicsJoint_Create(&world_, def, PHYSICS_JOINT_DISTANCE);
    ASSERT_NE(second, nullptr);
    // A deleted id is not reused: the next joint takes the first id plus 1.
    EXPECT_EQ(second->id, firstId + 1);
    const int32_t secondId = second->id;
    PhysicsJoint_DeleteAttached(a);
    EXPECT_EQ(PhysicsJoint_Find(secondId), nullptr);
    // Removing the joints attached to body a drops both the record and the library joint.
    EXPECT_EQ(world_.World()->GetJointCount(), 0);
    // The same body on both sides is refused before the library sees it.
    def.bodyB = a;
    // The def still names a as body A, so now both sides are the same body.
    EXPECT_EQ(PhysicsJoint_Create(&world_, def, PHYSICS_JOINT_DISTANCE), nullptr);
}

}  // namespace
