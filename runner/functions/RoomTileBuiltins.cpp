// The legacy tile built-ins: scripts add, read, change and delete the free
// tiles of the room that is running now (never the layer system's target
// room) and act on every tile of one depth at once. Depths are compared
// exactly as single-precision floats. A missing tile or background is a
// non-fatal report; setters on a missing tile change nothing.
#include <cstdint>
#include <vector>

#include "runner/core/Arguments.h"
#include "runner/core/BuiltinTable.h"
#include "runner/core/Error.h"
#include "runner/core/Value.h"
#include "runner/data/Background.h"
#include "runner/core/BuiltinResult.h"
#include "runner/functions/LayerBuiltinSupport.h"
#include "runner/functions/RoomTileBuiltins.h"
#include "runner/room/Room.h"

namespace room_tile_builtins {
namespace {

using Args = RValue*;

// The one report text shared by tile_delete and every getter when the id names no tile.
constexpr const char* kNoTile = "Tile does not exist.";

// The running room's tile with the id of argument 0, or null.
RoomTile* TileArg(Args args)
{
    CRoom* room = Room_GetCurrent();
    if (room == nullptr)
        return nullptr;
    const int32_t at = room->FindTile(VXGI32(args, 0));
    return at >= 0 ? &room->tiles[at] : nullptr;
}

void F_Add(RValue& result, CInstance*, CInstance*, int, Args args)
{
    // Preset to -1 so the missing-background and no-room returns both answer -1.
    Builtin_SetNumber(result, -1.0);
    // The background is checked before the room, so a bad background is reported even when no room
    // is running.
    if (!Background_Exists(VXGI32(args, 0))) {
        Error_Show("Background does not exist.", false);
        return;
    }
    CRoom* room = Room_GetCurrent();
    if (room == nullptr)
        return;
    RoomTile tile;
    tile.background = VXGI32(args, 0);
    tile.left = VXGI32(args, 1);
    tile.top = VXGI32(args, 2);
    tile.width = VXGI32(args, 3);
    tile.height = VXGI32(args, 4);
    tile.x = VXGF(args, 5);
    tile.y = VXGF(args, 6);
    tile.depth = VXGF(args, 7);
    // Blend starts at the fixed 0xFFFFFF; fields not set here keep whatever RoomTile's own
    // construction gives them.
    tile.blend = 0xFFFFFF;
    // AddTile answers an array index, but the script gets that tile's id; a negative index leaves
    // the preset -1.
    const int32_t at = room->AddTile(tile);
    if (at >= 0)
        Builtin_SetNumber(result, room->tiles[at].id);
}

void F_GetCount(RValue& result, CInstance*, CInstance*, int, Args)
{
    const CRoom* room = Room_GetCurrent();
    // With no room running the count is 0.
    Builtin_SetNumber(result, room != nullptr ? room->tileCount : 0);
}

void F_Exists(RValue& result, CInstance*, CInstance*, int, Args args)
{
    Builtin_SetNumber(result, TileArg(args) != nullptr ? 1.0 : 0.0);
}

void F_Delete(RValue&, CInstance*, CInstance*, int, Args args)
{
    CRoom* room = Room_GetCurrent();
    // A missing room and a missing tile both fall into the same report below.
    const int32_t at = room != nullptr ? room->FindTile(VXGI32(args, 0)) : -1;
    if (at < 0) {
        Error_Show(kNoTile, false);
        return;
    }
    room->DeleteTileAt(at);
}

void F_GetId(RValue& result, CInstance*, CInstance*, int, Args args)
{
    const CRoom* room = Room_GetCurrent();
    const int32_t index = VXGI32(args, 0);
    // Unlike the other tile built-ins, argument 0 here is an index in 0..tileCount-1; for example,
    // index 3 with three tiles answers -1.
    const bool inside = room != nullptr && index >= 0 && index < room->tileCount;
    Builtin_SetNumber(result, inside ? room->tiles[index].id : -1);
}

void F_GetIds(RValue& result, CInstance*, CInstance*, int argc, Args)
{
    const CRoom* room = Room_GetCurrent();
    // With no room or no tiles, the result is left as it came and the argument count below is
    // never checked.
    if (room == nullptr || room->tileCount == 0)
        return;
    if (argc != 0) {
        Error_Show("Incorrect argument count", false);
        return;
    }
    std::vector<double> ids;
    for (int32_t i = 0; i < room->tileCount; ++i)
        ids.push_back(room->tiles[i].id);
    layer_builtins::SetNumberArray(result, ids);
}

void F_GetIdsAtDepth(RValue& result, CInstance*, CInstance*, int, Args args)
{
    const CRoom* room = Room_GetCurrent();
    if (room == nullptr || room->tileCount == 0)
        return;
    // Depths are matched exactly; with tiles at 100 and 100.5, a request for 100 returns only the
    // first.
    const float depth = VXGF(args, 0);
    std::vector<double> ids;
    for (int32_t i = 0; i < room->tileCount; ++i)
        if (room->tiles[i].depth == depth)
            ids.push_back(room->tiles[i].id);
    // No match yields an array holding a single 0, not an empty array.
    if (ids.empty())
        ids.push_back(0);
    layer_builtins::SetNumberArray(result, ids);
}

// A getter: the field of the tile, or 0 after the report.
template <typename Read>
void Get(RValue& result, Args args, Read read)
{
    // Preset so a missing tile answers 0 after the report.
    Builtin_SetNumber(result, 0.0);
    if (const RoomTile* t = TileArg(args))
        Builtin_SetNumber(result, double(read(*t)));
    else
        Error_Show(kNoTile, false);
}

// Each getter hands Get a lambda that reads one field; Get converts the field to double, so
// tile_get_visible maps the flag to 1 or 0.
#define TILE_GETTER(Name, expression)                                               \
    void Name(RValue& r, CInstance*, CInstance*, int, Args a)                       \
    {                                                                               \
        Get(r, a, [](const RoomTile& t) { return expression; });                    \
    }

TILE_GETTER(F_GetX, t.x)
TILE_GETTER(F_GetY, t.y)
TILE_GETTER(F_GetLeft, t.left)
TILE_GETTER(F_GetTop, t.top)
TILE_GETTER(F_GetWidth, t.width)
TILE_GETTER(F_GetHeight, t.height)
TILE_GETTER(F_GetBackground, t.background)
TILE_GETTER(F_GetDepth, t.depth)
TILE_GETTER(F_GetXscale, t.xscale)
TILE_GETTER(F_GetYscale, t.yscale)
TILE_GETTER(F_GetBlend, t.blend)
TILE_GETTER(F_GetAlpha, t.alpha)
TILE_GETTER(F_GetVisible, t.visible ? 1 : 0)

#undef TILE_GETTER

// The setters find the tile before they read anything else.
void F_SetPosition(RValue&, CInstance*, CInstance*, int, Args args)
{
    // A missing tile is silent here, with no report, unlike the getters.
    if (RoomTile* t = TileArg(args)) {
        t->x = VXGF(args, 1);
        t->y = VXGF(args, 2);
    }
}

void F_SetRegion(RValue&, CInstance*, CInstance*, int, Args args)
{
    if (RoomTile* t = TileArg(args)) {
        t->left = VXGI32(args, 1);
        t->top = VXGI32(args, 2);
        t->width = VXGI32(args, 3);
        t->height = VXGI32(args, 4);
    }
}

void F_SetScale(RValue&, CInstance*, CInstance*, int, Args args)
{
    if (RoomTile* t = TileArg(args)) {
        t->xscale = VXGF(args, 1);
        t->yscale = VXGF(args, 2);
    }
}

// The new background index is stored without the existence check tile_add makes.
void F_SetBackground(RValue&, CInstance*, CInstance*, int, Args args)
{
    if (RoomTile* t = TileArg(args))
        t->background = VXGI32(args, 1);
}

void F_SetBlend(RValue&, CInstance*, CInstance*, int, Args args)
{
    if (RoomTile* t = TileArg(args))
        t->blend = VXGI32(args, 1);
}

void F_SetAlpha(RValue&, CInstance*, CInstance*, int, Args args)
{
    if (RoomTile* t = TileArg(args))
        t->alpha = VXGF(args, 1);
}

void F_SetDepth(RValue&, CInstance*, CInstance*, int, Args args)
{
    if (RoomTile* t = TileArg(args))
        t->depth = VXGF(args, 1);
}

void F_SetVisible(RValue&, CInstance*, CInstance*, int, Args args)
{
    if (RoomTile* t = TileArg(args))
        t->visible = VXGB(args, 1);
}

// The tile-layer built-ins pass their depth arguments to the room's own methods; with no room
// running they do nothing.
void F_LayerHide(RValue&, CInstance*, CInstance*, int, Args args)
{
    if (CRoom* room = Room_GetCurrent())
        room->HideTileLayer(VXGF(args, 0));
}

void F_LayerShow(RValue&, CInstance*, CInstance*, int, Args args)
{
    if (CRoom* room = Room_GetCurrent())
        room->ShowTileLayer(VXGF(args, 0));
}

void F_LayerShift(RValue&, CInstance*, CInstance*, int, Args args)
{
    if (CRoom* room = Room_GetCurrent())
        room->ShiftTileLayer(VXGF(args, 0), VXGF(args, 1), VXGF(args, 2));
}

void F_LayerDepth(RValue&, CInstance*, CInstance*, int, Args args)
{
    if (CRoom* room = Room_GetCurrent())
        room->SetTileDepth(VXGF(args, 0), VXGF(args, 1));
}

void F_LayerDelete(RValue&, CInstance*, CInstance*, int, Args args)
{
    if (CRoom* room = Room_GetCurrent())
        room->DeleteTileLayer(VXGF(args, 0));
}

void F_LayerDeleteAt(RValue&, CInstance*, CInstance*, int, Args args)
{
    if (CRoom* room = Room_GetCurrent())
        room->DeleteTilesAt(VXGF(args, 0), VXGF(args, 1), VXGF(args, 2));
}

// Answers the id of the tile the room finds at depth, x and y, or -1 when no room is running or no
// tile is found.
void F_LayerFind(RValue& result, CInstance*, CInstance*, int, Args args)
{
    Builtin_SetNumber(result, -1.0);
    CRoom* room = Room_GetCurrent();
    if (room == nullptr)
        return;
    const int32_t at = room->FindTileAt(VXGF(args, 0), VXGF(args, 1), VXGF(args, 2));
    if (at >= 0)
        Builtin_SetNumber(result, room->tiles[at].id);
}

}  // namespace
}  // namespace room_tile_builtins

