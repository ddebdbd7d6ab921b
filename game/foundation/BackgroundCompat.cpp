/*
 * Background and foreground slots emulated on room layers. A slot's layer is found by its name, a
 * prefix followed by the slot's number, and a layer carrying the colour name holds the colour
 * background; nothing else records them, so each script scans the room's layers again.
 * __background_get_element finds or makes a slot and answers its info array (element, layer,
 * foreground flag); __background_set_element rebuilds a slot's layer and restacks every slot; the
 * get and set internal scripts read and write numbered properties of a slot's background element
 * and its layer; __background_set chains a lookup, a write and a read-back.
 */
#include "game/foundation/BackgroundCompat.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "game/GameApi.h"
#include "game/foundation/CompatLayers.h"
#include "game/foundation/ScriptArrays.h"
#include "runner/room/Layer.h"

GAME_BUILTIN(string)
GAME_BUILTIN(string_char_at)
GAME_BUILTIN(real)
GAME_BUILTIN(round)
GAME_BUILTIN(sprite_get_width)
GAME_BUILTIN(sprite_get_height)

using foundation::Element;
using foundation::NumberArray;
using foundation::SetElement;
namespace layers = foundation::layers;

namespace {

constexpr const char* kBackgroundPrefix = "Compatibility_Background_";
constexpr const char* kForegroundPrefix = "Compatibility_Foreground_";
constexpr const char* kColourName = "Compatibility_Colour";
// The layout tables hold slots 0 to 7, and set_element restacks only these.
constexpr int32_t kSlotCount = 8;
constexpr double kDepthStep = 100.0;

const char* LayerName(int32_t layer)
{
    const CLayer* found = layers::Find(layer);
    // A missing layer or name reads as "", so strstr never receives a null pointer.
    return found != nullptr && found->name != nullptr ? found->name : "";
}

bool Contains(const char* name, const char* part) { return std::strstr(name, part) != nullptr; }

// The slot character right after `prefix` (counted from the name's start),
// as text; "" when the name ends there.
game::Value SlotCharacter(const char* name, const char* prefix)
{
    // string_char_at counts from 1, so the prefix's length plus 1 is the first character after it;
    // only that one character is read.
    return game::Call(bi::string_char_at, nullptr, nullptr, {name, double(std::strlen(prefix)) + 1.0});
}

// Only a string can be empty text; a value of any other kind is not.
bool IsEmptyText(const game::Value& text) { return text.IsString() && text.Text()[0] == '\0'; }

double SlotNumber(const game::Value& character) { return game::Call(bi::real, nullptr, nullptr, {character}).Real(); }

// What a scan of the room's layers finds: the layer and foreground flag of
// every recorded slot, the colour layer, and the depths placing them.
struct CompatLayout {
    // -1 marks a slot with no layer; the flag is 1 for a foreground slot.
    game::Value slotLayer = NumberArray({-1, -1, -1, -1, -1, -1, -1, -1});
    game::Value slotForeground = NumberArray({0, 0, 0, 0, 0, 0, 0, 0});
    int32_t colourLayer = -1;
    double front = 1000000000.0;    // I: in front of every other layer
    double colour = -1000000000.0;  // J: behind every other layer
};

// Layers named like a compatibility layer without a slot character are
// no compatibility layer and take no part in the bounds.
CompatLayout ScanLayout()
{
    CompatLayout layout;
    // A name containing the foreground prefix counts as a foreground slot even if it also contains
    // the background prefix.
    for (int32_t layer : layers::All()) {
        const char* name = LayerName(layer);
        if (Contains(name, kForegroundPrefix) || Contains(name, kBackgroundPrefix)) {
            const bool foreground = Contains(name, kForegroundPrefix);
            const game::Value c = SlotCharacter(name, foreground ? kForegroundPrefix : kBackgroundPrefix);
            if (IsEmptyText(c))
                continue;
            const int32_t slot = layers::ToInt(SlotNumber(c));
            SetElement(layout.slotLayer, slot, layer);
            SetElement(layout.slotForeground, slot, foreground ? 1 : 0);
        } else if (Contains(name, kColourName)) {
            layout.colourLayer = layer;
        } else {
            // Only layers that are neither slot nor colour layers set the bounds: front takes the
            // lowest depth among them, colour the highest.
            const double depth = layers::Depth(layer);
            layout.front = std::min(layout.front, depth);
            layout.colour = std::max(layout.colour, depth);
        }
    }
    // The bounds never come closer than these fixed values: with other layers at depths 0 to 400,
    // colour is max(1500, 2147483600) = 2147483600 and front is min(-100, -2147482000) =
    // -2147482000; a room with no other layers gives the same two values.
    layout.colour = std::max(layout.colour + kDepthStep + 1000.0, 2147483600.0);
    layout.front = std::min(layout.front - kDepthStep, -2147482000.0);
    return layout;
}

// The slot's recorded layer. A slot outside the table raises the script
// runtime's index error; when that returns, the slot has no layer, so no
// unrelated layer is destroyed.
int32_t RecordedLayer(CompatLayout& layout, double slot)
{
    const int32_t index = layers::ToInt(slot);
    const game::Value layer = Element(layout.slotLayer, index);
    if (index < 0 || index >= foundation::ArrayLength(layout.slotLayer))
        return -1;
    return layer.Int();
}

double SlotDepth(const CompatLayout& layout, bool foreground, double slot)
{
    // Slot 0 lies next to its base, and each higher slot is 100 further forward: with colour
    // 2147483600, background slot 2 is at 2147483300; with front -2147482000, foreground slot 1 is
    // at -2147482100.
    return foreground ? layout.front - kDepthStep * slot : (layout.colour - kDepthStep) - kDepthStep * slot;
}

// Only values above 0.5 count as true.
bool TruthOf(double x) { return x > 0.5; }

// Entries of a background info array.
int32_t InfoElement(game::Value& info) { return Element(info, 0).Int(); }
int32_t InfoLayer(game::Value& info) { return Element(info, 1).Int(); }

// Makes the slot through set_element as a background (foreground argument 0) with the given blend,
// and answers set_element's two-entry info.
game::Value MakeSlot(CInstance* self, CInstance* other, const game::Value& slot, double blend)
{
    // Invisible, no sprite, at the origin, tiled both ways, unscaled,
    // stretched, still, opaque.
    return game::Run(kwl_Script___background_set_element, self, other,
                     {slot, 0, 0, -1, 0, 0, 1, 1, 1, 1, 1, 0, 0, blend, 1});
}

}  // namespace

