/*
 * Connects the particle-type, particle-system, emitter and effect script functions to the particle
 * modules. Each handler reads its arguments with small typed readers, passes them on in script
 * order, and writes a number where the script expects an answer. Argument 0 names the type or
 * system in every form that takes arguments. Particle counts go through ParticleCountArg, so huge
 * or non-numeric counts never wrap. InitParticleFunctions registers the main table and, under the
 * newer object model, the layer table.
 */
#include "runner/functions/ParticleBuiltins.h"

#include <climits>
#include <cmath>

#include "runner/core/Arguments.h"
#include "runner/core/BuiltinTable.h"
#include "runner/core/Value.h"
#include "runner/data/GameHeader.h"
#include "runner/core/BuiltinResult.h"
#include "runner/functions/LayerBuiltinSupport.h"
#include "runner/particles/Effects.h"
#include "runner/particles/ParticleDraw.h"
#include "runner/particles/ParticleEmitter.h"
#include "runner/particles/ParticleLayers.h"
#include "runner/particles/ParticleSystem.h"
#include "runner/particles/ParticleType.h"
#include "runner/particles/ParticleUpdate.h"

namespace particle_builtins {
namespace {

using Args = RValue*;

int32_t I(const Args a, int i) { return VXGI32(a, i); }
// A colour is read as a 32-bit integer and reinterpreted as unsigned, so -1 becomes 0xFFFFFFFF.
uint32_t C(const Args a, int i) { return uint32_t(VXGI32(a, i)); }
float F(const Args a, int i) { return VXGF(a, i); }
bool B(const Args a, int i) { return VXGB(a, i); }

void Answer(RValue& result, double x) { Builtin_SetNumber(result, x); }

// A particle count, read whole rather than wrapped to 32 bits: 2^32 must not
// come out as 0, nor 10^12 as a negative chance. Counts past the 32-bit
// range (infinity included) stand at its ends, so the system's limit holds
// them with its usual message; a count that is not a number makes nothing.
int32_t ParticleCountArg(const Args a, int i)
{
    // The argument is read as a double, so the range tests see the full value before any
    // narrowing.
    const double number = VXGR(a, i);
    // NaN fails every comparison, so it is caught first and gives 0.
    if (std::isnan(number))
        return 0;
    // For example, 4294967296 (2^32) becomes INT32_MAX rather than 0.
    if (number >= double(INT32_MAX))
        return INT32_MAX;
    // The lower bound is -INT32_MAX, not INT32_MIN, so the range is symmetric: -1e12 gives
    // -2147483647.
    if (number <= -double(INT32_MAX))
        return -INT32_MAX;
    // In-range values are truncated toward zero: 2.9 gives 2 and -2.9 gives -2.
    return int32_t(number);
}

// ---- types ------------------------------------------------------------------------

void F_TypeCreate(RValue& r, CInstance*, CInstance*, int, Args) { Answer(r, ParticleType_Create()); }
void F_TypeDestroy(RValue&, CInstance*, CInstance*, int, Args a) { ParticleType_Destroy(I(a, 0)); }
void F_TypeExists(RValue& r, CInstance*, CInstance*, int, Args a) { Answer(r, ParticleType_Exists(I(a, 0))); }
void F_TypeClear(RValue&, CInstance*, CInstance*, int, Args a) { ParticleType_Reset(I(a, 0)); }

void F_TypeShape(RValue&, CInstance*, CInstance*, int, Args a)
{
    const int32_t shape = I(a, 1);
    ParticleType_Shape(I(a, 0), shape);
}

void F_TypeSprite(RValue&, CInstance*, CInstance*, int, Args a)
{
    // The reads run from last to first; ParticleType_Sprite still receives sprite, animate,
    // stretch, random in script order (arguments 1 to 4).
    const bool random = B(a, 4), stretch = B(a, 3), animate = B(a, 2);
    const int32_t sprite = I(a, 1);
    ParticleType_Sprite(I(a, 0), sprite, animate, stretch, random);
}

// The four-number setters: min, max, increase, wiggle.
struct RangeArgs {
    // Taken from arguments 1 to 4 in this order; argument 0, the type, is read by the caller.
    float min, max, increase, wiggle;
};

RangeArgs ReadRange(Args a)
{
    const float wiggle = F(a, 4), increase = F(a, 3), max = F(a, 2), min = F(a, 1);
    return {min, max, increase, wiggle};
}

void F_TypeSize(RValue&, CInstance*, CInstance*, int, Args a)
{
    const RangeArgs r = ReadRange(a);
    ParticleType_Size(I(a, 0), r.min, r.max, r.increase, r.wiggle);
}

void F_TypeSpeed(RValue&, CInstance*, CInstance*, int, Args a)
{
    const RangeArgs r = ReadRange(a);
    ParticleType_Speed(I(a, 0), r.min, r.max, r.increase, r.wiggle);
}

void F_TypeDirection(RValue&, CInstance*, CInstance*, int, Args a)
{
    const RangeArgs r = ReadRange(a);
    ParticleType_Direction(I(a, 0), r.min, r.max, r.increase, r.wiggle);
}

void F_TypeScale(RValue&, CInstance*, CInstance*, int, Args a)
{
    const float y = F(a, 2), x = F(a, 1);
    ParticleType_Scale(I(a, 0), x, y);
}

void F_TypeLife(RValue&, CInstance*, CInstance*, int, Args a)
{
    const int32_t max = I(a, 2), min = I(a, 1);
    ParticleType_Life(I(a, 0), min, max);
}

void F_TypeStep(RValue&, CInstance*, CInstance*, int, Args a)
{
    // Argument 1 is a count and goes through ParticleCountArg; argument 2, the particle type, is
    // read as a plain integer.
    const int32_t type = I(a, 2), number = ParticleCountArg(a, 1);
    ParticleType_Step(I(a, 0), number, type);
}

void F_TypeDeath(RValue&, CInstance*, CInstance*, int, Args a)
{
    const int32_t type = I(a, 2), number = ParticleCountArg(a, 1);
    ParticleType_Death(I(a, 0), number, type);
}

void F_TypeOrientation(RValue&, CInstance*, CInstance*, int, Args a)
{
    const bool relative = B(a, 5);
    const float wiggle = F(a, 4), increase = F(a, 3), max = F(a, 2), min = F(a, 1);
    ParticleType_Orientation(I(a, 0), min, max, increase, wiggle, relative);
}

void F_TypeGravity(RValue&, CInstance*, CInstance*, int, Args a)
{
    const float direction = F(a, 2), amount = F(a, 1);
    ParticleType_Gravity(I(a, 0), amount, direction);
}

void F_TypeColourMix(RValue&, CInstance*, CInstance*, int, Args a)
{
    const uint32_t c2 = C(a, 2), c1 = C(a, 1);
    ParticleType_ColourMix(I(a, 0), c1, c2);
}

// The six-number colour setters: three ranges of components.
struct ColourRanges {
    // Holds the six colour arguments in script order: w[0] is argument 1 and w[5] is argument 6.
    uint32_t w[6];
};

ColourRanges ReadColourRanges(Args a)
{
    ColourRanges r{};
    // Fills from the top down, so i = 5 reads argument 6; each slot maps to argument i + 1
    // whatever the loop's direction.
    for (int i = 5; i >= 0; --i)
        r.w[i] = C(a, i + 1);
    return r;
}

void F_TypeColourRGB(RValue&, CInstance*, CInstance*, int, Args a)
{
    const ColourRanges r = ReadColourRanges(a);
    ParticleType_ColourRGB(I(a, 0), r.w[0], r.w[1], r.w[2], r.w[3], r.w[4], r.w[5]);
}

void F_TypeColourHSV(RValue&, CInstance*, CInstance*, int, Args a)
{
    const ColourRanges r = ReadColourRanges(a);
    ParticleType_ColourHSV(I(a, 0), r.w[0], r.w[1], r.w[2], r.w[3], r.w[4], r.w[5]);
}

void F_TypeColour1(RValue&, CInstance*, CInstance*, int, Args a)
{
    const uint32_t c = C(a, 1);
    ParticleType_Colour1(I(a, 0), c);
}

void F_TypeColour2(RValue&, CInstance*, CInstance*, int, Args a)
{
    const uint32_t c2 = C(a, 2), c1 = C(a, 1);
    ParticleType_Colour2(I(a, 0), c1, c2);
}

void F_TypeColour3(RValue&, CInstance*, CInstance*, int, Args a)
{
    const uint32_t c3 = C(a, 3), c2 = C(a, 2), c1 = C(a, 1);
    ParticleType_Colour3(I(a, 0), c1, c2, c3);
}

void F_TypeAlpha1(RValue&, CInstance*, CInstance*, int, Args a)
{
    const float alpha = F(a, 1);
    ParticleType_Alpha1(I(a, 0), alpha);
}

void F_TypeAlpha2(RValue&, CInstance*, CInstance*, int, Args a)
{
    const float end = F(a, 2), start = F(a, 1);
    ParticleType_Alpha2(I(a, 0), start, end);
}

void F_TypeAlpha3(RValue&, CInstance*, CInstance*, int, Args a)
{
    const float a3 = F(a, 3), a2 = F(a, 2), a1 = F(a, 1);
    ParticleType_Alpha3(I(a, 0), a1, a2, a3);
}

void F_TypeBlend(RValue&, CInstance*, CInstance*, int, Args a)
{
    const bool additive = B(a, 1);
    ParticleType_Blend(I(a, 0), additive);
}

// ---- systems ----------------------------------------------------------------------

void F_SystemCreate(RValue& r, CInstance*, CInstance*, int, Args) { Answer(r, ParticleSystem_Create(-1, true)); }
void F_SystemDestroy(RValue&, CInstance*, CInstance*, int, Args a) { ParticleSystem_Destroy(I(a, 0)); }
void F_SystemExists(RValue& r, CInstance*, CInstance*, int, Args a) { Answer(r, ParticleSystem_Exists(I(a, 0))); }
void F_SystemClear(RValue&, CInstance*, CInstance*, int, Args a) { ParticleSystem_Clear(I(a, 0)); }

void F_SystemDrawOrder(RValue&, CInstance*, CInstance*, int, Args a)
{
    const bool oldToNew = B(a, 1);
    ParticleSystem_DrawOrder(I(a, 0), oldToNew);
}

void F_SystemDepth(RValue&, CInstance*, CInstance*, int, Args a)
{
    const float depth = F(a, 1);
    ParticleSystem_Depth(I(a, 0), depth);
}

void F_SystemPosition(RValue&, CInstance*, CInstance*, int, Args a)
{
    const float y = F(a, 2), x = F(a, 1);
    ParticleSystem_Position(I(a, 0), x, y);
}

void F_SystemAutoUpdate(RValue&, CInstance*, CInstance*, int, Args a)
{
    const bool on = B(a, 1);
    ParticleSystem_AutomaticUpdate(I(a, 0), on);
}

void F_SystemAutoDraw(RValue&, CInstance*, CInstance*, int, Args a)
{
    const bool on = B(a, 1);
    ParticleSystem_AutomaticDraw(I(a, 0), on);
}

void F_SystemUpdate(RValue&, CInstance*, CInstance*, int, Args a) { ParticleSystem_Update(I(a, 0)); }
void F_SystemDrawIt(RValue&, CInstance*, CInstance*, int, Args a) { ParticleSystem_Draw(I(a, 0)); }

void F_SystemCreateLayer(RValue& r, CInstance*, CInstance*, int argc, Args a)
{
    // Without a second argument, the system is not persistent.
    const bool persistent = argc >= 2 ? B(a, 1) : false;
    // LayerArg resolves argument 0 against the target room. With no layer, nothing is created and
    // the answer is -1.
    const CLayer* layer = layer_builtins::LayerArg(Layer_GetTargetRoom(), a, 0);
    Answer(r, layer != nullptr ? ParticleSystem_Create(layer->id, persistent) : -1);
}

void F_SystemGetLayer(RValue& r, CInstance*, CInstance*, int, Args a) { Answer(r, ParticleSystem_GetLayer(I(a, 0))); }

void F_SystemLayer(RValue& r, CInstance*, CInstance*, int, Args a)
{
    const CLayer* layer = layer_builtins::LayerArg(Layer_GetTargetRoom(), a, 1);
    const int32_t system = I(a, 0);
    if (layer != nullptr)
        ParticleSystem_SetLayer(system, layer->id);
    // The answer is -1 whether or not a layer was found and set.
    Answer(r, -1);
}

// ---- particles and emitters -----------------------------------------------------------

void F_ParticlesCreate(RValue&, CInstance*, CInstance*, int, Args a)
{
    // The count is the last argument (4), after the system, position and type.
    const int32_t number = ParticleCountArg(a, 4), type = I(a, 3);
    const float y = F(a, 2), x = F(a, 1);
    ParticleSystem_CreateParticles(I(a, 0), x, y, type, number);
}

void F_ParticlesCreateColour(RValue&, CInstance*, CInstance*, int, Args a)
{
    // The count is argument 5, after the colour at argument 4.
    const int32_t number = ParticleCountArg(a, 5);
    const uint32_t colour = C(a, 4);
    const int32_t type = I(a, 3);
    const float y = F(a, 2), x = F(a, 1);
    ParticleSystem_CreateParticlesColour(I(a, 0), x, y, type, colour, number);
}

void F_ParticlesClear(RValue&, CInstance*, CInstance*, int, Args a) { ParticleSystem_ClearParticles(I(a, 0)); }

void F_ParticlesCount(RValue& r, CInstance*, CInstance*, int, Args a)
{
    Answer(r, ParticleSystem_CountParticles(I(a, 0)));
}

void F_EmitterCreate(RValue& r, CInstance*, CInstance*, int, Args a) { Answer(r, ParticleEmitter_Create(I(a, 0))); }

void F_EmitterDestroy(RValue&, CInstance*, CInstance*, int, Args a)
{
    const int32_t emitter = I(a, 1);
    ParticleEmitter_Destroy(I(a, 0), emitter);
}

void F_EmitterDestroyAll(RValue&, CInstance*, CInstance*, int, Args a) { ParticleEmitter_DestroyAll(I(a, 0)); }

void F_EmitterExists(RValue& r, CInstance*, CInstance*, int, Args a)
{
    const int32_t emitter = I(a, 1);
    Answer(r, ParticleEmitter_Exists(I(a, 0), emitter));
}

void F_EmitterClear(RValue&, CInstance*, CInstance*, int, Args a)
{
    const int32_t emitter = I(a, 1);
    ParticleEmitter_Clear(I(a, 0), emitter);
}

void F_EmitterRegion(RValue&, CInstance*, CInstance*, int, Args a)
{
    // Arguments 2 to 5 are the box as xmin, xmax, ymin, ymax, and they are passed in that order.
    // Shape and distribution follow at 6 and 7.
    const int32_t distribution = I(a, 7), shape = I(a, 6);
    const float ymax = F(a, 5), ymin = F(a, 4), xmax = F(a, 3), xmin = F(a, 2);
    const int32_t emitter = I(a, 1);
    ParticleEmitter_Region(I(a, 0), emitter, xmin, xmax, ymin, ymax, shape, distribution);
}

// Bursts and streams: system, emitter, type, number.
template <void (*Emit)(int32_t, int32_t, int32_t, int32_t)>
void F_EmitterEmit(RValue&, CInstance*, CInstance*, int, Args a)
{
    // Burst and stream share this argument reading and differ only in the Emit function bound by
    // the template.
    const int32_t number = ParticleCountArg(a, 3), type = I(a, 2), emitter = I(a, 1);
    Emit(I(a, 0), emitter, type, number);
}

// ---- effects ------------------------------------------------------------------------

template <bool Below>
void F_EffectCreate(RValue&, CInstance*, CInstance*, int, Args a)
{
    const uint32_t colour = C(a, 4);
    const int32_t size = I(a, 3);
    const float y = F(a, 2), x = F(a, 1);
    // Below is true for effect_create_below and false for effect_create_above.
    Effect_Create(Below, I(a, 0), x, y, size, colour);
}

void F_EffectClear(RValue&, CInstance*, CInstance*, int, Args) { Effect_Clear(); }

// A registration entry: the script name, its handler, and the argument count handed to
// Function_Register.
struct Row {
    const char* name;
    BuiltinFunctionPtr function;
    int32_t argc;
};

// The color and colour spellings share handlers. part_type_color and part_type_colour reach the
// three-colour handler, and part_type_alpha reaches the three-alpha handler.
const Row kRows[] = {
    {"part_type_create", F_TypeCreate, 0},
    {"part_type_destroy", F_TypeDestroy, 1},
    {"part_type_exists", F_TypeExists, 1},
    {"part_type_clear", F_TypeClear, 1},
    {"part_type_shape", F_TypeShape, 2},
    {"part_type_sprite", F_TypeSprite, 5},
    {"part_type_size", F_TypeSize, 5},
    {"part_type_scale", F_TypeScale, 3},
    {"part_type_life", F_TypeLife, 3},
    {"part_type_step", F_TypeStep, 3},
    {"part_type_death", F_TypeDeath, 3},
    {"part_type_speed", F_TypeSpeed, 5},
    {"part_type_direction", F_TypeDirection, 5},
    {"part_type_orientation", F_TypeOrientation, 6},
    {"part_type_gravity", F_TypeGravity, 3},
    {"part_type_color_mix", F_TypeColourMix, 3},
    {"part_type_colour_mix", F_TypeColourMix, 3},
    {"part_type_color_rgb", F_TypeColourRGB, 7},
    {"part_type_colour_rgb", F_TypeColourRGB, 7},
    {"part_type_color_hsv", F_TypeColourHSV, 7},
    {"part_type_colour_hsv", F_TypeColourHSV, 7},
    {"part_type_color1", F_TypeColour1, 2},
    {"part_type_colour1", F_TypeColour1, 2},
    {"part_type_color2", F_TypeColour2, 3},
    {"part_type_colour2", F_TypeColour2, 3},
    {"part_type_color3", F_TypeColour3, 4},
    {"part_type_color", F_TypeColour3, 4},
    {"part_type_colour3", F_TypeColour3, 4},
    {"part_type_colour", F_TypeColour3, 4},
    {"part_type_alpha1", F_TypeAlpha1, 2},
    {"part_type_alpha2", F_TypeAlpha2, 3},
    {"part_type_alpha3", F_TypeAlpha3, 4},
    {"part_type_alpha", F_TypeAlpha3, 4},
    {"part_type_blend", F_TypeBlend, 2},
    {"part_system_create", F_SystemCreate, 0},
    {"part_system_destroy", F_SystemDestroy, 1},
    {"part_system_exists", F_SystemExists, 1},
    {"part_system_clear", F_SystemClear, 1},
    {"part_system_draw_order", F_SystemDrawOrder, 2},
    {"part_system_depth", F_SystemDepth, 2},
    {"part_system_position", F_SystemPosition, 3},
    {"part_system_automatic_update", F_SystemAutoUpdate, 2},
    {"part_system_automatic_draw", F_SystemAutoDraw, 2},
    {"part_system_update", F_SystemUpdate, 1},
    {"part_system_drawit", F_SystemDrawIt, 1},
    {"part_particles_create", F_ParticlesCreate, 5},
    {"part_particles_create_color", F_ParticlesCreateColour, 6},
    {"part_particles_create_colour", F_ParticlesCreateColour, 6},
    {"part_particles_clear", F_ParticlesClear, 1},
    {"part_particles_count", F_ParticlesCount, 1},
    {"part_emitter_create", F_EmitterCreate, 1},
    {"part_emitter_destroy", F_EmitterDestroy, 2},
    {"part_emitter_destroy_all", F_EmitterDestroyAll, 1},
    {"part_emitter_exists", F_EmitterExists, 2},
    {"part_emitter_clear", F_EmitterClear, 2},
    {"part_emitter_region", F_EmitterRegion, 8},
    {"part_emitter_burst", F_EmitterEmit<ParticleEmitter_Burst>, 4},
    {"part_emitter_stream", F_EmitterEmit<ParticleEmitter_Stream>, 4},
    {"effect_create_below", F_EffectCreate<true>, 5},
    {"effect_create_above", F_EffectCreate<false>, 5},
    {"effect_clear", F_EffectClear, 0},
};

// Only games with room layers have these.
const Row kLayerRows[] = {
    {"part_system_create_layer", F_SystemCreateLayer, 2},
    {"part_system_get_layer", F_SystemGetLayer, 1},
    {"part_system_layer", F_SystemLayer, 2},
};

}  // namespace
}  // namespace particle_builtins

void InitParticleFunctions()
{
    using namespace particle_builtins;
    // Every row is registered with the final flag set to true.
    for (const Row& row : kRows)
        Function_Register(row.name, row.function, row.argc, true);
    // The layer rows are added after the main table, and only under the newer object model.
    if (Game_NewObjectModel())
        for (const Row& row : kLayerRows)
            Function_Register(row.name, row.function, row.argc, true);
}
