/*
 * Script routines for free tiles, built on room layers through foundation::layers: a tile id is a
 * layer element id, and a tile's depth is its layer's depth. WalkTiles visits the tile elements of
 * the wanted layers in layer and element order and stops at the first one its visitor accepts.
 * Counting, finding the n-th tile, the point search and the shift are all built on it. The getters
 * and setters look an id up with layers::Tile and leave the tile alone when that gives null.
 * Depths are matched with game::Equal, and nothing is cached between calls.
 */
#include "game/foundation/TileCompat.h"

#include <utility>

#include "game/GameApi.h"
#include "game/foundation/CompatLayers.h"
#include "runner/room/Layer.h"

namespace layers = foundation::layers;

namespace {

// Calls `visit(tile)` for every tile element on the layers `wanted(layer)`
// accepts, in layer and element order, until it answers true; answers the
// tile that stopped the walk, or -1.
template <typename Wanted, typename Visit>
int32_t WalkTiles(Wanted wanted, Visit visit)
{
    // The layer and element lists are local copies, so a visitor that changes tile fields does not
    // disturb the walk.
    const std::vector<int32_t> all = layers::All();
    for (int32_t layer : all) {
        if (!wanted(layer))
            continue;
        const std::vector<int32_t> elements = layers::Elements(layer);
        for (int32_t element : elements)
            if (layers::ElementType(element) == LAYER_ELEMENT_TILE && visit(element))
                return element;
    }
    // A visitor that always answers false sees every tile and gets -1 back; the count and the
    // shift rely on this.
    return -1;
}

// Edge tests in Covers use the game's own comparison rather than a raw `<`.
bool Below(double a, double b) { return game::Less(a, b); }

// Whether the layer's depth equals `depth` within the game's margin.
auto AtDepth(const game::Value& depth)
{
    // The predicate holds `depth` by reference, so it must not outlive the Value passed in; every
    // caller passes a local that lives through the whole walk.
    return [&depth](int32_t layer) { return game::Equal(layers::Depth(layer), depth); };
}

double ArgReal(int argc, RValue** args, int i) { return game::Arg(argc, args, i).Real(); }

// Whether `p` lies in [from, from + extent) or, for a negative extent, in
// [from + extent, from).
bool Covers(double from, double extent, double p)
{
    double low = from;
    double high = from + extent;
    // A mirrored span is turned the right way round first: from 100 with extent -32 gives low 68
    // and high 100, so 68 is covered and 100 is not.
    if (Below(high, low))
        std::swap(low, high);
    // The span is half-open, so a zero extent (zero scale or size) covers no point at all.
    return !Below(p, low) && Below(p, high);
}

bool CoversPoint(const CLayerTileElement& tile, double x, double y)
{
    // The covered size is the region size times the scale: width 16 at xscale 2 from x 40 covers
    // [40, 72).
    return Covers(tile.x, double(tile.xscale) * tile.width, x) && Covers(tile.y, double(tile.yscale) * tile.height, y);
}

// Argument 0 is the tile id, turned into an integer with layers::ToInt.
int32_t TileArg(int argc, RValue** args) { return layers::ToInt(ArgReal(argc, args, 0)); }

}  // namespace

// Looks for the first layer with a matching depth, tile-bearing or not, so it scans layers
// directly rather than through WalkTiles.
RValue& kwl_Script_tile_add(CInstance*, CInstance*, RValue& result, int argc, RValue** args)
{
    GAME_ROUTINE();
    const game::Value depth = game::Arg(argc, args, 7);
    int32_t layer = -1;
    for (int32_t candidate : layers::All()) {
        if (game::Equal(layers::Depth(candidate), depth)) {
            layer = candidate;
            break;
        }
    }
    if (layer == -1)
        layer = layers::Create(depth.Real());
    // Arguments 5 and 6 are passed to TileCreate first, then arguments 0 to 4 in their own order.
    return game::Return(result, layers::TileCreate(layer, ArgReal(argc, args, 5), ArgReal(argc, args, 6),
                                             ArgReal(argc, args, 0), ArgReal(argc, args, 1), ArgReal(argc, args, 2),
                                             ArgReal(argc, args, 3), ArgReal(argc, args, 4)));
}

RValue& kwl_Script_tile_delete(CInstance*, CInstance*, RValue& result, int argc, RValue** args)
{
    GAME_ROUTINE();
    layers::TileDestroy(TileArg(argc, args));
    return game::Return(result, 0);
}

RValue& kwl_Script_tile_get_count(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    int32_t count = 0;
    // Every layer is wanted and the visitor never stops the walk, so each tile on the room's
    // layers adds one.
    WalkTiles([](int32_t) { return true; }, [&count](int32_t) {
        ++count;
        return false;
    });
    return game::Return(result, count);
}

RValue& kwl_Script_tile_get_id(CInstance*, CInstance*, RValue& result, int argc, RValue** args)
{
    GAME_ROUTINE();
    const game::Value n = game::Arg(argc, args, 0);
    int32_t counter = 0;
    // `counter` holds the number of tiles already passed, and the tile seen when it equals n is
    // answered. For n = 2 over tiles A, B, C the walk stops at C. A negative n, an n at or past
    // the count, or an n that Equal never matches gives -1.
    return game::Return(result, WalkTiles([](int32_t) { return true; }, [&](int32_t) {
        if (game::Equal(n, counter))
            return true;
        ++counter;
        return false;
    }));
}

