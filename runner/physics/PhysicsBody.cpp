// The body properties behind the instance variables named phy_, and the
// contact points the collision variables read.
#include "runner/physics/PhysicsBody.h"

#include <box2d/b2_body.h>

#include <cmath>

#include "runner/core/Error.h"
#include "runner/data/GameHeader.h"
#include "runner/physics/PhysicsObject.h"
#include "runner/physics/PhysicsValidate.h"
#include "runner/physics/PhysicsWorldClass.h"
#include "runner/object/RoomInstances.h"
#include "runner/core/GameSpeed.h"

namespace {

// Radians-to-degrees factor for body angles and angular velocity, built on pi as a float.
constexpr double kBodyRadiansToDegrees = 180.0 / double(3.1415927f);

// Steps a second: the game speed in the newer object model, else the room's.
double BodyStepRate()
{
    // Steps per second, used to turn per-second velocities into per-step speeds. With no current
    // room the rate is 60.
    if (Game_NewObjectModel())
        return GameSpeed.GetFPS();
    const CRoomInstances* room = RoomInstances_Current();
    return room != nullptr ? double(room->speed) : 60.0;
}

// A null world gives scale 1, so values pass through unscaled.
double Scale(CPhysicsWorld* world) { return world != nullptr ? double(world->scale) : 1.0; }

}  // namespace

// Returns 0 for a missing body and for any property not listed. Positions and velocities are
// divided by the scale to give pixels, and the speed values are divided further by the step rate.
// Example: velocity.x of 3 at scale 0.1 and 60 steps a second reads 3 / 0.1 / 60 = 0.5 as the x
// speed. Flag properties read 1 or 0, and sleeping reads 1 when the body is not awake.
double PhysicsObject_Get(CPhysicsWorld* world, CPhysicsObject* object, PhysicsProperty property)
{
    const b2Body* body = object != nullptr ? object->body : nullptr;
    if (body == nullptr)
        return 0.0;
    const double scale = Scale(world);
    const b2Vec2 velocity = body->GetLinearVelocity();
    switch (property) {
    case PHYSICS_ROTATION:
        return body->GetAngle() * kBodyRadiansToDegrees;
    case PHYSICS_POSITION_X:
        return body->GetPosition().x / scale;
    case PHYSICS_POSITION_Y:
        return body->GetPosition().y / scale;
    case PHYSICS_ANGULAR_VELOCITY:
        return body->GetAngularVelocity() * kBodyRadiansToDegrees;
    case PHYSICS_LINEAR_VELOCITY_X:
        return velocity.x / scale;
    case PHYSICS_LINEAR_VELOCITY_Y:
        return velocity.y / scale;
    case PHYSICS_SPEED_X:
        return velocity.x / scale / BodyStepRate();
    case PHYSICS_SPEED_Y:
        return velocity.y / scale / BodyStepRate();
    case PHYSICS_ANGULAR_DAMPING:
        return body->GetAngularDamping();
    case PHYSICS_LINEAR_DAMPING:
        return body->GetLinearDamping();
    case PHYSICS_BULLET:
        return body->IsBullet() ? 1.0 : 0.0;
    case PHYSICS_FIXED_ROTATION:
        return body->IsFixedRotation() ? 1.0 : 0.0;
    case PHYSICS_ACTIVE:
        return body->IsEnabled() ? 1.0 : 0.0;
    case PHYSICS_MASS:
        return body->GetMass();
    case PHYSICS_INERTIA:
        return body->GetInertia();
    case PHYSICS_COM_X:
        return body->GetWorldCenter().x / scale;
    case PHYSICS_COM_Y:
        return body->GetWorldCenter().y / scale;
    case PHYSICS_SPEED:
        return velocity.Length() / scale / BodyStepRate();
    case PHYSICS_DYNAMIC:
        return body->GetType() == b2_dynamicBody ? 1.0 : 0.0;
    case PHYSICS_KINEMATIC:
        return body->GetType() == b2_kinematicBody ? 1.0 : 0.0;
    case PHYSICS_SLEEPING:
        return body->IsAwake() ? 0.0 : 1.0;
    case PHYSICS_POSITION_XPREVIOUS:
        return object->previousX / scale;
    case PHYSICS_POSITION_YPREVIOUS:
        return object->previousY / scale;
    default:
        return 0.0;
    }
}

