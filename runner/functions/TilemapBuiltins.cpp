// The tilemap built-ins: creating, finding and destroying tilemap elements,
// their fields, reading and writing cells by column and row or by a point
// in the room, the per-map and global masks and the animation frame. They
// act on tilemap elements of the target room; a missing map is a line on
// the console, missing cells or a missing tile set a non-fatal report.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "runner/core/Arguments.h"
#include "runner/core/BuiltinTable.h"
#include "runner/core/Value.h"
#include "runner/data/Background.h"
#include "runner/core/BuiltinResult.h"
#include "runner/functions/LayerBuiltinSupport.h"
#include "runner/functions/LayerBuiltins.h"
#include "runner/functions/TextureUVBuiltins.h"
#include "runner/room/Room.h"
#include "runner/room/Tilemap.h"

namespace layer_builtins::tilemap {
namespace {

using Args = RValue*;

// Finds the tilemap element named by argument 0 in the target room and, when `layer` is given,
// also passes back the layer that holds it.
CLayerTilemapElement* MapArg(Args args, CLayer** layer = nullptr)
{
    return ElementArg<CLayerTilemapElement>(Layer_GetTargetRoom(), args, 0, LAYER_ELEMENT_TILEMAP, layer);
}

// "<name>() - <what>", with the line break when `line`.
std::string Text(const char* name, const char* what, bool line = false)
{
    // For example, Text("tilemap_get", "x", true) gives "tilemap_get() - x\n".
    std::string text(name);
    text.append("() - ").append(what);
    if (line)
        text.push_back('\n');
    return text;
}

// Whether a cell value is refused by the map's tile set: its index, after
// the map's and the global mask, lies past the set. Without a tile set
// nothing is refused.
bool IndexOutsideTileSet(const CLayerTilemapElement* e, uint32_t value)
{
    const CBackground* tiles = Background_Get(e->tileset);
    if (tiles == nullptr)
        return false;
    // The cell value is cut by the map's mask, the global mask and the index bits in turn; with a
    // tile count of 10, index 10 is refused and 9 is accepted.
    const uint32_t index = value & e->mask & TilemapGlobalMask & TileData_IndexMask;
    return int64_t(index) >= int64_t(tiles->GetTileSet().tileCount);
}

void F_GetId(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    Builtin_SetNumber(result, -1.0);
    if (!CountIs("layer_tilemap_get_id", argc, 1))
        return;
    CLayer* layer = LayerArg(Layer_GetTargetRoom(), args, 0);
    if (layer == nullptr) {
        Line("layer_tilemap_get_id() - specified tilemap not found\n");
        return;
    }
    // The element is looked up by the layer's own name, and its id is answered only when it is a
    // tilemap; otherwise the answer stays -1 with no message.
    const CLayerElement* e = layer->name != nullptr ? Layer_FindElementByName(layer, layer->name) : nullptr;
    if (e != nullptr && e->kind == LAYER_ELEMENT_TILEMAP)
        Builtin_SetNumber(result, e->id);
}

void F_Exists(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    Builtin_SetNumber(result, 0.0);
    if (!CountIs("layer_tilemap_exists", argc, 2))
        return;
    CLayer* layer = LayerArg(Layer_GetTargetRoom(), args, 0);
    if (layer == nullptr) {
        Line("layer_tilemap_exists() - specified tilemap not found\n");
        return;
    }
    // 1 only when the id names a tilemap element in that layer; any other kind also answers 0.
    const CLayerElement* e = Layer_FindElementInLayer(layer, VXGI32(args, 1));
    if (e != nullptr && e->kind == LAYER_ELEMENT_TILEMAP)
        Builtin_SetNumber(result, 1.0);
}

void F_Create(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    Builtin_SetNumber(result, -1.0);
    if (!CountIs("layer_tilemap_create", argc, 6))
        return;
    CRoom* room = Layer_GetTargetRoom();
    CLayer* layer = LayerArg(room, args, 0);
    if (layer == nullptr) {
        Line("layer_tilemap_create() - could not find specified layer in current room\n");
        return;
    }
    // The element is filled in completely before it is added to the layer.
    auto* e = static_cast<CLayerTilemapElement*>(Layer_AllocElement(LAYER_ELEMENT_TILEMAP));
    e->x = VXGF(args, 1);
    e->y = VXGF(args, 2);
    e->tileset = VXGI32(args, 3);
    // A negative side makes a map without cells, which the cell built-ins
    // report as corrupted, rather than a size no array matches.
    e->width = std::max(VXGI32(args, 4), 0);
    e->height = std::max(VXGI32(args, 5), 0);
    e->cells = Tilemap_AllocCells(e->width, e->height);
    // When no cells could be allocated both sides are set to 0, so the stated size never claims
    // cells that do not exist.
    if (e->cells == nullptr)
        e->width = e->height = 0;
    // The last argument is true only when the target room is the current room; the built-in
    // answers whatever Layer_AddElement returns.
    Builtin_SetNumber(result, Layer_AddElement(room, layer, e, room == Room_GetCurrent()));
}

void F_Destroy(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    Builtin_SetNumber(result, -1.0);
    if (CountIs("layer_tilemap_destroy", argc, 1))
        DestroyElement(Layer_GetTargetRoom(), VXGI32(args, 0));
}

void F_Tileset(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    Builtin_SetNumber(result, -1.0);
    if (!CountIs("tilemap_tileset", argc, 2))
        return;
    // Only the tile set changes; the existing cells are not checked against the new set.
    if (CLayerTilemapElement* e = MapArg(args))
        e->tileset = VXGI32(args, 1);
}

void F_X(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    Builtin_SetNumber(result, -1.0);
    if (!CountIs("tilemap_x", argc, 2))
        return;
    if (CLayerTilemapElement* e = MapArg(args))
        e->x = VXGF(args, 1);
}

void F_Y(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    Builtin_SetNumber(result, -1.0);
    if (!CountIs("tilemap_y", argc, 2))
        return;
    if (CLayerTilemapElement* e = MapArg(args))
        e->y = VXGF(args, 1);
}

// A getter of one field that answers -1 for a missing map.
template <typename Read>
void Field(RValue& result, const char* name, int argc, Args args, Read read)
{
    // The getters built on this helper answer -1 for a wrong count or a missing map and write no
    // line.
    Builtin_SetNumber(result, -1.0);
    if (!CountIs(name, argc, 1))
        return;
    if (const CLayerTilemapElement* e = MapArg(args))
        Builtin_SetNumber(result, read(*e));
}

void F_GetTileset(RValue& r, CInstance*, CInstance*, int n, Args a)
{
    Field(r, "tilemap_get_tileset", n, a, [](const CLayerTilemapElement& e) { return double(e.tileset); });
}
void F_GetWidth(RValue& r, CInstance*, CInstance*, int n, Args a)
{
    Field(r, "tilemap_get_width", n, a, [](const CLayerTilemapElement& e) { return double(e.width); });
}
void F_GetHeight(RValue& r, CInstance*, CInstance*, int n, Args a)
{
    Field(r, "tilemap_get_height", n, a, [](const CLayerTilemapElement& e) { return double(e.height); });
}
void F_GetX(RValue& r, CInstance*, CInstance*, int n, Args a)
{
    Field(r, "tilemap_get_x", n, a, [](const CLayerTilemapElement& e) { return double(e.x); });
}
void F_GetY(RValue& r, CInstance*, CInstance*, int n, Args a)
{
    Field(r, "tilemap_get_y", n, a, [](const CLayerTilemapElement& e) { return double(e.y); });
}
void F_GetMask(RValue& r, CInstance*, CInstance*, int n, Args a)
{
    Field(r, "tilemap_get_mask", n, a, [](const CLayerTilemapElement& e) { return double(e.mask); });
}

void F_GetFrame(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    Builtin_SetNumber(result, -1.0);
    if (!CountIs("tilemap_get_frame", argc, 1))
        return;
    // Unlike the Field getters, a missing map here also writes a console line.
    if (const CLayerTilemapElement* e = MapArg(args))
        Builtin_SetNumber(result, e->frame);
    else
        Line("tilemap_get_frame() - couldn't find specified tilemap\n");
}

void F_SetMask(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    Builtin_SetNumber(result, -1.0);
    if (!CountIs("tilemap_set_mask", argc, 2))
        return;
    if (CLayerTilemapElement* e = MapArg(args))
        e->mask = VXGU32(args, 1);
    else
        Line("tilemap_set_mask() - couldn't find specified tilemap\n");
}

template <bool Width>
void TileSize(RValue& result, int argc, Args args)
{
    const char* name = Width ? "tilemap_get_tile_width" : "tilemap_get_tile_height";
    Builtin_SetNumber(result, -1.0);
    if (!CountIs(name, argc, 1))
        return;
    const CLayerTilemapElement* e = MapArg(args);
    if (e == nullptr)
        return;
    const CBackground* tiles = Background_Get(e->tileset);
    // The map exists but its tile set does not; this is reported, and -1 stays the answer.
    if (tiles == nullptr) {
        Report(Text(name, "could not find tileset for this map").c_str());
        return;
    }
    Builtin_SetNumber(result, Width ? tiles->GetTileSet().tileWidth : tiles->GetTileSet().tileHeight);
}

void F_GetTileWidth(RValue& r, CInstance*, CInstance*, int n, Args a) { TileSize<true>(r, n, a); }
void F_GetTileHeight(RValue& r, CInstance*, CInstance*, int n, Args a) { TileSize<false>(r, n, a); }

void F_SetWidth(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    Builtin_SetNumber(result, -1.0);
    if (!CountIs("tilemap_set_width", argc, 2))
        return;
    if (CLayerTilemapElement* e = MapArg(args))
        Tilemap_Resize(e, VXGI32(args, 1), e->height);
}

void F_SetHeight(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    Builtin_SetNumber(result, -1.0);
    if (!CountIs("tilemap_set_height", argc, 2))
        return;
    if (CLayerTilemapElement* e = MapArg(args))
        Tilemap_Resize(e, e->width, VXGI32(args, 1));
}

void F_Clear(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    Builtin_SetNumber(result, -1.0);
    if (!CountIs("tilemap_clear", argc, 2))
        return;
    CLayer* layer = nullptr;
    CLayerTilemapElement* e = MapArg(args, &layer);
    // Clearing needs both the map and its layer; if either is missing the built-in returns
    // silently.
    if (e == nullptr || layer == nullptr)
        return;
    if (e->cells == nullptr) {
        Report("tilemap_clear() - tilemap element corrupted");
        return;
    }
    const uint32_t value = VXGU32(args, 1);
    // The cell count is formed in size_t, so a 3 by 2 map fills 6 cells; the value is not checked
    // against the tile set, unlike in tilemap_set.
    const size_t count = size_t(e->width) * size_t(e->height);
    for (size_t i = 0; i < count; ++i)
        e->cells[i] = value;
}

void F_Get(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    Builtin_SetNumber(result, -1.0);
    if (!CountIs("tilemap_get", argc, 3))
        return;
    const CLayerTilemapElement* e = MapArg(args);
    if (e == nullptr) {
        Line("tilemap_get() - couldn't find specified tilemap\n");
        return;
    }
    if (e->cells == nullptr) {
        Report("tilemap_get() - tilemap element corrupted");
        return;
    }
    const int32_t column = VXGI32(args, 1), row = VXGI32(args, 2);
    // Cells are stored row-major, so on a map 10 wide, column 3 of row 2 is cell 23; a cell
    // outside the map answers -1 silently.
    if (column >= 0 && column < e->width && row >= 0 && row < e->height)
        Builtin_SetNumber(result, e->cells[size_t(row) * size_t(e->width) + size_t(column)]);
}

void F_Set(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    // The answer is false until a cell has actually been written.
    Value_SetBool(&result, false);
    if (!CountIsOr(argc, 4, "tilemap_set() - wrong number of arguments\n"))
        return;
    CLayerTilemapElement* e = MapArg(args);
    if (e == nullptr) {
        Line("tilemap_set() - couldn't find specified tilemap\n");
        return;
    }
    if (e->cells == nullptr) {
        // A map without a cell array is described as 0 by 0 and nothing is written.
        Line("tilemap_set() - tilemap is 0 by 0, not setting anything\n");
        return;
    }
    const uint32_t value = VXGU32(args, 1);
    const int32_t column = VXGI32(args, 2), row = VXGI32(args, 3);
    if (column < 0 || column >= e->width || row < 0 || row >= e->height)
        return;
    // The tile-set check runs after the bounds check, so a cell outside the map is skipped
    // silently even when its value would also be refused.
    if (IndexOutsideTileSet(e, value)) {
        Line("tilemap_set() - tile index outside tile set size\n");
        return;
    }
    e->cells[size_t(row) * size_t(e->width) + size_t(column)] = value;
    Value_SetBool(&result, true);
}

// The four point-to-cell built-ins share their lookup and their texts.
struct PointQuery {
    const char* name;
    // This field is 1 for the read queries and 2 for tilemap_set_at_pixel, whose value argument
    // comes first.
    int xArg;            // the point's x; its y follows
    bool errorsEndLine;  // the corrupted and missing-tileset texts end in a line break
};

struct CellAt {
    // When `map` is set but `inside` is false, the point lay outside the map; the callers then
    // answer their defaults without a message.
    CLayerTilemapElement* map = nullptr;
    int32_t column = -1, row = -1;  // unclamped
    bool inside = false;
};

// Finds the map and the cell under the query's point; reports
// what the query's texts say. `map` is null when the query must stop.
CellAt FindCellAt(const PointQuery& query, Args args)
{
    CellAt at;
    CLayer* layer = nullptr;
    CLayerTilemapElement* e = MapArg(args, &layer);
    if (e == nullptr || layer == nullptr) {
        Line(Text(query.name, "couldn't find specified tilemap", true).c_str());
        return at;
    }
    if (e->cells == nullptr) {
        Report(Text(query.name, "tilemap element corrupted", query.errorsEndLine).c_str());
        return at;
    }
    const CBackground* tiles = Background_Get(e->tileset);
    if (tiles == nullptr) {
        Report(Text(query.name, "could not find tileset for this map", query.errorsEndLine).c_str());
        return at;
    }
    at.map = e;
    const int32_t tw = tiles->GetTileSet().tileWidth, th = tiles->GetTileSet().tileHeight;
    // The point is made relative to the map by subtracting the element's offset plus its layer's
    // offset; a point at 100 with e->x 16 and layer->x 20 gives 64, and with 16-wide tiles that is
    // column 4.
    const float px = VXGF(args, query.xArg) - (e->x + layer->x);
    const float py = VXGF(args, query.xArg + 1) - (e->y + layer->y);
    const int64_t mapWidth = int64_t(e->width) * tw, mapHeight = int64_t(e->height) * th;
    // The bounds check uses the map's size in pixels, computed in 64-bit so that width times tile
    // width cannot overflow.
    if (px < 0 || double(px) >= double(mapWidth) || py < 0 || double(py) >= double(mapHeight))
        return at;
    // The offset is multiplied by a float reciprocal and then floored; the float product can land
    // on the map's width, which ClampedCell absorbs.
    at.column = int32_t(std::floor(double(px * (1.0f / float(tw)))));
    at.row = int32_t(std::floor(double(py * (1.0f / float(th)))));
    at.inside = true;
    return at;
}

uint32_t& ClampedCell(const CellAt& at)
{
    const CLayerTilemapElement* e = at.map;
    // The column and row are clamped into the map, so a rounded-up product still lands in the last
    // column or row.
    const int32_t column = std::clamp(at.column, 0, e->width - 1), row = std::clamp(at.row, 0, e->height - 1);
    return e->cells[size_t(row) * size_t(e->width) + size_t(column)];
}

void F_GetAtPixel(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    Builtin_SetNumber(result, -1.0);
    if (!CountIs("tilemap_get_at_pixel", argc, 3))
        return;
    const CellAt at = FindCellAt({"tilemap_get_at_pixel", 1, false}, args);
    if (at.map != nullptr && at.inside)
        Builtin_SetNumber(result, ClampedCell(at));
}

void F_SetAtPixel(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    Value_SetBool(&result, false);
    if (!CountIs("tilemap_set_at_pixel", argc, 4))
        return;
    // Only this query ends its corrupted and missing-tileset texts with a line break.
    const CellAt at = FindCellAt({"tilemap_set_at_pixel", 2, true}, args);
    if (at.map == nullptr || !at.inside)
        return;
    const uint32_t value = VXGU32(args, 1);
    // The same mask and tile-count check as in tilemap_set, applied to the clamped cell.
    if (IndexOutsideTileSet(at.map, value)) {
        Line("tilemap_set_at_pixel() - tile index outside tile set count\n");
        return;
    }
    ClampedCell(at) = value;
    Value_SetBool(&result, true);
}

void F_CellXAtPixel(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    Builtin_SetNumber(result, -1.0);
    if (!CountIs("tilemap_get_cell_x_at_pixel", argc, 3))
        return;
    const CellAt at = FindCellAt({"tilemap_get_cell_x_at_pixel", 1, false}, args);
    // This answers the unclamped column, which the `inside` test has already bounded by the map's
    // pixel size.
    if (at.map != nullptr && at.inside)
        Builtin_SetNumber(result, at.column);
}

void F_CellYAtPixel(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    Builtin_SetNumber(result, -1.0);
    if (!CountIs("tilemap_get_cell_y_at_pixel", argc, 3))
        return;
    const CellAt at = FindCellAt({"tilemap_get_cell_y_at_pixel", 1, false}, args);
    if (at.map != nullptr && at.inside)
        Builtin_SetNumber(result, at.row);
}

void F_SetGlobalMask(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    Builtin_SetNumber(result, -1.0);
    // The global mask applies to every map, through IndexOutsideTileSet.
    if (CountIs("tilemap_set_global_mask", argc, 1))
        TilemapGlobalMask = VXGU32(args, 0);
}

void F_GetGlobalMask(RValue& result, CInstance*, CInstance*, int, Args)
{
    Builtin_SetNumber(result, TilemapGlobalMask);
}

void F_TilesetGetName(RValue& result, CInstance*, CInstance*, int, Args args)
{
    // The argument is taken as a background index, because tile sets share the background table.
    Value_SetString(&result, Background_GetName(VXGI32(args, 0)));
}

}  // namespace
}  // namespace layer_builtins::tilemap

