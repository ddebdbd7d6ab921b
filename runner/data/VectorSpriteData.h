#pragma once
// The vector data a kind-1 sprite owns: items (shapes already cut into
// triangles, and bitmaps) and a timeline whose frames place items with a
// matrix, a colour transform, a depth and a clip depth. Shape points,
// offsets and matrices are in twips (1/20 pixel); timeline and frame
// bounds in pixels. Every index in here was checked against its array when
// the data was read, so drawing and point tests never test them again.

#include <array>
#include <cstdint>
#include <vector>

inline constexpr float VectorSprite_TwipScale = 0.05f;

// Two rows of the affine transform: x' = m00 x + m10 y + m30,
// y' = m01 x + m11 y + m31.
struct VectorAffine {
    float m00 = 1, m10 = 0, m30 = 0, m01 = 0, m11 = 1, m31 = 0;
};

enum : int32_t {
    VectorFill_None = 0,  // a kind the reader does not know: draws nothing
    VectorFill_Solid = 1,
    VectorFill_Gradient = 2,
    VectorFill_Bitmap = 3,
};

struct VectorGradientStop {
    int32_t ratio = 0;
    uint32_t colour = 0;
};

struct VectorFill {
    int32_t kind = VectorFill_None;
    uint32_t colour = 0;        // solid; low byte red, then green, blue, alpha
    int32_t gradientKind = 0;   // 0 linear, 1 radial
    int32_t pageEntry = -1;     // gradients: an index into the data's entries, -1 for the own texture
    std::vector<VectorGradientStop> stops;
    int32_t repeat = 0;         // bitmap: 0 and 2 repeat, 1 and 3 clamp
    int32_t bitmapId = 0;
    int32_t bitmapItem = -1;    // index of the bitmap item, -1 when not found
    VectorAffine matrix;
    mutable int32_t textureId = -1;  // a gradient's texture, made when first drawn
};

// One geometry record. Points and offsets are (x, y) pairs; triangles are
// three vertex indexes; fringe edges two.
struct VectorGeometry {
    int32_t header = 0;
    int32_t fillStyle = -1;  // -1 none, else an index into the subshape's fills
    int32_t lineStyle = -1;  // -1 none, else an index into its line colours
    std::vector<float> fillPoints;
    std::vector<uint16_t> pairs;
    std::vector<uint16_t> fillTriangles;
    std::vector<float> strokePoints;
    std::vector<uint16_t> strokeTriangles;
    std::vector<uint16_t> fillFringeEdges;
    std::vector<float> fillFringeOffsets;
    std::vector<uint16_t> strokeFringeEdges;
    std::vector<float> strokeFringeOffsets;
};

struct VectorSubshape {
    std::vector<VectorFill> fills;
    std::vector<uint32_t> lineColours;
    std::vector<VectorGeometry> records;
};

enum : int32_t {
    VectorItem_Empty = 0,
    VectorItem_Shape = 1,
    VectorItem_Bitmap = 2,
};

struct VectorItem {
    int32_t kind = VectorItem_Empty;
    int32_t id = 0;
    std::array<int32_t, 4> header{};
    std::vector<VectorSubshape> subshapes;
    // Bitmaps carried inline: their decoded R, G, B, A pixels (none when
    // they did not decode; fills that use them then draw nothing) and the
    // texture made from them when first drawn. Bitmaps on a page entry
    // (version 8 and later: pageEntry an index into the data's entries, or
    // -1 for none) have no pixels of their own.
    int32_t format = 0;
    int32_t width = 0, height = 0;
    int32_t pageEntry = -1;
    std::vector<uint8_t> pixels;
    mutable int32_t textureId = -1;
};

// Colour channels 0 red, 1 green, 2 blue, 3 alpha; multipliers of 256 mean 1.
struct VectorPlaced {
    int32_t visible = 0;
    int32_t item = 0;
    int32_t depth = 0;
    int32_t clipDepth = 0;
    std::array<int32_t, 4> multiply{};
    std::array<int32_t, 4> add{};
    std::array<int32_t, 4> fringeAdd{};
    std::array<float, 4> scaled{};
    VectorAffine matrix;
};

struct VectorFrame {
    std::vector<VectorPlaced> objects;
    float left = 0, right = 0, top = 0, bottom = 0;
};

struct TexturePageEntry;

struct VectorData {
    int32_t version = 4;
    // The sprite's texture-page entries that gradient and bitmap fills of
    // version 8 and later name by index (inside the loaded data file, which
    // outlives every sprite; an entry may be null).
    std::vector<const TexturePageEntry*> entries;
    std::vector<VectorItem> items;
    std::vector<VectorFrame> frames;
    float left = 0, right = 0, top = 0, bottom = 0;
};

class CSprite;

// The sprite's vector data, or null.
const VectorData* VectorSprite_Data(const CSprite* sprite);

// A gradient's colour at a ratio (clamped to 0 .. 255) between its stops;
// 0 without stops.
uint32_t VectorGradient_ColourAt(const VectorFill& fill, int32_t ratio);
// The gradient's texture id, made on the first call; -1 for a gradient kind
// other than linear (0) and radial (1).
int32_t VectorGradient_Texture(const VectorFill& fill);
void VectorGradient_FreeTextures(VectorData& data);

// An inline bitmap's three blocks (sizes as stored) and the image tables
// shared by bitmaps of format 0 (size 0 when the data has none).
struct VectorBitmapBlocks {
    const uint8_t* data[3] = {};
    uint32_t size[3] = {};
    const uint8_t* tables = nullptr;
    uint32_t tablesSize = 0;
};

// Decodes the bitmap `item` (its format, width and height read) from its
// blocks into its pixels; formats above 9 and images that do not decode
// leave it without pixels.
void VectorBitmap_Decode(VectorItem& item, const VectorBitmapBlocks& blocks);
// The bitmap's texture id, made on the first call; -1 without pixels.
int32_t VectorBitmap_Texture(const VectorItem& item);
void VectorBitmap_FreeTextures(VectorData& data);
