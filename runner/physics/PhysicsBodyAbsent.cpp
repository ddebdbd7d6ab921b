// The body properties as they are until the physics engine is built: no
// instance has a body and no world records a contact, so the built-in
// variables stop before calling these.
#include "runner/physics/PhysicsBody.h"

// Answers for physics, whose engine comes later: a body reads 0.
double PhysicsObject_Get(CPhysicsWorld*, CPhysicsObject*, PhysicsProperty) { return 0.0; }

// Answers for physics, whose engine comes later: there is no body to change.
void PhysicsObject_Set(CPhysicsWorld*, CPhysicsObject*, PhysicsProperty, double) {}

// Answers for physics, whose engine comes later: no contact was recorded.
bool PhysicsWorld_GetContact(CPhysicsWorld*, CInstance*, PhysicsProperty property, int32_t, double* out)
{
    *out = 0.0;
    return property == PHYSICS_CONTACT_COUNT;
}
