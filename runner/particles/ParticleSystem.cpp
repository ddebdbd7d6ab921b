/*
 * Owns the table of particle systems and appends particles to them. Systems sit in a vector of
 * owning pointers, so a system's address stays put when the table grows, and an emptied slot is
 * reused by the next create. Under the newer object model, creating, clearing and destroying keep
 * the system's layer element in step through ParticleLayers. Particle creation goes through
 * Append, which checks system and type, caps the number at PARTICLE_SYSTEM_MAX and sets each
 * record with Particle_Init.
 */
#include "runner/particles/ParticleSystem.h"

#include <memory>

#include "runner/core/Console.h"
#include "runner/core/Random.h"
#include "runner/data/GameHeader.h"
#include "runner/particles/ParticleLayers.h"
#include "runner/particles/ParticleType.h"
#include "runner/room/Layer.h"
#include "runner/object/PendingLists.h"

namespace {

std::vector<std::unique_ptr<CParticleSystem>> g_systems;

constexpr const char* kNoSystem = "part_particles_create :: particle system does not exist!\n";
constexpr const char* kNoType = "part_particles_create :: particle type does not exist!\n";

// Room for one more particle: the array grows by 100 slots when full.
void MakeRoomForOne(CParticleSystem& s)
{
    if (size_t(s.count) >= s.particles.size())
        s.particles.resize(size_t(s.count) + 100);
}

// How many of `number` still fit under the limit; says so when not all do.
int32_t Fitting(const CParticleSystem& s, int32_t number)
{
    const int32_t room = PARTICLE_SYSTEM_MAX - s.count;
    if (number <= room)
        return number;
    MainConsole->Output("part_particles_create :: a particle system holds at most %d particles\n",
                        PARTICLE_SYSTEM_MAX);
    return room;
}

void Append(int32_t system, float x, float y, int32_t type, int32_t number, const uint32_t* colour)
{
    CParticleSystem* s = ParticleSystem_Get(system);
    if (s == nullptr) {
        MainConsole->Output("%s", kNoSystem);
        return;
    }
    if (!ParticleType_Exists(type)) {
        MainConsole->Output("%s", kNoType);
        return;
    }
    // Zero or negative numbers make nothing and print nothing, after the existence checks.
    if (number <= 0)
        return;
    // Count 999,990 and number 20 leave room for 10, which are made, with a console message.
    number = Fitting(*s, number);
    for (int32_t i = 0; i < number; ++i) {
        // The array grows per particle, to count + 100 when full (250 slots at count 250 become
        // 350). The reference is taken after this because resizing may move the array.
        MakeRoomForOne(*s);
        CParticle& p = s->particles[size_t(s->count++)];
        // The slot may hold a dead particle's stale record, so it is reset before Init.
        p = CParticle{};
        Particle_Init(p, x, y, type);
        // Replaces the colour Particle_Init computed; Init's draws still happen in their order.
        if (colour != nullptr)
            p.colour = *colour;
    }
}

}  // namespace

// The element is placed before a slot is taken, so a failed placement returns -1 with the table
// untouched; the element learns its system index only afterwards. When placement yields no
// element, layerElement stays -1 for the room-start attach.
int32_t ParticleSystem_Create(int32_t layerId, bool persistent)
{
    ParticleLayerPlacement placement;
    const bool layers = Game_NewObjectModel();
    if (layers && !ParticleLayer_PlaceNew(layerId, &placement))
        return -1;
    size_t slot = 0;
    while (slot < g_systems.size() && g_systems[slot] != nullptr)
        ++slot;
    if (slot == g_systems.size())
        g_systems.emplace_back();
    g_systems[slot] = std::make_unique<CParticleSystem>();
    CParticleSystem& s = *g_systems[slot];
    if (layers) {
        if (placement.element != nullptr)
            placement.element->systemIndex = int32_t(slot);
        s.layerElement = placement.elementId;
        s.destroyAtRoomEnd = !persistent;
        // On a named layer the system takes that layer's depth; with -1 it keeps depth 0.
        if (layerId != -1 && placement.layer != nullptr)
            s.depth = float(placement.layer->depth);
    }
    return int32_t(slot);
}

void ParticleSystem_Destroy(int32_t system)
{
    if (!ParticleSystem_Exists(system))
        return;
    // Clearing first takes the layer element out of the room before the system's memory is freed;
    // the slot is then null and reusable.
    ParticleSystem_Clear(system);
    g_systems[size_t(system)].reset();
}

