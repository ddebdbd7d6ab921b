// Reading a room's layer list from the data-file image. The list and every
// record it points at are outside input: each layer record is checked in
// full (offsets, counts, texts, sizes) before anything of it is built, so a
// damaged record adds nothing to the room and ends the load with an error
// that names the room and the layer.
#include <cstring>
#include <string>

#include "runner/core/MemoryManager.h"
#include "runner/data/WadImage.h"
#include "runner/room/Layer.h"
#include "runner/room/Room.h"
#include "runner/room/Tilemap.h"

namespace {

// Byte sizes of the fixed record parts. The common head holds the name offset at 0, the id at 4,
// the kind at 8, the depth at 12, x, y, hspeed and vspeed at 16 to 28, and the visible flag at 32.
constexpr uint32_t kCommonSize = 36;
constexpr uint32_t kBackgroundSize = 76;
constexpr uint32_t kInstanceHeadSize = 40;
constexpr uint32_t kAssetSize = 44;
constexpr uint32_t kTilemapHeadSize = 48;
constexpr uint32_t kTileRecordSize = 48;
constexpr uint32_t kSpriteRecordSize = 44;

// Any other kind value still builds a layer, but that layer has no elements.
enum LayerRecordKind : uint32_t {
    kKindBackground = 1,
    kKindInstances = 2,
    kKindAssets = 3,
    kKindTilemap = 4,
};

float F32At(const uint8_t* at)
{
    const uint32_t bits = Wad_U32At(at);
    float value;
    // Copies the bits rather than casting the pointer, so the word is reinterpreted as a float
    // without an aliasing cast.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The image and the room being read, with checked access.
struct LayerReader {
    const uint8_t* image;
    uint32_t size;
    const char* roomName;
    std::string error;

    // Compares against `size - offset` only after `offset <= size`, so nothing can wrap. For
    // example, with size 100 and offset 96, 4 bytes fit but 5 do not.
    bool Fits(uint64_t offset, uint64_t bytes) const { return offset <= size && bytes <= size - offset; }

    bool Fail(std::string text)
    {
        // Only the first error is kept, so the message names the check that failed first.
        if (error.empty())
            error = std::move(text);
        return false;
    }

    // These accessors do no checking: callers must have proved the range with Fits first.
    const uint8_t* At(uint32_t offset) const { return image + offset; }
    uint32_t U32(uint32_t offset) const { return Wad_U32At(image + offset); }
    int32_t S32(uint32_t offset) const { return Wad_S32At(image + offset); }
    float F32(uint32_t offset) const { return F32At(image + offset); }

    // A text reference: 0 for none, else a terminated text inside the image.
    bool TextOk(uint32_t offset) const
    {
        if (offset == 0)
            return true;
        if (offset >= size)
            return false;
        // The terminator must lie before the end of the image, so reading the text can never run
        // off it.
        return std::memchr(image + offset, 0, size - offset) != nullptr;
    }
    const char* Text(uint32_t offset) const { return offset == 0 ? nullptr : reinterpret_cast<const char*>(image + offset); }

    // A list {i32 count; count u32 offsets} at `offset`; the count (0 when
    // negative) through `count`.
    bool ListOk(uint32_t offset, uint32_t recordSize, const char* what, int32_t* count)
    {
        *count = 0;
        if (offset == 0)
            return true;
        if (!Fits(offset, 4))
            return Fail(std::string(what) + " list offset outside the file");
        const int32_t n = S32(offset);
        // A count of zero or below means an empty list.
        if (n <= 0)
            return true;
        // Widened to 64 bits so a large count cannot wrap `n * 4` into a range that passes.
        if (!Fits(uint64_t(offset) + 4, uint64_t(n) * 4))
            return Fail(std::string(what) + " list of " + std::to_string(n) + " entries runs past the end of the file");
        for (int32_t i = 0; i < n; ++i) {
            const uint32_t record = U32(offset + 4 + 4 * uint32_t(i));
            // A zero entry is refused, as is any record too short for its fixed size.
            if (record == 0 || !Fits(record, recordSize))
                return Fail(std::string(what) + " " + std::to_string(i) + " lies outside the file");
        }
        *count = n;
        return true;
    }
};

bool CheckLayer(LayerReader& r, uint32_t record)
{
    if (record == 0 || !r.Fits(record, kCommonSize))
        return r.Fail("record lies outside the file");
    if (!r.TextOk(r.U32(record)))
        return r.Fail("name lies outside the file");
    int32_t count = 0;
    switch (r.U32(record + 8)) {
    case kKindBackground:
        // Fail always returns false, so this yields true only when the background record fits.
        return r.Fits(record, kBackgroundSize) || r.Fail("background record runs past the end of the file");
    case kKindInstances:
        if (!r.Fits(record, kInstanceHeadSize))
            return r.Fail("instance record runs past the end of the file");
        count = r.S32(record + 36);
        // Each listed instance is a 4-byte id after the 40-byte head.
        if (count < 0 || !r.Fits(uint64_t(record) + kInstanceHeadSize, uint64_t(count) * 4))
            return r.Fail("instance count " + std::to_string(count) + " does not fit the file");
        return true;
    case kKindAssets: {
        if (!r.Fits(record, kAssetSize))
            return r.Fail("asset record runs past the end of the file");
        // Both calls share `count`, so after the second one it holds the sprite count that the
        // loop below uses.
        if (!r.ListOk(r.U32(record + 36), kTileRecordSize, "tile", &count) ||
            !r.ListOk(r.U32(record + 40), kSpriteRecordSize, "sprite", &count))
            return false;
        const uint32_t sprites = r.U32(record + 40);
        for (int32_t i = 0; i < count; ++i)
            if (!r.TextOk(r.U32(r.U32(sprites + 4 + 4 * uint32_t(i)))))
                return r.Fail("name of sprite " + std::to_string(i) + " lies outside the file");
        return true;
    }
    case kKindTilemap: {
        if (!r.Fits(record, kTilemapHeadSize))
            return r.Fail("tilemap record runs past the end of the file");
        const int32_t width = r.S32(record + 40);
        const int32_t height = r.S32(record + 44);
        if (width < 0 || height < 0)
            return r.Fail("tilemap size " + std::to_string(width) + " x " + std::to_string(height) + " is negative");
        // The cell limit is checked before the byte size, so `width * height * 4` stays small
        // enough for the Fits check and for the 32-bit copy size in AddTilemap.
        if (uint64_t(width) * uint64_t(height) > Tilemap_MaxCells)
            return r.Fail("tilemap size " + std::to_string(width) + " x " + std::to_string(height) +
                          " is more than " + std::to_string(Tilemap_MaxCells) + " cells");
        if (!r.Fits(uint64_t(record) + kTilemapHeadSize, uint64_t(width) * uint64_t(height) * 4))
            return r.Fail("tilemap cells run past the end of the file");
        return true;
    }
    default:
        // Unknown kinds pass once the common head and the name are proven.
        return true;
    }
}

void AddBackground(CRoom* room, CLayer* layer, const LayerReader& r, uint32_t record)
{
    auto* e = static_cast<CLayerBackgroundElement*>(Layer_AllocElement(LAYER_ELEMENT_BACKGROUND));
    LayerBackground* b = Layer_AllocBackground();
    const uint32_t colour = r.U32(record + 60);
    b->visible = r.U32(record + 36) != 0;
    b->foreground = r.U32(record + 40) != 0;
    b->spriteIndex = r.S32(record + 44);
    b->htiled = r.U32(record + 48) != 0;
    b->vtiled = r.U32(record + 52) != 0;
    b->stretch = r.U32(record + 56) != 0;
    // The colour word holds alpha in its top byte and the blend in its low 24 bits. For example,
    // 0x80FFFFFF gives blend 0xFFFFFF and alpha 128/255, about 0.502.
    b->blend = static_cast<int32_t>(colour & 0xFFFFFF);
    b->alpha = static_cast<float>(colour >> 24) / 255.0f;
    b->imageIndex = r.F32(record + 64);
    b->imageSpeed = r.F32(record + 68);
    b->speedType = r.S32(record + 72);
    e->background = b;
    // The element shares the layer's name pointer, which points into the image.
    e->name = layer->name;
    Layer_AddElement(room, layer, e, false);
}

void AddInstances(CRoom* room, CLayer* layer, const LayerReader& r, uint32_t record)
{
    const int32_t count = r.S32(record + 36);
    for (int32_t i = 0; i < count; ++i) {
        auto* e = static_cast<CLayerInstanceElement*>(Layer_AllocElement(LAYER_ELEMENT_INSTANCE));
        // Holds only the instance id; no instance is bound yet, and `live` and `instance` are left
        // to the allocator.
        e->instanceId = r.S32(record + kInstanceHeadSize + 4 * uint32_t(i));
        e->id = Layer_ElementIdCounter++;
        Layer_LinkElement(room, layer, e, false);
    }
}

void AddTile(CRoom* room, CLayer* layer, const LayerReader& r, uint32_t t)
{
    auto* e = static_cast<CLayerTileElement*>(Layer_AllocElement(LAYER_ELEMENT_TILE));
    const uint32_t colour = r.U32(t + 44);
    // Tile records are read at these offsets; bytes 28 to 35 are not read.
    e->x = static_cast<float>(r.S32(t));
    e->y = static_cast<float>(r.S32(t + 4));
    e->sprite = r.S32(t + 8);
    e->left = r.S32(t + 12);
    e->top = r.S32(t + 16);
    e->width = r.S32(t + 20);
    e->height = r.S32(t + 24);
    e->xscale = r.F32(t + 36);
    e->yscale = r.F32(t + 40);
    e->blend = colour & 0xFFFFFF;
    e->alpha = static_cast<float>(colour >> 24) / 255.0f;
    // Tiles from a record always start visible, since the record carries no visibility field.
    e->visible = true;
    Layer_AddElement(room, layer, e, false);
}

void AddSprite(CRoom* room, CLayer* layer, const LayerReader& r, uint32_t s)
{
    auto* e = static_cast<CLayerSpriteElement*>(Layer_AllocElement(LAYER_ELEMENT_SPRITE));
    const uint32_t colour = r.U32(s + 24);
    // The name stays in place inside the image, or is null for offset 0.
    e->name = r.Text(r.U32(s));
    e->sprite = r.S32(s + 4);
    e->x = static_cast<float>(r.S32(s + 8));
    e->y = static_cast<float>(r.S32(s + 12));
    e->xscale = r.F32(s + 16);
    e->yscale = r.F32(s + 20);
    e->blend = colour & 0xFFFFFF;
    e->alpha = static_cast<float>(colour >> 24) / 255.0f;
    e->imageSpeed = r.F32(s + 28);
    e->speedType = r.S32(s + 32);
    e->imageIndex = r.F32(s + 36);
    e->angle = r.F32(s + 40);
    e->id = Layer_ElementIdCounter++;
    Layer_LinkElement(room, layer, e, false);
}

template <class Add>
void ForEachListed(const LayerReader& r, uint32_t list, Add add)
{
    if (list == 0)
        return;
    // Runs only after CheckLayer has checked the list, so every offset is in range; a count below
    // one adds nothing.
    const int32_t count = r.S32(list);
    for (int32_t i = 0; i < count; ++i)
        add(r.U32(list + 4 + 4 * uint32_t(i)));
}

void AddAssets(CRoom* room, CLayer* layer, const LayerReader& r, uint32_t record)
{
    ForEachListed(r, r.U32(record + 36), [&](uint32_t t) { AddTile(room, layer, r, t); });
    ForEachListed(r, r.U32(record + 40), [&](uint32_t s) { AddSprite(room, layer, r, s); });
}

void AddTilemap(CRoom* room, CLayer* layer, const LayerReader& r, uint32_t record)
{
    auto* e = static_cast<CLayerTilemapElement*>(Layer_AllocElement(LAYER_ELEMENT_TILEMAP));
    e->tileset = r.S32(record + 36);
    e->width = r.S32(record + 40);
    e->height = r.S32(record + 44);
    const uint64_t cells = uint64_t(e->width) * uint64_t(e->height);
    const uint8_t* at = r.At(record + kTilemapHeadSize);
    // A map with zero width or zero height has no cell array at all.
    if (cells == 0) {
        e->cells = nullptr;
    } else if (reinterpret_cast<uintptr_t>(at) % alignof(uint32_t) == 0) {
        // Aligned cells are used in place inside the image, so the element does not own them.
        e->cells = reinterpret_cast<uint32_t*>(const_cast<uint8_t*>(at));
    } else {
        // Cells that do not sit on a word boundary are copied, so that no
        // word is ever read unaligned; the copy belongs to the element.
        e->cells = static_cast<uint32_t*>(MemoryManager_Alloc(static_cast<uint32_t>(cells * 4), __FILE__, __LINE__, false));
        std::memcpy(e->cells, at, cells * 4);
    }
    e->name = layer->name;
    Layer_AddElement(room, layer, e, false);
}

CLayer* BuildLayer(CRoom* room, const LayerReader& r, uint32_t record)
{
    // Reads the common head without checks and is only reached after CheckLayer has accepted the
    // record.
    CLayer* layer = Layer_AllocLayer();
    layer->name = r.Text(r.U32(record));
    layer->id = r.S32(record + 4);
    layer->depth = r.S32(record + 12);
    layer->x = r.F32(record + 16);
    layer->y = r.F32(record + 20);
    layer->hspeed = r.F32(record + 24);
    layer->vspeed = r.F32(record + 28);
    layer->visible = r.U32(record + 32) != 0;
    switch (r.U32(record + 8)) {
    case kKindBackground:
        AddBackground(room, layer, r, record);
        break;
    case kKindInstances:
        AddInstances(room, layer, r, record);
        break;
    case kKindAssets:
        AddAssets(room, layer, r, record);
        break;
    case kKindTilemap:
        AddTilemap(room, layer, r, record);
        break;
    default:
        break;
    }
    return layer;
}

bool Refuse(const LayerReader& r, int32_t index)
{
    // Passes on whatever Wad_Fail returns, reporting the layer's index in the list with the first
    // error recorded.
    return Wad_Fail("ROOM", "room %s: layer %d: %s", r.roomName, index, r.error.c_str());
}

}  // namespace

bool Layer_LoadFromData(CRoom* room, const uint8_t* image, uint32_t imageSize, uint32_t listOffset)
{
    // With nothing to read, the load counts as a success and the room is left unchanged.
    if (room == nullptr || image == nullptr || listOffset == 0)
        return true;
    // Element pools are created on the first load that needs them.
    if (!Layer_PoolsReady())
        Layer_InitPools();
    LayerReader r{image, imageSize, room->name != nullptr ? room->name : "<unnamed>", {}};
    if (!r.Fits(listOffset, 4))
        return Wad_Fail("ROOM", "room %s: layer list lies outside the file", r.roomName);
    const int32_t count = r.S32(listOffset);
    // A negative count, or an offset table running past the image, ends the load before any layer
    // is built.
    if (count < 0 || !r.Fits(uint64_t(listOffset) + 4, uint64_t(count) * 4))
        return Wad_Fail("ROOM", "room %s: layer count %d does not fit the file", r.roomName, count);
    CRoomLayerSet* set = Layer_RoomSet(room);
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t record = r.U32(listOffset + 4 + 4 * uint32_t(i));
        // Layers built from earlier records stay in the room; only this record and the ones after
        // it are left out.
        if (!CheckLayer(r, record))
            return Refuse(r, i);
        // The id is looked up before anything is built, so a repeated id builds nothing.
        if (set->layerIndex.Find(r.S32(record + 4)) != nullptr) {
            r.Fail("layer id " + std::to_string(r.S32(record + 4)) + " is used twice");
            return Refuse(r, i);
        }
        CLayer* layer = BuildLayer(room, r, record);
        Layer_InsertSorted(room, layer);
        // Keeps the largest id read from any room's records in the shared `Layer_LargestLoadedId`.
        if (layer->id > Layer_LargestLoadedId)
            Layer_LargestLoadedId = layer->id;
    }
    return true;
}
