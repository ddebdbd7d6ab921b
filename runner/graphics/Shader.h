#pragma once
// The game's shaders: one record per SHDR entry, built into a program by
// the device when the data file is read; which shader scripts chose
// (pending) and which one draws (active); and the uniform setters that
// write the active program's values.
//
// Sources are GLSL 330 core. A record whose sources the device refused
// keeps the compiler's log as its error text and never draws: while it is
// active the built-in shaders draw, and each time it becomes active its
// error is reported again.

#include <cstdint>
#include <string>
#include <vector>

struct ShaderProgram;

// What the chunk reader found for one record.
struct ShaderSource {
    std::string name;
    uint32_t type = 0;  // the type word without bit 31
    uint32_t programOffsets[8]{};
    const char* vertex = nullptr;    // null when absent
    const char* fragment = nullptr;  // null when absent
    std::vector<std::string> attributes;
    uint32_t extensionVersion = 0;
    uint32_t extension[12]{};  // (offset, size) pairs, then two offsets
};

// The engine's standard uniforms, found once when the program is made.
enum ShaderStandardUniform : int {
    ShaderUniform_Matrices,
    ShaderUniform_LightsDirection,
    ShaderUniform_LightsPosRange,
    ShaderUniform_LightsColour,
    ShaderUniform_AmbientColour,
    ShaderUniform_LightingEnabled,
    ShaderUniform_StandardCount,
};

struct GraphicsShader {
    int32_t index = -1;
    ShaderSource source;
    bool hasError = false;
    std::string error;
    int32_t errorStage = 0;  // 0 vertex, 1 fragment
    int32_t program = -1;    // index in the program table; -1 none
    int32_t baseTexture = -1;
    int32_t standard[ShaderUniform_StandardCount] = {-1, -1, -1, -1, -1, -1};
};

// Frees the old records and programs, then makes and compiles one record
// per source; the index of a record is its place in `sources`.
void Shader_Load(std::vector<ShaderSource> sources);
void Shader_FreeAll();

int32_t Shader_Count();
GraphicsShader* Shader_Get(int32_t index);
bool Shader_Exists(int32_t index);
int32_t Shader_FindByName(const char* name);
ShaderProgram* Shader_Program(const GraphicsShader* shader);

// Selection. An index outside the table (other than -1) reports "Illegal
// shader handle" and changes nothing.
void Shader_Set(int32_t index);
void Shader_Reset();
void Shader_SetPending(GraphicsShader* shader);
// Flushes the batch, which then selects the pending shader.
void Shader_Apply();
// Applies a pending change (the uniform setters first do this).
void Shader_ApplyPending();
// A set or reset not yet applied: the batch may not grow past it.
bool Shader_SwitchPending();
// Selects the pending shader on the device; the batcher calls it once the
// batch drawn under the old one is flushed.
void Shader_SelectPending();
// True when the shader in use already holds these bytes in the uniform, so
// that writing them again needs no flush.
bool Shader_UniformUnchanged(int32_t uniform, const void* bytes, uint32_t count);
// Index of the pending shader, -1 for none.
int32_t Shader_Current();
// The shader the next drawing uses (set, or reset to null, even while the
// switch waits for the batch's next flush).
GraphicsShader* Shader_Active();
bool Shader_IsUserShaderActive();

// While a shader's error is being reported: its name (else null) and
// whether its fragment stage failed.
const char* Shader_FailedName();
bool Shader_FailedIsFragment();

// Uniform setters on the active shader's program. False when the index is
// negative or not below the uniform count, or no program is active.
bool Shader_SetUniformF(int32_t uniform, int32_t count, const float values[4]);
bool Shader_SetUniformI(int32_t uniform, int32_t count, const int32_t values[4]);
bool Shader_SetUniformFloats(int32_t uniform, int32_t count, const float* values);
bool Shader_SetUniformInts(int32_t uniform, int32_t count, const int32_t* values);
bool Shader_SetUniformMatrices(int32_t uniform, int32_t matrices, const float* values);
