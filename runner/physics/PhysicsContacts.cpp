// The contact records of a world's step and the filter that decides which
// fixtures touch.
#include "runner/physics/PhysicsContacts.h"

#include <box2d/b2_body.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_fixture.h>

#include <algorithm>
#include <utility>

#include "runner/core/Console.h"

// Each call adds one manifold. A solid pair gets one per solve, so a long step with many sub-steps
// can reach the limit of PHYSICS_CONTACT_MAX_MANIFOLDS. Further manifolds for that update are
// dropped after the warning, and the counts already stored stay as they are.
void PhysicsContact::AddManifold(int32_t pointCount, const PhysicsWorldManifold& world)
{
    if (manifoldCount >= PHYSICS_CONTACT_MAX_MANIFOLDS) {
        DebugConsole->Output("WARNING: Too many manifolds in collision\n");
        return;
    }
    pointCounts[manifoldCount] = pointCount;
    worldManifolds[manifoldCount] = world;
    ++manifoldCount;
}

// Ten records exist from the start. RebuildIndex then sizes the index to 32 slots: it starts at
// 16, and since 16 is less than 20 (twice the 10 records) it doubles to 32.
PhysicsContactStack::PhysicsContactStack() : m_records(10) { RebuildIndex(); }

namespace {

// The slot a fixture pair starts its probe at, the same for either order.
size_t PairHash(const b2Fixture* a, const b2Fixture* b)
{
    // The pointers are ordered before mixing, so (a, b) and (b, a) hash alike and a pair is found
    // whichever fixture the library reports first. The result is masked to the index size by the
    // caller.
    uintptr_t low = reinterpret_cast<uintptr_t>(a);
    uintptr_t high = reinterpret_cast<uintptr_t>(b);
    if (low > high)
        std::swap(low, high);
    uint64_t h = uint64_t(low) * 0x9E3779B97F4A7C15ull ^ (uint64_t(high) + 0x632BE59BD9B4E019ull);
    h ^= h >> 29;
    return size_t(h * 0xBF58476D1CE4E5B9ull >> 32);
}

bool SamePair(const PhysicsContact& record, const b2Fixture* a, const b2Fixture* b)
{
    return (record.fixtureA == a && record.fixtureB == b) || (record.fixtureA == b && record.fixtureB == a);
}

}  // namespace

// This is linear probing from the pair's hash slot. It ends at the first free slot, which always
// exists because the index has at least twice as many slots as records. Entries at or above
// m_count belong to records already popped; they stay in the index until the stack empties and are
// skipped here.
int32_t PhysicsContactStack::Find(const b2Fixture* a, const b2Fixture* b) const
{
    const size_t mask = m_index.size() - 1;
    for (size_t slot = PairHash(a, b) & mask;; slot = (slot + 1) & mask) {
        const int32_t entry = m_index[slot];
        if (entry == 0)
            return -1;
        if (entry - 1 < m_count && SamePair(m_records[size_t(entry - 1)], a, b))
            return entry - 1;
    }
}

void PhysicsContactStack::IndexRecord(int32_t record)
{
    const PhysicsContact& r = m_records[size_t(record)];
    const size_t mask = m_index.size() - 1;
    size_t slot = PairHash(r.fixtureA, r.fixtureB) & mask;
    while (m_index[slot] != 0)
        slot = (slot + 1) & mask;
    // The record number is stored plus one, so that zero can mark a free slot.
    m_index[slot] = record + 1;
}

void PhysicsContactStack::RebuildIndex()
{
    // At least twice as many slots as records, so probes stay short.
    size_t size = 16;
    // For example, growing to 40 records needs 80 slots, so the index becomes 128.
    while (size < m_records.size() * 2)
        size *= 2;
    m_index.assign(size, 0);
    // Only records in use are indexed, so a rebuild also drops the stale entries of popped
    // records.
    for (int32_t i = 0; i < m_count; ++i)
        IndexRecord(i);
}

