#pragma once
// Tilemaps: the cell word, the tile set's placement on its texture, drawing
// whole maps and single cells into the vertex batch, and resizing. Main
// thread only.

#include <cstdint>

class CBackground;
struct BackgroundTileSet;
struct CLayer;
struct CLayerElement;
struct CLayerTilemapElement;
struct GraphicsRect;
struct TextureEntry;

// The cell word.
inline constexpr uint32_t TileData_IndexMask = 0x7FFFF;
inline constexpr uint32_t TileData_Mirror = 0x10000000;
inline constexpr uint32_t TileData_Flip = 0x20000000;
inline constexpr uint32_t TileData_Rotate = 0x40000000;

// The largest map, in cells: every cell array is allocated whole, so a map
// read or sized beyond this is refused instead of asking for gigabytes.
inline constexpr uint64_t Tilemap_MaxCells = uint64_t(1) << 24;

// How a tile set's tiles lie on the texture they are drawn from.
struct TileSetDrawParams {
    TextureEntry* entry = nullptr;  // none: nothing can be drawn
    float uOrigin = 0, vOrigin = 0;
    float tileU = 0, tileV = 0;
    float uStep = 0, vStep = 0;
    float sx = 1, sy = 1;
    bool batched = false;  // false: the image is trimmed on its page
};

TileSetDrawParams TileSet_GetDrawParams(const CBackground* background);

// The tile number a cell shows at a frame, 0 for nothing: an empty cell, a
// cell whose index is not in the tile set, or a table entry of 0. Frames per
// tile of 0 or less count as 1.
int32_t TileSet_ShownTile(const BackgroundTileSet& tiles, uint32_t value, uint32_t mask, int32_t frame);

// The layer drawing: the element on its layer at the current draw depth.
void Tilemap_Draw(const GraphicsRect& view, CLayer* layer, CLayerElement* element);
// With a layer, at the element's place on it and the current draw depth;
// without one at (x, y) and `depth` (the element's own x and y unused).
void Tilemap_DrawElement(const GraphicsRect& view, CLayer* layer, const CLayerTilemapElement* element, float x,
                         float y, float depth);
// One cell with its top-left corner at (x, y). Negative frames wrap into
// the tile's frames.
void Tile_Draw(const GraphicsRect& view, const CBackground* background, uint32_t value, int32_t frame, float x,
               float y, float depth);

// A zero-filled owned cell array; null for no cells or more than
// `Tilemap_MaxCells` (reported on the error console).
uint32_t* Tilemap_AllocCells(int64_t width, int64_t height);
// New size (each at least 1), keeping the overlapping cells; the data
// file's words are never written. False when the size is refused.
bool Tilemap_Resize(CLayerTilemapElement* element, int32_t width, int32_t height);
