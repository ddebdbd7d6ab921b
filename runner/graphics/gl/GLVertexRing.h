#pragma once
// The ring of GPU vertex buffers that batches are copied into. Batches of
// one frame are appended one after another in the current buffer; a buffer
// is written again from its start only in a later frame than its last use.
// Buffers are made once and written with `glBufferSubData`: orphaning a
// buffer every frame made the driver fault in fresh pages on each draw.

#include <cstddef>
#include <cstdint>
#include <vector>

struct GpuVertexBuffer {
    uint32_t buffer = 0;      // GL buffer name
    uint32_t size = 0;        // bytes
    uint32_t offset = 0;      // next write position in bytes
    uint64_t lastFrame = 0;   // frame number of its last use
    int32_t format = 0;       // as passed at creation (vertex buffers)
    uint32_t stride = 0;
    uint32_t flags = 0;
    void* fence = nullptr;    // GL sync object set when the ring moved on
};

class GLVertexRing {
public:
    ~GLVertexRing() { Release(); }

    // Copies `bytes` bytes of vertices of `stride` into the ring and answers
    // the buffer and the byte offset they went to; false when there is
    // nothing to write.
    bool Write(const void* vertices, uint32_t bytes, uint32_t stride, uint64_t frame, GpuVertexBuffer** record,
               uint32_t* offset);
    void Release();

    size_t BufferCount() const { return m_ring.size(); }

private:
    int Choose(uint32_t bytes, uint32_t stride, uint64_t frame, uint32_t* offset);
    static void Upload(GpuVertexBuffer& record, uint32_t offset, const void* vertices, uint32_t bytes);

    std::vector<GpuVertexBuffer> m_ring;
    int m_current = -1;
};
