// The layers of a room in a saved game state: a count, then one block per
// layer with its backgrounds, tilemaps, sprites and tiles. Instance and
// particle-system elements are not stored; elements get new ids when read.
//
// Reading is outside input. A block is read in full before anything of it
// is built, every count is bounded by the bytes the buffer still holds, and
// a short or damaged block answers false without touching the room.
#include <strings.h>

#include <cstring>
#include <string>
#include <vector>

#include "runner/core/CodeLink.h"
#include "runner/core/MemoryManager.h"
#include "runner/core/Value.h"
#include "runner/object/StateRecord.h"
#include "runner/room/Layer.h"
#include "runner/room/Room.h"
#include "runner/support/IBuffer.h"

namespace {

// These are the fewest bytes an entry of each kind takes. They go to in.Count, so a count larger
// than the remaining bytes could hold is refused.
constexpr int64_t kBackgroundBytes = 13 * 4;
constexpr int64_t kTilemapBytes = 9 * 4 + 1;  // without its cells
constexpr int64_t kSpriteBytes = 10 * 4;
constexpr int64_t kTileBytes = 13 * 4;

// Holds its own copies of a tilemap's data, so a whole block can be read before anything is built
// from it.
struct SavedTilemap {
    int32_t tileset;
    std::string name;
    float x, y;
    int32_t width, height;
    float frame;
    std::vector<uint32_t> cells;
    uint32_t mask;
};

// Holds one layer block as read, with its entries grouped by kind in the order they are stored.
struct SavedLayer {
    int32_t id;
    std::string name;
    int32_t depth;
    float x, y, hspeed, vspeed;
    bool visible, dynamic;
    int32_t beginScript, endScript, shader;
    std::vector<LayerBackground> backgrounds;
    std::vector<SavedTilemap> tilemaps;
    std::vector<CLayerSpriteElement> sprites;
    std::vector<CLayerTileElement> tiles;
};

void WriteBackground(StateWriter& out, const LayerBackground& b)
{
    out.Flag(b.visible);
    out.Flag(b.foreground);
    out.S32(b.spriteIndex);
    out.Flag(b.htiled);
    out.Flag(b.vtiled);
    out.F32(b.xscale);
    out.F32(b.yscale);
    out.Flag(b.stretch);
    out.S32(b.blend);
    out.F32(b.alpha);
    out.F32(b.imageIndex);
    out.F32(b.imageSpeed);
    out.S32(b.speedType);
}

LayerBackground ReadBackground(StateReader& in)
{
    LayerBackground b;
    b.visible = in.Flag();
    b.foreground = in.Flag();
    b.spriteIndex = in.S32();
    b.htiled = in.Flag();
    b.vtiled = in.Flag();
    b.xscale = in.F32();
    b.yscale = in.F32();
    b.stretch = in.Flag();
    b.blend = in.S32();
    b.alpha = in.F32();
    b.imageIndex = in.F32();
    b.imageSpeed = in.F32();
    b.speedType = in.S32();
    return b;
}

void WriteTilemap(StateWriter& out, const CLayerTilemapElement& t)
{
    out.S32(t.tileset);
    out.Text(t.name);
    out.F32(t.x);
    out.F32(t.y);
    // A tilemap without cells is written with a width and height of 0, so the reader expects no
    // cells. The mask always follows the cells.
    const bool hasCells = t.cells != nullptr;
    out.S32(hasCells ? t.width : 0);
    out.S32(hasCells ? t.height : 0);
    out.F32(t.frame);
    if (hasCells)
        for (int64_t i = 0; i < int64_t(t.width) * t.height; ++i)
            out.U32(t.cells[i]);
    out.U32(t.mask);
}

SavedTilemap ReadTilemap(StateReader& in)
{
    SavedTilemap t;
    t.tileset = in.S32();
    t.name = in.TextString();
    t.x = in.F32();
    t.y = in.F32();
    t.width = in.S32();
    t.height = in.S32();
    t.frame = in.F32();
    // Both sides may be near 2^31, so the cell count is compared with the
    // words left rather than multiplied into bytes.
    const int64_t cells = int64_t(t.width) * int64_t(t.height);
    // Negative sides, or more cells than the words left in the buffer, mark the read as failed.
    // With 1000 by 1000, there must be at least four million bytes left.
    if (t.width < 0 || t.height < 0 || cells > in.buffer->BytesLeft() / 4)
        in.ok = false;
    if (in.ok) {
        t.cells.resize(static_cast<size_t>(cells));
        for (uint32_t& cell : t.cells)
            cell = in.U32();
    }
    t.mask = in.U32();
    return t;
}

void WriteSprite(StateWriter& out, const CLayerSpriteElement& s)
{
    out.S32(s.sprite);
    out.F32(s.imageSpeed);
    out.S32(s.speedType);
    out.F32(s.xscale);
    out.F32(s.yscale);
    out.F32(s.angle);
    out.U32(s.blend);
    out.F32(s.alpha);
    out.F32(s.x);
    out.F32(s.y);
}

CLayerSpriteElement ReadSprite(StateReader& in)
{
    CLayerSpriteElement s;
    s.sprite = in.S32();
    s.imageSpeed = in.F32();
    s.speedType = in.S32();
    s.xscale = in.F32();
    s.yscale = in.F32();
    s.angle = in.F32();
    // The value was written with U32; the cast keeps its 32 bits as they were.
    s.blend = static_cast<uint32_t>(in.S32());
    s.alpha = in.F32();
    s.x = in.F32();
    s.y = in.F32();
    return s;
}

void WriteTile(StateWriter& out, const CLayerTileElement& t)
{
    out.Flag(t.visible);
    out.S32(t.sprite);
    out.F32(t.x);
    out.F32(t.y);
    out.S32(t.width);
    out.S32(t.height);
    out.F32(t.xscale);
    out.F32(t.yscale);
    float reserved;
    // The reserved field travels as the raw bits of a float. The memcpy moves those bits in both
    // directions without changing them.
    std::memcpy(&reserved, &t.reserved, sizeof reserved);
    out.F32(reserved);
    out.U32(t.blend);
    out.F32(t.alpha);
    out.S32(t.left);
    out.S32(t.top);
}

CLayerTileElement ReadTile(StateReader& in)
{
    CLayerTileElement t;
    t.visible = in.Flag();
    t.sprite = in.S32();
    t.x = in.F32();
    t.y = in.F32();
    t.width = in.S32();
    t.height = in.S32();
    t.xscale = in.F32();
    t.yscale = in.F32();
    const float reserved = in.F32();
    std::memcpy(&t.reserved, &reserved, sizeof reserved);
    t.blend = in.U32();
    t.alpha = in.F32();
    t.left = in.S32();
    t.top = in.S32();
    return t;
}

template <class Entry, class Read>
void ReadEntries(StateReader& in, int64_t entryBytes, std::vector<Entry>& out, Read read)
{
    // The count is bounded by the bytes left, and the loop stops at the first failed read.
    const int32_t n = in.Count(entryBytes);
    for (int32_t i = 0; i < n && in.ok; ++i)
        out.push_back(read(in));
}

bool ReadLayerBlock(StateReader& in, SavedLayer& saved)
{
    // The order of reads must match Layer_WriteToBuffer: the header fields, then backgrounds,
    // tilemaps, sprites and tiles.
    saved.id = in.S32();
    saved.name = in.TextString();
    saved.depth = in.S32();
    saved.x = in.F32();
    saved.y = in.F32();
    saved.hspeed = in.F32();
    saved.vspeed = in.F32();
    saved.visible = in.Flag();
    saved.dynamic = in.Flag();
    saved.beginScript = in.S32();
    saved.endScript = in.S32();
    saved.shader = in.S32();
    ReadEntries(in, kBackgroundBytes, saved.backgrounds, ReadBackground);
    ReadEntries(in, kTilemapBytes, saved.tilemaps, ReadTilemap);
    ReadEntries(in, kSpriteBytes, saved.sprites, ReadSprite);
    ReadEntries(in, kTileBytes, saved.tiles, ReadTile);
    return in.ok;
}

// Gives the element the next id, links it and, in the current room, starts
// it.
void Place(CRoom* room, CLayer* layer, CLayerElement* element)
{
    // Elements built from a state get new ids from the shared counter. Their layer keeps its saved
    // id.
    element->id = Layer_ElementIdCounter++;
    Layer_LinkElement(room, layer, element, false);
    if (room == Room_GetCurrent())
        Layer_StartElement(room, layer, element);
}

void BuildLayer(CRoom* room, const SavedLayer& saved)
{
    // Nothing here checks whether a layer with the saved id already exists. The new layer goes
    // into the list by depth.
    CLayer* layer = Layer_AllocLayer();
    layer->id = saved.id;
    layer->name = VM_CopyString(saved.name.c_str());
    layer->depth = saved.depth;
    layer->x = saved.x;
    layer->y = saved.y;
    layer->hspeed = saved.hspeed;
    layer->vspeed = saved.vspeed;
    layer->visible = saved.visible;
    layer->dynamic = saved.dynamic;
    layer->beginScript = saved.beginScript;
    layer->endScript = saved.endScript;
    layer->shader = saved.shader;
    if (layer->beginScript != -1 || layer->endScript != -1)
        Layer_EnsureScriptInstance();
    Layer_InsertSorted(room, layer);
    for (const LayerBackground& b : saved.backgrounds) {
        auto* e = static_cast<CLayerBackgroundElement*>(Layer_AllocElement(LAYER_ELEMENT_BACKGROUND));
        e->background = Layer_AllocBackground();
        *e->background = b;
        Place(room, layer, e);
    }
    for (const SavedTilemap& t : saved.tilemaps) {
        auto* e = static_cast<CLayerTilemapElement*>(Layer_AllocElement(LAYER_ELEMENT_TILEMAP));
        e->tileset = t.tileset;
        // Elements only borrow names: a tilemap keeps the name it shares
        // with its layer (the only name a tilemap is ever given).
        e->name = layer->name != nullptr && strcasecmp(layer->name, t.name.c_str()) == 0 ? layer->name : nullptr;
        e->x = t.x;
        e->y = t.y;
        e->width = t.width;
        e->height = t.height;
        e->frame = t.frame;
        e->mask = t.mask;
        if (!t.cells.empty()) {
            e->cells = static_cast<uint32_t*>(
                MemoryManager_Alloc(static_cast<uint32_t>(t.cells.size() * 4), __FILE__, __LINE__, false));
            std::memcpy(e->cells, t.cells.data(), t.cells.size() * 4);
        }
        Place(room, layer, e);
    }
    for (const CLayerSpriteElement& s : saved.sprites) {
        auto* e = static_cast<CLayerSpriteElement*>(Layer_AllocElement(LAYER_ELEMENT_SPRITE));
        // The saved sprite's header came from a default record. Keeping the pooled record's header
        // preserves the kind set by Layer_AllocElement, and its id and links stay as before.
        CLayerElement header = *e;
        *e = s;
        static_cast<CLayerElement&>(*e) = header;
        // The image index is not stored in the state, so it restarts at 0.
        e->imageIndex = 0.0f;
        Place(room, layer, e);
    }
    for (const CLayerTileElement& t : saved.tiles) {
        auto* e = static_cast<CLayerTileElement*>(Layer_AllocElement(LAYER_ELEMENT_TILE));
        CLayerElement header = *e;
        *e = t;
        static_cast<CLayerElement&>(*e) = header;
        Place(room, layer, e);
    }
}

}  // namespace

