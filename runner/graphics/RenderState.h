#pragma once
// The render-state cache: every drawing state that scripts and engine code
// change, held on the CPU with a dirty bit per value. A change costs nothing
// until something is drawn: the vertex batcher flushes before a batch that
// would see a dirty state, and each flush ends by sending the dirty values
// to the device state manager (`RenderState_Apply`).
//
// Values use one fixed numbering that the device translates: blend factors
// 1 zero, 2 one, 3 source colour, 4 inverse source colour, 5 source alpha,
// 6 inverse source alpha, 7 destination alpha, 8 inverse destination alpha,
// 9 destination colour, 10 inverse destination colour, 11 source alpha
// saturated, 14 blend factor, 15 inverse blend factor; comparisons 1 never,
// 2 less, 3 equal, 4 less or equal, 5 greater, 6 not equal, 7 greater or
// equal, 8 always; stencil operations 1 keep, 2 zero, 3 replace, 4 increment
// saturated, 5 decrement saturated, 6 invert, 7 increment, 8 decrement; cull
// mode 0 none, 1 clockwise, 2 counter-clockwise; filter 0 point, 1 linear,
// 2 anisotropic (mip filter only); address mode 0 wrap, 1 clamp.

#include <cstdint>

inline constexpr int RenderState_Count = 36;
inline constexpr int SamplerState_Stages = 8;
inline constexpr int SamplerState_PerStage = 10;
inline constexpr int SamplerState_Count = SamplerState_Stages * SamplerState_PerStage;
inline constexpr int RenderState_StackSize = 32;

enum RenderStateId : int {
    RS_ZEnable = 1,
    RS_FillMode = 2,
    RS_ShadeMode = 3,
    RS_ZWriteEnable = 4,
    RS_AlphaTestEnable = 5,
    RS_SrcBlend = 6,
    RS_DestBlend = 7,
    RS_CullMode = 8,
    RS_ZFunc = 9,
    RS_AlphaRef = 10,
    RS_AlphaFunc = 11,
    RS_BlendEnable = 12,
    RS_FogEnable = 13,
    RS_FogColour = 15,
    RS_FogTableMode = 16,
    RS_FogStart = 17,
    RS_FogEnd = 18,
    RS_Lighting = 21,
    RS_ColourWriteEnable = 24,
    RS_StencilEnable = 25,
    RS_StencilFail = 26,
    RS_StencilZFail = 27,
    RS_StencilPass = 28,
    RS_StencilFunc = 29,
    RS_StencilRef = 30,
    RS_StencilReadMask = 31,
    RS_StencilWriteMask = 32,
    RS_SeparateAlphaEnable = 33,
    RS_SrcBlendAlpha = 34,
    RS_DestBlendAlpha = 35,
};

enum SamplerStateId : int {
    SS_MagFilter = 0,
    SS_MinFilter = 1,
    SS_AddressU = 2,
    SS_AddressV = 3,
    SS_MipFilter = 4,
    SS_MinMip = 5,  // float bits
    SS_MaxMip = 6,  // float bits
    SS_MipBias = 7, // float bits
    SS_MaxAniso = 8,
    SS_MipEnable = 9,  // not forwarded: read when textures are bound
};

struct RenderStateSnapshot {
    uint32_t render[RenderState_Count];
    uint32_t sampler[SamplerState_Count];
};

struct RenderStateFog {
    bool enabled;
    uint32_t colour;  // 0xAABBGGRR with alpha 0xFF
    float start;
    float end;
};

struct RenderStateCache {
    uint32_t renderDirty[2];   // bit i: render state i differs from the value last sent
    uint32_t samplerDirty[3];  // bit (stage x 10 + id)
    RenderStateSnapshot sent;
    RenderStateSnapshot current;
    RenderStateSnapshot stack[RenderState_StackSize];
    int depth;

    // Flags of the convenience setters.
    uint8_t interpolation[SamplerState_Stages];
    uint8_t repeat[SamplerState_Stages];
    bool hidden;
    bool perspective;
    RenderStateFog fog;
};

// The one cache of the renderer.
extern RenderStateCache g_RenderStateCache;

// The names under which the GPU state built-ins address states; sampler
// names carry the stage number appended ("magfilter0" .. "magfilter7").
struct RenderStateKey {
    const char* name;
    int id;
    bool sampler;
    bool isFloat;  // the value holds float bits
};
// Null when the name names no state. Sampler names without a stage number
// or with one outside 0..7 name nothing; `stage` receives the stage.
const RenderStateKey* RenderState_FindKey(const char* name, int* stage);
// Every named state, render states first, in id order.
const RenderStateKey* RenderState_Keys(int* count);

void RenderState_Init();
// True while any render or sampler value waits to be sent: a batch must not
// be extended then.
bool RenderState_AnyDirty();

void RenderState_Set(int id, uint32_t value);
void SamplerState_Set(int stage, int id, uint32_t value);
uint32_t RenderState_Get(int id);
uint32_t SamplerState_Get(int stage, int id);
uint32_t SamplerState_GetSent(int stage, int id);
void RenderState_SetFloat(int id, float value);
void SamplerState_SetFloat(int stage, int id, float value);

// Sends every dirty value to the device state manager, render states first
// (in id order), then sampler states; called at the end of every flush.
void RenderState_Apply();
// Marks every render state and stage 0's sampler states dirty and applies.
void RenderState_ForceApply();

// The GPU state stack of `gpu_push_state` and `gpu_pop_state`.
void RenderState_Push();
void RenderState_Pop();

// Convenience setters of the drawing built-ins.
void RenderState_SetBlendMode(int mode);
void RenderState_SetBlendModeExt(uint32_t source, uint32_t destination);
void RenderState_SetAlphaTest(bool on);
void RenderState_SetAlphaRef(uint32_t value);
bool RenderState_GetAlphaTest();
uint32_t RenderState_GetAlphaRef();
void RenderState_SetColourWrite(bool r, bool g, bool b, bool a);
void RenderState_SetCulling(bool on);
void RenderState_SetShading(bool smooth);
void RenderState_SetZWrite(bool on);
void RenderState_SetHidden(bool on);
void RenderState_SetPerspective(bool on);
void RenderState_SetLighting(bool on);
// Of start and end only the low 16 bits count, as a signed number.
void RenderState_SetFog(bool on, uint32_t colour, int32_t start, int32_t end);
void RenderState_SetInterpolation(bool on);
void RenderState_SetInterpolationExt(int stage, bool on);
void RenderState_SetRepeat(bool on);
void RenderState_SetRepeatExt(int stage, bool on);
bool RenderState_GetInterpolation();
bool RenderState_GetRepeat();
// `texture_set_blending`: submits the pending batch.
void Graphics_Flush();

// Puts the device and the cache back to the engine's drawing defaults
// (display start and reset); nothing without a device.
void Graphics_ResetRenderState();
