#pragma once
// Touching fixture pairs gathered while a world steps: one record per pair
// and update, one manifold per recording (so one per sub-step for solid
// pairs), and the listener that records them. The records are dispatched
// as collision events after the step, top first; while the two events of
// a record run it is the world's current contact, which the collision
// variables read. Main thread only.

#include <box2d/b2_collision.h>
#include <box2d/b2_world_callbacks.h>

#include <cstdint>
#include <vector>

class CInstance;
class CPhysicsWorld;
class b2Fixture;

constexpr int32_t PHYSICS_CONTACT_MAX_MANIFOLDS = 8;

// A manifold's world-space normal (unit length) and two points, metres.
struct PhysicsWorldManifold {
    float normalX, normalY;
    float point0X, point0Y;
    float point1X, point1Y;
};

struct PhysicsContact {
    int32_t manifoldCount = 0;
    b2Fixture* fixtureA = nullptr;  // null once the fixture was removed
    b2Fixture* fixtureB = nullptr;
    // Per recording, the manifold's point count (all that is read of the
    // library's manifold) and its world-space normal and points.
    int32_t pointCounts[PHYSICS_CONTACT_MAX_MANIFOLDS];
    PhysicsWorldManifold worldManifolds[PHYSICS_CONTACT_MAX_MANIFOLDS];

    // Stores one more recording; past the limit a warning and nothing.
    void AddManifold(int32_t pointCount, const PhysicsWorldManifold& world);
};

// Records in one block that grows by ten; pushing allocates only when full.
class PhysicsContactStack {
public:
    PhysicsContactStack();
    // Adds the contact's manifold to the pair's record, or a new record.
    void Push(b2Contact* contact);
    // The top record, taken off the stack (readable until the next push);
    // null when empty.
    PhysicsContact* Pop();
    // Clears every reference to the fixture, the popped record's included.
    void ForgetFixture(const b2Fixture* fixture);
    int32_t Count() const { return m_count; }
    int32_t Capacity() const { return int32_t(m_records.size()); }

private:
    // The record of a fixture pair, found through an open-addressed index
    // of the records in use (what a search from the bottom would find).
    int32_t Find(const b2Fixture* a, const b2Fixture* b) const;
    void IndexRecord(int32_t record);
    void RebuildIndex();

    std::vector<PhysicsContact> m_records;
    std::vector<int32_t> m_index;  // record + 1 per slot, 0 when free
    int32_t m_count = 0;
    PhysicsContact* m_popped = nullptr;
};

// Records solid contacts after each solve and sensor contacts when they
// begin.
class PhysicsContactListener : public b2ContactListener {
public:
    explicit PhysicsContactListener(PhysicsContactStack* stack) : m_stack(stack) {}
    void BeginContact(b2Contact* contact) override;
    void PostSolve(b2Contact* contact, const b2ContactImpulse* impulse) override;

private:
    PhysicsContactStack* m_stack;
};

// Whether two fixtures may touch, by the 32-bit category and mask words
// each fixture carries and its 16-bit group.
class PhysicsContactFilter : public b2ContactFilter {
public:
    bool ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) override;
};

// The 32-bit category and mask words of a fixture (kept in its user data).
void PhysicsFixture_SetCategoryWords(b2Fixture* fixture, uint32_t category, uint32_t mask);
uintptr_t PhysicsFixture_PackCategoryWords(uint32_t category, uint32_t mask);

// The instance a fixture's body stands for; null for a null fixture or a
// body without one.
CInstance* PhysicsFixture_Instance(const b2Fixture* fixture);
