#pragma once
// Effects: ready-made particle bursts (explosion, ring, ellipse, firework,
// smoke, smoke going up, star, spark, flare, cloud, rain, snow) in three
// sizes, started with one call. They run on two persistent systems of
// their own, one behind everything and one in front, and on 35 particle
// types made on first use. Speeds and lives are scaled so that an effect
// looks the same when the game runs faster than 30 steps per second.
// Main thread only.

#include <cstdint>

enum EffectKind : int32_t {
    EFFECT_EXPLOSION = 0,
    EFFECT_RING,
    EFFECT_ELLIPSE,
    EFFECT_FIREWORK,
    EFFECT_SMOKE,
    EFFECT_SMOKEUP,
    EFFECT_STAR,
    EFFECT_SPARK,
    EFFECT_FLARE,
    EFFECT_CLOUD,
    EFFECT_RAIN,
    EFFECT_SNOW,
    EFFECT_KIND_COUNT,
};

inline constexpr int32_t EFFECT_TYPE_COUNT = 35;

// Makes the systems and types when needed, then runs the kind's recipe on
// the system below (`below`) or above; a kind outside 0 to 11 makes
// nothing. Size 0 and 2 are small and large; any other size is medium.
void Effect_Create(bool below, int32_t kind, float x, float y, int32_t size, uint32_t colour);
// Removes every particle of both effect systems (room start, effect_clear).
void Effect_Clear();
// The factor every recipe scales its speeds and lives by: 1 up to 30
// steps per second, else 30 over the room speed, or over the measured
// rate when the game falls behind by a fifth or more.
float Effect_SpeedFactor();
// The two systems, -1 before the first effect.
int32_t Effect_SystemBelow();
int32_t Effect_SystemAbove();
// The type tables were freed: the next effect makes its types again.
void Effect_ForgetTypes();
// The system table was emptied: the next effect makes its systems again.
void Effect_ForgetSystems();
