// The general layer built-ins and the instance ones: finding, creating,
// destroying and moving layers, their settings, scripts and shader, the
// target room, instances on layers, and the forced draw depth. Every one
// presets its result and then checks its argument count.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <type_traits>

#include "runner/core/Arguments.h"
#include "runner/core/BuiltinTable.h"
#include "runner/core/Value.h"
#include "runner/core/BuiltinResult.h"
#include "runner/functions/LayerBuiltinSupport.h"
#include "runner/functions/LayerBuiltins.h"
#include "runner/object/Instance.h"
#include "runner/object/InstanceList.h"
#include "runner/object/Object.h"
#include "runner/object/PendingLists.h"
#include "runner/room/Room.h"

namespace layer_builtins::general {
namespace {

using Args = RValue*;

// Booleans are answered as the numbers 1 and 0.
void SetBool(RValue& result, bool on) { Builtin_SetNumber(result, on ? 1.0 : 0.0); }

// The layer of a one-layer built-in with a correct count; null (after the
// line, when there is one) when it is missing.
CLayer* FoundLayer(Args args, const char* missingLine = nullptr)
{
    // Always resolves argument 0 in the target room, as a name or an id. Callers must check argc
    // first, because it reads args[0].
    CLayer* layer = LayerArg(Layer_GetTargetRoom(), args, 0);
    if (layer == nullptr && missingLine != nullptr)
        Line(missingLine);
    return layer;
}

// Reads the argument only as a name (VXGS), never as an id. -1 stays when the room, the name or
// the layer is missing.
void F_GetId(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    Builtin_SetNumber(result, -1.0);
    if (!CountIs("layer_get_id", argc, 1))
        return;
    CRoom* room = Layer_GetTargetRoom();
    const char* name = VXGS(args, 0);
    CLayer* layer = room != nullptr && name != nullptr ? Layer_FindByName(room, name) : nullptr;
    if (layer != nullptr)
        Builtin_SetNumber(result, layer->id);
}

// Collects the ids of the room's layers in list order, skipping dynamic layers and keeping those
// that `take` accepts for `depth`. A room without a layer set gives an empty list.
std::vector<double> NamedLayerIds(CRoom* room, bool (*take)(const CLayer&, int32_t), int32_t depth)
{
    std::vector<double> ids;
    const CRoomLayerSet* set = room != nullptr ? Layer_RoomSetIfAny(room) : nullptr;
    for (const CLayer* l = set != nullptr ? set->first : nullptr; l != nullptr; l = l->next)
        if (!l->dynamic && take(*l, depth))
            ids.push_back(l->id);
    return ids;
}

void F_GetIdAtDepth(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    // Preset to the one-element array [-1], which also stays as the answer when no layer has that
    // depth.
    SetNumberArray(result, {-1.0});
    if (!CountIs("layer_get_id_at_depth", argc, 1))
        return;
    const std::vector<double> ids = NamedLayerIds(
        Layer_GetTargetRoom(), [](const CLayer& l, int32_t depth) { return l.depth == depth; }, VXGI32(args, 0));
    if (!ids.empty())
        SetNumberArray(result, ids);
}

void F_GetDepth(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    Builtin_SetNumber(result, -1.0);
    if (!CountIs("layer_get_depth", argc, 1))
        return;
    if (CLayer* layer = FoundLayer(args, "layer_get_depth() - layer not found in current room\n"))
        Builtin_SetNumber(result, layer->depth);
}

void F_Create(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    Builtin_SetNumber(result, -1.0);
    // Only a lower bound is checked, so a third or later argument is ignored.
    if (argc < 1) {
        Report("layer_create() - must have at least 1 argument");
        return;
    }
    const int32_t depth = VXGI32(args, 0);
    const char* name = argc >= 2 ? VXGS(args, 1) : nullptr;
    CLayer* layer = Layer_Create(Layer_GetTargetRoom(), depth, name);
    if (layer == nullptr) {
        Report("layer_create() - can't create layer");
        return;
    }
    // A layer made without a name is called "_layer_" followed by its id in lowercase hex; for
    // example, id 255 gives "_layer_ff". The 16 bytes hold the 7 characters of "_layer_", up to 8
    // hex digits and the terminator.
    if (argc < 2) {
        char made[16];
        std::snprintf(made, sizeof made, "%s_%x", "_layer", unsigned(layer->id));
        Layer_SetName(layer, made);
    }
    Builtin_SetNumber(result, layer->id);
}

void F_Destroy(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    Builtin_SetNumber(result, -1.0);
    if (!CountIs("layer_destroy", argc, 1))
        return;
    // Destroyed by id in the target room, even when argument 0 was a name.
    if (CLayer* layer = FoundLayer(args, "layer_destroy() - layer not found in current room\n"))
        Layer_Destroy(Layer_GetTargetRoom(), layer->id);
}

void F_DestroyInstances(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    Builtin_SetNumber(result, -1.0);
    if (!CountIsOr(argc, 1, "layer_destroy_instances() - takes one argument"))
        return;
    CLayer* layer = FoundLayer(args, "layer_destroy_instances() - can't find specified layer\n");
    if (layer == nullptr)
        return;
    CRoom* room = Layer_GetTargetRoom();
    // Only instance elements are removed. The next element is found from the one before the
    // removed element, or from the layer's first element when the removed one was first, rather
    // than through e after it has been removed.
    for (CLayerElement* e = layer->firstElement; e != nullptr;) {
        if (e->kind != LAYER_ELEMENT_INSTANCE) {
            e = e->next;
            continue;
        }
        CLayerElement* before = e->prev;
        Layer_RemoveElement(room, layer, e, true);
        e = before != nullptr ? before->next : layer->firstElement;
    }
}

// For a target room other than the current one, the instance exists only as an element holding its
// id. Any element for that id already on a layer is removed first, so the id ends up on this layer
// alone. A new element with the next element id is then linked in.
void AddToStoredRoom(CRoom* room, CLayer* layer, int32_t instanceId)
{
    CRoomLayerSet* set = Layer_RoomSet(room);
    if (auto* old = set->instanceIndex.Get<CLayerInstanceElement>(instanceId); old != nullptr && old->layer != nullptr)
        Layer_RemoveInstanceElement(room, old->layer, instanceId);
    auto* e = static_cast<CLayerInstanceElement*>(Layer_AllocElement(LAYER_ELEMENT_INSTANCE));
    e->instanceId = instanceId;
    // Post-increment: the element takes the counter's current value, and the next element made
    // this way gets a new id.
    e->id = Layer_ElementIdCounter++;
    Layer_LinkElement(room, layer, e, false);
}

void F_AddInstance(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    Builtin_SetNumber(result, -1.0);
    if (!CountIs("layer_add_instance", argc, 2))
        return;
    CRoom* room = Layer_GetTargetRoom();
    CLayer* layer = LayerArg(room, args, 0);
    if (layer == nullptr) {
        Report("layer_add_instance() - could not find specified layer in current room");
        return;
    }
    const int32_t id = VXGI32(args, 1);
    // For a stored room, the instance id is used as given. It is looked up as a live instance only
    // when the target is the current room.
    if (room != Room_GetCurrent()) {
        AddToStoredRoom(room, layer, id);
        return;
    }
    CInstance* instance = Instance_FindById(id);
    if (instance == nullptr) {
        Report("layer_add_instance() - could not find specified instance");
        return;
    }
    // The instance is taken off its current layer before being added, so it moves to this layer
    // rather than joining a second one.
    Layer_RemoveInstance(room, instance);
    Layer_AddInstance(room, layer, instance);
}

// True when an instance element on the layer has an instance of the object itself or of a
// descendant of it. Elements without an instance pointer are skipped.
bool ObjectOnLayer(const CLayer& layer, int32_t objectIndex)
{
    for (const CLayerElement* e = layer.firstElement; e != nullptr; e = e->next) {
        if (e->kind != LAYER_ELEMENT_INSTANCE)
            continue;
        const CInstance* i = static_cast<const CLayerInstanceElement*>(e)->instance;
        if (i == nullptr)
            continue;
        if (i->object_index == objectIndex || (i->object != nullptr && i->object->IsDescendantOf(objectIndex)))
            return true;
    }
    return false;
}

void F_HasInstance(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    Builtin_SetNumber(result, -1.0);
    if (!CountIs("layer_has_instance", argc, 2))
        return;
    CLayer* layer = FoundLayer(args, "layer_has_instance() - could not find specified layer in current room\n");
    if (layer == nullptr)
        return;
    const int32_t value = VXGI32(args, 1);
    bool counts = false;
    // Values of 100000 and up are treated as instance ids, and lower values as object indexes.
    if (value >= 100000) {
        const CInstance* instance = Instance_FindById(value);
        if (instance == nullptr) {
            Line("layer_has_instance() - could not find specified instance\n");
            return;
        }
        // An instance counts only when it is flagged as on a layer and its layerId matches; the
        // layer's element list is not searched in this case.
        counts = (instance->flags & INSTANCE_ON_LAYER) != 0 && instance->layerId == layer->id;
    } else {
        counts = ObjectOnLayer(*layer, value);
    }
    // A miss leaves the preset -1, the same as an error; only a hit answers 1.
    if (counts)
        Builtin_SetNumber(result, 1.0);
}

void F_InstanceGetInstance(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    // The preset -4 stays when the element is missing or is not an instance element.
    Builtin_SetNumber(result, -4.0);
    if (!CountIs("layer_instance_get_instance", argc, 1))
        return;
    if (auto* e = ElementArg<CLayerInstanceElement>(Layer_GetTargetRoom(), args, 0, LAYER_ELEMENT_INSTANCE))
        Builtin_SetNumber(result, e->instanceId);
}

void F_ActivateLayer(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    Builtin_SetNumber(result, 0.0);
    if (!CountIs("instance_activate_layer", argc, 1))
        return;
    // A missing layer prints no console line, and the result stays 0.
    if (CLayer* layer = FoundLayer(args))
        Layer_ActivateInstances(layer);
}

void F_DeactivateLayer(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    Builtin_SetNumber(result, 0.0);
    if (!CountIs("instance_deactivate_layer", argc, 1))
        return;
    if (CLayer* layer = FoundLayer(args))
        Layer_DeactivateInstances(layer);
}

void F_SetVisible(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    Builtin_SetNumber(result, -1.0);
    if (!CountIs("layer_set_visible", argc, 2))
        return;
    if (CLayer* layer = FoundLayer(args, "layer_set_visible() - could not find specified layer in current room\n"))
        layer->visible = VXGB(args, 1);
}

void F_GetVisible(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    Builtin_SetNumber(result, 0.0);
    if (!CountIs("layer_get_visible", argc, 1))
        return;
    if (CLayer* layer = FoundLayer(args, "layer_get_visible() - could not find specified layer in current room\n"))
        SetBool(result, layer->visible);
}

void F_Exists(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    Builtin_SetNumber(result, 0.0);
    // A wrong count also answers 0, after the report.
    if (CountIs("layer_exists", argc, 1))
        SetBool(result, FoundLayer(args) != nullptr);
}

// The silent setters and getters of one layer field; a script field also
// makes the layer script instance.
template <const char* Name, auto Field, bool Script = false>
void SetField(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    // The member pointer's type picks the conversion: float fields take VXGF, and every other
    // field type takes VXGI32. The result stays -1 in every case.
    Builtin_SetNumber(result, -1.0);
    if (!CountIs(Name, argc, 2))
        return;
    if (CLayer* layer = FoundLayer(args)) {
        using T = std::remove_reference_t<decltype(layer->*Field)>;
        if constexpr (std::is_same_v<T, float>)
            layer->*Field = VXGF(args, 1);
        else
            layer->*Field = VXGI32(args, 1);
        // Only the script setters (Script = true) call Layer_EnsureScriptInstance, and only after
        // the field has been set on a found layer.
        if constexpr (Script)
            Layer_EnsureScriptInstance();
    }
}

template <const char* Name, auto Field, int Preset>
void GetField(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    // Preset is the answer for a missing layer or a wrong count: -1 for the scripts and the
    // shader, 0 for position and speed.
    Builtin_SetNumber(result, Preset);
    if (!CountIs(Name, argc, 1))
        return;
    if (CLayer* layer = FoundLayer(args))
        Builtin_SetNumber(result, double(layer->*Field));
}

// A const char* template argument needs a named object rather than a literal, so the built-in
// names are declared as arrays here.
constexpr char kX[] = "layer_x", kY[] = "layer_y", kGetX[] = "layer_get_x", kGetY[] = "layer_get_y";
constexpr char kH[] = "layer_hspeed", kV[] = "layer_vspeed", kGetH[] = "layer_get_hspeed",
               kGetV[] = "layer_get_vspeed";
constexpr char kBegin[] = "layer_script_begin", kEnd[] = "layer_script_end", kShader[] = "layer_shader";
constexpr char kGetBegin[] = "layer_get_script_begin", kGetEnd[] = "layer_get_script_end",
               kGetShader[] = "layer_get_shader";

// With no argument nothing changes. The value is stored as given, without looking the room up, and
// no result is set.
void F_SetTargetRoom(RValue&, CInstance*, CInstance*, int argc, Args args)
{
    if (argc >= 1)
        Layer_TargetRoom = VXGI32(args, 0);
}

void F_GetTargetRoom(RValue& result, CInstance*, CInstance*, int, Args) { Builtin_SetNumber(result, Layer_TargetRoom); }

// Stores -1, the value that reset puts in Layer_TargetRoom.
void F_ResetTargetRoom(RValue&, CInstance*, CInstance*, int, Args) { Layer_TargetRoom = -1; }

void F_GetAll(RValue& result, CInstance*, CInstance*, int argc, Args)
{
    Builtin_SetNumber(result, -1.0);
    if (!CountIsOr(argc, 0, "layer_get_all() - doesn't take any arguments"))
        return;
    CRoom* room = Layer_GetTargetRoom();
    // With a room, the answer is always an array, which is an empty one-row array when the room
    // has no non-dynamic layers. Without a room it stays -1.
    if (room != nullptr)
        SetNumberArray(result, NamedLayerIds(room, [](const CLayer&, int32_t) { return true; }, 0));
}

void F_GetAllElements(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    Builtin_SetNumber(result, -1.0);
    if (!CountIsOr(argc, 1, "layer_get_all_elements() - takes one argument"))
        return;
    const CLayer* layer = FoundLayer(args, "layer_get_all_elements() - can't find specified layer\n");
    if (layer == nullptr)
        return;
    std::vector<double> ids;
    // Every element kind is listed, in the layer's list order.
    for (const CLayerElement* e = layer->firstElement; e != nullptr; e = e->next)
        ids.push_back(e->id);
    SetNumberArray(result, ids);
}

void F_GetName(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    Builtin_SetNumber(result, -1.0);
    if (!CountIsOr(argc, 1, "layer_get_name() - takes a layer name or ID"))
        return;
    // A layer with no name answers the empty string; a missing layer leaves -1.
    if (const CLayer* layer = FoundLayer(args))
        Value_SetString(&result, layer->name != nullptr ? layer->name : "");
}

void F_Depth(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    Builtin_SetNumber(result, -1.0);
    if (!CountIsOr(argc, 2, "layer_depth() - wrong number of parameters"))
        return;
    CLayer* layer = FoundLayer(args, "layer_depth() - can't find specified layer\n");
    // Argument 1 is read even when the layer is missing. A depth equal to the current one does
    // nothing.
    const int32_t depth = VXGI32(args, 1);
    if (layer == nullptr || layer->depth == depth)
        return;
    // After the layer is moved, each instance on it takes the new depth as a float and is queued
    // for a depth change, so the instances' depths follow the layer.
    Layer_SetDepth(Layer_GetTargetRoom(), layer, depth, false);
    for (CLayerElement* e = layer->firstElement; e != nullptr; e = e->next) {
        if (e->kind != LAYER_ELEMENT_INSTANCE)
            continue;
        if (CInstance* i = static_cast<CLayerInstanceElement*>(e)->instance) {
            i->depth = float(depth);
            Layer_QueueDepthChange(i);
        }
    }
}

// The element of the element built-ins that answer with something of it;
// null after the line that says why.
CLayerElement* ElementOrLine(Args args, const char* name)
{
    CRoom* room = Layer_GetTargetRoom();
    if (room == nullptr) {
        Line((std::string(name) + "() - room is invalid\n").c_str());
        return nullptr;
    }
    // No layer out-pointer is asked for; callers read the element's own layer field instead.
    CLayerElement* e = Layer_FindElementById(room, VXGI32(args, 0), nullptr);
    if (e == nullptr)
        Line((std::string(name) + "() - can't find specified element\n").c_str());
    return e;
}

void F_GetElementLayer(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    Builtin_SetNumber(result, -1.0);
    if (!CountIsOr(argc, 1, "layer_get_element_layer() - takes a single parameter"))
        return;
    const CLayerElement* e = ElementOrLine(args, "layer_get_element_layer");
    if (e == nullptr)
        return;
    // An element found in the room but with a null layer gets its own console line and leaves -1.
    if (e->layer == nullptr)
        Line("layer_get_element_layer() - element is not on a valid layer\n");
    else
        Builtin_SetNumber(result, e->layer->id);
}

void F_GetElementType(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    Builtin_SetNumber(result, -1.0);
    if (!CountIsOr(argc, 1, "layer_get_element_type() - takes a single parameter"))
        return;
    if (const CLayerElement* e = ElementOrLine(args, "layer_get_element_type"))
        Builtin_SetNumber(result, e->kind);
}

void F_ElementMove(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    Builtin_SetNumber(result, -1.0);
    if (!CountIsOr(argc, 2, "layer_element_move() - takes two parameters"))
        return;
    CLayerElement* e = ElementOrLine(args, "layer_element_move");
    if (e == nullptr)
        return;
    CRoom* room = Layer_GetTargetRoom();
    // The target layer is found only by id, never by name, unlike the layer arguments of the other
    // built-ins.
    CLayer* target = Layer_FindById(room, VXGI32(args, 1));
    if (target == nullptr) {
        Line("layer_element_move() - can't find target layer\n");
        return;
    }
    Layer_MoveElement(room, e, target);
}

void F_ForceDrawDepth(RValue&, CInstance*, CInstance*, int argc, Args args)
{
    if (!CountIsOr(argc, 2, "layer_force_draw_depth() - takes two parameters"))
        return;
    Layer_DrawDepthForced = VXGB(args, 0);
    // Clamped to [-16000, 16000]; for example, 20000 is stored as 16000. The flag and the depth
    // are global, not tied to the target room.
    Layer_ForcedDrawDepth = std::clamp(float(VXGI32(args, 1)), -16000.0f, 16000.0f);
}

void F_IsDrawDepthForced(RValue& result, CInstance*, CInstance*, int, Args)
{
    SetBool(result, Layer_DrawDepthForced);
}

void F_GetForcedDepth(RValue& result, CInstance*, CInstance*, int, Args)
{
    Builtin_SetNumber(result, Layer_ForcedDrawDepth);
}

}  // namespace
}  // namespace layer_builtins::general

