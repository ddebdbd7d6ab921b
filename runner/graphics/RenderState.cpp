/*
 * Holds every render and sampler value on the CPU as two snapshots: `current`, the values the
 * setters store, and `sent`, the values last forwarded to the device. A dirty bit per value
 * records whether the two differ, and `RenderState_Apply` sends only the dirty values, copies them
 * into `sent` and clears the bits. `RenderState_Init` must run first: it fills the defaults and
 * marks everything dirty so that the first apply sends every value. The stack saves and restores
 * whole `current` snapshots. The convenience setters keep their own flags and fog settings and
 * express them as raw values through `RenderState_Set` and `SamplerState_Set`.
 */
#include "runner/graphics/RenderState.h"

#include "runner/core/Console.h"
#include "runner/graphics/Batcher.h"
#include "runner/graphics/Device.h"
#include "runner/graphics/Transform.h"

#include <iterator>
#include <cstring>
#include <strings.h>

RenderStateCache g_RenderStateCache;

namespace {

// Every function below reaches the one global cache through this accessor.
RenderStateCache& C() { return g_RenderStateCache; }

// Copies the float's bits instead of casting a pointer, so float states can be stored in the same
// uint32_t slots as the others.
uint32_t FloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

struct StateDefault {
    int id;
    uint32_t value;
};

// Render states whose default is not 0.
const StateDefault kRenderDefaults[] = {
    {RS_FillMode, 3},         {RS_ShadeMode, 2},       {RS_ZWriteEnable, 1},
    {RS_SrcBlend, 5},         {RS_DestBlend, 6},       {RS_ZFunc, 4},
    {RS_AlphaFunc, 5},        {RS_BlendEnable, 1},     {RS_FogTableMode, 1},
    {RS_FogEnd, 0x3F800000},  {23, 3},                 {RS_ColourWriteEnable, 15},
    {RS_StencilFail, 1},      {RS_StencilZFail, 1},    {RS_StencilPass, 1},
    {RS_StencilFunc, 8},      {RS_StencilReadMask, 0xFFFFFFFF},
    {RS_StencilWriteMask, 0xFFFFFFFF},                 {RS_SrcBlendAlpha, 5},
    {RS_DestBlendAlpha, 6},
};

// Sampler states of one stage whose default is not 0.
const StateDefault kSamplerDefaults[] = {
    {SS_MagFilter, 1}, {SS_MinFilter, 1}, {SS_MipFilter, 1},
    {SS_MaxMip, 0x41800000 /* 16.0 */}, {SS_MaxAniso, 16}, {SS_MipEnable, 2},
};

// Order here is the order `RenderState_Keys` hands out and the order `RenderState_FindKey` tries.
// A name that has another as its prefix still finds its own entry: "srcblendalpha" matches
// "srcblend" on the first 8 letters, but the leftover "alpha" rejects it.
const RenderStateKey kKeys[] = {
    {"ztestenable", RS_ZEnable, false, false},
    {"zwriteenable", RS_ZWriteEnable, false, false},
    {"alphatestenable", RS_AlphaTestEnable, false, false},
    {"srcblend", RS_SrcBlend, false, false},
    {"destblend", RS_DestBlend, false, false},
    {"cullmode", RS_CullMode, false, false},
    {"zfunc", RS_ZFunc, false, false},
    {"alphatestref", RS_AlphaRef, false, false},
    {"alphatestfunc", RS_AlphaFunc, false, false},
    {"blendenable", RS_BlendEnable, false, false},
    {"fogenable", RS_FogEnable, false, false},
    {"fogcolor", RS_FogColour, false, false},
    {"fogstart", RS_FogStart, false, true},
    {"fogend", RS_FogEnd, false, true},
    {"colorwriteenable", RS_ColourWriteEnable, false, false},
    {"sepalphaenable", RS_SeparateAlphaEnable, false, false},
    {"srcblendalpha", RS_SrcBlendAlpha, false, false},
    {"destblendalpha", RS_DestBlendAlpha, false, false},
    {"magfilter", SS_MagFilter, true, false},
    {"minfilter", SS_MinFilter, true, false},
    {"addressu", SS_AddressU, true, false},
    {"addressv", SS_AddressV, true, false},
    {"mipfilter", SS_MipFilter, true, false},
    {"mipmip", SS_MinMip, true, true},
    {"maxmip", SS_MaxMip, true, true},
    {"mipbias", SS_MipBias, true, true},
    {"maxaniso", SS_MaxAniso, true, false},
    {"mipenable", SS_MipEnable, true, false},
};

// Bit 34, for example, is word 1 (34 >> 5) and bit 2 (34 & 31) of that word.
bool TestBit(const uint32_t* words, int bit) { return (words[bit >> 5] >> (bit & 31)) & 1u; }

void PutBit(uint32_t* words, int bit, bool on)
{
    const uint32_t mask = 1u << (bit & 31);
    if (on)
        words[bit >> 5] |= mask;
    else
        words[bit >> 5] &= ~mask;
}

// The dirty bit compares against `sent`, not the old value, so setting a value back to what the
// device already has clears its bit.
void StoreRender(int id, uint32_t value)
{
    C().current.render[id] = value;
    PutBit(C().renderDirty, id, value != C().sent.render[id]);
}

void StoreSampler(int index, uint32_t value)
{
    C().current.sampler[index] = value;
    PutBit(C().samplerDirty, index, value != C().sent.sampler[index]);
}

bool ValidStage(int stage) { return stage >= 0 && stage < SamplerState_Stages; }

// Interpolation switches the magnification and minification filters between 1 (linear) and 0
// (point) together.
void SetStageInterpolation(int stage, bool on)
{
    C().interpolation[stage] = on ? 1 : 0;
    SamplerState_Set(stage, SS_MagFilter, on ? 1 : 0);
    SamplerState_Set(stage, SS_MinFilter, on ? 1 : 0);
}

// Repeat on is address mode 0 (wrap) on both axes; off is 1 (clamp).
void SetStageRepeat(int stage, bool on)
{
    C().repeat[stage] = on ? 1 : 0;
    SamplerState_Set(stage, SS_AddressU, on ? 0 : 1);
    SamplerState_Set(stage, SS_AddressV, on ? 0 : 1);
}

// Sends the stored fog settings to the cache.
void ApplyFogSettings()
{
    const RenderStateFog& fog = C().fog;
    // Fog off only clears the enable flag; colour, range and table mode keep their last values.
    if (!fog.enabled) {
        RenderState_Set(RS_FogEnable, 0);
        return;
    }
    RenderState_Set(RS_FogEnable, 1);
    RenderState_Set(RS_FogTableMode, 3);
    RenderState_Set(RS_FogColour, fog.colour);
    RenderState_SetFloat(RS_FogStart, fog.start);
    RenderState_SetFloat(RS_FogEnd, fog.end);
}

}  // namespace

