// A room's layer set as a whole: copies into the run-time room, the start
// and stop of elements at room start and end, and the release of all of a
// room's layers.
#include <cstring>

#include "runner/core/CodeLink.h"
#include "runner/core/MemoryManager.h"
#include "runner/data/GameHeader.h"
#include "runner/data/WadImage.h"
#include "runner/object/Instance.h"
#include "runner/object/InstanceList.h"
#include "runner/room/Layer.h"
#include "runner/room/Room.h"

namespace {

// A copy of the source element with the same id and name; kind data as the
// copy of a room resource needs it.
CLayerElement* CopyElement(const CLayerElement* source)
{
    CLayerElement* copy = Layer_AllocElement(source->kind);
    if (copy == nullptr)
        return nullptr;
    switch (source->kind) {
    case LAYER_ELEMENT_BACKGROUND: {
        const LayerBackground* from = static_cast<const CLayerBackgroundElement*>(source)->background;
        // A background element without data produces no copy. Its record goes back to the pool,
        // and the null answer makes the caller skip it.
        if (from == nullptr) {
            Layer_FreeElement(copy);
            return nullptr;
        }
        LayerBackground* b = Layer_AllocBackground();
        *b = *from;
        static_cast<CLayerBackgroundElement*>(copy)->background = b;
        break;
    }
    case LAYER_ELEMENT_INSTANCE:
        // Only the instance id is copied. The instance pointer stays null until the element is
        // started and bound.
        static_cast<CLayerInstanceElement*>(copy)->instanceId =
            static_cast<const CLayerInstanceElement*>(source)->instanceId;
        break;
    case LAYER_ELEMENT_SPRITE:
        *static_cast<CLayerSpriteElement*>(copy) = *static_cast<const CLayerSpriteElement*>(source);
        break;
    case LAYER_ELEMENT_TILE:
        *static_cast<CLayerTileElement*>(copy) = *static_cast<const CLayerTileElement*>(source);
        break;
    case LAYER_ELEMENT_TILEMAP: {
        const auto* from = static_cast<const CLayerTilemapElement*>(source);
        auto* t = static_cast<CLayerTilemapElement*>(copy);
        t->tileset = from->tileset;
        t->x = from->x;
        t->y = from->y;
        t->width = from->width;
        t->height = from->height;
        t->frame = from->frame;
        // The count is worked in 64 bits. A 100 by 50 map gives 5000 cells and 20000 bytes. A
        // source without cells leaves the copy's cells null, as Take set them.
        const uint64_t cells = from->cells != nullptr ? uint64_t(from->width) * uint64_t(from->height) : 0;
        if (cells > 0) {
            t->cells = static_cast<uint32_t*>(
                MemoryManager_Alloc(static_cast<uint32_t>(cells * 4), __FILE__, __LINE__, false));
            std::memcpy(t->cells, from->cells, cells * 4);
        }
        break;
    }
    case LAYER_ELEMENT_PARTICLESYSTEM:
        static_cast<CLayerParticleElement*>(copy)->systemIndex =
            static_cast<const CLayerParticleElement*>(source)->systemIndex;
        break;
    default:
        break;
    }
    copy->kind = source->kind;
    copy->id = source->id;
    // Element names are borrowed, not copied.
    copy->name = source->name;
    // A copy is never live: it starts when the room is bound.
    copy->live = false;
    copy->layer = nullptr;
    copy->next = nullptr;
    copy->prev = nullptr;
    return copy;
}

CLayer* CopyLayer(const CLayer* source)
{
    // Fields that are not copied, such as the dynamic flag and the element list, keep the defaults
    // of a fresh pooled record.
    CLayer* layer = Layer_AllocLayer();
    layer->id = source->id;
    layer->depth = source->depth;
    layer->x = source->x;
    layer->y = source->y;
    layer->hspeed = source->hspeed;
    layer->vspeed = source->vspeed;
    layer->visible = source->visible;
    layer->beginScript = source->beginScript;
    layer->endScript = source->endScript;
    layer->shader = source->shader;
    if (source->beginScript != -1 || source->endScript != -1)
        Layer_EnsureScriptInstance();
    // A null name, or one inside the wad image, is shared. Any other name is copied.
    layer->name = source->name == nullptr || Wad_Contains(source->name) ? source->name : VM_CopyString(source->name);
    return layer;
}

// Removes, from the layer with the instance's recorded id, every other
// instance element bound to the same instance.
void DropStaleBinding(CRoom* room, CRoomLayerSet* set, CInstance* instance, CLayerInstanceElement* keep)
{
    // Nothing is dropped when the instance is not on a layer or names no layer id.
    if ((instance->flags & INSTANCE_ON_LAYER) == 0 || instance->layerId == -1)
        return;
    CLayer* layer = Layer_FindById(room, instance->layerId);
    if (layer == nullptr)
        return;
    for (CLayerElement* e = layer->firstElement; e != nullptr;) {
        // The next pointer is saved first, because the current element may be freed below.
        CLayerElement* next = e->next;
        if (e != keep && e->kind == LAYER_ELEMENT_INSTANCE &&
            static_cast<CLayerInstanceElement*>(e)->instance == instance) {
            if (set->elementIndex.Get<CLayerElement>(e->id) == e)
                set->elementIndex.Remove(e->id);
            if (set->lastFound == e)
                set->lastFound = nullptr;
            Layer_UnlinkElement(layer, e);
            Layer_FreeElement(e);
        }
        e = next;
    }
}

}  // namespace

