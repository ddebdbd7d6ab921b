/*
 * Manages the emitter slots of each particle system and draws the random positions and values that
 * particles start from. Emitters live by value in the system's emitter vector. Every operation
 * except streaming finds its emitter through InUse, so a missing system or a destroyed slot is
 * skipped. A burst draws a point in the emitter's region through RegionPoint, which uses
 * Particle_RandomInRange and BellDraw, and passes each point to ParticleSystem_CreateParticles one
 * particle at a time.
 */
#include "runner/particles/ParticleEmitter.h"

#include <cmath>

#include "runner/core/Console.h"
#include "runner/core/Random.h"
#include "runner/particles/ParticleSystem.h"

namespace {

// Null for a missing system, an index outside the vector or a destroyed slot; the pointer points
// into the vector, so it lasts only until the vector grows or is swapped away.
CParticleEmitter* InUse(int32_t system, int32_t emitter)
{
    CParticleSystem* s = ParticleSystem_Get(system);
    if (s == nullptr || emitter < 0 || size_t(emitter) >= s->emitters.size())
        return nullptr;
    CParticleEmitter& e = s->emitters[size_t(emitter)];
    return e.inUse ? &e : nullptr;
}

// x drawn until it passes the bell curve's test: a value in [-3, 3)
// gathered around 0.
float BellDraw()
{
    // Rejection sampling: x is uniform over [-3, 3) and kept with chance exp(-x²/2). For example,
    // x = 2 is kept about one time in seven (0.135), so the kept values follow a bell curve cut at
    // ±3.
    for (;;) {
        const float x = float((Random_Real(1.0) - 0.5) * 6.0);
        const float p = float(std::exp(double(x * x * -0.5f)));
        if (double(p) > Random_Real(1.0))
            return x;
    }
}

// A place in the emitter's region, drawn with its shape and distribution.
void RegionPoint(const CParticleEmitter& e, float* x, float* y)
{
    float u = 0.0f, v = 0.0f;
    // Ellipse and diamond shapes reject points outside the figure inscribed in the unit square and
    // draw both coordinates again, so they take more tries than a rectangle.
    for (;;) {
        u = Particle_RandomInRange(0.0f, 1.0f, e.distribution);
        v = Particle_RandomInRange(0.0f, 1.0f, e.distribution);
        if (e.distribution == PARTICLE_DISTR_INVGAUSSIAN && e.shape != PARTICLE_REGION_LINE) {
            // One coordinate free, the other at an end: the particles lie
            // along the edges, not only in the corners.
            if (Random_Real(1.0) < 0.5)
                u = float(Random_Real(1.0));
            else
                v = float(Random_Real(1.0));
        }
        const float du = u - 0.5f, dv = v - 0.5f;
        if (e.shape == PARTICLE_REGION_ELLIPSE && du * du + dv * dv > 0.25f)
            continue;
        if (e.shape == PARTICLE_REGION_DIAMOND && std::fabs(du) + std::fabs(dv) > 0.5f)
            continue;
        break;
    }
    *x = e.xmin + (e.xmax - e.xmin) * u;
    *y = e.ymin + (e.ymax - e.ymin) * (e.shape == PARTICLE_REGION_LINE ? u : v);
}

}  // namespace

// Takes the first destroyed slot, else appends one, then resets it to the defaults so nothing of a
// former emitter survives; with slots in use, free, in use, the new index is 1.
int32_t ParticleEmitter_Create(int32_t system)
{
    CParticleSystem* s = ParticleSystem_Get(system);
    if (s == nullptr)
        return -1;
    size_t slot = 0;
    while (slot < s->emitters.size() && s->emitters[slot].inUse)
        ++slot;
    if (slot == s->emitters.size())
        s->emitters.emplace_back();
    s->emitters[slot] = CParticleEmitter{};
    s->emitters[slot].inUse = true;
    return int32_t(slot);
}

void ParticleEmitter_Destroy(int32_t system, int32_t emitter)
{
    if (CParticleEmitter* e = InUse(system, emitter))
        e->inUse = false;
}

void ParticleEmitter_DestroyAll(int32_t system)
{
    if (CParticleSystem* s = ParticleSystem_Get(system))
        std::vector<CParticleEmitter>().swap(s->emitters);
}