void PhysicsContactStack::Push(b2Contact* contact)
{
    // The world manifold is worked out on every recording, including repeats for an existing pair,
    // because each recording stores its own normal and points.
    b2WorldManifold world;
    contact->GetWorldManifold(&world);
    const PhysicsWorldManifold entry{world.normal.x,    world.normal.y,    world.points[0].x,
                                     world.points[0].y, world.points[1].x, world.points[1].y};
    b2Fixture* a = contact->GetFixtureA();
    b2Fixture* b = contact->GetFixtureB();
    const int32_t found = Find(a, b);
    if (found >= 0) {
        m_records[size_t(found)].AddManifold(contact->GetManifold()->pointCount, entry);
        return;
    }
    // The popped record lives in the block; it is not read after a push.
    m_popped = nullptr;
    const bool grow = m_count == int32_t(m_records.size());
    if (grow)
        m_records.resize(m_records.size() + 10);
    PhysicsContact& record = m_records[size_t(m_count++)];
    record.manifoldCount = 1;
    record.fixtureA = a;
    record.fixtureB = b;
    record.pointCounts[0] = contact->GetManifold()->pointCount;
    record.worldManifolds[0] = entry;
    // A rebuild is needed only when growth leaves fewer than two slots per record. Otherwise the
    // new record is probed into the existing index alone.
    if (grow && m_index.size() < m_records.size() * 2)
        RebuildIndex();
    else
        IndexRecord(m_count - 1);
}

PhysicsContact* PhysicsContactStack::Pop()
{
    if (m_count == 0)
        return nullptr;
    m_popped = &m_records[size_t(--m_count)];
    // Records are pushed while the world steps and all popped after it:
    // the index starts empty for the next update.
    if (m_count == 0)
        std::fill(m_index.begin(), m_index.end(), 0);
    return m_popped;
}

// The fixtures are nulled, not removed, so the record still holds its manifolds. Its readers then
// see a null fixture, and PhysicsFixture_Instance gives null for it.
void PhysicsContactStack::ForgetFixture(const b2Fixture* fixture)
{
    if (fixture == nullptr)
        return;
    auto forget = [fixture](PhysicsContact& record) {
        if (record.fixtureA == fixture)
            record.fixtureA = nullptr;
        if (record.fixtureB == fixture)
            record.fixtureB = nullptr;
    };
    for (int32_t i = 0; i < m_count; ++i)
        forget(m_records[size_t(i)]);
    if (m_popped != nullptr)
        forget(*m_popped);
}

void PhysicsContactListener::BeginContact(b2Contact* contact)
{
    // Only sensor pairs are recorded here. The library does not solve sensors, so PostSolve never
    // reports them.
    if (contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor())
        m_stack->Push(contact);
}

// This is called for each touching solid contact after every solve, which is why a solid pair
// collects one manifold per sub-step.
void PhysicsContactListener::PostSolve(b2Contact* contact, const b2ContactImpulse*) { m_stack->Push(contact); }

uintptr_t PhysicsFixture_PackCategoryWords(uint32_t category, uint32_t mask)
{
    // The category goes in the low 32 bits and the mask in the high 32 bits. ShouldCollide unpacks
    // it the same way.
    return uintptr_t(category) | (uintptr_t(mask) << 32);
}

void PhysicsFixture_SetCategoryWords(b2Fixture* fixture, uint32_t category, uint32_t mask)
{
    fixture->GetUserData().pointer = PhysicsFixture_PackCategoryWords(category, mask);
    // Setting the same filter makes the library ask the filter again.
    fixture->SetFilterData(fixture->GetFilterData());
}

bool PhysicsContactFilter::ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB)
{
    const int16_t groupA = fixtureA->GetFilterData().groupIndex;
    const int16_t groupB = fixtureB->GetFilterData().groupIndex;
    // Two fixtures in the same nonzero group settle it by sign alone: a positive group always
    // collides and a negative group never does, whatever their words say.
    if (groupA == groupB && groupA != 0)
        return groupA > 0;
    const uint64_t wordsA = fixtureA->GetUserData().pointer;
    const uint64_t wordsB = fixtureB->GetUserData().pointer;
    const uint32_t categoryA = uint32_t(wordsA);
    const uint32_t maskA = uint32_t(wordsA >> 32);
    const uint32_t categoryB = uint32_t(wordsB);
    const uint32_t maskB = uint32_t(wordsB >> 32);
    // Each mask must accept the other's category. For example, if A has category 1 and mask 2, and
    // B has category 2 and mask 1, they collide; if B's mask were 4 instead, they would not. The
    // library's own category and mask bits are not consulted here.
    return (maskA & categoryB) != 0 && (maskB & categoryA) != 0;
}

CInstance* PhysicsFixture_Instance(const b2Fixture* fixture)
{
    if (fixture == nullptr)
        return nullptr;
    b2Body* body = const_cast<b2Fixture*>(fixture)->GetBody();
    // The body's user data holds the instance pointer.
    return body != nullptr ? reinterpret_cast<CInstance*>(body->GetUserData().pointer) : nullptr;
}
