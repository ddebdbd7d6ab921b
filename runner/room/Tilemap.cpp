// Tilemap drawing. Untrimmed tile sets go straight into the vertex batch as
// raw quads, culled to the view by whole cells; a tile-set image trimmed
// on its page has no regular tile grid on the texture, so each tile is
// drawn through the general part drawing instead.
#include "runner/room/Tilemap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "runner/core/Console.h"
#include "runner/core/MemoryManager.h"
#include "runner/data/Background.h"
#include "runner/data/TexturePage.h"
#include "runner/data/WadImage.h"
#include "runner/graphics/Batcher.h"
#include "runner/graphics/Device.h"
#include "runner/graphics/DrawDepth.h"
#include "runner/graphics/TextureQuads.h"
#include "runner/graphics/TextureTable.h"
#include "runner/graphics/Transform.h"
#include "runner/room/Layer.h"

namespace {

constexpr uint32_t kQuadVertices = 6;
// Each quad is two triangles of 6 vertices, so one reservation holds at most this many tiles.
constexpr uint32_t kMaxQuads = VertexBatch_MaxVertices / kQuadVertices;  // 2,730
constexpr uint32_t kWhite = 0xFFFFFFFF;

bool Trimmed(const TexturePageEntry& e)
{
    // A page entry counts as trimmed when its image does not start at the bounding box's corner or
    // does not fill the box.
    return e.targetX != 0 || e.targetY != 0 || e.targetWidth != e.boundingWidth ||
           e.targetHeight != e.boundingHeight;
}

struct TileCorners {
    float u[4], v[4];  // top-left, top-right, bottom-left, bottom-right
};

TileCorners Oriented(const TileSetDrawParams& p, int32_t columns, int32_t shown, uint32_t value)
{
    const auto n = uint32_t(shown), c = uint32_t(columns);
    // Tile n sits at column n % columns and row n / columns: with 8 columns, tile 19 is column 3,
    // row 2, so uL = 3 * uStep + uOrigin.
    const float uL = float(n % c) * p.uStep + p.uOrigin, uR = uL + p.tileU;
    const float vT = float(n / c) * p.vStep + p.vOrigin, vB = vT + p.tileV;
    TileCorners t{{uL, uR, uL, uR}, {vT, vT, vB, vB}};
    if ((value & TileData_Mirror) != 0) {
        std::swap(t.u[0], t.u[1]);
        std::swap(t.u[2], t.u[3]);
    }
    if ((value & TileData_Flip) != 0) {
        std::swap(t.v[0], t.v[2]);
        std::swap(t.v[1], t.v[3]);
    }
    if ((value & TileData_Rotate) != 0) {
        // top-left <- bottom-left <- bottom-right <- top-right <- top-left
        const TileCorners o = t;
        // New corner i takes old corner from[i]; the turn is applied after mirror and flip, so the
        // three flags combine in that order.
        const int from[4] = {2, 0, 3, 1};
        for (int i = 0; i < 4; ++i) {
            t.u[i] = o.u[from[i]];
            t.v[i] = o.v[from[i]];
        }
    }
    return t;
}

void PutVertex(TexturedVertex& v, float u, float tv, float x, float y, float z)
{
    v = TexturedVertex{u, tv, kWhite, x, y, z};
}

void WriteQuad(TexturedVertex* v, const TileSetDrawParams& p, const BackgroundTileSet& tiles, int32_t shown,
               uint32_t value, float x0, float y0, float z)
{
    const TileCorners t = Oriented(p, tiles.columns, shown, value);
    const float x1 = x0 + float(tiles.tileWidth), y1 = y0 + float(tiles.tileHeight);
    PutVertex(v[0], t.u[0], t.v[0], x0, y0, z);
    PutVertex(v[1], t.u[1], t.v[1], x1, y0, z);
    PutVertex(v[2], t.u[2], t.v[2], x0, y1, z);
    // The triangles are top-left, top-right, bottom-left and bottom-left, top-right, bottom-right;
    // v[3] and v[4] reuse the shared corners.
    v[3] = v[2];
    v[4] = v[1];
    PutVertex(v[5], t.u[3], t.v[3], x1, y1, z);
}

TexturedVertex* ReserveQuads(const TileSetDrawParams& p, uint32_t quads)
{
    return static_cast<TexturedVertex*>(
        VertexBatchReserve(Primitive_TriangleList, p.entry->texture, 24, quads * kQuadVertices));
}

// The per-tile path: a mirrored tile is anchored at its right edge, a
// flipped one at its bottom edge, and a turned one about its anchor so that
// it still fills the cell.
void DrawTileGeneral(const CBackground& background, const TileSetDrawParams& p, int32_t shown, uint32_t value,
                     float x0, float y0)
{
    const BackgroundTileSet& tiles = background.GetTileSet();
    const auto n = uint32_t(shown), c = uint32_t(tiles.columns);
    const float tw = float(tiles.tileWidth), th = float(tiles.tileHeight);
    // The source rectangle is in bounding-box pixels, scaled by sx to page pixels: tile width 16,
    // border 2 and column 3 give 3 * 20 + 2 = 62 before scaling.
    const float left = float(n % c) * (tw + 2.0f * float(tiles.borderX)) * p.sx + float(tiles.borderX) * p.sx;
    const float top = float(n / c) * (th + 2.0f * float(tiles.borderY)) * p.sy + float(tiles.borderY) * p.sy;
    const float mx = (value & TileData_Mirror) != 0 ? -1.0f : 1.0f;
    const float fy = (value & TileData_Flip) != 0 ? -1.0f : 1.0f;
    const bool rotate = (value & TileData_Rotate) != 0;
    const float hw = tw / 2.0f, hh = th / 2.0f;
    // With no turn, a mirror gives ox = hw + hw = tw and a flip gives oy = th, moving the anchor
    // to the far edge; when turned, ox is th unless flipped (then 0), and oy is tw only when
    // mirrored.
    const float ox = rotate ? hh * fy + hh : hw - hw * mx;
    const float oy = rotate ? hw - hw * mx : hh - hh * fy;
    const float angle = rotate ? -std::numbers::pi_v<float> / 2.0f : 0.0f;
    if (TexturePageEntry* entry = background.GetPageEntry())
        PageEntry_DrawGeneral(entry, left, top, tw * p.sx, th * p.sy, x0 + ox, y0 + oy, mx / p.sx, fy / p.sy, angle,
                              kWhite, kWhite, kWhite, kWhite, 1.0f);
    else
        Texture_DrawGeneral(background.GetTextureId(), left, top, tw * p.sx, th * p.sy, x0 + ox, y0 + oy, mx / p.sx,
                            fy / p.sy, angle, kWhite, kWhite, kWhite, kWhite, 1.0f);
}

bool Drawable(const BackgroundTileSet& tiles)
{
    // Guards the divisions and modulos by column count and tile size that follow.
    return tiles.tileIds != nullptr && tiles.columns > 0 && tiles.tileWidth > 0 && tiles.tileHeight > 0;
}

// Integer cell range [first, end) of a map axis seen through [low, high].
void CellRange(int32_t low, int32_t high, int32_t origin, int32_t size, int32_t count, int32_t* first, int32_t* end)
{
    const int64_t a = (int64_t(low) - origin) / size;
    // Origin 100, size 16, view 0 to 200: a = -100 / 16 = -6, clamped to 0, and b = (200 - 100 +
    // 16) / 16 = 7, so cells 0 to 6 are drawn. Adding size keeps a cell that is only partly inside
    // high, and 64-bit math keeps the subtraction from overflowing.
    const int64_t b = (int64_t(high) - origin + size) / size;
    *first = int32_t(std::max<int64_t>(0, a));
    *end = int32_t(std::min<int64_t>(count, b));
}

void DrawBatched(const GraphicsRect& view, const TileSetDrawParams& p, const BackgroundTileSet& tiles,
                 const CLayerTilemapElement& e, uint32_t mask, float X, float Y, float z)
{
    // The integer origin is used only for culling; quads are placed at the float X and Y.
    const int32_t ix = int32_t(X), iy = int32_t(Y);
    const int32_t tw = tiles.tileWidth, th = tiles.tileHeight;
    int32_t c0, c1, r0, r1;
    CellRange(view.left, view.right, ix, tw, e.width, &c0, &c1);
    CellRange(view.top, view.bottom, iy, th, e.height, &r0, &r1);
    if (r0 >= r1 || c0 >= c1)
        return;
    const int32_t frame = int32_t(e.frame);
    // remaining counts the cells still to visit, empty ones too, and drops on every column step,
    // including skipped cells.
    uint64_t remaining = uint64_t(r1 - r0) * uint64_t(c1 - c0);
    uint32_t quadsLeft = 0;
    TexturedVertex* out = nullptr;
    for (int32_t row = r0; row < r1; ++row) {
        const uint32_t* cells = e.cells + size_t(row) * size_t(e.width);
        for (int32_t column = c0; column < c1; ++column, --remaining) {
            const int32_t shown = TileSet_ShownTile(tiles, cells[column], mask, frame);
            if (shown == 0)
                continue;
            if (quadsLeft == 0) {
                // Space is reserved only when a non-empty tile needs it, for at most the cells
                // left: a visible area of 100 by 50 cells (5,000) first reserves 2,730 quads.
                quadsLeft = uint32_t(std::min<uint64_t>(kMaxQuads, remaining));
                out = ReserveQuads(p, quadsLeft);
            }
            WriteQuad(out, p, tiles, shown, cells[column], X + float(column * tw), Y + float(row * th), z);
            out += kQuadVertices;
            --quadsLeft;
        }
    }
    if (quadsLeft > 0)
        VertexBatch_Unreserve(quadsLeft * kQuadVertices);
}

void DrawEveryTile(const CBackground& background, const TileSetDrawParams& p, const CLayerTilemapElement& e,
                   uint32_t mask, float X, float Y)
{
    const BackgroundTileSet& tiles = background.GetTileSet();
    const int32_t frame = int32_t(e.frame);
    // This path does no culling: every cell goes through the general drawing.
    for (int32_t row = 0; row < e.height; ++row)
        for (int32_t column = 0; column < e.width; ++column) {
            const uint32_t value = e.cells[size_t(row) * size_t(e.width) + size_t(column)];
            const int32_t shown = TileSet_ShownTile(tiles, value, mask, frame);
            if (shown != 0)
                DrawTileGeneral(background, p, shown, value, X + float(column * tiles.tileWidth),
                                Y + float(row * tiles.tileHeight));
        }
}

}  // namespace

