#pragma once
// The vertex batcher: almost all 2-D drawing writes its vertices straight
// into one CPU-side batch. Consecutive reservations with the same primitive
// type, texture and vertex format, with no render state waiting to be sent,
// are merged into one draw call. Anything that changes device state outside
// the render-state cache (matrices, textures, render targets, shaders, the
// viewport) must call `VertexBatchFlush` first.
//
// Vertex format arguments: 16, 24 or 36 name a built-in layout (16 position
// and colour; 24 u, v, colour, position; 36 position, normal, colour, u, v),
// anything with bit 0x1000000 is a user vertex format id.

#include <cstddef>
#include <cstdint>

struct GraphicsTexture;

struct VertexBatch {
    int primitive = -1;  // -1: empty
    GraphicsTexture* texture = nullptr;
    int32_t format = 0;
    uint32_t stride = 0;
    uint32_t count = 0;     // vertices reserved
    uint32_t capacity = 0;  // vertices of `stride` that fit the staging memory
    uint8_t* staging = nullptr;
    size_t stagingSize = 0;  // bytes; grows, never shrinks
    bool noAppend = true;

    // Statistics.
    uint64_t reserveCalls = 0;
    uint32_t largestBatch = 0;
    uint32_t frameBatches = 0;
    uint64_t frameVertices = 0;
    uint64_t largestFrame = 0;
    uint64_t frameNumber = 0;  // advanced once per frame
};

// The one batch of the renderer.
extern VertexBatch g_VertexBatch;

inline constexpr uint32_t VertexBatch_MaxVertices = 0x4000;
inline constexpr uint32_t VertexBatch_MinBufferSize = 0x90000;

// Answers where the caller writes `n` vertices of the format's stride. The
// address stays valid until the next reservation or flush.
void* VertexBatchReserve(int primitive, GraphicsTexture* texture, int32_t format, uint32_t n);
// Draws the batch and then sends the dirty render states.
void VertexBatchFlush();
// Gives back the last `n` reserved vertices that the caller did not write.
void VertexBatch_Unreserve(uint32_t n);
// The end of a frame: the batch is emptied and the frame counted.
void VertexBatch_EndFrame();

// The largest vertex count a caller puts into one reservation; longer
// geometry is split by the drawing code.
inline uint32_t VertexBatch_GetMaxVertices() { return VertexBatch_MaxVertices; }
// The smallest GPU vertex buffer in bytes.
inline uint32_t VertexBatch_GetMinBufferSize() { return VertexBatch_MinBufferSize; }
// False for triangle fans: only other primitives draw a frozen buffer directly.
bool VertexBatch_CanDrawDirect(int primitive);
inline bool VertexBatch_DirectDrawAllowed() { return true; }
// Both the position (0x2) and colour (0x4) usage bits are set.
bool VertexFormat_HasPositionAndColour(uint32_t usageMask);

// Bytes per vertex of a format argument. An unknown user format id is
// logged ("Invalid vertex format") and answers 1.
uint32_t VertexBatch_StrideOf(int32_t format);

// Frees the staging memory (shut-down, tests).
void VertexBatch_Release();
