#pragma once
// The vertex inputs a game's GLSL shaders may declare: one fixed table of
// names, each bound to its position in the table as its attribute location
// before the program is linked, and fed by the vertex format element with
// the same usage and per-usage index. The data-file writer documents the
// same table for shader authors (tools/datafile/README.md). The first four
// are the built-in shaders' own inputs at the same locations.

#include <cstdint>

struct ShaderAttribute {
    const char* name;
    int32_t usage;  // VertexUsage
    int32_t index;  // among the format's elements of that usage
};

inline constexpr int32_t ShaderAttribute_Count = 16;

// Location i is `ShaderAttributes[i]`.
extern const ShaderAttribute ShaderAttributes[ShaderAttribute_Count];

// The location fed by the element of that usage and index; -1 when none.
int32_t ShaderAttribute_Location(int32_t usage, int32_t index);
