/*
 * Builds and edits 32-bit images held in one memory-manager block of width × height words
 * 0xAARRGGBB, rows top to bottom, reached through At(x, y). Allocate and Release always change the
 * block, the size fields and the valid flag together. Allocate frees any old block first, so a
 * failure leaves the bitmap invalid with no pixels. The constructors fill the pixels from a
 * colour, a gradient, a locked bitmap or a sub-rectangle. The two bitmap-based ones then call
 * ApplyOptions, which removes the background and only after that may smooth the edges.
 */
#include "runner/graphics/Bitmap32.h"

#include "runner/core/MemoryManager.h"
#include "runner/graphics/Bitmap.h"
#include "runner/graphics/Colour.h"
#include "runner/graphics/Image.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kAlphaMask = 0xFF000000u;
constexpr uint32_t kColourMask = 0x00FFFFFFu;

// Engine colour 0x00BBGGRR to an opaque pixel 0xFFRRGGBB.
uint32_t OpaquePixel(uint32_t colour)
{
    // The red and blue bytes swap places and green stays, for example 0x00332211 becomes
    // 0xFF112233.
    return kAlphaMask | (colour & 0xFF) << 16 | (colour & 0xFF00) | (colour >> 16 & 0xFF);
}

uint32_t AlphaOf(uint32_t pixel) { return pixel >> 24; }

uint32_t Blend(uint32_t colour1, uint32_t colour2, float t)
{
    // t is clamped to 0..1 before Colour_Merge, and the merged colour goes through OpaquePixel, so
    // every gradient pixel has alpha 0xFF.
    return OpaquePixel(Colour_Merge(colour1, colour2, std::clamp(t, 0.0f, 1.0f)));
}

// t over a distance, 0 when the span is empty.
float Ratio(int32_t distance, int32_t span) { return span > 0 ? float(distance) / float(span) : 0.0f; }

}  // namespace

bool CBitmap32::Allocate(int32_t width, int32_t height)
{
    // Releasing first means a reallocation frees the previous block, and a failed size check
    // leaves the bitmap invalid.
    Release();
    if (!Image_SizeIsSane(width, height))
        return false;
    // The byte count is computed in 32 bits at four bytes per pixel. GetData, ByteSize and the
    // copy assignment all use it.
    m_byteSize = static_cast<uint32_t>(width) * static_cast<uint32_t>(height) * 4;
    m_pixels = static_cast<uint32_t*>(MemoryManager_Alloc(m_byteSize, __FILE__, __LINE__, true));
    // On failure, m_width and m_height are still 0 from Release, so loops bounded by them never
    // reach At.
    if (m_pixels == nullptr) {
        m_byteSize = 0;
        return false;
    }
    m_width = width;
    m_height = height;
    m_valid = true;
    return true;
}

void CBitmap32::Release()
{
    MemoryManager_Free(m_pixels);
    m_pixels = nullptr;
    m_valid = false;
    m_width = m_height = 0;
    m_byteSize = 0;
}

CBitmap32::~CBitmap32() { Release(); }

CBitmap32::CBitmap32(int32_t width, int32_t height, uint32_t colour)
{
    // Sizes below 1 become 1, so a 0 × 5 request gives a 1 × 5 bitmap. If allocation fails,
    // nothing is filled.
    if (!Allocate(std::max(width, 1), std::max(height, 1)))
        return;
    std::fill(m_pixels, m_pixels + size_t(m_width) * m_height, OpaquePixel(colour));
}

CBitmap32::CBitmap32(int32_t width, int32_t height, uint32_t colour1, uint32_t colour2, int32_t kind)
{
    if (Allocate(std::max(width, 1), std::max(height, 1)))
        FillGradient(colour1, colour2, kind);
}

