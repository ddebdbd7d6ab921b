// An instance's body: its fixtures by binding id, the changes the instance
// variables and built-ins make, and its removal.
#include "runner/physics/PhysicsObject.h"

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>

#include "runner/physics/PhysicsWorldClass.h"

namespace {

// Degrees to radians using a float pi. For example, 90 degrees gives about 1.5708 radians.
constexpr float kDegreesToRadians = 3.1415927f / 180.0f;

}  // namespace

// The previous position starts at the body's position at creation, so previousX and previousY hold
// a real position before any update runs. The offsets are stored exactly as given.
CPhysicsObject::CPhysicsObject(CPhysicsWorld* ownWorld, b2Body* ownBody, int32_t slot, float x, float y)
    : world(ownWorld),
      body(ownBody),
      offsetX(x),
      offsetY(y),
      previousX(ownBody->GetPosition().x),
      previousY(ownBody->GetPosition().y),
      categorySlot(slot)
{
}

int32_t CPhysicsObject::AddFixture(b2Fixture* fixture)
{
    // The id is taken before any check, so ids are never reused. A null or foreign fixture still
    // uses one up: a rejected first call returns 0 and the next call returns 1.
    const int32_t id = nextBindingId++;
    if (fixture == nullptr)
        return id;
    // Only a fixture found in this body's own fixture list is bound. A fixture of another body
    // gets an id but no binding, so FindFixture later returns null for it.
    for (b2Fixture* f = body->GetFixtureList(); f != nullptr; f = f->GetNext())
        if (f == fixture) {
            bindings.emplace_back(id, fixture);
            break;
        }
    return id;
}

b2Fixture* CPhysicsObject::FindFixture(int32_t bindingId) const
{
    // Linear search in binding order. An id that was never bound, or was already removed, gives
    // null.
    for (const auto& [id, fixture] : bindings)
        if (id == bindingId)
            return fixture;
    return nullptr;
}

bool CPhysicsObject::RemoveFixture(int32_t bindingId)
{
    for (auto it = bindings.begin(); it != bindings.end(); ++it)
        if (it->first == bindingId) {
            // The world is told while the fixture still exists, because DestroyFixture frees it.
            // The binding is erased last, and the loop returns at once, so the erased iterator is
            // never advanced.
            world->ForgetFixtureContacts(it->second);
            body->DestroyFixture(it->second);
            bindings.erase(it);
            return true;
        }
    return false;
}

void CPhysicsObject::SetPosition(float x, float y)
{
    // Keeps the current angle. Waking the body makes a sleeping body take part in the next step.
    body->SetTransform(b2Vec2(x, y), body->GetAngle());
    body->SetAwake(true);
}

void CPhysicsObject::SetRotation(float degrees)
{
    body->SetTransform(body->GetPosition(), degrees * kDegreesToRadians);
    body->SetAwake(true);
}

void CPhysicsObject::SetLinearVelocity(float vx, float vy)
{
    // Uses the squared length, so any nonzero component counts as moving. A zero velocity leaves a
    // static body static.
    const bool moving = vx * vx + vy * vy > 0.0f;
    if (moving && body->GetType() == b2_staticBody)
        body->SetType(b2_kinematicBody);
    // The library ignores a velocity given to a static body.
    body->SetLinearVelocity(b2Vec2(vx, vy));
    body->SetAwake(true);
}

void CPhysicsObject::SetAngularVelocity(float degreesPerSecond)
{
    // A static body gets no spin but is still woken, as in the other setters.
    if (body->GetType() != b2_staticBody)
        body->SetAngularVelocity(degreesPerSecond * kDegreesToRadians);
    body->SetAwake(true);
}

void CPhysicsObject::ApplyForce(float px, float py, float fx, float fy)
{
    if (body->GetType() == b2_dynamicBody)
        body->ApplyForce(b2Vec2(fx, fy), b2Vec2(px, py), true);
}

void CPhysicsObject::ApplyImpulse(float px, float py, float ix, float iy)
{
    if (body->GetType() == b2_dynamicBody)
        body->ApplyLinearImpulse(b2Vec2(ix, iy), b2Vec2(px, py), true);
}

