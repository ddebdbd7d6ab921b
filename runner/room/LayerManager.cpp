// The layer manager's core: the room's layer list and id indexes, the id
// counters, and the operations that create, find, link, move and remove
// layers and elements.
#include <cstring>
#include <strings.h>

#include "runner/core/MemoryManager.h"
#include "runner/core/CodeLink.h"
#include "runner/data/WadImage.h"
#include "runner/room/CommandInstance.h"
#include "runner/object/Instance.h"
#include "runner/object/InstanceList.h"
#include "runner/room/Layer.h"
#include "runner/core/LinkedList.h"
#include "runner/room/Room.h"
#include "runner/room/RoomTable.h"

// Element ids come from this counter by post-increment, so the first element added gets 0.
// Layer_AddElement and the state reader's Place both draw from it.
int32_t Layer_ElementIdCounter = 0;
// Layer_NextRuntimeId takes the larger of this and Layer_LastRuntimeId and adds one, so a layer
// made at run time never takes an id at or below either of them.
int32_t Layer_LargestLoadedId = 0;
int32_t Layer_LastRuntimeId = 0;
// The value -1 means no target room is set, and Layer_GetTargetRoom then answers with the current
// room.
int32_t Layer_TargetRoom = -1;
bool Layer_DrawDepthForced = false;
float Layer_ForcedDrawDepth = 0.0f;

namespace {

// The instance id that marks an element whose instance must survive the
// element's removal.
constexpr int32_t kKeepInstanceId = -14;

// Layer_LinkElement uses this to find the run of instance elements at the head of a layer. An
// element counts only if it is an instance element, its instance pointer is set and that instance
// lacks INSTANCE_DEACTIVATED.
bool IsActiveBoundInstance(const CLayerElement* e)
{
    if (e->kind != LAYER_ELEMENT_INSTANCE)
        return false;
    const CInstance* i = static_cast<const CLayerInstanceElement*>(e)->instance;
    return i != nullptr && (i->flags & INSTANCE_DEACTIVATED) == 0;
}

// Releases what the element owns before its record goes back to its pool. A background's data is
// always freed. Tilemap cells are freed only when they lie outside the loaded wad image, because
// cells that point into the image belong to it. Instance elements may destroy their instance,
// unless the id is kKeepInstanceId. Other kinds own nothing here.
void ReleaseKindData(CRoomLayerSet* set, CLayerElement* e, bool destroyInstance)
{
    switch (e->kind) {
    case LAYER_ELEMENT_BACKGROUND: {
        auto* b = static_cast<CLayerBackgroundElement*>(e);
        MemoryManager_Free(b->background);
        b->background = nullptr;
        break;
    }
    case LAYER_ELEMENT_INSTANCE: {
        auto* ie = static_cast<CLayerInstanceElement*>(e);
        // Only this element's own entry goes: when two records list one
        // instance id the index names the other element, which must stay
        // findable so that it lets go of its instance when that one leaves.
        if (set->instanceIndex.Get<CLayerInstanceElement>(ie->instanceId) == ie)
            set->instanceIndex.Remove(ie->instanceId);
        if (destroyInstance && ie->instanceId != kKeepInstanceId) {
            CInstance* instance = Instance_FindById(ie->instanceId);
            if (instance != nullptr)
                Command_InstanceDestroy(instance);
        }
        break;
    }
    case LAYER_ELEMENT_TILEMAP: {
        auto* t = static_cast<CLayerTilemapElement*>(e);
        if (!Wad_Contains(t->cells))
            MemoryManager_Free(t->cells);
        t->cells = nullptr;
        break;
    }
    default:
        break;
    }
}

// Compares without regard to case. A null on either side never matches, so unnamed layers and
// elements are never found by name.
bool NameEquals(const char* a, const char* b)
{
    return a != nullptr && b != nullptr && strcasecmp(a, b) == 0;
}

}  // namespace

// Creates the room's layer set the first time it is asked for. Lookups that must not allocate use
// Layer_RoomSetIfAny instead.
CRoomLayerSet* Layer_RoomSet(CRoom* room)
{
    if (room == nullptr)
        return nullptr;
    if (room->layers == nullptr)
        room->layers = new CRoomLayerSet();
    return room->layers;
}

