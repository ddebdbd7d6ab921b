#pragma once
// The device state manager on OpenGL: keeps its own copy of the values that
// the render-state cache forwards, a dirty bit per piece of device state,
// and sends only what changed just before each draw. The four blocks of
// constants that feed the built-in shaders (matrices, fog, lights, pixel
// constants) are uniform buffers bound at fixed binding points.

#include <cstdint>

struct Matrix4x4;

enum StateManagerDirty : uint32_t {
    SMDirty_Matrices = 0x1,
    SMDirty_Blend = 0x2,
    SMDirty_DepthStencil = 0x4,
    SMDirty_Rasterizer = 0x8,
    SMDirty_SamplerStage0 = 0x10,  // << stage
    SMDirty_Samplers = 0xFF0,
    SMDirty_PixelConstants = 0x1000,
    SMDirty_Fog = 0x2000,
    SMDirty_Lights = 0x4000,
    SMDirty_AllButMatricesAndLights = 0x3FFE,
    SMDirty_UserShaderDraw = 0x7001,
};

// Binding points of the built-in uniform blocks.
enum StateManagerBlock : uint32_t {
    SMBlock_Matrices = 0,
    SMBlock_Fog = 1,
    SMBlock_Lights = 2,
    SMBlock_Pixel = 3,
    SMBlock_Count = 4,
};

inline constexpr int StateManager_Stages = 8;
inline constexpr int StateManager_SamplerValues = 9;
inline constexpr int StateManager_Lights = 8;

struct StateManagerValues {
    bool blendEnable;
    uint32_t srcColour, destColour, srcAlpha, destAlpha;
    uint32_t colourWrite;
    bool depthTest, depthWrite;
    uint32_t depthFunc;
    bool stencilEnable;
    uint32_t stencilRef, stencilReadMask, stencilWriteMask, stencilFunc;
    uint32_t stencilFail, stencilZFail, stencilPass;
    uint32_t fillMode, cullMode;
    uint32_t sampler[StateManager_Stages][StateManager_SamplerValues];
    bool alphaTest;
    uint32_t alphaRef;
    bool pixelFog;
    uint32_t fogColour;
    bool lighting;
    bool vertexFog;
    float fogStart, fogEnd;
    // Ambient colour, then for each light: enabled, point (else directional),
    // position or direction (w of a point light is its range), colour.
    float ambient[4];
    struct Light {
        bool enabled, point;
        float position[4];
        float colour[4];
    } lights[StateManager_Lights];
};

// Clip-space fix-up applied when a projection or world-view-projection
// matrix is uploaded: depth 0..1 becomes GL's -1..1 (z' = 2z - w) and, while
// drawing into framebuffer objects, y is flipped so that row 0 of every
// render target is the top of the picture.
void GL_FixClipMatrix(Matrix4x4& out, const Matrix4x4& in, bool flipY);

// The five stored matrices in the order a shader's `kw_Matrices` receives
// them (view, projection, world, world x view, world x view x projection),
// with the fix-up applied to the projection and the full product.
void GL_MatricesForUpload(Matrix4x4 out[5], bool flipY);

// Blend factor and comparison translations of the cache's numbering.
uint32_t GL_BlendFactor(uint32_t value);
uint32_t GL_AlphaBlendFactor(uint32_t value);
uint32_t GL_Comparison(uint32_t value);
uint32_t GL_StencilOp(uint32_t value);

class GLStateManager {
public:
    GLStateManager();
    ~GLStateManager();
    GLStateManager(const GLStateManager&) = delete;
    GLStateManager& operator=(const GLStateManager&) = delete;

    void SetRenderState(int id, uint32_t value, bool newObjectModel);
    void SetSamplerState(int stage, int id, uint32_t value);
    // A texture was bound on (or taken off) a stage: sampler values set
    // while the stage was empty are sent with the next draw.
    void SetTextureBound(int stage, bool bound);
    void SetDefaults();
    void MarkDirty(uint32_t bits) { m_dirty |= bits; }
    uint32_t Dirty() const { return m_dirty; }

    void SetAmbient(const float colour[4]);
    void SetLight(int index, bool enabled, bool point, const float position[4], const float colour[4]);

    // The values as a whole, around the engine's own full-target draws;
    // restoring marks all state dirty except matrices and lights.
    void Save();
    void Restore();
    StateManagerValues& Values() { return m_values; }
    const StateManagerValues& Values() const { return m_values; }

    // Sends dirty state before a draw. With `uploadConstants` (a built-in
    // shader draws) the dirty uniform blocks are written and bound.
    void Apply(bool uploadConstants, bool flipY);
    // Re-sends the write masks the values hold (after a clear changed them).
    void RestoreWriteMasks();
    // Releases the device objects; they are made again on the next apply.
    void Release();

    // Device calls made by `Apply` (tests read it).
    uint64_t StateCalls() const { return m_stateCalls; }
    uint64_t ConstantUploads() const { return m_constantUploads; }

private:
    void UploadConstants(bool flipY);
    void ApplyBlend();
    void ApplyDepthStencil();
    void ApplyRasterizer();
    void ApplySampler(int stage);
    void EnsureObjects();

    StateManagerValues m_values{};
    StateManagerValues m_saved{};
    uint32_t m_dirty = 0xFFFFFFFFu;
    uint32_t m_samplerPending = 0;  // stages whose values changed while empty
    uint8_t m_textureBound[StateManager_Stages]{};
    uint32_t m_buffers[SMBlock_Count]{};
    uint32_t m_samplers[StateManager_Stages]{};
    bool m_anisotropy = false;
    uint64_t m_stateCalls = 0;
    uint64_t m_constantUploads = 0;
};
