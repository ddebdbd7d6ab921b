#pragma once
// The body of an instance in a physics world: the library body (whose user
// data is the instance), the offset between body and instance, the
// fixtures bound to it by binding id and the position before the last
// update. The object remembers its own world, so freeing it acts there
// whichever room is current. Main thread only.

#include <cstdint>
#include <utility>
#include <vector>

class CPhysicsWorld;
class b2Body;
class b2Fixture;

class CPhysicsObject {
public:
    CPhysicsObject(CPhysicsWorld* world, b2Body* body, int32_t categorySlot, float offsetX, float offsetY);

    // Records a fixture of this body under the next binding id, which is
    // returned whether or not it was recorded (a null fixture is not).
    int32_t AddFixture(b2Fixture* fixture);
    // The fixture of a binding id; null when unbound.
    b2Fixture* FindFixture(int32_t bindingId) const;
    // Destroys a bound fixture after its contact records forget it.
    bool RemoveFixture(int32_t bindingId);

    // Wakes the body after each change; metres and degrees.
    void SetPosition(float x, float y);
    void SetRotation(float degrees);
    void SetLinearVelocity(float vx, float vy);
    void SetAngularVelocity(float degreesPerSecond);

    // Dynamic bodies only; points in metres.
    void ApplyForce(float px, float py, float fx, float fy);
    void ApplyImpulse(float px, float py, float ix, float iy);
    void ApplyLocalForce(float lx, float ly, float fx, float fy);
    void ApplyLocalImpulse(float lx, float ly, float ix, float iy);
    void ApplyTorque(float torque);
    void ApplyAngularImpulse(float impulse);
    // False (nothing changed) when the values would give a body without a
    // positive rotational inertia about its centre.
    bool SetMassProperties(float mass, float centreX, float centreY, float inertia);

    float GetDensity(int32_t bindingId) const;
    float GetFriction(int32_t bindingId) const;
    float GetRestitution(int32_t bindingId) const;
    void SetDensity(int32_t bindingId, float value);
    void SetFriction(int32_t bindingId, float value);
    void SetRestitution(int32_t bindingId, float value);

    // Removes the body from its world (its joints first) and forgets it.
    void Free();

    CPhysicsWorld* world;
    b2Body* body;
    float offsetX, offsetY;
    float previousX, previousY;
    int32_t categorySlot;
    int32_t nextBindingId = 0;
    std::vector<std::pair<int32_t, b2Fixture*>> bindings;
};