CRoomLayerSet* Layer_RoomSetIfAny(const CRoom* room)
{
    return room != nullptr ? room->layers : nullptr;
}

int32_t Layer_NextRuntimeId()
{
    // With 40 ids loaded and a last runtime id of 12, the base is 40 and the result is 41. The
    // next call has a base of 41 and gives 42.
    const int32_t base = Layer_LargestLoadedId > Layer_LastRuntimeId ? Layer_LargestLoadedId : Layer_LastRuntimeId;
    Layer_LastRuntimeId = base + 1;
    return Layer_LastRuntimeId;
}

// Gets its id from Layer_NextRuntimeId and makes its own copy of the name. It answers null only
// when the room is null.
CLayer* Layer_Create(CRoom* room, int32_t depth, const char* name)
{
    if (room == nullptr)
        return nullptr;
    CLayer* layer = Layer_AllocLayer();
    layer->id = Layer_NextRuntimeId();
    layer->depth = depth;
    layer->name = name != nullptr ? VM_CopyString(name) : nullptr;
    Layer_InsertSorted(room, layer);
    return layer;
}

CLayer* Layer_CreateDynamic(CRoom* room, int32_t depth)
{
    CLayer* layer = Layer_Create(room, depth, nullptr);
    if (layer != nullptr)
        layer->dynamic = true;
    return layer;
}

// Keeps the layer list in ascending depth order. The new layer goes after every layer of equal
// depth, so equal depths keep the order they were inserted in. With depths 0, 100, 100 and 200, a
// new layer of depth 100 lands between the second 100 and the 200.
void Layer_InsertSorted(CRoom* room, CLayer* layer)
{
    CRoomLayerSet* set = Layer_RoomSet(room);
    if (set == nullptr || layer == nullptr)
        return;
    CLayer* at = set->first;
    while (at != nullptr && at->depth <= layer->depth)
        at = at->next;
    layer->next = at;
    // If the walk reached the end of the list, the new layer follows the old last layer, and a
    // null prev then makes it the first.
    layer->prev = at != nullptr ? at->prev : set->last;
    if (layer->prev != nullptr)
        layer->prev->next = layer;
    else
        set->first = layer;
    if (at != nullptr)
        at->prev = layer;
    else
        set->last = layer;
    ++set->count;
    set->layerIndex.Insert(layer->id, layer);
}

CLayer* Layer_FindById(CRoom* room, int32_t layerId)
{
    CRoomLayerSet* set = Layer_RoomSetIfAny(room);
    return set != nullptr ? set->layerIndex.Get<CLayer>(layerId) : nullptr;
}

CLayer* Layer_FindByName(CRoom* room, const char* name)
{
    CRoomLayerSet* set = Layer_RoomSetIfAny(room);
    if (set == nullptr || name == nullptr)
        return nullptr;
    for (CLayer* l = set->first; l != nullptr; l = l->next)
        if (NameEquals(l->name, name))
            return l;
    return nullptr;
}

// Because the list is sorted, the walk stops as soon as it passes the wanted depth. With
// dynamicOnly set, layers at that depth that are not dynamic are skipped and the first dynamic one
// is returned.
CLayer* Layer_FindAtDepth(CRoom* room, int32_t depth, bool dynamicOnly)
{
    CRoomLayerSet* set = Layer_RoomSetIfAny(room);
    if (set == nullptr)
        return nullptr;
    for (CLayer* l = set->first; l != nullptr && l->depth <= depth; l = l->next)
        if (l->depth == depth && (!dynamicOnly || l->dynamic))
            return l;
    return nullptr;
}

CRoom* Layer_GetTargetRoom()
{
    // A target index that names no room also falls back to the current room.
    if (Layer_TargetRoom != -1) {
        CRoom* resource = Room_Get(Layer_TargetRoom);
        if (resource != nullptr)
            return resource;
    }
    return Room_GetCurrent();
}

void Layer_SetName(CLayer* layer, const char* name)
{
    if (layer == nullptr)
        return;
    // A name that points into the wad image belongs to the image and is not freed. Only names this
    // code copied are freed.
    if (!Wad_Contains(layer->name))
        MemoryManager_Free(const_cast<char*>(layer->name));
    layer->name = name != nullptr ? VM_CopyString(name) : nullptr;
}

