#pragma once
// Drawing particle systems: each particle as its type's sprite or as its
// shape image (a named image of the data file's embedded-image list when
// there is one, else the built-in texture made at start-up), scaled by its
// size and the type's scale, turned by its orientation, tinted and faded,
// with additive blending while its type asks for it. After the last
// particle the blend mode is normal again.
//
// A particle with a life below 1, a shape outside 0 to 13 or a sprite
// without frames ends the drawing of its system there, leaving the blend
// mode as it stood. Main thread only.

#include <cstdint>

struct CParticle;
struct CParticleType;
struct GraphicsTexture;

// The 14 built-in shape textures (white, 64 x 64, the shape in the alpha)
// from the program's embedded image table; freed at shut-down.
void Particle_CreateTextures();
void Particle_FreeTextures();
// The built-in texture of a shape; null before they are made.
GraphicsTexture* Particle_ShapeTexture(int32_t shape);

// The frame a sprite particle shows (before the sprite wraps it): its
// start frame, plus its age when animated, or plus its age's share of the
// frames over its life when also stretched.
int32_t Particle_SpriteFrame(const CParticle& particle, const CParticleType& type, int32_t frameCount);

// The system in its draw order, whatever its automatic-draw flag.
void ParticleSystem_Draw(int32_t system);
// Every automatically drawn system within 0.01 of `depth`, by index.
void ParticleSystem_DrawAtDepth(float depth);
// The greatest depth of an automatically drawn system strictly below
// `below`; -1e9 when there is none.
float ParticleSystem_MaxDrawDepth(float below);
