// Instances on layers: every instance of the running room stands on one
// layer through an instance element. The link is two-way: element ->
// instance through the bound pointer, instance -> layer through its layer
// id and on-layer flag, instance id -> element through the room's instance
// element index.
#include <cmath>

#include "runner/core/Console.h"
#include "runner/core/LinkedList.h"
#include "runner/data/GameHeader.h"
#include "runner/object/Instance.h"
#include "runner/room/Layer.h"
#include "runner/room/Room.h"
#include "runner/object/PendingLists.h"

namespace {

bool Deactivated(const CInstance* instance)
{
    return (instance->flags & INSTANCE_DEACTIVATED) != 0;
}

// Takes the element out of both indexes and off its layer, back to its pool;
// destroys the layer when it is dynamic and now empty.
void DropInstanceElement(CRoom* room, CRoomLayerSet* set, CLayer* layer, CLayerInstanceElement* e)
{
    // Removed only when the index still maps this id to this very element, so another element
    // under the same id stays indexed.
    if (set->elementIndex.Get<CLayerElement>(e->id) == e)
        set->elementIndex.Remove(e->id);
    set->instanceIndex.Remove(e->instanceId);
    // Clears the cached lookup so it never points at a freed element.
    if (set->lastFound == e)
        set->lastFound = nullptr;
    Layer_UnlinkElement(layer, e);
    Layer_FreeElement(e);
    // A dynamic layer exists only to hold its elements and goes away with its last one.
    if (layer->dynamic && layer->elementCount == 0)
        Layer_Destroy(room, layer->id);
}

}  // namespace

void Layer_PlaceInstance(CRoom* room, CInstance* instance)
{
    // An instance already on a layer is left where it is.
    if (!Game_NewObjectModel() || room == nullptr || instance == nullptr || (instance->flags & INSTANCE_ON_LAYER) != 0)
        return;
    // A recorded layer id wins when that layer still exists; otherwise placement falls back to the
    // instance's depth.
    if (instance->layerId != -1) {
        if (CLayer* layer = Layer_FindById(room, instance->layerId)) {
            Layer_AddInstance(room, layer, instance);
            return;
        }
    }
    // Depth is truncated toward zero, so -3.7 looks for a layer at depth -3 and 12.9 for one at
    // depth 12.
    const int32_t depth = static_cast<int32_t>(std::trunc(instance->depth));
    CLayer* layer = Layer_FindAtDepth(room, depth, true);
    if (layer == nullptr)
        layer = Layer_CreateDynamic(room, depth);
    Layer_AddInstance(room, layer, instance);
}

void Layer_PlaceStoredInstance(CRoom* room, CInstance* instance)
{
    // When no layer matches the id returned for this instance, the instance stays off every layer.
    CLayer* layer = Layer_FindById(room, Layer_GetInstanceLayerId(room, instance->id));
    if (layer != nullptr)
        Layer_AddInstance(room, layer, instance);
}

bool Layer_AddInstanceById(CRoom* room, int32_t layerId, CInstance* instance)
{
    CLayer* layer = Layer_FindById(room, layerId);
    if (layer == nullptr)
        return false;
    Layer_AddInstance(room, layer, instance);
    return true;
}

bool Layer_GetDepthById(CRoom* room, int32_t layerId, float* depth)
{
    CLayer* layer = Layer_FindById(room, layerId);
    if (layer == nullptr)
        return false;
    *depth = static_cast<float>(layer->depth);
    return true;
}

void Layer_AddInstance(CRoom* room, CLayer* layer, CInstance* instance)
{
    CRoomLayerSet* set = Layer_RoomSet(room);
    if (set == nullptr || layer == nullptr || instance == nullptr || (instance->flags & INSTANCE_ON_LAYER) != 0)
        return;
    auto* e = set->instanceIndex.Get<CLayerInstanceElement>(instance->id);
    // An element already bound to an instance means a second add, which is logged and ignored; an
    // element indexed under the id with no instance bound is reused instead of making a second
    // one.
    if (e != nullptr && e->instance != nullptr) {
        MainConsole->Output("Attempting to add instance %d multiple times to a layer\n", instance->id);
        return;
    }
    const bool reused = e != nullptr;
    if (!reused) {
        e = static_cast<CLayerInstanceElement*>(Layer_AllocElement(LAYER_ELEMENT_INSTANCE));
        // Element ids come from the shared counter, the same one used for elements built from
        // layer records.
        e->id = Layer_ElementIdCounter++;
        e->instanceId = instance->id;
    }
    // A reused element stays on the layer that holds it, and the instance
    // records that layer: were it to record the asked one, its removal would
    // miss the element and leave it bound to a deleted instance.
    CLayer* holder = reused && e->layer != nullptr ? e->layer : layer;
    e->instance = instance;
    instance->flags |= INSTANCE_ON_LAYER;
    instance->layerId = holder->id;
    // The instance takes the depth of the layer that actually holds it, converted from the layer's
    // integer depth.
    instance->depth = static_cast<float>(holder->depth);
    e->live = true;
    // A new element is linked onto the asked layer, which is also `holder` here. A reused one is
    // already linked, so it only moves to the back when its instance is deactivated.
    if (!reused)
        Layer_LinkElement(room, layer, e, Deactivated(instance));
    else if (Deactivated(instance))
        Layer_ReorderInstanceElement(room, instance);
}

