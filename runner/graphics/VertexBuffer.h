#pragma once
// Vertex buffers that scripts build element by element in a vertex format
// of their own, then submit through the vertex batch or freeze into a GPU
// buffer that is drawn directly. Buffers are addressed by their slot in one
// table; a deleted buffer's slot is reused lowest first. Main thread only.
//
// Life of a buffer: created (nothing to submit) -> begin (building) ->
// element writes -> end (closed, submit format set) -> submit any number of
// times, begin again (the contents are discarded) or freeze (drawn from
// the GPU copy; no more begin, writes, end or freeze) -> delete.

#include <cstdint>

struct GpuVertexBuffer;

struct VertexBuffer {
    uint8_t* data = nullptr;   // CPU bytes; null after a freeze
    uint32_t capacity = 0;     // bytes of `data`; kept after a freeze
    uint32_t writeOffset = 0;  // bytes of completed vertices (checked writers) or elements (fast writers)
    uint32_t elementIndex = 0;       // elements written into the current vertex (fast writers)
    uint32_t elementsPerVertex = 0;  // of the format being built
    uint32_t mask = 0;               // element bits written into the current vertex (checked writers)
    uint32_t vertexCount = 0;
    bool frozen = false;
    int32_t buildingFormat = -1;  // the format given to begin; -1 when not being built
    int32_t submitFormat = -1;    // the format of the last completed build; -1 before the first end
    GpuVertexBuffer* gpu = nullptr;  // after a freeze
};

// The largest block a buffer may hold; growth past it is a run-time error,
// so a script cannot make the engine allocate without bound.
inline constexpr uint32_t VertexBuffer_MaxBytes = 0x7FFFF000u;
// Sizes of `vertex_create_buffer` and the smallest of `vertex_create_buffer_ext`.
inline constexpr uint32_t VertexBuffer_DefaultBytes = 32768;
inline constexpr uint32_t VertexBuffer_SmallestBytes = 256;

// A new buffer of `size` zeroed bytes; its id, or -1 when the block cannot
// be had (a size above `VertexBuffer_MaxBytes`).
int32_t VertexBuffer_Create(uint32_t size);
// The record of an id; null when the id is outside the table or the slot
// is empty. The byte-buffer built-ins read buffers through it.
VertexBuffer* VertexBuffer_Get(int32_t id);
// Frees the block, the GPU copy and the record, and empties the slot.
// False for an id not in use.
bool VertexBuffer_Delete(int32_t id);
// Deletes every buffer (shut-down, tests).
void VertexBuffer_DeleteAll();

// Opens an existing, unfrozen buffer for writing in a format; raises
// "Illegal vertex buffer specified" or "Illegal vertex format specified".
void VertexBuffer_Begin(int32_t id, int32_t format);
// Closes it; raises "Illegal vertex buffer specified." or, with half a
// vertex written, "Must finish writing vertex before end.".
void VertexBuffer_End(int32_t id);
// Copies the written bytes into a new GPU buffer and drops the CPU block.
// When the GPU buffer cannot be made (no device, no vertices) the buffer
// stays unfrozen with its data. True when frozen.
bool VertexBuffer_Freeze(VertexBuffer& buffer);
// Draws a closed buffer with a texture reference (texture id, -1 or a
// texture-page handle): a frozen one from its GPU copy, any other copied
// into the vertex batch, long lists in chunks. Raises "vertex_submit:
// vertex format invalid" or, without a user shader, the fixed-function
// message for a format lacking position or colour.
void VertexBuffer_Submit(VertexBuffer& buffer, int32_t primitive, int32_t texture);
// Releases the GPU copy of every buffer (graphics shut-down).
void VertexBuffer_ReleaseGpuCopies();

// Makes sure `needed` bytes fit, growing the block by half its size plus
// `stride`, as often as it takes; raises a run-time error and answers
// false past `VertexBuffer_MaxBytes`.
bool VertexBuffer_Reserve(VertexBuffer& buffer, uint64_t needed, uint32_t stride);
