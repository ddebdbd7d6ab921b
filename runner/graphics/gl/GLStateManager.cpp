/*
 * Holds the renderer's state values and records in the m_dirty bits which groups have changed. It
 * turns them into GL calls only when Apply runs. Setters write m_values and set their group's bit.
 * Apply creates the uniform buffers and sampler objects when first needed, uploads the changed
 * constant blocks in the built-in shaders' layouts, and reissues blend, depth-stencil, rasterizer
 * and sampler state. The helper functions translate the renderer's numeric codes into GL enums and
 * adjust matrices to GL's clip space. Release drops the GL objects and marks everything dirty.
 */
#include "runner/graphics/gl/GLStateManager.h"

#include "runner/graphics/RenderState.h"
#include "runner/graphics/Transform.h"
#include "runner/graphics/gl/GLCheck.h"

#include <epoxy/gl.h>

#include <cfloat>
#include <cstring>

namespace {

// Sizes of the uniform blocks, as the built-in shaders declare them (std140).
constexpr GLsizeiptr kBlockSize[SMBlock_Count] = {192, 16, 528, 32};

// Float states arrive as their 32-bit patterns, and memcpy reinterprets the bits.
float BitsToFloat(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// For example, shift 8 of 0x00FF00 gives 255 / 255 = 1.0.
float ColourChannel(uint32_t colour, int shift) { return static_cast<float>((colour >> shift) & 0xFF) / 255.0f; }

// Mirrors MaterialConstantBuffer under std140: four 4-byte scalars, 16 bytes in all.
struct FogBlock {
    int32_t lightingEnable, fogEnable;
    float fogStart, rcpFogRange;
};

// Mirrors PixelConstantBuffer; the padding brings it up to the 32 bytes of kBlockSize.
struct PixelBlock {
    int32_t fogEnable;
    float fogColour[3];
    int32_t alphaTestEnable;
    float alphaRef;
    int32_t pad[2];
};

// The 528 bytes are 16 of ambient plus two arrays of StateManager_Lights × 32 bytes, which holds
// for 8 lights. Each 8-float row is the shader's pair of vec4: position or direction, then colour.
struct LightBlock {
    float ambient[4];
    float directional[StateManager_Lights][8];
    float point[StateManager_Lights][8];
};

static_assert(sizeof(FogBlock) == 16 && sizeof(PixelBlock) == 32 && sizeof(LightBlock) == 528);

void FillLightEntry(float out[8], const StateManagerValues::Light* light)
{
    // An unused slot gets zero colour, so it adds nothing to the shader's sum whether it is read
    // as a directional or a point light.
    static const float kUnused[8] = {0, 1, 0, 1, 0, 0, 0, 0};
    if (light == nullptr) {
        std::memcpy(out, kUnused, sizeof kUnused);
        return;
    }
    std::memcpy(out, light->position, 4 * sizeof(float));
    std::memcpy(out + 4, light->colour, 4 * sizeof(float));
}

}  // namespace

// Each row's third element becomes 2z − w, so clip depth z/w in 0..1 maps to GL's −1..1 (0 → −1, 1
// → 1). flipY negates each row's second element, which negates clip y.
void GL_FixClipMatrix(Matrix4x4& out, const Matrix4x4& in, bool flipY)
{
    out = in;
    for (int row = 0; row < 4; ++row) {
        float* r = out.m + row * 4;
        if (flipY)
            r[1] = -r[1];
        r[2] = 2.0f * in.m[row * 4 + 2] - in.m[row * 4 + 3];
    }
}

void GL_MatricesForUpload(Matrix4x4 out[5], bool flipY)
{
    // Every matrix is copied, but only the projection and world-view-projection matrices get the
    // clip fix.
    for (int i = 0; i < GraphicsMatrix_Count; ++i)
        out[i] = GraphicsMatrices[i];
    GL_FixClipMatrix(out[GraphicsMatrix_Projection], GraphicsMatrices[GraphicsMatrix_Projection], flipY);
    GL_FixClipMatrix(out[GraphicsMatrix_WorldViewProjection], GraphicsMatrices[GraphicsMatrix_WorldViewProjection],
                     flipY);
}

uint32_t GL_BlendFactor(uint32_t value)
{
    static const GLenum kFactors[16] = {
        GL_ZERO, GL_ZERO, GL_ONE, GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA,
        GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_DST_COLOR, GL_ONE_MINUS_DST_COLOR, GL_SRC_ALPHA_SATURATE,
        GL_ZERO, GL_ZERO, GL_CONSTANT_COLOR, GL_ONE_MINUS_CONSTANT_COLOR};
    // Codes of 16 and above give GL_ZERO, as do the table's GL_ZERO entries.
    return value < 16 ? kFactors[value] : GL_ZERO;
}

uint32_t GL_AlphaBlendFactor(uint32_t value)
{
    // Colour factors name the matching alpha factor for the alpha channel.
    static const GLenum kFactors[16] = {
        GL_ZERO, GL_ZERO, GL_ONE, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA,
        GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_SRC_ALPHA_SATURATE,
        GL_ZERO, GL_ZERO, GL_CONSTANT_COLOR, GL_ONE_MINUS_CONSTANT_COLOR};
    return value < 16 ? kFactors[value] : GL_ZERO;
}

uint32_t GL_Comparison(uint32_t value)
{
    static const GLenum kFunctions[8] = {GL_NEVER,   GL_LESS,     GL_EQUAL,  GL_LEQUAL,
                                         GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    // Codes start at 1, so 4 gives GL_LEQUAL and 8 gives GL_ALWAYS. Code 0, or anything above 8,
    // falls back to GL_ALWAYS.
    return value >= 1 && value <= 8 ? kFunctions[value - 1] : GL_ALWAYS;
}

uint32_t GL_StencilOp(uint32_t value)
{
    static const GLenum kOps[8] = {GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
    // Also starts at 1: code 1 is GL_KEEP, and out-of-range codes also give GL_KEEP.
    return value >= 1 && value <= 8 ? kOps[value - 1] : GL_KEEP;
}

GLStateManager::GLStateManager()
{
    for (auto& stage : m_values.sampler) {
        stage[SS_MagFilter] = 1;
        stage[SS_MinFilter] = 1;
        stage[SS_MipFilter] = 1;
        stage[SS_MaxMip] = 0x41800000;  // 16.0
        stage[SS_MaxAniso] = 16;
    }
    // 15 sets all four bits of the colour mask. Through the translators, stencil function 8 gives
    // GL_ALWAYS, stencil operations 1 give GL_KEEP and depth function 4 gives GL_LEQUAL.
    m_values.colourWrite = 15;
    m_values.stencilReadMask = m_values.stencilWriteMask = 0xFFFFFFFFu;
    m_values.stencilFunc = 8;
    m_values.stencilFail = m_values.stencilZFail = m_values.stencilPass = 1;
    m_values.depthFunc = 4;
    m_values.depthWrite = true;
    m_values.fogEnd = 1.0f;
    SetDefaults();
    // All bits are set so the first Apply sends every group and uploads every block.
    m_dirty = 0xFFFFFFFFu;
    // ApplySampler sets anisotropy only when one of these extensions exists.
    m_anisotropy = epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") ||
                   epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic");
}

GLStateManager::~GLStateManager() { Release(); }

void GLStateManager::SetRenderState(int id, uint32_t value, bool newObjectModel)
{
    StateManagerValues& v = m_values;
    switch (id) {
    case RS_ZEnable:
        v.depthTest = value != 0;
        // Outside the new object model, turning depth testing on or off also switches depth
        // writes.
        if (!newObjectModel)
            v.depthWrite = value != 0;
        m_dirty |= SMDirty_DepthStencil;
        break;
    case RS_FillMode: v.fillMode = value; m_dirty |= SMDirty_Rasterizer; break;
    case RS_ZWriteEnable: v.depthWrite = value != 0; m_dirty |= SMDirty_DepthStencil; break;
    case RS_AlphaTestEnable: v.alphaTest = value != 0; m_dirty |= SMDirty_PixelConstants; break;
    case RS_SrcBlend: v.srcColour = value; m_dirty |= SMDirty_Blend; break;
    case RS_DestBlend: v.destColour = value; m_dirty |= SMDirty_Blend; break;
    case RS_CullMode: v.cullMode = value; m_dirty |= SMDirty_Rasterizer; break;
    case RS_ZFunc: v.depthFunc = value; m_dirty |= SMDirty_DepthStencil; break;
    case RS_AlphaRef: v.alphaRef = value; m_dirty |= SMDirty_PixelConstants; break;
    case RS_BlendEnable: v.blendEnable = value != 0; m_dirty |= SMDirty_Blend; break;
    case RS_FogEnable:
        // One state drives fog in both stages, so both the pixel block and the fog block need
        // uploading.
        v.pixelFog = v.vertexFog = value != 0;
        m_dirty |= SMDirty_PixelConstants | SMDirty_Fog;
        break;
    case RS_FogColour: v.fogColour = value; m_dirty |= SMDirty_PixelConstants; break;
    case RS_FogStart: v.fogStart = BitsToFloat(value); m_dirty |= SMDirty_Fog; break;
    case RS_FogEnd: v.fogEnd = BitsToFloat(value); m_dirty |= SMDirty_Fog; break;
    // The lighting flag lives in the fog block, which is why it sets the fog bit.
    case RS_Lighting: v.lighting = value != 0; m_dirty |= SMDirty_Fog; break;
    case RS_ColourWriteEnable: v.colourWrite = value; m_dirty |= SMDirty_Blend; break;
    case RS_StencilEnable: v.stencilEnable = value != 0; m_dirty |= SMDirty_DepthStencil; break;
    case RS_StencilFail: v.stencilFail = value; m_dirty |= SMDirty_DepthStencil; break;
    case RS_StencilZFail: v.stencilZFail = value; m_dirty |= SMDirty_DepthStencil; break;
    case RS_StencilPass: v.stencilPass = value; m_dirty |= SMDirty_DepthStencil; break;
    case RS_StencilFunc: v.stencilFunc = value; m_dirty |= SMDirty_DepthStencil; break;
    case RS_StencilRef: v.stencilRef = value; m_dirty |= SMDirty_DepthStencil; break;
    case RS_StencilReadMask: v.stencilReadMask = value; m_dirty |= SMDirty_DepthStencil; break;
    case RS_StencilWriteMask: v.stencilWriteMask = value; m_dirty |= SMDirty_DepthStencil; break;
    case RS_SrcBlendAlpha: v.srcAlpha = value; m_dirty |= SMDirty_Blend; break;
    case RS_DestBlendAlpha: v.destAlpha = value; m_dirty |= SMDirty_Blend; break;
    default: break;
    }
}

void GLStateManager::SetSamplerState(int stage, int id, uint32_t value)
{
    if (stage < 0 || stage >= StateManager_Stages || id < 0 || id >= StateManager_SamplerValues)
        return;
    // If no texture is bound at the stage, the change is kept pending, and SetTextureBound marks
    // it dirty once a texture is bound.
    m_values.sampler[stage][id] = value;
    if (m_textureBound[stage])
        m_dirty |= SMDirty_SamplerStage0 << stage;
    else
        m_samplerPending |= 1u << stage;
}

void GLStateManager::SetTextureBound(int stage, bool bound)
{
    if (stage < 0 || stage >= StateManager_Stages)
        return;
    m_textureBound[stage] = bound ? 1 : 0;
    if (bound && (m_samplerPending & (1u << stage))) {
        m_samplerPending &= ~(1u << stage);
        m_dirty |= SMDirty_SamplerStage0 << stage;
    }
}

void GLStateManager::SetDefaults()
{
    StateManagerValues& v = m_values;
    v.blendEnable = false;
    // Through GL_BlendFactor, codes 2 and 1 give GL_ONE and GL_ZERO, so drawing looks the same
    // with blending on or off. Fill mode 3 draws solid, and cull mode 0 disables culling.
    v.srcColour = v.srcAlpha = 2;
    v.destColour = v.destAlpha = 1;
    v.depthTest = true;
    v.fillMode = 3;
    v.cullMode = 0;
    v.lighting = true;
    m_dirty |= SMDirty_AllButMatricesAndLights;
}

void GLStateManager::SetAmbient(const float colour[4])
{
    std::memcpy(m_values.ambient, colour, sizeof m_values.ambient);
    m_dirty |= SMDirty_Lights;
}

void GLStateManager::SetLight(int index, bool enabled, bool point, const float position[4], const float colour[4])
{
    if (index < 0 || index >= StateManager_Lights)
        return;
    StateManagerValues::Light& light = m_values.lights[index];
    light.enabled = enabled;
    light.point = point;
    std::memcpy(light.position, position, sizeof light.position);
    std::memcpy(light.colour, colour, sizeof light.colour);
    m_dirty |= SMDirty_Lights;
}

// There is only one saved copy, so a second Save overwrites the first.
void GLStateManager::Save() { m_saved = m_values; }

void GLStateManager::Restore()
{
    m_values = m_saved;
    m_dirty |= SMDirty_AllButMatricesAndLights;
}

void GLStateManager::EnsureObjects()
{
    // A zero first handle marks the whole set as not yet created. Each buffer gets its block's
    // size and is bound at the binding point equal to its block index, where Link tied the shader
    // blocks.
    if (m_buffers[0] == 0) {
        GL_CHECK(glGenBuffers(SMBlock_Count, m_buffers));
        for (uint32_t block = 0; block < SMBlock_Count; ++block) {
            glBindBuffer(GL_UNIFORM_BUFFER, m_buffers[block]);
            GL_CHECK(glBufferData(GL_UNIFORM_BUFFER, kBlockSize[block], nullptr, GL_DYNAMIC_DRAW));
            glBindBufferBase(GL_UNIFORM_BUFFER, block, m_buffers[block]);
        }
    }
    if (m_samplers[0] == 0)
        GL_CHECK(glGenSamplers(StateManager_Stages, m_samplers));
}

void GLStateManager::UploadConstants(bool flipY)
{
    const StateManagerValues& v = m_values;
    // Uploads a block only when its bit is set, then clears that bit. The base binding is set
    // again on every upload.
    auto upload = [&](uint32_t bit, uint32_t block, const void* data) {
        if (!(m_dirty & bit))
            return;
        glBindBuffer(GL_UNIFORM_BUFFER, m_buffers[block]);
        GL_CHECK(glBufferSubData(GL_UNIFORM_BUFFER, 0, kBlockSize[block], data));
        glBindBufferBase(GL_UNIFORM_BUFFER, block, m_buffers[block]);
        m_dirty &= ~bit;
        ++m_constantUploads;
    };

    // The order world, world-view, world-view-projection matches the block's three mat4 (3 × 64 =
    // 192 bytes). Only the last one gets the clip fix.
    Matrix4x4 matrices[3] = {GraphicsMatrices[GraphicsMatrix_World], GraphicsMatrices[GraphicsMatrix_WorldView], {}};
    GL_FixClipMatrix(matrices[2], GraphicsMatrices[GraphicsMatrix_WorldViewProjection], flipY);
    upload(SMDirty_Matrices, SMBlock_Matrices, matrices);

    // rcpFogRange is 1 / (end − start), so start 10 and end 30 give 0.05. When end is not above
    // start, it is 1, so a zero range never divides by zero.
    const FogBlock fog{v.lighting ? 1 : 0, v.vertexFog ? 1 : 0, v.fogStart,
                       v.fogEnd > v.fogStart ? 1.0f / (v.fogEnd - v.fogStart) : 1.0f};
    upload(SMDirty_Fog, SMBlock_Fog, &fog);

    LightBlock lights{};
    std::memcpy(lights.ambient, v.ambient, sizeof lights.ambient);
    for (int i = 0; i < StateManager_Lights; ++i) {
        const StateManagerValues::Light& light = v.lights[i];
        // An enabled light fills the entry of its own kind, and the other kind's entry gets the
        // unused values. A disabled light gets the unused values in both.
        FillLightEntry(lights.directional[i], light.enabled && !light.point ? &light : nullptr);
        FillLightEntry(lights.point[i], light.enabled && light.point ? &light : nullptr);
    }
    upload(SMDirty_Lights, SMBlock_Lights, &lights);

    // The fog colour's low byte is red, then green, then blue. alphaRef keeps only its low byte,
    // so 128 gives about 0.502.
    const PixelBlock pixel{v.pixelFog ? 1 : 0,
                           {ColourChannel(v.fogColour, 0), ColourChannel(v.fogColour, 8), ColourChannel(v.fogColour, 16)},
                           v.alphaTest ? 1 : 0,
                           static_cast<float>(v.alphaRef & 0xFF) / 255.0f,
                           {0, 0}};
    upload(SMDirty_PixelConstants, SMBlock_Pixel, &pixel);
}

void GLStateManager::ApplyBlend()
{
    const StateManagerValues& v = m_values;
    if (v.blendEnable)
        glEnable(GL_BLEND);
    else
        glDisable(GL_BLEND);
    glBlendFuncSeparate(GL_BlendFactor(v.srcColour), GL_BlendFactor(v.destColour), GL_AlphaBlendFactor(v.srcAlpha),
                        GL_AlphaBlendFactor(v.destAlpha));
    glBlendEquation(GL_FUNC_ADD);
    glBlendColor(0, 0, 0, 0);
    // Colour writes belong to the blend group, so the write masks are reset whenever blend state
    // changes.
    RestoreWriteMasks();
    ++m_stateCalls;
}

void GLStateManager::RestoreWriteMasks()
{
    const StateManagerValues& v = m_values;
    const uint32_t w = v.colourWrite;
    glColorMask((w & 1) != 0, (w & 2) != 0, (w & 4) != 0, (w & 8) != 0);
    glDepthMask(v.depthWrite ? GL_TRUE : GL_FALSE);
    // Only the low 8 bits of the write mask are passed on.
    glStencilMask(v.stencilWriteMask & 0xFF);
}

void GLStateManager::ApplyDepthStencil()
{
    const StateManagerValues& v = m_values;
    if (v.depthTest)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
    glDepthMask(v.depthWrite ? GL_TRUE : GL_FALSE);
    glDepthFunc(GL_Comparison(v.depthFunc));
    if (v.stencilEnable)
        glEnable(GL_STENCIL_TEST);
    else
        glDisable(GL_STENCIL_TEST);
    glStencilFunc(GL_Comparison(v.stencilFunc), static_cast<GLint>(v.stencilRef), v.stencilReadMask & 0xFF);
    glStencilOp(GL_StencilOp(v.stencilFail), GL_StencilOp(v.stencilZFail), GL_StencilOp(v.stencilPass));
    glStencilMask(v.stencilWriteMask & 0xFF);
    ++m_stateCalls;
}

void GLStateManager::ApplyRasterizer()
{
    const StateManagerValues& v = m_values;
    // Fill modes 1 and 2 draw lines; every other mode draws solid.
    glPolygonMode(GL_FRONT_AND_BACK, v.fillMode == 1 || v.fillMode == 2 ? GL_LINE : GL_FILL);
    // Front faces are those turning clockwise on the y-down picture; with
    // the y flip into framebuffer objects GL sees them counter-clockwise.
    glFrontFace(GL_CCW);
    // Cull mode 1 culls front faces, 2 culls back faces, and any other value culls none.
    if (v.cullMode == 1 || v.cullMode == 2) {
        glEnable(GL_CULL_FACE);
        glCullFace(v.cullMode == 1 ? GL_FRONT : GL_BACK);
    } else {
        glDisable(GL_CULL_FACE);
    }
    // Scissoring is left on, so drawing is clipped to whatever scissor box is current.
    glEnable(GL_SCISSOR_TEST);
    ++m_stateCalls;
}

void GLStateManager::ApplySampler(int stage)
{
    const uint32_t* s = m_values.sampler[stage];
    const GLuint sampler = m_samplers[stage];
    // Mip filter 2 selects anisotropic filtering, which forces linear filtering at every stage.
    const bool anisotropic = s[SS_MipFilter] == 2;
    const bool magLinear = anisotropic || s[SS_MagFilter] == 1;
    const bool minLinear = anisotropic || s[SS_MinFilter] == 1;
    const bool mipLinear = anisotropic || s[SS_MipFilter] == 1;
    // Indexed as [min linear][mip linear]: min 1 with mip 0 gives GL_LINEAR_MIPMAP_NEAREST.
    static const GLenum kMin[2][2] = {{GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST_MIPMAP_LINEAR},
                                      {GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_LINEAR}};
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, magLinear ? GL_LINEAR : GL_NEAREST);
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, kMin[minLinear][mipLinear]);
    // Any nonzero address code clamps; zero repeats.
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, s[SS_AddressU] ? GL_CLAMP_TO_EDGE : GL_REPEAT);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, s[SS_AddressV] ? GL_CLAMP_TO_EDGE : GL_REPEAT);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
    glSamplerParameterf(sampler, GL_TEXTURE_MIN_LOD, BitsToFloat(s[SS_MinMip]));
    glSamplerParameterf(sampler, GL_TEXTURE_MAX_LOD, BitsToFloat(s[SS_MaxMip]));
    glSamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, BitsToFloat(s[SS_MipBias]));
    if (m_anisotropy)
        glSamplerParameterf(sampler, GL_TEXTURE_MAX_ANISOTROPY_EXT,
                            anisotropic ? static_cast<float>(s[SS_MaxAniso] < 1 ? 1 : s[SS_MaxAniso]) : 1.0f);
    // A sampler object bound to the unit overrides the bound texture's own sampling parameters.
    glBindSampler(static_cast<GLuint>(stage), sampler);
    ++m_stateCalls;
}

