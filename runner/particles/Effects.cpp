/*
 * Turns an effect request into particles on two shared systems: Effect_Create first calls Prepare,
 * which makes the systems and the 35 types when they are missing, then builds a Recipe and runs
 * the recipe for the kind. Each recipe sets up its type again on every call and then emits
 * particles, so a type always holds the settings of the last effect that used it. Every speed and
 * size change is multiplied by the factor e from Effect_SpeedFactor, and every life is divided by
 * it through Steps. The Forget functions only clear what this file remembers, so the next Prepare
 * rebuilds what the caller says is gone.
 */
#include "runner/particles/Effects.h"

#include <cmath>

#include "runner/core/Random.h"
#include "runner/data/GameHeader.h"
#include "runner/particles/ParticleSystem.h"
#include "runner/particles/ParticleType.h"
#include "runner/room/Room.h"
#include "runner/core/FrameClock.h"
#include "runner/core/GameSpeed.h"

namespace {

// Ids of the systems behind and in front. They stay -1 until Prepare makes them or after
// Effect_ForgetSystems.
int32_t g_below = -1;
int32_t g_above = -1;
// Set once the types exist. Effect_ForgetTypes clears it, so Prepare makes a fresh set of 35.
bool g_typesMade = false;
// Indexed through kFirstType plus the size slot. The explosion uses 2 * slot and 2 * slot + 1
// instead.
int32_t g_effectTypes[EFFECT_TYPE_COUNT] = {};

// Where each kind's types begin in the 35: explosion has two per size,
// rain and snow one for every size, the others one per size.
constexpr int32_t kFirstType[EFFECT_KIND_COUNT] = {0, 6, 9, 12, 15, 18, 21, 24, 27, 30, 33, 34};

// Size 0 small, 2 large, anything else medium.
int SizeSlot(int32_t size) { return size == 0 ? 0 : size == 2 ? 2 : 1; }

// A value per size slot.
float PerSize(int slot, float small, float medium, float large)
{
    return slot == 0 ? small : slot == 2 ? large : medium;
}

// A life of n steps at 30 per second, in steps of this game: rounded to
// the nearest, halves to even.
int32_t Steps(float n, float e)
{
    // nearbyint uses the current rounding mode, which by default rounds halves to even. Example: e
    // = 0.5 at 60 steps per second turns n = 15 into 30 steps.
    const float steps = std::nearbyint(n / e);
    // 2147483520 is the largest float below 2^31, so anything at or above it, and NaN (whose
    // comparison is false), saturates to INT32_MAX instead of overflowing the cast.
    if (!(steps < 2147483520.0f))
        return INT32_MAX;
    return steps > -2147483648.0f ? int32_t(steps) : INT32_MIN;
}

void Prepare()
{
    // Both systems are placed far behind and far in front. The depths differ between the object
    // models.
    const bool layers = Game_NewObjectModel();
    if (!ParticleSystem_Exists(g_below)) {
        g_below = ParticleSystem_Create(-1, true);
        ParticleSystem_Depth(g_below, layers ? 50.0f : 100000.0f);
    }
    if (!ParticleSystem_Exists(g_above)) {
        g_above = ParticleSystem_Create(-1, true);
        ParticleSystem_Depth(g_above, layers ? -15000.0f : -100000.0f);
    }
    // All 35 types are made at once on the first effect of any kind, so later calls never allocate
    // types.
    if (!g_typesMade) {
        g_typesMade = true;
        for (int32_t& type : g_effectTypes)
            type = ParticleType_Create();
    }
}

// One effect's inputs, handed to whichever recipe runs: the target system, the position, the size
// slot (0 to 2), the colour, and the speed factor e.
struct Recipe {
    int32_t system;
    float x, y;
    int slot;
    uint32_t colour;
    float e;

    // The kind's type for this size (three per kind).
    int32_t TypeOf(int32_t kind) const { return g_effectTypes[kFirstType[kind] + slot]; }

