#include "runner/particles/ParticleSystem.h"

// Answers for particle systems, whose Parts come later: there is none at any depth.
float ParticleSystem_MaxDrawDepth(float) { return -1e9f; }

// Answers for particle systems, whose Parts come later: nothing to draw.
void ParticleSystem_DrawAtDepth(float) {}

// Answers for particle systems, whose Parts come later: nothing to draw.
void ParticleSystem_DrawElement(const GraphicsRect&, CLayerElement*) {}