void CBitmap32::FillGradient(uint32_t colour1, uint32_t colour2, int32_t kind)
{
    if (kind == Gradient_Ellipse) {
        FillEllipseGradient(colour1, colour2);
        return;
    }
    int32_t w = m_width, h = m_height;
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            float t = 0.0f;
            switch (kind) {
            // x / w never reaches 1. For w = 4 the columns get 0, 0.25, 0.5 and 0.75.
            case Gradient_Horizontal: t = Ratio(x, w); break;
            case Gradient_Vertical: t = Ratio(y, h); break;
            case Gradient_Rectangle:
                // This is the distance to the nearest edge over half the shorter side. For 6 × 4
                // the span is 2, so the border gets 0 and the inner pixels get 0.5.
                t = Ratio(std::min({x, w - 1 - x, y, h - 1 - y}), std::min(w, h) / 2);
                break;
            // For w = 5 the span is 2, and only the middle column reaches 2 / 2 = 1, the full
            // colour2.
            case Gradient_HorizontalMirrored: t = Ratio(std::min(x, w - 1 - x), w / 2); break;
            case Gradient_VerticalMirrored: t = Ratio(std::min(y, h - 1 - y), h / 2); break;
            // Any other kind leaves t at 0, which fills the bitmap with colour1.
            default: break;
            }
            At(x, y) = Blend(colour1, colour2, t);
        }
    }
}

// Rings k = 0, 1, ... of ever smaller centred ellipses, each painted over the
// last. The ellipses nest, so each pixel takes the colour of the innermost
// ring that still contains its centre, found by bisection.
void CBitmap32::FillEllipseGradient(uint32_t colour1, uint32_t colour2)
{
    // There is one ring per pixel step inward from each side. A dimension of 1 gives 0 rings, and
    // every pixel is then colour1.
    int32_t rings = std::min(m_width, m_height) / 2;
    float cx = m_width / 2.0f, cy = m_height / 2.0f;
    auto inside = [&](int32_t k, int32_t x, int32_t y) {
        float rx = (m_width - 2.0f * k) / 2.0f, ry = (m_height - 2.0f * k) / 2.0f;
        // The pixel centre (x + 0.5, y + 0.5) is measured from the ellipse centre in units of ring
        // k's radii, which shrink by k on each side.
        float dx = (x + 0.5f - cx) / rx, dy = (y + 0.5f - cy) / ry;
        return dx * dx + dy * dy <= 1.0f;
    };
    for (int32_t y = 0; y < m_height; ++y) {
        for (int32_t x = 0; x < m_width; ++x) {
            uint32_t pixel = OpaquePixel(colour1);
            // Pixels outside ring 0 keep colour1.
            if (rings > 0 && inside(0, x, y)) {
                int32_t low = 0, high = rings - 1;  // inside(low) holds
                while (low < high) {
                    // Rounding mid up makes low = mid progress, so the loop ends. The search
                    // relies on inside(k) implying inside(k - 1). For 4 × 4 there are 2 rings,
                    // pixel (1, 1) lies inside ring 1, and it gets t = 0.5.
                    int32_t mid = (low + high + 1) / 2;
                    if (inside(mid, x, y))
                        low = mid;
                    else
                        high = mid - 1;
                }
                // The largest t is (rings - 1) / rings, so colour2 itself is never reached.
                pixel = Blend(colour1, colour2, Ratio(low, rings));
            }
            At(x, y) = pixel;
        }
    }
}

CBitmap32::CBitmap32(TBitmap& bitmap, bool removeBackground, bool smoothEdges)
{
    int32_t format = bitmap.GetFormat();
    int32_t pitch = 0;
    // Any format other than 24- or 32-bit leaves the bitmap invalid.
    if (format != BitmapFormat_24Bit && format != BitmapFormat_32Bit)
        return;
    uint8_t* source = bitmap.Lock(0, nullptr, &pitch);
    if (source == nullptr || !Allocate(bitmap.GetWidth(), bitmap.GetHeight()))
        return;
    int bytesPerPixel = format == BitmapFormat_24Bit ? 3 : 4;
    for (int32_t y = 0; y < m_height; ++y) {
        // Rows are stepped by the pitch from Lock, which may exceed width × bytes per pixel.
        const uint8_t* row = source + size_t(y) * pitch;
        for (int32_t x = 0; x < m_width; ++x) {
            const uint8_t* p = row + size_t(x) * bytesPerPixel;
            // Bytes B, G and R are packed behind alpha 0xFF. The fourth byte of a 32-bit source is
            // ignored.
            At(x, y) = kAlphaMask | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
        }
    }
    bitmap.Unlock();
    ApplyOptions(removeBackground, smoothEdges);
}