TileSetDrawParams TileSet_GetDrawParams(const CBackground* background)
{
    TileSetDrawParams p;
    if (background == nullptr)
        return p;
    const BackgroundTileSet& t = background->GetTileSet();
    const TexturePageEntry* page = background->GetPageEntry();
    // A background with no page entry uses its whole texture, so u and v are fractions of its
    // size: width 256, tile 16 and border 2 give tileU 0.0625, uOrigin 0.0078125 and uStep
    // 0.078125.
    if (page == nullptr && Texture_Exists(background->GetTextureId())) {
        const float W = float(background->GetWidth()), H = float(background->GetHeight());
        if (W <= 0 || H <= 0)
            return p;
        p.entry = Texture_GetEntry(background->GetTextureId());
        p.tileU = float(t.tileWidth) / W;
        p.tileV = float(t.tileHeight) / H;
        p.uOrigin = float(t.borderX) / W;
        p.vOrigin = float(t.borderY) / H;
        p.uStep = 2.0f * p.uOrigin + p.tileU;
        p.vStep = 2.0f * p.vOrigin + p.tileV;
        p.batched = true;
        return p;
    }
    if (page == nullptr || !Texture_Exists(page->texturePage) || page->boundingWidth <= 0 || page->boundingHeight <= 0)
        return p;
    p.entry = Texture_GetEntry(page->texturePage);
    // The ratio of source size to bounding size converts bounding-box pixels to page pixels.
    p.sx = float(page->sourceWidth) / float(page->boundingWidth);
    p.sy = float(page->sourceHeight) / float(page->boundingHeight);
    if (Trimmed(*page))
        return p;
    // Texel sizes turn page pixels into texture coordinates, offset by the entry's place on the
    // page.
    const float ru = p.entry->texelWidth, rv = p.entry->texelHeight;
    p.tileU = float(t.tileWidth) * ru * p.sx;
    p.tileV = float(t.tileHeight) * rv * p.sy;
    p.uOrigin = float(page->sourceX) * ru + float(t.borderX) * ru * p.sx;
    p.vOrigin = float(page->sourceY) * rv + float(t.borderY) * rv * p.sy;
    p.uStep = 2.0f * float(t.borderX) * ru * p.sx + p.tileU;
    p.vStep = 2.0f * float(t.borderY) * rv * p.sy + p.tileV;
    p.batched = true;
    return p;
}

