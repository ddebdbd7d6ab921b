#pragma once
// The engine's built-in shader pairs (GLSL 330 core of our own), the
// game's own programs, and the vertex layouts that feed them.
//
// Attribute locations are fixed for every program by the table of
// ShaderAttributes.h; the built-in pairs read the first four: 0 position,
// 1 colour, 2 texture coordinates, 3 normal.

#include "runner/graphics/ShaderAttributes.h"

#include <cstdint>
#include <unordered_map>

struct ShaderProgram;
struct StateManagerValues;

enum BuiltInShader : int {
    BuiltInShader_Unlit = 0,    // position, normal, colour, texture; lighting off
    BuiltInShader_Lit = 1,      // the same with lighting on
    BuiltInShader_Colour = 2,   // position and colour
    BuiltInShader_Textured = 3, // position, colour and texture
    BuiltInShader_Count = 4,
};

enum BuiltInAttribute : uint32_t {
    Attribute_Position = 0,
    Attribute_Colour = 1,
    Attribute_TexCoord = 2,
    Attribute_Normal = 3,
    Attribute_Count = ShaderAttribute_Count,  // every location a vertex array may feed
};

// Switches compiled into a built-in pair instead of tested per pixel, so
// that the common sprite path runs the shortest fragment shader: the alpha
// test, fog (only when both the vertex and the pixel stage ask for it; fog
// of distance 0 leaves the colour as it is), and a batch whose vertices are
// all opaque white, whose colour the pixel stage then leaves out: with a
// software rasteriser every varying costs each triangle its interpolation
// set-up and memory (a tenth of the rasteriser's time for small sprites).
enum ShaderVariant : uint32_t {
    ShaderVariant_AlphaTest = 1,
    ShaderVariant_Fog = 2,
    ShaderVariant_White = 4,
    ShaderVariant_Count = 8,
};

// Where each attribute sits in one vertex; a negative offset: absent.
struct VertexLayout {
    uint32_t stride;
    int32_t offset[Attribute_Count];
    int32_t components[Attribute_Count];  // floats, or 4 bytes for colour
    bool normalisedBytes[Attribute_Count];
    bool integerBytes[Attribute_Count];   // 4 unsigned bytes read as integers
};

class GLShaders {
public:
    // Compiles and links the four pairs; false (with reports) on failure.
    bool Create();
    void Release();
    bool Ready() const { return m_programs[0][0] != 0; }

    // The program of a pair with the switches of `variant`, linked on its
    // first use.
    uint32_t Program(BuiltInShader which, uint32_t variant = 0);

    // The layout of a built-in stride (16, 24, 36) or user format id, and
    // the pair that draws it; false when no layout exists for the format.
    bool Resolve(int32_t format, bool lighting, VertexLayout& layout, BuiltInShader& shader) const;

    // The game's programs: compiled and linked with every attribute of the
    // table bound to its location, then reflected into `program`. False,
    // with the log and stage in `program`, when GL refuses them.
    bool CreateUserProgram(ShaderProgram& program, const char* vertex, const char* fragment);
    void ReleaseUserProgram(ShaderProgram& program);
    // Uploads the uniforms scripts changed since the last draw, then the
    // engine's standard ones (matrices, ambient colour, lights) from the
    // state manager's values. The program is in use.
    void UploadUserUniforms(ShaderProgram& program, const StateManagerValues& values, bool flipY);

    // Binds the vertex array of `format` over `buffer`.
    void BindLayout(int32_t format, const VertexLayout& layout, uint32_t buffer);
    // A buffer is being deleted: GL may hand its name out again for another
    // buffer, so no vertex array may be taken as still pointing at it.
    void ForgetBuffer(uint32_t buffer);

private:
    struct VertexArray {
        uint32_t vao = 0;
        uint32_t buffer = 0;  // the buffer its pointers refer to
    };
    uint32_t m_programs[BuiltInShader_Count][ShaderVariant_Count]{};
    std::unordered_map<int32_t, VertexArray> m_arrays;
};