void RoomTile_RegisterBuiltins()
{
    using namespace room_tile_builtins;
    // A local table registered in this order, without the extra flag the room-control rows pass.
    const struct {
        const char* name;
        BuiltinFunctionPtr function;
        int32_t argc;
    } rows[] = {
        {"tile_add", F_Add, 8},
        {"tile_delete", F_Delete, 1},
        {"tile_exists", F_Exists, 1},
        {"tile_get_x", F_GetX, 1},
        {"tile_get_y", F_GetY, 1},
        {"tile_get_left", F_GetLeft, 1},
        {"tile_get_top", F_GetTop, 1},
        {"tile_get_width", F_GetWidth, 1},
        {"tile_get_height", F_GetHeight, 1},
        {"tile_get_depth", F_GetDepth, 1},
        {"tile_get_visible", F_GetVisible, 1},
        {"tile_get_xscale", F_GetXscale, 1},
        {"tile_get_yscale", F_GetYscale, 1},
        {"tile_get_background", F_GetBackground, 1},
        {"tile_get_blend", F_GetBlend, 1},
        {"tile_get_alpha", F_GetAlpha, 1},
        {"tile_set_position", F_SetPosition, 3},
        {"tile_set_region", F_SetRegion, 5},
        {"tile_set_background", F_SetBackground, 2},
        {"tile_set_visible", F_SetVisible, 2},
        {"tile_set_depth", F_SetDepth, 2},
        {"tile_set_scale", F_SetScale, 3},
        {"tile_set_blend", F_SetBlend, 2},
        {"tile_set_alpha", F_SetAlpha, 2},
        {"tile_layer_hide", F_LayerHide, 1},
        {"tile_layer_show", F_LayerShow, 1},
        {"tile_layer_delete", F_LayerDelete, 1},
        {"tile_layer_shift", F_LayerShift, 3},
        {"tile_layer_find", F_LayerFind, 3},
        {"tile_layer_delete_at", F_LayerDeleteAt, 3},
        {"tile_layer_depth", F_LayerDepth, 2},
        {"tile_get_count", F_GetCount, 0},
        {"tile_get_id", F_GetId, 1},
        {"tile_get_ids", F_GetIds, 0},
        {"tile_get_ids_at_depth", F_GetIdsAtDepth, 1},
    };
    for (const auto& row : rows)
        Function_Register(row.name, row.function, row.argc);
}