int32_t TileSet_ShownTile(const BackgroundTileSet& tiles, uint32_t value, uint32_t mask, int32_t frame)
{
    // The index bits survive only where both masks keep them; index 0 means an empty cell.
    const uint32_t t = value & mask & TileData_IndexMask;
    if (t == 0 || tiles.tileIds == nullptr || int64_t(t) >= int64_t(tiles.tileCount))
        return 0;
    const int64_t frames = std::max(tiles.framesPerTile, 1);
    // Each tile has a run of frames: framesPerTile 4, tile 3 and frame 2 give entry 14, read as a
    // 4-byte value at byte 56.
    const int64_t entry = int64_t(t) * frames + frame;
    if (frame < 0 || frame >= frames || entry >= int64_t(tiles.tileCount) * tiles.framesPerTile)
        return 0;
    return Wad_S32At(tiles.tileIds + entry * 4);
}

void Tilemap_Draw(const GraphicsRect& view, CLayer* layer, CLayerElement* element)
{
    if (element != nullptr && element->kind == LAYER_ELEMENT_TILEMAP)
        Tilemap_DrawElement(view, layer, static_cast<CLayerTilemapElement*>(element), 0, 0, 0);
}

void Tilemap_DrawElement(const GraphicsRect& view, CLayer* layer, const CLayerTilemapElement* e, float x, float y,
                         float depth)
{
    const CBackground* background = Background_Get(e->tileset);
    if (background == nullptr || e->cells == nullptr || !Drawable(background->GetTileSet()))
        return;
    const TileSetDrawParams p = TileSet_GetDrawParams(background);
    if (p.entry == nullptr)
        return;
    // With a layer, the element's place adds the layer offset and the depth comes from the current
    // draw depth; without one, the caller's x, y and depth are used as given.
    const float X = layer != nullptr ? e->x + layer->x : x;
    const float Y = layer != nullptr ? e->y + layer->y : y;
    const float z = layer != nullptr ? Graphics_GetDrawDepth() : depth;
    // The element mask is narrowed by the global mask before any tile index is read.
    const uint32_t mask = e->mask & TilemapGlobalMask;
    if (p.batched)
        DrawBatched(view, p, background->GetTileSet(), *e, mask, X, Y, z);
    else
        DrawEveryTile(*background, p, *e, mask, X, Y);
}