// Answers the new element id, or -1 on null input. The element is linked with atEnd false, so it
// takes the front place that Layer_LinkElement picks, and it is started only when asked.
int32_t Layer_AddElement(CRoom* room, CLayer* layer, CLayerElement* element, bool start)
{
    if (room == nullptr || layer == nullptr || element == nullptr)
        return -1;
    element->id = Layer_ElementIdCounter++;
    Layer_LinkElement(room, layer, element, false);
    if (start)
        Layer_StartElement(room, layer, element);
    return element->id;
}

int32_t Layer_AddElementAtDepth(CRoom* room, int32_t depth, CLayerElement* element, bool start, bool dynamicOnly)
{
    if (room == nullptr || element == nullptr)
        return -1;
    // Without dynamicOnly, there must already be a layer at that depth, or the call gives -1. With
    // dynamicOnly, a new dynamic layer is made at that depth when none is found.
    CLayer* layer = Layer_FindAtDepth(room, depth, dynamicOnly);
    if (layer == nullptr) {
        if (!dynamicOnly)
            return -1;
        layer = Layer_CreateDynamic(room, depth);
    }
    return Layer_AddElement(room, layer, element, start);
}

void Layer_LinkElement(CRoom* room, CLayer* layer, CLayerElement* element, bool atEnd)
{
    CRoomLayerSet* set = Layer_RoomSet(room);
    if (set == nullptr || layer == nullptr || element == nullptr)
        return;
    // Placement rules. With atEnd the element is appended. An instance element, an empty list, or
    // a head that is not an active bound instance puts the element at the front. Otherwise a
    // non-instance element goes right after the leading run of active bound instance elements:
    // with I1, I2, S on the layer, a new sprite lands between I2 and S.
    if (atEnd) {
        LinkedList_Append(layer->firstElement, layer->lastElement, element);
    } else if (element->kind == LAYER_ELEMENT_INSTANCE || layer->firstElement == nullptr ||
               !IsActiveBoundInstance(layer->firstElement)) {
        LinkedList_PushFront(layer->firstElement, layer->lastElement, element);
    } else {
        CLayerElement* at = layer->firstElement;
        while (at->next != nullptr && IsActiveBoundInstance(at->next))
            at = at->next;
        LinkedList_InsertAfter(layer->lastElement, at, element);
    }
    ++layer->elementCount;
    element->layer = layer;
    // The element index is keyed by element id and the instance index by the element's instance
    // id. A later lookup by either key depends on these entries.
    set->elementIndex.Insert(element->id, element);
    if (element->kind == LAYER_ELEMENT_INSTANCE) {
        auto* ie = static_cast<CLayerInstanceElement*>(element);
        set->instanceIndex.Insert(ie->instanceId, ie);
    }
}

// Only the list and the count change. The element's layer pointer and its index entries stay as
// they are, so callers either clear the indexes themselves or link the element again.
void Layer_UnlinkElement(CLayer* layer, CLayerElement* element)
{
    if (layer == nullptr || element == nullptr)
        return;
    LinkedList_Unlink(layer->firstElement, layer->lastElement, element);
    --layer->elementCount;
}

CLayerElement* Layer_FindElementById(CRoom* room, int32_t elementId, CLayer** outLayer)
{
    CRoomLayerSet* set = Layer_RoomSetIfAny(room);
    if (set == nullptr)
        return nullptr;
    // A one-entry cache is checked before the index. Layer_RemoveElement and DropStaleBinding
    // clear it when they free the element it names.
    CLayerElement* e = set->lastFound;
    if (e == nullptr || e->id != elementId) {
        e = set->elementIndex.Get<CLayerElement>(elementId);
        if (e == nullptr)
            return nullptr;
        set->lastFound = e;
    }
    if (outLayer != nullptr)
        *outLayer = e->layer;
    return e;
}

CLayerElement* Layer_FindElementInLayer(CLayer* layer, int32_t elementId)
{
    if (layer == nullptr)
        return nullptr;
    for (CLayerElement* e = layer->firstElement; e != nullptr; e = e->next)
        if (e->id == elementId)
            return e;
    return nullptr;
}

