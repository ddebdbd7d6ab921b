#include "runner/particles/ParticlesAbsent.h"

// Each answers for particles until they are built: there is no particle
// system, type or texture.
void Particle_InitDefaults() {}
void Particle_CreateTextures() {}
void Particles_UpdateAll() {}
void Particles_MoveToDepthLayer(int32_t) {}
void Particles_AttachToRoomLayers() {}
void Particles_DetachFromRoomLayers() {}
void Particle_FreeAll() {}
