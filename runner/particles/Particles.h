#pragma once
// The particle systems as the rest of the engine calls them: start-up and
// shut-down, the step's update and depth moves, room start and end, and
// the room drawing. Main thread only.

#include "runner/particles/Effects.h"
#include "runner/particles/ParticleDraw.h"
#include "runner/particles/ParticleLayers.h"
#include "runner/particles/ParticleUpdate.h"

struct CLayerElement;
struct GraphicsRect;

// Start-up: every type and system freed, the tables empty.
void Particle_ResetTables();
// Shut-down: every system, type and shape texture freed.
void Particle_FreeAll();
// Draws a layer's particle-system element when its system exists and is
// drawn automatically.
void ParticleSystem_DrawElement(const GraphicsRect& view, CLayerElement* element);
