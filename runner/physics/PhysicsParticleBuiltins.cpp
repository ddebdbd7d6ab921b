// The physics particle built-ins: single particles, region deletes, groups,
// the world's particle parameters and particle data in buffers. Positions,
// sizes and velocities are pixels times the world's scale.
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_polygon_shape.h>

#include <cmath>
#include <string>

#include "runner/core/Arguments.h"
#include "runner/core/BuiltinTable.h"
#include "runner/core/BuiltinResult.h"
#include "runner/physics/PhysicsBuiltinSupport.h"
#include "runner/physics/PhysicsBuiltins.h"
#include "runner/physics/PhysicsValidate.h"
#include "runner/physics/PhysicsWorld.h"
#include "runner/physics/PhysicsWorldClass.h"
#include "runner/object/RoomInstances.h"
#include "runner/support/BufferManager.h"
#include "runner/support/DSList.h"
#include "runner/support/IBuffer.h"

namespace {

using PArgs = RValue*;
// Degrees to radians with the same float pi used for bodies.
constexpr float kParticleDegreesToRadians = 3.1415927f / 180.0f;

// The room's world, or null after the report "NAME() The current room
// does not have a physics world representation".
CPhysicsWorld* ParticleWorld(const char* name)
{
    // Every built-in below calls this first, so a room without a world gets the report from each
    // of them.
    CPhysicsWorld* world = RoomInstances_CurrentWorld();
    if (world == nullptr)
        PhysicsBuiltin_Report(
            (std::string(name) + "() The current room does not have a physics world representation").c_str());
    return world;
}

// The colour bytes r, g, b from the colour and a from the alpha (0 to 1).
uint32_t ParticleColour(uint32_t colour, double alpha)
{
    // The alpha is truncated to a byte: 0.5 gives 127 and 2 clamps to 255. Any top byte in the
    // colour is dropped and replaced by this alpha.
    double a = std::trunc(alpha * 255.0);
    a = a < 0.0 ? 0.0 : (a > 255.0 ? 255.0 : a);
    return (colour & 0xFFFFFFu) | uint32_t(a) << 24;
}

void F_ParticleCreate(RValue& result, CInstance*, CInstance*, int, PArgs args)
{
    // The -1 is set first, so every early return answers -1.
    Builtin_SetNumber(result, -1);
    CPhysicsWorld* world = ParticleWorld("physics_particle_create");
    float v[4];
    float alpha = 0.0f;
    // Argument 0 is the flags, 1 to 4 are x, y, vx and vy in pixels, 5 is the colour, 6 the alpha
    // and 7 the category. Nothing is created if a real is rejected.
    if (world == nullptr || !PhysicsBuiltin_Reals(args, 1, 4, v) || !PhysicsBuiltin_Reals(args, 6, 1, &alpha))
        return;
    PhysicsParticleStart start;
    start.flags = VXGU32(args, 0);
    // Pixels times scale gives metres. With a scale of 0.1, a velocity of 50 becomes 5.
    start.velocity = world->scale * b2Vec2(v[2], v[3]);
    start.colour = ParticleColour(uint32_t(VXGI32(args, 5)), alpha);
    start.category = VXGI32(args, 7);
    Builtin_SetNumber(result, world->particles.Create(world->scale * b2Vec2(v[0], v[1]), start));
}

void F_ParticleDelete(RValue&, CInstance*, CInstance*, int, PArgs args)
{
    if (CPhysicsWorld* world = ParticleWorld("physics_particle_delete"))
        world->particles.Destroy(VXGI32(args, 0));
}

void F_DeleteRegionCircle(RValue&, CInstance*, CInstance*, int, PArgs args)
{
    CPhysicsWorld* world = ParticleWorld("physics_particle_delete_region_circle");
    float v[3];
    if (world == nullptr || !PhysicsBuiltin_Reals(args, 0, 3, v))
        return;
    b2CircleShape circle;
    // The absolute value makes a negative radius act like a positive one. The circle is centred at
    // (x, y) with no rotation.
    circle.m_radius = std::fabs(v[2] * world->scale);
    world->particles.DestroyInShape(circle, b2Transform(world->scale * b2Vec2(v[0], v[1]), b2Rot(0.0f)));
}

void F_DeleteRegionBox(RValue&, CInstance*, CInstance*, int, PArgs args)
{
    CPhysicsWorld* world = ParticleWorld("physics_particle_delete_region_box");
    float v[4];
    if (world == nullptr || !PhysicsBuiltin_Reals(args, 0, 4, v))
        return;
    // Arguments 2 and 3 are used as half-extents, so a width argument of 10 covers 20 pixels.
    const float hw = std::fabs(v[2] * world->scale);
    const float hh = std::fabs(v[3] * world->scale);
    const b2Vec2 corners[4] = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
    // These are the same corners SetAsBox builds. A box that Physics_PolygonUsable rejects deletes
    // nothing and is not reported.
    if (!Physics_PolygonUsable(corners, 4))
        return;
    b2PolygonShape box;
    box.SetAsBox(hw, hh);
    world->particles.DestroyInShape(box, b2Transform(world->scale * b2Vec2(v[0], v[1]), b2Rot(0.0f)));
}

void F_DeleteRegionPoly(RValue&, CInstance*, CInstance*, int, PArgs args)
{
    CPhysicsWorld* world = ParticleWorld("physics_particle_delete_region_poly");
    if (world == nullptr)
        return;
    const auto* list = static_cast<const CDS_List*>(DsTable_Get(&DsListTable, VXGI32(args, 0)));
    // Only a missing list is reported. An empty list returns silently.
    if (list == nullptr) {
        PhysicsBuiltin_Report("Data structure with index does not exist.");
        return;
    }
    const int32_t size = list->GetSize();
    if (size < 1)
        return;
    b2Vec2 points[8];
    // The list holds x, y pairs, capped at 8 points. Seven items give 3 points and ignore the
    // last; twenty items give 8. One item gives 0 points, which goes to Physics_PolygonUsable.
    int32_t count = size / 2 < 8 ? size / 2 : 8;
    for (int32_t i = 0; i < count; ++i) {
        const RValue* x = list->GetItem(2 * i);
        const RValue* y = list->GetItem(2 * i + 1);
        points[i].Set(float(Value_ToReal(x)) * world->scale, float(Value_ToReal(y)) * world->scale);
    }
    // Points that make no polygon the library can hold delete nothing.
    if (!Physics_PolygonUsable(points, count))
        return;
    b2PolygonShape polygon;
    polygon.Set(points, count);
    // The points are already world positions in metres, so no further transform is applied.
    b2Transform identity;
    identity.SetIdentity();
    world->particles.DestroyInShape(polygon, identity);
}

void F_ParticleSetFlags(RValue&, CInstance*, CInstance*, int, PArgs args)
{
    if (CPhysicsWorld* world = ParticleWorld("physics_particle_set_flags"))
        world->particles.SetFlags(VXGI32(args, 0), VXGU32(args, 1));
}

void F_ParticleSetCategoryFlags(RValue&, CInstance*, CInstance*, int, PArgs args)
{
    if (CPhysicsWorld* world = ParticleWorld("physics_particle_set_category_flags"))
        world->particles.SetCategoryFlags(VXGI32(args, 0), VXGU32(args, 1));
}

void F_ParticleDraw(RValue&, CInstance*, CInstance*, int, PArgs args)
{
    // The report name is physics_particles_draw, the same as for the extended draw.
    if (CPhysicsWorld* world = ParticleWorld("physics_particles_draw"))
        PhysicsWorld_DrawParticles(world, VXGU32(args, 0), VXGI32(args, 1), VXGI32(args, 2), VXGI32(args, 3), nullptr);
}

void F_ParticleDrawExt(RValue&, CInstance*, CInstance*, int, PArgs args)
{
    CPhysicsWorld* world = ParticleWorld("physics_particles_draw");
    float v[3];
    float alpha = 0.0f;
    if (world == nullptr || !PhysicsBuiltin_Reals(args, 4, 3, v) || !PhysicsBuiltin_Reals(args, 8, 1, &alpha))
        return;
    // Arguments 4 to 6 go into the look. The first two are unscaled and the third is converted
    // from degrees to radians. Argument 7 is the colour and 8 the alpha.
    PhysicsParticleLook look{v[0], v[1], v[2] * kParticleDegreesToRadians,
                             ParticleColour(uint32_t(VXGI32(args, 7)), alpha)};
    PhysicsWorld_DrawParticles(world, VXGU32(args, 0), VXGI32(args, 1), VXGI32(args, 2), VXGI32(args, 3), &look);
}

void F_ParticleCount(RValue& result, CInstance*, CInstance*, int, PArgs)
{
    CPhysicsWorld* world = ParticleWorld("physics_particle_count");
    // Without a world the count is -1. With one, it is whatever Count returns.
    Builtin_SetNumber(result, world != nullptr ? world->particles.Count() : -1);
}

// The buffer of argument `index`; null after the report.
IBuffer* ParticleBuffer(PArgs args, int index)
{
    IBuffer* buffer = Buffer_GetByIndex(VXGI32(args, index));
    if (buffer == nullptr)
        PhysicsBuiltin_Report("Illegal Buffer Index");
    return buffer;
}

// The result stays -1 whether or not data is written. All particles from 0 up to Count are
// written, and 1 / scale turns metres back into pixels: a scale of 0.1 gives a factor of 10.
void F_ParticleGetData(RValue& result, CInstance*, CInstance*, int, PArgs args)
{
    Builtin_SetNumber(result, -1);
    CPhysicsWorld* world = ParticleWorld("physics_particle_data");
    IBuffer* buffer = world != nullptr ? ParticleBuffer(args, 0) : nullptr;
    if (buffer != nullptr)
        world->particles.WriteData(buffer, VXGU32(args, 1), 0, world->particles.Count(), 1.0f / world->scale);
}

void F_ParticleGetDataParticle(RValue& result, CInstance*, CInstance*, int, PArgs args)
{
    Builtin_SetNumber(result, -1);
    CPhysicsWorld* world = ParticleWorld("physics_particle_get_data_particle");
    IBuffer* buffer = world != nullptr ? ParticleBuffer(args, 1) : nullptr;
    const int32_t index = VXGI32(args, 0);
    // Requiring the index to be below INT32_MAX keeps index + 1 from overflowing. The range covers
    // the single particle at that index.
    if (buffer != nullptr && index < INT32_MAX)
        world->particles.WriteData(buffer, VXGU32(args, 2), index, index + 1, 1.0f / world->scale);
}

void F_GroupBegin(RValue&, CInstance*, CInstance*, int, PArgs args)
{
    CPhysicsWorld* world = ParticleWorld("physics_particle_group_begin");
    float v[6];
    float alpha = 0.0f;
    float strength = 0.0f;
    // Argument 0 is the particle flags and 1 the group flags. Arguments 2 to 7 are x, y, angle,
    // vx, vy and angular velocity, 8 is the colour, 9 the alpha, 10 the strength and 11 the
    // category. On a rejected real, the stored definition is left as it was.
    if (world == nullptr || !PhysicsBuiltin_Reals(args, 2, 6, v) || !PhysicsBuiltin_Reals(args, 9, 1, &alpha) ||
        !PhysicsBuiltin_Reals(args, 10, 1, &strength))
        return;
    // The definition lives on the world and is read by group_end. Begin leaves the shape and
    // points untouched, so a group_end without a new shape call reuses the last one.
    PhysicsParticleGroupDef& def = world->particleGroupDef;
    def.particle.flags = VXGU32(args, 0);
    def.groupFlags = VXGU32(args, 1);
    def.position = world->scale * b2Vec2(v[0], v[1]);
    // Only the angle is negated: 90 gives about -1.5708. The angular velocity keeps its sign.
    def.angle = v[2] * -kParticleDegreesToRadians;
    def.particle.velocity = world->scale * b2Vec2(v[3], v[4]);
    def.angularVelocity = v[5] * kParticleDegreesToRadians;
    def.particle.colour = ParticleColour(uint32_t(VXGI32(args, 8)), alpha);
    def.strength = strength;
    def.particle.category = VXGI32(args, 11);
}

void F_GroupCircle(RValue&, CInstance*, CInstance*, int, PArgs args)
{
    CPhysicsWorld* world = ParticleWorld("physics_particle_group_circle");
    float radius = 0.0f;
    if (world == nullptr || !PhysicsBuiltin_Reals(args, 0, 1, &radius))
        return;
    world->particleGroupDef.shape = PhysicsParticleGroupDef::Shape::Circle;
    // The radius is stored in metres as an absolute value. Only argument 0 is read.
    world->particleGroupDef.circleRadius = std::fabs(radius * world->scale);
}

void F_GroupBox(RValue&, CInstance*, CInstance*, int, PArgs args)
{
    CPhysicsWorld* world = ParticleWorld("physics_particle_group_box");
    float v[2];
    if (world == nullptr || !PhysicsBuiltin_Reals(args, 0, 2, v))
        return;
    PhysicsParticleGroupDef& def = world->particleGroupDef;
    def.shape = PhysicsParticleGroupDef::Shape::Box;
    // A zero size counts as 1 before scaling, so 0 at a scale of 0.1 gives a half-width of 0.1.
    def.halfWidth = std::fabs((v[0] == 0.0f ? 1.0f : v[0]) * world->scale);
    def.halfHeight = std::fabs((v[1] == 0.0f ? 1.0f : v[1]) * world->scale);
}

void F_GroupPolygon(RValue&, CInstance*, CInstance*, int, PArgs)
{
    if (CPhysicsWorld* world = ParticleWorld("physics_particle_group_polygon")) {
        world->particleGroupDef.shape = PhysicsParticleGroupDef::Shape::Polygon;
        // Starts an empty point list. Points come only from add_point while the shape is Polygon.
        world->particleGroupDef.points.clear();
    }
}

void F_GroupAddPoint(RValue&, CInstance*, CInstance*, int, PArgs args)
{
    CPhysicsWorld* world = ParticleWorld("physics_particle_group_add_point");
    float v[2];
    if (world == nullptr || !PhysicsBuiltin_Reals(args, 0, 2, v))
        return;
    PhysicsParticleGroupDef& def = world->particleGroupDef;
    // Points added while another shape is chosen, or beyond the eighth, are dropped without a
    // report.
    if (def.shape == PhysicsParticleGroupDef::Shape::Polygon && def.points.size() < 8)
        def.points.push_back(world->scale * b2Vec2(v[0], v[1]));
}

void F_GroupEnd(RValue& result, CInstance*, CInstance*, int, PArgs)
{
    Builtin_SetNumber(result, -1);
    CPhysicsWorld* world = ParticleWorld("physics_particle_group_end");
    if (world == nullptr)
        return;
    const PhysicsParticleGroupDef& def = world->particleGroupDef;
    const b2Transform transform(def.position, b2Rot(def.angle));
    // Both shapes are declared outside the switch, so `shape` still points at a live object when
    // CreateGroup reads it.
    b2CircleShape circle;
    b2PolygonShape polygon;
    const b2Shape* shape = nullptr;
    switch (def.shape) {
    case PhysicsParticleGroupDef::Shape::Circle:
        // The circle radius goes in unchecked, while box and polygon sizes must pass
        // Physics_PolygonUsable.
        circle.m_radius = def.circleRadius;
        shape = &circle;
        break;
    case PhysicsParticleGroupDef::Shape::Box: {
        const b2Vec2 corners[4] = {{-def.halfWidth, -def.halfHeight},
                                   {def.halfWidth, -def.halfHeight},
                                   {def.halfWidth, def.halfHeight},
                                   {-def.halfWidth, def.halfHeight}};
        if (Physics_PolygonUsable(corners, 4)) {
            polygon.SetAsBox(def.halfWidth, def.halfHeight);
            shape = &polygon;
        }
        break;
    }
    case PhysicsParticleGroupDef::Shape::Polygon:
        if (Physics_PolygonUsable(def.points.data(), int32_t(def.points.size()))) {
            polygon.Set(def.points.data(), int32_t(def.points.size()));
            shape = &polygon;
        }
        break;
    case PhysicsParticleGroupDef::Shape::None:
        break;
    }
    // This covers no shape chosen, a rejected box and a rejected polygon. In each case the result
    // stays -1.
    if (shape == nullptr) {
        PhysicsBuiltin_Report("physics_particle_group_end() The group needs a circle, a box or a polygon of 3 to 8 "
                              "points around an area");
        return;
    }
    // The definition is kept afterwards, so calling group_end again creates another group from it.
    Builtin_SetNumber(result, world->particles.CreateGroup(*shape, transform, def.angularVelocity, def.groupFlags,
                                                           def.particle));
}

void F_GroupJoin(RValue&, CInstance*, CInstance*, int, PArgs args)
{
    if (CPhysicsWorld* world = ParticleWorld("physics_particle_group_join"))
        world->particles.JoinGroups(VXGI32(args, 0), VXGI32(args, 1));
}

void F_GroupDelete(RValue&, CInstance*, CInstance*, int, PArgs args)
{
    if (CPhysicsWorld* world = ParticleWorld("physics_particle_group_delete"))
        world->particles.DeleteGroup(VXGI32(args, 0));
}

void F_GroupCount(RValue& result, CInstance*, CInstance*, int, PArgs args)
{
    CPhysicsWorld* world = ParticleWorld("physics_particle_group_count");
    // -1 without a world; otherwise whatever GroupCount returns for argument 0.
    Builtin_SetNumber(result, world != nullptr ? world->particles.GroupCount(VXGI32(args, 0)) : -1);
}

void F_GroupGetData(RValue& result, CInstance*, CInstance*, int, PArgs args)
{
    Builtin_SetNumber(result, -1);
    CPhysicsWorld* world = ParticleWorld("physics_particle_group_get_data");
    IBuffer* buffer = world != nullptr ? ParticleBuffer(args, 1) : nullptr;
    const PhysicsParticleGroup* group = world != nullptr ? world->particles.Group(VXGI32(args, 0)) : nullptr;
    // Writes the group's particle range from first up to end. An unknown group or buffer writes
    // nothing, and the result is -1 in every case.
    if (buffer != nullptr && group != nullptr)
        world->particles.WriteData(buffer, VXGU32(args, 2), group->first, group->end, 1.0f / world->scale);
}

// A group statistic: the value, or -1 without a world.
template <typename Read>
void GroupValue(RValue& result, PArgs args, const char* name, Read read)
{
    CPhysicsWorld* world = ParticleWorld(name);
    // Argument 0 is the group. The reader returns a double, so both branches of the conditional
    // share a type.
    Builtin_SetNumber(result, world != nullptr ? read(world, VXGI32(args, 0)) : -1.0);
}

// Built from the same float pi as the degree-to-radian factor, so an angle converted there and
// back stays close to its start.
constexpr double kParticleRadiansToDegrees = 180.0 / double(3.1415927f);

void F_GroupMass(RValue& r, CInstance*, CInstance*, int, PArgs a)
{
    // Mass and inertia are returned as the particle system gives them, with no pixel scaling.
    GroupValue(r, a, "physics_particle_group_get_mass", [](CPhysicsWorld* w, int32_t g) { return double(w->particles.GroupMass(g)); });
}
void F_GroupInertia(RValue& r, CInstance*, CInstance*, int, PArgs a)
{
    GroupValue(r, a, "physics_particle_group_get_inertia", [](CPhysicsWorld* w, int32_t g) { return double(w->particles.GroupInertia(g)); });
}
void F_GroupCentreX(RValue& r, CInstance*, CInstance*, int, PArgs a)
{
    // Centre and velocity are converted back to pixels by dividing by the scale.
    GroupValue(r, a, "physics_particle_group_get_centre_x",
               [](CPhysicsWorld* w, int32_t g) { return double(w->particles.GroupCentre(g).x * (1.0f / w->scale)); });
}
void F_GroupCentreY(RValue& r, CInstance*, CInstance*, int, PArgs a)
{
    GroupValue(r, a, "physics_particle_group_get_centre_y",
               [](CPhysicsWorld* w, int32_t g) { return double(w->particles.GroupCentre(g).y * (1.0f / w->scale)); });
}
void F_GroupVelX(RValue& r, CInstance*, CInstance*, int, PArgs a)
{
    GroupValue(r, a, "physics_particle_group_get_vel_x",
               [](CPhysicsWorld* w, int32_t g) { return double(w->particles.GroupVelocity(g).x * (1.0f / w->scale)); });
}
void F_GroupVelY(RValue& r, CInstance*, CInstance*, int, PArgs a)
{
    GroupValue(r, a, "physics_particle_group_get_vel_y",
               [](CPhysicsWorld* w, int32_t g) { return double(w->particles.GroupVelocity(g).y * (1.0f / w->scale)); });
}
void F_GroupAngVel(RValue& r, CInstance*, CInstance*, int, PArgs a)
{
    GroupValue(r, a, "physics_particle_group_get_ang_vel", [](CPhysicsWorld* w, int32_t g) {
        // Radians per second become degrees per second.
        return double(w->particles.GroupAngularVelocity(g)) * kParticleRadiansToDegrees;
    });
}
void F_GroupX(RValue& r, CInstance*, CInstance*, int, PArgs a)
{
    GroupValue(r, a, "physics_particle_group_get_x", [](CPhysicsWorld* w, int32_t g) {
        const PhysicsParticleGroup* group = w->particles.Group(g);
        // An unknown group reads as 0, while a missing world gives -1.
        return group != nullptr ? double(group->position.x * (1.0f / w->scale)) : 0.0;
    });
}
void F_GroupY(RValue& r, CInstance*, CInstance*, int, PArgs a)
{
    GroupValue(r, a, "physics_particle_group_get_y", [](CPhysicsWorld* w, int32_t g) {
        const PhysicsParticleGroup* group = w->particles.Group(g);
        return group != nullptr ? double(group->position.y * (1.0f / w->scale)) : 0.0;
    });
}
void F_GroupAngle(RValue& r, CInstance*, CInstance*, int, PArgs a)
{
    GroupValue(r, a, "physics_particle_group_get_angle", [](CPhysicsWorld* w, int32_t g) {
        const PhysicsParticleGroup* group = w->particles.Group(g);
        // Converted to degrees without the sign change that group_begin applies to the angle.
        return group != nullptr ? double(group->angle) * kParticleRadiansToDegrees : 0.0;
    });
}

void F_SetGroupFlags(RValue&, CInstance*, CInstance*, int, PArgs args)
{
    CPhysicsWorld* world = ParticleWorld("physics_particle_set_group_flags");
    PhysicsParticleGroup* group = world != nullptr ? world->particles.Group(VXGI32(args, 0)) : nullptr;
    // An unknown group is ignored silently.
    if (group != nullptr)
        group->groupFlags = VXGU32(args, 1);
}

void F_GetGroupFlags(RValue& r, CInstance*, CInstance*, int, PArgs a)
{
    GroupValue(r, a, "physics_particle_get_group_flags", [](CPhysicsWorld* w, int32_t g) {
        const PhysicsParticleGroup* group = w->particles.Group(g);
        return group != nullptr ? double(group->groupFlags) : 0.0;
    });
}

// A world parameter: the value, or -1 without a world.
template <typename Read>
void WorldParameter(RValue& result, const char* name, Read read)
{
    CPhysicsWorld* world = ParticleWorld(name);
    // -1.0 without a world.
    Builtin_SetNumber(result, world != nullptr ? read(world) : -1.0);
}

void F_GetMaxCount(RValue& r, CInstance*, CInstance*, int, PArgs)
{
    WorldParameter(r, "physics_particle_max_count", [](CPhysicsWorld* w) { return double(w->particles.maxCount); });
}
void F_GetRadius(RValue& r, CInstance*, CInstance*, int, PArgs)
{
    // The radius is stored in metres: 0.5 metres at a scale of 0.1 reads as 5 pixels.
    WorldParameter(r, "physics_particle_radius", [](CPhysicsWorld* w) { return double(w->particles.radius / w->scale); });
}
void F_GetParticleDensity(RValue& r, CInstance*, CInstance*, int, PArgs)
{
    WorldParameter(r, "physics_particle_density", [](CPhysicsWorld* w) { return double(w->particles.density); });
}
void F_GetDamping(RValue& r, CInstance*, CInstance*, int, PArgs)
{
    WorldParameter(r, "physics_particle_damping", [](CPhysicsWorld* w) { return double(w->particles.damping); });
}
void F_GetGravityScale(RValue& r, CInstance*, CInstance*, int, PArgs)
{
    WorldParameter(r, "physics_particle_gravity_scale",
                   [](CPhysicsWorld* w) { return double(w->particles.gravityScale); });
}

void F_SetMaxCount(RValue&, CInstance*, CInstance*, int, PArgs args)
{
    if (CPhysicsWorld* world = ParticleWorld("physics_particle_set_max_count")) {
        const int32_t count = VXGI32(args, 0);
        // A negative count is stored as 0.
        world->particles.maxCount = count < 0 ? 0 : count;
    }
}

// A world parameter of argument 0 that must be finite and, with
// `positive`, above 0 (else at least 0).
template <typename Write>
void SetParameter(PArgs args, const char* name, bool positive, Write write)
{
    CPhysicsWorld* world = ParticleWorld(name);
    float value = 0.0f;
    if (world == nullptr || !PhysicsBuiltin_Reals(args, 0, 1, &value))
        return;
    // With `positive`, 0 is rejected as well as negatives, and so is anything for which value > 0
    // is false. Otherwise only negatives are rejected. For example, a damping of 0 is accepted but
    // a density of 0 is not.
    if (positive ? !(value > 0.0f) : value < 0.0f) {
        PhysicsBuiltin_Report((std::string(name) + "() The value is out of range").c_str());
        return;
    }
    write(world, value);
}

void F_SetRadius(RValue&, CInstance*, CInstance*, int, PArgs args)
{
    SetParameter(args, "physics_particle_set_radius", true,
                 [](CPhysicsWorld* w, float v) { w->particles.radius = v * w->scale; });
}
void F_SetParticleDensity(RValue&, CInstance*, CInstance*, int, PArgs args)
{
    SetParameter(args, "physics_particle_set_density", true, [](CPhysicsWorld* w, float v) { w->particles.density = v; });
}
void F_SetDamping(RValue&, CInstance*, CInstance*, int, PArgs args)
{
    SetParameter(args, "physics_particle_set_damping", false, [](CPhysicsWorld* w, float v) { w->particles.damping = v; });
}
void F_SetGravityScale(RValue&, CInstance*, CInstance*, int, PArgs args)
{
    CPhysicsWorld* world = ParticleWorld("physics_particle_set_gravity_scale");
    float value = 0.0f;
    // Any value that PhysicsBuiltin_Reals accepts is stored, including 0 and negatives.
    if (world != nullptr && PhysicsBuiltin_Reals(args, 0, 1, &value))
        world->particles.gravityScale = value;
}

struct ParticleRow {
    const char* name;
    BuiltinFunctionPtr function;
    // The argument count the function is registered with.
    int32_t argc;
};

constexpr ParticleRow kParticleRows[] = {
    {"physics_particle_create", F_ParticleCreate, 8},
    {"physics_particle_delete", F_ParticleDelete, 1},
    {"physics_particle_delete_region_circle", F_DeleteRegionCircle, 3},
    {"physics_particle_delete_region_box", F_DeleteRegionBox, 4},
    {"physics_particle_delete_region_poly", F_DeleteRegionPoly, 1},
    {"physics_particle_set_flags", F_ParticleSetFlags, 2},
    {"physics_particle_set_category_flags", F_ParticleSetCategoryFlags, 2},
    {"physics_particle_draw", F_ParticleDraw, 4},
    {"physics_particle_draw_ext", F_ParticleDrawExt, 9},
    {"physics_particle_count", F_ParticleCount, 0},
    {"physics_particle_get_data", F_ParticleGetData, 2},
    {"physics_particle_get_data_particle", F_ParticleGetDataParticle, 3},
    {"physics_particle_group_begin", F_GroupBegin, 12},
    {"physics_particle_group_circle", F_GroupCircle, 2},
    {"physics_particle_group_box", F_GroupBox, 3},
    {"physics_particle_group_polygon", F_GroupPolygon, 1},
    {"physics_particle_group_add_point", F_GroupAddPoint, 3},
    {"physics_particle_group_end", F_GroupEnd, 0},
    {"physics_particle_group_join", F_GroupJoin, 2},
    {"physics_particle_group_delete", F_GroupDelete, 1},
    {"physics_particle_group_count", F_GroupCount, 1},
    {"physics_particle_group_get_data", F_GroupGetData, 3},
    {"physics_particle_group_get_mass", F_GroupMass, 1},
    {"physics_particle_group_get_inertia", F_GroupInertia, 1},
    {"physics_particle_group_get_centre_x", F_GroupCentreX, 1},
    {"physics_particle_group_get_centre_y", F_GroupCentreY, 1},
    {"physics_particle_group_get_vel_x", F_GroupVelX, 1},
    {"physics_particle_group_get_vel_y", F_GroupVelY, 1},
    {"physics_particle_group_get_ang_vel", F_GroupAngVel, 1},
    {"physics_particle_group_get_x", F_GroupX, 1},
    {"physics_particle_group_get_y", F_GroupY, 1},
    {"physics_particle_group_get_angle", F_GroupAngle, 1},
    {"physics_particle_set_group_flags", F_SetGroupFlags, 2},
    {"physics_particle_get_group_flags", F_GetGroupFlags, 1},
    {"physics_particle_get_max_count", F_GetMaxCount, 0},
    {"physics_particle_get_radius", F_GetRadius, 0},
    {"physics_particle_get_density", F_GetParticleDensity, 0},
    {"physics_particle_get_damping", F_GetDamping, 0},
    {"physics_particle_get_gravity_scale", F_GetGravityScale, 0},
    {"physics_particle_set_max_count", F_SetMaxCount, 1},
    {"physics_particle_set_radius", F_SetRadius, 1},
    {"physics_particle_set_density", F_SetParticleDensity, 1},
    {"physics_particle_set_damping", F_SetDamping, 1},
    {"physics_particle_set_gravity_scale", F_SetGravityScale, 1},
};

}  // namespace

void PhysicsBuiltins_RegisterParticles()
{
    // Registers the rows in table order.
    for (const ParticleRow& row : kParticleRows)
        Function_Register(row.name, row.function, row.argc);
}
