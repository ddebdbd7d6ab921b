// Quads sent as four corners over a shared element buffer: which batches
// qualify, and that the corners kept are the ones the indices name.
#include "runner/graphics/gl/GLQuadIndices.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace quad_indices_test {

// One-byte vertices are enough: the batch's bytes are compared, whatever
// they mean.
std::vector<uint8_t> Quads(const std::string& layout) { return std::vector<uint8_t>(layout.begin(), layout.end()); }

TEST(GLQuadIndices, BatchesOfOneQuadFormAreCompactedToTheirCorners)
{
    const struct {
        const char* what;
        const char* vertices;  // six letters a quad, one byte each
        GLQuadIndices::Pattern pattern;
        const char* corners;
    } cases[] = {
        {"sprite form", "abcbdc", GLQuadIndices::Pattern_Sprite, "abcd"},
        {"two sprite quads", "abcbdcEFGFHG", GLQuadIndices::Pattern_Sprite, "abcdEFGH"},
        {"tiled form", "abccda", GLQuadIndices::Pattern_Tiled, "abcd"},
        {"two tiled quads", "abccdaEFGGHE", GLQuadIndices::Pattern_Tiled, "abcdEFGH"},
        {"forms mixed in one batch", "abcbdcEFGGHE", GLQuadIndices::Pattern_None, ""},
        {"second quad is two triangles apart", "abcbdcEFGHIJ", GLQuadIndices::Pattern_None, ""},
        {"plain triangles", "abcdef", GLQuadIndices::Pattern_None, ""},
        {"not whole quads", "abcbdcabc", GLQuadIndices::Pattern_None, ""},
        {"too few vertices", "abc", GLQuadIndices::Pattern_None, ""},
    };
    for (const auto& c : cases) {
        const std::vector<uint8_t> in = Quads(c.vertices);
        std::vector<uint8_t> out;
        bool white = true;
        const GLQuadIndices::Pattern pattern = GLQuadIndices::Compact(in.data(), uint32_t(in.size()), 1, out, &white);
        EXPECT_FALSE(white) << c.what;
        EXPECT_EQ(pattern, c.pattern) << c.what;
        if (pattern != GLQuadIndices::Pattern_None) {
            EXPECT_EQ(std::string(out.begin(), out.end()), c.corners) << c.what;
        }
    }
}

TEST(GLQuadIndices, WholeVerticesAreCompared)
{
    // Vertices of 3 bytes that differ only in their last byte are not the
    // same corner.
    const std::vector<uint8_t> in = Quads("aa1bb1cc1bb2dd1cc1");
    std::vector<uint8_t> out;
    bool white = false;
    EXPECT_EQ(GLQuadIndices::Compact(in.data(), 6, 3, out, &white), GLQuadIndices::Pattern_None);
    const std::vector<uint8_t> same = Quads("aa1bb1cc1bb1dd1cc1");
    EXPECT_EQ(GLQuadIndices::Compact(same.data(), 6, 3, out, &white), GLQuadIndices::Pattern_Sprite);
    EXPECT_EQ(std::string(out.begin(), out.end()), "aa1bb1cc1dd1");
}

