/*
 * Builds placeholder sprite frames as RGBA pictures, derives their collision masks, and encodes
 * images to PNG. PlaceholderArt_Frames checks size, shape and masks first. Then, for each frame,
 * it colours every solid pixel, taken from an explicit character mask or a shape. Edge pixels get
 * the border colour, the shade darkens by frame, and any caption is drawn over the result.
 * PlaceholderArt_PackedMasks takes either the explicit masks or the opaque pixels of frames from
 * PlaceholderArt_Frames. PlaceholderArt_OpaqueBounds gives the opaque box, and
 * PlaceholderArt_EncodePNG uses libpng's simplified write API.
 */
#include "tools/datafile/PlaceholderArt.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "tools/datafile/CaptionArt.h"
#include "tools/datafile/DataFileDesc.h"

namespace datafile {

namespace {

// Frames are addressed by 16-bit page entries.
constexpr int32_t kMaxSide = 32767;

bool InShape(const std::string& shape, int32_t x, int32_t y, int32_t width, int32_t height)
{
    // Pixel centres are mapped onto -1..1 across the frame. For a width of 4, x = 0 gives u =
    // -0.75 and x = 3 gives u = 0.75. Any shape other than these three names is taken as a
    // diamond; PlaceholderArt_Frames rejects unknown names before this is reached.
    if (shape == "rectangle")
        return true;
    if (shape == "none")
        return false;
    // Pixel centres against the shape inscribed in the frame.
    const double u = (x + 0.5) / width * 2.0 - 1.0;
    const double v = (y + 0.5) / height * 2.0 - 1.0;
    if (shape == "ellipse")
        return u * u + v * v <= 1.0;
    return std::fabs(u) + std::fabs(v) <= 1.0;  // diamond
}

bool MaskSolid(const std::vector<std::string>& mask, int32_t x, int32_t y)
{
    // Indexing assumes the position is inside the mask. CheckMasks fixes the mask size, and the
    // solid lambda rejects positions outside the frame.
    const char c = mask[size_t(y)][size_t(x)];
    return c == '#' || c == 'x';
}

void CheckMasks(const SpriteDesc& s)
{
    for (size_t m = 0; m < s.masks.size(); ++m) {
        const auto& rows = s.masks[m];
        // Every mask must be exactly height rows of width characters, drawn from '#', 'x' and '.'.
        bool fits = rows.size() == size_t(s.height);
        for (const std::string& row : rows)
            fits = fits && row.size() == size_t(s.width) && row.find_first_not_of("#x.") == std::string::npos;
        if (!fits)
            throw std::invalid_argument("sprite \"" + s.name + "\": mask " + std::to_string(m) + " is not " +
                                        std::to_string(s.height) + " rows of " + std::to_string(s.width) +
                                        " characters '#', 'x' or '.'");
    }
}

// Frame f of n: the colour, darkened by up to half towards the last frame.
void PutPixel(ArtImage& image, int32_t x, int32_t y, uint32_t colour, uint32_t frame, uint32_t frames)
{
    // Frame 0 keeps the full colour and the last frame gets half. With three frames the shades are
    // 1.0, 0.75 and 0.5. Bits 0-7 of colour are red, 8-15 green and 16-23 blue; the top byte is
    // ignored and alpha is always 0xFF.
    const double shade = frames > 1 ? 1.0 - 0.5 * frame / (frames - 1) : 1.0;
    uint8_t* p = &image.rgba[(size_t(y) * size_t(image.width) + size_t(x)) * 4];
    p[0] = uint8_t((colour & 0xFF) * shade);
    p[1] = uint8_t((colour >> 8 & 0xFF) * shade);
    p[2] = uint8_t((colour >> 16 & 0xFF) * shade);
    p[3] = 0xFF;
}

std::vector<uint8_t> PackMask(int32_t width, int32_t height, auto solid)
{
    // Rows are padded to whole bytes, with the leftmost pixel in the high bit. For width 10, each
    // row takes 2 bytes and x = 9 sets 0x40 in the second byte.
    const size_t rowBytes = (size_t(width) + 7) / 8;
    std::vector<uint8_t> packed(rowBytes * size_t(height), 0);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            if (solid(x, y))
                packed[size_t(y) * rowBytes + size_t(x) / 8] |= uint8_t(0x80 >> (x % 8));
    return packed;
}

}  // namespace

std::vector<ArtImage> PlaceholderArt_Frames(const SpriteDesc& s)
{
    // Size is checked before any allocation, so a negative side never reaches the size_t casts
    // below.
    if (s.width < 0 || s.height < 0 || s.width > kMaxSide || s.height > kMaxSide)
        throw std::invalid_argument("sprite \"" + s.name + "\": a frame of " + std::to_string(s.width) + " x " +
                                    std::to_string(s.height) + " pixels cannot be placed on a texture page");
    if (s.shape != "rectangle" && s.shape != "ellipse" && s.shape != "diamond" && s.shape != "none")
        throw std::invalid_argument("sprite \"" + s.name + "\": unknown shape \"" + s.shape + "\"");
    CheckMasks(s);
    // A frame count of zero returns an empty vector.
    std::vector<ArtImage> frames(s.frameCount);
    for (uint32_t f = 0; f < s.frameCount; ++f) {
        ArtImage& image = frames[f];
        image.width = s.width;
        image.height = s.height;
        image.rgba.assign(size_t(s.width) * size_t(s.height) * 4, 0);
        auto solid = [&s, f](int32_t x, int32_t y) {
            if (x < 0 || y < 0 || x >= s.width || y >= s.height)
                return false;
            // Explicit masks cycle over the frames: frame f uses mask f mod count. With two masks
            // and five frames, the frames use masks 0, 1, 0, 1, 0.
            return s.masks.empty() ? InShape(s.shape, x, y, s.width, s.height)
                                   : MaskSolid(s.masks[f % s.masks.size()], x, y);
        };
        // With shading off, every frame is given a count of 1, so its shade is 1.0.
        const uint32_t shadedFrames = s.frameShading ? s.frameCount : 1;
        for (int32_t y = 0; y < s.height; ++y)
            for (int32_t x = 0; x < s.width; ++x) {
                if (!solid(x, y))
                    continue;
                // A pixel is an edge if any of its four neighbours is not solid. Since solid is
                // false outside the frame, a rectangle's border is its outermost ring.
                const bool edge = !solid(x - 1, y) || !solid(x + 1, y) || !solid(x, y - 1) || !solid(x, y + 1);
                PutPixel(image, x, y, s.border && edge ? *s.border : s.colour, s.frameShading ? f : 0, shadedFrames);
            }
        if (s.caption) {
            const auto& texts = s.caption->texts;
            try {
                // Caption texts cycle over the frames the same way. A caption error is rethrown
                // with the sprite's name in front.
                CaptionArt_Draw(*s.caption, texts[f % texts.size()], image);
            } catch (const std::invalid_argument& fault) {
                throw std::invalid_argument("sprite \"" + s.name + "\": " + fault.what());
            }
        }
    }
    return frames;
}

ArtRect PlaceholderArt_OpaqueBounds(const ArtImage& image)
{
    // The box starts inverted, with left at width and right at -1. Any opaque pixel then shrinks
    // it, and an image with no opaque pixel stays Empty.
    ArtRect r = {image.width, image.height, -1, -1};
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x)
            if (image.Opaque(x, y))
                r = {std::min(r.left, x), std::min(r.top, y), std::max(r.right, x), std::max(r.bottom, y)};
    return r;
}