void Tilemap_RegisterBuiltins()
{
    using namespace layer_builtins::tilemap;
    const struct {
        const char* name;
        BuiltinFunctionPtr function;
        int32_t argc;
    } rows[] = {
        {"layer_tilemap_get_id", F_GetId, 1},
        {"layer_tilemap_exists", F_Exists, 2},
        {"layer_tilemap_create", F_Create, 6},
        {"layer_tilemap_destroy", F_Destroy, 1},
        {"tilemap_tileset", F_Tileset, 2},
        {"tilemap_x", F_X, 2},
        {"tilemap_y", F_Y, 2},
        {"tilemap_set", F_Set, 4},
        {"tilemap_set_at_pixel", F_SetAtPixel, 4},
        {"tileset_get_texture", TextureUV_BackgroundGetTexture, 1},
        {"tileset_get_uvs", TextureUV_BackgroundGetUvs, 1},
        {"tileset_get_name", F_TilesetGetName, 1},
        {"tilemap_get_tileset", F_GetTileset, 1},
        {"tilemap_get_tile_width", F_GetTileWidth, 1},
        {"tilemap_get_tile_height", F_GetTileHeight, 1},
        {"tilemap_get_width", F_GetWidth, 1},
        {"tilemap_get_height", F_GetHeight, 1},
        {"tilemap_set_width", F_SetWidth, 2},
        {"tilemap_set_height", F_SetHeight, 2},
        {"tilemap_get_x", F_GetX, 1},
        {"tilemap_get_y", F_GetY, 1},
        {"tilemap_get", F_Get, 3},
        {"tilemap_get_at_pixel", F_GetAtPixel, 3},
        {"tilemap_get_cell_x_at_pixel", F_CellXAtPixel, 3},
        {"tilemap_get_cell_y_at_pixel", F_CellYAtPixel, 3},
        {"tilemap_clear", F_Clear, 2},
    };
    for (const auto& row : rows)
        Function_Register(row.name, row.function, row.argc, true);
}

void TilemapMask_RegisterBuiltins()
{
    using namespace layer_builtins::tilemap;
    // The mask and frame built-ins have their own registration, apart from the main tilemap table.
    Function_Register("tilemap_set_global_mask", F_SetGlobalMask, 1, true);
    Function_Register("tilemap_get_global_mask", F_GetGlobalMask, 0, true);
    Function_Register("tilemap_set_mask", F_SetMask, 2, true);
    Function_Register("tilemap_get_mask", F_GetMask, 1, true);
    Function_Register("tilemap_get_frame", F_GetFrame, 1, true);
}