// Names compare case-insensitively over each key's full length. For a sampler key, "MagFilter3"
// gives stage 3, while "magfilter" or "magfilter8" matches nothing. `stage` is written only when a
// key is found.
const RenderStateKey* RenderState_FindKey(const char* name, int* stage)
{
    if (name == nullptr)
        return nullptr;
    for (const RenderStateKey& key : kKeys) {
        const size_t length = std::strlen(key.name);
        if (strncasecmp(name, key.name, length) != 0)
            continue;
        const char* rest = name + length;
        if (!key.sampler) {
            if (*rest != '\0')
                continue;
            *stage = 0;
            return &key;
        }
        // Exactly one digit 0..7 follows a sampler name.
        if (rest[0] < '0' || rest[0] > '7' || rest[1] != '\0')
            continue;
        *stage = rest[0] - '0';
        return &key;
    }
    return nullptr;
}

const RenderStateKey* RenderState_Keys(int* count)
{
    *count = static_cast<int>(std::size(kKeys));
    return kKeys;
}

// Zeroes `current`, then writes the values that are not 0, the sampler ones once for each of the 8
// stages.
void RenderState_Init()
{
    RenderStateCache& c = C();
    std::memset(&c.current, 0, sizeof c.current);
    for (const StateDefault& d : kRenderDefaults)
        c.current.render[d.id] = d.value;
    for (int stage = 0; stage < SamplerState_Stages; ++stage)
        for (const StateDefault& d : kSamplerDefaults)
            c.current.sampler[stage * SamplerState_PerStage + d.id] = d.value;
    // `sent` equals `current` here, yet all bits are set so that the device receives every value
    // on the first apply.
    c.sent = c.current;
    std::memset(c.renderDirty, 0xFF, sizeof c.renderDirty);
    // Keeps only bits 32 to 35 in the second word: (1 << (36 - 32)) - 1 = 0xF. Bits past the last
    // state stay clear, so `RenderState_AnyDirty` is not held true by them.
    c.renderDirty[1] &= (1u << (RenderState_Count - 32)) - 1;
    std::memset(c.samplerDirty, 0xFF, sizeof c.samplerDirty);
    // Likewise keeps bits 64 to 79 of the third sampler word: (1 << 16) - 1 = 0xFFFF.
    c.samplerDirty[2] &= (1u << (SamplerState_Count - 64)) - 1;
    c.depth = 0;
    std::memset(c.interpolation, 1, sizeof c.interpolation);
    std::memset(c.repeat, 0, sizeof c.repeat);
    c.hidden = true;
    c.perspective = true;
    c.fog = RenderStateFog{false, 0, 0.0f, 1.0f};
}

