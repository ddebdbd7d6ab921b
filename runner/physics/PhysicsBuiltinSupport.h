#pragma once
// What the physics built-ins share: the current room's world, the caller's
// body, the reports they give and finite argument reading.

#include <cstdint>

#include "runner/core/Value.h"

class CInstance;
class CPhysicsObject;
class CPhysicsWorld;

// The current room's world; null (with the report W, or R without a room
// when `roomReport`) when there is none.
CPhysicsWorld* PhysicsBuiltin_World(bool roomReport = false);
// The caller's body; null with the report I.
CPhysicsObject* PhysicsBuiltin_Body(CInstance* self);
// Reads `count` real arguments from `first` as floats; false, with a
// report, when one is not a finite number the library can take.
bool PhysicsBuiltin_Reals(const RValue* args, int first, int count, float* out);
void PhysicsBuiltin_Report(const char* message);
