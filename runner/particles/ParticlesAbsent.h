#pragma once
// The particle systems as the rest of the engine calls them. Particles are
// not built yet: every call answers as a game with no particle system.

#include <cstdint>

void Particle_InitDefaults();
void Particle_CreateTextures();
// Once per step, after the end-step events.
void Particles_UpdateAll();
// A system whose depth changed moves to the layer of that depth.
void Particles_MoveToDepthLayer(int32_t system);
// Room start and end: systems join the room's layers by name and leave them.
void Particles_AttachToRoomLayers();
void Particles_DetachFromRoomLayers();
void Particle_FreeAll();
