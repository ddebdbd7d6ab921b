// An instance's body record: binding ids, removal, and the end of the
// world it belongs to.

#include <gtest/gtest.h>

#include <box2d/b2_body.h>
#include <box2d/b2_chain_shape.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_fixture.h>

#include "runner/object/Instance.h"
#include "runner/physics/PhysicsObject.h"
#include "runner/physics/PhysicsOverlap.h"
#include "runner/physics/PhysicsWorld.h"
#include "runner/physics/PhysicsWorldClass.h"

namespace {

// An instance outside any room with a dynamic body in `world`.
CInstance* InstanceWithBody(CPhysicsWorld* world)
{
    auto* instance = new CInstance(0.0f, 0.0f, 100001, -1, false);
    b2BodyDef def;
    def.type = b2_dynamicBody;
    // The body's user data holds the instance, which is how a world's end finds the instances
    // whose bodies it owns.
    def.userData.pointer = reinterpret_cast<uintptr_t>(instance);
    // The instance owns this object. Deleting the instance removes the body from the world, as the
    // first test checks at its end.
    instance->physicsObject = new CPhysicsObject(world, world->World()->CreateBody(&def), -1, 0.0f, 0.0f);
    return instance;
}

// Adds a circle of radius 1 and density 1 straight to the body. The fixture is bound only when it
// is passed to AddFixture.
b2Fixture* AddCircle(CPhysicsObject* object)
{
    b2CircleShape shape;
    shape.m_radius = 1.0f;
    return object->body->CreateFixture(&shape, 1.0f);
}

TEST(PhysicsObject, BindingIdsCountOnAndANullFixtureIsNotRecorded)
{
    CPhysicsWorld world(0.1f, 60);
    CInstance* instance = InstanceWithBody(&world);
    CPhysicsObject* object = instance->physicsObject;
    // A null fixture returns 0 and records nothing, so id 0 finds no fixture.
    EXPECT_EQ(object->AddFixture(nullptr), 0);
    EXPECT_EQ(object->FindFixture(0), nullptr);
    EXPECT_TRUE(object->bindings.empty());
    // The first real fixture gets binding id 1.
    EXPECT_EQ(object->AddFixture(AddCircle(object)), 1);
    EXPECT_NE(object->FindFixture(1), nullptr);
    EXPECT_TRUE(object->RemoveFixture(1));
    EXPECT_FALSE(object->RemoveFixture(1));
    // Removing a binding also destroys its fixture on the body, so the body's fixture list is
    // empty again. A second removal of the same id fails.
    EXPECT_EQ(object->body->GetFixtureList(), nullptr);
    // Ids go on counting after a removal: the next binding gets 2, not 1.
    EXPECT_EQ(object->AddFixture(AddCircle(object)), 2);
    // Density of an id with no binding reads 0.
    EXPECT_EQ(object->GetDensity(7), 0.0f);
    delete instance;
    // Deleting the instance took its body out of the world.
    EXPECT_EQ(world.World()->GetBodyCount(), 0);
}

TEST(PhysicsObject, AWorldsEndClearsTheBodiesItOwnsWhateverRoomIsCurrent)
{
    // No room is current here: the world still finds its instances.
    auto* world = new CPhysicsWorld(0.1f, 60);
    CInstance* first = InstanceWithBody(world);
    CInstance* second = InstanceWithBody(world);
    PhysicsWorld_Delete(world);
    // The world's end clears each owning instance's physicsObject. The instances themselves stay
    // alive and are deleted below.
    EXPECT_EQ(first->physicsObject, nullptr);
    EXPECT_EQ(second->physicsObject, nullptr);
    delete first;
    delete second;
}

TEST(PhysicsObject, ABodyIsRemovedFromItsOwnWorld)
{
    // The instance's body lives in a world other than the one at hand.
    CPhysicsWorld own(0.1f, 60);
    CPhysicsWorld other(0.1f, 60);
    CInstance* instance = InstanceWithBody(&own);
    // The world passed in is not the body's world, yet the body still leaves the world it was made
    // in.
    PhysicsWorld_DestroyBody(&other, instance->physicsObject);
    // Cleared so that deleting the instance does not try to remove the body a second time.
    instance->physicsObject = nullptr;
    EXPECT_EQ(own.World()->GetBodyCount(), 0);
    delete instance;
}

TEST(PhysicsObject, TheInstanceFollowsItsBodyAndTheRotatedOffset)
{
    CPhysicsWorld world(0.1f, 60);
    CInstance* instance = InstanceWithBody(&world);
    // The offset is 10 pixels along the body's own x axis.
    instance->physicsObject->offsetX = 10.0f;
    // A quarter turn: the offset (10, 0) points down the screen.
    instance->physicsObject->body->SetTransform(b2Vec2(5.0f, 2.0f), 3.1415927f / 2.0f);
    // Copies each body's place and angle to its instance.
    world.SyncInstances();
    EXPECT_NEAR(instance->x, 50.0f, 1e-3f);
    // The body is at (5, 2) metres, which is (50, 20) pixels. Turned a quarter, the offset (10, 0)
    // becomes (0, 10), giving x 50 and y 20 + 10 = 30.
    EXPECT_NEAR(instance->y, 30.0f, 1e-3f);
    // Plus half pi radians reads as -90 degrees, so the angle's sign is flipped for the screen.
    EXPECT_NEAR(instance->image_angle, -90.0f, 1e-3f);
    delete instance;
}

TEST(PhysicsObject, AVelocityTurnsAStaticBodyKinematicAndAZeroOneDoesNot)
{
    CPhysicsWorld world(0.1f, 60);
    CInstance* instance = InstanceWithBody(&world);
    CPhysicsObject* object = instance->physicsObject;
    object->body->SetType(b2_staticBody);
    object->SetLinearVelocity(0.0f, 0.0f);
    // A zero linear velocity leaves a static body static.
    EXPECT_EQ(object->body->GetType(), b2_staticBody);
    object->SetAngularVelocity(90.0f);
    // An angular velocity alone does not change the type, so the static body keeps an angular
    // velocity of 0.
    EXPECT_EQ(object->body->GetAngularVelocity(), 0.0f);
    object->SetLinearVelocity(1.0f, 0.0f);
    EXPECT_EQ(object->body->GetType(), b2_kinematicBody);
    // A non-zero linear velocity makes the body kinematic first, so the velocity of 1 is kept.
    EXPECT_FLOAT_EQ(object->body->GetLinearVelocity().x, 1.0f);
    delete instance;
}

TEST(PhysicsOverlap, EveryChildOfAChainIsTested)
{
    CPhysicsWorld world(0.1f, 60);
    CInstance* box = InstanceWithBody(&world);
    b2PolygonShape square;
    square.SetAsBox(0.5f, 0.5f);
    // A square of side 1 around the box body's origin.
    box->physicsObject->body->CreateFixture(&square, 1.0f);
    CInstance* wall = InstanceWithBody(&world);
    // Three segments along y = 0; only the last one reaches x = 25.
    const b2Vec2 points[] = {{0, 0}, {10, 0}, {20, 0}, {30, 0}};
    b2ChainShape chain;
    // The chain's ghost vertices lie beyond its two ends, at x -10 and x 40.
    chain.CreateChain(points, 4, b2Vec2(-10, 0), b2Vec2(40, 0));
    wall->physicsObject->body->CreateFixture(&chain, 0.0f);
    // At x 25 only the third segment meets the box, and at x 5 only the first. Both report an
    // overlap, so no child of the chain is skipped.
    EXPECT_TRUE(PhysicsWorld_TestOverlap(box, wall, 25.0f, 0.0f, 0.0f));
    EXPECT_TRUE(PhysicsWorld_TestOverlap(box, wall, 5.0f, 0.0f, 0.0f));
    // Raised off the line to y 5, the box meets no segment.
    EXPECT_FALSE(PhysicsWorld_TestOverlap(box, wall, 25.0f, 5.0f, 0.0f));
    delete box;
    delete wall;
}

}  // namespace
