/*
 * Streams vertex data into a growing set of GL array buffers. Write appends to the current buffer
 * at stride-aligned offsets, or moves to a buffer whose last frame the GPU has finished, or makes
 * a new one, and then maps the range unsynchronised. Each written frame gets a fence, placed when
 * the next frame's first write (or EndFrame) closes it. Done retires fences in order, and EndFrame
 * blocks once more than FramesAhead are outstanding.
 */
#include "runner/graphics/gl/GLVertexRing.h"

#include "runner/graphics/Batcher.h"
#include "runner/graphics/gl/GLCheck.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>

namespace {

// Waits, however long it takes, until `sync` has passed.
void WaitFor(GLsync sync)
{
    constexpr GLuint64 kSecond = 1000000000;
    // The first wait carries the flush bit so the fence is surely sent; without it, a fence still
    // queued could keep the wait from ever ending. The loop also stops on a failed wait.
    GLenum state = glClientWaitSync(sync, GL_SYNC_FLUSH_COMMANDS_BIT, kSecond);
    while (state == GL_TIMEOUT_EXPIRED)
        state = glClientWaitSync(sync, 0, kSecond);
}

}  // namespace

// Every frame below m_doneBelow is known finished. Fences are retired oldest first with
// zero-timeout polls: with fences for frames 3 and 4, Done(3) retires only fence 3 once it has
// passed and sets m_doneBelow to 4. A frame above m_doneBelow with no fence left reads as not
// done.
bool GLVertexRing::Done(uint64_t frame)
{
    while (frame >= m_doneBelow && !m_fences.empty()) {
        // Asked without the flush bit: every fence was placed at the end of
        // a frame, whose scene the present sends anyway.
        const GLenum state = glClientWaitSync(static_cast<GLsync>(m_fences.front().sync), 0, 0);
        if (state != GL_ALREADY_SIGNALED && state != GL_CONDITION_SATISFIED)
            return false;
        m_doneBelow = m_fences.front().frame + 1;
        glDeleteSync(static_cast<GLsync>(m_fences.front().sync));
        m_fences.pop_front();
    }
    return frame < m_doneBelow;
}

int GLVertexRing::Choose(uint32_t bytes, uint32_t stride, uint64_t frame, uint32_t* offset)
{
    if (m_current >= 0) {
        GpuVertexBuffer& current = m_ring[m_current];
        // Appending starts at the next multiple of stride so the draw can index vertices from
        // offset / stride: offset 100 at stride 24 gives 120.
        const uint64_t aligned = (uint64_t(current.offset) + stride - 1) / stride * stride;
        if (aligned + bytes <= current.size) {
            *offset = static_cast<uint32_t>(aligned);
            return m_current;
        }
    }
    const int count = static_cast<int>(m_ring.size());
    // The search starts after the current buffer and wraps round, checking the current one last;
    // with m_current at -1 it starts at 0. A reused buffer must fit, hold nothing from this frame,
    // and have its last frame finished.
    for (int step = 1; step <= count; ++step) {
        const int index = (m_current + step) % count;
        if (m_ring[index].size >= bytes && m_ring[index].lastFrame < frame && Done(m_ring[index].lastFrame)) {
            *offset = 0;
            return index;
        }
    }
    GpuVertexBuffer record;
    // New buffers are at least the batch minimum rounded down to whole vertices, so later small
    // batches can append into them.
    const uint32_t minimum = VertexBatch_MinBufferSize / stride * stride;
    record.size = std::max(bytes, minimum);
    GL_CHECK(glGenBuffers(1, &record.buffer));
    glBindBuffer(GL_ARRAY_BUFFER, record.buffer);
    GL_CHECK(glBufferData(GL_ARRAY_BUFFER, record.size, nullptr, GL_STREAM_DRAW));
    m_ring.push_back(record);
    *offset = 0;
    return static_cast<int>(m_ring.size()) - 1;
}

void GLVertexRing::EndFrame(uint64_t frame)
{
    // One fence per written frame: nothing is placed if that frame is fenced already or the last
    // write belongs to a later frame.
    if (m_lastFenced || m_lastWritten > frame)
        return;
    m_lastFenced = true;
    m_fences.push_back({m_lastWritten, glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0)});
    // Blocking on the oldest fence caps how many frames the CPU runs ahead of the GPU; Done then
    // retires just that fence.
    if (m_fences.size() > FramesAhead) {
        WaitFor(static_cast<GLsync>(m_fences.front().sync));
        Done(m_fences.front().frame);
    }
}

void GLVertexRing::Upload(GpuVertexBuffer& record, uint32_t offset, const void* vertices, uint32_t bytes)
{
    glBindBuffer(GL_ARRAY_BUFFER, record.buffer);
    // The unsynchronised map does not wait, relying on Choose handing out only bytes past the
    // current offset or in buffers whose frames are finished; if mapping fails, glBufferSubData
    // copies the data instead.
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
    // The first write of a new frame fences the previous frame's writes.
    if (frame != m_lastWritten)
        EndFrame(m_lastWritten);
    m_current = Choose(bytes, stride, frame, offset);
    GpuVertexBuffer& chosen = m_ring[m_current];
    chosen.lastFrame = frame;
    Upload(chosen, *offset, vertices, bytes);
    // The next append goes after these bytes, and clearing m_lastFenced makes sure this frame gets
    // its fence.
    chosen.offset = *offset + bytes;
    m_lastWritten = frame;
    m_lastFenced = false;
    *record = &chosen;
    return true;
}

void GLVertexRing::Release()
{
    for (const FrameFence& fence : m_fences)
        glDeleteSync(static_cast<GLsync>(fence.sync));
    m_fences.clear();
    for (GpuVertexBuffer& record : m_ring)
        glDeleteBuffers(1, &record.buffer);
    m_ring.clear();
    m_current = -1;
    m_doneBelow = 0;
    m_lastWritten = 0;
    // Set so that EndFrame places no fence until something is written again.
    m_lastFenced = true;
}
