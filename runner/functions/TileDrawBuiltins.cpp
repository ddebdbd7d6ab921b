// draw_tilemap and draw_tile: a tilemap element or one cell drawn from a
// script at a given place and the calling instance's depth.
#include "runner/core/Arguments.h"
#include "runner/core/BuiltinTable.h"
#include "runner/core/Value.h"
#include "runner/data/Background.h"
#include "runner/core/BuiltinResult.h"
#include "runner/functions/LayerBuiltinSupport.h"
#include "runner/functions/LayerBuiltins.h"
#include "runner/graphics/Transform.h"
#include "runner/object/Instance.h"
#include "runner/room/Tilemap.h"

namespace layer_builtins::tile_draw {
namespace {

using Args = RValue*;

// Without a calling instance the drawing uses depth 0.
float DepthOf(const CInstance* self) { return self != nullptr ? self->depth : 0.0f; }

void F_DrawTilemap(RValue& result, CInstance* self, CInstance*, int argc, Args args)
{
    Builtin_SetNumber(result, -1.0);
    if (!CountIs("draw_tilemap", argc, 3))
        return;
    // The tilemap element is looked up in the target room by argument 0, and only an element of
    // the tilemap kind is accepted.
    const auto* e = ElementArg<CLayerTilemapElement>(Layer_GetTargetRoom(), args, 0, LAYER_ELEMENT_TILEMAP);
    if (e == nullptr) {
        Line("draw_tilemap() - couldn't find specified tilemap\n");
        return;
    }
    // A map without a cell array is reported rather than drawn.
    if (e->cells == nullptr) {
        Report("draw_tilemap() - tilemap element corrupted");
        return;
    }
    // The map is drawn against the current view bounds at the given x and y, at the caller's
    // depth.
    Tilemap_DrawElement(Graphics_GetViewBounds(), nullptr, e, VXGF(args, 1), VXGF(args, 2), DepthOf(self));
}

void F_DrawTile(RValue& result, CInstance* self, CInstance*, int argc, Args args)
{
    Builtin_SetNumber(result, -1.0);
    if (!CountIs("draw_tile", argc, 5))
        return;
    const CBackground* background = Background_Get(VXGI32(args, 0));
    if (background == nullptr) {
        Line("draw_tile() - couldn't find specified tilemap\n");
        return;
    }
    const uint32_t value = VXGU32(args, 1);
    // Only the index bits are compared, in 64-bit; with a tile count of 16, index 16 is refused
    // and 15 is drawn.
    if (int64_t(value & TileData_IndexMask) >= int64_t(background->GetTileSet().tileCount)) {
        Line("draw_tile() - tile index outside tile set count\n");
        return;
    }
    Tile_Draw(Graphics_GetViewBounds(), background, value, VXGI32(args, 2), VXGF(args, 3), VXGF(args, 4),
              DepthOf(self));
}

}  // namespace
}  // namespace layer_builtins::tile_draw

void TileDraw_RegisterBuiltins()
{
    using namespace layer_builtins::tile_draw;
    Function_Register("draw_tilemap", F_DrawTilemap, 3, true);
    Function_Register("draw_tile", F_DrawTile, 5, true);
}
