#pragma once
// The ring of GPU vertex buffers that batches are copied into. Batches of
// one frame are appended one after another in the current buffer; a buffer
// is written again from its start only once the frame of its last use is
// done on the GPU. Buffers are made once and written through unsynchronised
// mappings: orphaning a buffer every frame made the driver fault in fresh
// pages on each draw.
//
// One fence marks the end of each frame's drawing. A buffer still being
// read is never waited for: the ring takes or makes another, so that the
// CPU goes on with the next frame while the GPU (with llvmpipe, the
// rasteriser threads) finishes the last. A fence placed mid-frame would
// also cost llvmpipe a flush of its scene. Only when more than
// `FramesAhead` frames are unfinished does the end of a frame wait for
// the oldest, which bounds both the latency and the ring's memory.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

struct GpuVertexBuffer {
    uint32_t buffer = 0;      // GL buffer name
    uint32_t size = 0;        // bytes
    uint32_t offset = 0;      // next write position in bytes
    uint64_t lastFrame = 0;   // frame number of its last use
    int32_t format = 0;       // as passed at creation (vertex buffers)
    uint32_t stride = 0;
    uint32_t flags = 0;
};

class GLVertexRing {
public:
    static constexpr size_t FramesAhead = 2;

    ~GLVertexRing() { Release(); }

    // Copies `bytes` bytes of vertices of `stride` into the ring and answers
    // the buffer and the byte offset they went to; false when there is
    // nothing to write.
    bool Write(const void* vertices, uint32_t bytes, uint32_t stride, uint64_t frame, GpuVertexBuffer** record,
               uint32_t* offset);
    // The drawing of `frame` (and of every frame before it) is all sent.
    // Called at the end of a frame; a frame the ring sees end only when the
    // next one writes is fenced then.
    void EndFrame(uint64_t frame);
    void Release();

    size_t BufferCount() const { return m_ring.size(); }

private:
    struct FrameFence {
        uint64_t frame;
        void* sync;
    };

    int Choose(uint32_t bytes, uint32_t stride, uint64_t frame, uint32_t* offset);
    // True when every draw of `frame` is done; asks the fences without
    // waiting.
    bool Done(uint64_t frame);
    static void Upload(GpuVertexBuffer& record, uint32_t offset, const void* vertices, uint32_t bytes);

    std::vector<GpuVertexBuffer> m_ring;
    int m_current = -1;
    // Fences of frames not known to be done, oldest first.
    std::deque<FrameFence> m_fences;
    // Frames below this one are done.
    uint64_t m_doneBelow = 0;
    // The last frame that wrote vertices, and whether its fence is placed.
    uint64_t m_lastWritten = 0;
    bool m_lastFenced = true;
};