void Layer_RemoveInstance(CRoom* room, CInstance* instance)
{
    if (room == nullptr || instance == nullptr || (instance->flags & INSTANCE_ON_LAYER) == 0)
        return;
    CLayer* layer = Layer_FindById(room, instance->layerId);
    // With no matching layer, only the instance's own marks are cleared, and any element stays as
    // it is.
    if (layer != nullptr) {
        Layer_RemoveInstanceFromLayer(room, layer, instance);
        return;
    }
    instance->flags &= ~INSTANCE_ON_LAYER;
    instance->layerId = -1;
}

void Layer_RemoveInstanceFromLayer(CRoom* room, CLayer* layer, CInstance* instance)
{
    CRoomLayerSet* set = Layer_RoomSetIfAny(room);
    if (set == nullptr || layer == nullptr || instance == nullptr || (instance->flags & INSTANCE_ON_LAYER) == 0)
        return;
    auto* e = set->instanceIndex.Get<CLayerInstanceElement>(instance->id);
    if (e == nullptr || e->layer == nullptr)
        return;
    if (e->layer != layer) {
        // On a mismatch the instance keeps its on-layer flag and layer id, and nothing is removed.
        MainConsole->Output("Layer system integrity compromised, instance %d not on layer %d\n", instance->id,
                            layer->id);
        return;
    }
    // Clears the marks before the element is freed, so the instance no longer refers to a layer
    // that may be destroyed just below.
    instance->flags &= ~INSTANCE_ON_LAYER;
    instance->layerId = -1;
    DropInstanceElement(room, set, layer, e);
}

void Layer_RemoveInstanceElement(CRoom* room, CLayer* layer, int32_t instanceId)
{
    CRoomLayerSet* set = Layer_RoomSetIfAny(room);
    // Works by id alone and never touches an instance, so it can drop an element whose instance is
    // unbound or gone.
    if (set == nullptr || layer == nullptr || instanceId == -1)
        return;
    auto* e = set->instanceIndex.Get<CLayerInstanceElement>(instanceId);
    if (e == nullptr || e->layer == nullptr)
        return;
    if (e->layer != layer) {
        MainConsole->Output("Layer system integrity compromised, instance %d not on layer %d\n", instanceId,
                            layer->id);
        return;
    }
    DropInstanceElement(room, set, layer, e);
}

void Layer_SortDeactivated(CLayer* layer)
{
    if (layer == nullptr)
        return;
    // Walks backwards over the elements that were there at the start; each
    // moved element goes behind everything, so the walk never meets it again.
    int32_t remaining = layer->elementCount;
    CLayerElement* e = layer->lastElement;
    while (e != nullptr && remaining-- > 0) {
        CLayerElement* previous = e->prev;
        if (e->kind == LAYER_ELEMENT_INSTANCE) {
            const CInstance* i = static_cast<CLayerInstanceElement*>(e)->instance;
            if (i != nullptr && Deactivated(i)) {
                Layer_UnlinkElement(layer, e);
                // Restores the count, since the element is relinked by hand rather than through
                // the link routine.
                ++layer->elementCount;
                e->prev = layer->lastElement;
                e->next = nullptr;
                if (layer->lastElement != nullptr)
                    layer->lastElement->next = e;
                else
                    layer->firstElement = e;
                layer->lastElement = e;
            }
        }
        e = previous;
    }
}

void Layer_ReorderInstanceElement(CRoom* room, CInstance* instance)
{
    if (!Game_NewObjectModel() || instance == nullptr)
        return;
    CLayer* layer = Layer_FindById(room, instance->layerId);
    CRoomLayerSet* set = Layer_RoomSetIfAny(room);
    if (layer == nullptr || set == nullptr)
        return;
    auto* e = set->instanceIndex.Get<CLayerInstanceElement>(instance->id);
    if (e == nullptr || e->layer != layer)
        return;
    Layer_UnlinkElement(layer, e);
    // The element count is restored for the same reason: the list helpers below relink the element
    // without counting it.
    ++layer->elementCount;
    // Deactivated instances go to the back and active ones to the front, keeping the layer's
    // active elements ahead of a deactivated tail.
    if (Deactivated(instance))
        LinkedList_Append(layer->firstElement, layer->lastElement, e);
    else
        LinkedList_PushFront(layer->firstElement, layer->lastElement, e);
}

void Layer_DeactivateInstances(CLayer* layer)
{
    if (layer == nullptr)
        return;
    for (CLayerElement* e = layer->firstElement; e != nullptr; e = e->next) {
        if (e->kind != LAYER_ELEMENT_INSTANCE)
            continue;
        CInstance* i = static_cast<CLayerInstanceElement*>(e)->instance;
        if (i == nullptr)
            continue;
        // Stops at the first instance already deactivated and treats it as the start of the
        // deactivated tail.
        if (Deactivated(i))
            return;
        i->SetDeactivated(true);
        // Every instance whose state changes is queued as well as flagged.
        Step_QueueActivation(i);
    }
}

void Layer_ActivateInstances(CLayer* layer)
{
    if (layer == nullptr)
        return;
    // Walks from the back, where deactivated instances sit, and stops at the first active one.
    for (CLayerElement* e = layer->lastElement; e != nullptr; e = e->prev) {
        if (e->kind != LAYER_ELEMENT_INSTANCE)
            continue;
        CInstance* i = static_cast<CLayerInstanceElement*>(e)->instance;
        if (i == nullptr)
            continue;
        if (!Deactivated(i))
            return;
        i->SetDeactivated(false);
        Step_QueueActivation(i);
    }
}
