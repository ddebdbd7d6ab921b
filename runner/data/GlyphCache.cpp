/*
 * Keeps glyphs rendered by FreeType in fixed-size cells of one RGBA texture and reuses cells in
 * the order they were last fetched. Init sizes the cells from the face's maximum advance and line
 * height, fills a new texture with transparent white and links the cells into a list laid out row
 * by row. Fetch takes the tail cell, moves it to the head, unhooks its old glyph by setting that
 * glyph's x and y to -1, renders the new glyph into the cell and uploads the cell's region. The
 * free functions give pixel alpha, a texture side fitted to a wanted cell count, and the number of
 * cells a texture holds.
 */
#include "runner/data/GlyphCache.h"

#include <algorithm>
#include <cstring>

#include "runner/data/Font.h"
#include "runner/graphics/Batcher.h"
#include "runner/graphics/TextureObject.h"
#include "runner/graphics/TextureTable.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace {

constexpr int32_t kFormatKind = 4;
// Glyph pixels are written white as well, so only alpha carries a glyph's shape.
constexpr uint8_t kTransparentWhite[4] = {0xFF, 0xFF, 0xFF, 0x00};

int32_t PixelsUp(FT_Pos v)
{
    // FreeType metrics are 26.6 fixed point and this rounds up; for example, 64 gives 1 and 65
    // gives 2.
    return int32_t((v + 63) >> 6);
}

}  // namespace

int32_t Texture_BytesPerPixel(int32_t formatKind)
{
    switch (formatKind) {
    case 6: case 7: case 8: case 10: return 4;
    case 9: case 11: return 2;
    default: return 1;
    }
}

// Grey levels of 2 and 4 bits are spread over the whole byte, so that full
// coverage is opaque.
int32_t GlyphCache_Alpha(int32_t pixelMode, const uint8_t* row, int32_t column)
{
    switch (pixelMode) {
    // The leftmost pixel is the highest bit; for example, 2-bit level 3 gives 255 and 4-bit level
    // 15 gives 255.
    case FT_PIXEL_MODE_MONO: return (row[column >> 3] >> (7 - (column & 7))) & 1 ? 0xFF : 0;
    case FT_PIXEL_MODE_GRAY2: return ((row[column >> 2] >> (6 - 2 * (column & 3))) & 3) * 85;
    case FT_PIXEL_MODE_GRAY4: return ((row[column >> 1] >> (4 - 4 * (column & 1))) & 15) * 17;
    case FT_PIXEL_MODE_GRAY:
    case FT_PIXEL_MODE_LCD:
    case FT_PIXEL_MODE_LCD_V: return row[column];
    // -1 marks a pixel mode not handled here, and CopyBitmap ends that row on it.
    default: return -1;
    }
}

int32_t GlyphCache_FitSide(int32_t start, int32_t cellWidth, int32_t cellHeight, int64_t wanted)
{
    const int64_t area = int64_t(cellWidth) * cellHeight;
    int64_t side = start;
    // Halves while the texture holds over four times the wanted cells; for example, start 1024
    // with 20×20 cells and 96 wanted goes 1024, 512, then stops at 256 since 65536 / 400 = 163 is
    // not above 384. A zero cell area returns start.
    while (area > 0 && side > 1 && side * side / area > 4 * wanted)
        side /= 2;
    return int32_t(side);
}

int64_t GlyphCache_CellsThatFit(int32_t width, int32_t height, int32_t cellWidth, int32_t cellHeight)
{
    // Four pixels of border and two per cell; for example, 256×256 with 20×20 cells gives 11 rows
    // and 11 columns, 121 cells. Negative results become 0.
    const int64_t rows = (int64_t(height) - 4) / (int64_t(cellHeight) + 2);
    const int64_t columns = (int64_t(width) - 4) / (int64_t(cellWidth) + 2);
    return std::max<int64_t>(rows, 0) * std::max<int64_t>(columns, 0);
}

GlyphCache::~GlyphCache() { Clear(); }

// Only the cell list is freed; the texture is left as it is.
void GlyphCache::Clear()
{
    for (GlyphCacheCell* cell = m_first; cell != nullptr;) {
        GlyphCacheCell* next = cell->next;
        delete cell;
        cell = next;
    }
    m_first = m_last = nullptr;
    m_cellCount = 0;
}

