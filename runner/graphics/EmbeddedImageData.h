#pragma once
// The program's own embedded image table, made by code the first time it is
// asked for instead of being carried as a blob of bytes:
//   image 0        a plain white 64 x 64 "RAW " image;
//   images 1..14   the particle shapes 0..13 (pixel, disk, square, line,
//                  star, circle, ring, sphere, flare, spark, explosion,
//                  cloud, smoke, snow): 64 x 64 "RAW " images, white
//                  everywhere, the shape carried by the alpha;
//   image 15       the debug font, 256 x 128 "RAW ", white glyphs on a
//                  transparent ground, laid out as `DebugFont_GlyphOf` says;
//   images 16, 17  two small PNG images that nothing draws.
// The layout is the one `EmbeddedTextures_Init` reads: a u32 count, then per
// image a u32 size and a u32 offset from the table start, all little-endian.

#include <cstdint>

enum EmbeddedTableIndex : int32_t {
    EmbeddedTable_Plain = 0,
    EmbeddedTable_FirstShape = 1,  // particle shape n is image n + 1
    EmbeddedTable_DebugFont = 15,
    EmbeddedTable_FirstPng = 16,
    EmbeddedTable_ImageCount = 18,
};

inline constexpr int32_t EmbeddedTable_ShapeCount = 14;
inline constexpr int32_t EmbeddedTable_ShapeSide = 64;
inline constexpr int32_t DebugFont_ImageWidth = 256;
inline constexpr int32_t DebugFont_ImageHeight = 128;

// The whole table, built once on the first call (thread-safe) and kept for
// the life of the process; `*size` gets its length in bytes. Never null.
const uint8_t* EmbeddedImages_Table(uint32_t* size);

// Builds the table when needed and hands it to `EmbeddedTextures_Init`, so
// that `Graphics_CreateEmbeddedTexture` can make textures of it. Start-up
// calls it once, before the graphics device or the particles need an
// image; calling it again is harmless. True when the table was accepted.
bool EmbeddedImages_Install();

// Where a character of the debug font lies in image 15: the glyph is the
// rectangle (u, v) of `advance` x `height` pixels, and text moves on by
// `advance` after it. Codes that have no glyph answer all zeros; the blank
// has an advance and an empty rectangle.
struct DebugFontGlyph {
    uint8_t u, v, advance, height;
};
DebugFontGlyph DebugFont_GlyphOf(uint8_t code);
