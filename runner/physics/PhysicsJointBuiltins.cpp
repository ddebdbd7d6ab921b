// The joint built-ins: the nine creators, motor switching, the value codes
// and deletion. Anchors and lengths are pixels times the world's scale.
#include <box2d/b2_body.h>
#include <box2d/b2_distance_joint.h>
#include <box2d/b2_friction_joint.h>
#include <box2d/b2_gear_joint.h>
#include <box2d/b2_prismatic_joint.h>
#include <box2d/b2_pulley_joint.h>
#include <box2d/b2_revolute_joint.h>
#include <box2d/b2_weld_joint.h>
#include <box2d/b2_wheel_joint.h>

#include <cstdio>
#include <string>

#include "runner/core/Arguments.h"
#include "runner/core/BuiltinTable.h"
#include "runner/core/BuiltinResult.h"
#include "runner/object/Instance.h"
#include "runner/object/InstanceList.h"
#include "runner/object/Object.h"
#include "runner/physics/PhysicsBuiltinSupport.h"
#include "runner/physics/PhysicsBuiltins.h"
#include "runner/physics/PhysicsJoint.h"
#include "runner/physics/PhysicsObject.h"
#include "runner/physics/PhysicsWorldClass.h"
#include "runner/object/RoomInstances.h"

namespace {

using JointArgs = RValue*;
constexpr float kJointDegreesToRadians = 3.1415927f / 180.0f;

// -1 self, -2 other, an object index its first instance, else an id.
CInstance* JointInstance(int32_t target, CInstance* self, CInstance* other)
{
    // The constants -1 and -2 stand for the calling instance and the other instance.
    if (target == -1)
        return self;
    if (target == -2)
        return other;
    // A value in [0, 100000) is read as an object index and resolves to that object's first
    // instance, or null if the object has none. Any other value is looked up as an instance id.
    if (target >= 0 && target < 100000) {
        const CObject* object = Object_FindByIndex(target);
        return object != nullptr && object->instances.first != nullptr ? object->instances.first->instance : nullptr;
    }
    return Instance_FindById(target);
}

// The two bodies a creator joins, in the creator's world; false after the
// report the creator gives.
struct JointBodies {
    CPhysicsWorld* world = nullptr;
    CPhysicsObject* a = nullptr;
    CPhysicsObject* b = nullptr;
};

bool ResolveBodies(const char* name, CInstance* self, CInstance* other, JointArgs args, JointBodies* out)
{
    // Arguments 0 and 1 name the two instances; every creator keeps them in these two positions.
    const int32_t first = VXGI32(args, 0);
    const int32_t second = VXGI32(args, 1);
    CInstance* a = JointInstance(first, self, other);
    CInstance* b = JointInstance(second, self, other);
    char message[256];
    if (a == nullptr || b == nullptr) {
        // The message reports the first argument that failed to resolve. When both fail, that is
        // the first one.
        std::snprintf(message, sizeof message, "Unable to find instance: %d", a == nullptr ? first : second);
        PhysicsBuiltin_Report(message);
        return false;
    }
    out->world = RoomInstances_CurrentWorld();
    if (a->physicsObject == nullptr || b->physicsObject == nullptr || out->world == nullptr) {
        // A missing world and a missing body get different reports. The world check comes first,
        // because without a world there is nothing to compare the bodies against.
        if (out->world != nullptr) {
            std::snprintf(message, sizeof message, "%s: An instance does not have an associated physics representation",
                          name);
            PhysicsBuiltin_Report(message);
        } else {
            PhysicsBuiltin_Report("The current room does not have a physics world representation");
        }
        return false;
    }
    out->a = a->physicsObject;
    out->b = b->physicsObject;
    // One body cannot be joined to itself, nor a body of another world.
    if (out->a->body == out->b->body || out->a->world != out->world || out->b->world != out->world) {
        std::snprintf(message, sizeof message, "%s: the two bodies must differ and be in this room's world", name);
        PhysicsBuiltin_Report(message);
        return false;
    }
    return true;
}

// Reads real arguments [first, first + count) into `v`; the first
// `scaled` of them (from `scaledFrom`) times the world's scale.
bool JointReals(JointArgs args, int first, int count, float* v, float scale, int scaledFrom, int scaled)
{
    // Nothing is scaled if any argument fails to read, so a false return leaves the caller to
    // stop.
    if (!PhysicsBuiltin_Reals(args, first, count, v))
        return false;
    // The index runs over v, not over the arguments. For example, first=2, count=4, scaledFrom=0,
    // scaled=2 scales v[0] and v[1] (arguments 2 and 3) and leaves v[2] and v[3] as given.
    for (int i = scaledFrom; i < scaledFrom + scaled; ++i)
        v[i] *= scale;
    return true;
}

// A creator returns the new joint's id, or -1 when the library refused it.
void Made(RValue& result, CPhysicsJoint* joint) { Builtin_SetNumber(result, joint != nullptr ? joint->id : -1); }

void Refuse(const char* name, const char* why)
{
    PhysicsBuiltin_Report((std::string(name) + ": " + why).c_str());
}

void F_JointDistance(RValue& result, CInstance* self, CInstance* other, int, JointArgs args)
{
    // The result is set to -1 first, so every early return below reports failure.
    Builtin_SetNumber(result, -1);
    JointBodies j;
    float v[4];
    // Arguments 2–5 are the two world anchors, all four scaled. Argument 6 decides whether the
    // joined bodies collide.
    if (!ResolveBodies("physics_joint_distance_create", self, other, args, &j) ||
        !JointReals(args, 2, 4, v, j.world->scale, 0, 4))
        return;
    b2DistanceJointDef def;
    def.Initialize(j.a->body, j.b->body, b2Vec2(v[0], v[1]), b2Vec2(v[2], v[3]));
    def.collideConnected = VXGB(args, 6);
    Made(result, PhysicsJoint_Create(j.world, def, PHYSICS_JOINT_DISTANCE));
}

void F_JointRope(RValue& result, CInstance* self, CInstance* other, int, JointArgs args)
{
    Builtin_SetNumber(result, -1);
    JointBodies j;
    float v[5];
    if (!ResolveBodies("physics_rope_distance_create", self, other, args, &j) ||
        !JointReals(args, 2, 5, v, j.world->scale, 0, 5))
        return;
    // A negative maximum length is refused here, so it never reaches the library.
    if (v[4] < 0.0f) {
        Refuse("physics_joint_rope_create", "the maximum length must not be negative");
        return;
    }
    // A rope is a distance joint that may shorten to nothing and never
    // stretches past its length.
    b2DistanceJointDef def;
    def.bodyA = j.a->body;
    def.bodyB = j.b->body;
    // The world anchors are turned into each body's local frame, because this definition is filled
    // in by hand rather than through Initialize.
    def.localAnchorA = j.a->body->GetLocalPoint(b2Vec2(v[0], v[1]));
    def.localAnchorB = j.b->body->GetLocalPoint(b2Vec2(v[2], v[3]));
    def.minLength = 0.0f;
    def.maxLength = v[4];
    def.length = v[4];
    def.stiffness = 0.0f;
    def.damping = 0.0f;
    def.collideConnected = VXGB(args, 7);
    Made(result, PhysicsJoint_Create(j.world, def, PHYSICS_JOINT_ROPE));
}

void F_JointRevolute(RValue& result, CInstance* self, CInstance* other, int, JointArgs args)
{
    Builtin_SetNumber(result, -1);
    JointBodies j;
    float v[4];
    float motor[2];
    // Arguments 2–3 are the scaled anchor and 4–5 the limit angles in degrees, left unscaled.
    // Argument 6 enables the limit, 7–8 are the maximum motor torque and the motor speed, 9
    // enables the motor and 10 sets collision.
    if (!ResolveBodies("physics_joint_revolute_create", self, other, args, &j) ||
        !JointReals(args, 2, 4, v, j.world->scale, 0, 2) || !PhysicsBuiltin_Reals(args, 7, 2, motor))
        return;
    if (v[2] > v[3]) {
        Refuse("physics_joint_revolute_create", "the lower angle must not exceed the upper angle");
        return;
    }
    b2RevoluteJointDef def;
    def.Initialize(j.a->body, j.b->body, b2Vec2(v[0], v[1]));
    def.lowerAngle = v[2] * kJointDegreesToRadians;
    def.upperAngle = v[3] * kJointDegreesToRadians;
    def.enableLimit = VXGB(args, 6);
    def.maxMotorTorque = motor[0];
    def.motorSpeed = motor[1];
    def.enableMotor = VXGB(args, 9);
    def.collideConnected = VXGB(args, 10);
    Made(result, PhysicsJoint_Create(j.world, def, PHYSICS_JOINT_REVOLUTE));
}

void F_JointPrismatic(RValue& result, CInstance* self, CInstance* other, int, JointArgs args)
{
    Builtin_SetNumber(result, -1);
    JointBodies j;
    float v[6];
    float motor[2];
    if (!ResolveBodies("physics_joint_prismatic_create", self, other, args, &j) ||
        !JointReals(args, 2, 6, v, j.world->scale, 0, 2) || !PhysicsBuiltin_Reals(args, 9, 2, motor))
        return;
    // The translation limits (arguments 6 and 7) are not contiguous with the anchor, so they are
    // scaled here rather than by JointReals. Arguments 4–5, the axis, stay unscaled.
    v[4] *= j.world->scale;
    v[5] *= j.world->scale;
    // A zero axis is refused before Normalize runs, since a zero vector has no direction to
    // normalize.
    if (v[2] * v[2] + v[3] * v[3] <= 0.0f || v[4] > v[5]) {
        Refuse("physics_joint_prismatic_create", "the axis must not be zero nor the lower translation above the upper");
        return;
    }
    b2PrismaticJointDef def;
    b2Vec2 axis(v[2], v[3]);
    axis.Normalize();
    def.Initialize(j.a->body, j.b->body, b2Vec2(v[0], v[1]), axis);
    def.lowerTranslation = v[4];
    def.upperTranslation = v[5];
    def.enableLimit = VXGB(args, 8);
    def.maxMotorForce = motor[0];
    def.motorSpeed = motor[1];
    def.enableMotor = VXGB(args, 11);
    def.collideConnected = VXGB(args, 12);
    Made(result, PhysicsJoint_Create(j.world, def, PHYSICS_JOINT_PRISMATIC));
}

void F_JointPulley(RValue& result, CInstance* self, CInstance* other, int, JointArgs args)
{
    Builtin_SetNumber(result, -1);
    JointBodies j;
    float v[9];
    // Only the two ground anchors (v[0..3]) are scaled. v[4..7] are read as points in each body's
    // own frame and turned into world points below, and v[8] is the ratio.
    if (!ResolveBodies("physics_joint_pulley_create", self, other, args, &j) ||
        !JointReals(args, 2, 9, v, j.world->scale, 0, 4))
        return;
    const b2Vec2 anchorA = j.a->body->GetWorldPoint(b2Vec2(v[4], v[5]));
    const b2Vec2 anchorB = j.b->body->GetWorldPoint(b2Vec2(v[6], v[7]));
    const b2Vec2 groundA(v[0], v[1]);
    const b2Vec2 groundB(v[2], v[3]);
    // The library needs a ratio above its epsilon and two sides it can
    // measure.
    if (!(v[8] > b2_epsilon) || (anchorA - groundA).Length() <= b2_linearSlop ||
        (anchorB - groundB).Length() <= b2_linearSlop) {
        Refuse("physics_joint_pulley_create", "the ratio must be above 0 and each anchor apart from its ground anchor");
        return;
    }
    b2PulleyJointDef def;
    def.Initialize(j.a->body, j.b->body, groundA, groundB, anchorA, anchorB, v[8]);
    def.collideConnected = VXGB(args, 11);
    Made(result, PhysicsJoint_Create(j.world, def, PHYSICS_JOINT_PULLEY));
}

void F_JointWheel(RValue& result, CInstance* self, CInstance* other, int, JointArgs args)
{
    Builtin_SetNumber(result, -1);
    JointBodies j;
    float v[4];
    float rest[4];
    if (!ResolveBodies("physics_joint_wheel_create", self, other, args, &j) ||
        !JointReals(args, 2, 4, v, j.world->scale, 0, 2) || !PhysicsBuiltin_Reals(args, 7, 4, rest))
        return;
    // Arguments 2–3 give the axis. rest holds arguments 7–10: the maximum motor torque, the motor
    // speed, the frequency and the damping ratio.
    if (v[2] * v[2] + v[3] * v[3] <= 0.0f || rest[2] < 0.0f || rest[3] < 0.0f) {
        Refuse("physics_joint_wheel_create", "the axis must not be zero nor the frequency or damping negative");
        return;
    }
    b2WheelJointDef def;
    b2Vec2 axis(v[2], v[3]);
    axis.Normalize();
    def.Initialize(j.a->body, j.b->body, b2Vec2(v[0], v[1]), axis);
    def.enableMotor = VXGB(args, 6);
    def.maxMotorTorque = rest[0];
    def.motorSpeed = rest[1];
    def.collideConnected = VXGB(args, 11);
    CPhysicsJoint* joint = PhysicsJoint_Create(j.world, def, PHYSICS_JOINT_WHEEL);
    if (joint != nullptr) {
        // The spring goes through SetValue rather than the definition, so the record keeps the
        // frequency and damping ratio for later reads. Frequency is set first and the damping
        // ratio second; each call reapplies the spring.
        PhysicsJoint_SetValue(joint, 18, rest[2], j.world->scale);
        PhysicsJoint_SetValue(joint, 17, rest[3], j.world->scale);
    }
    Made(result, joint);
}

void F_JointGear(RValue& result, CInstance* self, CInstance* other, int, JointArgs args)
{
    Builtin_SetNumber(result, -1);
    JointBodies j;
    if (!ResolveBodies("physics_joint_gear_create", self, other, args, &j))
        return;
    // Arguments 2 and 3 are the ids of the joints the gear couples.
    CPhysicsJoint* first = PhysicsJoint_Find(VXGI32(args, 2));
    CPhysicsJoint* second = PhysicsJoint_Find(VXGI32(args, 3));
    if (first == nullptr || second == nullptr) {
        PhysicsBuiltin_Report("A joint does not exist");
        return;
    }
    float ratio = 0.0f;
    if (!PhysicsBuiltin_Reals(args, 4, 1, &ratio))
        return;
    auto gearable = [](const CPhysicsJoint* joint) {
        return joint->kind == PHYSICS_JOINT_REVOLUTE || joint->kind == PHYSICS_JOINT_PRISMATIC;
    };
    // These refusals return -1 with no report. Only revolute and prismatic joints of this world
    // can be geared, and the two joints must not share body B.
    if (!gearable(first) || !gearable(second) || first->world != j.world || second->world != j.world ||
        first->joint->GetBodyB() == second->joint->GetBodyB())
        return;
    b2GearJointDef def;
    def.bodyA = j.a->body;
    def.bodyB = j.b->body;
    def.joint1 = first->joint;
    def.joint2 = second->joint;
    def.ratio = ratio;
    // Collision between the geared bodies is always off; this creator takes no argument for it.
    def.collideConnected = false;
    Made(result, PhysicsJoint_Create(j.world, def, PHYSICS_JOINT_GEAR));
}

void F_JointWeld(RValue& result, CInstance* self, CInstance* other, int, JointArgs args)
{
    Builtin_SetNumber(result, -1);
    JointBodies j;
    float v[5];
    if (!ResolveBodies("physics_joint_weld_create", self, other, args, &j) ||
        !JointReals(args, 2, 5, v, j.world->scale, 0, 2))
        return;
    if (v[3] < 0.0f || v[4] < 0.0f) {
        Refuse("physics_joint_weld_create", "the frequency and damping ratio must not be negative");
        return;
    }
    b2WeldJointDef def;
    def.Initialize(j.a->body, j.b->body, b2Vec2(v[0], v[1]));
    // The angle is negated while it is converted; for example, 90 degrees gives about -1.5708 rad.
    def.referenceAngle = v[2] * -kJointDegreesToRadians;
    def.collideConnected = VXGB(args, 7);
    CPhysicsJoint* joint = PhysicsJoint_Create(j.world, def, PHYSICS_JOINT_WELD);
    if (joint != nullptr) {
        // v[3] is the frequency and v[4] the damping ratio; both were read unscaled, since only
        // v[0..1] are scaled.
        PhysicsJoint_SetValue(joint, 18, v[3], j.world->scale);
        PhysicsJoint_SetValue(joint, 17, v[4], j.world->scale);
    }
    Made(result, joint);
}

void F_JointFriction(RValue& result, CInstance* self, CInstance* other, int, JointArgs args)
{
    Builtin_SetNumber(result, -1);
    JointBodies j;
    float v[4];
    if (!ResolveBodies("physics_joint_friction_create", self, other, args, &j) ||
        !JointReals(args, 2, 4, v, j.world->scale, 0, 2))
        return;
    // v[2] is the maximum force and v[3] the maximum torque; both are used as given, without the
    // world's scale.
    if (v[2] < 0.0f || v[3] < 0.0f) {
        Refuse("physics_joint_friction_create", "the maximum force and torque must not be negative");
        return;
    }
    b2FrictionJointDef def;
    def.Initialize(j.a->body, j.b->body, b2Vec2(v[0], v[1]));
    def.maxForce = v[2];
    def.maxTorque = v[3];
    def.collideConnected = VXGB(args, 6);
    Made(result, PhysicsJoint_Create(j.world, def, PHYSICS_JOINT_FRICTION));
}

CPhysicsJoint* JointOf(JointArgs args)
{
    // Argument 0 is the joint id for all four joint operations below.
    CPhysicsJoint* joint = PhysicsJoint_Find(VXGI32(args, 0));
    if (joint == nullptr)
        PhysicsBuiltin_Report("A joint does not exist");
    return joint;
}

void F_JointEnableMotor(RValue&, CInstance*, CInstance*, int, JointArgs args)
{
    // These operations act on the world recorded in the joint, whatever room is current.
    if (CPhysicsJoint* joint = JointOf(args))
        PhysicsJoint_EnableMotor(joint, VXGB(args, 1));
}

void F_JointGetValue(RValue& result, CInstance*, CInstance*, int, JointArgs args)
{
    if (CPhysicsJoint* joint = JointOf(args))
        Builtin_SetNumber(result, PhysicsJoint_GetValue(joint, VXGI32(args, 1), joint->world->scale));
}

void F_JointSetValue(RValue&, CInstance*, CInstance*, int, JointArgs args)
{
    if (CPhysicsJoint* joint = JointOf(args))
        PhysicsJoint_SetValue(joint, VXGI32(args, 1), VXGR(args, 2), joint->world->scale);
}

void F_JointDelete(RValue&, CInstance*, CInstance*, int, JointArgs args)
{
    // Deletion needs the current room to have a world, but PhysicsJoint_Delete destroys the joint
    // in its own recorded world. An unknown id does nothing and gives no report.
    if (RoomInstances_CurrentWorld() == nullptr) {
        PhysicsBuiltin_Report("The current room does not have a physics world representation");
        return;
    }
    PhysicsJoint_Delete(VXGI32(args, 0));
}

struct JointRow {
    const char* name;
    BuiltinFunctionPtr function;
    int32_t argc;
};

// Each row's argc must match the highest argument index its function reads, plus one. For example,
// the revolute creator reads index 10, so its count is 11.
constexpr JointRow kJointRows[] = {
    {"physics_joint_distance_create", F_JointDistance, 7},
    {"physics_joint_rope_create", F_JointRope, 8},
    {"physics_joint_revolute_create", F_JointRevolute, 11},
    {"physics_joint_prismatic_create", F_JointPrismatic, 13},
    {"physics_joint_pulley_create", F_JointPulley, 12},
    {"physics_joint_wheel_create", F_JointWheel, 12},
    {"physics_joint_gear_create", F_JointGear, 5},
    {"physics_joint_weld_create", F_JointWeld, 8},
    {"physics_joint_friction_create", F_JointFriction, 7},
    {"physics_joint_enable_motor", F_JointEnableMotor, 2},
    {"physics_joint_get_value", F_JointGetValue, 2},
    {"physics_joint_set_value", F_JointSetValue, 3},
    {"physics_joint_delete", F_JointDelete, 1},
};

}  // namespace

// Each row is passed to Function_Register.
void PhysicsBuiltins_RegisterJoints()
{
    for (const JointRow& row : kJointRows)
        Function_Register(row.name, row.function, row.argc);
}
