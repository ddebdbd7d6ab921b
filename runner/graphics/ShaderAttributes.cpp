/*
 * Fixes which vertex input name feeds each attribute location. A table entry's position is its
 * location, and its usage and per-usage index pick the vertex format element that supplies it.
 */
#include "runner/graphics/ShaderAttributes.h"

#include "runner/graphics/VertexFormat.h"

const ShaderAttribute ShaderAttributes[ShaderAttribute_Count] = {
    {"in_Position", VertexUsage_Position, 0},
    {"in_Colour", VertexUsage_Colour, 0},
    {"in_TexCoord", VertexUsage_TexCoord, 0},
    {"in_Normal", VertexUsage_Normal, 0},
    {"in_TexCoord1", VertexUsage_TexCoord, 1},
    {"in_TexCoord2", VertexUsage_TexCoord, 2},
    {"in_TexCoord3", VertexUsage_TexCoord, 3},
    {"in_TexCoord4", VertexUsage_TexCoord, 4},
    {"in_TexCoord5", VertexUsage_TexCoord, 5},
    {"in_TexCoord6", VertexUsage_TexCoord, 6},
    {"in_TexCoord7", VertexUsage_TexCoord, 7},
    {"in_Colour1", VertexUsage_Colour, 1},
    {"in_Tangent", VertexUsage_Tangent, 0},
    {"in_Binormal", VertexUsage_Binormal, 0},
    {"in_PointSize", VertexUsage_PointSize, 0},
    {"in_Fog", VertexUsage_Fog, 0},
};

// A linear search, first match wins; usage TexCoord with index 1 gives location 4, and pairs not
// in the table give -1.
int32_t ShaderAttribute_Location(int32_t usage, int32_t index)
{
    for (int32_t i = 0; i < ShaderAttribute_Count; ++i)
        if (ShaderAttributes[i].usage == usage && ShaderAttributes[i].index == index)
            return i;
    return -1;
}
