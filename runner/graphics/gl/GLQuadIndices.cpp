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
// The textured vertex: u, v, colour, x, y, z.
constexpr uint32_t kTexturedStride = 24;

// The bytes of one vertex: a size known when compiled (the textured
// vertex of nearly every batch, whose comparisons and copies the compiler
// then makes in registers instead of calling the library four times a
// quad) or given at run time (Fixed == 0).
template <uint32_t Fixed>
struct VertexBytes {
    uint32_t stride;
    size_t Size() const { return Fixed != 0 ? Fixed : stride; }
    bool Same(const uint8_t* quad, int a, int b) const
    {
        return std::memcmp(quad + a * Size(), quad + b * Size(), Size()) == 0;
    }
    bool Follows(const uint8_t* quad, const Repeats& r) const { return Same(quad, r.a, r.b) && Same(quad, r.c, r.d); }
    // Corners 0, 1, 2 as they come, the fourth is vertex 4 of the six.
    void Corners(const uint8_t* quad, uint8_t* to) const
    {
        std::memcpy(to, quad, 3 * Size());
        std::memcpy(to + 3 * Size(), quad + 4 * Size(), Size());
    }
};

// The colour of the textured vertex at `vertex`.
uint32_t ColourAt(const uint8_t* vertex)
{
    constexpr size_t kColourOffset = 8;
    uint32_t colour;
    std::memcpy(&colour, vertex + kColourOffset, sizeof colour);
    return colour;
}

// Compacts the quads and ANDs the colours of their corners into `colours`
// (textured vertices only; others leave it as it was).
template <uint32_t Fixed>
bool CompactQuads(const uint8_t* vertices, uint32_t quads, uint32_t stride, const Repeats& repeats, uint8_t* to,
                  uint32_t* colours)
{
    const VertexBytes<Fixed> bytes{stride};
    const size_t six = 6 * bytes.Size(), four = 4 * bytes.Size();
    uint32_t all = 0xFFFFFFFFu;
    for (uint32_t q = 0; q < quads; ++q, vertices += six, to += four) {
        if (!bytes.Follows(vertices, repeats))
            return false;
        bytes.Corners(vertices, to);
        if constexpr (Fixed == kTexturedStride)
            all &= ColourAt(to) & ColourAt(to + Fixed) & ColourAt(to + 2 * Fixed) & ColourAt(to + 3 * Fixed);
    }
    if constexpr (Fixed == kTexturedStride)
        *colours = all;
    return true;
}

}  // namespace

GLQuadIndices::Pattern GLQuadIndices::Compact(const uint8_t* vertices, uint32_t count, uint32_t stride,
                                              std::vector<uint8_t>& out, bool* opaqueWhite)
{
    *opaqueWhite = false;
    if (count < 6 || count % 6 != 0 || stride == 0)
        return Pattern_None;
    const VertexBytes<0> first{stride};
    Pattern pattern = Pattern_None;
    for (int p = 0; p < Pattern_Count && pattern == Pattern_None; ++p)
        if (first.Follows(vertices, kRepeats[p]))
            pattern = Pattern(p);
    if (pattern == Pattern_None)
        return Pattern_None;
    const uint32_t quads = count / 6;
    out.resize(size_t(quads) * 4 * stride);
    uint32_t colours = 0;
    const bool whole =
        stride == kTexturedStride
            ? CompactQuads<kTexturedStride>(vertices, quads, stride, kRepeats[pattern], out.data(), &colours)
            : CompactQuads<0>(vertices, quads, stride, kRepeats[pattern], out.data(), &colours);
    *opaqueWhite = whole && colours == 0xFFFFFFFFu;
    return whole ? pattern : Pattern_None;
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
