#pragma once
// Quads drawn indexed: a batch of triangle lists whose every six vertices
// are one quad (two triangles sharing an edge) is sent as four vertices a
// quad over a shared element buffer, so that the driver shades a third
// fewer vertices and reads a third less vertex memory. The triangles, their
// vertex order and so their winding and provoking vertex stay those of the
// six-vertex form, so the picture does not change.

#include <cstdint>
#include <vector>

class GLQuadIndices {
public:
    // How the six vertices of a quad repeat its corners: the sprite form
    // (0, 1, 2, 1, 3, 2) or the tiled form (0, 1, 2, 2, 3, 0); none when the
    // batch holds anything else.
    enum Pattern : int { Pattern_None = -1, Pattern_Sprite = 0, Pattern_Tiled = 1, Pattern_Count = 2 };

    ~GLQuadIndices() { Release(); }

    // Writes the four corners of each quad of `count` vertices into `out`
    // (count / 6 * 4 vertices) and answers the batch's pattern; none, with
    // `out` left unspecified, unless every quad follows the same one.
    // `opaqueWhite` tells whether every vertex of a compacted batch of
    // textured vertices is opaque white, which a shader need not read.
    static Pattern Compact(const uint8_t* vertices, uint32_t count, uint32_t stride, std::vector<uint8_t>& out,
                           bool* opaqueWhite);

    // Binds the element buffer of `pattern` to the bound vertex array, with
    // room for at least `quads` quads; false when GL refused it.
    bool Bind(Pattern pattern, uint32_t quads);
    void Release();

private:
    uint32_t m_buffers[Pattern_Count]{};
    uint32_t m_quads[Pattern_Count]{};
};
