// The physics calls as they are until the physics engine is built: no room
// gets a world, so nothing is copied, set or deleted, no instance gets a
// body and no fixture is made.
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

// Answers for physics, whose engine comes later: a world's scale is 1.
float PhysicsWorld_GetScale(CPhysicsWorld*) { return 1.0f; }

// Answers for physics, whose engine comes later: no body exists to destroy.
void PhysicsWorld_DestroyBody(CPhysicsWorld*, CPhysicsObject*) {}

// Answers for physics, whose engine comes later: no world binds a fixture.
void PhysicsWorld_BindFixture(CPhysicsWorld*, CPhysicsFixture*, CInstance*, float, float) {}

// Answers for physics, whose engine comes later: no body exists to free.
void PhysicsObject_Free(CPhysicsObject*) {}

// Answers for physics, whose engine comes later: no fixture is made.
CPhysicsFixture* PhysicsFixture_Create() { return nullptr; }

// Answers for physics, whose engine comes later: there is no fixture to shape.
void PhysicsFixture_SetPolygonShape(CPhysicsFixture*) {}

// Answers for physics, whose engine comes later: there is no fixture to shape.
void PhysicsFixture_AddPoint(CPhysicsFixture*, float, float) {}

// Answers for physics, whose engine comes later: there is no fixture to shape.
void PhysicsFixture_SetCircleShape(CPhysicsFixture*, float) {}

// Answers for physics, whose engine comes later: there is no fixture to set.
void PhysicsFixture_CopyMaterial(CPhysicsFixture*, const CObject*) {}

// Answers for physics, whose engine comes later: no fixture was made.
void PhysicsFixture_Delete(CPhysicsFixture*) {}