void Layer_CopyRoomLayers(CRoom* destination, const CRoom* source)
{
    if (destination == nullptr || source == nullptr || destination == source)
        return;
    // The destination's old layers are freed first, with their instances kept.
    Layer_FreeRoomLayers(destination);
    CRoomLayerSet* to = Layer_RoomSet(destination);
    const CRoomLayerSet* from = source->layers;
    if (from == nullptr)
        return;
    for (const CLayer* l = from->first; l != nullptr; l = l->next) {
        CLayer* layer = CopyLayer(l);
        // Unbound copies never count as active bound instances, so each copy goes to the front of
        // its layer. A layer's elements therefore end up in reverse source order.
        for (const CLayerElement* e = l->firstElement; e != nullptr; e = e->next) {
            CLayerElement* copy = CopyElement(e);
            if (copy != nullptr)
                Layer_LinkElement(destination, layer, copy, false);
        }
        // Layers are appended in source order without re-sorting, so the destination keeps the
        // source's depth order.
        layer->prev = to->last;
        if (to->last != nullptr)
            to->last->next = layer;
        else
            to->first = layer;
        to->last = layer;
        ++to->count;
        to->layerIndex.Insert(layer->id, layer);
    }
}

void Layer_StartElement(CRoom* room, CLayer* layer, CLayerElement* element)
{
    // An element that is already live, or whose kind lies outside the range from background to
    // tile, is left as it is.
    if (room == nullptr || layer == nullptr || element == nullptr || element->live)
        return;
    if (element->kind < LAYER_ELEMENT_BACKGROUND || element->kind > LAYER_ELEMENT_TILE)
        return;
    // An instance element goes live only once it is bound to an instance; other kinds go live at
    // once.
    if (element->kind == LAYER_ELEMENT_INSTANCE)
        Layer_BindInstanceElement(room, layer, static_cast<CLayerInstanceElement*>(element));
    else
        element->live = true;
}

void Layer_BindInstanceElement(CRoom* room, CLayer* layer, CLayerInstanceElement* element)
{
    CRoomLayerSet* set = Layer_RoomSetIfAny(room);
    if (set == nullptr || layer == nullptr || element == nullptr)
        return;
    CInstance* instance = Instance_FindById(element->instanceId);
    // When no instance has the element's id, the element stays unbound and not live.
    if (instance == nullptr)
        return;
    // Any other element bound to this instance on its recorded layer is removed first. Then the
    // instance is pointed at this element's layer.
    DropStaleBinding(room, set, instance, element);
    element->instance = instance;
    instance->flags |= INSTANCE_ON_LAYER;
    instance->layerId = layer->id;
    element->live = true;
}

void Layer_StopElement(CLayerElement* element)
{
    if (element == nullptr)
        return;
    if (element->kind == LAYER_ELEMENT_INSTANCE) {
        auto* ie = static_cast<CLayerInstanceElement*>(element);
        // Only a bound element lets go of its instance: an unbound element
        // (a room resource's, or one whose instance moved on) must not take
        // a live instance off the layer it stands on in the running room.
        if (ie->instance != nullptr && Instance_FindById(ie->instanceId) == ie->instance) {
            ie->instance->flags &= ~INSTANCE_ON_LAYER;
            ie->instance->layerId = -1;
        }
        ie->instance = nullptr;
    }
    // Every kind ends up not live, bound instance or not.
    element->live = false;
}

int32_t Layer_BindRoom(CRoom* room)
{
    // Gives 0 and does nothing unless the game uses the new object model or when the room is null.
    // Otherwise it gives 1.
    if (!Game_NewObjectModel() || room == nullptr)
        return 0;
    CRoomLayerSet* set = Layer_RoomSet(room);
    // There are three passes in this order: start each element that is not live, place each
    // instance found in the id hash, then sort each layer's deactivated instances.
    for (CLayer* l = set->first; l != nullptr; l = l->next) {
        for (CLayerElement* e = l->firstElement; e != nullptr;) {
            if (!e->live)
                Layer_StartElement(room, l, e);
            e = e->next;
        }
    }
    // Bucket indexes run from 0 to Mask inclusive.
    for (int32_t b = 0; b <= InstanceIdHash.Mask(); ++b)
        for (auto* node = InstanceIdHash.BucketHead(b); node != nullptr; node = node->next)
            Layer_PlaceInstance(room, node->value);
    for (CLayer* l = set->first; l != nullptr; l = l->next)
        Layer_SortDeactivated(l);
    return 1;
}

void Layer_UnbindRoom(CRoom* room)
{
    // The elements stay on their layers and are only stopped. The shared script instance is
    // deleted as well.
    if (CRoomLayerSet* set = Layer_RoomSetIfAny(room))
        for (CLayer* l = set->first; l != nullptr; l = l->next)
            for (CLayerElement* e = l->firstElement; e != nullptr; e = e->next)
                Layer_StopElement(e);
    Layer_DeleteScriptInstance();
}

void Layer_FreeRoomLayers(CRoom* room)
{
    CRoomLayerSet* set = Layer_RoomSetIfAny(room);
    if (set == nullptr)
        return;
    // Removal passes destroyInstance as false, so the instances outlive their elements.
    while (CLayer* layer = set->first) {
        while (layer->firstElement != nullptr)
            Layer_RemoveElement(room, layer, layer->firstElement, false);
        Layer_UnlinkLayer(room, layer);
        Layer_FreeLayer(layer);
    }
    // The set object itself stays in place; Layer_ResetRoom is the call that deletes it.
    set->layerIndex.Free();
    set->elementIndex.Free();
    set->instanceIndex.Free();
    set->lastFound = nullptr;
}

void Layer_ResetRoom(CRoom* room)
{
    if (room == nullptr || room->layers == nullptr)
        return;
    Layer_FreeRoomLayers(room);
    // After this, Layer_RoomSet would create a new, empty set for the room.
    delete room->layers;
    room->layers = nullptr;
}
