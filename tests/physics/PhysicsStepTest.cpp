// The world's step on library bodies of its own: how many library steps a
// game step makes and how long each is, and what the contact records hold
// after solid and sensor contacts.

#include <gtest/gtest.h>

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>

#include "runner/physics/PhysicsContacts.h"
#include "runner/physics/PhysicsWorldClass.h"

namespace {

// One case: the update and room speeds, and the expected count of library steps with the length of
// the first and the last.
struct StepCase {
    int32_t updateSpeed;
    int32_t roomSpeed;
    int32_t steps;
    float firstTime;
    float lastTime;
};

TEST(PhysicsStep, SubStepsFollowUpdateSpeedOverRoomSpeed)
{
    // The steps cover update / room speed update periods of 1 / update speed each. 30 / 60 gives
    // one step of half of 1/30, and 60 / 30 gives two whole steps of 1/60.
    const StepCase cases[] = {
        {60, 60, 1, 1.0f / 60.0f, 1.0f / 60.0f},
        {30, 60, 1, 0.5f * (1.0f / 30.0f), 0.5f * (1.0f / 30.0f)},
        {50, 60, 1, (50.0f / 60.0f) * (1.0f / 50.0f), (50.0f / 60.0f) * (1.0f / 50.0f)},
        {60, 30, 2, 1.0f / 60.0f, 1.0f / 60.0f},
        // The fraction left after whole steps is stepped, not dropped.
        {60, 50, 2, 1.0f / 60.0f, (60.0f / 50.0f - 1.0f) * (1.0f / 60.0f)},
    };
    for (const StepCase& c : cases) {
        CPhysicsWorld world(0.1f, c.updateSpeed);
        world.Update(c.roomSpeed, false);
        EXPECT_EQ(world.lastStepCount, c.steps) << c.updateSpeed << " / " << c.roomSpeed;
        EXPECT_FLOAT_EQ(world.firstStepTime, c.firstTime) << c.updateSpeed << " / " << c.roomSpeed;
        EXPECT_FLOAT_EQ(world.lastStepTime, c.lastTime) << c.updateSpeed << " / " << c.roomSpeed;
    }
}

TEST(PhysicsStep, ARoomSpeedOfZeroOrAPausedWorldStepsNothing)
{
    CPhysicsWorld world(0.1f, 60);
    world.Update(0, false);
    // A room speed of 0 makes no step at all.
    EXPECT_EQ(world.lastStepCount, 0);
    world.paused = true;
    world.Update(60, false);
    // A paused world steps nothing even at a normal room speed.
    EXPECT_EQ(world.lastStepCount, 0);
}

// A box of half size 0.5 m at (x, y), dynamic when `dynamic`.
b2Fixture* AddBox(CPhysicsWorld& world, float x, float y, bool dynamic, bool sensor = false)
{
    b2BodyDef def;
    def.type = dynamic ? b2_dynamicBody : b2_staticBody;
    def.position.Set(x, y);
    b2Body* body = world.World()->CreateBody(&def);
    b2PolygonShape shape;
    shape.SetAsBox(0.5f, 0.5f);
    b2FixtureDef fixture;
    fixture.shape = &shape;
    fixture.density = 1.0f;
    fixture.isSensor = sensor;
    // Both boxes carry the same category words, packed from 1 and 1, so a pair of them is
    // recorded.
    fixture.userData.pointer = PhysicsFixture_PackCategoryWords(1, 1);
    return body->CreateFixture(&fixture);
}

// Steps the library world as the update does, `count` sub-steps.
void SubSteps(CPhysicsWorld& world, int count)
{
    // Steps the library world directly, not through Update, so the records these steps leave can
    // be read straight after.
    for (int i = 0; i < count; ++i)
        world.World()->Step(1.0f / 60.0f, 10, 10);
}

TEST(PhysicsContactRecords, ASolidPairGetsOneRecordWithOneManifoldPerSubStep)
{
    CPhysicsWorld world(0.1f, 60);
    b2Fixture* ground = AddBox(world, 0.0f, 1.0f, false);
    // The static box spans y 0.5 to 1.5 and the dynamic box y -0.5 to 0.5, so they touch from the
    // start.
    b2Fixture* box = AddBox(world, 0.0f, 0.0f, true);
    SubSteps(world, 2);
    ASSERT_EQ(world.contacts.Count(), 1);
    PhysicsContact* record = world.contacts.Pop();
    // Each library step adds one manifold to the pair's one record: two steps give 2 manifolds.
    EXPECT_EQ(record->manifoldCount, 2);
    // The library may order the two fixtures either way.
    EXPECT_TRUE((record->fixtureA == ground && record->fixtureB == box) ||
                (record->fixtureA == box && record->fixtureB == ground));
    // A box resting flat on a box has two contact points.
    EXPECT_EQ(record->pointCounts[0], 2);
}

TEST(PhysicsContactRecords, ASensorIsRecordedWhenItBeginsToTouchOnly)
{
    CPhysicsWorld world(0.1f, 60);
    // Without gravity the two boxes stay overlapped across the steps.
    world.World()->SetGravity(b2Vec2(0.0f, 0.0f));
    AddBox(world, 0.0f, 0.0f, false, true);
    // The dynamic box at x 0.2 overlaps the sensor by most of its width.
    AddBox(world, 0.2f, 0.0f, true);
    SubSteps(world, 1);
    ASSERT_EQ(world.contacts.Count(), 1);
    world.contacts.Pop();
    SubSteps(world, 3);
    // The sensor pair is recorded when the touch begins. Three more steps of steady overlap add no
    // record.
    EXPECT_EQ(world.contacts.Count(), 0);
}

TEST(PhysicsContactRecords, NineRecordingsKeepEightManifolds)
{
    CPhysicsWorld world(0.1f, 60);
    AddBox(world, 0.0f, 1.0f, false);
    AddBox(world, 0.0f, 0.0f, true);
    SubSteps(world, 9);
    ASSERT_EQ(world.contacts.Count(), 1);
    // Nine steps would give nine manifolds, but the record keeps only
    // PHYSICS_CONTACT_MAX_MANIFOLDS, which is eight.
    EXPECT_EQ(world.contacts.Pop()->manifoldCount, PHYSICS_CONTACT_MAX_MANIFOLDS);
}

TEST(PhysicsContactRecords, RecordsGrowByTenAndPopTopFirst)
{
    CPhysicsWorld world(0.1f, 60);
    // The record store starts with room for 10.
    EXPECT_EQ(world.contacts.Capacity(), 10);
    world.World()->SetGravity(b2Vec2(0.0f, 0.0f));
    // Eleven separate overlapping pairs, far apart from each other.
    for (int i = 0; i < 11; ++i) {
        AddBox(world, float(i) * 10.0f, 0.0f, false);
        // Each pair overlaps by half a box. Pairs 10 apart do not touch each other.
        AddBox(world, float(i) * 10.0f + 0.5f, 0.0f, true);
    }
    SubSteps(world, 1);
    EXPECT_EQ(world.contacts.Count(), 11);
    // The eleventh record grows the capacity by ten, from 10 to 20.
    EXPECT_EQ(world.contacts.Capacity(), 20);
    // Dispatch takes the records from the top: the last recorded first.
    const PhysicsContact* previous = world.contacts.Pop();
    for (int i = 1; i < 11; ++i) {
        const PhysicsContact* record = world.contacts.Pop();
        ASSERT_NE(record, nullptr);
        // The records lie together in memory and Pop takes the highest first, so each address is
        // below the previous one.
        EXPECT_LT(record, previous);
        previous = record;
    }
    // Once all 11 records are taken, Pop returns null.
    EXPECT_EQ(world.contacts.Pop(), nullptr);
}

// The collision variables of instance `self` over a record whose first
// manifold has one point and whose second has two.
class PhysicsContactQuery : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The instances are the addresses of ints, never read as instances.
        self_ = reinterpret_cast<CInstance*>(&selfTag_);
        other_ = reinterpret_cast<CInstance*>(&otherTag_);
        // The record's fixtures tie self to fixture A and other to fixture B.
        record_.fixtureA = AddBody(self_);
        record_.fixtureB = AddBody(other_);
        record_.manifoldCount = 2;
        record_.pointCounts[0] = 1;
        record_.pointCounts[1] = 2;
        // Each manifold holds a normal, then up to two points: a normal of (0, 1) with the point
        // (1, 2).
        record_.worldManifolds[0] = {0.0f, 1.0f, 1.0f, 2.0f, 0.0f, 0.0f};
        // Normal (1, 0) with the points (3, 4) and (5, 6).
        record_.worldManifolds[1] = {1.0f, 0.0f, 3.0f, 4.0f, 5.0f, 6.0f};
        // The contact queries read only this current record.
        world_.currentContact = &record_;
    }

    // The stand-in instances are only addresses: the world must not look
    // into them when it ends.
    void TearDown() override
    {
        for (b2Body* body = world_.World()->GetBodyList(); body != nullptr; body = body->GetNext())
            body->GetUserData().pointer = 0;
    }

    b2Fixture* AddBody(CInstance* instance)
    {
        b2BodyDef def;
        def.userData.pointer = reinterpret_cast<uintptr_t>(instance);
        // The def's default type makes a static body holding a 2 by 2 box.
        b2Body* body = world_.World()->CreateBody(&def);
        b2PolygonShape shape;
        shape.SetAsBox(1.0f, 1.0f);
        return body->CreateFixture(&shape, 0.0f);
    }

    // At 0.5 metres per pixel, a value in metres is doubled in pixels.
    CPhysicsWorld world_{0.5f, 60};
    PhysicsContact record_;
    int selfTag_ = 0, otherTag_ = 0, strangerTag_ = 0;
    CInstance* self_ = nullptr;
    CInstance* other_ = nullptr;
};

