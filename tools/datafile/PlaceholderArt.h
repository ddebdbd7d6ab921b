// Placeholder art: the frames of a sprite as generated pictures of the
// right size and frame count (a shape in a colour on a transparent ground),
// their packed collision masks, and PNG encoding for the texture pages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace datafile {

struct SpriteDesc;

// RGBA bytes, rows top to bottom.
struct ArtImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgba;
    bool whole = false;  // packed as it is, not cropped to its opaque pixels

    bool Opaque(int32_t x, int32_t y) const { return rgba[(size_t(y) * size_t(width) + size_t(x)) * 4 + 3] != 0; }
};

// Inclusive; empty (right < left) when no pixel is opaque.
struct ArtRect {
    int32_t left, top, right, bottom;
    bool Empty() const { return right < left; }
};

// The sprite's frames. Throws std::invalid_argument for a size, shape or
// explicit mask that does not fit the sprite.
std::vector<ArtImage> PlaceholderArt_Frames(const SpriteDesc& sprite);

// The box of the opaque pixels.
ArtRect PlaceholderArt_OpaqueBounds(const ArtImage& image);

// The packed masks the record carries: the explicit masks as given, else
// one per frame (separate masks) or one of every frame's opaque pixels;
// none when the sprite writes no masks. Also gives their count.
std::vector<uint8_t> PlaceholderArt_PackedMasks(const SpriteDesc& sprite, const std::vector<ArtImage>& frames,
                                                uint32_t* maskCount);

// An 8-bit RGBA PNG of the image.
std::vector<uint8_t> PlaceholderArt_EncodePNG(const ArtImage& image);

}  // namespace datafile