CBitmap32::CBitmap32(IBitmap& bitmap, bool removeBackground, bool smoothEdges)
{
    int32_t pitch = 0;
    if (bitmap.GetFormat() != BitmapFormat_32Bit)
        return;
    uint8_t* source = bitmap.Lock(0, nullptr, &pitch);
    if (source == nullptr || !Allocate(bitmap.GetWidth(), bitmap.GetHeight()))
        return;
    for (int32_t y = 0; y < m_height; ++y)
        std::memcpy(&At(0, y), source + size_t(y) * pitch, size_t(m_width) * 4);
    bitmap.Unlock();
    ApplyOptions(removeBackground, smoothEdges);
}

CBitmap32::CBitmap32(const CBitmap32& source, int32_t x, int32_t y, int32_t width, int32_t height)
{
    // The right and bottom edges are summed in 64 bits, so a huge width or height cannot wrap past
    // the check.
    bool inside = source.m_valid && width >= 1 && height >= 1 && x >= 0 && y >= 0
               && int64_t{x} + width <= source.m_width && int64_t{y} + height <= source.m_height;
    if (!inside || !Allocate(width, height))
        return;
    for (int32_t row = 0; row < height; ++row)
        std::memcpy(&At(0, row), &source.At(x, y + row), size_t(width) * 4);
}

// The members start from their defaults, so the assignment's Release meets an empty bitmap.
CBitmap32::CBitmap32(const CBitmap32& other) { *this = other; }

CBitmap32& CBitmap32::operator=(const CBitmap32& other)
{
    // Without this return, Release would free the pixels before they are copied.
    if (this == &other)
        return *this;
    Release();
    // An invalid source or a failed allocation leaves this bitmap invalid.
    if (other.m_valid && Allocate(other.m_width, other.m_height))
        std::memcpy(m_pixels, other.m_pixels, m_byteSize);
    return *this;
}

uint32_t CBitmap32::GetData(uint32_t** pixels) const
{
    *pixels = m_pixels;
    return m_byteSize;
}

TBitmap* CBitmap32::ToTBitmap() const
{
    if (!m_valid)
        return nullptr;
    auto* bitmap = TBitmap_Create();
    bitmap->SetFormat(BitmapFormat_32Bit);
    bitmap->SetWidth(m_width);
    bitmap->SetHeight(m_height);
    int32_t pitch = 0;
    uint8_t* pixels = bitmap->Lock(0, nullptr, &pitch);
    if (pixels == nullptr) {
        delete bitmap;
        return nullptr;
    }
    for (int32_t y = 0; y < m_height; ++y)
        std::memcpy(pixels + size_t(y) * pitch, &At(0, y), size_t(m_width) * 4);
    bitmap->Unlock();
    return bitmap;
}

BitmapRect CBitmap32::OpaqueBounds() const
{
    // The box starts inverted, so the first opaque pixel sets all four sides. A single opaque
    // pixel at (2, 3) gives (2, 3, 2, 3). An invalid bitmap skips the loop.
    BitmapRect bounds = {m_width - 1, m_height - 1, 0, 0};
    for (int32_t y = 0; y < m_height && m_valid; ++y) {
        for (int32_t x = 0; x < m_width; ++x) {
            if (AlphaOf(At(x, y)) == 0)
                continue;
            bounds.left = std::min(bounds.left, x);
            bounds.top = std::min(bounds.top, y);
            bounds.right = std::max(bounds.right, x);
            bounds.bottom = std::max(bounds.bottom, y);
        }
    }
    return bounds;
}

void CBitmap32::SetAlphaFrom(const CBitmap32& other)
{
    if (!m_valid || !other.m_valid)
        return;
    int32_t width = std::min(m_width, other.m_width), height = std::min(m_height, other.m_height);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            uint32_t source = other.At(x, y);
            // This is the mean of the three colour bytes, 0..255. White gives 255 and leaves alpha
            // as it was.
            uint32_t brightness = ((source >> 16 & 0xFF) + (source >> 8 & 0xFF) + (source & 0xFF)) / 3;
            uint32_t& pixel = At(x, y);
            // Because the minimum is taken, alpha can only drop. The colour bytes are kept.
            pixel = (pixel & kColourMask) | std::min(AlphaOf(pixel), brightness) << 24;
        }
    }
}

