#pragma once
// Particle types: the templates particles are made from, kept in one
// growable table addressed by index. A new type takes the first empty slot,
// else the table grows by one slot; only `ParticleType_FreeAll` shrinks it.
// Every operation on a missing index does nothing and answers false or 0.
//
// Particles copy their drawn starting values from the type when they are
// made but read the type again every step and every draw, so changing a
// type changes the particles that already exist.
//
// The rules every particle stage shares live here too: the uniform draw
// in a range, a particle's colour by mode and age, its alpha by age, and
// the triangle wave of the wiggles. Main thread only.

#include <cstdint>

struct CParticle;

enum ParticleColourMode : int32_t {
    PARTICLE_COLOUR_ONE = 0,
    PARTICLE_COLOUR_TWO = 1,
    PARTICLE_COLOUR_THREE = 2,
    PARTICLE_COLOUR_RGB = 3,
    PARTICLE_COLOUR_HSV = 4,
    PARTICLE_COLOUR_MIX = 5,
};

inline constexpr int32_t PARTICLE_SHAPE_COUNT = 14;

struct CParticleType {
    int32_t sprite = -1;  // drawn instead of the shape when it exists
    bool animate = true;
    bool stretch = false;
    bool randomFrame = false;
    int32_t shape = 0;
    float sizeMin = 1.0f, sizeMax = 1.0f, sizeIncrease = 0.0f, sizeWiggle = 0.0f;
    float xscale = 1.0f, yscale = 1.0f;
    int32_t lifeMin = 100, lifeMax = 100;
    int32_t deathType = 0, deathNumber = 0;
    int32_t stepType = 0, stepNumber = 0;
    float speedMin = 0.0f, speedMax = 0.0f, speedIncrease = 0.0f, speedWiggle = 0.0f;
    float directionMin = 0.0f, directionMax = 0.0f, directionIncrease = 0.0f, directionWiggle = 0.0f;
    float gravityAmount = 0.0f, gravityDirection = 270.0f;
    float orientationMin = 0.0f, orientationMax = 0.0f, orientationIncrease = 0.0f, orientationWiggle = 0.0f;
    bool orientationRelative = false;
    int32_t colourMode = PARTICLE_COLOUR_ONE;
    // Their meaning depends on the mode; the last three are 0 at creation
    // and kept by a reset.
    uint32_t colours[6] = {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0, 0, 0};
    float alpha1 = 1.0f, alpha2 = 1.0f, alpha3 = 1.0f;
    bool additive = false;  // kept by a reset
};

// ---- the table ------------------------------------------------------------------

int32_t ParticleType_Create();
void ParticleType_Destroy(int32_t type);
bool ParticleType_Exists(int32_t type);
// The record, null for a missing index.
CParticleType* ParticleType_Get(int32_t type);
// Slots in the table, empty ones included.
int32_t ParticleType_TableLength();
int32_t ParticleType_CountUsed();
// Frees every type and the table; the effects make their types again on
// their next use.
void ParticleType_FreeAll();

// ---- setters (values are stored as given, unchecked) ------------------------------

// The defaults, keeping the additive flag and the last three colour words.
void ParticleType_Reset(int32_t type);
// Sets the shape and drops the sprite.
void ParticleType_Shape(int32_t type, int32_t shape);
void ParticleType_Sprite(int32_t type, int32_t sprite, bool animate, bool stretch, bool random);
void ParticleType_Size(int32_t type, float min, float max, float increase, float wiggle);
void ParticleType_Scale(int32_t type, float xscale, float yscale);
void ParticleType_Life(int32_t type, int32_t min, int32_t max);
void ParticleType_Step(int32_t type, int32_t number, int32_t stepType);
void ParticleType_Death(int32_t type, int32_t number, int32_t deathType);
void ParticleType_Speed(int32_t type, float min, float max, float increase, float wiggle);
void ParticleType_Direction(int32_t type, float min, float max, float increase, float wiggle);
void ParticleType_Orientation(int32_t type, float min, float max, float increase, float wiggle, bool relative);
void ParticleType_Gravity(int32_t type, float amount, float direction);
// The colour setters change the mode and the words they name only.
void ParticleType_Colour1(int32_t type, uint32_t colour);
void ParticleType_Colour2(int32_t type, uint32_t colour1, uint32_t colour2);
void ParticleType_Colour3(int32_t type, uint32_t colour1, uint32_t colour2, uint32_t colour3);
void ParticleType_ColourMix(int32_t type, uint32_t colour1, uint32_t colour2);
void ParticleType_ColourRGB(int32_t type, uint32_t redMin, uint32_t redMax, uint32_t greenMin, uint32_t greenMax,
                            uint32_t blueMin, uint32_t blueMax);
void ParticleType_ColourHSV(int32_t type, uint32_t hueMin, uint32_t hueMax, uint32_t satMin, uint32_t satMax,
                            uint32_t valMin, uint32_t valMax);
void ParticleType_Alpha1(int32_t type, float alpha);
// Alpha 2 becomes the mean of the two.
void ParticleType_Alpha2(int32_t type, float alpha1, float alpha3);
void ParticleType_Alpha3(int32_t type, float alpha1, float alpha2, float alpha3);
void ParticleType_Blend(int32_t type, bool additive);

// ---- the shared rules ----------------------------------------------------------------

// min + r × (max − min) with r drawn in [0, 1), in single precision; min
// without a draw when the range is empty or reversed.
float Particle_DrawReal(float min, float max);
// The same over whole numbers, truncated toward zero (held within 32 bits).
int32_t Particle_DrawInt(int32_t min, int32_t max);
uint32_t Particle_DrawWord(uint32_t min, uint32_t max);
// Sets the particle's colour for its age and life (draws in the random
// modes at birth).
void Particle_ComputeColour(CParticle& particle, const CParticleType& type);
// The alpha of a particle of `age` out of `life`.
float Particle_AlphaByAge(const CParticleType& type, int32_t age, int32_t life);
// The triangle wave between -1 and +1 with a period of `period` steps,
// phased by the particle's seed times `phase`.
float Particle_Wave(int32_t age, int32_t seed, int32_t period, int32_t phase);
