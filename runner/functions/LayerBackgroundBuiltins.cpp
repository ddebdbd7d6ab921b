// The background element built-ins: creating, finding and destroying a
// layer's background elements and setting and reading their record. The
// setters and getters act only on background elements of the target room.
#include <strings.h>

#include <type_traits>

#include "runner/core/Arguments.h"
#include "runner/core/BuiltinTable.h"
#include "runner/core/Console.h"
#include "runner/core/Value.h"
#include "runner/core/BuiltinResult.h"
#include "runner/functions/LayerBuiltinSupport.h"
#include "runner/functions/LayerBuiltins.h"
#include "runner/room/Room.h"

namespace layer_builtins::background {
namespace {

using Args = RValue*;

LayerBackground* RecordArg(Args args)
{
    // Null unless argument 0 names an element of background kind in the target room.
    auto* e = ElementArg<CLayerBackgroundElement>(Layer_GetTargetRoom(), args, 0, LAYER_ELEMENT_BACKGROUND);
    return e != nullptr ? e->background : nullptr;
}

void F_GetId(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    Builtin_SetNumber(result, -1.0);
    if (!CountIs("layer_background_get_id", argc, 1))
        return;
    CLayer* layer = LayerArg(Layer_GetTargetRoom(), args, 0);
    if (layer == nullptr || layer->name == nullptr)
        return;
    // Looks for the first element whose name equals the layer's name, ignoring case. It stops at
    // that first name match, so a same-named element of another kind leaves -1.
    for (const CLayerElement* e = layer->firstElement; e != nullptr; e = e->next) {
        if (e->name == nullptr || strcasecmp(e->name, layer->name) != 0)
            continue;
        if (e->kind == LAYER_ELEMENT_BACKGROUND)
            Builtin_SetNumber(result, e->id);
        return;
    }
}

void F_Exists(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    Builtin_SetNumber(result, 0.0);
    // The answer is 1 only when the count is 2 and the layer holds the background element.
    if (CountIs("layer_background_exists", argc, 2) && LayerHoldsElement(args, LAYER_ELEMENT_BACKGROUND))
        Builtin_SetNumber(result, 1.0);
}

void F_Create(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    Builtin_SetNumber(result, -1.0);
    if (!CountIs("layer_background_create", argc, 2))
        return;
    CRoom* room = Layer_GetTargetRoom();
    CLayer* layer = LayerArg(room, args, 0);
    // A missing layer is reported on the console and the answer stays -1.
    if (layer == nullptr) {
        Line("layer_background_create() - could not find specified layer in current room");
        return;
    }
    // Element and record are allocated together, and argument 1 becomes the record's sprite.
    auto* e = static_cast<CLayerBackgroundElement*>(Layer_AllocElement(LAYER_ELEMENT_BACKGROUND));
    e->background = Layer_AllocBackground();
    e->background->spriteIndex = VXGI32(args, 1);
    // The last argument is true only when the target room is the current room; the answer is
    // whatever Layer_AddElement returns.
    Builtin_SetNumber(result, Layer_AddElement(room, layer, e, room == Room_GetCurrent()));
}

void F_Destroy(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    // The answer stays -1 whether or not destruction happened.
    Builtin_SetNumber(result, -1.0);
    if (CountIs("layer_background_destroy", argc, 1))
        DestroyElement(Layer_GetTargetRoom(), VXGI32(args, 0));
}

// `Name` labels the count check, and `Field` is a member pointer into the record.
template <const char* Name, auto Field>
void Set(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    Builtin_SetNumber(result, -1.0);
    if (!CountIs(Name, argc, 2))
        return;
    LayerBackground* b = RecordArg(args);
    if (b == nullptr)
        return;
    using T = std::remove_reference_t<decltype(b->*Field)>;
    // The field's type picks the converter: bool fields use VXGB, float fields VXGF, and every
    // other type VXGI32. The answer stays -1 in every case.
    if constexpr (std::is_same_v<T, bool>)
        b->*Field = VXGB(args, 1);
    else if constexpr (std::is_same_v<T, float>)
        b->*Field = VXGF(args, 1);
    else
        b->*Field = VXGI32(args, 1);
}

// Getters preset -1 and, after a correct count, answer `Missing` for an id
// that is not a background element.
template <const char* Name, auto Field, int Missing>
void Get(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    Builtin_SetNumber(result, -1.0);
    if (!CountIs(Name, argc, 1))
        return;
    const LayerBackground* b = RecordArg(args);
    // Bool fields answer 1 or 0. For example, a missing id gives 1 for
    // layer_background_get_visible and -1 for layer_background_get_sprite.
    Builtin_SetNumber(result, b != nullptr ? double(b->*Field) : double(Missing));
}

// Names are arrays with linkage so they can serve as template arguments.
constexpr char kVisible[] = "layer_background_visible", kHtiled[] = "layer_background_htiled",
               kVtiled[] = "layer_background_vtiled", kXscale[] = "layer_background_xscale",
               kYscale[] = "layer_background_yscale", kStretch[] = "layer_background_stretch",
               kBlend[] = "layer_background_blend", kAlpha[] = "layer_background_alpha",
               kIndex[] = "layer_background_index", kSpeed[] = "layer_background_speed",
               kSprite[] = "layer_background_sprite";
constexpr char kChange[] = "layer_background_change";
constexpr char kGetVisible[] = "layer_background_get_visible", kGetSprite[] = "layer_background_get_sprite",
               kGetHtiled[] = "layer_background_get_htiled", kGetVtiled[] = "layer_background_get_vtiled",
               kGetXscale[] = "layer_background_get_xscale", kGetYscale[] = "layer_background_get_yscale",
               kGetStretch[] = "layer_background_get_stretch", kGetBlend[] = "layer_background_get_blend",
               kGetAlpha[] = "layer_background_get_alpha", kGetIndex[] = "layer_background_get_index",
               kGetSpeed[] = "layer_background_get_speed";

}  // namespace
}  // namespace layer_builtins::background

