#include "runner/graphics/gl/GLQuadIndices.h"

#include "runner/graphics/gl/GLCheck.h"

#include <epoxy/gl.h>

#include <cstring>

namespace {

// Which of the six vertices repeat which: {copy, original} twice.
struct Repeats {
    int a, b, c, d;
};
constexpr Repeats kRepeats[GLQuadIndices::Pattern_Count] = {{3, 1, 5, 2}, {3, 2, 5, 0}};
constexpr uint32_t kIndices[GLQuadIndices::Pattern_Count][6] = {{0, 1, 2, 1, 3, 2}, {0, 1, 2, 2, 3, 0}};
// Grown in steps, so that a scene that keeps growing does not upload a
// new buffer every frame.
constexpr uint32_t kFirstQuads = 4096;

bool Follows(const uint8_t* quad, uint32_t stride, const Repeats& r)
{
    return std::memcmp(quad + size_t(r.a) * stride, quad + size_t(r.b) * stride, stride) == 0 &&
           std::memcmp(quad + size_t(r.c) * stride, quad + size_t(r.d) * stride, stride) == 0;
}

}  // namespace

GLQuadIndices::Pattern GLQuadIndices::Compact(const uint8_t* vertices, uint32_t count, uint32_t stride,
                                              std::vector<uint8_t>& out)
{
    if (count < 6 || count % 6 != 0 || stride == 0)
        return Pattern_None;
    Pattern pattern = Pattern_None;
    for (int p = 0; p < Pattern_Count && pattern == Pattern_None; ++p)
        if (Follows(vertices, stride, kRepeats[p]))
            pattern = Pattern(p);
    if (pattern == Pattern_None)
        return Pattern_None;
    const uint32_t quads = count / 6;
    out.resize(size_t(quads) * 4 * stride);
    uint8_t* to = out.data();
    const size_t three = size_t(stride) * 3;
    for (uint32_t q = 0; q < quads; ++q) {
        const uint8_t* quad = vertices + size_t(q) * 6 * stride;
        if (!Follows(quad, stride, kRepeats[pattern]))
            return Pattern_None;
        // Corners 0, 1, 2 as they come, the fourth is vertex 4 of the six.
        std::memcpy(to, quad, three);
        std::memcpy(to + three, quad + size_t(stride) * 4, stride);
        to += three + stride;
    }
    return pattern;
}

bool GLQuadIndices::Bind(Pattern pattern, uint32_t quads)
{
    if (m_buffers[pattern] == 0)
        glGenBuffers(1, &m_buffers[pattern]);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_buffers[pattern]);
    if (quads <= m_quads[pattern])
        return true;
    uint32_t size = m_quads[pattern] > 0 ? m_quads[pattern] : kFirstQuads;
    while (size < quads)
        size *= 2;
    std::vector<uint32_t> indices(size_t(size) * 6);
    for (uint32_t q = 0; q < size; ++q)
        for (int i = 0; i < 6; ++i)
            indices[size_t(q) * 6 + i] = q * 4 + kIndices[pattern][i];
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
    if (const GLenum error = glGetError(); error != GL_NO_ERROR) {
        Display_CheckResult(error, "glBufferData(GL_ELEMENT_ARRAY_BUFFER)", __FILE__, __LINE__);
        m_quads[pattern] = 0;
        return false;
    }
    m_quads[pattern] = size;
    return true;
}

void GLQuadIndices::Release()
{
    for (int p = 0; p < Pattern_Count; ++p) {
        if (m_buffers[p] != 0)
            glDeleteBuffers(1, &m_buffers[p]);
        m_buffers[p] = 0;
        m_quads[p] = 0;
    }
}