void CPhysicsObject::ApplyLocalForce(float lx, float ly, float fx, float fy)
{
    // The local point and direction go through the body's current transform. On a body turned 90
    // degrees, a local force of (1, 0) pushes along world +y. ApplyForce then keeps the
    // dynamic-only rule.
    const b2Vec2 point = body->GetWorldPoint(b2Vec2(lx, ly));
    const b2Vec2 force = body->GetWorldVector(b2Vec2(fx, fy));
    ApplyForce(point.x, point.y, force.x, force.y);
}

void CPhysicsObject::ApplyLocalImpulse(float lx, float ly, float ix, float iy)
{
    // Same conversion as ApplyLocalForce. ApplyImpulse then limits the impulse to dynamic bodies.
    const b2Vec2 point = body->GetWorldPoint(b2Vec2(lx, ly));
    const b2Vec2 impulse = body->GetWorldVector(b2Vec2(ix, iy));
    ApplyImpulse(point.x, point.y, impulse.x, impulse.y);
}

void CPhysicsObject::ApplyTorque(float torque)
{
    if (body->GetType() == b2_dynamicBody)
        body->ApplyTorque(torque, true);
}

void CPhysicsObject::ApplyAngularImpulse(float impulse)
{
    if (body->GetType() == b2_dynamicBody)
        body->ApplyAngularImpulse(impulse, true);
}

bool CPhysicsObject::SetMassProperties(float mass, float centreX, float centreY, float inertia)
{
    // The library requires the inertia about the centre to stay positive.
    const float effectiveMass = mass > 0.0f ? mass : 1.0f;
    // The inertia about the centre is inertia minus mass times the squared centre distance. With
    // mass 2 and centre (1, 1), inertia 3 gives -1 and is refused, while 5 gives 1 and is
    // accepted. The check is skipped when inertia is 0 or less, or rotation is fixed, since the
    // library then ignores the inertia. A mass of 0 or less is checked as 1, the mass the library
    // falls back to.
    if (inertia > 0.0f && !body->IsFixedRotation() &&
        !(inertia - effectiveMass * (centreX * centreX + centreY * centreY) > 0.0f))
        return false;
    b2MassData data;
    data.mass = mass;
    data.center = b2Vec2(centreX, centreY);
    data.I = inertia;
    body->SetMassData(&data);
    return true;
}

float CPhysicsObject::GetDensity(int32_t bindingId) const
{
    const b2Fixture* fixture = FindFixture(bindingId);
    // An unbound id reads as 0, the same as a real value of 0. The friction and restitution
    // getters below do the same.
    return fixture != nullptr ? fixture->GetDensity() : 0.0f;
}

float CPhysicsObject::GetFriction(int32_t bindingId) const
{
    const b2Fixture* fixture = FindFixture(bindingId);
    return fixture != nullptr ? fixture->GetFriction() : 0.0f;
}

float CPhysicsObject::GetRestitution(int32_t bindingId) const
{
    const b2Fixture* fixture = FindFixture(bindingId);
    return fixture != nullptr ? fixture->GetRestitution() : 0.0f;
}

void CPhysicsObject::SetDensity(int32_t bindingId, float value)
{
    if (b2Fixture* fixture = FindFixture(bindingId)) {
        fixture->SetDensity(value);
        // Setting the density alone leaves the body's mass as it was. ResetMassData recomputes
        // mass from all its fixtures.
        body->ResetMassData();
    }
}

void CPhysicsObject::SetFriction(int32_t bindingId, float value)
{
    // Negative friction is stored as 0. Restitution, below, is passed on unclamped.
    if (b2Fixture* fixture = FindFixture(bindingId))
        fixture->SetFriction(value < 0.0f ? 0.0f : value);
}

void CPhysicsObject::SetRestitution(int32_t bindingId, float value)
{
    if (b2Fixture* fixture = FindFixture(bindingId))
        fixture->SetRestitution(value);
}

void CPhysicsObject::Free()
{
    // The world call is skipped when either pointer is already null. Nulling the body and clearing
    // bindings afterwards makes a second Free do nothing.
    if (world != nullptr && body != nullptr)
        world->DestroyBody(this);
    body = nullptr;
    bindings.clear();
}