CLayerElement* Layer_FindElementByName(CLayer* layer, const char* name)
{
    if (layer == nullptr || name == nullptr)
        return nullptr;
    for (CLayerElement* e = layer->firstElement; e != nullptr; e = e->next)
        if (NameEquals(e->name, name))
            return e;
    return nullptr;
}

int32_t Layer_GetInstanceLayerId(CRoom* room, int32_t instanceId)
{
    CRoomLayerSet* set = Layer_RoomSetIfAny(room);
    if (set == nullptr)
        return -1;
    const auto* e = set->instanceIndex.Get<CLayerInstanceElement>(instanceId);
    // Gives -1 when the room has no set, no element lists the instance id, or that element has no
    // layer.
    return e != nullptr && e->layer != nullptr ? e->layer->id : -1;
}

void Layer_RemoveElement(CRoom* room, CLayer* layer, CLayerElement* element, bool destroyInstance)
{
    CRoomLayerSet* set = Layer_RoomSetIfAny(room);
    if (set == nullptr || layer == nullptr || element == nullptr)
        return;
    // The index entry is removed only if it names this very element, so another record under the
    // same id keeps its entry.
    if (set->elementIndex.Get<CLayerElement>(element->id) == element)
        set->elementIndex.Remove(element->id);
    if (set->lastFound == element)
        set->lastFound = nullptr;
    // Stopping comes before the release and the free, so a bound instance is taken off the layer
    // while the element's fields are still intact.
    Layer_StopElement(element);
    ReleaseKindData(set, element, destroyInstance);
    Layer_UnlinkElement(layer, element);
    Layer_FreeElement(element);
}

void Layer_RemoveElementById(CRoom* room, int32_t elementId, bool destroy)
{
    CLayer* layer = nullptr;
    CLayerElement* element = Layer_FindElementById(room, elementId, &layer);
    if (element == nullptr || layer == nullptr)
        return;
    Layer_RemoveElement(room, layer, element, destroy);
    // Only a destroying removal also destroys a dynamic layer that it leaves empty.
    if (destroy && layer->dynamic && layer->elementCount == 0)
        Layer_Destroy(room, layer->id);
}

void Layer_MoveElement(CRoom* room, CLayerElement* element, CLayer* target)
{
    // Nothing happens when the element is already on the target layer. The element keeps its id
    // across the move.
    if (room == nullptr || element == nullptr || target == nullptr || element->layer == target)
        return;
    if (element->layer != nullptr)
        Layer_UnlinkElement(element->layer, element);
    CInstance* instance = nullptr;
    if (element->kind == LAYER_ELEMENT_INSTANCE) {
        instance = static_cast<CLayerInstanceElement*>(element)->instance;
        if (instance != nullptr) {
            // The instance is pointed at the target layer before the relink, so
            // Layer_ReorderInstanceElement sees the new layer id.
            instance->layerId = target->id;
            instance->flags |= INSTANCE_ON_LAYER;
        }
    }
    Layer_LinkElement(room, target, element, false);
    if (instance != nullptr)
        Layer_ReorderInstanceElement(room, instance);
}

void Layer_Destroy(CRoom* room, int32_t layerId)
{
    CRoomLayerSet* set = Layer_RoomSetIfAny(room);
    CLayer* layer = set != nullptr ? set->layerIndex.Get<CLayer>(layerId) : nullptr;
    if (layer == nullptr || layer->destroying)
        return;
    // The flag makes a nested call for this same layer return at once while its elements are still
    // being removed.
    layer->destroying = true;
    // Elements are pulled from the head until none are left. Each removal destroys its instance;
    // the layer record goes back to its pool at the end.
    while (layer->firstElement != nullptr)
        Layer_RemoveElement(room, layer, layer->firstElement, true);
    Layer_UnlinkLayer(room, layer);
    Layer_FreeLayer(layer);
}

void Layer_UnlinkLayer(CRoom* room, CLayer* layer)
{
    CRoomLayerSet* set = Layer_RoomSetIfAny(room);
    if (set == nullptr || layer == nullptr)
        return;
    // Only the layer list, the count and the id index change. The layer's own elements are left
    // linked to it.
    LinkedList_Unlink(set->first, set->last, layer);
    --set->count;
    if (set->layerIndex.Get<CLayer>(layer->id) == layer)
        set->layerIndex.Remove(layer->id);
}