// Textured vertices (24 bytes) take a path of their own: every byte of
// them still counts, and every corner is copied whole.
TEST(GLQuadIndices, TexturedVerticesAreComparedAndCopiedWhole)
{
    constexpr uint32_t kStride = 24;
    // Vertex `letter` of the six: 24 bytes, all different, led by the letter.
    auto vertex = [](char letter) {
        std::string v(kStride, '.');
        for (uint32_t i = 0; i < kStride; ++i)
            v[i] = char(letter + i);
        return v;
    };
    auto quads = [&](const std::string& letters, int changedVertex, uint32_t changedByte) {
        std::string bytes;
        for (char letter : letters)
            bytes += vertex(letter);
        if (changedVertex >= 0)
            bytes[size_t(changedVertex) * kStride + changedByte] ^= 0x40;
        return Quads(bytes);
    };
    const struct {
        const char* what;
        const char* letters;
        int changedVertex;  // one byte of this vertex changed; -1: none
        uint32_t changedByte;
        GLQuadIndices::Pattern pattern;
        const char* corners;
        int changedCorner;  // the corner that carries the change
    } cases[] = {
        {"sprite form", "AbcbdcEfgfhg", -1, 0, GLQuadIndices::Pattern_Sprite, "AbcdEfgh", -1},
        {"tiled form", "AbccdAEfgghE", -1, 0, GLQuadIndices::Pattern_Tiled, "AbcdEfgh", -1},
        {"second quad's copy differs in its last byte", "AbcbdcEfgfhg", 9, kStride - 1, GLQuadIndices::Pattern_None,
         "", -1},
        {"second quad's copy differs in its first byte", "AbccdAEfgghE", 11, 0, GLQuadIndices::Pattern_None, "", -1},
        {"a middle byte of a corner that is not repeated", "AbcbdcEfgfhg", 10, 12, GLQuadIndices::Pattern_Sprite,
         "AbcdEfgh", 7},
    };
    for (const auto& c : cases) {
        const std::vector<uint8_t> in = quads(c.letters, c.changedVertex, c.changedByte);
        std::vector<uint8_t> out;
        bool white = true;
        const GLQuadIndices::Pattern pattern =
            GLQuadIndices::Compact(in.data(), uint32_t(in.size() / kStride), kStride, out, &white);
        EXPECT_FALSE(white) << c.what;
        EXPECT_EQ(pattern, c.pattern) << c.what;
        if (pattern == GLQuadIndices::Pattern_None)
            continue;
        EXPECT_EQ(out, quads(c.corners, c.changedCorner, c.changedByte)) << c.what;
    }
}

// A batch of textured quads whose every corner is opaque white may be drawn
// without reading the vertex colour; one corner of any other colour, alpha
// included, keeps it read.
TEST(GLQuadIndices, OpaqueWhiteIsToldOnlyWhenEveryCornerIsOpaqueWhite)
{
    constexpr uint32_t kStride = 24, kColour = 8;
    // Two sprite-form quads of textured vertices (u, v, colour, x, y, z),
    // each vertex's position its own, all colours `colour`.
    auto batch = [&](uint32_t colour) {
        std::vector<uint8_t> bytes;
        const int corners[6] = {0, 1, 2, 1, 3, 2};
        for (int quad = 0; quad < 2; ++quad)
            for (int corner : corners) {
                uint8_t vertex[kStride] = {};
                std::memcpy(vertex + kColour, &colour, 4);
                vertex[12] = uint8_t(quad * 4 + corner + 1);
                bytes.insert(bytes.end(), vertex, vertex + kStride);
            }
        return bytes;
    };
    const struct {
        const char* what;
        uint32_t colour;
        int changedCorner;  // -1: none; else the 0xFFFFFFFF of this corner (of the 12 vertices) becomes `other`
        uint32_t other;
        bool white;
    } cases[] = {
        {"all opaque white", 0xFFFFFFFFu, -1, 0, true},
        {"all half transparent white", 0x80FFFFFFu, -1, 0, false},
        {"one corner of the second quad red", 0xFFFFFFFFu, 10, 0xFF0000FFu, false},
        {"one corner of the first quad a little transparent", 0xFFFFFFFFu, 4, 0xFEFFFFFFu, false},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> in = batch(c.colour);
        if (c.changedCorner >= 0) {
            // The quad's corner and each of its repeats.
            const int quad = c.changedCorner / 6, at = c.changedCorner % 6;
            const int corners[6] = {0, 1, 2, 1, 3, 2};
            for (int v = 0; v < 6; ++v)
                if (corners[v] == corners[at])
                    std::memcpy(in.data() + size_t(quad * 6 + v) * kStride + kColour, &c.other, 4);
        }
        std::vector<uint8_t> out;
        bool white = !c.white;
        EXPECT_EQ(GLQuadIndices::Compact(in.data(), 12, kStride, out, &white), GLQuadIndices::Pattern_Sprite)
            << c.what;
        EXPECT_EQ(white, c.white) << c.what;
    }
}

}  // namespace quad_indices_test
