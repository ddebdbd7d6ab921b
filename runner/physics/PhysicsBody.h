#pragma once
// The properties of an instance's physics body that scripts read and write
// as built-in variables. Values are in the units scripts see: positions and
// speeds in pixels (divided and multiplied by the world's scale here),
// angles in degrees. Main thread only.

#include <cstdint>

class CInstance;
class CPhysicsObject;
class CPhysicsWorld;

enum PhysicsProperty : int32_t {
    PHYSICS_ROTATION,
    PHYSICS_POSITION_X,
    PHYSICS_POSITION_Y,
    PHYSICS_ANGULAR_VELOCITY,
    PHYSICS_LINEAR_VELOCITY_X,
    PHYSICS_LINEAR_VELOCITY_Y,
    PHYSICS_SPEED_X,
    PHYSICS_SPEED_Y,
    PHYSICS_ANGULAR_DAMPING,
    PHYSICS_LINEAR_DAMPING,
    PHYSICS_BULLET,
    PHYSICS_FIXED_ROTATION,
    PHYSICS_ACTIVE,
    PHYSICS_MASS,
    PHYSICS_INERTIA,
    PHYSICS_COM_X,
    PHYSICS_COM_Y,
    PHYSICS_SPEED,
    PHYSICS_DYNAMIC,
    PHYSICS_KINEMATIC,
    PHYSICS_SLEEPING,
    PHYSICS_POSITION_XPREVIOUS,
    PHYSICS_POSITION_YPREVIOUS,
    PHYSICS_CONTACT_COUNT,
    PHYSICS_CONTACT_X,
    PHYSICS_CONTACT_Y,
    PHYSICS_CONTACT_NORMAL_X,
    PHYSICS_CONTACT_NORMAL_Y,
};

// The body's property; `world` may be null for the unscaled ones.
double PhysicsObject_Get(CPhysicsWorld* world, CPhysicsObject* body, PhysicsProperty property);
void PhysicsObject_Set(CPhysicsWorld* world, CPhysicsObject* body, PhysicsProperty property, double value);
// A contact of the instance in the last step: the count, or the point or
// normal `index`; false when there is no such contact.
bool PhysicsWorld_GetContact(CPhysicsWorld* world, CInstance* instance, PhysicsProperty property, int32_t index,
                             double* out);
