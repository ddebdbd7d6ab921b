#pragma once
// The glyph cache of a font read from a file: one texture cut into equal
// cells, each holding one rendered glyph. Glyphs are rendered with FreeType
// only when first looked up; a new glyph takes the cell filled longest ago
// (first in, first out: looking a cached glyph up does not keep its cell),
// and each rendered cell is uploaded alone. Overwriting a cell that quads
// of the current frame still use flushes the vertex batch first. Main
// thread only.

#include <cstdint>

struct FontGlyph;
struct FT_FaceRec_;
struct GraphicsTexture;

struct GlyphCacheCell {
    GlyphCacheCell* next = nullptr;
    GlyphCacheCell* previous = nullptr;
    FontGlyph* glyph = nullptr;  // null while free
    int32_t x = 0, y = 0;        // on the cache texture
    uint64_t lastFrame = 0;      // frame number of its last use
};

class GlyphCache {
public:
    GlyphCache() = default;
    ~GlyphCache();
    GlyphCache(const GlyphCache&) = delete;
    GlyphCache& operator=(const GlyphCache&) = delete;

    // Cells of the face's largest advance by its line height, laid out row
    // by row from (2, 2) with 2 pixels between them; at most `wanted` and
    // at least one. The texture starts transparent white. False when no
    // texture could be made (the cache then has no cells).
    bool Init(int32_t width, int32_t height, FT_FaceRec_* face, int32_t wanted);
    // Renders the glyph into the cell filled longest ago and answers it.
    GlyphCacheCell* Fetch(FontGlyph* glyph, uint64_t frame, bool antialias);
    // Frees every cell (the texture stays with its owner).
    void Clear();

    int32_t TextureId() const { return m_textureId; }
    int32_t CellCount() const { return m_cellCount; }
    int32_t CellWidth() const { return m_cellWidth; }
    int32_t CellHeight() const { return m_cellHeight; }
    int32_t TextureWidth() const { return m_textureWidth; }
    int32_t TextureHeight() const { return m_textureHeight; }
    // Batch flushes forced by overwriting a cell used this frame.
    uint64_t Flushes() const { return m_flushes; }
    // Most recently filled first.
    const GlyphCacheCell* FirstCell() const { return m_first; }

private:
    void ClearCell(const GlyphCacheCell& cell);
    void CopyBitmap(const GlyphCacheCell& cell);

    GlyphCacheCell* m_first = nullptr;
    GlyphCacheCell* m_last = nullptr;
    GraphicsTexture* m_texture = nullptr;
    int32_t m_textureId = -1;
    int32_t m_cellCount = 0;
    FT_FaceRec_* m_face = nullptr;
    int32_t m_cellWidth = 0, m_cellHeight = 0;
    int32_t m_textureWidth = 0, m_textureHeight = 0;
    int32_t m_padX = 2, m_padY = 2;
    uint64_t m_flushes = 0;
};

// The side of a font's square cache texture: `start` halved while the
// texture would hold more than four times the wanted cells of width x
// height (padding included). Cells of 24 x 34 and 96 wanted glyphs fit
// 512 from 1024.
int32_t GlyphCache_FitSide(int32_t start, int32_t cellWidth, int32_t cellHeight, int64_t wanted);
// Cells of the glyph size that fit a texture, 2 pixels around and between.
int64_t GlyphCache_CellsThatFit(int32_t width, int32_t height, int32_t cellWidth, int32_t cellHeight);

// Texture rows of CPU pixels for a format kind: 4 bytes per pixel for
// kinds 6, 7, 8 and 10, 2 for 9 and 11, 1 otherwise.
int32_t Texture_BytesPerPixel(int32_t formatKind);

// The pixel mode conversions of rendered bitmaps into alpha: 1-bit 0 or
// 0xFF, 2-bit level x 63, 4-bit level x 7, 8-bit as is; the FreeType pixel
// mode and the row of packed pixels. -1 for a mode that is not copied.
int32_t GlyphCache_Alpha(int32_t pixelMode, const uint8_t* row, int32_t column);
