/*
 * Keeps the actions' own particle system and sixteen numbered slots of particle types and
 * emitters, so the particle actions can refer to them by slot number. Every action goes through
 * State(), and all but destroy and clear through System(), which makes the system on first use or
 * after it is gone, so no system create call is needed first. Type slots are filled on demand by
 * TypeSlot, while emitters must be made by F_EmitterCreate before bursting or streaming.
 * Out-of-range slots are reported and the action then does nothing further.
 */
#include "runner/functions/ActionParticleBuiltins.h"

#include <algorithm>
#include <iterator>

#include "runner/core/Arguments.h"
#include "runner/core/Error.h"
#include "runner/functions/ActionGroup.h"
#include "runner/particles/ParticleEmitter.h"
#include "runner/particles/ParticleSystem.h"
#include "runner/particles/ParticleType.h"

namespace action_particles {
namespace {

using Args = RValue*;

// Slots are numbered 0 to 15.
constexpr int32_t kSlots = 16;

// The actions' own system and slots; -1 is empty.
struct ActionParticles {
    int32_t system = -1;
    int32_t types[kSlots];
    int32_t emitters[kSlots];
    ActionParticles() { EmptySlots(); }
    void EmptySlots()
    {
        std::fill(std::begin(types), std::end(types), -1);
        std::fill(std::begin(emitters), std::end(emitters), -1);
    }
};

ActionParticles& State()
{
    // A function-local static, built on first call with every slot empty and the system at -1.
    static ActionParticles state;
    return state;
}

// The system, made when there is none (or it was freed with the tables).
int32_t System()
{
    ActionParticles& state = State();
    // A stored handle is checked with ParticleSystem_Exists, so one destroyed elsewhere is
    // replaced rather than used.
    if (state.system < 0 || !ParticleSystem_Exists(state.system))
        state.system = ParticleSystem_Create(-1, true);
    return state.system;
}

bool SlotInRange(int32_t slot)
{
    if (slot >= 0 && slot < kSlots)
        return true;
    Error_Show("Particle action slot must be 0 to 15.", false);
    return false;
}

// The slot's particle type, made when the slot is empty or its type is
// gone; -1 for a slot out of range.
int32_t TypeSlot(int32_t slot)
{
    // The system is made first, even when the slot then turns out to be out of range.
    System();
    if (!SlotInRange(slot))
        return -1;
    int32_t& type = State().types[slot];
    // A slot holding a type that no longer exists gets a fresh one; a live type is reused and
    // keeps its settings.
    if (type < 0 || !ParticleType_Exists(type))
        type = ParticleType_Create();
    return type;
}

void F_SystemCreate(RValue&, CInstance*, CInstance*, int, Args a)
{
    const float depth = VXGF(a, 0);
    const int32_t system = System();
    // The existing system is reused: it is cleared, given the depth and the slot table emptied, so
    // later actions make new types and emitters. The old type handles are forgotten here, not
    // destroyed.
    ParticleSystem_Clear(system);
    ParticleSystem_Depth(system, depth);
    State().EmptySlots();
}

void F_SystemDestroy(RValue&, CInstance*, CInstance*, int, Args)
{
    ActionParticles& state = State();
    if (state.system >= 0 && ParticleSystem_Exists(state.system))
        ParticleSystem_Destroy(state.system);
    // The handle is reset even when the system was already gone; the slot table is left as it is.
    state.system = -1;
}

void F_SystemClear(RValue&, CInstance*, CInstance*, int, Args)
{
    const int32_t system = State().system;
    // Only the live particles are cleared; the system and slots stay, and no system is made when
    // there is none.
    if (system >= 0 && ParticleSystem_Exists(system))
        ParticleSystem_ClearParticles(system);
}

void F_TypeCreate(RValue&, CInstance*, CInstance*, int, Args a)
{
    const int32_t type = TypeSlot(VXGI32(a, 0));
    const int32_t shape = VXGI32(a, 1), sprite = VXGI32(a, 2);
    const float minSize = VXGF(a, 3), maxSize = VXGF(a, 4), increment = VXGF(a, 5);
    // Type is -1 only for an out-of-range slot, which TypeSlot has already reported.
    if (type < 0)
        return;
    ParticleType_Shape(type, shape);
    // The sprite is set with the flags true, false, false, and the size wiggle is 0.
    ParticleType_Sprite(type, sprite, true, false, false);
    ParticleType_Size(type, minSize, maxSize, increment, 0.0f);
}

void F_TypeCreateOld(RValue&, CInstance*, CInstance*, int, Args a)
{
    const int32_t type = TypeSlot(VXGI32(a, 0));
    const int32_t shape = VXGI32(a, 1);
    const float minSize = VXGF(a, 2), maxSize = VXGF(a, 3);
    const uint32_t colour1 = VXGU32(a, 4), colour2 = VXGU32(a, 5);
    if (type < 0)
        return;
    ParticleType_Shape(type, shape);
    // This older form has no size increment and takes the over-life blend for its two colours.
    ParticleType_Size(type, minSize, maxSize, 0.0f, 0.0f);
    ParticleType_Colour2(type, colour1, colour2);
}

// Kind 0 mixes the two colours at random; any other kind blends over life.
void F_TypeColour(RValue&, CInstance*, CInstance*, int, Args a)
{
    const int32_t type = TypeSlot(VXGI32(a, 0));
    const int32_t kind = VXGI32(a, 1);
    const uint32_t colour1 = VXGU32(a, 2), colour2 = VXGU32(a, 3);
    const float alpha1 = VXGF(a, 4), alpha2 = VXGF(a, 5);
    if (type < 0)
        return;
    if (kind == 0)
        ParticleType_ColourMix(type, colour1, colour2);
    else
        ParticleType_Colour2(type, colour1, colour2);
    // The two alpha values are set whatever the colour kind.
    ParticleType_Alpha2(type, alpha1, alpha2);
}

void F_TypeLife(RValue&, CInstance*, CInstance*, int, Args a)
{
    const int32_t type = TypeSlot(VXGI32(a, 0));
    const int32_t minimum = VXGI32(a, 1), maximum = VXGI32(a, 2);
    if (type >= 0)
        ParticleType_Life(type, minimum, maximum);
}

// Friction slows the particles: a negative speed increment.
void F_TypeSpeed(RValue&, CInstance*, CInstance*, int, Args a)
{
    const int32_t type = TypeSlot(VXGI32(a, 0));
    const float minSpeed = VXGF(a, 1), maxSpeed = VXGF(a, 2);
    const float minDirection = VXGF(a, 3), maxDirection = VXGF(a, 4), friction = VXGF(a, 5);
    if (type < 0)
        return;
    // Friction 0.5 becomes a speed increment of -0.5; the speed and direction wiggles are 0.
    ParticleType_Speed(type, minSpeed, maxSpeed, -friction, 0.0f);
    ParticleType_Direction(type, minDirection, maxDirection, 0.0f, 0.0f);
}

void F_TypeGravity(RValue&, CInstance*, CInstance*, int, Args a)
{
    const int32_t type = TypeSlot(VXGI32(a, 0));
    const float amount = VXGF(a, 1), direction = VXGF(a, 2);
    if (type >= 0)
        ParticleType_Gravity(type, amount, direction);
}

void F_TypeSecondary(RValue&, CInstance*, CInstance*, int, Args a)
{
    const int32_t type = TypeSlot(VXGI32(a, 0));
    // All three slots are resolved, making any empty type, before the check; one out-of-range slot
    // stops the settings but not the types already made.
    const int32_t stepType = TypeSlot(VXGI32(a, 1));
    const int32_t stepNumber = VXGI32(a, 2);
    const int32_t deathType = TypeSlot(VXGI32(a, 3));
    const int32_t deathNumber = VXGI32(a, 4);
    if (type < 0 || stepType < 0 || deathType < 0)
        return;
    ParticleType_Step(type, stepNumber, stepType);
    ParticleType_Death(type, deathNumber, deathType);
}

void F_EmitterCreate(RValue&, CInstance*, CInstance*, int, Args a)
{
    const int32_t slot = VXGI32(a, 0), shape = VXGI32(a, 1);
    const float xmin = VXGF(a, 2), xmax = VXGF(a, 3), ymin = VXGF(a, 4), ymax = VXGF(a, 5);
    const int32_t system = System();
    if (!SlotInRange(slot))
        return;
    int32_t& emitter = State().emitters[slot];
    // An existing emitter in the slot is kept and only given the new region and shape.
    if (emitter < 0 || !ParticleEmitter_Exists(system, emitter))
        emitter = ParticleEmitter_Create(system);
    ParticleEmitter_Region(system, emitter, xmin, xmax, ymin, ymax, shape, 0);
}

void F_EmitterDestroy(RValue&, CInstance*, CInstance*, int, Args a)
{
    const int32_t slot = VXGI32(a, 0);
    const int32_t system = System();
    if (!SlotInRange(slot))
        return;
    const int32_t emitter = State().emitters[slot];
    // Only a filled slot destroys an emitter.
    if (emitter >= 0)
        ParticleEmitter_Destroy(system, emitter);
}

// The slot's emitter, or -1 after the report when it was never made.
int32_t MadeEmitter(int32_t slot)
{
    System();
    if (!SlotInRange(slot))
        return -1;
    const int32_t emitter = State().emitters[slot];
    if (emitter < 0)
        Error_Show("The particle emitter must first be created.", false);
    return emitter;
}

void F_EmitterBurst(RValue&, CInstance*, CInstance*, int, Args a)
{
    // The emitter is checked first; when it is missing, the type slot is not touched.
    const int32_t emitter = MadeEmitter(VXGI32(a, 0));
    if (emitter < 0)
        return;
    const int32_t type = TypeSlot(VXGI32(a, 1));
    const int32_t number = VXGI32(a, 2);
    if (type >= 0)
        ParticleEmitter_Burst(System(), emitter, type, number);
}

void F_EmitterStream(RValue&, CInstance*, CInstance*, int, Args a)
{
    const int32_t emitter = MadeEmitter(VXGI32(a, 0));
    if (emitter < 0)
        return;
    const int32_t type = TypeSlot(VXGI32(a, 1));
    const int32_t number = VXGI32(a, 2);
    // The stream takes the same arguments as the burst; only the emitter call differs.
    if (type >= 0)
        ParticleEmitter_Stream(System(), emitter, type, number);
}

// Both colour spellings share one function.
const ActionRow kRows[] = {
    {"action_partsyst_create", F_SystemCreate, 1},
    {"action_partsyst_destroy", F_SystemDestroy, 0},
    {"action_partsyst_clear", F_SystemClear, 0},
    {"action_parttype_create", F_TypeCreate, 6},
    {"action_parttype_create_old", F_TypeCreateOld, 6},
    {"action_parttype_color", F_TypeColour, 6},
    {"action_parttype_colour", F_TypeColour, 6},
    {"action_parttype_life", F_TypeLife, 3},
    {"action_parttype_speed", F_TypeSpeed, 6},
    {"action_parttype_gravity", F_TypeGravity, 3},
    {"action_parttype_secondary", F_TypeSecondary, 5},
    {"action_partemit_create", F_EmitterCreate, 6},
    {"action_partemit_destroy", F_EmitterDestroy, 1},
    {"action_partemit_burst", F_EmitterBurst, 3},
    {"action_partemit_stream", F_EmitterStream, 3},
};

}  // namespace
}  // namespace action_particles

void ActionParticleBuiltins_Register()
{
    using namespace action_particles;
    Action_RegisterRows(kRows, int32_t(std::size(kRows)));
}
