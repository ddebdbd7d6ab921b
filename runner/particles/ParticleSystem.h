#pragma once
// The particle systems as room drawing meets them: those drawn
// automatically by depth in rooms without layers, and the particle-system
// elements of layers. Main thread only.

struct CLayerElement;
struct GraphicsRect;

// The greatest depth of an automatically drawn particle system strictly
// below `below`; -1e8 or less: none.
float ParticleSystem_MaxDrawDepth(float below);
// Draws the automatically drawn particle systems at `depth`.
void ParticleSystem_DrawAtDepth(float depth);
// Draws a layer's particle-system element.
void ParticleSystem_DrawElement(const GraphicsRect& view, CLayerElement* element);
