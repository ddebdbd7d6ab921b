#include "runner/graphics/gl/GLVertexRing.h"

#include "runner/graphics/Batcher.h"
#include "runner/graphics/gl/GLCheck.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>

int GLVertexRing::Choose(uint32_t bytes, uint32_t stride, uint64_t frame, uint32_t* offset)
{
    if (m_current >= 0) {
        GpuVertexBuffer& current = m_ring[m_current];
        const uint64_t aligned = (uint64_t(current.offset) + stride - 1) / stride * stride;
        if (aligned + bytes <= current.size) {
            *offset = static_cast<uint32_t>(aligned);
            return m_current;
        }
    }
    const int count = static_cast<int>(m_ring.size());
    for (int step = 1; step <= count; ++step) {
        const int index = (m_current + step) % count;
        if (m_ring[index].size >= bytes && m_ring[index].lastFrame < frame) {
            *offset = 0;
            return index;
        }
    }
    GpuVertexBuffer record;
    const uint32_t minimum = VertexBatch_MinBufferSize / stride * stride;
    record.size = std::max(bytes, minimum);
    GL_CHECK(glGenBuffers(1, &record.buffer));
    glBindBuffer(GL_ARRAY_BUFFER, record.buffer);
    GL_CHECK(glBufferData(GL_ARRAY_BUFFER, record.size, nullptr, GL_STREAM_DRAW));
    m_ring.push_back(record);
    *offset = 0;
    return static_cast<int>(m_ring.size()) - 1;
}

namespace {

// Marks the point after the last draw that reads the buffer so far.
void SetFence(GpuVertexBuffer& record)
{
    if (record.fence != nullptr)
        glDeleteSync(static_cast<GLsync>(record.fence));
    record.fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
}

// Waits until the draws that read the buffer before the ring moved off it
// are done.
void PassFence(GpuVertexBuffer& record)
{
    if (record.fence == nullptr)
        return;
    GLsync fence = static_cast<GLsync>(record.fence);
    constexpr GLuint64 kSecond = 1000000000;
    GLenum state = glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, kSecond);
    while (state == GL_TIMEOUT_EXPIRED)
        state = glClientWaitSync(fence, 0, kSecond);
    glDeleteSync(fence);
    record.fence = nullptr;
}

}  // namespace

void GLVertexRing::Upload(GpuVertexBuffer& record, uint32_t offset, const void* vertices, uint32_t bytes)
{
    if (offset == 0)
        PassFence(record);
    glBindBuffer(GL_ARRAY_BUFFER, record.buffer);
    void* target = glMapBufferRange(GL_ARRAY_BUFFER, offset, bytes,
                                    GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_UNSYNCHRONIZED_BIT);
    if (target == nullptr) {
        GL_CHECK(glBufferSubData(GL_ARRAY_BUFFER, offset, bytes, vertices));
        return;
    }
    std::memcpy(target, vertices, bytes);
    glUnmapBuffer(GL_ARRAY_BUFFER);
}

bool GLVertexRing::Write(const void* vertices, uint32_t bytes, uint32_t stride, uint64_t frame,
                         GpuVertexBuffer** record, uint32_t* offset)
{
    if (bytes == 0 || stride == 0)
        return false;
    const int chosenIndex = Choose(bytes, stride, frame, offset);
    if (m_current >= 0 && chosenIndex != m_current)
        SetFence(m_ring[m_current]);
    m_current = chosenIndex;
    GpuVertexBuffer& chosen = m_ring[m_current];
    chosen.lastFrame = frame;
    Upload(chosen, *offset, vertices, bytes);
    chosen.offset = *offset + bytes;
    *record = &chosen;
    return true;
}

void GLVertexRing::Release()
{
    for (GpuVertexBuffer& record : m_ring) {
        if (record.fence != nullptr)
            glDeleteSync(static_cast<GLsync>(record.fence));
        glDeleteBuffers(1, &record.buffer);
    }
    m_ring.clear();
    m_current = -1;
}
