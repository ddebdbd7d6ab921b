// The tile element built-ins: creating, finding and destroying tile
// elements of asset layers and setting and reading their fields. Setters
// and getters act only on tile elements of the target room. Most of them
// report a wrong argument count with their name in double quotes.
#include <cmath>
#include <cstdint>
#include <string>

#include <type_traits>

#include "runner/core/Arguments.h"
#include "runner/core/BuiltinTable.h"
#include "runner/core/Value.h"
#include "runner/core/BuiltinResult.h"
#include "runner/functions/LayerBuiltinSupport.h"
#include "runner/functions/LayerBuiltins.h"
#include "runner/room/Room.h"

namespace layer_builtins::tile {
namespace {

using Args = RValue*;

// For example, "layer_tile_x" gives the report "\"layer_tile_x\"() - wrong number of arguments".
bool QuotedCountIs(const char* name, int argc, int expected)
{
    // Appended piece by piece: GCC 12 mistakes a literal prefixed to a
    // string for an overlapping copy (-Wrestrict).
    std::string text = "\"";
    text.append(name).append("\"() - wrong number of arguments");
    return CountIsOr(argc, expected, text.c_str());
}

CLayerTileElement* TileArg(Args args)
{
    return ElementArg<CLayerTileElement>(Layer_GetTargetRoom(), args, 0, LAYER_ELEMENT_TILE);
}

void F_Exists(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    Builtin_SetNumber(result, 0.0);
    // With one argument, the element id is searched anywhere in the target room. With two,
    // argument 0 is the layer and argument 1 is the element id, checked within that layer.
    if (argc != 1 && argc != 2) {
        Report("layer_tile_exists() - takes one or two parameters");
        return;
    }
    const bool exists = argc == 1 ? ElementOfKind(Layer_GetTargetRoom(), VXGI32(args, 0), LAYER_ELEMENT_TILE) != nullptr
                                  : LayerHoldsElement(args, LAYER_ELEMENT_TILE);
    if (exists)
        Builtin_SetNumber(result, 1.0);
}

void F_Create(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    Builtin_SetNumber(result, -1.0);
    if (!CountIs("layer_tile_create", argc, 8))
        return;
    CRoom* room = Layer_GetTargetRoom();
    CLayer* layer = LayerArg(room, args, 0);
    if (layer == nullptr) {
        Line("layer_tile_create() - could not find specified layer in current room\n");
        return;
    }
    // visible is set explicitly; the scales, blend and alpha are left as Layer_AllocElement gave
    // them.
    auto* e = static_cast<CLayerTileElement*>(Layer_AllocElement(LAYER_ELEMENT_TILE));
    e->x = VXGF(args, 1);
    e->y = VXGF(args, 2);
    e->sprite = VXGI32(args, 3);
    e->left = VXGI32(args, 4);
    e->top = VXGI32(args, 5);
    e->width = VXGI32(args, 6);
    e->height = VXGI32(args, 7);
    e->visible = true;
    // The answer is whatever Layer_AddElement returns, told whether the target room is the current
    // one.
    Builtin_SetNumber(result, Layer_AddElement(room, layer, e, room == Room_GetCurrent()));
}

void F_Destroy(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    Builtin_SetNumber(result, -1.0);
    if (CountIs("layer_tile_destroy", argc, 1))
        DestroyElement(Layer_GetTargetRoom(), VXGI32(args, 0));
}

template <const char* Name, auto Field>
void Set(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    Builtin_SetNumber(result, -1.0);
    // Setters use the quoted report; region and get_region use the plain CountIs text instead.
    if (!QuotedCountIs(Name, argc, 2))
        return;
    CLayerTileElement* e = TileArg(args);
    if (e == nullptr)
        return;
    using T = std::remove_reference_t<decltype(e->*Field)>;
    if constexpr (std::is_same_v<T, float>)
        e->*Field = VXGF(args, 1);
    else
        e->*Field = VXGI32(args, 1);
}

// The colour passes through a float on its way in, so 4294967295 becomes
// 4294967296 and stores 0. A value no 64-bit integer holds (infinite, NaN,
// 2^63 or more) stores 0, as the truncation's overflow marker would leave
// in the low 32 bits, instead of converting out of range.
uint32_t BlendFromFloat(float colour)
{
    // 2^63 is a power of two, so the float literal holds it exactly.
    constexpr float kLimit = 9223372036854775808.0f;  // 2^63
    if (!std::isfinite(colour) || colour >= kLimit || colour < -kLimit)
        return 0;
    // Going through int64_t first makes negative values and values beyond 32 bits keep only their
    // low 32 bits; for example, -1.0 gives 4294967295.
    return uint32_t(int64_t(colour));
}

void F_Blend(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    Builtin_SetNumber(result, -1.0);
    if (!QuotedCountIs("layer_tile_blend", argc, 2))
        return;
    if (CLayerTileElement* e = TileArg(args))
        e->blend = BlendFromFloat(VXGF(args, 1));
}

void F_Visible(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    Builtin_SetNumber(result, -1.0);
    if (!QuotedCountIs("layer_tile_visible", argc, 2))
        return;
    // Any nonzero value, 0.5 included, makes the tile visible, and so does NaN, since NaN compares
    // unequal to 0.
    if (CLayerTileElement* e = TileArg(args))
        e->visible = VXGF(args, 1) != 0.0f;
}

void F_Region(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    Builtin_SetNumber(result, -1.0);
    // All five arguments are needed, and the four region fields are set together.
    if (!CountIs("layer_tile_region", argc, 5))
        return;
    if (CLayerTileElement* e = TileArg(args)) {
        e->left = VXGI32(args, 1);
        e->top = VXGI32(args, 2);
        e->width = VXGI32(args, 3);
        e->height = VXGI32(args, 4);
    }
}

template <const char* Name, auto Field, int Missing>
void Get(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    Builtin_SetNumber(result, -1.0);
    if (!QuotedCountIs(Name, argc, 1))
        return;
    const CLayerTileElement* e = TileArg(args);
    // Missing is the answer for an unknown or non-tile element: -1 for sprite, 1 for the scales,
    // and 0 for blend, alpha, position and visibility.
    Builtin_SetNumber(result, e != nullptr ? double(e->*Field) : double(Missing));
}

void F_GetRegion(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    Builtin_SetNumber(result, -1.0);
    if (!CountIs("layer_tile_get_region", argc, 1))
        return;
    // Answers [left, top, width, height]; a missing element leaves the number -1 rather than an
    // array.
    if (const CLayerTileElement* e = TileArg(args))
        SetNumberArray(result, {double(e->left), double(e->top), double(e->width), double(e->height)});
}

constexpr char kChange[] = "layer_tile_change", kXscale[] = "layer_tile_xscale", kYscale[] = "layer_tile_yscale",
               kAlpha[] = "layer_tile_alpha", kX[] = "layer_tile_x", kY[] = "layer_tile_y";
constexpr char kGetSprite[] = "layer_tile_get_sprite", kGetXscale[] = "layer_tile_get_xscale",
               kGetYscale[] = "layer_tile_get_yscale", kGetBlend[] = "layer_tile_get_blend",
               kGetAlpha[] = "layer_tile_get_alpha", kGetX[] = "layer_tile_get_x", kGetY[] = "layer_tile_get_y",
               kGetVisible[] = "layer_tile_get_visible";

}  // namespace
}  // namespace layer_builtins::tile

