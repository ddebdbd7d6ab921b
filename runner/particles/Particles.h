#pragma once
// The particle systems as the rest of the engine calls them. Particles are
// not built yet: every call answers as a game with no particle system.

#include <cstdint>

struct CLayerElement;
struct GraphicsRect;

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

// Room drawing: the systems drawn automatically by depth in rooms without
// layers, and the particle-system elements of layers. Main thread only.
// The greatest depth of an automatically drawn particle system strictly
// below `below`; -1e8 or less: none.
float ParticleSystem_MaxDrawDepth(float below);
// Draws the automatically drawn particle systems at `depth`.
void ParticleSystem_DrawAtDepth(float depth);
// Draws a layer's particle-system element.
void ParticleSystem_DrawElement(const GraphicsRect& view, CLayerElement* element);