// Ignores a missing body, and reports any non-finite value. Positions and velocities are
// multiplied by the scale, and the speed values also by the step rate, so each is the reverse of
// the reading in PhysicsObject_Get. Example: an x speed of 0.5 at scale 0.1 and 60 steps a second
// sets a velocity of 3. Properties not listed, such as the mass, are left unchanged.
void PhysicsObject_Set(CPhysicsWorld* world, CPhysicsObject* object, PhysicsProperty property, double number)
{
    b2Body* body = object != nullptr ? object->body : nullptr;
    if (body == nullptr)
        return;
    if (!Physics_Finite(number)) {
        Error_Show("A physics property can only be set to a finite number", false);
        return;
    }
    const float value = float(number);
    const float scale = float(Scale(world));
    // Each single-axis write keeps the other axis's current velocity or position.
    const b2Vec2 velocity = body->GetLinearVelocity();
    const b2Vec2 position = body->GetPosition();
    switch (property) {
    case PHYSICS_ROTATION:
        object->SetRotation(value);
        break;
    case PHYSICS_POSITION_X:
        object->SetPosition(value * scale, position.y);
        break;
    case PHYSICS_POSITION_Y:
        object->SetPosition(position.x, value * scale);
        break;
    case PHYSICS_ANGULAR_VELOCITY:
        object->SetAngularVelocity(value);
        break;
    case PHYSICS_LINEAR_VELOCITY_X:
        object->SetLinearVelocity(value * scale, velocity.y);
        break;
    case PHYSICS_LINEAR_VELOCITY_Y:
        object->SetLinearVelocity(velocity.x, value * scale);
        break;
    case PHYSICS_SPEED_X:
        object->SetLinearVelocity(float(value * scale * BodyStepRate()), velocity.y);
        break;
    case PHYSICS_SPEED_Y:
        object->SetLinearVelocity(velocity.x, float(value * scale * BodyStepRate()));
        break;
    case PHYSICS_ANGULAR_DAMPING:
        // Negative damping is clamped to 0. Flags below count as true above 0.5.
        body->SetAngularDamping(value < 0.0f ? 0.0f : value);
        break;
    case PHYSICS_LINEAR_DAMPING:
        body->SetLinearDamping(value < 0.0f ? 0.0f : value);
        break;
    case PHYSICS_BULLET:
        body->SetBullet(value > 0.5f);
        break;
    case PHYSICS_FIXED_ROTATION:
        body->SetFixedRotation(value > 0.5f);
        break;
    case PHYSICS_ACTIVE:
        body->SetEnabled(value > 0.5f);
        break;
    default:
        break;
    }
}

// Sets `*out` to 0 first, so it reads 0 on every false return. With a world present, the count
// always succeeds. For a point or normal, the X properties take the x component and the others the
// y component.
bool PhysicsWorld_GetContact(CPhysicsWorld* world, CInstance* instance, PhysicsProperty property, int32_t index,
                             double* out)
{
    *out = 0.0;
    if (world == nullptr)
        return false;
    if (property == PHYSICS_CONTACT_COUNT) {
        *out = world->GetContactPointCount(instance);
        return true;
    }
    float x = 0.0f;
    float y = 0.0f;
    const bool normal = property == PHYSICS_CONTACT_NORMAL_X || property == PHYSICS_CONTACT_NORMAL_Y;
    const bool found = normal ? world->GetContactNormal(instance, index, &x, &y)
                              : world->GetContactPoint(instance, index, &x, &y);
    if (!found)
        return false;
    *out = (property == PHYSICS_CONTACT_X || property == PHYSICS_CONTACT_NORMAL_X) ? x : y;
    return true;
}