bool ParticleSystem_Exists(int32_t system) { return ParticleSystem_Get(system) != nullptr; }

// The pointer stays valid until that system is destroyed or all are freed, even while other
// systems are created.
CParticleSystem* ParticleSystem_Get(int32_t system)
{
    if (system < 0 || size_t(system) >= g_systems.size())
        return nullptr;
    return g_systems[size_t(system)].get();
}

int32_t ParticleSystem_TableLength() { return int32_t(g_systems.size()); }

int32_t ParticleSystem_CountUsed()
{
    int32_t used = 0;
    for (const auto& s : g_systems)
        used += s != nullptr ? 1 : 0;
    return used;
}

// The rooms and their layers may be gone already (shut-down): the systems
// go without touching them.
void ParticleSystem_FreeAll() { std::vector<std::unique_ptr<CParticleSystem>>().swap(g_systems); }

void ParticleSystem_Clear(int32_t system)
{
    CParticleSystem* s = ParticleSystem_Get(system);
    if (s == nullptr)
        return;
    // Resetting to a fresh CParticleSystem frees particles and emitters and also sets layerElement
    // to -1, depth to 0 and every flag to its default.
    if (Game_NewObjectModel())
        ParticleLayer_Remove(*s);
    *s = CParticleSystem{};
}

void ParticleSystem_ClearParticles(int32_t system)
{
    if (CParticleSystem* s = ParticleSystem_Get(system)) {
        std::vector<CParticle>().swap(s->particles);
        s->count = 0;
    }
}

int32_t ParticleSystem_CountParticles(int32_t system)
{
    const CParticleSystem* s = ParticleSystem_Get(system);
    return s != nullptr ? s->count : 0;
}

void ParticleSystem_DrawOrder(int32_t system, bool oldToNew)
{
    if (CParticleSystem* s = ParticleSystem_Get(system))
        s->oldToNew = oldToNew;
}

void ParticleSystem_Depth(int32_t system, float depth)
{
    if (CParticleSystem* s = ParticleSystem_Get(system)) {
        s->depth = depth;
        // Only the value is stored here; the move to the layer at the new depth is queued, not
        // done at once.
        Step_QueueParticleSystem(system);
    }
}

void ParticleSystem_Position(int32_t system, float x, float y)
{
    if (CParticleSystem* s = ParticleSystem_Get(system)) {
        s->x = x;
        s->y = y;
    }
}

void ParticleSystem_AutomaticUpdate(int32_t system, bool on)
{
    if (CParticleSystem* s = ParticleSystem_Get(system))
        s->automaticUpdate = on;
}

void ParticleSystem_AutomaticDraw(int32_t system, bool on)
{
    if (CParticleSystem* s = ParticleSystem_Get(system))
        s->automaticDraw = on;
}

void ParticleSystem_CreateParticles(int32_t system, float x, float y, int32_t type, int32_t number)
{
    Append(system, x, y, type, number, nullptr);
}

void ParticleSystem_CreateParticlesColour(int32_t system, float x, float y, int32_t type, uint32_t colour,
                                          int32_t number)
{
    Append(system, x, y, type, number, &colour);
}

void ParticleSystem_ReserveExactly(CParticleSystem& s, int32_t extra)
{
    // Count 40 and extra 10 give 50 slots; a larger array is left as is, so this never shrinks.
    const size_t wanted = size_t(s.count) + size_t(extra);
    if (s.particles.size() <= wanted)
        s.particles.resize(wanted);
}

void Particle_Init(CParticle& p, float x, float y, int32_t type)
{
    // The type must exist; Append checks this before calling.
    const CParticleType& t = *ParticleType_Get(type);
    p.alive = true;
    p.type = type;
    p.x = p.xprevious = x;
    p.y = p.yprevious = y;
    p.age = 0;
    p.speed = Particle_DrawReal(t.speedMin, t.speedMax);
    p.direction = Particle_DrawReal(t.directionMin, t.directionMax);
    p.orientation = Particle_DrawReal(t.orientationMin, t.orientationMax);
    p.life = Particle_DrawInt(t.lifeMin, t.lifeMax);
    Particle_ComputeColour(p, t);
    p.alpha = t.alpha1;
    p.size = Particle_DrawReal(t.sizeMin, t.sizeMax);
    p.startFrame = t.randomFrame ? int32_t(Random_Int(10000)) : 0;
    p.seed = int32_t(Random_Int(100000));
}