bool Layer_WriteToBuffer(CLayer* layer, IBuffer* buffer)
{
    if (layer == nullptr || buffer == nullptr)
        return false;
    StateWriter out{buffer};
    out.S32(layer->id);
    out.Text(layer->name);
    out.S32(layer->depth);
    out.F32(layer->x);
    out.F32(layer->y);
    out.F32(layer->hspeed);
    out.F32(layer->vspeed);
    out.Flag(layer->visible);
    out.Flag(layer->dynamic);
    out.S32(layer->beginScript);
    out.S32(layer->endScript);
    out.S32(layer->shader);
    int32_t counts[8] = {};
    // Counts are kept only for kinds below 8. A background counts only when it has data, which
    // matches the skip below, so each written count equals the entries that follow it.
    for (const CLayerElement* e = layer->firstElement; e != nullptr; e = e->next)
        if (e->kind < 8 && (e->kind != LAYER_ELEMENT_BACKGROUND ||
                            static_cast<const CLayerBackgroundElement*>(e)->background != nullptr))
            ++counts[e->kind];
    // Only these four kinds are written. Instance and particle-system elements are counted but
    // never stored.
    const uint32_t order[] = {LAYER_ELEMENT_BACKGROUND, LAYER_ELEMENT_TILEMAP, LAYER_ELEMENT_SPRITE, LAYER_ELEMENT_TILE};
    for (uint32_t kind : order) {
        out.S32(counts[kind]);
        for (const CLayerElement* e = layer->firstElement; e != nullptr; e = e->next) {
            if (e->kind != kind)
                continue;
            if (kind == LAYER_ELEMENT_BACKGROUND) {
                const LayerBackground* b = static_cast<const CLayerBackgroundElement*>(e)->background;
                if (b != nullptr)
                    WriteBackground(out, *b);
            } else if (kind == LAYER_ELEMENT_TILEMAP) {
                WriteTilemap(out, *static_cast<const CLayerTilemapElement*>(e));
            } else if (kind == LAYER_ELEMENT_SPRITE) {
                WriteSprite(out, *static_cast<const CLayerSpriteElement*>(e));
            } else {
                WriteTile(out, *static_cast<const CLayerTileElement*>(e));
            }
        }
    }
    return out.ok;
}