bool ParticleEmitter_Exists(int32_t system, int32_t emitter) { return InUse(system, emitter) != nullptr; }

// Keeps the slot and index in use while region and stream go back to a fresh emitter's values.
void ParticleEmitter_Clear(int32_t system, int32_t emitter)
{
    if (CParticleEmitter* e = InUse(system, emitter)) {
        *e = CParticleEmitter{};
        e->inUse = true;
    }
}

void ParticleEmitter_Region(int32_t system, int32_t emitter, float xmin, float xmax, float ymin, float ymax,
                            int32_t shape, int32_t distribution)
{
    if (CParticleEmitter* e = InUse(system, emitter)) {
        e->xmin = xmin;
        e->xmax = xmax;
        e->ymin = ymin;
        e->ymax = ymax;
        e->shape = shape;
        e->distribution = distribution;
    }
}

// A negative number makes one particle with chance 1/|number|, otherwise none. The count is then
// cut to what the system still holds: count 999,995 and number 10 gives 5 and a console message.
// Capacity is reserved first, so the loop never grows the array.
void ParticleEmitter_Burst(int32_t system, int32_t emitter, int32_t type, int32_t number)
{
    const CParticleEmitter* found = InUse(system, emitter);
    if (found == nullptr)
        return;
    const CParticleEmitter e = *found;
    CParticleSystem& s = *ParticleSystem_Get(system);
    if (number < 0) {
        if (Random_Int(number) != 0)
            return;
        number = 1;
    }
    if (number > PARTICLE_SYSTEM_MAX - s.count) {
        MainConsole->Output("part_emitter_burst :: a particle system holds at most %d particles\n",
                            PARTICLE_SYSTEM_MAX);
        number = PARTICLE_SYSTEM_MAX - s.count;
    }
    ParticleSystem_ReserveExactly(s, number);
    for (int32_t i = 0; i < number; ++i) {
        float x = 0.0f, y = 0.0f;
        RegionPoint(e, &x, &y);
        // Each particle gets its own region point, and Append's checks and messages run once per
        // particle.
        ParticleSystem_CreateParticles(system, x, y, type, 1);
    }
}

void ParticleEmitter_Stream(int32_t system, int32_t emitter, int32_t type, int32_t number)
{
    // Unlike the other operations, this reports a missing system or index, and it checks only the
    // index range, not inUse.
    CParticleSystem* s = ParticleSystem_Get(system);
    if (s == nullptr) {
        MainConsole->Output("part_emitter_stream :: particle system does not exist!\n");
        return;
    }
    if (emitter < 0 || size_t(emitter) >= s->emitters.size()) {
        MainConsole->Output("part_emitter_stream :: specified emitter does not exist\n");
        return;
    }
    s->emitters[size_t(emitter)].streamType = type;
    s->emitters[size_t(emitter)].streamNumber = number;
}

int32_t ParticleEmitter_CountUsed()
{
    int32_t used = 0;
    for (int32_t i = 0; i < ParticleSystem_TableLength(); ++i)
        if (const CParticleSystem* s = ParticleSystem_Get(i))
            for (const CParticleEmitter& e : s->emitters)
                used += e.inUse ? 1 : 0;
    return used;
}

float Particle_RandomInRange(float min, float max, int32_t distribution)
{
    const float d = max - min;
    // An empty or reversed range, or a NaN difference, returns min without drawing a random
    // number.
    if (!(d > 0.0f))
        return min;
    // Maps the bell draw from [-3, 3) onto the range, so x = 0 lands in the middle: min 0, max 10
    // gives 5.
    if (distribution == PARTICLE_DISTR_GAUSSIAN)
        return (BellDraw() + 3.0f) * 0.16666667f * d + min;
    if (distribution == PARTICLE_DISTR_INVGAUSSIAN) {
        // Shifting the negative half up by 6 turns the bell inside out. With min 0, max 10, x =
        // 0.5 gives about 0.83 and x = -0.5 gives (5.5/6)·10 ≈ 9.17.
        float x = BellDraw();
        if (x < 0.0f)
            x += 6.0f;
        return x * 0.16666667f * d + min;
    }
    return float(double(min) + Random_Real(1.0) * double(d));
}
