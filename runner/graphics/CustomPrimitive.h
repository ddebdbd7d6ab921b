#pragma once
// The custom primitive that scripts build vertex by vertex: one builder for
// the run, begun with a primitive kind and a texture reference, filled with
// up to 1001 vertices of the 24-byte layout and submitted to the batch at
// its end. An end leaves the list as it is, so vertices added after an end
// without a new begin join the old list. Main thread only.

#include <cstdint>

struct TexturedVertex;

inline constexpr uint32_t CustomPrimitive_MaxVertices = 1001;

// The texture is a texture id in use, -1 for none, or a texture-page entry
// handle, whose image 0..1 texture coordinates then span. Any other number
// is the fatal error "Illegal texture supplied.".
void Draw_PrimitiveBegin(int32_t kind, int32_t texture);
// Positions are taken as given (no primitive offset). Forms without a
// colour take the draw colour; the others the colour with the alpha
// (clamped to 0..1). Beyond the 1001st vertex calls do nothing.
void Draw_Vertex(float x, float y);
void Draw_VertexColour(float x, float y, uint32_t colour, float alpha);
void Draw_VertexTexture(float x, float y, float u, float v);
void Draw_VertexTextureColour(float x, float y, float u, float v, uint32_t colour, float alpha);
// Submits the whole list when it makes at least one element of the kind.
void Draw_PrimitiveEnd();

// The builder's list, for inspection.
uint32_t CustomPrimitive_Count();
const TexturedVertex* CustomPrimitive_Vertices();
