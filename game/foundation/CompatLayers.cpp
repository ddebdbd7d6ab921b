/*
 * Wraps the engine's layer functions for the layer built-ins' target room, which is looked up
 * afresh at every call. Ids are resolved by searching that room; when it has no such layer or
 * element, or there is no room, reads answer -1, 0.0, nullptr or an empty list and writes do
 * nothing. Creators put new elements into the room's lists and answer the engine's ids.
 */
#include "game/foundation/CompatLayers.h"

#include <cstdio>

#include "runner/core/ValueOps.h"
#include "runner/room/Layer.h"
#include "runner/room/Room.h"

namespace foundation::layers {

namespace {

CRoom* TargetRoom() { return Layer_GetTargetRoom(); }

// Also reports the holding layer when asked; with no room both answers are null.
CLayerElement* FindElement(int32_t element, CLayer** layer = nullptr)
{
    CRoom* room = TargetRoom();
    CLayer* found = nullptr;
    CLayerElement* e = room != nullptr ? Layer_FindElementById(room, element, &found) : nullptr;
    if (layer != nullptr)
        *layer = found;
    return e;
}

}  // namespace

// For example 2.9 gives 2 and -2.9 gives -2.
int32_t ToInt(double x) { return Real_TruncToInt32(x); }

std::vector<int32_t> All()
{
    std::vector<int32_t> ids;
    const CRoomLayerSet* set = Layer_RoomSetIfAny(TargetRoom());
    // Follows the room's linked list of layers from its head; no set means no ids.
    for (const CLayer* layer = set != nullptr ? set->first : nullptr; layer != nullptr; layer = layer->next)
        ids.push_back(layer->id);
    return ids;
}

std::vector<int32_t> Elements(int32_t layer)
{
    std::vector<int32_t> ids;
    if (const CLayer* found = Find(layer))
        for (const CLayerElement* e = found->firstElement; e != nullptr; e = e->next)
            ids.push_back(e->id);
    return ids;
}

CLayer* Find(int32_t layer)
{
    CRoom* room = TargetRoom();
    return room != nullptr ? Layer_FindById(room, layer) : nullptr;
}

int32_t ElementType(int32_t element)
{
    const CLayerElement* e = FindElement(element);
    return e != nullptr ? int32_t(e->kind) : -1;
}

int32_t ElementLayer(int32_t element)
{
    CLayer* layer = nullptr;
    return FindElement(element, &layer) != nullptr && layer != nullptr ? layer->id : -1;
}

int32_t Create(double depth, const char* name)
{
    CLayer* layer = Layer_Create(TargetRoom(), ToInt(depth), name);
    if (layer == nullptr)
        return -1;
    if (name == nullptr) {
        char made[24];
        // For example id 26 becomes "_layer_1a"; the 24-byte buffer holds the prefix, up to eight
        // hex digits and the terminator.
        std::snprintf(made, sizeof made, "_layer_%x", unsigned(layer->id));
        Layer_SetName(layer, made);
    }
    return layer->id;
}

void Destroy(int32_t layer)
{
    // The lookup keeps unknown ids from reaching Layer_Destroy.
    if (Find(layer) != nullptr)
        Layer_Destroy(TargetRoom(), layer);
}

double Depth(int32_t layer)
{
    const CLayer* found = Find(layer);
    // An unknown layer reads as depth 0.
    return found != nullptr ? double(found->depth) : 0.0;
}

void SetDepth(int32_t layer, double depth)
{
    if (CLayer* found = Find(layer))
        Layer_SetDepth(TargetRoom(), found, ToInt(depth), false);
}

CLayerTileElement* Tile(int32_t element)
{
    CLayerElement* e = FindElement(element);
    // Any element that is not a tile answers nullptr, as does an unknown id.
    return e != nullptr && e->kind == LAYER_ELEMENT_TILE ? static_cast<CLayerTileElement*>(e) : nullptr;
}

int32_t TileCreate(int32_t layer, double x, double y, double sprite, double left, double top, double width,
                   double height)
{
    CLayer* found = Find(layer);
    if (found == nullptr)
        return -1;
    // The element is allocated first and then filled; every number passes through ToInt except the
    // position, which stays a float.
    auto* e = static_cast<CLayerTileElement*>(Layer_AllocElement(LAYER_ELEMENT_TILE));
    e->x = float(x);
    e->y = float(y);
    e->sprite = ToInt(sprite);
    e->left = ToInt(left);
    e->top = ToInt(top);
    e->width = ToInt(width);
    e->height = ToInt(height);
    e->visible = true;
    CRoom* room = TargetRoom();
    // The last argument is true only when the target room is also the current room.
    return Layer_AddElement(room, found, e, room == Room_GetCurrent());
}

void TileDestroy(int32_t element)
{
    CLayer* layer = nullptr;
    CLayerElement* e = FindElement(element, &layer);
    if (e == nullptr || layer == nullptr)
        return;
    CRoom* room = TargetRoom();
    Layer_RemoveElement(room, layer, e, false);
    // A layer made for instances of a depth goes when it empties.
    if (layer->dynamic && layer->firstElement == nullptr)
        Layer_Destroy(room, layer->id);
}

LayerBackground* Background(int32_t element)
{
    CLayerElement* e = FindElement(element);
    return e != nullptr && e->kind == LAYER_ELEMENT_BACKGROUND ? static_cast<CLayerBackgroundElement*>(e)->background
                                                               : nullptr;
}

int32_t BackgroundCreate(int32_t layer, double sprite)
{
    CLayer* found = Find(layer);
    if (found == nullptr)
        return -1;
    auto* e = static_cast<CLayerBackgroundElement*>(Layer_AllocElement(LAYER_ELEMENT_BACKGROUND));
    // Each new background element gets a background of its own.
    e->background = Layer_AllocBackground();
    e->background->spriteIndex = ToInt(sprite);
    CRoom* room = TargetRoom();
    return Layer_AddElement(room, found, e, room == Room_GetCurrent());
}

bool BackgroundExists(int32_t layer, int32_t element)
{
    CLayer* found = Find(layer);
    // The search covers only the named layer, so an element that lies on another layer answers
    // false.
    const CLayerElement* e = found != nullptr ? Layer_FindElementInLayer(found, element) : nullptr;
    return e != nullptr && e->kind == LAYER_ELEMENT_BACKGROUND;
}

}  // namespace foundation::layers
