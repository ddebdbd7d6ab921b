/*
 * Advances particle systems one step in three passes over each system's particle array. Pass 1
 * ages particles and spawns through ParticleSystem_CreateParticles, which may grow the array. The
 * dead are compacted next, then particles are moved, then their size, colour and alpha are
 * recomputed from their types, read fresh every time. Emitter streams fire last, so particles they
 * add wait until the next update to age or move. Gravity trigonometry is cached per type pointer
 * for the length of one update.
 */
#include "runner/particles/ParticleUpdate.h"

#include <cmath>

#include "runner/core/Console.h"
#include "runner/core/Error.h"
#include "runner/core/Random.h"
#include "runner/object/ProfilerMarker.h"
#include "runner/particles/ParticleEmitter.h"
#include "runner/particles/ParticleSystem.h"
#include "runner/particles/ParticleType.h"

namespace {

constexpr float kPi = 3.1415927f;
// The profiler's label of the particle update.
constexpr int32_t kUpdateMarker = 11;

// The particles a spawn number asks for: n < 0 is one with chance 1/|n|.
int32_t SpawnCount(int32_t number)
{
    if (number >= 0)
        return number;
    const double range = -double(number);
    // For example, number -4 spawns one particle when the draw is below 0.25, so there is a 1 in 4
    // chance.
    return std::trunc(Random_Real(1.0) * range) == 0.0 ? 1 : 0;
}

// Spawns made in one pass 1, held under the bound.
struct PassSpawns {
    int32_t system;
    int32_t made = 0;
    bool told = false;

    void Make(float x, float y, int32_t type, int32_t number)
    {
        // The request is trimmed to what is left of this pass's budget. The console line is
        // printed only once per pass.
        if (number > PARTICLE_PASS_SPAWN_MAX - made) {
            number = PARTICLE_PASS_SPAWN_MAX - made;
            if (!told)
                MainConsole->Output("part_system_update :: one update makes at most %d particles; the rest are "
                                    "not made\n",
                                    PARTICLE_PASS_SPAWN_MAX);
            told = true;
        }
        if (number <= 0)
            return;
        const int32_t before = ParticleSystem_CountParticles(system);
        ParticleSystem_CreateParticles(system, x, y, type, number);
        // Counts the growth that actually happened, since creation may make fewer particles than
        // asked for.
        made += ParticleSystem_CountParticles(system) - before;
    }
};

void AgeAndSpawn(int32_t system, CParticleSystem& s)
{
    PassSpawns spawns{system};
    // The count is read again on every turn: spawns join this pass. A
    // spawn may move the array, so no reference outlives one.
    for (int32_t i = 0; i < s.count; ++i) {
        CParticle& p = s.particles[size_t(i)];
        ++p.age;
        const CParticleType* t = ParticleType_Get(p.type);
        // The position is copied because the spawns below may reallocate the array that p refers
        // to.
        const float x = p.x, y = p.y;
        // A dying particle still makes its death spawns. A particle whose type is missing just
        // dies.
        if (p.age >= p.life) {
            p.alive = false;
            if (t != nullptr) {
                const int32_t n = SpawnCount(t->deathNumber);
                if (n > 0)
                    spawns.Make(x, y, t->deathType, n);
            }
            continue;
        }
        if (t == nullptr)
            continue;
        const int32_t n = SpawnCount(t->stepNumber);
        if (n <= 0)
            continue;
        // A step type equal to the particle's own type is reported as an error and spawns nothing.
        if (t->stepType == p.type)
            Error_Show("Error: a particle cannot spawn another of the same type", false);
        else
            spawns.Make(x, y, t->stepType, n);
    }
}

// The living move down in order over the dead.
void RemoveDead(CParticleSystem& s)
{
    // Compacts the array in place while keeping order. For example, [A, dead, B] becomes [A, B]
    // with count 2.
    int32_t kept = 0;
    for (int32_t i = 0; i < s.count; ++i) {
        if (!s.particles[size_t(i)].alive)
            continue;
        if (kept != i)
            s.particles[size_t(kept)] = s.particles[size_t(i)];
        ++kept;
    }
    s.count = kept;
}

float Cos(float radians) { return float(std::cos(double(radians))); }
float Sin(float radians) { return float(std::sin(double(radians))); }

// The gravity of one type as a velocity: the same for every particle of
// the type, so worked out once for a run of particles of one type.
struct GravityPull {
    const CParticleType* type = nullptr;
    float x = 0.0f, y = 0.0f;  // cos(g) and sin(g) of its direction

