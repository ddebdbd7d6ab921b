#include "runner/particles/ParticleSystem.h"

// Answers for particle systems, still to be built: there is none at any depth.
float ParticleSystem_MaxDrawDepth(float) { return -1e9f; }

// Answers for particle systems, still to be built: nothing to draw.
void ParticleSystem_DrawAtDepth(float) {}

// Answers for particle systems, still to be built: nothing to draw.
void ParticleSystem_DrawElement(const GraphicsRect&, CLayerElement*) {}
