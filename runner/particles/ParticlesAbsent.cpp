// The particle systems as they are until they are built: there is no
// system, type or texture.
#include "runner/particles/Particles.h"

// Answers for particles, which come later: no defaults to set.
void Particle_InitDefaults() {}
// Answers for particles, which come later: no texture to make.
void Particle_CreateTextures() {}
// Answers for particles, which come later: no system to update.
void Particles_UpdateAll() {}
// Answers for particles, which come later: no system to move.
void Particles_MoveToDepthLayer(int32_t) {}
// Answers for particles, which come later: no system joins a layer.
void Particles_AttachToRoomLayers() {}
// Answers for particles, which come later: no system leaves a layer.
void Particles_DetachFromRoomLayers() {}
// Answers for particles, which come later: nothing to free.
void Particle_FreeAll() {}

// Answers for particles, which come later: there is none at any depth.
float ParticleSystem_MaxDrawDepth(float) { return -1e9f; }
// Answers for particles, which come later: nothing to draw.
void ParticleSystem_DrawAtDepth(float) {}
// Answers for particles, which come later: nothing to draw.
void ParticleSystem_DrawElement(const GraphicsRect&, CLayerElement*) {}