    void Explosion() const
    {
        // The explosion's first pair starts at index 0. Small uses types 0 and 1, medium 2 and 3,
        // large 4 and 5.
        const int32_t first = g_effectTypes[2 * slot], second = g_effectTypes[2 * slot + 1];
        ParticleType_Shape(first, 10);
        const float size = PerSize(slot, 0.1f, 0.3f, 0.4f);
        ParticleType_Size(first, size, size, PerSize(slot, 0.05f, 0.1f, 0.2f) * e, 0.0f);
        ParticleType_Orientation(first, 0.0f, 360.0f, 0.0f, 0.0f, false);
        ParticleType_Direction(first, 0.0f, 360.0f, 0.0f, 0.0f);
        const float speed = PerSize(slot, 2.0f, 4.0f, 7.0f) * e;
        ParticleType_Speed(first, speed, speed, PerSize(slot, -0.1f, -0.18f, -0.2f) * e, 0.0f);
        ParticleType_Alpha2(first, 0.6f, 0.0f);
        // Life is randomised between the two step counts. Example: medium at e = 1 gives 12 to 17
        // steps.
        ParticleType_Life(first, Steps(PerSize(slot, 10, 12, 15), e), Steps(PerSize(slot, 15, 17, 20), e));
        ParticleType_Shape(second, 10);
        ParticleType_Size(second, size, size, PerSize(slot, 0.1f, 0.2f, 0.4f) * e, 0.0f);
        ParticleType_Orientation(second, 0.0f, 360.0f, 0.0f, 0.0f, false);
        ParticleType_Alpha2(second, 0.8f, 0.0f);
        const int32_t life = Steps(PerSize(slot, 15, 17, 20), e);
        ParticleType_Life(second, life, life);
        // Twenty particles of the first type are drawn in the caller's colour. A single
        // second-type particle is drawn with colour 0 regardless of the request.
        ParticleSystem_CreateParticlesColour(system, x, y, first, colour, 20);
        ParticleSystem_CreateParticlesColour(system, x, y, second, 0, 1);
    }

    void Ring(bool ellipse) const
    {
        const int32_t type = TypeOf(ellipse ? EFFECT_ELLIPSE : EFFECT_RING);
        ParticleType_Shape(type, 6);
        ParticleType_Alpha2(type, 1.0f, 0.0f);
        // Both start at size 0 and only grow. The ellipse grows faster and is squashed to half
        // height below.
        const float grow = ellipse ? PerSize(slot, 0.2f, 0.35f, 0.6f) : PerSize(slot, 0.15f, 0.25f, 0.4f);
        ParticleType_Size(type, 0.0f, 0.0f, grow * e, 0.0f);
        if (ellipse)
            ParticleType_Scale(type, 1.0f, 0.5f);
        ParticleType_Life(type, Steps(PerSize(slot, 10, 13, 18), e), Steps(PerSize(slot, 12, 15, 20), e));
        ParticleSystem_CreateParticlesColour(system, x, y, type, colour, 1);
    }

    void Firework() const
    {
        // One type serves every size: the last firework sets it for all.
        const int32_t type = g_effectTypes[kFirstType[EFFECT_FIREWORK] + 1];
        ParticleType_Shape(type, 8);
        ParticleType_Size(type, 0.1f, 0.2f, 0.0f, 0.0f);
        ParticleType_Speed(type, 0.5f * e, PerSize(slot, 3.0f, 6.0f, 8.0f) * e, 0.0f, 0.0f);
        ParticleType_Direction(type, 0.0f, 360.0f, 0.0f, 0.0f);
        ParticleType_Alpha2(type, 1.0f, 0.4f);
        ParticleType_Life(type, Steps(PerSize(slot, 15, 20, 30), e), Steps(PerSize(slot, 25, 30, 40), e));
        ParticleType_Gravity(type, PerSize(slot, 0.1f, 0.15f, 0.17f) * e, 270.0f);
        // The particle count depends on size only (75, 150 or 250) and is not scaled by e.
        ParticleSystem_CreateParticlesColour(system, x, y, type, colour, int32_t(PerSize(slot, 75, 150, 250)));
    }

