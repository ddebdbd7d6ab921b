/*
 * Keeps a program's uniform values in one byte shadow and checks the program against vertex
 * formats. `ShaderProgram_Layout` must run after the uniform and sampler lists are filled: it
 * gives each uniform its slice of the shadow and each sampler a texture unit.
 * `ShaderProgram_SetUniform` writes a slice and marks it and the program dirty;
 * `ShaderProgram_HoldsUniform` compares bytes against a slice. `ShaderProgram_AcceptsFormat`
 * decides once per vertex format whether every attribute the program reads is supplied, and
 * remembers the answer.
 */
#include "runner/graphics/ShaderProgram.h"

#include "runner/core/Console.h"
#include "runner/graphics/ShaderAttributes.h"
#include "runner/graphics/VertexFormat.h"

#include <algorithm>
#include <cstring>

void ShaderProgram_Layout(ShaderProgram& program)
{
    // Slices are packed back to back at `elements * columns * rows * 4` bytes each; a 3-element
    // array of 4 x 4 matrices takes 192 bytes.
    uint32_t offset = 0;
    for (ShaderUniform& u : program.uniforms) {
        u.offset = offset;
        u.size = static_cast<uint32_t>(u.elements) * static_cast<uint32_t>(u.columns * u.rows) * 4u;
        offset += u.size;
        u.dirty = false;
    }
    program.shadow.assign(offset, 0);
    program.dirty = false;
    // The base texture always gets unit 0. Other samplers take units 1 to 7 in list order, and any
    // sampler past the seventh gets -1.
    int32_t next = 1;
    for (ShaderSampler& s : program.samplers) {
        if (s.name == "kw_BaseTexture" || s.name == "sampler__kw_BaseTexture")
            s.unit = 0;
        else
            s.unit = next < 8 ? next++ : -1;
    }
}

int32_t ShaderProgram_FindUniform(const ShaderProgram& program, const char* name)
{
    for (size_t i = 0; i < program.uniforms.size(); ++i) {
        const std::string& n = program.uniforms[i].name;
        // Also matches a stored name with one leading underscore, so "_kw_Matrices" is found by
        // "kw_Matrices".
        if (n == name || (n.size() > 1 && n[0] == '_' && n.compare(1, std::string::npos, name) == 0))
            return static_cast<int32_t>(i);
    }
    return -1;
}

int32_t ShaderProgram_FindSampler(const ShaderProgram& program, const char* name)
{
    static const char kPrefix[] = "sampler__";
    for (const ShaderSampler& s : program.samplers)
        if (s.name == name || (s.name.rfind(kPrefix, 0) == 0 && s.name.compare(sizeof kPrefix - 1, std::string::npos, name) == 0))
            return s.unit;
    return -1;
}

bool ShaderProgram_SetUniform(ShaderProgram& program, int32_t index, const void* bytes, uint32_t count)
{
    if (index < 0 || static_cast<size_t>(index) >= program.uniforms.size())
        return false;
    ShaderUniform& u = program.uniforms[static_cast<size_t>(index)];
    uint8_t* place = program.shadow.data() + u.offset;
    const uint32_t elementBytes = static_cast<uint32_t>(u.columns * u.rows) * 4u;
    if (u.isArray) {
        // Whole elements given: 20 bytes for a 16-byte element count as 1, and fewer than 16 as 0.
        const uint32_t given = count / elementBytes;
        if (given == 0) {
            MainConsole->Output("Trying to set too little data for shader uniform %s...\n", u.name.c_str());
            return false;
        }
        if (given > static_cast<uint32_t>(u.elements)) {
            MainConsole->Output("Trying to set too much data for shader uniform %s...\n", u.name.c_str());
            return false;
        }
    }
    // Never writes past the uniform's slice, whatever `count` says.
    const uint32_t length = std::min(count, u.size);
    // For programs of type 1, each whole 4 x 4 matrix is transposed: the value at row r, column c
    // lands at c * 4 + r. A trailing partial matrix is copied unchanged.
    if (u.kind == UniformKind_Matrix && u.columns == 4 && u.rows == 4 && program.type == 1) {
        const auto* from = static_cast<const uint8_t*>(bytes);
        for (uint32_t m = 0; m + 64 <= length; m += 64)
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c)
                    std::memcpy(place + m + 4 * (c * 4 + r), from + m + 4 * (r * 4 + c), 4);
        std::memcpy(place + length / 64 * 64, from + length / 64 * 64, length % 64);
    } else {
        std::memcpy(place, bytes, length);
    }
    u.dirty = true;
    program.dirty = true;
    return true;
}

bool ShaderProgram_HoldsUniform(const ShaderProgram& program, int32_t index, const void* bytes, uint32_t count)
{
    if (index < 0 || static_cast<size_t>(index) >= program.uniforms.size())
        return false;
    const ShaderUniform& u = program.uniforms[static_cast<size_t>(index)];
    // Arrays and matrices (stored transposed or partly) take the full write.
    if (u.isArray || u.kind == UniformKind_Matrix || count != u.size ||
        static_cast<size_t>(u.offset) + count > program.shadow.size())
        return false;
    return std::memcmp(program.shadow.data() + u.offset, bytes, count) == 0;
}

namespace {

// Locations a built-in stride feeds: 16 position and colour; 24 adds
// texture coordinates; 36 also the normal.
bool StrideSupplies(int32_t stride, int32_t location)
{
    switch (stride) {
    case 16: return location <= 1;
    case 24: return location <= 2;
    case 36: return location <= 3;
    default: return false;
    }
}

bool FormatSupplies(const VertexFormat& format, int32_t location)
{
    for (const VertexInputElement& e : format.inputElements)
        if (ShaderAttribute_Location(e.usage, e.semanticIndex) == location)
            return true;
    return false;
}

}  // namespace

bool ShaderProgram_AcceptsFormat(ShaderProgram& program, int32_t format)
{
    // The last format asked about is checked first, then earlier answers, and only a format not
    // seen before is worked out and appended. The mismatch message therefore prints once per
    // format.
    if (program.lastLayout >= 0 && program.layouts[static_cast<size_t>(program.lastLayout)].format == format)
        return program.layouts[static_cast<size_t>(program.lastLayout)].usable;
    for (size_t i = 0; i < program.layouts.size(); ++i)
        if (program.layouts[i].format == format) {
            program.lastLayout = static_cast<int32_t>(i);
            return program.layouts[i].usable;
        }
    // Formats with the id bit are user formats looked up by id; any other value is taken as a
    // built-in stride.
    const VertexFormat* user = (format & VertexFormat_IdBit) ? VertexFormat_Find(format) : nullptr;
    bool usable = true;
    // With stride 24, a program reading locations 0 to 2 is usable, but one that also reads the
    // normal (3) is not.
    for (int32_t location : program.attributes)
        if (user != nullptr ? !FormatSupplies(*user, location) : !StrideSupplies(format, location))
            usable = false;
    if (!usable)
        MainConsole->Output("Could not generate input layout (is there a mismatch between your shader and vertex format?)\n");
    program.layouts.push_back({format, usable});
    program.lastLayout = static_cast<int32_t>(program.layouts.size() - 1);
    return usable;
}