RValue& kwl_Script_tile_get_depth(CInstance*, CInstance*, RValue& result, int argc, RValue** args)
{
    GAME_ROUTINE();
    return game::Return(result, layers::Depth(layers::ElementLayer(TileArg(argc, args))));
}

RValue& kwl_Script_tile_get_x(CInstance*, CInstance*, RValue& result, int argc, RValue** args)
{
    GAME_ROUTINE();
    const CLayerTileElement* tile = layers::Tile(TileArg(argc, args));
    // A non-tile id gives 0.0; the stored float is widened to double.
    return game::Return(result, tile != nullptr ? double(tile->x) : 0.0);
}

RValue& kwl_Script_tile_get_y(CInstance*, CInstance*, RValue& result, int argc, RValue** args)
{
    GAME_ROUTINE();
    const CLayerTileElement* tile = layers::Tile(TileArg(argc, args));
    return game::Return(result, tile != nullptr ? double(tile->y) : 0.0);
}

RValue& kwl_Script_tile_get_left(CInstance*, CInstance*, RValue& result, int argc, RValue** args)
{
    GAME_ROUTINE();
    // No region (not a tile) reads as 0.
    const CLayerTileElement* tile = layers::Tile(TileArg(argc, args));
    return game::Return(result, tile != nullptr ? double(tile->left) : 0.0);
}

RValue& kwl_Script_tile_get_top(CInstance*, CInstance*, RValue& result, int argc, RValue** args)
{
    GAME_ROUTINE();
    const CLayerTileElement* tile = layers::Tile(TileArg(argc, args));
    return game::Return(result, tile != nullptr ? double(tile->top) : 0.0);
}

RValue& kwl_Script_tile_layer_find(CInstance*, CInstance*, RValue& result, int argc, RValue** args)
{
    GAME_ROUTINE();
    const game::Value depth = game::Arg(argc, args, 0);
    const double x = ArgReal(argc, args, 1);
    const double y = ArgReal(argc, args, 2);
    // Only layers whose depth matches are searched. The first covering tile in walk order wins, so
    // where tiles overlap the earlier layer or element is answered.
    return game::Return(result, WalkTiles(AtDepth(depth), [x, y](int32_t element) {
        const CLayerTileElement* tile = layers::Tile(element);
        // The null test guards the dereference even though the walk only passes tile elements.
        return tile != nullptr && CoversPoint(*tile, x, y);
    }));
}

RValue& kwl_Script_tile_layer_shift(CInstance*, CInstance*, RValue& result, int argc, RValue** args)
{
    GAME_ROUTINE();
    const game::Value depth = game::Arg(argc, args, 0);
    const double dx = ArgReal(argc, args, 1);
    const double dy = ArgReal(argc, args, 2);
    // Every tile on every matching layer moves, because the visitor never stops the walk.
    WalkTiles(AtDepth(depth), [dx, dy](int32_t element) {
        if (CLayerTileElement* tile = layers::Tile(element)) {
            // The sum is taken in double and stored back as float.
            tile->x = float(double(tile->x) + dx);
            tile->y = float(double(tile->y) + dy);
        }
        return false;
    });
    return game::Return(result, 0);
}

// The tile setters answer -1 whatever they did.
RValue& kwl_Script_tile_set_alpha(CInstance*, CInstance*, RValue& result, int argc, RValue** args)
{
    GAME_ROUTINE();
    if (CLayerTileElement* tile = layers::Tile(TileArg(argc, args)))
        tile->alpha = float(ArgReal(argc, args, 1));
    return game::Return(result, -1.0);
}

RValue& kwl_Script_tile_set_blend(CInstance*, CInstance*, RValue& result, int argc, RValue** args)
{
    GAME_ROUTINE();
    // The colour passes through single precision on its way in.
    if (CLayerTileElement* tile = layers::Tile(TileArg(argc, args)))
        tile->blend = uint32_t(int64_t(float(ArgReal(argc, args, 1))));
    return game::Return(result, -1.0);
}

RValue& kwl_Script_tile_set_position(CInstance*, CInstance*, RValue& result, int argc, RValue** args)
{
    GAME_ROUTINE();
    if (CLayerTileElement* tile = layers::Tile(TileArg(argc, args))) {
        tile->x = float(ArgReal(argc, args, 1));
        tile->y = float(ArgReal(argc, args, 2));
    }
    return game::Return(result, 0.0);
}

RValue& kwl_Script_tile_set_region(CInstance*, CInstance*, RValue& result, int argc, RValue** args)
{
    GAME_ROUTINE();
    if (CLayerTileElement* tile = layers::Tile(TileArg(argc, args))) {
        // All four region values are turned into integers with layers::ToInt.
        tile->left = layers::ToInt(ArgReal(argc, args, 1));
        tile->top = layers::ToInt(ArgReal(argc, args, 2));
        tile->width = layers::ToInt(ArgReal(argc, args, 3));
        tile->height = layers::ToInt(ArgReal(argc, args, 4));
    }
    return game::Return(result, 0.0);
}

RValue& kwl_Script_tile_set_scale(CInstance*, CInstance*, RValue& result, int argc, RValue** args)
{
    GAME_ROUTINE();
    if (CLayerTileElement* tile = layers::Tile(TileArg(argc, args))) {
        // A negative scale mirrors the area the tile covers in tile_layer_find.
        tile->xscale = float(ArgReal(argc, args, 1));
        tile->yscale = float(ArgReal(argc, args, 2));
    }
    return game::Return(result, 0.0);
}