    void Smoke(bool up) const
    {
        const int32_t type = TypeOf(up ? EFFECT_SMOKEUP : EFFECT_SMOKE);
        ParticleType_Shape(type, 10);
        ParticleType_Size(type, PerSize(slot, 0.2f, 0.4f, 0.4f), PerSize(slot, 0.4f, 0.7f, 1.0f), -0.01f * e, 0.0f);
        ParticleType_Alpha2(type, 0.4f, 0.0f);
        const int32_t life = Steps(PerSize(slot, 25, 30, 50), e);
        ParticleType_Life(type, life, life);
        if (up) {
            ParticleType_Speed(type, PerSize(slot, 3, 5, 6) * e, PerSize(slot, 4, 6, 7) * e, 0.0f, 0.0f);
            ParticleType_Direction(type, 90.0f, 90.0f, 0.0f, 0.0f);
        }
        // h is the half-width of the square the puffs scatter over (5, 15 or 30 pixels). count is
        // the number of single-particle bursts.
        const int32_t h = int32_t(PerSize(slot, 5, 15, 30));
        const int32_t count = int32_t(PerSize(slot, 6, 11, 16));
        for (int32_t n = 0; n < count; ++n) {
            // Random_Int(2 * h) is shifted by -h below, so the offsets centre on the requested
            // point.
            const int32_t j = int32_t(Random_Int(2 * h));
            const int32_t i = int32_t(Random_Int(2 * h));
            ParticleSystem_CreateParticlesColour(system, x - float(h) + float(i), y - float(h) + float(j), type,
                                                 colour, 1);
        }
    }

    // Star, spark and flare: one shrinking, turned shape.
    void Glint(int32_t kind, int32_t shape) const
    {
        const int32_t type = TypeOf(kind);
        ParticleType_Shape(type, shape);
        // The small star's range is given the wrong way round: always 0.4.
        const float min = PerSize(slot, 0.4f, 0.75f, 1.2f);
        const float max = kind == EFFECT_STAR ? PerSize(slot, 0.3f, 0.75f, 1.2f) : min;
        ParticleType_Size(type, min, max, PerSize(slot, -0.02f, -0.03f, -0.04f) * e, 0.0f);
        ParticleType_Orientation(type, 0.0f, 360.0f, 0.0f, 0.0f, false);
        const int32_t life = Steps(PerSize(slot, 20, 25, 30), e);
        ParticleType_Life(type, life, life);
        ParticleSystem_CreateParticlesColour(system, x, y, type, colour, 1);
    }

    void Cloud() const
    {
        const int32_t type = TypeOf(EFFECT_CLOUD);
        ParticleType_Shape(type, 11);
        const float size = PerSize(slot, 2.0f, 4.0f, 8.0f);
        ParticleType_Size(type, size, size, 0.0f, 0.0f);
        ParticleType_Scale(type, 1.0f, 0.5f);
        ParticleType_Alpha3(type, 0.0f, 0.3f, 0.0f);
        const int32_t life = Steps(100.0f, e);
        ParticleType_Life(type, life, life);
        ParticleSystem_CreateParticlesColour(system, x, y, type, colour, 1);
    }

