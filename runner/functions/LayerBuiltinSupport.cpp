/*
 * Implements the shared helpers of the layer built-ins: non-fatal reports, console lines,
 * argument-count checks, resolving a layer or element argument in a room, removing an element, and
 * filling a result with a number array. Every lookup takes a null room and returns null for it, so
 * callers can pass Layer_GetTargetRoom() straight in. ElementArg is instantiated here for the five
 * element types, which lets the other built-in files call it with only the header. Console text
 * goes through a "%s" format, so a percent sign in a message is printed as is.
 */
#include "runner/functions/LayerBuiltinSupport.h"

#include <string>

#include "runner/core/Arguments.h"
#include "runner/core/Console.h"
#include "runner/core/Error.h"
#include "runner/core/RefArray.h"
#include "runner/core/Value.h"
#include "runner/core/BuiltinResult.h"

namespace layer_builtins {

void Report(const char* text) { Error_ShowMessage(text, false); }

void Line(const char* text) { MainConsole->Output("%s", text); }

bool CountIsOr(int argc, int expected, const char* text)
{
    if (argc == expected)
        return true;
    Report(text);
    return false;
}

bool CountIs(const char* name, int argc, int expected)
{
    if (argc == expected)
        return true;
    // The temporary std::string lives until the end of the full expression, so its c_str() stays
    // valid for the whole Report call.
    Report((std::string(name) + "() - wrong number of arguments").c_str());
    return false;
}

CLayer* LayerArg(CRoom* room, const RValue* args, int index)
{
    if (room == nullptr)
        return nullptr;
    // Only a string value counts as a name; numbers and every other kind are read through VXGI32
    // as an id. A null string from VXGS gives null without a lookup.
    if (Value_Kind(&args[index]) == VALUE_STRING) {
        const char* name = VXGS(args, index);
        return name != nullptr ? Layer_FindByName(room, name) : nullptr;
    }
    return Layer_FindById(room, VXGI32(args, index));
}

CLayerElement* ElementOfKind(CRoom* room, int32_t id, uint32_t kind, CLayer** layer)
{
    CLayer* found = nullptr;
    // The owning layer is written to the caller's pointer only on success, so after a miss *layer
    // keeps whatever the caller put there.
    CLayerElement* e = room != nullptr ? Layer_FindElementById(room, id, &found) : nullptr;
    // A kind mismatch counts as not found; for example, a sprite element's id passed with the tile
    // kind gives null.
    if (e == nullptr || e->kind != kind)
        return nullptr;
    if (layer != nullptr)
        *layer = found;
    return e;
}

template <typename T>
T* ElementArg(CRoom* room, const RValue* args, int index, uint32_t kind, CLayer** layer)
{
    // The static_cast is sound only because ElementOfKind has already checked the kind, so T must
    // be the element type that matches `kind`.
    return static_cast<T*>(ElementOfKind(room, VXGI32(args, index), kind, layer));
}

// The template body exists only in this file, so an element type not listed here fails to link
// when used with ElementArg.
template CLayerBackgroundElement* ElementArg(CRoom*, const RValue*, int, uint32_t, CLayer**);
template CLayerSpriteElement* ElementArg(CRoom*, const RValue*, int, uint32_t, CLayer**);
template CLayerTileElement* ElementArg(CRoom*, const RValue*, int, uint32_t, CLayer**);
template CLayerTilemapElement* ElementArg(CRoom*, const RValue*, int, uint32_t, CLayer**);
template CLayerInstanceElement* ElementArg(CRoom*, const RValue*, int, uint32_t, CLayer**);

bool LayerHoldsElement(const RValue* args, uint32_t kind)
{
    CLayer* layer = LayerArg(Layer_GetTargetRoom(), args, 0);
    // The element is searched only within that layer, so an element of the right kind that sits on
    // another layer gives false.
    const CLayerElement* e = layer != nullptr ? Layer_FindElementInLayer(layer, VXGI32(args, 1)) : nullptr;
    return e != nullptr && e->kind == kind;
}

void DestroyElement(CRoom* room, int32_t id)
{
    CLayer* layer = nullptr;
    CLayerElement* e = room != nullptr ? Layer_FindElementById(room, id, &layer) : nullptr;
    if (e == nullptr || layer == nullptr)
        return;
    Layer_RemoveElement(room, layer, e, false);
    // Checked after the removal: only a dynamic layer left with no elements is destroyed, and a
    // non-dynamic layer stays even when empty.
    if (layer->dynamic && layer->firstElement == nullptr)
        Layer_Destroy(room, layer->id);
}

void SetNumberArray(RValue& result, const std::vector<double>& numbers)
{
    // Whatever the result held before is released before it is overwritten as an array.
    Value_Release(&result);
    result.flags = 0;
    result.kind = VALUE_ARRAY;
    result.pArray = RefArray_Create(&result);
    RValue zero;
    zero.kind = VALUE_NUMBER;
    zero.flags = 0;
    zero.val = 0;
    if (numbers.empty()) {
        // An empty array is still one row, of length 0.
        Value_ArraySetElement(&result, &zero, 0);
        // Writing element 0 creates the row, and the length is then cut back to 0.
        result.pArray->rows[0].length = 0;
        return;
    }
    // Written from the highest index down to 0; for {4, 5, 6} the writes are index 2 (6), index 1
    // (5), then index 0 (4), so the array keeps the vector's order.
    for (size_t i = numbers.size(); i-- > 0;) {
        RValue item = zero;
        item.val = numbers[i];
        Value_ArraySetElement(&result, &item, int32_t(i));
    }
}

}  // namespace layer_builtins
