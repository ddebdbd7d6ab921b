#pragma once
// Vector sprite data for SPRT records of kind 1: shapes given as solid
// triangles and strokes, frames that place them, and the run-length
// collision masks made from the filled triangles. The encoder writes the
// layout the runner reads (documented in README.md, "Vector sprites").

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "tools/datafile/DataFileDesc.h"

namespace datafile {

// One geometry record with a solid fill of `colour` (0xAABBGGRR: low byte
// red). Points in pixels, written in twips (x 20); triangles name points.
// With `stroke` the same triangles are written as a stroke of that colour
// instead of a fill.
// With gradient stops (ratio 0 .. 255, colour) the fill is a gradient
// instead (kind 0 linear, 1 radial) whose matrix maps twips to gradient
// space, -16384 .. 16384 across the gradient.
struct VectorTrianglesDesc {
    uint32_t colour = 0xFF0000FF;
    std::vector<std::array<float, 2>> points{};
    std::vector<std::array<uint16_t, 3>> triangles{};
    bool stroke = false;
    std::vector<std::pair<int32_t, uint32_t>> gradient{};
    int32_t gradientKind = 0;
    std::array<float, 6> gradientMatrix{1, 0, 0, 0, 1, 0};
    // With a bitmap id (not -1) the fill is that bitmap instead, through
    // `gradientMatrix` (twips to bitmap pixels); repeat kinds 0 and 2
    // repeat it, 1 and 3 clamp it.
    int32_t bitmapId = -1;
    int32_t bitmapRepeat = 0;
    // The anti-aliasing fringe (version 5 for fills, 6 for strokes): edges
    // name two points; one offset per point, written as given (the runner
    // scales a unit offset to about one pixel on screen).
    std::vector<std::array<uint16_t, 2>> fringeEdges{};
    std::vector<std::array<float, 2>> fringeOffsets{};
};

// A shape item: one subshape of geometry records.
struct VectorShapeDesc {
    int32_t id = 1;
    std::vector<VectorTrianglesDesc> parts{};
};

// A shape placed in a frame: the item index, depth, clip depth (above 0 a
// clip layer), the colour transform as multipliers (256 = 1) and adds in
// red, green, blue, alpha order, and the affine matrix in pixels (m00,
// m10, m30, m01, m11, m31; the translation written in twips).
struct VectorPlacementDesc {
    int32_t item = 0;
    int32_t depth = 1;
    int32_t clipDepth = 0;
    int32_t visible = 1;
    std::array<int32_t, 4> multiply{256, 256, 256, 256};
    std::array<int32_t, 4> add{};
    std::array<float, 6> matrix{1, 0, 0, 0, 1, 0};
};

// A bitmap: its format, stated size and three blocks. Below version 8 it
// is carried inline, written as given (format 6: block 1 holds 4-byte
// pixels stored B, G, R, A). From version 8 on it lies on a texture page:
// block 1 must then hold the 4-byte pixels (formats 6, 7 and 9), which
// become the page picture, and the item names its entry.
struct VectorBitmapDesc {
    int32_t id = 100;
    int32_t format = 6;
    int32_t width = 0;
    int32_t height = 0;
    std::array<std::vector<uint8_t>, 3> blocks{};
};

struct VectorSpriteDesc {
    uint32_t version = 6;  // 4 to 8; 8 puts gradients and bitmaps on texture pages
    std::vector<VectorShapeDesc> shapes{};
    // Written before the shapes (a bitmap fill finds only earlier items), so
    // a placement's item (an index into `shapes`) is written moved past them.
    std::vector<VectorBitmapDesc> bitmaps{};
    // Image tables shared by bitmaps of format 0, written after the header.
    std::vector<uint8_t> tables{};
    std::vector<std::vector<VectorPlacementDesc>> frames{};
    // The collision masks: one per frame, `maskWidth` x `maskHeight`, a
    // pixel solid when its centre lies in a placed fill triangle. 0: none.
    int32_t maskWidth = 0;
    int32_t maskHeight = 0;
};

// The vector data (what follows the record's version word and, from
// version 8 on, its page entries). From version 8 on, `pages` receives the
// pictures the entries hold, in entry order: the bitmaps in order, then
// each gradient fill's ramp (256 x 1, linear) or disc (64 x 64, radial)
// in shape order. Throws std::invalid_argument for a bitmap that cannot go
// on a page.
std::vector<uint8_t> VectorSprite_Encode(const VectorSpriteDesc& desc, std::vector<VectorPageDesc>* pages = nullptr);

// Makes `sprite` a vector sprite of `desc`: its vector data and, from
// version 8 on, its page pictures.
void VectorSprite_Put(SpriteDesc& sprite, const VectorSpriteDesc& desc);

}  // namespace datafile
