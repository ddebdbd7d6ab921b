// The joint table and the operations on one joint.
#include "runner/physics/PhysicsJoint.h"

#include <box2d/b2_body.h>
#include <box2d/b2_distance_joint.h>
#include <box2d/b2_friction_joint.h>
#include <box2d/b2_gear_joint.h>
#include <box2d/b2_prismatic_joint.h>
#include <box2d/b2_pulley_joint.h>
#include <box2d/b2_revolute_joint.h>
#include <box2d/b2_weld_joint.h>
#include <box2d/b2_wheel_joint.h>

#include <box2d/b2_common.h>

#include <cfloat>
#include <map>
#include <memory>
#include <vector>

#include "runner/physics/PhysicsValidate.h"
#include "runner/physics/PhysicsWorldClass.h"

namespace {

// The table owns every joint record; each record is reached by its script id, and nextId only
// grows, so a deleted id is never handed out again.
struct JointTable {
    std::map<int32_t, std::unique_ptr<CPhysicsJoint>> byId;
    int32_t nextId = 1;
};

// A function-local static, so the table is built on first use, whichever of the functions below
// runs first.
JointTable& Joints()
{
    static JointTable table;
    return table;
}

constexpr float kRadiansToDegrees = 180.0f / 3.1415927f;
constexpr float kDegreesToRadiansJoint = 3.1415927f / 180.0f;

// Gives a soft joint the library's stiffness and damping for the
// frequency and damping ratio its record keeps.
void ApplySpring(CPhysicsJoint* record)
{
    // The weld joint takes angular stiffness, while wheel and distance joints take linear
    // stiffness. Both library helpers turn a frequency and damping ratio into stiffness and
    // damping using the masses of the two bodies.
    b2Joint* joint = record->joint;
    float stiffness = 0.0f;
    float damping = 0.0f;
    if (record->kind == PHYSICS_JOINT_WELD) {
        b2AngularStiffness(stiffness, damping, record->frequency, record->dampingRatio, joint->GetBodyA(),
                           joint->GetBodyB());
        auto* weld = static_cast<b2WeldJoint*>(joint);
        weld->SetStiffness(stiffness);
        weld->SetDamping(damping);
        return;
    }
    b2LinearStiffness(stiffness, damping, record->frequency, record->dampingRatio, joint->GetBodyA(),
                      joint->GetBodyB());
    if (record->kind == PHYSICS_JOINT_WHEEL) {
        auto* wheel = static_cast<b2WheelJoint*>(joint);
        wheel->SetStiffness(stiffness);
        wheel->SetDamping(damping);
    } else if (record->kind == PHYSICS_JOINT_DISTANCE) {
        auto* distance = static_cast<b2DistanceJoint*>(joint);
        distance->SetStiffness(stiffness);
        distance->SetDamping(damping);
        // A spring needs room to stretch; without one the joint is rigid.
        distance->SetMinLength(record->frequency > 0.0f ? 0.0f : distance->GetLength());
        distance->SetMaxLength(record->frequency > 0.0f ? FLT_MAX : distance->GetLength());
    }
}

}  // namespace

CPhysicsJoint* PhysicsJoint_Create(CPhysicsWorld* world, const b2JointDef& definition, PhysicsJointKind kind)
{
    // Records only ever join two distinct bodies. A null world or body, or a body joined to
    // itself, returns null before anything reaches the library.
    if (world == nullptr || definition.bodyA == nullptr || definition.bodyB == nullptr ||
        definition.bodyA == definition.bodyB)
        return nullptr;
    // Both bodies are woken so that a joint made between sleeping bodies takes effect on the next
    // step.
    definition.bodyA->SetAwake(true);
    definition.bodyB->SetAwake(true);
    b2Joint* joint = world->World()->CreateJoint(&definition);
    if (joint == nullptr)
        return nullptr;
    JointTable& table = Joints();
    auto record = std::make_unique<CPhysicsJoint>();
    record->world = world;
    record->joint = joint;
    // The id is taken only after the library has made the joint, so a refused joint uses up no id.
    record->id = table.nextId++;
    record->kind = kind;
    CPhysicsJoint* made = record.get();
    // The joint's user data points back at its record. The table keeps ownership through the
    // unique_ptr; the pointer stays valid until the record is erased.
    joint->GetUserData().pointer = reinterpret_cast<uintptr_t>(made);
    table.byId.emplace(made->id, std::move(record));
    return made;
}

