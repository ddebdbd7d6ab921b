#pragma once
// Joints between the bodies of two instances, known to scripts by id: the
// record ties the id to the library joint and to the world that made it,
// so every operation acts in that world. Ids start at 1 and are never
// reused. Main thread only.

#include <cstdint>

class CPhysicsObject;
class CPhysicsWorld;
class b2Body;
class b2Joint;
struct b2JointDef;

enum PhysicsJointKind : int32_t {
    PHYSICS_JOINT_REVOLUTE = 1,
    PHYSICS_JOINT_PRISMATIC = 2,
    PHYSICS_JOINT_DISTANCE = 3,
    PHYSICS_JOINT_PULLEY = 4,
    PHYSICS_JOINT_GEAR = 6,
    PHYSICS_JOINT_WHEEL = 7,
    PHYSICS_JOINT_WELD = 8,
    PHYSICS_JOINT_FRICTION = 9,
    PHYSICS_JOINT_ROPE = 10,
};

struct CPhysicsJoint {
    CPhysicsWorld* world;
    b2Joint* joint;
    int32_t id;
    PhysicsJointKind kind;
    // Soft joints keep what scripts gave; the library's stiffness and
    // damping are worked out from them on every change.
    float frequency = 0.0f;
    float dampingRatio = 0.0f;
};

// Makes the joint in the world and its record; null when the world refused.
CPhysicsJoint* PhysicsJoint_Create(CPhysicsWorld* world, const b2JointDef& definition, PhysicsJointKind kind);
CPhysicsJoint* PhysicsJoint_Find(int32_t id);
CPhysicsJoint* PhysicsJoint_FindByJoint(const b2Joint* joint);
// Destroys the joint in its own world, the gear joints that use it first.
bool PhysicsJoint_Delete(int32_t id);
// Deletes the joints attached to a body (before the body goes).
void PhysicsJoint_DeleteAttached(b2Body* body);
// Forgets the records of a world's joints (the world is ending).
void PhysicsJoint_ForgetWorld(const CPhysicsWorld* world);

void PhysicsJoint_EnableMotor(CPhysicsJoint* joint, bool enable);
double PhysicsJoint_GetValue(CPhysicsJoint* joint, int32_t code, float scale);
void PhysicsJoint_SetValue(CPhysicsJoint* joint, int32_t code, double value, float scale);