void GLStateManager::Apply(bool uploadConstants, bool flipY)
{
    // If nothing has changed, Apply makes no GL calls at all, not even to create objects.
    if (m_dirty == 0)
        return;
    EnsureObjects();
    // When constants are not uploaded, their bits stay set, so a later Apply that uploads still
    // sends them.
    if (uploadConstants)
        UploadConstants(flipY);
    if (m_dirty & SMDirty_Blend)
        ApplyBlend();
    if (m_dirty & SMDirty_DepthStencil)
        ApplyDepthStencil();
    if (m_dirty & SMDirty_Rasterizer)
        ApplyRasterizer();
    for (int stage = 0; stage < StateManager_Stages; ++stage)
        if (m_dirty & (SMDirty_SamplerStage0 << stage))
            ApplySampler(stage);
    // The constant bits are cleared by the uploads themselves; the other groups are cleared here
    // once applied.
    m_dirty &= ~(SMDirty_Blend | SMDirty_DepthStencil | SMDirty_Rasterizer | SMDirty_Samplers);
    Display_CheckGL("StateManager_Apply", __FILE__, __LINE__);
}

void GLStateManager::Release()
{
    if (m_buffers[0] != 0)
        glDeleteBuffers(SMBlock_Count, m_buffers);
    if (m_samplers[0] != 0)
        glDeleteSamplers(StateManager_Stages, m_samplers);
    // Zeroing the handles lets EnsureObjects create them again. Setting every bit makes the next
    // Apply restore every group and block.
    std::memset(m_buffers, 0, sizeof m_buffers);
    std::memset(m_samplers, 0, sizeof m_samplers);
    m_dirty = 0xFFFFFFFFu;
}