CPhysicsJoint* PhysicsJoint_Find(int32_t id)
{
    auto it = Joints().byId.find(id);
    return it != Joints().byId.end() ? it->second.get() : nullptr;
}

// This is a linear scan of the whole table, comparing the library pointer in each record.
CPhysicsJoint* PhysicsJoint_FindByJoint(const b2Joint* joint)
{
    for (auto& [id, record] : Joints().byId)
        if (record->joint == joint)
            return record.get();
    return nullptr;
}

bool PhysicsJoint_Delete(int32_t id)
{
    CPhysicsJoint* record = PhysicsJoint_Find(id);
    if (record == nullptr)
        return false;
    // A gear joint keeps pointers to the joints it couples: it goes first.
    std::vector<int32_t> gears;
    // Ids are collected first and deleted afterwards, because deleting inside this loop would
    // erase map entries while they are being iterated. The recursive call cannot cascade: gear
    // joints are only made on revolute or prismatic joints, so no gear ever refers to another
    // gear.
    for (auto& [gearId, other] : Joints().byId)
        if (other->kind == PHYSICS_JOINT_GEAR && other->world == record->world) {
            auto* gear = static_cast<b2GearJoint*>(other->joint);
            if (gear->GetJoint1() == record->joint || gear->GetJoint2() == record->joint)
                gears.push_back(gearId);
        }
    for (int32_t gearId : gears)
        PhysicsJoint_Delete(gearId);
    // The library joint is destroyed before the record is erased, so the record's world and joint
    // pointers are still readable here.
    record->world->World()->DestroyJoint(record->joint);
    Joints().byId.erase(id);
    return true;
}

void PhysicsJoint_DeleteAttached(b2Body* body)
{
    // Each pass destroys the joint at the head of the body's list, which unlinks it, so the loop
    // ends once the list is empty. A recorded joint goes through PhysicsJoint_Delete so its record
    // and any gears on it go too. A joint with no record is destroyed directly.
    while (b2JointEdge* edge = body->GetJointList()) {
        CPhysicsJoint* record = PhysicsJoint_FindByJoint(edge->joint);
        if (record != nullptr) {
            PhysicsJoint_Delete(record->id);
        } else {
            b2World* world = body->GetWorld();
            world->DestroyJoint(edge->joint);
        }
    }
}

void PhysicsJoint_ForgetWorld(const CPhysicsWorld* world)
{
    auto& byId = Joints().byId;
    // Only the records are erased here; nothing calls DestroyJoint. erase returns the next
    // iterator, which keeps the loop valid while entries are removed.
    for (auto it = byId.begin(); it != byId.end();)
        it = it->second->world == world ? byId.erase(it) : std::next(it);
}

void PhysicsJoint_EnableMotor(CPhysicsJoint* record, bool enable)
{
    // Only revolute, prismatic and wheel joints have motors; every other kind ignores the call.
    switch (record->kind) {
    case PHYSICS_JOINT_REVOLUTE:
        static_cast<b2RevoluteJoint*>(record->joint)->EnableMotor(enable);
        break;
    case PHYSICS_JOINT_PRISMATIC:
        static_cast<b2PrismaticJoint*>(record->joint)->EnableMotor(enable);
        break;
    case PHYSICS_JOINT_WHEEL:
        static_cast<b2WheelJoint*>(record->joint)->EnableMotor(enable);
        break;
    default:
        break;
    }
}