RValue& kwl_Script_macros(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    // Does nothing and answers 0, as does __init_background.
    GAME_ROUTINE();
    return game::Return(result, 0);
}

RValue& kwl_Script___init_background(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    return game::Return(result, 0);
}

RValue& kwl_Script___background_get_colour_element(CInstance* self, CInstance* other, RValue& result, int,
                                                   RValue**)
{
    GAME_ROUTINE();
    game::Value info = NumberArray({-1, -1});
    // Only the first layer carrying the colour name is searched: the last background element on it
    // gives the info, and if it has none the answer stays (-1, -1).
    for (int32_t layer : layers::All()) {
        if (!Contains(LayerName(layer), kColourName))
            continue;
        for (int32_t element : layers::Elements(layer))
            if (layers::ElementType(element) == LAYER_ELEMENT_BACKGROUND)
                info = NumberArray({double(element), double(layer)});
        return game::Return(result, info);
    }
    // With no colour layer in the room, one is made, since slot -1 selects the colour layer in
    // set_element, with blend 0, and its info is answered.
    return game::Return(result, MakeSlot(self, other, -1, 0));
}

RValue& kwl_Script___background_set_colour(CInstance* self, CInstance* other, RValue& result, int argc,
                                           RValue** args)
{
    GAME_ROUTINE();
    const game::Value colour = game::Arg(argc, args, 0);
    game::Value info = game::Run(kwl_Script___background_get_colour_element, self, other);
    // get_colour_element makes a missing colour layer, so -1 here means a colour layer without a
    // background element: nothing changes and 0 is answered.
    if (InfoElement(info) == -1)
        return game::Return(result, 0);
    if (LayerBackground* record = layers::Background(InfoElement(info)))
        record->blend = layers::ToInt(colour.Real());
    return game::Return(result, colour);
}

RValue& kwl_Script___background_get_element(CInstance* self, CInstance* other, RValue& result, int argc,
                                            RValue** args)
{
    GAME_ROUTINE();
    const game::Value slot = game::Arg(argc, args, 0);
    int32_t found = -1;
    double flag = 0;
    for (int32_t layer : layers::All()) {
        const char* name = LayerName(layer);
        // prefix ends up holding one of the two constants themselves, which the pointer comparison
        // below depends on.
        const char* prefix = Contains(name, kForegroundPrefix)   ? kForegroundPrefix
                             : Contains(name, kBackgroundPrefix) ? kBackgroundPrefix
                                                                 : nullptr;
        if (prefix == nullptr)
            continue;
        const game::Value c = SlotCharacter(name, prefix);
        // The slot is matched by number: the name's one character, read with real(), must equal
        // the argument, so a layer named "Compatibility_Background_3" answers slot 3.
        if (IsEmptyText(c) || !game::Equal(SlotNumber(c), slot))
            continue;
        found = layer;
        flag = prefix == kForegroundPrefix ? 1 : 0;
        break;
    }
    if (found == -1) {
        // An unknown slot is made as a background slot, so its info carries a foreground flag of
        // 0.
        game::Value made = MakeSlot(self, other, slot, 16777215);
        return game::Return(result, NumberArray({double(InfoElement(made)), double(InfoLayer(made)), 0}));
    }
    // A found layer without a background element answers (-1, -1, -1); with several elements, the
    // last one counts.
    game::Value info = NumberArray({-1, -1, -1});
    for (int32_t element : layers::Elements(found))
        if (layers::ElementType(element) == LAYER_ELEMENT_BACKGROUND)
            info = NumberArray({double(element), double(found), flag});
    return game::Return(result, info);
}