void LayerTile_RegisterBuiltins()
{
    using namespace layer_builtins::tile;
    using T = CLayerTileElement;
    const struct {
        const char* name;
        BuiltinFunctionPtr function;
        int32_t argc;
    } rows[] = {
        {"layer_tile_exists", F_Exists, 2},
        {"layer_tile_create", F_Create, 8},
        {"layer_tile_destroy", F_Destroy, 1},
        {kChange, Set<kChange, &T::sprite>, 2},
        {kXscale, Set<kXscale, &T::xscale>, 2},
        {kYscale, Set<kYscale, &T::yscale>, 2},
        {"layer_tile_blend", F_Blend, 2},
        {kAlpha, Set<kAlpha, &T::alpha>, 2},
        {kX, Set<kX, &T::x>, 2},
        {kY, Set<kY, &T::y>, 2},
        {"layer_tile_region", F_Region, 5},
        {"layer_tile_visible", F_Visible, 2},
        {kGetSprite, Get<kGetSprite, &T::sprite, -1>, 1},
        {kGetXscale, Get<kGetXscale, &T::xscale, 1>, 1},
        {kGetYscale, Get<kGetYscale, &T::yscale, 1>, 1},
        {kGetBlend, Get<kGetBlend, &T::blend, 0>, 1},
        {kGetAlpha, Get<kGetAlpha, &T::alpha, 0>, 1},
        {kGetX, Get<kGetX, &T::x, 0>, 1},
        {kGetY, Get<kGetY, &T::y, 0>, 1},
        {"layer_tile_get_region", F_GetRegion, 1},
        {kGetVisible, Get<kGetVisible, &T::visible, 0>, 1},
    };
    for (const auto& row : rows)
        Function_Register(row.name, row.function, row.argc, true);
}
