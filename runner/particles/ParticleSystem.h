#pragma once
// Particle systems: each owns its live particles (oldest first) and its
// emitters, and is addressed by its slot in one growable table (a new
// system takes the first empty slot, else the table grows by one). An
// operation on a missing index does nothing and answers false, 0 or -1.
//
// The particles of a system lie in one contiguous array whose first
// `count` records are the living; a dead particle's record stays in its
// slot until the slot is reused. The array grows to count + 100 when it is
// full and to exactly count + n before a burst of n.
//
// A system holds at most `PARTICLE_SYSTEM_MAX` particles (those that die
// in the running update count until they are removed): a call that would
// make more makes up to the limit and says so on the console, so that a
// script asking for a billion particles does not end the program. Main
// thread only.

#include <cstdint>
#include <vector>

inline constexpr int32_t PARTICLE_SYSTEM_MAX = 1000000;

struct CParticle {
    bool alive = false;
    int32_t type = 0;
    int32_t age = 0;
    int32_t life = 0;
    float x = 0.0f, y = 0.0f;
    float xprevious = 0.0f, yprevious = 0.0f;
    float speed = 0.0f;
    float direction = 0.0f;
    float orientation = 0.0f;
    uint32_t colour = 0;
    float alpha = 0.0f;
    float size = 0.0f;
    int32_t startFrame = 0;
    int32_t seed = 0;  // 0 .. 99,999: the phase of the wiggles
};

enum ParticleDistribution : int32_t {
    PARTICLE_DISTR_LINEAR = 0,
    PARTICLE_DISTR_GAUSSIAN = 1,
    PARTICLE_DISTR_INVGAUSSIAN = 2,
};

enum ParticleRegionShape : int32_t {
    PARTICLE_REGION_RECTANGLE = 0,
    PARTICLE_REGION_ELLIPSE = 1,
    PARTICLE_REGION_DIAMOND = 2,
    PARTICLE_REGION_LINE = 3,
};

struct CParticleEmitter {
    bool inUse = false;
    int32_t streamNumber = 0;  // per update; negative n: one with chance 1/|n|
    float xmin = 0.0f, xmax = 0.0f, ymin = 0.0f, ymax = 0.0f;
    int32_t distribution = PARTICLE_DISTR_LINEAR;
    int32_t shape = PARTICLE_REGION_RECTANGLE;
    int32_t streamType = 0;
};

struct CParticleSystem {
    std::vector<CParticle> particles;  // its size is the capacity
    int32_t count = 0;                 // the living, at the front
    std::vector<CParticleEmitter> emitters;
    bool oldToNew = true;
    float depth = 0.0f;
    float x = 0.0f, y = 0.0f;  // added to every particle when drawn
    bool automaticUpdate = true;
    bool automaticDraw = true;
    int32_t layerElement = -1;  // its element in the current room (layer model)
    bool destroyAtRoomEnd = false;
};

// ---- the table ------------------------------------------------------------------

// With the layer model the system gets an element on layer `layerId` of
// the layer target room (-1: at depth 0 of the current room); -1 when that
// layer cannot be found.
int32_t ParticleSystem_Create(int32_t layerId, bool persistent);
void ParticleSystem_Destroy(int32_t system);
bool ParticleSystem_Exists(int32_t system);
CParticleSystem* ParticleSystem_Get(int32_t system);
int32_t ParticleSystem_TableLength();
int32_t ParticleSystem_CountUsed();
void ParticleSystem_FreeAll();

// Frees the particles and emitters and sets every field back; with the
// layer model the system also leaves its layer.
void ParticleSystem_Clear(int32_t system);
void ParticleSystem_ClearParticles(int32_t system);
int32_t ParticleSystem_CountParticles(int32_t system);
void ParticleSystem_DrawOrder(int32_t system, bool oldToNew);
// Also queues the system for a move to the layer at its new depth.
void ParticleSystem_Depth(int32_t system, float depth);
void ParticleSystem_Position(int32_t system, float x, float y);
void ParticleSystem_AutomaticUpdate(int32_t system, bool on);
void ParticleSystem_AutomaticDraw(int32_t system, bool on);

// Appends `number` particles of `type` at (x, y); a missing system or type
// is reported on the console and makes nothing.
void ParticleSystem_CreateParticles(int32_t system, float x, float y, int32_t type, int32_t number);
// As above, then each new particle takes the colour.
void ParticleSystem_CreateParticlesColour(int32_t system, float x, float y, int32_t type, uint32_t colour,
                                          int32_t number);
// Makes sure `extra` more particles fit without growing again (bursts).
void ParticleSystem_ReserveExactly(CParticleSystem& system, int32_t extra);

// Sets a new particle of type `type` at (x, y): its random starting values
// are drawn in a fixed order (speed, direction, orientation, life, colour,
// size, start frame, seed).
void Particle_Init(CParticle& particle, float x, float y, int32_t type);