void CBitmap32::Resize(int32_t width, int32_t height)
{
    if (!m_valid || !Image_SizeIsSane(width, height))
        return;
    CBitmap32 resized;
    if (!resized.Allocate(width, height))
        return;
    for (int32_t j = 0; j < height; ++j) {
        // The source row is j × old height / new height, computed in 64 bits. Halving 4 rows takes
        // rows 0 and 2.
        int32_t sourceY = static_cast<int32_t>(int64_t{j} * m_height / height);
        for (int32_t i = 0; i < width; ++i)
            resized.At(i, j) = At(static_cast<int32_t>(int64_t{i} * m_width / width), sourceY);
    }
    // Swapping hands the old block to resized, whose destructor frees it. m_valid is true on both
    // sides, so it is not swapped.
    std::swap(m_pixels, resized.m_pixels);
    std::swap(m_width, resized.m_width);
    std::swap(m_height, resized.m_height);
    std::swap(m_byteSize, resized.m_byteSize);
}

void CBitmap32::ApplyOptions(bool removeBackground, bool smoothEdges)
{
    // Smoothing runs only after background removal, because it works on the transparent pixels
    // that the removal creates.
    if (!m_valid || !removeBackground)
        return;
    RemoveBackground();
    if (smoothEdges)
        SmoothEdges();
}

// The bottom-left pixel's colour becomes transparent; transparent pixels
// then borrow the colour of an opaque neighbour so that filtering at the
// edges does not bleed in the key colour.
void CBitmap32::RemoveBackground()
{
    // The key compares colour bytes only, so a pixel's own alpha does not matter. Every matching
    // pixel loses its alpha but keeps its colour.
    uint32_t key = At(0, m_height - 1) & kColourMask;
    for (size_t i = 0; i < size_t(m_width) * m_height; ++i) {
        if ((m_pixels[i] & kColourMask) == key)
            m_pixels[i] &= kColourMask;
    }
    static constexpr int kNeighbours[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (int32_t y = 0; y < m_height; ++y) {
        for (int32_t x = 0; x < m_width; ++x) {
            if (AlphaOf(At(x, y)) != 0)
                continue;
            for (const auto& offset : kNeighbours) {
                int32_t nx = x + offset[0], ny = y + offset[1];
                // Neighbours are tried left, right, up, then down, and the first in-bounds one
                // with non-zero alpha gives its colour. A pixel that has just borrowed still has
                // alpha 0, so it never serves as a source.
                if (nx < 0 || ny < 0 || nx >= m_width || ny >= m_height || AlphaOf(At(nx, ny)) == 0)
                    continue;
                At(x, y) = At(nx, ny) & kColourMask;
                break;
            }
        }
    }
}

// Every pixel next to a transparent one (3 x 3) with alpha of at least 0x20
// loses 0x20 per such neighbour. Transparency is judged on the image before
// any fading, so the result does not depend on the scan order.
void CBitmap32::SmoothEdges()
{
    size_t count = size_t(m_width) * m_height;
    // One byte per pixel records transparency before any change. If this block cannot be
    // allocated, nothing is smoothed.
    auto* transparent = static_cast<uint8_t*>(MemoryManager_Alloc(static_cast<uint32_t>(count), __FILE__, __LINE__, false));
    if (transparent == nullptr)
        return;
    for (size_t i = 0; i < count; ++i)
        transparent[i] = AlphaOf(m_pixels[i]) == 0;
    for (int32_t y = 0; y < m_height; ++y) {
        for (int32_t x = 0; x < m_width; ++x) {
            if (!transparent[size_t(y) * m_width + x])
                continue;
            for (int32_t ny = std::max(y - 1, 0); ny <= std::min(y + 1, m_height - 1); ++ny) {
                // The 3 × 3 block is clamped at the borders and includes the transparent pixel
                // itself, whose alpha of 0 fails the test below.
                for (int32_t nx = std::max(x - 1, 0); nx <= std::min(x + 1, m_width - 1); ++nx) {
                    uint32_t& pixel = At(nx, ny);
                    // The test keeps the subtraction inside the alpha byte. A pixel with alpha
                    // 0xFF and two transparent neighbours ends at 0xBF, while alpha 0x10 is left
                    // unchanged.
                    if (AlphaOf(pixel) >= 0x20)
                        pixel -= 0x20u << 24;
                }
            }
        }
    }
    MemoryManager_Free(transparent);
}
