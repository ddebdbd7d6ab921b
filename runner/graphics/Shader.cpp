/*
 * Owns the game's shader records and the device programs built from them, and tracks which shader
 * drawing should use. `Shader_Set` and `Shader_Reset` only change `g_pending`; when it differs
 * from `g_active`, `g_changed` is raised. The batcher's flush then calls `Shader_SelectPending`,
 * which makes the pending shader active and selects its program on the device, so batched geometry
 * is always drawn under the shader it was batched with. The uniform setters write into the active
 * program's values.
 */
#include "runner/graphics/Shader.h"

#include "runner/core/Console.h"
#include "runner/core/Error.h"
#include "runner/graphics/Batcher.h"
#include "runner/graphics/Device.h"
#include "runner/graphics/ShaderProgram.h"

#include <cstring>
#include <memory>

namespace {

// Records are indexed by their place in the loaded sources. A record's `program` field indexes
// `g_programs`, which holds entries only for records that compiled.
std::vector<std::unique_ptr<GraphicsShader>> g_shaders;
std::vector<std::unique_ptr<ShaderProgram>> g_programs;
GraphicsShader* g_pending = nullptr;
// `g_pending` is the shader the next drawing uses; `g_active` is the one selected on the device.
// `g_changed` is true while they differ and the switch is unapplied.
GraphicsShader* g_active = nullptr;
bool g_changed = false;
// Non-null only while `Shader_SelectPending` reports a failed shader's error.
const GraphicsShader* g_reporting = nullptr;

// Same order as `ShaderStandardUniform`: `Compile` stores the lookup of name i in `standard[i]`.
const char* const kStandardNames[ShaderUniform_StandardCount] = {
    "kw_Matrices",      "kw_Lights_Direction", "kw_Lights_PosRange",
    "kw_Lights_Colour", "kw_AmbientColour",    "kw_LightingEnabled",
};

// Clearing `program` to -1 makes `Shader_Program` return null, so the built-in shaders draw while
// this record is active.
void Fail(GraphicsShader& shader, const std::string& text, int32_t stage)
{
    shader.hasError = true;
    shader.error = text;
    shader.errorStage = stage;
    shader.program = -1;
}

bool Compile(GraphicsShader& shader)
{
    const ShaderSource& s = shader.source;
    // With both sources null no error is set; `Shader_Load` then gives the record the generic
    // "Invalid shader" error.
    if (s.vertex == nullptr || s.fragment == nullptr) {
        if (s.vertex != nullptr)
            Fail(shader, s.vertex, 0);
        else if (s.fragment != nullptr)
            Fail(shader, s.fragment, 1);
        return false;
    }
    IGraphicsDevice* device = Graphics_Device();
    auto program = std::make_unique<ShaderProgram>();
    program->type = static_cast<int32_t>(s.type);
    if (device == nullptr) {
        Fail(shader, "No graphics device to compile the shader", 0);
        return false;
    }
    if (!device->Program_Create(*program, s.vertex, s.fragment)) {
        const int32_t stage = program->logStage;
        // An empty device log is replaced by a fixed message for the stage that failed.
        Fail(shader, !program->log.empty() ? program->log
                   : stage == 0            ? "Vertex shader not compatible with this device"
                                           : "Pixel shader not compatible with this device",
             stage);
        return false;
    }
    shader.baseTexture = ShaderProgram_FindSampler(*program, "kw_BaseTexture");
    for (int i = 0; i < ShaderUniform_StandardCount; ++i)
        shader.standard[i] = ShaderProgram_FindUniform(*program, kStandardNames[i]);
    // The index is the table size taken before the push, i.e. the new program's slot.
    shader.program = static_cast<int32_t>(g_programs.size());
    g_programs.push_back(std::move(program));
    return true;
}

ShaderProgram* ActiveProgram()
{
    return g_active != nullptr ? Shader_Program(g_active) : nullptr;
}

bool SetBytes(int32_t uniform, const void* bytes, uint32_t count)
{
    ShaderProgram* program = ActiveProgram();
    if (uniform < 0 || program == nullptr || static_cast<size_t>(uniform) >= program->uniforms.size())
        return false;
    return ShaderProgram_SetUniform(*program, uniform, bytes, count);
}

}  // namespace

void Shader_FreeAll()
{
    // A flush comes before deselecting, so drawing batched under a user shader is drawn with it
    // first.
    if (g_active != nullptr || g_pending != nullptr) {
        VertexBatchFlush();
        if (IGraphicsDevice* device = Graphics_Device())
            device->Program_Select(nullptr);
    }
    g_pending = g_active = nullptr;
    g_changed = false;
    if (IGraphicsDevice* device = Graphics_Device())
        for (auto& program : g_programs)
            device->Program_Release(*program);
    g_programs.clear();
    // Records go with the programs, since their program indices would otherwise point into an
    // emptied table.
    g_shaders.clear();
}

void Shader_Load(std::vector<ShaderSource> sources)
{
    // Every record is pushed even when compiling fails, so index i is always the i-th source.
    Shader_FreeAll();
    for (ShaderSource& source : sources) {
        auto shader = std::make_unique<GraphicsShader>();
        shader->index = static_cast<int32_t>(g_shaders.size());
        shader->source = std::move(source);
        if (!Compile(*shader) && !shader->hasError) {
            MainConsole->Output("Invalid shader (is it marked as incompatible type for this target?) \"%s\":\n",
                                shader->source.name.c_str());
            Fail(*shader, "Invalid shader", 0);
        }
        g_shaders.push_back(std::move(shader));
    }
}

