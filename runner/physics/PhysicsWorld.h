#pragma once
// The physics world of a room: made when a room that asks for physics is
// loaded, copied with the room, stepped by the main loop and deleted with
// the room. Main thread only.

#include <cstdint>

class CPhysicsObject;
class CPhysicsWorld;

// A world at `pixelsToMetres` stepped `updateSpeed` times a second; null
// when none can be made.
CPhysicsWorld* PhysicsWorld_Create(float pixelsToMetres, int32_t updateSpeed);
CPhysicsWorld* PhysicsWorld_Copy(const CPhysicsWorld* source);
void PhysicsWorld_SetGravity(CPhysicsWorld* world, float x, float y);
void PhysicsWorld_Delete(CPhysicsWorld* world);
// Steps the room's world at `rate` frames per second.
void PhysicsWorld_Update(CPhysicsWorld* world, int32_t rate, bool physicsFlag);
// A body's previous state takes its current one; true when the instance's
// record is bound to a body.
bool PhysicsObject_StepBegin(CPhysicsObject* record);
// Makes the physics library's failed checks run-time errors (debug mode).
void Physics_SetAssertHandler();