RValue& kwl_Script___background_set_element(CInstance*, CInstance*, RValue& result, int argc, RValue** args)
{
    GAME_ROUTINE();
    // Arguments: 0 slot, 1 visible, 2 foreground, 3 sprite, 4 x, 5 y, 6 and 7 horizontal and
    // vertical tiling, 8 and 9 scale, 10 stretch, 11 and 12 speeds, 13 blend, 14 alpha.
    auto arg = [argc, args](int i) { return game::Arg(argc, args, i).Real(); };
    const game::Value slot = game::Arg(argc, args, 0);

    CompatLayout layout = ScanLayout();
    // Each call first restacks every recorded slot layer and the colour layer at their computed
    // depths, so all of them keep one order.
    for (int32_t s = 0; s < kSlotCount; ++s) {
        const int32_t layer = Element(layout.slotLayer, s).Int();
        if (layer != -1)
            layers::SetDepth(layer, SlotDepth(layout, game::Equal(Element(layout.slotForeground, s), 1), s));
    }
    if (layout.colourLayer != -1)
        layers::SetDepth(layout.colourLayer, layout.colour);

    std::string name = kColourName;
    double depth = layout.colour;
    int32_t old = layout.colourLayer;
    // Slot -1 means the colour layer: it keeps the colour name and the colour depth and replaces
    // the colour layer the scan found.
    if (!game::Equal(slot, -1)) {
        const bool foreground = game::Equal(game::Arg(argc, args, 2), 1);
        // For example, slot 3 in front gives the name "Compatibility_Foreground_3".
        name = std::string(foreground ? kForegroundPrefix : kBackgroundPrefix) +
               game::Call(bi::string, nullptr, nullptr, {slot}).Text();
        depth = SlotDepth(layout, foreground, slot.Real());
        // The scan records a slot's layer under either prefix, so a slot that moves between
        // background and foreground loses its old layer as well.
        old = RecordedLayer(layout, slot.Real());
    }
    if (old != -1)
        layers::Destroy(old);

    const int32_t layerId = layers::Create(depth, name.c_str());
    if (CLayer* layer = layers::Find(layerId)) {
        // Position and speeds belong to the layer; the other settings go on the background
        // element.
        layer->x = float(arg(4));
        layer->y = float(arg(5));
        layer->hspeed = float(arg(11));
        layer->vspeed = float(arg(12));
    }
    const int32_t element = layers::BackgroundCreate(layerId, arg(3));
    if (LayerBackground* record = layers::Background(element)) {
        record->visible = TruthOf(arg(1));
        record->htiled = TruthOf(arg(6));
        record->vtiled = TruthOf(arg(7));
        record->xscale = float(arg(8));
        record->yscale = float(arg(9));
        record->stretch = TruthOf(arg(10));
        record->blend = layers::ToInt(arg(13));
        record->alpha = float(arg(14));
    }
    // Unlike get_element, this answers only element and layer, without the foreground flag.
    return game::Return(result, NumberArray({double(element), double(layerId)}));
}

