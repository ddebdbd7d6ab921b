// The physics worlds as they are until the physics engine is built: no
// room gets a world, so nothing is copied, set or deleted.
#include "runner/physics/PhysicsWorld.h"

// Answers for physics, whose engine comes later: no world is made.
CPhysicsWorld* PhysicsWorld_Create(float, int32_t) { return nullptr; }

// Answers for physics, whose engine comes later: there is no world to copy.
CPhysicsWorld* PhysicsWorld_Copy(const CPhysicsWorld*) { return nullptr; }

// Answers for physics, whose engine comes later: no world holds a gravity.
void PhysicsWorld_SetGravity(CPhysicsWorld*, float, float) {}

// Answers for physics, whose engine comes later: no world was made to delete.
void PhysicsWorld_Delete(CPhysicsWorld*) {}

// Answers for physics, whose engine comes later: there is no world to step.
void PhysicsWorld_Update(CPhysicsWorld*, int32_t, bool) {}

// Answers for physics, whose engine comes later: no record is bound to a body.
bool PhysicsObject_StepBegin(CPhysicsObject*) { return false; }

// Answers for physics, whose engine comes later: no library checks to redirect.
void Physics_SetAssertHandler() {}