bool RenderState_AnyDirty()
{
    const RenderStateCache& c = C();
    return (c.renderDirty[0] | c.renderDirty[1] | c.samplerDirty[0] | c.samplerDirty[1] | c.samplerDirty[2]) != 0;
}

void RenderState_Set(int id, uint32_t value)
{
    // Out-of-range ids are ignored, and an unchanged value returns before its dirty bit is
    // touched.
    if (id < 0 || id >= RenderState_Count || C().current.render[id] == value)
        return;
    StoreRender(id, value);
}

void SamplerState_Set(int stage, int id, uint32_t value)
{
    // The flat index is stage * 10 + id; stage 2's AddressV, for example, is 23.
    if (!ValidStage(stage) || id < 0 || id >= SamplerState_PerStage)
        return;
    const int index = stage * SamplerState_PerStage + id;
    if (C().current.sampler[index] == value)
        return;
    StoreSampler(index, value);
}

void RenderState_SetFloat(int id, float value) { RenderState_Set(id, FloatBits(value)); }

void SamplerState_SetFloat(int stage, int id, float value) { SamplerState_Set(stage, id, FloatBits(value)); }

uint32_t RenderState_Get(int id)
{
    return id >= 0 && id < RenderState_Count ? C().current.render[id] : 0;
}

uint32_t SamplerState_Get(int stage, int id)
{
    if (!ValidStage(stage) || id < 0 || id >= SamplerState_PerStage)
        return 0;
    return C().current.sampler[stage * SamplerState_PerStage + id];
}

uint32_t SamplerState_GetSent(int stage, int id)
{
    if (!ValidStage(stage) || id < 0 || id >= SamplerState_PerStage)
        return 0;
    return C().sent.sampler[stage * SamplerState_PerStage + id];
}

// Without a device the values still move into `sent` and every bit is cleared, so they count as
// sent.
void RenderState_Apply()
{
    RenderStateCache& c = C();
    IGraphicsDevice* device = Graphics_Device();
    for (int id = 0; id < RenderState_Count; ++id) {
        if (!TestBit(c.renderDirty, id))
            continue;
        if (device)
            device->StateManager_SetRenderState(id, c.current.render[id]);
        c.sent.render[id] = c.current.render[id];
    }
    for (int index = 0; index < SamplerState_Count; ++index) {
        if (!TestBit(c.samplerDirty, index))
            continue;
        if (device)
            device->StateManager_SetSamplerState(index / SamplerState_PerStage, index % SamplerState_PerStage,
                                                 c.current.sampler[index]);
        c.sent.sampler[index] = c.current.sampler[index];
    }
    std::memset(c.renderDirty, 0, sizeof c.renderDirty);
    std::memset(c.samplerDirty, 0, sizeof c.samplerDirty);
}

// The sampler loop covers ids 0 to 9, which are stage 0's values only.
void RenderState_ForceApply()
{
    RenderStateCache& c = C();
    for (int id = 0; id < RenderState_Count; ++id)
        PutBit(c.renderDirty, id, true);
    for (int id = 0; id < SamplerState_PerStage; ++id)
        PutBit(c.samplerDirty, id, true);
    RenderState_Apply();
}

void RenderState_Push()
{
    RenderStateCache& c = C();
    // A full stack only reports the problem; nothing is saved.
    if (c.depth >= RenderState_StackSize) {
        MainConsole->Output("GPU state stack has run out of space\n");
        return;
    }
    // Only render and sampler values are saved; interpolation, repeat, hidden, perspective and fog
    // flags are not.
    c.stack[c.depth++] = c.current;
}

void RenderState_Pop()
{
    RenderStateCache& c = C();
    if (c.depth > 0)
        --c.depth;
    else
        MainConsole->Output("Attempting to drop below bottom of GPU state stack\n");
    // With the depth already at 0 this restores the bottom entry after reporting. Restoring goes
    // through `StoreRender` and `StoreSampler`, so dirty bits compare against what was last sent.
    const RenderStateSnapshot& saved = c.stack[c.depth];
    for (int id = 0; id < RenderState_Count; ++id)
        if (saved.render[id] != c.current.render[id])
            StoreRender(id, saved.render[id]);
    for (int index = 0; index < SamplerState_Count; ++index)
        if (saved.sampler[index] != c.current.sampler[index])
            StoreSampler(index, saved.sampler[index]);
}

void RenderState_SetBlendMode(int mode)
{
    struct Factors {
        int mode;
        uint32_t source, destination;
    };
    // In the shared numbering: mode 1 is source alpha with one, mode 2 source alpha with inverse
    // source colour, mode 3 zero with inverse source colour. Any other mode gets source alpha with
    // inverse source alpha.
    static const Factors kModes[] = {{1, 5, 2}, {2, 5, 4}, {3, 1, 4}};
    uint32_t source = 5, destination = 6;
    for (const Factors& f : kModes)
        if (f.mode == mode) {
            source = f.source;
            destination = f.destination;
        }
    RenderState_SetBlendModeExt(source, destination);
}