    void For(const CParticleType& t)
    {
        // Only the type's address is compared, so a run of same-type particles reuses the cosine
        // and sine.
        if (type == &t)
            return;
        type = &t;
        const float g = t.gravityDirection * kPi / 180.0f;
        x = Cos(g);
        y = Sin(g);
    }
};

void Move(CParticle& p, const CParticleType& t, GravityPull& gravity)
{
    p.xprevious = p.x;
    p.yprevious = p.y;
    p.speed += t.speedIncrease;
    // Speed is clamped at zero before gravity is added, so the increase cannot reverse the
    // direction.
    if (p.speed < 0.0f)
        p.speed = 0.0f;
    p.direction += t.directionIncrease;
    p.orientation += t.orientationIncrease;
    if (t.gravityAmount != 0.0f) {
        gravity.For(t);
        const float d = p.direction * kPi / 180.0f;
        const float vx = Cos(d) * p.speed + gravity.x * t.gravityAmount;
        // Screen y points down, so the sine terms are negated. The summed velocity is turned back
        // into a stored direction and speed.
        const float vy = -Sin(d) * p.speed - gravity.y * t.gravityAmount;
        Particle_VectorToMotion(vx, vy, &p.direction, &p.speed);
    }
    // Wiggles are applied to local copies only, so they offset this step's motion without building
    // up in the stored direction and speed.
    float direction = p.direction, speed = p.speed;
    if (t.directionWiggle != 0.0f)
        direction += t.directionWiggle * Particle_Wave(p.age, p.seed, 24, 3);
    if (t.speedWiggle != 0.0f)
        speed += t.speedWiggle * Particle_Wave(p.age, p.seed, 20, 4);
    const float radians = direction * kPi / 180.0f;
    p.x = p.x + Cos(radians) * speed;
    p.y = p.y - Sin(radians) * speed;
}

void ChangeLook(CParticle& p, const CParticleType& t)
{
    p.size += t.sizeIncrease;
    if (p.size < 0.0f)
        p.size = 0.0f;
    Particle_ComputeColour(p, t);
    p.alpha = Particle_AlphaByAge(t, p.age, p.life);
}

// Bursts from each emitter that is in use with a non-zero stream number. The burst uses the
// emitter's index in the system's list.
void EmitStreams(int32_t system, CParticleSystem& s)
{
    for (size_t e = 0; e < s.emitters.size(); ++e) {
        const CParticleEmitter& emitter = s.emitters[e];
        if (emitter.inUse && emitter.streamNumber != 0)
            ParticleEmitter_Burst(system, int32_t(e), emitter.streamType, emitter.streamNumber);
    }
}

}  // namespace

void ParticleSystem_UpdateAll()
{
    ProfilerMarker marker(kUpdateMarker);
    // The table length is read again on every turn.
    for (int32_t i = 0; i < ParticleSystem_TableLength(); ++i) {
        const CParticleSystem* s = ParticleSystem_Get(i);
        if (s != nullptr && s->automaticUpdate)
            ParticleSystem_Update(i);
    }
}

void ParticleSystem_Update(int32_t system)
{
    CParticleSystem* s = ParticleSystem_Get(system);
    if (s == nullptr)
        return;
    AgeAndSpawn(system, *s);
    RemoveDead(*s);
    GravityPull gravity;
    for (int32_t i = 0; i < s->count; ++i) {
        CParticle& p = s->particles[size_t(i)];
        if (const CParticleType* t = ParticleType_Get(p.type))
            Move(p, *t, gravity);
    }
    for (int32_t i = 0; i < s->count; ++i) {
        CParticle& p = s->particles[size_t(i)];
        if (const CParticleType* t = ParticleType_Get(p.type))
            ChangeLook(p, *t);
    }
    EmitStreams(system, *s);
}

void Particle_VectorToMotion(float vx, float vy, float* direction, float* speed)
{
    float d = *direction;
    if (vx == 0.0f) {
        if (vy > 0.0f)
            d = 270.0f;
        else if (vy < 0.0f)
            d = 90.0f;
    } else {
        const float a = float(std::atan2(double(vy), double(vx))) * 180.0f / kPi;
        // For example, (1, -1) gives atan2 -45°, so d is 45°, up and right on a y-down screen.
        // (-1, 1) gives 135°, so d is 225°.
        d = a <= 0.0f ? -a : 360.0f - a;
    }
    // Whole turns taken off; most directions are within one already.
    if (!(d >= 0.0f && d < 360.0f)) {
        // For example, -30 gives turns -1 and becomes 330. Non-finite or huge turn counts are left
        // unreduced.
        const double turns = std::floor(double(d) / 360.0);
        if (std::isfinite(turns) && std::fabs(turns) < 2.0e9)
            d = d - float(int32_t(turns)) * 360.0f;
    }
    *direction = d;
    *speed = std::sqrt(vx * vx + vy * vy);
}
