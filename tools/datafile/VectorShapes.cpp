// Encodes vector sprite data: header word with the version, the image
// tables, the bitmap and shape items, then the timeline with bounds from
// the placed points and the run-length masks rasterised from the placed
// fill triangles. From version 8 on, bitmaps and gradients are pictures on
// texture pages that the items name by entry index.
#include "tools/datafile/VectorShapes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

namespace datafile {

namespace {

// Pixels to twips: point coordinates, the placement translation and the bounds are multiplied by
// 20 when written, so a point at 3.5 pixels goes out as 70.
constexpr float kTwips = 20.0f;

// Output as 32-bit words in host byte order; VectorSprite_Encode copies `out` byte for byte into
// its result, so every value here takes exactly one word.
class Words {
public:
    void U32(uint32_t v) { out.push_back(v); }
    void S32(int32_t v) { out.push_back(uint32_t(v)); }
    // A float goes out as its raw IEEE bit pattern; memcpy copies the bits without converting the
    // value to an integer.
    void F32(float v)
    {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        out.push_back(bits);
    }
    // Bytes padded with zeros to a multiple of 4.
    void Bytes(const std::vector<uint8_t>& bytes)
    {
        std::vector<uint8_t> padded(bytes);
        // Rounds the size up to a multiple of 4: 5 bytes become 8 with three zero bytes added; an
        // empty vector stays empty and writes no words.
        padded.resize((padded.size() + 3) & ~size_t(3));
        for (size_t i = 0; i < padded.size(); i += 4) {
            uint32_t word;
            std::memcpy(&word, &padded[i], 4);
            out.push_back(word);
        }
    }
    std::vector<uint32_t> out;
};

struct Point {
    float x, y;
};

// Applies the placement's affine matrix to a point in pixels: x' = m0*x + m1*y + m2 and y' = m3*x
// + m4*y + m5. The default {1,0,0,0,1,0} leaves the point unchanged. Bounds and masks use this in
// pixels, before any twip scaling.
Point Place(const VectorPlacementDesc& p, const std::array<float, 2>& q)
{
    const auto& m = p.matrix;
    return {m[0] * q[0] + m[1] * q[1] + m[2], m[3] * q[0] + m[4] * q[1] + m[5]};
}

// A gradient's colour at a ratio between its stops, as the runner
// computes it for the gradient's own texture, so a ramp on a page draws
// the same.
uint32_t GradientColourAt(const std::vector<std::pair<int32_t, uint32_t>>& stops, int32_t ratio)
{
    // With no stops the colour is 0.
    if (stops.empty())
        return 0;
    ratio = std::clamp(ratio, 0, 255);
    // Below the first stop the first colour is used; the loop then stops at the first stop whose
    // ratio is not below `ratio`, and past the last stop the last colour is used.
    if (ratio < stops[0].first)
        return stops[0].second;
    size_t i = 1;
    while (i < stops.size() && stops[i].first < ratio)
        ++i;
    if (i >= stops.size())
        return stops.back().second;
    const int64_t span = int64_t(stops[i].first) - stops[i - 1].first;
    // t is the position between stops i-1 and i in 256ths. With stops at 0 and 255 and ratio 128,
    // t = 128*256/255 = 128, about half-way. Two stops at the same ratio give span 0 and therefore
    // t = 0, which is the earlier stop's colour.
    const int64_t t = span == 0 ? 0 : (int64_t(ratio - stops[i - 1].first) * 256) / span;
    uint32_t out = 0;
    for (int k = 0; k < 4; ++k) {
        const int64_t to = (stops[i].second >> (8 * k)) & 0xFF, from = (stops[i - 1].second >> (8 * k)) & 0xFF;
        // Each byte channel is mixed on its own. With from 0, to 255 and t 128, the result is
        // 128*255/256 + 0 = 127.
        out |= uint32_t((t * to / 256 + from * (256 - t) / 256) & 0xFF) << (8 * k);
    }
    return out;
}

// The ramp (linear) or disc (radial) picture of a gradient.
VectorPageDesc GradientPicture(const VectorTrianglesDesc& part)
{
    // Kind 0 is linear; any other kind takes the radial disc.
    const bool linear = part.gradientKind == 0;
    VectorPageDesc page{linear ? 256 : 64, linear ? 1 : 64, {}};
    page.rgba.resize(size_t(page.width) * size_t(page.height) * 4);
    for (int32_t i = 0; i < page.height; ++i)
        for (int32_t j = 0; j < page.width; ++j) {
            // Linear: the column is the ratio (0..255). Radial: the distance from the centre pixel
            // (31, 31) is scaled so that 31 pixels gives 255. Pixel (62, 31) gives 255. Corner (0,
            // 0) lies about 43.8 away, which gives 360, and GradientColourAt clamps that to 255.
            const int32_t ratio =
                linear ? j : int32_t(std::sqrt(double((j - 31) * (j - 31) + (i - 31) * (i - 31))) / 31.0 * 255.0);
            const uint32_t colour = GradientColourAt(part.gradient, ratio);
            for (int k = 0; k < 4; ++k)
                page.rgba[(size_t(i) * size_t(page.width) + size_t(j)) * 4 + size_t(k)] = uint8_t(colour >> (8 * k));
        }
    return page;
}

// A bitmap's 4-byte pixels (stored B, G, R, A) as the picture on its page.
VectorPageDesc BitmapPicture(const VectorBitmapDesc& b)
{
    // The pixels come from the first block; the other two are not read here.
    const std::vector<uint8_t>& stored = b.blocks[0];
    if (b.format != 6 && b.format != 7 && b.format != 9)
        throw std::invalid_argument("vector bitmap " + std::to_string(b.id) + ": format " + std::to_string(b.format) +
                                    " cannot go on a texture page (4-byte pixels, formats 6, 7 and 9, can)");
    // The block must hold exactly width x height x 4 bytes, so a 2 x 3 bitmap needs 24 bytes; a
    // zero or negative size is rejected.
    if (b.width <= 0 || b.height <= 0 || stored.size() != size_t(b.width) * size_t(b.height) * 4)
        throw std::invalid_argument("vector bitmap " + std::to_string(b.id) + ": " + std::to_string(stored.size()) +
                                    " bytes are not the pixels of " + std::to_string(b.width) + " x " +
                                    std::to_string(b.height));
    VectorPageDesc page{b.width, b.height, std::vector<uint8_t>(stored.size())};
    // Swaps the first and third byte of each pixel: stored B, G, R, A becomes R, G, B, A on the
    // page.
    for (size_t i = 0; i < stored.size(); i += 4) {
        page.rgba[i] = stored[i + 2];
        page.rgba[i + 1] = stored[i + 1];
        page.rgba[i + 2] = stored[i];
        page.rgba[i + 3] = stored[i + 3];
    }
    return page;
}

// Writes one shape item: its header, the fill styles, the line styles, then one geometry record
// per part. A gradient fill from version 8 on appends its picture to `pages` and writes that
// entry's index. Because VectorSprite_Encode writes bitmaps first, these indices follow the bitmap
// entries.
void WriteShape(Words& w, const VectorShapeDesc& shape, uint32_t version, std::vector<VectorPageDesc>& pages)
{
    w.S32(1);  // kind: shape
    w.S32(shape.id);
    for (int i = 0; i < 4; ++i)
        w.U32(0);
    w.U32(1);  // one subshape
    // Fills and strokes are counted separately; the geometry records below refer to fill style n
    // or line style n by these same orders.
    uint32_t fills = 0, lines = 0;
    for (const VectorTrianglesDesc& part : shape.parts)
        (part.stroke ? lines : fills) += 1;
    w.U32(fills);
    w.U32(lines);
    w.U32(uint32_t(shape.parts.size()));
    // Fill styles are written in part order and strokes are skipped. The bitmap test comes first,
    // so a part with both a bitmap id and gradient stops is written as a bitmap fill.
    for (const VectorTrianglesDesc& part : shape.parts)
        if (!part.stroke && part.bitmapId != -1) {
            w.U32(3);  // bitmap
            w.S32(part.bitmapRepeat);
            w.S32(part.bitmapId);
            for (float m : part.gradientMatrix)
                w.F32(m);
            for (int i = 0; i < 3; ++i)
                w.U32(0);
        } else if (!part.stroke && part.gradient.empty()) {
            w.U32(1);  // solid
            w.U32(part.colour);
        } else if (!part.stroke) {
            w.U32(2);  // gradient
            w.S32(part.gradientKind);
            if (version >= 8) {
                w.S32(int32_t(pages.size()));
                pages.push_back(GradientPicture(part));
            }
            for (float m : part.gradientMatrix)
                w.F32(m);
            for (int i = 0; i < 3; ++i)
                w.U32(0);
            w.U32(uint32_t(part.gradient.size()));
            for (const auto& [ratio, colour] : part.gradient) {
                w.S32(ratio);
                w.U32(colour);
            }
        }
    // Line styles are only a colour each, in the order the strokes appear.
    for (const VectorTrianglesDesc& part : shape.parts)
        if (part.stroke)
            w.U32(part.colour);
    // Running indices: the n-th fill part names fill style n and the n-th stroke names line style
    // n; the slot that does not apply gets -1.
    int32_t fill = 0, line = 0;
    for (const VectorTrianglesDesc& part : shape.parts) {
        const uint32_t points = uint32_t(part.points.size()), triangles = uint32_t(part.triangles.size());
        w.U32(0);
        w.S32(part.stroke ? -1 : fill++);
        w.S32(part.stroke ? line++ : -1);
        // Point and triangle counts go into the fill slots for a fill and into the stroke slots
        // for a stroke; the other slots get 0.
        w.U32(part.stroke ? 0 : points);
        w.U32(0);  // pairs
        w.U32(part.stroke ? 0 : triangles);
        w.U32(part.stroke ? points : 0);
        w.U32(part.stroke ? triangles : 0);
        // The fringe goes with the fill in version 5 and up, with the stroke
        // in version 6 and up; otherwise it is not written.
        const bool fillFringe = !part.stroke && version >= 5, strokeFringe = part.stroke && version >= 6;
        // Fringe count slots exist only from the versions that have them. Version 4 writes none,
        // version 5 writes the fill pair only, and 6 and up write both pairs. A stroke under
        // version 5 writes zeros and no fringe data.
        const uint32_t edges = uint32_t(part.fringeEdges.size()), offsets = uint32_t(part.fringeOffsets.size());
        if (version >= 5) {
            w.U32(fillFringe ? edges : 0);
            w.U32(fillFringe ? offsets : 0);
        }
        if (version >= 6) {
            w.U32(strokeFringe ? edges : 0);
            w.U32(strokeFringe ? offsets : 0);
        }
        for (const auto& p : part.points) {
            w.F32(p[0] * kTwips);
            w.F32(p[1] * kTwips);
        }
        // Each 16-bit point index is widened to a word of its own.
        for (const auto& t : part.triangles)
            for (uint16_t i : t)
                w.U32(i);
        if (fillFringe || strokeFringe) {
            for (const auto& e : part.fringeEdges)
                for (uint16_t i : e)
                    w.U32(i);
            for (const auto& o : part.fringeOffsets) {
                w.F32(o[0]);
                w.F32(o[1]);
            }
        }
    }
}

// Starts inverted (left at the largest float, right at the lowest), so the first Add sets all four
// sides and Empty stays true until a point is added.
struct Box {
    float left = std::numeric_limits<float>::max(), top = left;
    float right = std::numeric_limits<float>::lowest(), bottom = right;
    void Add(Point p)
    {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    bool Empty() const { return left > right; }
};

// The frame's bounds in pixels over every placed point, strokes included. A placement whose item
// is outside `shapes` is skipped.
Box FrameBox(const VectorSpriteDesc& desc, const std::vector<VectorPlacementDesc>& frame)
{
    Box box;
    for (const VectorPlacementDesc& p : frame) {
        if (p.item < 0 || size_t(p.item) >= desc.shapes.size())
            continue;
        for (const VectorTrianglesDesc& part : desc.shapes[size_t(p.item)].parts)
            for (const auto& q : part.points)
                box.Add(Place(p, q));
    }
    return box;
}

// Tests which side of each edge the point lies on. The point is inside unless two edges disagree
// in sign, so either winding works, and a point exactly on an edge (side 0) counts as inside.
bool Inside(Point a, Point b, Point c, float x, float y)
{
    auto side = [](Point p, Point q, float x, float y) { return (q.x - p.x) * (y - p.y) - (q.y - p.y) * (x - p.x); };
    const float d1 = side(a, b, x, y), d2 = side(b, c, x, y), d3 = side(c, a, x, y);
    const bool negative = d1 < 0 || d2 < 0 || d3 < 0, positive = d1 > 0 || d2 > 0 || d3 > 0;
    return !(negative && positive);
}

// Runs of up to 128 pixels: bit 7 solid, low bits the length less one.
std::vector<uint8_t> MaskRuns(const VectorSpriteDesc& desc, const std::vector<VectorPlacementDesc>& frame)
{
    // One byte per mask pixel, 0 empty and 1 solid, all empty at first.
    std::vector<uint8_t> pixels(size_t(desc.maskWidth) * size_t(desc.maskHeight), 0);
    for (const VectorPlacementDesc& p : frame) {
        if (p.item < 0 || size_t(p.item) >= desc.shapes.size())
            continue;
        for (const VectorTrianglesDesc& part : desc.shapes[size_t(p.item)].parts) {
            // Strokes do not make mask pixels solid.
            if (part.stroke)
                continue;
            // Every triangle tests the centre of every mask pixel, so the work grows with
            // triangles x width x height. Placed pixel coordinates are used as mask coordinates
            // without any offset.
            for (const auto& t : part.triangles) {
                const Point a = Place(p, part.points[t[0]]), b = Place(p, part.points[t[1]]),
                            c = Place(p, part.points[t[2]]);
                for (int32_t y = 0; y < desc.maskHeight; ++y)
                    for (int32_t x = 0; x < desc.maskWidth; ++x)
                        if (Inside(a, b, c, float(x) + 0.5f, float(y) + 0.5f))
                            pixels[size_t(y) * size_t(desc.maskWidth) + size_t(x)] = 1;
            }
        }
    }
    std::vector<uint8_t> runs;
    // Runs are cut at 128 or where the value changes. For 130 solid pixels then 5 empty, the runs
    // are 0xFF (128 solid), 0x81 (2 solid) and 0x04 (5 empty).
    for (size_t i = 0; i < pixels.size();) {
        size_t n = 1;
        while (n < 128 && i + n < pixels.size() && pixels[i + n] == pixels[i])
            ++n;
        runs.push_back(uint8_t((pixels[i] << 7) | (n - 1)));
        i += n;
    }
    return runs;
}

}  // namespace

// Builds the word stream in order: header, tables, items (bitmaps, then shapes), then the
// timeline. It converts that to bytes and appends the masks, which are byte runs and not words. A
// bitmap that cannot go on a page throws from BitmapPicture before `pagesOut` is touched.
std::vector<uint8_t> VectorSprite_Encode(const VectorSpriteDesc& desc, std::vector<VectorPageDesc>* pagesOut)
{
    std::vector<VectorPageDesc> pages;
    Words w;
    // The high bit marks that a version word follows; the low bits carry the table byte count
    // before padding.
    w.U32(0x80000000u | uint32_t(desc.tables.size()));  // the version follows
    w.U32(desc.version);
    if (!desc.tables.empty())
        w.Bytes(desc.tables);
    // The item count covers bitmaps and shapes together, in the order they are written.
    w.U32(uint32_t(desc.bitmaps.size() + desc.shapes.size()));
    for (const VectorBitmapDesc& b : desc.bitmaps) {
        std::vector<uint8_t> blocks;
        w.S32(2);  // kind: bitmap
        w.S32(b.id);
        w.S32(b.format);
        w.S32(b.width);
        w.S32(b.height);
        // From version 8 the bitmap's pixels go to a page and the item carries only the entry
        // index; the inline block sizes and bytes are skipped.
        if (desc.version >= 8) {
            w.S32(int32_t(pages.size()));
            pages.push_back(BitmapPicture(b));
            continue;
        }
        // Below version 8 the three block sizes are written, then all blocks joined and padded
        // once as a whole, not each block.
        for (const std::vector<uint8_t>& block : b.blocks) {
            w.U32(uint32_t(block.size()));
            blocks.insert(blocks.end(), block.begin(), block.end());
        }
        w.Bytes(blocks);
    }
    for (const VectorShapeDesc& shape : desc.shapes)
        WriteShape(w, shape, desc.version, pages);
    // The whole sprite's box is the union of the non-empty frame boxes. If every frame is empty it
    // stays empty and writes zeros.
    Box all;
    std::vector<Box> boxes;
    for (const auto& frame : desc.frames) {
        boxes.push_back(FrameBox(desc, frame));
        if (!boxes.back().Empty()) {
            all.Add({boxes.back().left, boxes.back().top});
            all.Add({boxes.back().right, boxes.back().bottom});
        }
    }
    // Writes left, right, top, bottom in twips, or four zeros for an empty box.
    auto bounds = [&w](const Box& b) {
        const bool empty = b.Empty();
        w.F32(empty ? 0 : b.left * kTwips);
        w.F32(empty ? 0 : b.right * kTwips);
        w.F32(empty ? 0 : b.top * kTwips);
        w.F32(empty ? 0 : b.bottom * kTwips);
    };
    const bool masks = desc.maskWidth > 0 && desc.maskHeight > 0;
    w.U32(0);
    w.U32(uint32_t(desc.frames.size()));
    bounds(all);
    // Masks are counted only when both mask dimensions are positive, one per frame.
    w.U32(masks ? uint32_t(desc.frames.size()) : 0);
    w.S32(desc.maskWidth);
    w.S32(desc.maskHeight);
    for (size_t f = 0; f < desc.frames.size(); ++f) {
        w.U32(uint32_t(desc.frames[f].size()));
        bounds(boxes[f]);
        for (const VectorPlacementDesc& p : desc.frames[f]) {
            w.S32(p.visible);
            // Bitmaps come first among the items, so a shape index is moved past them: with 2
            // bitmaps, placement item 0 is written as 2.
            w.S32(p.item + int32_t(desc.bitmaps.size()));
            w.S32(p.depth);
            w.S32(p.clipDepth);
            // Stored blue, green, red, alpha.
            for (int k : {2, 1, 0, 3})
                w.S32(p.multiply[size_t(k)]);
            for (int k : {2, 1, 0, 3})
                w.S32(p.add[size_t(k)]);
            for (int i = 0; i < 4; ++i)
                w.F32(0);
            // The linear terms are written as given; only the translation is scaled to twips.
            w.F32(p.matrix[0]);
            w.F32(p.matrix[1]);
            w.F32(p.matrix[2] * kTwips);
            w.F32(p.matrix[3]);
            w.F32(p.matrix[4]);
            w.F32(p.matrix[5] * kTwips);
            for (int i = 0; i < 3; ++i)
                w.U32(0);
        }
    }
    std::vector<uint8_t> bytes(w.out.size() * 4);
    std::memcpy(bytes.data(), w.out.data(), bytes.size());
    // Each frame's mask is appended as a 4-byte run count in host order, then the runs, then zero
    // padding to a multiple of 4 bytes.
    if (masks)
        for (const auto& frame : desc.frames) {
            const std::vector<uint8_t> runs = MaskRuns(desc, frame);
            const uint32_t size = uint32_t(runs.size());
            const uint8_t* at = reinterpret_cast<const uint8_t*>(&size);
            bytes.insert(bytes.end(), at, at + 4);
            bytes.insert(bytes.end(), runs.begin(), runs.end());
            bytes.resize((bytes.size() + 3) & ~size_t(3), 0);
        }
    // Below version 8 nothing is pushed, so the caller receives an empty list.
    if (pagesOut != nullptr)
        *pagesOut = std::move(pages);
    return bytes;
}

// vectorPages is reset first, so below version 8 it holds no value rather than an empty list left
// over from an earlier call.
void VectorSprite_Put(SpriteDesc& sprite, const VectorSpriteDesc& desc)
{
    std::vector<VectorPageDesc> pages;
    sprite.vectorData = VectorSprite_Encode(desc, &pages);
    sprite.vectorPages.reset();
    if (desc.version >= 8)
        sprite.vectorPages = std::move(pages);
}

}  // namespace datafile