void LayerGeneral_RegisterBuiltins()
{
    using namespace layer_builtins::general;
    // Each row gives Function_Register a name, a handler and an argument count; the handlers still
    // check argc themselves, and layer_create accepts one argument or more.
    const struct {
        const char* name;
        BuiltinFunctionPtr function;
        int32_t argc;
    } rows[] = {
        {"layer_get_id", F_GetId, 1},
        {"layer_get_id_at_depth", F_GetIdAtDepth, 1},
        {"layer_get_depth", F_GetDepth, 1},
        {"layer_create", F_Create, 2},
        {"layer_destroy", F_Destroy, 1},
        {"layer_destroy_instances", F_DestroyInstances, 1},
        {"layer_add_instance", F_AddInstance, 2},
        {"layer_has_instance", F_HasInstance, 2},
        {"layer_set_visible", F_SetVisible, 2},
        {"layer_get_visible", F_GetVisible, 1},
        {"layer_exists", F_Exists, 1},
        {"layer_x", SetField<kX, &CLayer::x>, 2},
        {"layer_y", SetField<kY, &CLayer::y>, 2},
        {"layer_get_x", GetField<kGetX, &CLayer::x, 0>, 1},
        {"layer_get_y", GetField<kGetY, &CLayer::y, 0>, 1},
        {"layer_hspeed", SetField<kH, &CLayer::hspeed>, 2},
        {"layer_vspeed", SetField<kV, &CLayer::vspeed>, 2},
        {"layer_get_hspeed", GetField<kGetH, &CLayer::hspeed, 0>, 1},
        {"layer_get_vspeed", GetField<kGetV, &CLayer::vspeed, 0>, 1},
        {"layer_script_begin", SetField<kBegin, &CLayer::beginScript, true>, 2},
        {"layer_script_end", SetField<kEnd, &CLayer::endScript, true>, 2},
        {"layer_shader", SetField<kShader, &CLayer::shader>, 2},
        {"layer_get_script_begin", GetField<kGetBegin, &CLayer::beginScript, -1>, 1},
        {"layer_get_script_end", GetField<kGetEnd, &CLayer::endScript, -1>, 1},
        {"layer_get_shader", GetField<kGetShader, &CLayer::shader, -1>, 1},
        {"layer_set_target_room", F_SetTargetRoom, 1},
        {"layer_get_target_room", F_GetTargetRoom, 0},
        {"layer_reset_target_room", F_ResetTargetRoom, 0},
        {"layer_get_all", F_GetAll, 0},
        {"layer_get_all_elements", F_GetAllElements, 1},
        {"layer_get_name", F_GetName, 1},
        {"layer_depth", F_Depth, 2},
        {"layer_get_element_layer", F_GetElementLayer, 1},
        {"layer_get_element_type", F_GetElementType, 1},
        {"layer_element_move", F_ElementMove, 2},
        {"layer_force_draw_depth", F_ForceDrawDepth, 2},
        {"layer_is_draw_depth_forced", F_IsDrawDepthForced, 0},
        {"layer_get_forced_depth", F_GetForcedDepth, 0},
    };
    for (const auto& row : rows)
        Function_Register(row.name, row.function, row.argc, true);
}

void LayerInstance_RegisterActivation()
{
    using namespace layer_builtins::general;
    Function_Register("instance_activate_layer", F_ActivateLayer, 1, true);
    Function_Register("instance_deactivate_layer", F_DeactivateLayer, 1, true);
}

void LayerInstance_RegisterLast()
{
    using namespace layer_builtins::general;
    Function_Register("layer_instance_get_instance", F_InstanceGetInstance, 1, true);
}

void Layer_RegisterBuiltins()
{
    // The calls run in a fixed order; layer_instance_get_instance is registered last, after the
    // tile groups and apart from the two activation built-ins.
    LayerGeneral_RegisterBuiltins();
    LayerBackground_RegisterBuiltins();
    LayerSprite_RegisterBuiltins();
    LayerInstance_RegisterActivation();
    Tilemap_RegisterBuiltins();
    TileDraw_RegisterBuiltins();
    TilemapMask_RegisterBuiltins();
    TileCell_RegisterBuiltins();
    LayerTile_RegisterBuiltins();
    LayerInstance_RegisterLast();
}
