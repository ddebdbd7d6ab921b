// Physics particles: indexes kept until the step removes the deleted ones,
// groups on contiguous ranges in reusable slots, the solver against the
// world's fixtures, and particle data written to buffers.

#include <gtest/gtest.h>

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>

#include "runner/physics/PhysicsParticles.h"
#include "runner/physics/PhysicsWorldClass.h"
#include "runner/support/IBuffer.h"

namespace {

// A start with only its category set; every other field keeps its default.
PhysicsParticleStart Category(int32_t category)
{
    PhysicsParticleStart start;
    start.category = category;
    return start;
}

// A square group of half size `half` metres at (x, 0) with particles of
// radius 0.5 (a grid of 0.75).
int32_t Square(PhysicsParticleSystem& particles, float x, float half, int32_t category = 0)
{
    b2PolygonShape box;
    box.SetAsBox(half, half);
    // The group is placed at (x, 0) with no rotation. The result is the group's slot index.
    return particles.CreateGroup(box, b2Transform(b2Vec2(x, 0.0f), b2Rot(0.0f)), 0.0f, 0, Category(category));
}

TEST(PhysicsParticles, DeletedParticlesKeepTheirIndexesUntilTheStepRemovesThem)
{
    PhysicsParticleSystem particles;
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(particles.Create(b2Vec2(float(i), 0.0f), Category(i + 1)), i);
    particles.Destroy(1);
    // Destroy only marks particle 1, so the count stays 4 until Compact.
    EXPECT_EQ(particles.Count(), 4);
    particles.Compact();
    ASSERT_EQ(particles.Count(), 3);
    EXPECT_EQ(particles.CategoryOf(0), 1);
    EXPECT_EQ(particles.CategoryOf(1), 3);
    // Compact removes index 1 and shifts the later particles down in order, so categories 1, 3 and
    // 4 remain.
    EXPECT_EQ(particles.CategoryOf(2), 4);
    particles.maxCount = 3;
    // With 3 particles already at the maximum of 3, Create refuses and returns -1.
    EXPECT_EQ(particles.Create(b2Vec2(0.0f, 0.0f), Category(9)), -1);
}

TEST(PhysicsParticles, GroupSlotsGrowAndAreReused)
{
    PhysicsParticleSystem particles;
    particles.radius = 0.5f;
    EXPECT_EQ(Square(particles, 0.0f, 1.0f), 0);
    EXPECT_EQ(particles.GroupSlots(), 1);
    EXPECT_EQ(Square(particles, 10.0f, 1.0f), 1);
    // The second group makes the slot table grow from 1 slot to 3.
    EXPECT_EQ(particles.GroupSlots(), 3);
    EXPECT_GT(particles.GroupCount(0), 0);
    particles.DeleteGroup(0);
    EXPECT_EQ(particles.Group(0), nullptr);
    // The deleted group's slot 0 is empty, so the next group takes it again.
    EXPECT_EQ(Square(particles, 20.0f, 1.0f), 0);
    // A slot with no group counts 0 particles.
    EXPECT_EQ(particles.GroupCount(7), 0);
}

TEST(PhysicsParticles, GroupsStayContiguousThroughJoinsAndRemoval)
{
    PhysicsParticleSystem particles;
    particles.radius = 0.5f;
    const int32_t a = Square(particles, 0.0f, 0.8f, 1);
    const int32_t countA = particles.GroupCount(a);
    // A lone particle of category 7 is made between the two groups, so b's particles come after
    // it.
    particles.Create(b2Vec2(50.0f, 0.0f), Category(7));
    const int32_t b = Square(particles, 10.0f, 0.8f, 2);
    const int32_t countB = particles.GroupCount(b);
    ASSERT_GT(countA, 0);
    ASSERT_GT(countB, 0);
    particles.JoinGroups(a, b);
    EXPECT_EQ(particles.Group(b), nullptr);
    const PhysicsParticleGroup* joined = particles.Group(a);
    ASSERT_NE(joined, nullptr);
    // Joining b into a empties b's slot. a's range then spans both groups' particles.
    EXPECT_EQ(joined->end - joined->first, countA + countB);
    for (int32_t i = joined->first; i < joined->end; ++i)
        EXPECT_NE(particles.CategoryOf(i), 7) << i;
    // The lone particle was moved past the joined range and now sits at the last index.
    EXPECT_EQ(particles.CategoryOf(particles.Count() - 1), 7);
    // Removing the group's first particle shrinks its range.
    particles.Destroy(joined->first);
    particles.Compact();
    // Compact moves the group's range along, so it loses only the destroyed particle.
    EXPECT_EQ(particles.GroupCount(a), countA + countB - 1);
    // A group whose particles all go goes with them.
    for (int32_t i = particles.Group(a)->first; i < particles.Group(a)->end; ++i)
        particles.Destroy(i);
    particles.Compact();
    EXPECT_EQ(particles.Group(a), nullptr);
    // The emptied group is deleted, leaving only the category 7 particle.
    EXPECT_EQ(particles.Count(), 1);
}

TEST(PhysicsParticles, CategoryZeroSetsTheFlagsOfEveryParticle)
{
    PhysicsParticleSystem particles;
    particles.Create(b2Vec2(0, 0), Category(1));
    particles.Create(b2Vec2(1, 0), Category(2));
    particles.SetCategoryFlags(2, 4);
    EXPECT_EQ(particles.FlagsOf(0), 0u);
    // Only particle 1 has category 2, so only it gets the flags 4.
    EXPECT_EQ(particles.FlagsOf(1), 4u);
    particles.SetCategoryFlags(0, 8);
    EXPECT_EQ(particles.FlagsOf(0), 8u);
    // Category 0 matches every particle, whatever its own category.
    EXPECT_EQ(particles.FlagsOf(1), 8u);
}

TEST(PhysicsParticles, FallingParticlesRestOnAStaticBox)
{
    CPhysicsWorld world(0.1f, 60);
    b2BodyDef groundDef;
    b2Body* ground = world.World()->CreateBody(&groundDef);
    b2PolygonShape floor;
    // The box is centred at y 5.5 with half height 0.5, so its top is at y 5.
    floor.SetAsBox(20.0f, 0.5f, b2Vec2(0.0f, 5.5f), 0.0f);  // top at y = 5
    ground->CreateFixture(&floor, 0.0f);
    world.particles.radius = 0.1f;
    for (int32_t i = 0; i < 10; ++i)
        world.particles.Create(b2Vec2(float(i) * 0.5f - 2.0f, 0.0f), PhysicsParticleStart{});
    for (int32_t step = 0; step < 180; ++step)
        world.Update(60, false);
    for (int32_t i = 0; i < world.particles.Count(); ++i) {
        EXPECT_LT(world.particles.PositionOf(i).y, 5.0f) << i;
        // Each particle rests on the floor's top: above y 5 and less than 0.5 away from it.
        EXPECT_GT(world.particles.PositionOf(i).y, 4.5f) << i;
    }
}

TEST(PhysicsParticles, DataGoesToTheBufferAtItsPositionWhichStaysPut)
{
    PhysicsParticleSystem particles;
    PhysicsParticleStart red;
    // Red is in the low byte and alpha 127 in the top byte.
    red.colour = 255u | (127u << 24);
    for (int32_t i = 0; i < 3; ++i)
        particles.Create(b2Vec2(float(i), 2.0f), red);
    // A 64-byte fixed buffer.
    Buffer_Standard buffer(64, BUFFER_KIND_FIXED, 1);
    buffer.cursor = 4;
    particles.WriteData(&buffer, 2 | 8, 0, 3, 10.0f);
    // Data goes in at the cursor, 4, and the cursor is not moved by the write.
    EXPECT_EQ(buffer.cursor, 4);
    auto peek = [&buffer](int64_t at, int32_t type) {
        RValue value;
        buffer.Peek(at, type, value);
        return Value_ToReal(&value);
    };
    // Alpha 127, red 255, green 0, blue 0 from the most significant byte.
    EXPECT_EQ(peek(4 + 8, BUFFER_U32), double(127u << 24 | 255u << 16));
    // The second record starts 12 bytes in. Its first value, 10, is particle 1's x of 1 times the
    // 10 passed in.
    EXPECT_EQ(peek(4 + 12, BUFFER_F32), 10.0);
    // Three records of 12 bytes: nothing past them.
    EXPECT_EQ(peek(4 + 36, BUFFER_U32), 0.0);
    // A range outside the particles writes nothing.
    particles.WriteData(&buffer, 16, 3, 4, 10.0f);
    // The range 3 to 4 lies past the 3 particles, so offset 4 still reads 0.
    EXPECT_EQ(peek(4, BUFFER_S32), 0.0);
}

}  // namespace