void RenderState_SetBlendModeExt(uint32_t source, uint32_t destination)
{
    // Colour and alpha blending always get the same factors here.
    RenderState_Set(RS_SrcBlend, source);
    RenderState_Set(RS_DestBlend, destination);
    RenderState_Set(RS_SrcBlendAlpha, source);
    RenderState_Set(RS_DestBlendAlpha, destination);
}

void RenderState_SetAlphaTest(bool on)
{
    // Without a device the alpha test flag is left unchanged.
    if (Graphics_Device())
        RenderState_Set(RS_AlphaTestEnable, on ? 1 : 0);
}

void RenderState_SetAlphaRef(uint32_t value) { RenderState_Set(RS_AlphaRef, value); }
bool RenderState_GetAlphaTest() { return RenderState_Get(RS_AlphaTestEnable) != 0; }
uint32_t RenderState_GetAlphaRef() { return RenderState_Get(RS_AlphaRef); }

void RenderState_SetColourWrite(bool r, bool g, bool b, bool a)
{
    // One bit a channel: red 1, green 2, blue 4, alpha 8. All four on gives 15.
    RenderState_Set(RS_ColourWriteEnable, (r ? 1u : 0u) | (g ? 2u : 0u) | (b ? 4u : 0u) | (a ? 8u : 0u));
}

void RenderState_SetCulling(bool on) { RenderState_Set(RS_CullMode, on ? 2 : 0); }
void RenderState_SetShading(bool smooth) { RenderState_Set(RS_ShadeMode, smooth ? 2 : 1); }
void RenderState_SetZWrite(bool on) { RenderState_Set(RS_ZWriteEnable, on ? 1 : 0); }

void RenderState_SetHidden(bool on)
{
    C().hidden = on;
    // Depth testing is enabled only while hidden-surface removal is requested and 3-D mode is on;
    // the flag is kept so a reset can reapply it.
    RenderState_Set(RS_ZEnable, on && Graphics_3DMode ? 1 : 0);
}

void RenderState_SetPerspective(bool on) { C().perspective = on; }
void RenderState_SetLighting(bool on) { RenderState_Set(RS_Lighting, on ? 1 : 0); }

void RenderState_SetFog(bool on, uint32_t colour, int32_t start, int32_t end)
{
    RenderStateFog& fog = C().fog;
    fog.enabled = on;
    fog.colour = colour | 0xFF000000u;
    // Keeps the low 16 bits as a signed number: start 65535 becomes -1.0, and 70000 becomes
    // 4464.0.
    fog.start = static_cast<float>(static_cast<int16_t>(static_cast<uint32_t>(start) & 0xFFFF));
    fog.end = static_cast<float>(static_cast<int16_t>(static_cast<uint32_t>(end) & 0xFFFF));
    ApplyFogSettings();
}

void RenderState_SetInterpolation(bool on)
{
    for (int stage = 0; stage < SamplerState_Stages; ++stage)
        SetStageInterpolation(stage, on);
}

void RenderState_SetInterpolationExt(int stage, bool on)
{
    if (ValidStage(stage))
        SetStageInterpolation(stage, on);
}

void RenderState_SetRepeat(bool on)
{
    for (int stage = 0; stage < SamplerState_Stages; ++stage)
        SetStageRepeat(stage, on);
}

void RenderState_SetRepeatExt(int stage, bool on)
{
    if (ValidStage(stage))
        SetStageRepeat(stage, on);
}

// Both getters report stage 0's flag only, even after per-stage changes.
bool RenderState_GetInterpolation() { return C().interpolation[0] != 0; }
bool RenderState_GetRepeat() { return C().repeat[0] != 0; }

void Graphics_Flush() { VertexBatchFlush(); }

// Puts the device at its own defaults first, then sets the engine's choices on top of the cache.
// The final `RenderState_ForceApply` resends every render state and stage 0's sampler states
// whether or not the cache thinks they changed.
void Graphics_ResetRenderState()
{
    IGraphicsDevice* device = Graphics_Device();
    if (device == nullptr)
        return;
    device->StateManager_SetDefaults();
    RenderState_Set(RS_BlendEnable, 1);
    RenderState_Set(RS_ZEnable, Graphics_3DMode && C().hidden ? 1 : 0);
    ApplyFogSettings();
    // Interpolation follows the device's default, while repeat keeps the stage 0 flag already set.
    RenderState_SetInterpolation(device->InterpolationDefault());
    VertexBatchFlush();
    RenderState_SetRepeat(C().repeat[0] != 0);
    RenderState_ForceApply();
}
