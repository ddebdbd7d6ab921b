#pragma once
// The per-step advance of a particle system, in a fixed and observable
// order: pass 1 ages every particle, lets the old ones die and makes the
// death and step spawns (particles it appends are visited by the same
// pass); the dead are then removed keeping the order of the living; pass 2
// moves the particles; pass 3 changes their size, colour and alpha; last,
// the emitters' streams emit.
//
// Particles appended during pass 1 are visited by it, so types that keep
// spawning particles that die at once could make the pass run forever:
// one pass appends at most `PARTICLE_PASS_SPAWN_MAX` particles, and the
// spawns beyond are dropped with one console line. Main thread only.

#include <cstdint>

inline constexpr int32_t PARTICLE_PASS_SPAWN_MAX = 100000;

// Every existing system whose automatic update is on, by index.
void ParticleSystem_UpdateAll();
// One system; nothing for a missing one.
void ParticleSystem_Update(int32_t system);
// The direction (degrees in [0, 360)) and length of the vector (vx, vy) on
// the screen (y down). A zero vector keeps `*direction`, brought into
// [0, 360).
void Particle_VectorToMotion(float vx, float vy, float* direction, float* speed);
