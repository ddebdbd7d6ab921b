/*
 * Draws a caption's text into an ArtImage. The text is decoded from UTF-8 into lines of code
 * points, and each trial size is rasterised with Font_Rasterise and set as centred lines into a
 * coverage map cropped to its ink. A binary search over half-point sizes keeps the largest map
 * that fits the box, less any outline ring. That map is centred in the box and blended over the
 * image with straight-alpha "over": first dilated in the outline colour when one is set, then in
 * the caption colour.
 */
#include "tools/datafile/CaptionArt.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "tools/datafile/DataFileDesc.h"
#include "tools/datafile/FontRaster.h"

namespace datafile {

namespace {

// Coverage of the text's ink, cropped to it.
struct CaptionInk {
    int32_t width = 0, height = 0;
    std::vector<uint8_t> coverage;
    uint8_t At(int32_t x, int32_t y) const
    {
        // Reads outside the map give 0, so the outline's neighbourhood scan and the crop may index
        // past the edges.
        return x < 0 || y < 0 || x >= width || y >= height ? 0 : coverage[size_t(y) * size_t(width) + size_t(x)];
    }
};

// UTF-8 to code points; a malformed byte stands for itself.
std::vector<uint32_t> CaptionCodePoints(const std::string& text)
{
    std::vector<uint32_t> out;
    for (size_t i = 0; i < text.size();) {
        const auto b = uint8_t(text[i]);
        // The lead byte's high bits pick the length: 110xxxxx gives 2, 1110xxxx gives 3, 11110xxx
        // gives 4. Any other byte, and a sequence cut short by the end of the string, is emitted
        // as its own byte value. Continuation bytes are not checked for their 10 prefix.
        const size_t length = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
        if (length == 1 || i + length > text.size()) {
            out.push_back(b);
            ++i;
            continue;
        }
        // 0x7F >> length keeps the lead byte's payload bits; for length 2 the mask is 0x1F, and
        // each continuation byte then adds 6 bits.
        uint32_t c = b & (0x7F >> length);
        for (size_t k = 1; k < length; ++k)
            c = c << 6 | (uint8_t(text[i + k]) & 0x3F);
        out.push_back(c);
        i += length;
    }
    return out;
}

std::vector<std::vector<uint32_t>> CaptionLines(const std::string& text)
{
    // Starting with one empty line means "" gives one empty line and "a\n" gives two.
    std::vector<std::vector<uint32_t>> lines(1);
    for (uint32_t c : CaptionCodePoints(text)) {
        if (c == '\n')
            lines.emplace_back();
        else
            lines.back().push_back(c);
    }
    return lines;
}

const FontGlyphDesc* CaptionGlyph(const FontDesc& font, uint32_t c)
{
    for (const FontGlyphDesc& g : font.glyphs)
        if (g.character == c)
            return &g;
    return nullptr;
}

// The text set at one size, lines centred on each other, cropped to the ink.
CaptionInk CaptionSet(const CaptionDesc& caption, const std::vector<std::vector<uint32_t>>& lines, float size)
{
    FontSource source;
    source.file = caption.font;
    source.size = size;
    for (const auto& line : lines)
        for (uint32_t c : line)
            source.ranges.emplace_back(c, c);
    // Text with no characters gives a 0x0 map, which fits any box.
    if (source.ranges.empty())
        return {};
    FontDesc font;
    Font_Rasterise(source, font);
    int32_t lineHeight = 0;
    // The line height is the tallest glyph's height.
    for (const FontGlyphDesc& g : font.glyphs)
        lineHeight = std::max<int32_t>(lineHeight, g.height);
    std::vector<int32_t> widths;
    int32_t width = 0;
    for (const auto& line : lines) {
        int32_t pen = 0, right = 0;
        for (uint32_t c : line)
            if (const FontGlyphDesc* g = CaptionGlyph(font, c)) {
                // A line's width is the larger of its final pen position and its rightmost ink
                // edge. Characters with no glyph add nothing.
                right = std::max(right, pen + g->offset + g->width);
                pen += g->shift;
            }
        widths.push_back(std::max(pen, right));
        width = std::max(width, widths.back());
    }
    CaptionInk full;
    full.width = width + 2;  // room for an offset that reaches left of the pen
    full.height = lineHeight * int32_t(lines.size());
    full.coverage.assign(size_t(full.width) * size_t(full.height), 0);
    for (size_t l = 0; l < lines.size(); ++l) {
        // Each line starts half its shortfall in from the widest, plus the one margin column. With
        // widths 20 and 14, the shorter starts at 1 + 3 = 4.
        int32_t pen = 1 + (width - widths[l]) / 2;
        for (uint32_t c : lines[l]) {
            const FontGlyphDesc* g = CaptionGlyph(font, c);
            if (g == nullptr)
                continue;
            for (int32_t y = 0; y < g->height; ++y)
                for (int32_t x = 0; x < g->width; ++x) {
                    const int32_t tx = pen + g->offset + x, ty = int32_t(l) * lineHeight + y;
                    if (tx < 0 || tx >= full.width || ty >= full.height)
                        continue;
                    uint8_t& dst = full.coverage[size_t(ty) * size_t(full.width) + size_t(tx)];
                    // Where glyphs overlap, the stronger coverage is kept rather than summed.
                    dst = std::max(dst, font.sheetAlpha[size_t(g->y + y) * size_t(font.sheetWidth) + size_t(g->x + x)]);
                }
            pen += g->shift;
        }
    }
    // Finds the bounding box of nonzero coverage. With no ink, right stays -1 and the result is an
    // empty map.
    int32_t left = full.width, top = full.height, right = -1, bottom = -1;
    for (int32_t y = 0; y < full.height; ++y)
        for (int32_t x = 0; x < full.width; ++x)
            if (full.At(x, y) != 0) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    CaptionInk ink;
    if (right < left)
        return ink;
    ink.width = right - left + 1;
    ink.height = bottom - top + 1;
    ink.coverage.resize(size_t(ink.width) * size_t(ink.height));
    for (int32_t y = 0; y < ink.height; ++y)
        for (int32_t x = 0; x < ink.width; ++x)
            ink.coverage[size_t(y) * size_t(ink.width) + size_t(x)] = full.At(left + x, top + y);
    return ink;
}

// Straight-alpha "over" of one colour at the given coverage.
void CaptionBlend(ArtImage& image, int32_t x, int32_t y, uint32_t colour, uint8_t coverage)
{
    if (coverage == 0 || x < 0 || y < 0 || x >= image.width || y >= image.height)
        return;
    uint8_t* p = &image.rgba[(size_t(y) * size_t(image.width) + size_t(x)) * 4];
    // The result alpha is a + da(1 - a). Each channel is the alpha-weighted mix divided by that
    // alpha, then rounded. Zero coverage returned early, so the divisor is never 0.
    const double a = coverage / 255.0, da = p[3] / 255.0;
    const double out = a + da * (1.0 - a);
    const uint32_t src[3] = {colour & 0xFF, colour >> 8 & 0xFF, colour >> 16 & 0xFF};
    for (int k = 0; k < 3; ++k)
        p[k] = uint8_t((src[k] * a + p[k] * da * (1.0 - a)) / out + 0.5);
    p[3] = uint8_t(out * 255.0 + 0.5);
}

}  // namespace

void CaptionArt_Draw(const CaptionDesc& caption, const std::string& text, ArtImage& image)
{
    // Box corners are inclusive (x0, y0, x1, y1). With no box, the frame less a one-pixel border
    // is used.
    const std::array<int32_t, 4> box = caption.box.value_or(
        std::array<int32_t, 4>{1, 1, image.width - 2, image.height - 2});
    if (box[0] > box[2] || box[1] > box[3] || box[0] < 0 || box[1] < 0 || box[2] >= image.width ||
        box[3] >= image.height)
        throw std::invalid_argument("the caption's box does not lie inside the frame");
    const int32_t ring = caption.outline ? 1 : 0;
    // The room leaves out the outline ring on each side; a 98-pixel-wide box with an outline
    // leaves 96.
    const int32_t roomX = box[2] - box[0] + 1 - 2 * ring, roomY = box[3] - box[1] + 1 - 2 * ring;
    const auto lines = CaptionLines(text);
    auto fits = [&](const CaptionInk& ink) { return ink.width <= roomX && ink.height <= roomY; };
    // Sizes in half points; the ink grows with the size, so the largest
    // fitting one is found by halving.
    int32_t low = 6, high = int32_t((caption.size > 0.0f ? caption.size : float(roomY) * 1.4f) * 2.0f);
    // If the smallest size (6 half points, 3 points) does not fit, the caption is rejected before
    // the search. The top bound is twice the caption size, or 1.4 times roomY with no size set:
    // roomY 20 gives 56.
    CaptionInk best = CaptionSet(caption, lines, low / 2.0f);
    if (!fits(best))
        throw std::invalid_argument("the caption \"" + text + "\" does not fit its box");
    while (low < high) {
        // Rounding mid up keeps low = mid from looping forever.
        const int32_t mid = (low + high + 1) / 2;
        CaptionInk ink = CaptionSet(caption, lines, mid / 2.0f);
        if (fits(ink)) {
            low = mid;
            best = std::move(ink);
        } else {
            high = mid - 1;
        }
    }
    // The ink is centred in the whole box, not the room; odd leftovers round down.
    const int32_t left = box[0] + (box[2] - box[0] + 1 - best.width) / 2;
    const int32_t top = box[1] + (box[3] - box[1] + 1 - best.height) / 2;
    if (caption.outline) {
        // The outline reaches one pixel past the ink, each pixel taking the highest coverage of
        // its 3x3 neighbourhood. It is blended first, so the text lies over it.
        for (int32_t y = -1; y <= best.height; ++y)
            for (int32_t x = -1; x <= best.width; ++x) {
                uint8_t ring8 = 0;
                for (int32_t dy = -1; dy <= 1; ++dy)
                    for (int32_t dx = -1; dx <= 1; ++dx)
                        ring8 = std::max(ring8, best.At(x + dx, y + dy));
                CaptionBlend(image, left + x, top + y, *caption.outline, ring8);
            }
    }
    for (int32_t y = 0; y < best.height; ++y)
        for (int32_t x = 0; x < best.width; ++x)
            CaptionBlend(image, left + x, top + y, caption.colour, best.At(x, y));
}

}  // namespace datafile
