#pragma once
// Emitters of a particle system: regions that make particles of a type on
// request (bursts) or in every update of the system (streams). Emitters
// are addressed by their slot in the system's emitter array; a destroyed
// emitter's slot is reused by the next one made. Operations on a missing
// system or emitter do nothing, except that setting a stream reports
// either on the console. Main thread only.

#include <cstdint>

struct CParticleSystem;

// The new emitter's index, -1 for a missing system.
int32_t ParticleEmitter_Create(int32_t system);
void ParticleEmitter_Destroy(int32_t system, int32_t emitter);
void ParticleEmitter_DestroyAll(int32_t system);
bool ParticleEmitter_Exists(int32_t system, int32_t emitter);
void ParticleEmitter_Clear(int32_t system, int32_t emitter);
void ParticleEmitter_Region(int32_t system, int32_t emitter, float xmin, float xmax, float ymin, float ymax,
                            int32_t shape, int32_t distribution);
// Makes `number` particles of `type` in the region now (negative n: one
// with chance 1/|n|).
void ParticleEmitter_Burst(int32_t system, int32_t emitter, int32_t type, int32_t number);
// Sets the stream the system's update emits; a destroyed emitter may be
// given one, which never runs.
void ParticleEmitter_Stream(int32_t system, int32_t emitter, int32_t type, int32_t number);
// Emitters in use over every system (the debug report).
int32_t ParticleEmitter_CountUsed();

// A number between min and max drawn with the distribution (0 linear,
// 1 gaussian around the middle, 2 gathered at both ends).
float Particle_RandomInRange(float min, float max, int32_t distribution);