void LayerBackground_RegisterBuiltins()
{
    using namespace layer_builtins::background;
    using B = LayerBackground;
    // Pairs each name with its setter or getter instantiation.
    const struct {
        const char* name;
        BuiltinFunctionPtr function;
        int32_t argc;
    } rows[] = {
        {"layer_background_get_id", F_GetId, 1},
        {"layer_background_exists", F_Exists, 2},
        {"layer_background_create", F_Create, 2},
        {"layer_background_destroy", F_Destroy, 1},
        {kVisible, Set<kVisible, &B::visible>, 2},
        {kHtiled, Set<kHtiled, &B::htiled>, 2},
        {kVtiled, Set<kVtiled, &B::vtiled>, 2},
        {kXscale, Set<kXscale, &B::xscale>, 2},
        {kYscale, Set<kYscale, &B::yscale>, 2},
        {kStretch, Set<kStretch, &B::stretch>, 2},
        {kBlend, Set<kBlend, &B::blend>, 2},
        {kAlpha, Set<kAlpha, &B::alpha>, 2},
        {kIndex, Set<kIndex, &B::imageIndex>, 2},
        {kSpeed, Set<kSpeed, &B::imageSpeed>, 2},
        {kSprite, Set<kSprite, &B::spriteIndex>, 2},
        {kChange, Set<kSprite, &B::spriteIndex>, 2},  // the same function
        {kGetVisible, Get<kGetVisible, &B::visible, 1>, 1},
        {kGetSprite, Get<kGetSprite, &B::spriteIndex, -1>, 1},
        {kGetHtiled, Get<kGetHtiled, &B::htiled, 0>, 1},
        {kGetVtiled, Get<kGetVtiled, &B::vtiled, 0>, 1},
        {kGetXscale, Get<kGetXscale, &B::xscale, 1>, 1},
        {kGetYscale, Get<kGetYscale, &B::yscale, 1>, 1},
        {kGetStretch, Get<kGetStretch, &B::stretch, 0>, 1},
        {kGetBlend, Get<kGetBlend, &B::blend, 0>, 1},
        {kGetAlpha, Get<kGetAlpha, &B::alpha, 0>, 1},
        {kGetIndex, Get<kGetIndex, &B::imageIndex, -1>, 1},
        {kGetSpeed, Get<kGetSpeed, &B::imageSpeed, 0>, 1},
    };
    // Registers in table order, after the create, find and destroy rows.
    for (const auto& row : rows)
        Function_Register(row.name, row.function, row.argc, true);
}
