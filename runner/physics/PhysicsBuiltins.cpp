// The physics built-ins of the world, the fixture definitions and the
// caller's body. Positions and sizes from scripts are pixels; the library
// gets them times the world's scale.
#include "runner/physics/PhysicsBuiltins.h"

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>

#include <cmath>

#include "runner/core/Arguments.h"
#include "runner/core/BuiltinTable.h"
#include "runner/data/GameHeader.h"
#include "runner/core/BuiltinResult.h"
#include "runner/object/Instance.h"
#include "runner/object/InstanceTargets.h"
#include "runner/physics/PhysicsBuiltinSupport.h"
#include "runner/physics/PhysicsFixture.h"
#include "runner/physics/PhysicsObject.h"
#include "runner/physics/PhysicsOverlap.h"
#include "runner/physics/PhysicsWorld.h"
#include "runner/physics/PhysicsWorldClass.h"
#include "runner/object/RoomInstances.h"
#include "runner/core/GameSpeed.h"

namespace {

using Args = RValue*;

// Values the library requires not to be negative.
float NotNegative(float value) { return value < 0.0f ? 0.0f : value; }

// Needs a current room and a finite scale above 0. If the room already has a world, only its scale
// and update speed are replaced; otherwise a new world is created.
void F_WorldCreate(RValue&, CInstance*, CInstance*, int, Args args)
{
    CRoomInstances* room = RoomInstances_Current();
    if (room == nullptr) {
        PhysicsBuiltin_Report("No room is available to create a physics world for");
        return;
    }
    float scale = 0.0f;
    if (!PhysicsBuiltin_Reals(args, 0, 1, &scale))
        return;
    // Metres per pixel: nothing is made of a scale of 0 or less.
    if (!(scale > 0.0f)) {
        PhysicsBuiltin_Report("physics_world_create needs a scale above 0");
        return;
    }
    // The update speed comes from the game speed in the newer object model, else from the room's
    // speed. BodyStepRate uses the same choice.
    const int32_t speed = Game_NewObjectModel() ? int32_t(GameSpeed.GetFPS()) : room->speed;
    if (room->physicsWorld != nullptr) {
        room->physicsWorld->scale = scale;
        room->physicsWorld->updateSpeed = speed;
        return;
    }
    room->physicsWorld = PhysicsWorld_Create(scale, speed);
}

void F_WorldGravity(RValue&, CInstance*, CInstance*, int, Args args)
{
    float g[2];
    CPhysicsWorld* world = PhysicsBuiltin_World(true);
    // Gravity changes only when the world exists and both components are finite.
    if (world != nullptr && PhysicsBuiltin_Reals(args, 0, 2, g))
        world->SetGravity(g[0], g[1]);
}

void F_WorldUpdateSpeed(RValue&, CInstance*, CInstance*, int, Args args)
{
    // The update speed and the iteration count are stored as the integers given.
    if (CPhysicsWorld* world = PhysicsBuiltin_World(true))
        world->updateSpeed = VXGI32(args, 0);
}

void F_WorldUpdateIterations(RValue&, CInstance*, CInstance*, int, Args args)
{
    if (CPhysicsWorld* world = PhysicsBuiltin_World(true))
        world->iterations = VXGI32(args, 0);
}

void F_WorldDrawDebug(RValue&, CInstance*, CInstance*, int, Args args)
{
    // This lookup passes no room report, so a missing room gives the world message.
    if (CPhysicsWorld* world = PhysicsBuiltin_World())
        PhysicsWorld_DrawDebug(world, VXGU32(args, 0));
}

void F_PauseEnable(RValue&, CInstance*, CInstance*, int, Args args)
{
    // Looks up the world directly and gives its own message, naming this built-in.
    CPhysicsWorld* world = RoomInstances_CurrentWorld();
    if (world == nullptr) {
        PhysicsBuiltin_Report("physics_pause_enable() The current room does not have a physics world representation");
        return;
    }
    world->paused = VXGB(args, 0);
}

// The definition named by argument 0; null with the report F.
CPhysicsFixture* Fixture(Args args)
{
    // The fixture definition with the id in argument 0, or null after a report.
    CPhysicsFixture* fixture = PhysicsFixture_Find(VXGI32(args, 0));
    if (fixture == nullptr)
        PhysicsBuiltin_Report("The physics fixture does not exist");
    return fixture;
}

void F_FixtureCreate(RValue& result, CInstance*, CInstance*, int, Args)
{
    Builtin_SetNumber(result, PhysicsFixture_Create()->id);
}

// Only sets the flag and reads no further argument. At bind time the flag counts only when the
// density is 0.
void F_FixtureSetKinematic(RValue&, CInstance*, CInstance*, int, Args args)
{
    if (CPhysicsFixture* f = Fixture(args))
        f->kinematic = true;
}

void F_FixtureSetAwake(RValue&, CInstance*, CInstance*, int, Args args)
{
    if (CPhysicsFixture* f = Fixture(args))
        f->awake = VXGB(args, 1);
}

// A material value of argument 1 put where `apply` says.
template <typename Apply>
void SetMaterial(Args args, Apply apply)
{
    // The fixture is found before the value is read, so a missing fixture is the one reported.
    // `apply` runs only when both steps succeed.
    float value = 0.0f;
    if (CPhysicsFixture* f = Fixture(args))
        if (PhysicsBuiltin_Reals(args, 1, 1, &value))
            apply(f, value);
}

void F_FixtureSetDensity(RValue&, CInstance*, CInstance*, int, Args args)
{
    // Negative densities are clamped to 0, and a density of 0 makes the bind choose a kinematic or
    // static body.
    SetMaterial(args, [](CPhysicsFixture* f, float v) { f->definition.density = NotNegative(v); });
}
void F_FixtureSetRestitution(RValue&, CInstance*, CInstance*, int, Args args)
{
    SetMaterial(args, [](CPhysicsFixture* f, float v) { f->definition.restitution = v; });
}
void F_FixtureSetFriction(RValue&, CInstance*, CInstance*, int, Args args)
{
    SetMaterial(args, [](CPhysicsFixture* f, float v) { f->SetFriction(v); });
}
void F_FixtureSetLinearDamping(RValue&, CInstance*, CInstance*, int, Args args)
{
    SetMaterial(args, [](CPhysicsFixture* f, float v) { f->linearDamping = NotNegative(v); });
}
void F_FixtureSetAngularDamping(RValue&, CInstance*, CInstance*, int, Args args)
{
    SetMaterial(args, [](CPhysicsFixture* f, float v) { f->angularDamping = NotNegative(v); });
}

void F_FixtureSetCollisionGroup(RValue&, CInstance*, CInstance*, int, Args args)
{
    if (CPhysicsFixture* f = Fixture(args))
        f->definition.filter.groupIndex = int16_t(VXGI32(args, 1));
}

void F_FixtureSetSensor(RValue&, CInstance*, CInstance*, int, Args args)
{
    if (CPhysicsFixture* f = Fixture(args))
        f->definition.isSensor = VXGB(args, 1);
}

// The scaled arguments 1 to count of a shape; false after a report.
bool ScaledShapeArgs(Args args, int count, CPhysicsFixture** fixture, float* out)
{
    *fixture = Fixture(args);
    if (*fixture == nullptr)
        return false;
    CPhysicsWorld* world = PhysicsBuiltin_World();
    if (world == nullptr || !PhysicsBuiltin_Reals(args, 1, count, out))
        return false;
    for (int i = 0; i < count; ++i)
        out[i] *= world->scale;
    return true;
}

void F_FixtureSetCircleShape(RValue&, CInstance*, CInstance*, int, Args args)
{
    CPhysicsFixture* f = nullptr;
    float v[1];
    if (ScaledShapeArgs(args, 1, &f, v) && !f->SetCircleShape(v[0]))
        PhysicsBuiltin_Report("A circle shape needs a radius above 0");
}

void F_FixtureSetBoxShape(RValue&, CInstance*, CInstance*, int, Args args)
{
    CPhysicsFixture* f = nullptr;
    float v[2];
    if (ScaledShapeArgs(args, 2, &f, v) && !f->SetBoxShape(v[0], v[1]))
        PhysicsBuiltin_Report("A box shape needs a width and a height above 0");
}

void F_FixtureSetEdgeShape(RValue&, CInstance*, CInstance*, int, Args args)
{
    CPhysicsFixture* f = nullptr;
    float v[4];
    if (ScaledShapeArgs(args, 4, &f, v) && !f->SetEdgeShape(v[0], v[1], v[2], v[3]))
        PhysicsBuiltin_Report("An edge shape needs two distinct points");
}

void F_FixtureSetPolygonShape(RValue&, CInstance*, CInstance*, int, Args args)
{
    // Only switches the definition to a polygon; its points come from later calls to
    // physics_fixture_add_point.
    if (CPhysicsFixture* f = Fixture(args))
        f->SetPolygonShape();
}

void F_FixtureSetChainShape(RValue&, CInstance*, CInstance*, int, Args args)
{
    if (CPhysicsFixture* f = Fixture(args))
        f->SetChainShape(VXGB(args, 1));
}

void F_FixtureAddPoint(RValue&, CInstance*, CInstance*, int, Args args)
{
    CPhysicsFixture* f = nullptr;
    float v[2];
    // Each point is scaled into world units before the fixture checks it.
    if (ScaledShapeArgs(args, 2, &f, v) && !f->AddPoint(v[0], v[1]))
        PhysicsBuiltin_Report(
            "The fixture must be a polygon shape, convex, ordered clockwise and have no more than 8 points");
}

void F_FixtureBind(RValue& result, CInstance* self, CInstance*, int, Args args)
{
    // Binds with no offset and returns the fixture id from the last instance bound, or -1.
    Builtin_SetNumber(result, PhysicsFixture_BindToTarget(self, VXGI32(args, 0), VXGI32(args, 1), 0.0f, 0.0f));
}

void F_FixtureBindExt(RValue& result, CInstance* self, CInstance*, int, Args args)
{
    float offset[2];
    // Both offsets must be finite, or the result is -1. They stay in pixels here, and the bind
    // multiplies them by the world scale.
    if (!PhysicsBuiltin_Reals(args, 2, 2, offset)) {
        Builtin_SetNumber(result, -1);
        return;
    }
    Builtin_SetNumber(result,
                      PhysicsFixture_BindToTarget(self, VXGI32(args, 0), VXGI32(args, 1), offset[0], offset[1]));
}

void F_FixtureDelete(RValue&, CInstance*, CInstance*, int, Args args) { PhysicsFixture_DeleteId(VXGI32(args, 0)); }

// The caller's body and the world, and `count` real arguments of which
// the first `scaled` are scaled; false after a report.
bool BodyArgs(CInstance* self, Args args, int count, int scaled, CPhysicsObject** body, float* out)
{
    *body = PhysicsBuiltin_Body(self);
    if (*body == nullptr)
        return false;
    CPhysicsWorld* world = PhysicsBuiltin_World();
    if (world == nullptr || !PhysicsBuiltin_Reals(args, 0, count, out))
        return false;
    for (int i = 0; i < scaled; ++i)
        out[i] *= world->scale;
    return true;
}

void F_ApplyForce(RValue&, CInstance* self, CInstance*, int, Args args)
{
    CPhysicsObject* b = nullptr;
    float v[4];
    if (BodyArgs(self, args, 4, 2, &b, v))
        b->ApplyForce(v[0], v[1], v[2], v[3]);
}

void F_ApplyImpulse(RValue&, CInstance* self, CInstance*, int, Args args)
{
    CPhysicsObject* b = nullptr;
    float v[4];
    if (BodyArgs(self, args, 4, 2, &b, v))
        b->ApplyImpulse(v[0], v[1], v[2], v[3]);
}

void F_ApplyAngularImpulse(RValue&, CInstance* self, CInstance*, int, Args args)
{
    CPhysicsObject* b = nullptr;
    float v[1];
    // The angular impulse takes no scaling.
    if (BodyArgs(self, args, 1, 0, &b, v))
        b->ApplyAngularImpulse(v[0]);
}

void F_ApplyLocalForce(RValue&, CInstance* self, CInstance*, int, Args args)
{
    CPhysicsObject* b = nullptr;
    float v[4];
    if (BodyArgs(self, args, 4, 2, &b, v))
        b->ApplyLocalForce(v[0], v[1], v[2], v[3]);
}

void F_ApplyLocalImpulse(RValue&, CInstance* self, CInstance*, int, Args args)
{
    CPhysicsObject* b = nullptr;
    float v[4];
    if (BodyArgs(self, args, 4, 2, &b, v))
        b->ApplyLocalImpulse(v[0], v[1], v[2], v[3]);
}

void F_ApplyTorque(RValue&, CInstance* self, CInstance*, int, Args args)
{
    // The torque needs only the body; it skips the world lookup and the scaling.
    CPhysicsObject* b = PhysicsBuiltin_Body(self);
    float v[1];
    if (b != nullptr && PhysicsBuiltin_Reals(args, 0, 1, v))
        b->ApplyTorque(v[0]);
}

void F_MassProperties(RValue&, CInstance* self, CInstance*, int, Args args)
{
    CPhysicsObject* b = nullptr;
    float v[4];
    // Nothing is scaled on reading. The centre, arguments 1 and 2, is then scaled with the body's
    // own world, while the mass and the inertia keep their values.
    if (!BodyArgs(self, args, 4, 0, &b, v))
        return;
    const float scale = b->world->scale;
    if (!b->SetMassProperties(v[0], v[1] * scale, v[2] * scale, v[3]))
        PhysicsBuiltin_Report("physics_mass_properties: the inertia must exceed the mass times the squared "
                              "distance of the centre");
}

void F_DrawDebug(RValue&, CInstance* self, CInstance*, int, Args)
{
    CPhysicsWorld* world = PhysicsBuiltin_World();
    // Silent when there is no world or no body. Example: scale 0.1 passes 10.
    if (world != nullptr && self != nullptr && self->physicsObject != nullptr)
        PhysicsObject_DrawDebug(self->physicsObject, 1.0f / world->scale);
}

void F_TestOverlap(RValue& result, CInstance* self, CInstance* other, int, Args args)
{
    // The result stays 0 unless an overlap is found. The position is scaled, and the angle goes
    // from degrees to radians.
    Builtin_SetNumber(result, 0);
    CPhysicsObject* b = nullptr;
    float v[3];
    if (!BodyArgs(self, args, 3, 2, &b, v))
        return;
    const float angle = v[2] * (3.1415927f / 180.0f);
    int32_t target = VXGI32(args, 3);
    // A target of -1 tests against the caller itself.
    if (target == -1)
        target = self->id;
    CInstanceIterator it;
    it.Begin(target, self, other, false);
    for (CInstance* instance = it.Current(); instance != nullptr; it.Next(), instance = it.Current()) {
        if ((instance->flags & (INSTANCE_DESTROYED | INSTANCE_DEACTIVATED)) != 0)
            continue;
        // The first overlapping instance ends the search with the result 1.
        if (PhysicsWorld_TestOverlap(self, instance, v[0], v[1], angle)) {
            Builtin_SetNumber(result, 1);
            return;
        }
    }
}

void F_RemoveFixture(RValue& result, CInstance* self, CInstance* other, int, Args args)
{
    // The result is -1 unless some target instance has a body. It is then the outcome for the last
    // such instance visited: 1 when the binding was removed, 0 when not.
    Builtin_SetNumber(result, -1);
    if (RoomInstances_CurrentWorld() == nullptr) {
        PhysicsBuiltin_Report("Cannot bind a fixture if no physics world exists for the current room");
        return;
    }
    const int32_t bindingId = VXGI32(args, 1);
    CInstanceIterator it;
    it.Begin(VXGI32(args, 0), self, other, false);
    for (CInstance* instance = it.Current(); instance != nullptr; it.Next(), instance = it.Current())
        if ((instance->flags & (INSTANCE_DESTROYED | INSTANCE_DEACTIVATED)) == 0 && instance->physicsObject != nullptr)
            Builtin_SetNumber(result, instance->physicsObject->RemoveFixture(bindingId) ? 1 : 0);
}

// Sets -1, then replaces it with the value that `read` returns for the binding id in argument 0
// when the caller has a body.
template <typename Read>
void GetMaterial(RValue& result, CInstance* self, Args args, Read read)
{
    Builtin_SetNumber(result, -1);
    if (CPhysicsObject* b = PhysicsBuiltin_Body(self))
        Builtin_SetNumber(result, read(b, VXGI32(args, 0)));
}

void F_GetFriction(RValue& result, CInstance* self, CInstance*, int, Args args)
{
    GetMaterial(result, self, args, [](CPhysicsObject* b, int32_t id) { return b->GetFriction(id); });
}
void F_GetDensity(RValue& result, CInstance* self, CInstance*, int, Args args)
{
    GetMaterial(result, self, args, [](CPhysicsObject* b, int32_t id) { return b->GetDensity(id); });
}
void F_GetRestitution(RValue& result, CInstance* self, CInstance*, int, Args args)
{
    GetMaterial(result, self, args, [](CPhysicsObject* b, int32_t id) { return b->GetRestitution(id); });
}

// On a missing body or a non-finite value the result is left as it was. After a write it is 0.
template <typename Write>
void SetBodyMaterial(RValue& result, CInstance* self, Args args, Write write)
{
    CPhysicsObject* b = PhysicsBuiltin_Body(self);
    float value = 0.0f;
    if (b == nullptr || !PhysicsBuiltin_Reals(args, 1, 1, &value))
        return;
    write(b, VXGI32(args, 0), value);
    Builtin_SetNumber(result, 0);
}

void F_SetFriction(RValue& result, CInstance* self, CInstance*, int, Args args)
{
    SetBodyMaterial(result, self, args, [](CPhysicsObject* b, int32_t id, float v) { b->SetFriction(id, v); });
}
void F_SetDensity(RValue& result, CInstance* self, CInstance*, int, Args args)
{
    SetBodyMaterial(result, self, args,
                    [](CPhysicsObject* b, int32_t id, float v) { b->SetDensity(id, NotNegative(v)); });
}
void F_SetRestitution(RValue& result, CInstance* self, CInstance*, int, Args args)
{
    SetBodyMaterial(result, self, args, [](CPhysicsObject* b, int32_t id, float v) { b->SetRestitution(id, v); });
}

// One row of the table: the script name, the handler, and the argument count registered with it.
struct PhysicsRow {
    const char* name;
    BuiltinFunctionPtr function;
    int32_t argc;
};

constexpr PhysicsRow kWorldAndBodyRows[] = {
    {"physics_world_create", F_WorldCreate, 1},
    {"physics_world_gravity", F_WorldGravity, 2},
    {"physics_world_update_speed", F_WorldUpdateSpeed, 1},
    {"physics_world_update_iterations", F_WorldUpdateIterations, 1},
    {"physics_world_draw_debug", F_WorldDrawDebug, 1},
    {"physics_pause_enable", F_PauseEnable, 1},
    {"physics_fixture_create", F_FixtureCreate, 0},
    {"physics_fixture_set_kinematic", F_FixtureSetKinematic, 1},
    {"physics_fixture_set_awake", F_FixtureSetAwake, 2},
    {"physics_fixture_set_density", F_FixtureSetDensity, 2},
    {"physics_fixture_set_restitution", F_FixtureSetRestitution, 2},
    {"physics_fixture_set_friction", F_FixtureSetFriction, 2},
    {"physics_fixture_set_collision_group", F_FixtureSetCollisionGroup, 2},
    {"physics_fixture_set_sensor", F_FixtureSetSensor, 2},
    {"physics_fixture_set_linear_damping", F_FixtureSetLinearDamping, 2},
    {"physics_fixture_set_angular_damping", F_FixtureSetAngularDamping, 2},
    {"physics_fixture_set_circle_shape", F_FixtureSetCircleShape, 2},
    {"physics_fixture_set_box_shape", F_FixtureSetBoxShape, 3},
    {"physics_fixture_set_edge_shape", F_FixtureSetEdgeShape, 5},
    {"physics_fixture_set_polygon_shape", F_FixtureSetPolygonShape, 1},
    {"physics_fixture_set_chain_shape", F_FixtureSetChainShape, 2},
    {"physics_fixture_add_point", F_FixtureAddPoint, 3},
    {"physics_fixture_bind", F_FixtureBind, 2},
    {"physics_fixture_bind_ext", F_FixtureBindExt, 4},
    {"physics_fixture_delete", F_FixtureDelete, 1},
    {"physics_apply_force", F_ApplyForce, 4},
    {"physics_apply_impulse", F_ApplyImpulse, 4},
    {"physics_apply_angular_impulse", F_ApplyAngularImpulse, 1},
    {"physics_apply_local_force", F_ApplyLocalForce, 4},
    {"physics_apply_local_impulse", F_ApplyLocalImpulse, 4},
    {"physics_apply_torque", F_ApplyTorque, 1},
    {"physics_mass_properties", F_MassProperties, 4},
    {"physics_draw_debug", F_DrawDebug, 0},
    {"physics_test_overlap", F_TestOverlap, 4},
    {"physics_remove_fixture", F_RemoveFixture, 2},
    {"physics_get_friction", F_GetFriction, 1},
    {"physics_get_density", F_GetDensity, 1},
    {"physics_get_restitution", F_GetRestitution, 1},
    {"physics_set_friction", F_SetFriction, 2},
    {"physics_set_density", F_SetDensity, 2},
    {"physics_set_restitution", F_SetRestitution, 2},
};

}  // namespace

// Registers every row of the table, in table order.
void PhysicsBuiltins_RegisterWorldAndBodies()
{
    for (const PhysicsRow& row : kWorldAndBodyRows)
        Function_Register(row.name, row.function, row.argc);
}

// Registers the world and body built-ins first, then the joints, then the particles.
void InitPhysicsFunctions()
{
    PhysicsBuiltins_RegisterWorldAndBodies();
    PhysicsBuiltins_RegisterJoints();
    PhysicsBuiltins_RegisterParticles();
}
