/*
 * Empties the particle tables by freeing systems, then types, then forgetting layer names and
 * effect systems; full shut-down also frees textures.
 */
#include "runner/particles/Particles.h"

#include "runner/particles/ParticleSystem.h"
#include "runner/particles/ParticleType.h"

void Particle_ResetTables()
{
    ParticleSystem_FreeAll();
    ParticleType_FreeAll();
    ParticleLayer_ForgetNames();
    Effect_ForgetSystems();
}

void Particle_FreeAll()
{
    Particle_ResetTables();
    Particle_FreeTextures();
}
