/*
 * Keeps particle types in one table of owned records, indexed by slot, and holds the shared
 * random, colour, alpha and wave rules that particle updates read. Create reuses the first empty
 * slot before growing the table. Destroy empties a slot but keeps the table's length. Every setter
 * and the colour words go through ParticleType_Get, so a bad index is ignored. The draw helpers
 * all pass through DrawIn, and the integer forms truncate its single-precision result.
 * Particle_ComputeColour chooses by the type's colour mode: it draws once at birth and blends by
 * age afterwards.
 */
#include "runner/particles/ParticleType.h"

#include <cmath>
#include <memory>
#include <vector>

#include "runner/core/Random.h"
#include "runner/graphics/Colour.h"
#include "runner/particles/ParticleSystem.h"

// The effects make their types once; a freed table makes them again.
void Effect_ForgetTypes();

namespace {

// Each record lives behind its own unique_ptr, so a pointer from ParticleType_Get stays valid when
// the table grows. It stays valid until that slot is destroyed or the table is freed.
std::vector<std::unique_ptr<CParticleType>> g_types;

// A draw of a range, in double precision and rounded to single.
float DrawIn(float min, float max)
{
    // An empty, reversed or NaN width fails the test below and gives min with no draw. For
    // example, DrawIn(5, 5) is 5 and DrawIn(6, 2) is 6.
    const float d = max - min;
    if (!(d > 0.0f))
        return min;
    // For min 2, max 6 and a draw of 0.5, the result is 2 + 0.5 × 4 = 4.
    return float(double(min) + Random_Real(1.0) * double(d));
}

// Truncated toward zero and held within 64 bits, so that the widest draw
// of a 32-bit range converts safely.
int64_t TruncWide(float x)
{
    // NaN gives 0, and values past about ±9.2e18 saturate, so the conversion to int64_t below
    // always has a value in range.
    if (std::isnan(x))
        return 0;
    if (x >= 9.2e18f)
        return INT64_MAX;
    if (x <= -9.2e18f)
        return INT64_MIN;
    return int64_t(x);
}

// Rebuilds the record from its defaults. The additive flag and colour words 3 to 5 are carried
// across the reset.
void ResetRecord(CParticleType& t)
{
    const bool additive = t.additive;
    const uint32_t kept[3] = {t.colours[3], t.colours[4], t.colours[5]};
    t = CParticleType{};
    t.additive = additive;
    t.colours[3] = kept[0];
    t.colours[4] = kept[1];
    t.colours[5] = kept[2];
}

// Writes only the leading words it is given. With one colour only colours[0] changes, and the
// other words keep their old values.
void SetColours(int32_t type, int32_t mode, std::initializer_list<uint32_t> words)
{
    CParticleType* t = ParticleType_Get(type);
    if (t == nullptr)
        return;
    t->colourMode = mode;
    int i = 0;
    for (uint32_t w : words)
        t->colours[i++] = w;
}

// Each channel is drawn from its own pair of words, and only the low byte is kept. Red is packed
// in bits 0 to 7, green in 8 to 15 and blue in 16 to 23.
uint32_t RandomRGB(const CParticleType& t)
{
    const uint32_t red = Particle_DrawWord(t.colours[0], t.colours[1]);
    const uint32_t green = Particle_DrawWord(t.colours[2], t.colours[3]);
    const uint32_t blue = Particle_DrawWord(t.colours[4], t.colours[5]);
    return (blue & 255u) << 16 | (green & 255u) << 8 | (red & 255u);
}

// The drawn components are clamped before conversion, so words outside the HSV range still give a
// valid colour.
uint32_t RandomHSV(const CParticleType& t)
{
    float hue = float(Particle_DrawWord(t.colours[0], t.colours[1]));
    float saturation = float(Particle_DrawWord(t.colours[2], t.colours[3]));
    float value = float(Particle_DrawWord(t.colours[4], t.colours[5]));
    Colour_ClampHSV(hue, saturation, value);
    return Colour_HSVToRGB(hue, saturation, value);
}

}  // namespace

int32_t ParticleType_Create()
{
    // Takes the first empty slot. For example, with slots [A, empty, B] the new type gets index 1
    // and the table keeps its length of 3.
    size_t slot = 0;
    while (slot < g_types.size() && g_types[slot] != nullptr)
        ++slot;
    if (slot == g_types.size())
        g_types.emplace_back();
    g_types[slot] = std::make_unique<CParticleType>();
    return int32_t(slot);
}

void ParticleType_Destroy(int32_t type)
{
    // The slot is emptied, not removed, so the indices of later types stay the same and a later
    // Create may reuse this one.
    if (ParticleType_Get(type) != nullptr)
        g_types[size_t(type)].reset();
}

bool ParticleType_Exists(int32_t type) { return ParticleType_Get(type) != nullptr; }

CParticleType* ParticleType_Get(int32_t type)
{
    if (type < 0 || size_t(type) >= g_types.size())
        return nullptr;
    return g_types[size_t(type)].get();
}