bool Layer_ReadFromBuffer(CRoom* room, IBuffer* buffer)
{
    if (buffer == nullptr)
        return false;
    StateReader in{buffer};
    SavedLayer saved;
    if (!ReadLayerBlock(in, saved))
        return false;
    // With a null room, the block is still read and checked but builds nothing.
    if (room != nullptr)
        BuildLayer(room, saved);
    return true;
}

bool Layer_WriteRoomLayers(CRoom* room, IBuffer* buffer)
{
    CRoomLayerSet* set = Layer_RoomSetIfAny(room);
    StateWriter out{buffer};
    // A room without a layer set writes a count of 0. The loop stops at the first layer that fails
    // to write.
    out.S32(set != nullptr ? set->count : 0);
    if (set != nullptr)
        for (CLayer* l = set->first; l != nullptr && out.ok; l = l->next)
            out.ok = Layer_WriteToBuffer(l, buffer);
    return out.ok;
}

bool Layer_ReadRoomLayers(CRoom* room, IBuffer* buffer)
{
    StateReader in{buffer};
    // Every block holds at least its sixteen numbers and its name.
    const int32_t count = in.Count(16 * 4 + 1);
    // A refused count reads no blocks, and the final check then reports the failure.
    std::vector<SavedLayer> layers(in.ok ? static_cast<size_t>(count) : 0);
    // Every block is read before the room is touched, so a bad block leaves the room's layers as
    // they were.
    for (SavedLayer& saved : layers)
        if (!ReadLayerBlock(in, saved))
            return false;
    // With a null room, the state is only checked, and the answer tells whether it read in full.
    if (!in.ok || room == nullptr)
        return in.ok;
    // The state holds the room's whole layer set: it replaces what is there.
    Layer_FreeRoomLayers(room);
    for (const SavedLayer& saved : layers)
        BuildLayer(room, saved);
    return true;
}
