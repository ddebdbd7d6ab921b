#pragma once
// A plain 32-bit image: width x height words 0xAARRGGBB (bytes B, G, R, A),
// rows top to bottom, with the operations sprite and background creation
// need. A bitmap that could not be made is not valid and has no pixels;
// every operation accepts it.

#include <cstddef>
#include <cstdint>

class IBitmap;
class TBitmap;

struct BitmapRect {
    int32_t left, top, right, bottom;
};

// Gradient kinds.
enum : int32_t {
    Gradient_Horizontal = 0,
    Gradient_Vertical = 1,
    Gradient_Rectangle = 2,
    Gradient_Ellipse = 3,
    Gradient_HorizontalMirrored = 4,
    Gradient_VerticalMirrored = 5,
};

class CBitmap32 {
public:
    // Filled with an engine colour (0x00BBGGRR), opaque; at least 1 x 1.
    CBitmap32(int32_t width, int32_t height, uint32_t colour);
    // A gradient from colour1 to colour2 of one of the kinds above, opaque.
    CBitmap32(int32_t width, int32_t height, uint32_t colour1, uint32_t colour2, int32_t kind);
    // From a 24- or 32-bit bitmap with every alpha made 0xFF.
    CBitmap32(TBitmap& bitmap, bool removeBackground, bool smoothEdges);
    // From a 32-bit bitmap keeping its alpha.
    CBitmap32(IBitmap& bitmap, bool removeBackground, bool smoothEdges);
    // The sub-rectangle; not valid unless it lies inside a valid source.
    CBitmap32(const CBitmap32& source, int32_t x, int32_t y, int32_t width, int32_t height);
    CBitmap32(const CBitmap32& other);
    CBitmap32& operator=(const CBitmap32& other);
    virtual ~CBitmap32();

    bool IsValid() const { return m_valid; }
    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    // Byte size and pixels; 0 and null when not valid.
    uint32_t GetData(uint32_t** pixels) const;
    uint32_t* Pixels() const { return m_pixels; }
    uint32_t ByteSize() const { return m_byteSize; }

    // A new 32-bit bitmap with a copy of the pixels; null when not valid.
    TBitmap* ToTBitmap() const;
    // The box of pixels with non-zero alpha; (width - 1, height - 1, 0, 0)
    // when there is none.
    BitmapRect OpaqueBounds() const;
    // Over the common area: alpha = min(own alpha, mean of the other
    // pixel's red, green and blue).
    void SetAlphaFrom(const CBitmap32& other);
    // Nearest-neighbour resize; nothing for a size that cannot be made.
    void Resize(int32_t width, int32_t height);

private:
    CBitmap32() = default;
    bool Allocate(int32_t width, int32_t height);
    void Release();
    uint32_t& At(int32_t x, int32_t y) const { return m_pixels[std::size_t(y) * m_width + x]; }
    void FillGradient(uint32_t colour1, uint32_t colour2, int32_t kind);
    void FillEllipseGradient(uint32_t colour1, uint32_t colour2);
    void ApplyOptions(bool removeBackground, bool smoothEdges);
    void RemoveBackground();
    void SmoothEdges();

    bool m_valid = false;
    int32_t m_width = 0;
    int32_t m_height = 0;
    uint32_t m_byteSize = 0;
    uint32_t* m_pixels = nullptr;  // memory-manager block
};