    // Rain and snow fall over the whole room, wherever they were asked for.
    void Weather(bool snow) const
    {
        // Rain and snow each have one type (33 and 34), and size changes only how many particles
        // fall.
        const int32_t type = g_effectTypes[kFirstType[snow ? EFFECT_SNOW : EFFECT_RAIN]];
        const CRoom* room = Room_GetCurrent();
        // With no current room, both width and height are 0. Life then becomes 0 steps, and every
        // x falls at 0 for rain or is pulled 60 to the left for snow.
        const float width = room != nullptr ? float(room->width) : 0.0f;
        const float height = room != nullptr ? float(room->height) : 0.0f;
        if (snow) {
            ParticleType_Shape(type, 13);
            ParticleType_Size(type, 0.1f, 0.25f, 0.0f, 0.0f);
            ParticleType_Alpha1(type, 0.6f);
            ParticleType_Orientation(type, 0.0f, 360.0f, 0.0f, 0.0f, false);
            ParticleType_Speed(type, 2.5f * e, 3.0f * e, 0.0f, 0.0f);
            ParticleType_Direction(type, 240.0f, 300.0f, 0.0f, 20.0f);
        } else {
            ParticleType_Shape(type, 3);
            ParticleType_Size(type, 0.2f, 0.3f, 0.0f, 0.0f);
            ParticleType_Orientation(type, 0.0f, 0.0f, 0.0f, 0.0f, true);
            ParticleType_Speed(type, 7.0f * e, 7.0f * e, 0.0f, 0.0f);
            ParticleType_Direction(type, 260.0f, 260.0f, 0.0f, 0.0f);
            ParticleType_Alpha1(type, 0.4f);
        }
        // Life is sized so a drop can cross the room. Example: rain in a 480-high room at e = 1
        // lives 96 steps at speed 7, about 672 pixels.
        const int32_t life = Steps(height * (snow ? 0.5f : 0.2f), e);
        ParticleType_Life(type, life, life);
        const int32_t count = snow ? int32_t(PerSize(slot, 1, 3, 7)) : int32_t(PerSize(slot, 2, 5, 9));
        for (int32_t n = 0; n < count; ++n) {
            // Drops start above the top edge, at y between -30 and -10.
            const float py = float(Random_Real(20.0) - 30.0);
            // x spreads across 1.2 room widths. Snow is shifted 60 pixels left because its
            // direction range of 240 to 300 drifts sideways.
            const float px = float(Random_Real(1.0) * 1.2 * double(width) - (snow ? 60.0 : 0.0));
            ParticleSystem_CreateParticlesColour(system, px, py, type, colour, 1);
        }
    }
};

}  // namespace

void Effect_Create(bool below, int32_t kind, float x, float y, int32_t size, uint32_t colour)
{
    // Prepare must come first, because the Recipe below copies g_below or g_above. A kind outside
    // 0 to 11 still creates the systems and types.
    Prepare();
    const Recipe r{below ? g_below : g_above, x, y, SizeSlot(size), colour, Effect_SpeedFactor()};
    switch (kind) {
    case EFFECT_EXPLOSION: r.Explosion(); break;
    case EFFECT_RING: r.Ring(false); break;
    case EFFECT_ELLIPSE: r.Ring(true); break;
    case EFFECT_FIREWORK: r.Firework(); break;
    case EFFECT_SMOKE: r.Smoke(false); break;
    case EFFECT_SMOKEUP: r.Smoke(true); break;
    case EFFECT_STAR: r.Glint(EFFECT_STAR, 4); break;
    case EFFECT_SPARK: r.Glint(EFFECT_SPARK, 9); break;
    case EFFECT_FLARE: r.Glint(EFFECT_FLARE, 8); break;
    case EFFECT_CLOUD: r.Cloud(); break;
    case EFFECT_RAIN: r.Weather(false); break;
    case EFFECT_SNOW: r.Weather(true); break;
    default: break;
    }
}

void Effect_Clear()
{
    ParticleSystem_ClearParticles(g_below);
    ParticleSystem_ClearParticles(g_above);
}

// Both the target rate and the measured rate must exceed 30 for any scaling to happen.
float Effect_SpeedFactor()
{
    int32_t target = 0;
    if (Game_NewObjectModel()) {
        const double fps = GameSpeed.GetFPS();
        target = std::isfinite(fps) && std::fabs(fps) < 2.0e9 ? int32_t(fps) : 0;
    } else if (const CRoom* room = Room_GetCurrent()) {
        target = room->speed;
    }
    const int32_t measured = Frame.fps;
    if (target <= 30 || measured <= 30)
        return 1.0f;
    const float t = float(target), m = float(measured);
    // When measured keeps within a fifth of target, the target rate sets the factor. Otherwise the
    // measured rate does. Example: a target of 60 measured at 60 gives 0.5, but measured at 45
    // (ratio 1.33) gives 30 / 45 = 0.667.
    return t / m < 1.2f ? 30.0f / t : 30.0f / m;
}

int32_t Effect_SystemBelow() { return g_below; }
int32_t Effect_SystemAbove() { return g_above; }

// Does not free the types. It only makes the next Prepare create a new set.
void Effect_ForgetTypes() { g_typesMade = false; }

// Leaves the systems table alone and only drops the remembered ids.
void Effect_ForgetSystems()
{
    g_below = -1;
    g_above = -1;
}