double PhysicsJoint_GetValue(CPhysicsJoint* record, int32_t code, float scale)
{
    b2Joint* joint = record->joint;
    const PhysicsJointKind kind = record->kind;
    // This value goes to the library as the inverse-step argument of the force and torque queries.
    // It is 1 / updateSpeed, or 0 when updateSpeed is 0 to avoid a division by zero; for example,
    // updateSpeed 30 passes 1/30.
    const float inverseStep = record->world->updateSpeed != 0 ? 1.0f / float(record->world->updateSpeed) : 0.0f;
    // Each kind's view of the joint, taken only once its kind is known.
    auto revolute = [joint] { return static_cast<b2RevoluteJoint*>(joint); };
    auto prismatic = [joint] { return static_cast<b2PrismaticJoint*>(joint); };
    auto wheel = [joint] { return static_cast<b2WheelJoint*>(joint); };
    auto distance = [joint] { return static_cast<b2DistanceJoint*>(joint); };
    switch (code) {
    // Anchors are divided by the world's scale, undoing the multiply the creators apply. For
    // example, scale 0.1 and an anchor x of 3 returns 30.
    case 0:
        return joint->GetAnchorA().x / scale;
    case 1:
        return joint->GetAnchorA().y / scale;
    case 2:
        return joint->GetAnchorB().x / scale;
    case 3:
        return joint->GetAnchorB().y / scale;
    case 4:
        return joint->GetReactionForce(inverseStep).x;
    case 5:
        return joint->GetReactionForce(inverseStep).y;
    case 6:
        return joint->GetReactionTorque(inverseStep);
    case 7:
        // Codes that do not fit the joint's kind fall through to 0.0 rather than casting to the
        // wrong joint type.
        if (kind == PHYSICS_JOINT_REVOLUTE)
            return revolute()->GetMotorSpeed();
        if (kind == PHYSICS_JOINT_PRISMATIC)
            return prismatic()->GetMotorSpeed();
        if (kind == PHYSICS_JOINT_WHEEL)
            return wheel()->GetMotorSpeed();
        return 0.0;
    case 8:
        if (kind == PHYSICS_JOINT_REVOLUTE)
            return revolute()->GetJointAngle();
        if (kind == PHYSICS_JOINT_WELD)
            return static_cast<b2WeldJoint*>(joint)->GetReferenceAngle();
        return 0.0;
    case 9:
        if (kind == PHYSICS_JOINT_REVOLUTE)
            return revolute()->GetMotorTorque(inverseStep);
        if (kind == PHYSICS_JOINT_WHEEL)
            return wheel()->GetMotorTorque(inverseStep);
        return 0.0;
    case 10:
        if (kind == PHYSICS_JOINT_REVOLUTE)
            return revolute()->GetMaxMotorTorque();
        if (kind == PHYSICS_JOINT_WHEEL)
            return wheel()->GetMaxMotorTorque();
        return 0.0;
    case 11:
        if (kind == PHYSICS_JOINT_PRISMATIC)
            return prismatic()->GetJointTranslation() / scale;
        if (kind == PHYSICS_JOINT_WHEEL)
            return wheel()->GetJointTranslation() / scale;
        return 0.0;
    case 12:
        if (kind == PHYSICS_JOINT_PRISMATIC)
            return prismatic()->GetJointSpeed();
        if (kind == PHYSICS_JOINT_WHEEL)
            return wheel()->GetJointLinearSpeed();
        return 0.0;
    case 13:
        return kind == PHYSICS_JOINT_PRISMATIC ? prismatic()->GetMotorForce(inverseStep) : 0.0;
    case 14:
        return kind == PHYSICS_JOINT_PRISMATIC ? prismatic()->GetMaxMotorForce() : 0.0;
    case 15:
        // Code 15 means the spring length for a distance joint and the first side's length for a
        // pulley.
        if (kind == PHYSICS_JOINT_DISTANCE)
            return distance()->GetLength() / scale;
        if (kind == PHYSICS_JOINT_PULLEY)
            return static_cast<b2PulleyJoint*>(joint)->GetLengthA() / scale;
        return 0.0;
    case 16:
        return kind == PHYSICS_JOINT_PULLEY ? static_cast<b2PulleyJoint*>(joint)->GetLengthB() / scale : 0.0;
    case 17:
    case 18:
        // These codes return the values stored in the record, not values read back from the
        // library. Code 17 is the damping ratio and code 18 the frequency.
        if (kind == PHYSICS_JOINT_DISTANCE || kind == PHYSICS_JOINT_WHEEL || kind == PHYSICS_JOINT_WELD)
            return code == 17 ? record->dampingRatio : record->frequency;
        return 0.0;
    case 19:
        return kind == PHYSICS_JOINT_REVOLUTE ? revolute()->GetLowerLimit() * kRadiansToDegrees : 0.0;
    case 20:
        return kind == PHYSICS_JOINT_REVOLUTE ? revolute()->GetUpperLimit() * kRadiansToDegrees : 0.0;
    case 21:
        return kind == PHYSICS_JOINT_REVOLUTE && revolute()->IsLimitEnabled() ? 1.0 : 0.0;
    case 22:
        // A rope is made from a distance joint definition, so the distance-joint cast is the
        // correct view of it.
        return kind == PHYSICS_JOINT_ROPE ? distance()->GetMaxLength() / scale : 0.0;
    case 23:
        return kind == PHYSICS_JOINT_FRICTION ? static_cast<b2FrictionJoint*>(joint)->GetMaxTorque() : 0.0;
    case 24:
        return kind == PHYSICS_JOINT_FRICTION ? static_cast<b2FrictionJoint*>(joint)->GetMaxForce() : 0.0;
    default:
        return 0.0;
    }
}

