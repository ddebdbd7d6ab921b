#pragma once
// The physics world of a room: made when a room that asks for physics is
// loaded, copied with the room, stepped by the main loop and deleted with
// the room. Main thread only.

#include <cstdint>

class CPhysicsWorld;

// A world at `pixelsToMetres` stepped `updateSpeed` times a second; null
// when none can be made.
CPhysicsWorld* PhysicsWorld_Create(float pixelsToMetres, int32_t updateSpeed);
CPhysicsWorld* PhysicsWorld_Copy(const CPhysicsWorld* source);
void PhysicsWorld_SetGravity(CPhysicsWorld* world, float x, float y);
void PhysicsWorld_Delete(CPhysicsWorld* world);
