// The sprite element built-ins: creating, finding and destroying sprite
// elements of asset layers and setting and reading their fields. Setters
// and getters act only on sprite elements of the target room.
#include <type_traits>

#include "runner/core/Arguments.h"
#include "runner/core/BuiltinTable.h"
#include "runner/core/Value.h"
#include "runner/core/BuiltinResult.h"
#include "runner/functions/LayerBuiltinSupport.h"
#include "runner/functions/LayerBuiltins.h"
#include "runner/room/Room.h"

namespace layer_builtins::sprite {
namespace {

using Args = RValue*;

// Argument 0 as a sprite element id in the target room; null for an unknown id or for an element
// of another kind.
CLayerSpriteElement* SpriteArg(Args args)
{
    return ElementArg<CLayerSpriteElement>(Layer_GetTargetRoom(), args, 0, LAYER_ELEMENT_SPRITE);
}

void F_GetId(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    Builtin_SetNumber(result, -1.0);
    if (!CountIs("layer_sprite_get_id", argc, 2))
        return;
    // The layer may be given by name or id, but the element only by name. -1 stays when the
    // element found by that name is not a sprite.
    CLayer* layer = LayerArg(Layer_GetTargetRoom(), args, 0);
    const char* name = VXGS(args, 1);
    const CLayerElement* e = layer != nullptr && name != nullptr ? Layer_FindElementByName(layer, name) : nullptr;
    if (e != nullptr && e->kind == LAYER_ELEMENT_SPRITE)
        Builtin_SetNumber(result, e->id);
}

void F_Exists(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    Builtin_SetNumber(result, 0.0);
    // The && stops after a wrong count, so LayerHoldsElement reads the arguments only when there
    // are two.
    if (CountIs("layer_sprite_exists", argc, 2) && LayerHoldsElement(args, LAYER_ELEMENT_SPRITE))
        Builtin_SetNumber(result, 1.0);
}

void F_Create(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    Builtin_SetNumber(result, -1.0);
    if (!CountIs("layer_sprite_create", argc, 4))
        return;
    CRoom* room = Layer_GetTargetRoom();
    CLayer* layer = LayerArg(room, args, 0);
    if (layer == nullptr) {
        Line("layer_sprite_create() - could not find specified layer in current room\n");
        return;
    }
    // Only the position and the sprite are set here, and the other fields keep what
    // Layer_AllocElement gave them.
    auto* e = static_cast<CLayerSpriteElement*>(Layer_AllocElement(LAYER_ELEMENT_SPRITE));
    e->x = VXGF(args, 1);
    e->y = VXGF(args, 2);
    e->sprite = VXGI32(args, 3);
    // The answer is whatever Layer_AddElement returns; its last argument tells it whether the
    // target room is the current room.
    Builtin_SetNumber(result, Layer_AddElement(room, layer, e, room == Room_GetCurrent()));
}

void F_Destroy(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    Builtin_SetNumber(result, -1.0);
    // DestroyElement ignores the kind, so an id of a non-sprite element is also removed here.
    if (CountIs("layer_sprite_destroy", argc, 1))
        DestroyElement(Layer_GetTargetRoom(), VXGI32(args, 0));
}

// Non-float fields take VXGI32 cast to the field's own type, so any integral field type accepts
// the value. The result stays -1 in every case.
template <const char* Name, auto Field>
void Set(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    Builtin_SetNumber(result, -1.0);
    if (!CountIs(Name, argc, 2))
        return;
    CLayerSpriteElement* e = SpriteArg(args);
    if (e == nullptr)
        return;
    using T = std::remove_reference_t<decltype(e->*Field)>;
    if constexpr (std::is_same_v<T, float>)
        e->*Field = VXGF(args, 1);
    else
        e->*Field = T(VXGI32(args, 1));
}

// Missing is the answer when argument 0 is not a sprite element of the target room: -1 for sprite
// and index, 1 for the scales, and 0 for the rest. A wrong count keeps -1.
template <const char* Name, auto Field, int Missing>
void Get(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    Builtin_SetNumber(result, -1.0);
    if (!CountIs(Name, argc, 1))
        return;
    const CLayerSpriteElement* e = SpriteArg(args);
    Builtin_SetNumber(result, e != nullptr ? double(e->*Field) : double(Missing));
}

// These arrays serve both as template arguments for the count reports and as the registered names,
// so each report names the built-in it belongs to.
constexpr char kChange[] = "layer_sprite_change", kIndex[] = "layer_sprite_index", kSpeed[] = "layer_sprite_speed",
               kXscale[] = "layer_sprite_xscale", kYscale[] = "layer_sprite_yscale",
               kAngle[] = "layer_sprite_angle", kBlend[] = "layer_sprite_blend", kAlpha[] = "layer_sprite_alpha",
               kX[] = "layer_sprite_x", kY[] = "layer_sprite_y";
constexpr char kGetSprite[] = "layer_sprite_get_sprite", kGetIndex[] = "layer_sprite_get_index",
               kGetSpeed[] = "layer_sprite_get_speed", kGetXscale[] = "layer_sprite_get_xscale",
               kGetYscale[] = "layer_sprite_get_yscale", kGetAngle[] = "layer_sprite_get_angle",
               kGetBlend[] = "layer_sprite_get_blend", kGetAlpha[] = "layer_sprite_get_alpha",
               kGetX[] = "layer_sprite_get_x", kGetY[] = "layer_sprite_get_y";

}  // namespace
}  // namespace layer_builtins::sprite

void LayerSprite_RegisterBuiltins()
{
    using namespace layer_builtins::sprite;
    using S = CLayerSpriteElement;
    const struct {
        const char* name;
        BuiltinFunctionPtr function;
        int32_t argc;
    } rows[] = {
        {"layer_sprite_get_id", F_GetId, 2},
        {"layer_sprite_exists", F_Exists, 2},
        {"layer_sprite_create", F_Create, 4},
        {"layer_sprite_destroy", F_Destroy, 1},
        {kChange, Set<kChange, &S::sprite>, 2},
        {kIndex, Set<kIndex, &S::imageIndex>, 2},
        {kSpeed, Set<kSpeed, &S::imageSpeed>, 2},
        {kXscale, Set<kXscale, &S::xscale>, 2},
        {kYscale, Set<kYscale, &S::yscale>, 2},
        {kAngle, Set<kAngle, &S::angle>, 2},
        {kBlend, Set<kBlend, &S::blend>, 2},
        {kAlpha, Set<kAlpha, &S::alpha>, 2},
        {kX, Set<kX, &S::x>, 2},
        {kY, Set<kY, &S::y>, 2},
        {kGetSprite, Get<kGetSprite, &S::sprite, -1>, 1},
        {kGetIndex, Get<kGetIndex, &S::imageIndex, -1>, 1},
        {kGetSpeed, Get<kGetSpeed, &S::imageSpeed, 0>, 1},
        {kGetXscale, Get<kGetXscale, &S::xscale, 1>, 1},
        {kGetYscale, Get<kGetYscale, &S::yscale, 1>, 1},
        {kGetAngle, Get<kGetAngle, &S::angle, 0>, 1},
        {kGetBlend, Get<kGetBlend, &S::blend, 0>, 1},
        {kGetAlpha, Get<kGetAlpha, &S::alpha, 0>, 1},
        {kGetX, Get<kGetX, &S::x, 0>, 1},
        {kGetY, Get<kGetY, &S::y, 0>, 1},
    };
    // The argument counts passed here match what each handler checks.
    for (const auto& row : rows)
        Function_Register(row.name, row.function, row.argc, true);
}