bool GlyphCache::Init(int32_t width, int32_t height, FT_FaceRec_* face, int32_t wanted)
{
    Clear();
    m_face = face;
    m_cellWidth = PixelsUp(face->size->metrics.max_advance);
    m_cellHeight = PixelsUp(face->size->metrics.height);
    m_textureWidth = width;
    m_textureHeight = height;
    const int64_t fits = GlyphCache_CellsThatFit(width, height, m_cellWidth, m_cellHeight);
    // At least one cell, even when none fits, otherwise the smaller of wanted and what fits.
    m_cellCount = int32_t(std::max<int64_t>(std::min<int64_t>(wanted, fits), 1));

    m_textureId = Texture_CreateEmpty(width, height, false, false, kFormatKind);
    m_texture = Texture_GetObject(m_textureId);
    // With no cells on failure, Fetch answers null.
    if (m_texture == nullptr || m_texture->pixels == nullptr) {
        Texture_Free(m_textureId);
        m_textureId = -1;
        m_texture = nullptr;
        m_cellCount = 0;
        return false;
    }
    // The texture's own size is used, so the fill covers what was actually created.
    const size_t pixels = size_t(m_texture->width) * size_t(m_texture->height);
    for (size_t i = 0; i < pixels; ++i)
        std::memcpy(m_texture->pixels + 4 * i, kTransparentWhite, 4);

    int32_t x = m_padX, y = m_padY;
    for (int32_t i = 0; i < m_cellCount; ++i) {
        auto* cell = new GlyphCacheCell;
        cell->x = x;
        cell->y = y;
        cell->previous = m_last;
        (m_last != nullptr ? m_last->next : m_first) = cell;
        m_last = cell;
        x += m_cellWidth + m_padX;
        // Wraps to a new row when the next cell would pass the right edge.
        if (x > width - m_cellWidth) {
            x = m_padX;
            y += m_cellHeight + m_padY;
        }
    }
    return true;
}

void GlyphCache::ClearCell(const GlyphCacheCell& cell)
{
    // Clamped so a cell at the edge never writes outside the texture.
    const int32_t right = std::min(cell.x + m_cellWidth, m_texture->width);
    const int32_t bottom = std::min(cell.y + m_cellHeight, m_texture->height);
    for (int32_t y = cell.y; y < bottom; ++y)
        for (int32_t x = cell.x; x < right; ++x)
            std::memcpy(m_texture->pixels + (size_t(y) * size_t(m_texture->width) + size_t(x)) * 4,
                        kTransparentWhite, 4);
}

void GlyphCache::CopyBitmap(const GlyphCacheCell& cell)
{
    const FT_GlyphSlot slot = m_face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.buffer == nullptr || bitmap.rows == 0)
        return;
    // The glyph starts the ascender minus its bearing below the cell top, so glyphs share a
    // baseline; for example, ascender 768 and bearing 576 (26.6) start it 3 rows down.
    const int32_t top = cell.y + std::max(0, PixelsUp(m_face->size->metrics.ascender - slot->metrics.horiBearingY));
    const int32_t right = std::min(cell.x + m_cellWidth, m_texture->width);
    const int32_t bottom = std::min(cell.y + m_cellHeight, m_texture->height);
    // The pitch steps one row down; an upward bitmap starts at its end.
    const int32_t pitch = bitmap.pitch;
    // A negative pitch means the rows are stored bottom-up, so the top row is the last one in the
    // buffer.
    const uint8_t* first = pitch >= 0 ? bitmap.buffer : bitmap.buffer + size_t(bitmap.rows - 1) * size_t(-pitch);
    for (int32_t r = 0; r < int32_t(bitmap.rows) && top + r < bottom; ++r) {
        const uint8_t* row = first + int64_t(r) * pitch;
        for (int32_t c = 0; c < int32_t(bitmap.width) && cell.x + c < right; ++c) {
            const int32_t alpha = GlyphCache_Alpha(bitmap.pixel_mode, row, c);
            if (alpha < 0)
                break;
            uint8_t* to = m_texture->pixels + (size_t(top + r) * size_t(m_texture->width) + size_t(cell.x + c)) * 4;
            to[0] = to[1] = to[2] = 0xFF;
            to[3] = uint8_t(alpha);
        }
    }
}

GlyphCacheCell* GlyphCache::Fetch(FontGlyph* glyph, uint64_t frame, bool antialias)
{
    // The tail is the cell fetched longest ago; a single-cell list is already at the head and is
    // not relinked.
    GlyphCacheCell* cell = m_last;
    if (cell == nullptr)
        return nullptr;
    if (cell != m_first) {
        m_last = cell->previous;
        m_last->next = nullptr;
        cell->previous = nullptr;
        cell->next = m_first;
        m_first->previous = cell;
        m_first = cell;
    }
    if (cell->glyph != nullptr) {
        // Quads of this frame still read the old pixels.
        if (cell->lastFrame == frame) {
            VertexBatchFlush();
            ++m_flushes;
        }
        // The evicted glyph's -1 position marks it as no longer cached.
        cell->glyph->x = cell->glyph->y = -1;
    }
    cell->glyph = glyph;
    glyph->x = int16_t(cell->x);
    glyph->y = int16_t(cell->y);
    // Cleared before rendering, so a glyph that fails to load or render leaves an empty cell
    // rather than old pixels.
    ClearCell(*cell);
    const FT_UInt index = FT_Get_Char_Index(m_face, glyph->character);
    if (FT_Load_Glyph(m_face, index, FT_LOAD_DEFAULT) == 0 &&
        FT_Render_Glyph(m_face->glyph, antialias ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) == 0)
        CopyBitmap(*cell);
    // The whole cell is uploaded, its cleared parts included.
    Graphics_UpdateTextureRegion(m_texture, cell->x, cell->y, m_cellWidth, m_cellHeight);
    return cell;
}
