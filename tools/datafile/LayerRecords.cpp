// Layer records: a 36-byte common part (name, id, kind, depth, offset,
// speed, visible) and the part of its kind. Asset layers point at a tile
// list and a sprite list, each a count and the offsets of its records,
// written right after the layer record.
#include "tools/datafile/LayerRecords.h"

#include <json-c/json.h>

#include <cmath>
#include <set>

#include "tools/datafile/DataFileDesc.h"
#include "tools/datafile/DataImage.h"
#include "tools/datafile/JsonFields.h"

namespace datafile {

namespace {

// Kind words as stored in a layer record. ReadKind maps the JSON names onto them, and WriteLayer
// picks the kind-specific tail by them. Any other kind gets only the 36-byte common part.
constexpr uint32_t kKindBackground = 1;
constexpr uint32_t kKindInstances = 2;
constexpr uint32_t kKindAssets = 3;
constexpr uint32_t kKindTilemap = 4;
// These are the offsets of an asset layer's tile-list and sprite-list words, counted from the
// start of the layer record. The common part is nine words (36 bytes), so these are the first two
// words after it. WriteLayer writes both as zero and WriteRecordList patches them.
constexpr size_t kTileListAt = 36;
constexpr size_t kSpriteListAt = 40;

// An empty text is stored as a zero word rather than as a reference to an empty string.
void OptionalText(CDataImage& image, const std::string& text)
{
    if (text.empty())
        image.U32(0);
    else
        image.TextRef(text);
}

void WriteBackground(CDataImage& image, const RoomLayerBackgroundDesc& b)
{
    image.U32(b.visible);
    image.U32(b.foreground);
    image.S32(b.sprite);
    image.U32(b.tileH);
    image.U32(b.tileV);
    image.U32(b.stretch);
    image.U32(b.colour);
    image.F32(b.imageIndex);
    image.F32(b.imageSpeed);
    image.S32(b.speedType);
}

void WriteTile(CDataImage& image, const RoomLayerTileDesc& t)
{
    // Seven described words, then two zero words, then scale and colour: a 48-byte tile record. A
    // room's own tile record carries depth and id in those two places.
    for (int32_t word : {t.x, t.y, t.sprite, t.left, t.top, t.width, t.height, 0, 0})
        image.S32(word);
    image.F32(t.scaleX);
    image.F32(t.scaleY);
    image.U32(t.colour);
}

void WriteSprite(CDataImage& image, const RoomLayerSpriteDesc& s)
{
    OptionalText(image, s.name);
    image.S32(s.sprite);
    image.S32(s.x);
    image.S32(s.y);
    image.F32(s.scaleX);
    image.F32(s.scaleY);
    image.U32(s.colour);
    image.F32(s.imageSpeed);
    image.S32(s.speedType);
    image.F32(s.imageIndex);
    image.F32(s.rotation);
}

// An offset table of records, pointed at from the layer record's field;
// an empty list is written as offset 0.
template <class Entry, class WriteEntry>
void WriteRecordList(CDataImage& image, size_t field, const std::vector<Entry>& entries, WriteEntry write)
{
    // For an empty list, the caller's zero stays in the field and no table is written at all.
    if (entries.empty())
        return;
    // The field can only be patched now, once everything before the list is written. Tiles are
    // written before sprites, so the sprite table starts right after the last tile record.
    image.Patch32(field, CDataImage::Offset(image.Pos()));
    const size_t table = image.BeginTable(static_cast<uint32_t>(entries.size()));
    for (uint32_t i = 0; i < entries.size(); ++i) {
        image.SetEntry(table, i);
        write(image, entries[i]);
    }
}

void WriteLayer(CDataImage& image, const RoomLayerDesc& l)
{
    // The record start is kept so the asset lists can patch +36 and +40 relative to it after their
    // records are placed.
    const size_t record = image.Pos();
    OptionalText(image, l.name);
    image.S32(l.id);
    image.U32(l.kind);
    image.S32(l.depth);
    image.F32(l.x);
    image.F32(l.y);
    image.F32(l.speedX);
    image.F32(l.speedY);
    image.U32(l.visible);
    // Only the part for the layer's kind is written. The background, instances, tiles, sprites and
    // cells of the description are read whatever the kind, but the other kinds' data is dropped
    // here.
    switch (l.kind) {
    case kKindBackground:
        WriteBackground(image, l.background);
        break;
    case kKindInstances:
        // An instance layer carries its ids inline: a count followed by the ids, with no offset
        // table.
        image.U32(static_cast<uint32_t>(l.instances.size()));
        for (int32_t id : l.instances)
            image.S32(id);
        break;
    case kKindAssets:
        image.U32(0);
        image.U32(0);
        WriteRecordList(image, record + kTileListAt, l.tiles, WriteTile);
        WriteRecordList(image, record + kSpriteListAt, l.sprites, WriteSprite);
        break;
    case kKindTilemap: {
        image.S32(l.tileset);
        image.S32(l.tilemapWidth);
        image.S32(l.tilemapHeight);
        // Negative sizes count as zero. Missing cells are padded with 0, and any cells past width
        // x height are not written. Example: 3 x 2 with four cells gives cells 0 to 3, then 0, 0.
        const size_t cells = static_cast<size_t>(std::max(l.tilemapWidth, 0)) * std::max(l.tilemapHeight, 0);
        for (size_t i = 0; i < cells; ++i)
            image.U32(i < l.cells.size() ? l.cells[i] : 0);
        break;
    }
    default:
        break;
    }
}

// ---- description ----------------------------------------------------------------

struct KindName {
    const char* name;
    uint32_t kind;
};

constexpr KindName kKindNames[] = {
    {"background", kKindBackground},
    {"instances", kKindInstances},
    {"assets", kKindAssets},
    {"tilemap", kKindTilemap},
};

uint32_t ReadKind(json_object* value, const std::string& path)
{
    // A number is taken as the kind word as it is, so any value up to UINT32_MAX passes. A text
    // must match one of the four names, or the lookup ends in Json_Fail.
    if (!Json_IsText(value))
        return static_cast<uint32_t>(Json_Int(value, path, 0, UINT32_MAX));
    const std::string name = Json_Text(value, path);
    for (const KindName& k : kKindNames)
        if (name == k.name)
            return k.kind;
    Json_Fail(path, "unknown layer kind \"" + name + "\"");
}

RoomLayerBackgroundDesc ReadBackground(json_object* node, const std::string& path)
{
    RoomLayerBackgroundDesc b;
    // Every key is read through f, and CheckAllKnown comes after the last read. A new key needs
    // its read placed before that call.
    CJsonFields f(node, path);
    Json_OptFlag(f, "visible", b.visible);
    Json_OptFlag(f, "foreground", b.foreground);
    Json_OptInt(f, "sprite", b.sprite);
    Json_OptFlag(f, "tile_h", b.tileH);
    Json_OptFlag(f, "tile_v", b.tileV);
    Json_OptFlag(f, "stretch", b.stretch);
    Json_OptFloat(f, "image_index", b.imageIndex);
    Json_OptFloat(f, "image_speed", b.imageSpeed);
    Json_OptInt(f, "speed_type", b.speedType);
    b.colour = Json_OptBlend(f);
    f.CheckAllKnown();
    return b;
}

RoomLayerTileDesc ReadTile(json_object* node, const std::string& path)
{
    RoomLayerTileDesc t;
    CJsonFields f(node, path);
    Json_OptInt(f, "x", t.x);
    Json_OptInt(f, "y", t.y);
    Json_OptInt(f, "sprite", t.sprite);
    Json_OptInt(f, "left", t.left);
    Json_OptInt(f, "top", t.top);
    Json_OptInt(f, "width", t.width);
    Json_OptInt(f, "height", t.height);
    Json_OptFloat(f, "scale_x", t.scaleX);
    Json_OptFloat(f, "scale_y", t.scaleY);
    t.colour = Json_OptBlend(f);
    f.CheckAllKnown();
    return t;
}

RoomLayerSpriteDesc ReadSprite(json_object* node, const std::string& path)
{
    RoomLayerSpriteDesc s;
    CJsonFields f(node, path);
    Json_OptText(f, "name", s.name);
    Json_OptInt(f, "sprite", s.sprite);
    Json_OptInt(f, "x", s.x);
    Json_OptInt(f, "y", s.y);
    Json_OptFloat(f, "scale_x", s.scaleX);
    Json_OptFloat(f, "scale_y", s.scaleY);
    Json_OptFloat(f, "image_speed", s.imageSpeed);
    Json_OptInt(f, "speed_type", s.speedType);
    Json_OptFloat(f, "image_index", s.imageIndex);
    Json_OptFloat(f, "rotation", s.rotation);
    s.colour = Json_OptBlend(f);
    f.CheckAllKnown();
    return s;
}

template <class Read>
void ForEachLayerItem(json_object* array, const std::string& path, Read read)
{
    // A missing array is read as an empty list, so each list key is optional.
    if (!array)
        return;
    const size_t n = Json_ArrayLength(array, path);
    for (size_t i = 0; i < n; ++i) {
        json_object* item = Json_ArrayItem(array, i);
        const std::string itemPath = Json_ItemPath(path, i);
        // A null element fails at its own item path rather than being skipped.
        if (!item)
            Json_Fail(itemPath, "expected a value");
        read(item, itemPath);
    }
}

void ReadTilemap(json_object* node, const std::string& path, RoomLayerDesc& l)
{
    CJsonFields f(node, path);
    Json_OptInt(f, "tileset", l.tileset);
    // Width and height are required and limited to 0..0x7FFF, so their product always fits in
    // size_t.
    l.tilemapWidth = static_cast<int32_t>(Json_Int(f.Require("width"), f.PathOf("width"), 0, 0x7FFF));
    l.tilemapHeight = static_cast<int32_t>(Json_Int(f.Require("height"), f.PathOf("height"), 0, 0x7FFF));
    const size_t cells = static_cast<size_t>(l.tilemapWidth) * static_cast<size_t>(l.tilemapHeight);
    ForEachLayerItem(f.Take("cells"), f.PathOf("cells"), [&](json_object* cell, const std::string& p) {
        // The count is checked before the push, so the first cell too many fails at its own path.
        // Example: with 2 x 2, a fifth cell fails at item 4. Fewer cells are allowed and are
        // padded on writing.
        if (l.cells.size() == cells)
            Json_Fail(p, "more cells than width x height");
        l.cells.push_back(Json_Word(cell, p));
    });
    f.CheckAllKnown();
}

// Reads one layer; `hasId` tells whether the description gave its id.
RoomLayerDesc ReadLayer(json_object* node, const std::string& path, bool& hasId)
{
    RoomLayerDesc l;
    CJsonFields f(node, path);
    Json_OptText(f, "name", l.name);
    json_object* id = f.Take("id");
    // Presence is recorded rather than the value, because 0 is a valid given id.
    hasId = id != nullptr;
    if (id)
        l.id = static_cast<int32_t>(Json_Int(id, f.PathOf("id"), 0, INT32_MAX));
    // Without a kind key, the layer keeps the kind that RoomLayerDesc starts with.
    if (json_object* kind = f.Take("kind"))
        l.kind = ReadKind(kind, f.PathOf("kind"));
    Json_OptInt(f, "depth", l.depth);
    Json_OptFloat(f, "x", l.x);
    Json_OptFloat(f, "y", l.y);
    Json_OptFloat(f, "speed_x", l.speedX);
    Json_OptFloat(f, "speed_y", l.speedY);
    Json_OptFlag(f, "visible", l.visible);
    if (json_object* background = f.Take("background"))
        l.background = ReadBackground(background, f.PathOf("background"));
    ForEachLayerItem(f.Take("instances"), f.PathOf("instances"), [&](json_object* item, const std::string& p) {
        l.instances.push_back(static_cast<int32_t>(Json_Int(item, p, INT32_MIN, INT32_MAX)));
    });
    ForEachLayerItem(f.Take("tiles"), f.PathOf("tiles"),
                [&](json_object* item, const std::string& p) { l.tiles.push_back(ReadTile(item, p)); });
    ForEachLayerItem(f.Take("sprites"), f.PathOf("sprites"),
                [&](json_object* item, const std::string& p) { l.sprites.push_back(ReadSprite(item, p)); });
    if (json_object* tilemap = f.Take("tilemap"))
        ReadTilemap(tilemap, f.PathOf("tilemap"), l);
    f.CheckAllKnown();
    return l;
}

}  // namespace

void Room_WriteLayers(CDataImage& image, const std::vector<RoomLayerDesc>& layers)
{
    // Each layer record is followed by its own tile and sprite records. The next layer therefore
    // begins only after those are written, which is why each table entry is set just before its
    // record.
    const size_t table = image.BeginTable(static_cast<uint32_t>(layers.size()));
    for (uint32_t i = 0; i < layers.size(); ++i) {
        image.SetEntry(table, i);
        WriteLayer(image, layers[i]);
    }
}

void Description_ReadLayers(json_object* array, const std::string& path, std::vector<RoomLayerDesc>& out)
{
    // given runs parallel to out. used holds every id taken so far, given or assigned. highest is
    // the running maximum for assigned ids.
    std::vector<bool> given;
    std::set<int32_t> used;
    int64_t highest = 0;
    // The first pass reads every layer and rejects repeated given ids before any id is assigned.
    // This way a given id that appears later is already in used and is never handed to an earlier
    // layer.
    ForEachLayerItem(array, path, [&](json_object* item, const std::string& p) {
        bool hasId = false;
        out.push_back(ReadLayer(item, p, hasId));
        given.push_back(hasId);
        if (hasId && !used.insert(out.back().id).second)
            Json_Fail(Json_ChildPath(p, "id"), "layer id " + std::to_string(out.back().id) + " is used twice");
    });
    // The second pass runs in order. A given id raises highest, and a layer without one takes the
    // next id above highest that is not in used. Example: [none, 1, none] becomes [2, 1, 3],
    // because 1 is already taken when the first layer is assigned.
    for (size_t i = 0; i < out.size(); ++i) {
        if (given[i]) {
            highest = std::max<int64_t>(highest, out[i].id);
            continue;
        }
        do {
            // highest is 64-bit, so stepping past INT32_MAX is caught here instead of wrapping.
            if (++highest > INT32_MAX)
                Json_Fail(Json_ItemPath(path, i), "no layer id left");
        } while (used.count(static_cast<int32_t>(highest)) != 0);
        out[i].id = static_cast<int32_t>(highest);
        used.insert(out[i].id);
    }
}

}  // namespace datafile