void PhysicsJoint_SetValue(CPhysicsJoint* record, int32_t code, double number, float scale)
{
    // The library checks its values by ending the process: a value it
    // cannot take changes nothing.
    const float value = float(number);
    // Physics_Finite is checked on the double, and every case below then uses the float copy made
    // above.
    if (!Physics_Finite(number))
        return;
    b2Joint* joint = record->joint;
    const PhysicsJointKind kind = record->kind;
    auto revolute = [joint] { return static_cast<b2RevoluteJoint*>(joint); };
    switch (code) {
    case 7:
        if (kind == PHYSICS_JOINT_REVOLUTE)
            revolute()->SetMotorSpeed(value);
        else if (kind == PHYSICS_JOINT_PRISMATIC)
            static_cast<b2PrismaticJoint*>(joint)->SetMotorSpeed(value);
        else if (kind == PHYSICS_JOINT_WHEEL)
            static_cast<b2WheelJoint*>(joint)->SetMotorSpeed(value);
        break;
    case 10:
        if (kind == PHYSICS_JOINT_REVOLUTE)
            revolute()->SetMaxMotorTorque(value);
        else if (kind == PHYSICS_JOINT_WHEEL)
            static_cast<b2WheelJoint*>(joint)->SetMaxMotorTorque(value);
        break;
    case 14:
        if (kind == PHYSICS_JOINT_PRISMATIC)
            static_cast<b2PrismaticJoint*>(joint)->SetMaxMotorForce(value);
        break;
    case 15:
        if (kind == PHYSICS_JOINT_DISTANCE) {
            auto* distance = static_cast<b2DistanceJoint*>(joint);
            // The new length is given in pixels and stored in library units. ApplySpring then
            // resets the minimum and maximum around it; without that, a rigid joint would stay
            // clamped to its old length.
            distance->SetLength(value * scale);
            ApplySpring(record);
        }
        break;
    case 17:
    case 18:
        if (kind != PHYSICS_JOINT_DISTANCE && kind != PHYSICS_JOINT_WHEEL && kind != PHYSICS_JOINT_WELD)
            break;
        // A negative frequency or damping ratio is ignored, so the record keeps its last accepted
        // value.
        if (value < 0.0f)
            break;
        (code == 17 ? record->dampingRatio : record->frequency) = value;
        ApplySpring(record);
        break;
    case 19:
        // The lower limit is only set when it stays at or below the current upper limit. For
        // example, with an upper limit of 0.5 rad, a lower value of 45 degrees (about 0.785 rad)
        // is ignored.
        if (kind == PHYSICS_JOINT_REVOLUTE && value * kDegreesToRadiansJoint <= revolute()->GetUpperLimit())
            revolute()->SetLimits(value * kDegreesToRadiansJoint, revolute()->GetUpperLimit());
        break;
    case 20:
        // The mirror rule holds for the upper limit: it is accepted only when it is at least the
        // current lower limit.
        if (kind == PHYSICS_JOINT_REVOLUTE && revolute()->GetLowerLimit() <= value * kDegreesToRadiansJoint)
            revolute()->SetLimits(revolute()->GetLowerLimit(), value * kDegreesToRadiansJoint);
        break;
    case 21:
        if (kind == PHYSICS_JOINT_REVOLUTE)
            revolute()->EnableLimit(value > 0.5f);
        break;
    case 22:
        if (kind == PHYSICS_JOINT_ROPE && value * scale >= 0.0f) {
            auto* rope = static_cast<b2DistanceJoint*>(joint);
            // The maximum and the rest length move together, so the rope's length stays equal to
            // its maximum, as it is at creation.
            rope->SetMaxLength(value * scale);
            rope->SetLength(value * scale);
        }
        break;
    case 23:
        // A negative maximum torque is ignored; the same rule holds for the maximum force under
        // code 24.
        if (kind == PHYSICS_JOINT_FRICTION && value >= 0.0f)
            static_cast<b2FrictionJoint*>(joint)->SetMaxTorque(value);
        break;
    case 24:
        if (kind == PHYSICS_JOINT_FRICTION && value >= 0.0f)
            static_cast<b2FrictionJoint*>(joint)->SetMaxForce(value);
        break;
    default:
        break;
    }
}