int32_t ParticleType_TableLength() { return int32_t(g_types.size()); }

int32_t ParticleType_CountUsed()
{
    int32_t used = 0;
    for (const auto& t : g_types)
        used += t != nullptr ? 1 : 0;
    return used;
}

void ParticleType_FreeAll()
{
    // Swapping with an empty vector releases the capacity as well as the records. The effects then
    // forget their type indices, because those no longer name anything.
    std::vector<std::unique_ptr<CParticleType>>().swap(g_types);
    Effect_ForgetTypes();
}

void ParticleType_Reset(int32_t type)
{
    if (CParticleType* t = ParticleType_Get(type))
        ResetRecord(*t);
}

void ParticleType_Shape(int32_t type, int32_t shape)
{
    if (CParticleType* t = ParticleType_Get(type)) {
        t->shape = shape;
        // Dropping the sprite makes the shape the thing that is drawn.
        t->sprite = -1;
    }
}

void ParticleType_Sprite(int32_t type, int32_t sprite, bool animate, bool stretch, bool random)
{
    if (CParticleType* t = ParticleType_Get(type)) {
        t->sprite = sprite;
        t->animate = animate;
        t->stretch = stretch;
        t->randomFrame = random;
    }
}

void ParticleType_Size(int32_t type, float min, float max, float increase, float wiggle)
{
    if (CParticleType* t = ParticleType_Get(type)) {
        t->sizeMin = min;
        t->sizeMax = max;
        t->sizeIncrease = increase;
        t->sizeWiggle = wiggle;
    }
}

void ParticleType_Scale(int32_t type, float xscale, float yscale)
{
    if (CParticleType* t = ParticleType_Get(type)) {
        t->xscale = xscale;
        t->yscale = yscale;
    }
}

void ParticleType_Life(int32_t type, int32_t min, int32_t max)
{
    if (CParticleType* t = ParticleType_Get(type)) {
        t->lifeMin = min;
        t->lifeMax = max;
    }
}

void ParticleType_Step(int32_t type, int32_t number, int32_t stepType)
{
    if (CParticleType* t = ParticleType_Get(type)) {
        t->stepNumber = number;
        t->stepType = stepType;
    }
}

void ParticleType_Death(int32_t type, int32_t number, int32_t deathType)
{
    if (CParticleType* t = ParticleType_Get(type)) {
        t->deathNumber = number;
        t->deathType = deathType;
    }
}

void ParticleType_Speed(int32_t type, float min, float max, float increase, float wiggle)
{
    if (CParticleType* t = ParticleType_Get(type)) {
        t->speedMin = min;
        t->speedMax = max;
        t->speedIncrease = increase;
        t->speedWiggle = wiggle;
    }
}

void ParticleType_Direction(int32_t type, float min, float max, float increase, float wiggle)
{
    if (CParticleType* t = ParticleType_Get(type)) {
        t->directionMin = min;
        t->directionMax = max;
        t->directionIncrease = increase;
        t->directionWiggle = wiggle;
    }
}

void ParticleType_Orientation(int32_t type, float min, float max, float increase, float wiggle, bool relative)
{
    if (CParticleType* t = ParticleType_Get(type)) {
        t->orientationMin = min;
        t->orientationMax = max;
        t->orientationIncrease = increase;
        t->orientationWiggle = wiggle;
        t->orientationRelative = relative;
    }
}

void ParticleType_Gravity(int32_t type, float amount, float direction)
{
    if (CParticleType* t = ParticleType_Get(type)) {
        t->gravityAmount = amount;
        t->gravityDirection = direction;
    }
}

void ParticleType_Colour1(int32_t type, uint32_t colour) { SetColours(type, PARTICLE_COLOUR_ONE, {colour}); }

void ParticleType_Colour2(int32_t type, uint32_t colour1, uint32_t colour2)
{
    SetColours(type, PARTICLE_COLOUR_TWO, {colour1, colour2});
}

void ParticleType_Colour3(int32_t type, uint32_t colour1, uint32_t colour2, uint32_t colour3)
{
    SetColours(type, PARTICLE_COLOUR_THREE, {colour1, colour2, colour3});
}

void ParticleType_ColourMix(int32_t type, uint32_t colour1, uint32_t colour2)
{
    SetColours(type, PARTICLE_COLOUR_MIX, {colour1, colour2});
}

void ParticleType_ColourRGB(int32_t type, uint32_t redMin, uint32_t redMax, uint32_t greenMin, uint32_t greenMax,
                            uint32_t blueMin, uint32_t blueMax)
{
    SetColours(type, PARTICLE_COLOUR_RGB, {redMin, redMax, greenMin, greenMax, blueMin, blueMax});
}

void ParticleType_ColourHSV(int32_t type, uint32_t hueMin, uint32_t hueMax, uint32_t satMin, uint32_t satMax,
                            uint32_t valMin, uint32_t valMax)
{
    SetColours(type, PARTICLE_COLOUR_HSV, {hueMin, hueMax, satMin, satMax, valMin, valMax});
}