std::vector<uint8_t> PlaceholderArt_PackedMasks(const SpriteDesc& s, const std::vector<ArtImage>& frames,
                                                uint32_t* maskCount)
{
    std::vector<uint8_t> packed;
    auto append = [&packed](const std::vector<uint8_t>& mask) { packed.insert(packed.end(), mask.begin(), mask.end()); };
    *maskCount = 0;
    if (!s.writeMasks)
        return packed;
    // Explicit masks take precedence, then one mask per frame, then a single union mask. The union
    // is written only when there is at least one frame.
    if (!s.masks.empty()) {
        for (const auto& mask : s.masks)
            append(PackMask(s.width, s.height, [&mask](int32_t x, int32_t y) { return MaskSolid(mask, x, y); }));
        *maskCount = uint32_t(s.masks.size());
    } else if (s.separateMasks) {
        for (const ArtImage& frame : frames)
            append(PackMask(s.width, s.height, [&frame](int32_t x, int32_t y) { return frame.Opaque(x, y); }));
        *maskCount = uint32_t(frames.size());
    } else if (!frames.empty()) {
        append(PackMask(s.width, s.height, [&frames](int32_t x, int32_t y) {
            return std::any_of(frames.begin(), frames.end(), [x, y](const ArtImage& f) { return f.Opaque(x, y); });
        }));
        *maskCount = 1;
    }
    return packed;
}

std::vector<uint8_t> PlaceholderArt_EncodePNG(const ArtImage& image)
{
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(image.width);
    png.height = png_uint_32(image.height);
    png.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // The first call, with a null buffer, only reports the needed size. The second call encodes
    // into a buffer of that size. A row stride of 0 means the rows are packed with no gap.
    if (!png_image_write_to_memory(&png, nullptr, &size, 0, image.rgba.data(), 0, nullptr))
        throw std::runtime_error(std::string("texture page not encoded: ") + png.message);
    std::vector<uint8_t> bytes(size);
    if (!png_image_write_to_memory(&png, bytes.data(), &size, 0, image.rgba.data(), 0, nullptr))
        throw std::runtime_error(std::string("texture page not encoded: ") + png.message);
    // The buffer is trimmed to the size that the second call reports.
    bytes.resize(size);
    png_image_free(&png);
    return bytes;
}

}  // namespace datafile
