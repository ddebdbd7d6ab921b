#pragma once
// The 3-D primitive builder: vertices with position, normal, colour and
// texture coordinates, collected one by one and handed over at the end of a
// primitive to the vertex batch or, while a model is being recorded, to the
// graphics recorder. A primitive longer than the builder holds is handed
// over in parts that join without a gap. Main thread only.

#include <cstdint>

// The 36-byte vertex of the batch's third built-in layout.
struct D3DVertex {
    float x, y, z;
    float nx, ny, nz;
    uint32_t colour;  // 0xAABBGGRR
    float u, v;
};
static_assert(sizeof(D3DVertex) == 36);

inline constexpr int32_t D3DVertex_Format = 36;
inline constexpr uint32_t D3DPrimitive_MaxVertices = 1000;

// Starts a primitive of a kind 1..6 (any other kind hands nothing over).
// `texture`: -1 none, a texture id, or a texture-page entry handle, whose
// part of its page the texture coordinates are mapped onto.
void D3DPrimitive_Begin(int32_t kind, int32_t texture);
// Adds a vertex; (u, v) are mapped onto a texture-page entry's part when
// one was given.
void D3DPrimitive_Vertex(float x, float y, float z, float nx, float ny, float nz, uint32_t colour, float u, float v);
// Hands the vertices over. They stay in the builder until the next begin.
void D3DPrimitive_End();

// The colour word of a vertex that follows the draw colour (bit 0 clear),
// and of one with its own colour (bit 0 set, alpha from 0..1). The recorder
// recolours only the first kind.
uint32_t D3DPrimitive_DrawColour();
uint32_t D3DPrimitive_OwnColour(uint32_t colour, float alpha);

// The texture object of the builder's texture, or null.
struct GraphicsTexture;
GraphicsTexture* D3DPrimitive_TextureObject(int32_t texture);
