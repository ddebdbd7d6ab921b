// The contact records of a world's step and the filter that decides which
// fixtures touch.
#include "runner/physics/PhysicsContacts.h"

#include <box2d/b2_body.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_fixture.h>

#include "runner/core/Console.h"

void PhysicsContact::AddManifold(const b2Manifold& manifold, const PhysicsWorldManifold& world)
{
    if (manifoldCount >= PHYSICS_CONTACT_MAX_MANIFOLDS) {
        DebugConsole->Output("WARNING: Too many manifolds in collision\n");
        return;
    }
    manifolds[manifoldCount] = manifold;
    worldManifolds[manifoldCount] = world;
    ++manifoldCount;
}

PhysicsContactStack::PhysicsContactStack() : m_records(10) {}

void PhysicsContactStack::Push(b2Contact* contact)
{
    b2WorldManifold world;
    contact->GetWorldManifold(&world);
    const PhysicsWorldManifold entry{world.normal.x,    world.normal.y,    world.points[0].x,
                                     world.points[0].y, world.points[1].x, world.points[1].y};
    b2Fixture* a = contact->GetFixtureA();
    b2Fixture* b = contact->GetFixtureB();
    for (int32_t i = 0; i < m_count; ++i) {
        PhysicsContact& record = m_records[size_t(i)];
        if ((record.fixtureA == a && record.fixtureB == b) || (record.fixtureA == b && record.fixtureB == a)) {
            record.AddManifold(*contact->GetManifold(), entry);
            return;
        }
    }
    // The popped record lives in the block; it is not read after a push.
    m_popped = nullptr;
    if (m_count == int32_t(m_records.size()))
        m_records.resize(m_records.size() + 10);
    PhysicsContact& record = m_records[size_t(m_count++)];
    record.manifoldCount = 1;
    record.fixtureA = a;
    record.fixtureB = b;
    record.manifolds[0] = *contact->GetManifold();
    record.worldManifolds[0] = entry;
}

PhysicsContact* PhysicsContactStack::Pop()
{
    if (m_count == 0)
        return nullptr;
    m_popped = &m_records[size_t(--m_count)];
    return m_popped;
}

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
    if (contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor())
        m_stack->Push(contact);
}

void PhysicsContactListener::PostSolve(b2Contact* contact, const b2ContactImpulse*) { m_stack->Push(contact); }

uintptr_t PhysicsFixture_PackCategoryWords(uint32_t category, uint32_t mask)
{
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
    if (groupA == groupB && groupA != 0)
        return groupA > 0;
    const uint64_t wordsA = fixtureA->GetUserData().pointer;
    const uint64_t wordsB = fixtureB->GetUserData().pointer;
    const uint32_t categoryA = uint32_t(wordsA);
    const uint32_t maskA = uint32_t(wordsA >> 32);
    const uint32_t categoryB = uint32_t(wordsB);
    const uint32_t maskB = uint32_t(wordsB >> 32);
    return (maskA & categoryB) != 0 && (maskB & categoryA) != 0;
}

CInstance* PhysicsFixture_Instance(const b2Fixture* fixture)
{
    if (fixture == nullptr)
        return nullptr;
    b2Body* body = const_cast<b2Fixture*>(fixture)->GetBody();
    return body != nullptr ? reinterpret_cast<CInstance*>(body->GetUserData().pointer) : nullptr;
}
