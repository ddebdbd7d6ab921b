#pragma once
// A linked user shader program as the engine sees it: its uniforms and
// samplers as the device's reflection found them, a shadow copy of every
// uniform's value that the device uploads when it changes, the vertex
// inputs it reads, and which vertex formats can feed it.
//
// Uniform arrays are tightly packed in the shadow, one element after the
// other; sizes and counts are in elements of the declared type.

#include <cstdint>
#include <string>
#include <vector>

enum ShaderUniformKind : uint8_t {
    UniformKind_Float,   // float, vec2 .. vec4
    UniformKind_Int,     // int, ivec2 .. ivec4, bool
    UniformKind_Matrix,  // mat2 .. mat4 (square)
};

struct ShaderUniform {
    std::string name;      // as reflected, without a trailing "[0]"
    int32_t location = -1;
    ShaderUniformKind kind = UniformKind_Float;
    int32_t columns = 1;   // components of a vector, columns of a matrix
    int32_t rows = 1;      // 1 for vectors
    int32_t elements = 1;  // declared array size; 1 for a single value
    bool isArray = false;
    uint32_t offset = 0;   // in the shadow
    uint32_t size = 0;     // bytes: elements x columns x rows x 4
    bool dirty = false;
};

struct ShaderSampler {
    std::string name;
    int32_t location = -1;
    int32_t unit = -1;  // texture unit; -1 when the eight are taken
};

struct ShaderProgram {
    uint32_t deviceProgram = 0;
    int32_t type = 2;  // the record's shader type; 1 transposes matrices
    std::vector<ShaderUniform> uniforms;
    std::vector<ShaderSampler> samplers;
    std::vector<int32_t> attributes;  // locations of the active vertex inputs
    std::vector<uint8_t> shadow;
    bool dirty = false;  // some uniform waits to be uploaded

    // Vertex formats seen so far and whether each supplies every input.
    struct Layout {
        int32_t format;
        bool usable;
    };
    std::vector<Layout> layouts;
    int32_t lastLayout = -1;

    // When the device refused the sources: its log and the stage (0 vertex,
    // 1 fragment) that failed.
    std::string log;
    int32_t logStage = 0;
};

// After reflection: lays the uniforms out in the shadow (zeroed) and gives
// the samplers their units: "kw_BaseTexture" unit 0, the others 1..7 in
// reflection order.
void ShaderProgram_Layout(ShaderProgram& program);

// Index of the uniform named `name` or "_" + `name`; -1 when none.
int32_t ShaderProgram_FindUniform(const ShaderProgram& program, const char* name);
// Unit of the sampler named `name` or "sampler__" + `name`; -1 when none.
int32_t ShaderProgram_FindSampler(const ShaderProgram& program, const char* name);

// Writes `count` bytes into the uniform's shadow. Arrays take whole
// elements: none ("too little") or more than declared ("too much") logs and
// changes nothing; otherwise no byte lands past the uniform. Whole 4 x 4
// matrices of a type-1 program are written transposed. False when nothing
// was written.
bool ShaderProgram_SetUniform(ShaderProgram& program, int32_t uniform, const void* bytes, uint32_t count);
// True when a write of these bytes would leave a single, non-matrix uniform
// as it is.
bool ShaderProgram_HoldsUniform(const ShaderProgram& program, int32_t uniform, const void* bytes, uint32_t count);

// Whether the format (a built-in stride or a user format id) supplies every
// active input; remembered per format. The first refusal logs the layout
// message.
bool ShaderProgram_AcceptsFormat(ShaderProgram& program, int32_t format);