TEST_F(PhysicsContactQuery, PointsAreNumberedAcrossManifoldsInPixels)
{
    // Either side of the pair sees 1 + 2 = 3 points.
    EXPECT_EQ(world_.GetContactPointCount(self_), 3);
    EXPECT_EQ(world_.GetContactPointCount(other_), 3);
    struct {
        int32_t index;
        float x, y, nx, ny;
    } const expected[] = {{0, 2.0f, 4.0f, 0.0f, 1.0f}, {1, 6.0f, 8.0f, 1.0f, 0.0f}, {2, 10.0f, 12.0f, 1.0f, 0.0f}};
    for (const auto& e : expected) {
        float x = 0, y = 0;
        ASSERT_TRUE(world_.GetContactPoint(self_, e.index, &x, &y)) << e.index;
        EXPECT_FLOAT_EQ(x, e.x) << e.index;
        EXPECT_FLOAT_EQ(y, e.y) << e.index;
        ASSERT_TRUE(world_.GetContactNormal(self_, e.index, &x, &y)) << e.index;
        EXPECT_FLOAT_EQ(x, e.nx) << e.index;
        EXPECT_FLOAT_EQ(y, e.ny) << e.index;
    }
    float x = 0, y = 0;
    EXPECT_FALSE(world_.GetContactPoint(self_, 3, &x, &y));
    // Indexes past the last point, and below 0, are refused.
    EXPECT_FALSE(world_.GetContactPoint(self_, -1, &x, &y));
}

TEST_F(PhysicsContactQuery, OtherInstancesAndNoCurrentContactSeeNothing)
{
    CInstance* stranger = reinterpret_cast<CInstance*>(&strangerTag_);
    float x = 0, y = 0;
    // An instance on neither side of the record sees no points.
    EXPECT_EQ(world_.GetContactPointCount(stranger), 0);
    EXPECT_FALSE(world_.GetContactPoint(stranger, 0, &x, &y));
    world_.currentContact = nullptr;
    // With no current contact, even self sees 0 points.
    EXPECT_EQ(world_.GetContactPointCount(self_), 0);
}

}  // namespace
