#include "runner/graphics/gl/GLVertexRing.h"

#include "runner/graphics/Batcher.h"
#include "runner/graphics/gl/GLCheck.h"

#include <epoxy/gl.h>

#include <algorithm>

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

bool GLVertexRing::Write(const void* vertices, uint32_t bytes, uint32_t stride, uint64_t frame,
                         GpuVertexBuffer** record, uint32_t* offset)
{
    if (bytes == 0 || stride == 0)
        return false;
    m_current = Choose(bytes, stride, frame, offset);
    GpuVertexBuffer& chosen = m_ring[m_current];
    chosen.lastFrame = frame;
    glBindBuffer(GL_ARRAY_BUFFER, chosen.buffer);
    GL_CHECK(glBufferSubData(GL_ARRAY_BUFFER, *offset, bytes, vertices));
    chosen.offset = *offset + bytes;
    *record = &chosen;
    return true;
}

void GLVertexRing::Release()
{
    for (GpuVertexBuffer& record : m_ring)
        glDeleteBuffers(1, &record.buffer);
    m_ring.clear();
    m_current = -1;
}