void Tile_Draw(const GraphicsRect&, const CBackground* background, uint32_t value, int32_t frame, float x, float y,
               float depth)
{
    if (background == nullptr || !Drawable(background->GetTileSet()))
        return;
    const TileSetDrawParams p = TileSet_GetDrawParams(background);
    if (p.entry == nullptr)
        return;
    const BackgroundTileSet& tiles = background->GetTileSet();
    const int32_t frames = std::max(tiles.framesPerTile, 1);
    // Wraps any frame, negatives too, into 0 to frames - 1: frame -1 with 4 frames gives ((-1 % 4)
    // + 4) % 4 = 3.
    const int32_t f = ((frame % frames) + frames) % frames;
    const int32_t shown = TileSet_ShownTile(tiles, value, TilemapGlobalMask, f);
    if (shown == 0)
        return;
    if (p.batched)
        WriteQuad(ReserveQuads(p, 1), p, tiles, shown, value, x, y, depth);
    else
        DrawTileGeneral(*background, p, shown, value, x, y);
}

uint32_t* Tilemap_AllocCells(int64_t width, int64_t height)
{
    if (width <= 0 || height <= 0)
        return nullptr;
    const uint64_t cells = uint64_t(width) * uint64_t(height);
    // The cap is tested on the 64-bit product before it is narrowed to a 32-bit byte count.
    if (cells > Tilemap_MaxCells) {
        MainConsole->Output("tilemap of %lld x %lld cells is larger than %llu cells, not made\n", (long long)width,
                            (long long)height, (unsigned long long)Tilemap_MaxCells);
        return nullptr;
    }
    return static_cast<uint32_t*>(MemoryManager_Alloc(uint32_t(cells * 4), __FILE__, __LINE__, true));
}

bool Tilemap_Resize(CLayerTilemapElement* e, int32_t width, int32_t height)
{
    // An unchanged size keeps the cells as they are.
    if (width == e->width && height == e->height)
        return true;
    // A requested size below 1 becomes 1 for the new cells.
    const int32_t w = std::max(width, 1), h = std::max(height, 1);
    uint32_t* cells = Tilemap_AllocCells(w, h);
    // When the allocation fails, the element keeps its old cells and size.
    if (cells == nullptr)
        return false;
    if (e->cells != nullptr) {
        // Only the overlap of the old and new sizes is copied, row by row, since the row widths
        // differ.
        const int32_t rows = std::min(h, e->height), columns = std::min(w, e->width);
        for (int32_t r = 0; r < rows; ++r)
            std::memcpy(cells + size_t(r) * size_t(w), e->cells + size_t(r) * size_t(e->width),
                        size_t(columns) * 4);
        // Cells that lie inside the loaded WAD image are not freed; only separately allocated ones
        // are.
        if (!Wad_Contains(e->cells))
            MemoryManager_Free(e->cells);
    }
    e->cells = cells;
    e->width = w;
    e->height = h;
    return true;
}
