// Debug drawing of physics worlds as it is until it is built: nothing is
// drawn.
#include "runner/physics/PhysicsWorld.h"

// Answers for physics drawing, which comes later: nothing is drawn.
void PhysicsWorld_DrawDebug(CPhysicsWorld*, uint32_t) {}

// Answers for physics drawing, which comes later: nothing is drawn.
void PhysicsObject_DrawDebug(CPhysicsObject*, float) {}