int32_t Shader_Count() { return static_cast<int32_t>(g_shaders.size()); }

GraphicsShader* Shader_Get(int32_t index)
{
    if (index < 0 || index >= Shader_Count())
        return nullptr;
    return g_shaders[static_cast<size_t>(index)].get();
}

bool Shader_Exists(int32_t index) { return Shader_Get(index) != nullptr; }

int32_t Shader_FindByName(const char* name)
{
    if (name == nullptr)
        return -1;
    // The first record with the name wins when names repeat; a null name gives -1.
    for (const auto& shader : g_shaders)
        if (shader->source.name == name)
            return shader->index;
    return -1;
}

ShaderProgram* Shader_Program(const GraphicsShader* shader)
{
    if (shader == nullptr || shader->program < 0 || static_cast<size_t>(shader->program) >= g_programs.size())
        return nullptr;
    return g_programs[static_cast<size_t>(shader->program)].get();
}

void Shader_Set(int32_t index)
{
    // Index -1 keeps `shader` null, which selects the built-in shaders.
    GraphicsShader* shader = nullptr;
    if (index != -1) {
        shader = Shader_Get(index);
        if (shader == nullptr) {
            Error_Show("Illegal shader handle", false);
            return;
        }
    }
    g_pending = shader;
    g_changed = g_pending != g_active;
    // The shader in use set again after a reset with nothing drawn between
    // keeps the batch: objects that each set, draw and reset the same
    // shader then draw together.
    if (g_changed)
        Shader_Apply();
}

void Shader_Reset()
{
    // Put off to the next drawing (the batch's next flush), so that the
    // same shader set again first costs nothing.
    g_pending = nullptr;
    g_changed = g_active != nullptr;
}

// Sets the pending shader directly, without a range check or a flush.
void Shader_SetPending(GraphicsShader* shader)
{
    g_pending = shader;
    g_changed = g_pending != g_active;
}

void Shader_Apply()
{
    // The flush draws what was batched under the old shader and then
    // selects the new one.
    VertexBatchFlush();
}

bool Shader_SwitchPending() { return g_changed; }

void Shader_SelectPending()
{
    if (!g_changed)
        return;
    g_active = g_pending;
    g_changed = false;
    // The error is reported each time a failed shader becomes active. Its program is null, so the
    // device gets null and the built-ins draw.
    if (g_active != nullptr && g_active->hasError) {
        g_reporting = g_active;
        Error_Show(g_active->error.c_str(), false);
        g_reporting = nullptr;
    }
    if (IGraphicsDevice* device = Graphics_Device())
        device->Program_Select(ActiveProgram());
}

void Shader_ApplyPending()
{
    if (g_changed)
        Shader_Apply();
}

// These three report the pending shader, which can differ from the one the device has selected.
int32_t Shader_Current() { return g_pending != nullptr ? g_pending->index : -1; }

GraphicsShader* Shader_Active() { return g_pending; }

bool Shader_IsUserShaderActive() { return g_pending != nullptr; }

const char* Shader_FailedName() { return g_reporting != nullptr ? g_reporting->source.name.c_str() : nullptr; }

bool Shader_FailedIsFragment() { return g_reporting != nullptr && g_reporting->errorStage == 1; }

bool Shader_SetUniformF(int32_t uniform, int32_t count, const float values[4])
{
    float four[4] = {};
    // The count is clamped to 1..4 and unused lanes stay zero. Count 2 copies two values and sends
    // 8 bytes; `values` must hold that many entries.
    const int32_t n = count < 1 ? 1 : (count > 4 ? 4 : count);
    std::memcpy(four, values, sizeof(float) * static_cast<size_t>(n));
    return SetBytes(uniform, four, static_cast<uint32_t>(n) * 4u);
}

bool Shader_SetUniformI(int32_t uniform, int32_t count, const int32_t values[4])
{
    int32_t four[4] = {};
    const int32_t n = count < 1 ? 1 : (count > 4 ? 4 : count);
    std::memcpy(four, values, sizeof(int32_t) * static_cast<size_t>(n));
    return SetBytes(uniform, four, static_cast<uint32_t>(n) * 4u);
}

bool Shader_SetUniformFloats(int32_t uniform, int32_t count, const float* values)
{
    // No clamp here: `count * 4` bytes are handed on, and array bounds are checked when the
    // uniform is set.
    return count > 0 && SetBytes(uniform, values, static_cast<uint32_t>(count) * 4u);
}

bool Shader_SetUniformInts(int32_t uniform, int32_t count, const int32_t* values)
{
    return count > 0 && SetBytes(uniform, values, static_cast<uint32_t>(count) * 4u);
}

bool Shader_SetUniformMatrices(int32_t uniform, int32_t matrices, const float* values)
{
    // 64 bytes per matrix: sixteen 4-byte floats.
    return matrices > 0 && SetBytes(uniform, values, static_cast<uint32_t>(matrices) * 64u);
}

bool Shader_UniformUnchanged(int32_t uniform, const void* bytes, uint32_t count)
{
    // While a switch is pending the bytes would go to a different program, so this is never
    // treated as unchanged.
    if (g_changed)
        return false;
    const ShaderProgram* program = ActiveProgram();
    return program != nullptr && ShaderProgram_HoldsUniform(*program, uniform, bytes, count);
}