// Alpha1 sets all three stages to one value, so the alpha stays constant over the whole life.
void ParticleType_Alpha1(int32_t type, float alpha) { ParticleType_Alpha3(type, alpha, alpha, alpha); }

void ParticleType_Alpha2(int32_t type, float alpha1, float alpha3)
{
    // For example, alpha1 1 and alpha3 0 give alpha2 0.5.
    ParticleType_Alpha3(type, alpha1, (alpha1 + alpha3) / 2.0f, alpha3);
}

void ParticleType_Alpha3(int32_t type, float alpha1, float alpha2, float alpha3)
{
    if (CParticleType* t = ParticleType_Get(type)) {
        t->alpha1 = alpha1;
        t->alpha2 = alpha2;
        t->alpha3 = alpha3;
    }
}

void ParticleType_Blend(int32_t type, bool additive)
{
    if (CParticleType* t = ParticleType_Get(type))
        t->additive = additive;
}

float Particle_DrawReal(float min, float max) { return DrawIn(min, max); }

int32_t Particle_DrawInt(int32_t min, int32_t max)
{
    // The draw is done in float, so large int32 ranges lose precision before truncation. The
    // result is then clamped back into int32.
    const int64_t x = TruncWide(DrawIn(float(min), float(max)));
    return x > INT32_MAX ? INT32_MAX : x < INT32_MIN ? INT32_MIN : int32_t(x);
}

uint32_t Particle_DrawWord(uint32_t min, uint32_t max)
{
    // Wraps into 32 bits: only the low bytes of a component are used.
    return uint32_t(uint64_t(TruncWide(DrawIn(float(min), float(max)))));
}

void Particle_ComputeColour(CParticle& p, const CParticleType& t)
{
    // This branch is the birth case, when age or life is 0 or less. ONE, TWO and THREE start on
    // colours[0], and RGB, HSV and MIX draw a colour. At later ages those last three modes, and
    // ONE, keep the colour set here.
    if (p.age <= 0 || p.life <= 0) {
        switch (t.colourMode) {
        case PARTICLE_COLOUR_ONE:
        case PARTICLE_COLOUR_TWO:
        case PARTICLE_COLOUR_THREE:
            p.colour = t.colours[0];
            break;
        case PARTICLE_COLOUR_RGB:
            p.colour = RandomRGB(t);
            break;
        case PARTICLE_COLOUR_HSV:
            p.colour = RandomHSV(t);
            break;
        case PARTICLE_COLOUR_MIX:
            p.colour = Colour_Merge(t.colours[0], t.colours[1], float(Random_Real(1.0)));
            break;
        default:
            break;
        }
        return;
    }
    if (t.colourMode == PARTICLE_COLOUR_TWO) {
        // For example, age 10 of life 40 gives amount 0.25. The amount stops at 1 once age passes
        // life.
        float amount = float(p.age) / float(p.life);
        if (amount > 1.0f)
            amount = 1.0f;
        p.colour = Colour_Merge(t.colours[0], t.colours[1], amount);
    } else if (t.colourMode == PARTICLE_COLOUR_THREE) {
        // The first half of the life blends from word 0 to word 1, and the second half from word 1
        // to word 2. For example, age 30 of life 40 gives amount 1.5, which is a 0.5 blend of word
        // 1 into word 2.
        float amount = 2.0f * float(p.age) / float(p.life);
        if (amount > 2.0f)
            amount = 2.0f;
        p.colour = amount < 1.0f ? Colour_Merge(t.colours[0], t.colours[1], amount)
                                 : Colour_Merge(t.colours[1], t.colours[2], amount - 1.0f);
    }
}

float Particle_AlphaByAge(const CParticleType& t, int32_t age, int32_t life)
{
    // A life below 1 would divide by zero, so it takes the middle alpha.
    if (life < 1)
        return t.alpha2;
    // For example, age 25 of life 100 gives at = 0.5 and alpha 0.5·alpha1 + 0.5·alpha2. Age 75
    // gives at = 1.5, which is the midpoint of alpha2 and alpha3.
    const float at = 2.0f * float(age) / float(life);
    if (at < 1.0f)
        return (1.0f - at) * t.alpha1 + at * t.alpha2;
    return (2.0f - at) * t.alpha2 + (at - 1.0f) * t.alpha3;
}

float Particle_Wave(int32_t age, int32_t seed, int32_t period, int32_t phase)
{
    // The phase times seed is multiplied in 64 bits. The C++ remainder can be negative, so it is
    // shifted up into [0, period).
    int64_t m = (int64_t(age) + int64_t(phase) * seed) % period;
    if (m < 0)
        m += period;
    // The position runs over [0, 4) quarter-periods and is folded at 2 into a triangle. For
    // example, with period 24, m 5 gives -0.17, m 12 gives 1 and m 18 gives 0.
    float t = float(m) / (float(period) / 4.0f);
    if (t > 2.0f)
        t = 4.0f - t;
    return t - 1.0f;
}
