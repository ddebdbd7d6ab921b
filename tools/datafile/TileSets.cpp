/*
 * Reads background and tileset descriptions from a JSON array into BackgroundDesc values. EachItem
 * walks an array, passing each item with its path; ReadOne reads one item's fields and rejects
 * unknown keys through CheckAllKnown. Description_ReadBackgrounds keeps null items as absent
 * entries, so indexes match array positions.
 */
#include "tools/datafile/TileSets.h"

#include "tools/datafile/DataFileDesc.h"
#include "tools/datafile/JsonFields.h"

namespace datafile {

namespace {

template <class Read>
void EachItem(json_object* array, const std::string& path, Read read)
{
    // A missing array counts as an array with no items.
    if (!array)
        return;
    const size_t n = Json_ArrayLength(array, path);
    for (size_t i = 0; i < n; ++i)
        read(Json_ArrayItem(array, i), Json_ItemPath(path, i));
}

BackgroundDesc ReadOne(json_object* node, const std::string& path)
{
    BackgroundDesc b;
    CJsonFields f(node, path);
    b.name = Json_Text(f.Require("name"), f.PathOf("name"));
    // Width and height must each be from 1 to 32767.
    b.width = int32_t(Json_Int(f.Require("width"), f.PathOf("width"), 1, 0x7FFF));
    b.height = int32_t(Json_Int(f.Require("height"), f.PathOf("height"), 1, 0x7FFF));
    Json_OptWord(f, "colour", b.colour);
    const size_t area = size_t(b.width) * size_t(b.height);
    // Pixels are optional, but if any are given there must be exactly width × height of them: a 2
    // × 2 background takes 0 or 4. An excess is reported on the first surplus item.
    EachItem(f.Take("pixels"), f.PathOf("pixels"), [&](json_object* pixel, const std::string& p) {
        if (b.pixels.size() == area)
            Json_Fail(p, "more pixels than width x height");
        b.pixels.push_back(Json_Word(pixel, p));
    });
    if (!b.pixels.empty() && b.pixels.size() != area)
        Json_Fail(f.PathOf("pixels"), "fewer pixels than width x height");
    Json_OptFlag(f, "transparent", b.transparent);
    Json_OptFlag(f, "smooth", b.smooth);
    Json_OptFlag(f, "preload", b.preload);
    Json_OptInt(f, "tile_width", b.tileWidth);
    Json_OptInt(f, "tile_height", b.tileHeight);
    Json_OptInt(f, "border_x", b.borderX);
    Json_OptInt(f, "border_y", b.borderY);
    Json_OptInt(f, "columns", b.columns);
    Json_OptInt(f, "frames_per_tile", b.framesPerTile);
    Json_OptInt(f, "tile_count", b.tileCount);
    // The frame time must be from 0 to INT64_MAX and is stored unsigned.
    if (json_object* time = f.Take("frame_time"))
        b.frameTime = uint64_t(Json_Int(time, f.PathOf("frame_time"), 0, INT64_MAX));
    // Tile ids are read as words in any number, not checked against tile_count.
    EachItem(f.Take("tile_ids"), f.PathOf("tile_ids"), [&](json_object* id, const std::string& p) {
        b.tileIds.push_back(Json_Word(id, p));
    });
    f.CheckAllKnown();
    return b;
}

}  // namespace

void Description_ReadBackgrounds(json_object* array, const std::string& path,
                                 std::vector<std::optional<BackgroundDesc>>& out)
{
    EachItem(array, path, [&out](json_object* item, const std::string& itemPath) {
        out.push_back(item ? std::optional(ReadOne(item, itemPath)) : std::nullopt);
    });
}

}  // namespace datafile
