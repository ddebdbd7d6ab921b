// The particle actions by name in the real runner, in one run whose cases
// follow each other: the first type action makes the actions' system and a
// type for its slot, an emitter slot must be made before it bursts, bursts
// and clears count their particles, a slot past 15 is refused, and the
// system is destroyed and made again.

#include "functions/ActionRunner.h"

namespace action_particle_runner {

using namespace action_runner;

// The actions' system is the run's first (index 0).
const std::string kCount = Answer("part_particles_count", {Num(0)});

TEST(ActionParticleRunner, TheActionSystemAndItsSlots)
{
    const std::vector<ActionCase> cases = {
        {"type before system", Answer("part_system_exists", {Num(0)}) + Do("action_parttype_life", {Num(3), Num(50), Num(60)}) +
                                   Answer("part_system_exists", {Num(0)}) + Answer("part_type_exists", {Num(0)}),
         "0\n1\n1\n"},
        {"burst before the emitter", Do("action_partemit_burst", {Num(5), Num(3), Num(10)}) + kCount, "0\n",
         "The particle emitter must first be created."},
        {"burst", Do("action_partemit_create", {Num(5), Num(0), Num(0), Num(10), Num(0), Num(10)}) +
                      Do("action_partemit_burst", {Num(5), Num(3), Num(10)}) + kCount,
         "10\n"},
        {"type settings", Do("action_parttype_create", {Num(4), Num(1), Num(-1), Num(1), Num(2), Num(0)}) +
                              Do("action_parttype_create_old", {Num(4), Num(1), Num(1), Num(2), Num(255), Num(0)}) +
                              Do("action_parttype_color", {Num(4), Num(0), Num(255), Num(0), Num(1), Num(0)}) +
                              Do("action_parttype_colour", {Num(4), Num(1), Num(255), Num(0), Num(1), Num(0)}) +
                              Do("action_parttype_speed", {Num(4), Num(1), Num(2), Num(0), Num(360), Num(0.1)}) +
                              Do("action_parttype_gravity", {Num(4), Num(0.2), Num(270)}) +
                              Do("action_parttype_secondary", {Num(4), Num(3), Num(0), Num(3), Num(0)}) +
                              Do("action_parttype_life", {Num(4), Num(50), Num(60)}) +
                              Do("action_partemit_burst", {Num(5), Num(4), Num(5)}) + kCount,
         "15\n"},
        {"clear", Do("action_partsyst_clear", {}) + kCount, "0\n"},
        {"slot out of range", Do("action_parttype_life", {Num(16), Num(1), Num(2)}) + PrintText("refused"),
         "refused\n", "Particle action slot must be 0 to 15."},
        {"stream destroyed emitter", Do("action_partemit_destroy", {Num(5)}) +
                                         Do("action_partemit_stream", {Num(5), Num(3), Num(4)}) + kCount,
         "0\n"},
        {"create empties the slots", Do("action_partsyst_create", {Num(10)}) +
                                         Do("action_partemit_burst", {Num(5), Num(3), Num(10)}) + kCount,
         "0\n", "The particle emitter must first be created."},
        {"destroy", Do("action_partsyst_destroy", {}) + Answer("part_system_exists", {Num(0)}), "0\n"},
        {"made again", Do("action_partemit_create", {Num(1), Num(0), Num(0), Num(10), Num(0), Num(10)}) +
                           Do("action_partemit_burst", {Num(1), Num(2), Num(3)}) +
                           Answer("part_particles_count", {Num(0)}) + Answer("part_system_exists", {Num(0)}),
         "3\n1\n"},
    };
    RunCases(cases, "action_particles");
}

}  // namespace action_particle_runner
