// The physics particle built-ins as they are until physics particles are
// built: without a world each reports that the room has none; with one
// the world holds no particles and no groups, so counts and reads answer
// -1 where they answer at all, and everything else does nothing.
#include <string>
#include <utility>

#include "runner/core/BuiltinTable.h"
#include "runner/functions/BuiltinResult.h"
#include "runner/physics/PhysicsBuiltinSupport.h"
#include "runner/physics/PhysicsBuiltins.h"
#include "runner/room/Room.h"

namespace {

struct ParticleRow {
    const char* name;
    int32_t argc;
    // Not always the built-in's name. Both draw functions report as physics_particles_draw, and
    // physics_particle_get_data reports as physics_particle_data.
    const char* reportName;  // the name its report begins with
    // Rows without this flag leave the result exactly as the caller passed it.
    bool answers;            // sets a result (-1)
};

constexpr ParticleRow kParticleRows[] = {
    {"physics_particle_create", 8, "physics_particle_create", true},
    {"physics_particle_delete", 1, "physics_particle_delete", false},
    {"physics_particle_delete_region_circle", 3, "physics_particle_delete_region_circle", false},
    {"physics_particle_delete_region_box", 4, "physics_particle_delete_region_box", false},
    {"physics_particle_delete_region_poly", 1, "physics_particle_delete_region_poly", false},
    {"physics_particle_set_flags", 2, "physics_particle_set_flags", false},
    {"physics_particle_set_category_flags", 2, "physics_particle_set_category_flags", false},
    {"physics_particle_draw", 4, "physics_particles_draw", false},
    {"physics_particle_draw_ext", 9, "physics_particles_draw", false},
    {"physics_particle_count", 0, "physics_particle_count", true},
    {"physics_particle_get_data", 2, "physics_particle_data", true},
    {"physics_particle_get_data_particle", 3, "physics_particle_get_data_particle", true},
    {"physics_particle_group_begin", 12, "physics_particle_group_begin", false},
    {"physics_particle_group_circle", 2, "physics_particle_group_circle", false},
    {"physics_particle_group_box", 3, "physics_particle_group_box", false},
    {"physics_particle_group_polygon", 1, "physics_particle_group_polygon", false},
    {"physics_particle_group_add_point", 3, "physics_particle_group_add_point", false},
    {"physics_particle_group_end", 0, "physics_particle_group_end", true},
    {"physics_particle_group_join", 2, "physics_particle_group_join", false},
    {"physics_particle_group_delete", 1, "physics_particle_group_delete", false},
    {"physics_particle_group_count", 1, "physics_particle_group_count", true},
    {"physics_particle_group_get_data", 3, "physics_particle_group_get_data", true},
    {"physics_particle_group_get_mass", 1, "physics_particle_group_get_mass", true},
    {"physics_particle_group_get_inertia", 1, "physics_particle_group_get_inertia", true},
    {"physics_particle_group_get_centre_x", 1, "physics_particle_group_get_centre_x", true},
    {"physics_particle_group_get_centre_y", 1, "physics_particle_group_get_centre_y", true},
    {"physics_particle_group_get_vel_x", 1, "physics_particle_group_get_vel_x", true},
    {"physics_particle_group_get_vel_y", 1, "physics_particle_group_get_vel_y", true},
    {"physics_particle_group_get_ang_vel", 1, "physics_particle_group_get_ang_vel", true},
    {"physics_particle_group_get_x", 1, "physics_particle_group_get_x", true},
    {"physics_particle_group_get_y", 1, "physics_particle_group_get_y", true},
    {"physics_particle_group_get_angle", 1, "physics_particle_group_get_angle", true},
    {"physics_particle_set_group_flags", 2, "physics_particle_set_group_flags", false},
    {"physics_particle_get_group_flags", 1, "physics_particle_get_group_flags", true},
    {"physics_particle_get_max_count", 0, "physics_particle_max_count", true},
    {"physics_particle_get_radius", 0, "physics_particle_radius", true},
    {"physics_particle_get_density", 0, "physics_particle_density", true},
    {"physics_particle_get_damping", 0, "physics_particle_damping", true},
    {"physics_particle_get_gravity_scale", 0, "physics_particle_gravity_scale", true},
    {"physics_particle_set_max_count", 1, "physics_particle_set_max_count", false},
    {"physics_particle_set_radius", 1, "physics_particle_set_radius", false},
    {"physics_particle_set_density", 1, "physics_particle_set_density", false},
    {"physics_particle_set_damping", 1, "physics_particle_set_damping", false},
    {"physics_particle_set_gravity_scale", 1, "physics_particle_set_gravity_scale", false},
};

// One instantiation per row index. This gives every built-in its own plain function pointer that
// knows its row without any captured state.
template <size_t I>
void F_ParticleAbsent(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    const ParticleRow& row = kParticleRows[I];
    // The -1 is set before the world check, so answering built-ins return -1 whether or not the
    // room has a world.
    if (row.answers)
        Builtin_SetNumber(result, -1);
    // With a world there is no report and nothing else happens. Without one, the report names the
    // row's report name, not the registered name.
    if (Room_PhysicsWorld(Room_GetCurrent()) == nullptr)
        PhysicsBuiltin_Report(
            (std::string(row.reportName) + "() The current room does not have a physics world representation").c_str());
}

// The fold expression calls Function_Register once per index, in table order, each time with the
// matching instantiation.
template <size_t... I>
void RegisterParticleRows(std::index_sequence<I...>)
{
    (Function_Register(kParticleRows[I].name, F_ParticleAbsent<I>, kParticleRows[I].argc), ...);
}

}  // namespace

void PhysicsBuiltins_RegisterParticles()
{
    // The sequence length is the row count, so every row is registered and none is skipped.
    RegisterParticleRows(std::make_index_sequence<sizeof kParticleRows / sizeof kParticleRows[0]>());
}