RValue& kwl_Script___background_get_internal(CInstance* self, CInstance* other, RValue& result, int argc,
                                             RValue** args)
{
    GAME_ROUTINE();
    const game::Value property = game::Arg(argc, args, 0);
    const game::Value slot = game::Arg(argc, args, 1);
    game::Value info = game::Arg(argc, args, 2);
    // A missing or stale info is replaced by a lookup of the slot, which may create the slot.
    if (InfoElement(info) == -1 || !layers::BackgroundExists(InfoLayer(info), InfoElement(info))) {
        info = game::Run(kwl_Script___background_get_element, self, other, {slot});
        if (InfoElement(info) == -1)
            return game::Return(result, -1);
    }
    const LayerBackground* b = layers::Background(InfoElement(info));
    const CLayer* layer = layers::Find(InfoLayer(info));
    if (b == nullptr || layer == nullptr)
        return game::Return(result, -1);
    const double sprite = b->spriteIndex;
    // The property is matched against 0 to 14 by the script's equality; any other property answers
    // -1.
    for (int32_t code = 0; code <= 14; ++code) {
        if (!game::Equal(property, code))
            continue;
        switch (code) {
        case 0: return game::Return(result, b->visible);
        // Property 1 is the foreground flag, held in the info's third entry rather than in the
        // element.
        case 1: return game::Return(result, Element(info, 2));
        case 2: return game::Return(result, sprite);
        case 3: return game::Return(result, double(layer->x));
        case 4: return game::Return(result, double(layer->y));
        case 5: return game::Return(result, game::Call(bi::sprite_get_width, self, other, {sprite}));
        case 6: return game::Return(result, game::Call(bi::sprite_get_height, self, other, {sprite}));
        case 7: return game::Return(result, b->htiled);
        case 8: return game::Return(result, b->vtiled);
        case 9: return game::Return(result, double(b->xscale));
        case 10: return game::Return(result, double(b->yscale));
        case 11: return game::Return(result, double(layer->hspeed));
        case 12: return game::Return(result, double(layer->vspeed));
        case 13: return game::Return(result, b->blend);
        // Only code 14, alpha, reaches the default.
        default: return game::Return(result, double(b->alpha));
        }
    }
    return game::Return(result, -1);
}

RValue& kwl_Script___background_set_internal(CInstance* self, CInstance* other, RValue& result, int argc,
                                             RValue** args)
{
    GAME_ROUTINE();
    const game::Value property = game::Arg(argc, args, 0);
    const game::Value slot = game::Arg(argc, args, 1);
    const game::Value value = game::Arg(argc, args, 2);
    game::Value info = game::Arg(argc, args, 3);
    if (InfoElement(info) == -1)
        return game::Return(result, 0);
    LayerBackground* b = layers::Background(InfoElement(info));
    CLayer* layer = layers::Find(InfoLayer(info));
    if (b == nullptr || layer == nullptr)
        return game::Return(result, 0);
    // Property 1 cannot be written in place, because a new flag needs a layer under the other
    // prefix, so the slot is rebuilt through set_element; both values are rounded first, so 0.9
    // and 1 count as equal.
    if (game::Equal(property, 1)) {
        const game::Value wanted = game::Call(bi::round, self, other, {value});
        const game::Value now = game::Call(bi::round, self, other, {Element(info, 2)});
        if (game::Equal(wanted, now))
            return game::Return(result, 0);
        // Everything the slot shows is read before its layer goes.
        const LayerBackground kept = *b;
        const CLayer at = *layer;
        game::Run(kwl_Script___background_set_element, self, other,
                  {slot, kept.visible, value, kept.spriteIndex, double(at.x), double(at.y), kept.htiled, kept.vtiled,
                   double(kept.xscale), double(kept.yscale), kept.stretch, double(at.hspeed), double(at.vspeed),
                   kept.blend, double(kept.alpha)});
        return game::Return(result, 0);
    }
    const double x = value.Real();
    // At most one code matches, and the loop ends after it.
    for (int32_t code = 0; code <= 14; ++code) {
        if (!game::Equal(property, code))
            continue;
        switch (code) {
        case 0: b->visible = TruthOf(x); break;
        case 2: b->spriteIndex = layers::ToInt(x); break;
        case 3: layer->x = float(x); break;
        case 4: layer->y = float(x); break;
        case 7: b->htiled = TruthOf(x); break;
        case 8: b->vtiled = TruthOf(x); break;
        case 9: b->xscale = float(x); break;
        case 10: b->yscale = float(x); break;
        case 11: layer->hspeed = float(x); break;
        case 12: layer->vspeed = float(x); break;
        case 13: b->blend = layers::ToInt(x); break;
        case 14: b->alpha = float(x); break;
        default: break;  // 5 and 6 are the sprite's size: not writable
        }
        break;
    }
    return game::Return(result, 0);
}

RValue& kwl_Script___background_set(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    GAME_ROUTINE();
    const game::Value property = game::Arg(argc, args, 0);
    const game::Value slot = game::Arg(argc, args, 1);
    // The info taken before the write also goes to the read-back; get_internal replaces it with a
    // fresh lookup whenever its element no longer exists on its layer.
    const game::Value info = game::Run(kwl_Script___background_get_element, self, other, {slot});
    game::Run(kwl_Script___background_set_internal, self, other, {property, slot, game::Arg(argc, args, 2), info});
    // The answer is the property as read back after the write, so a write to 5 or 6 still answers
    // the sprite's size and an unknown code answers -1.
    return game::Return(result, game::Run(kwl_Script___background_get_internal, self, other, {property, slot, info}));
}
