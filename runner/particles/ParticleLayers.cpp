#include "runner/particles/ParticleLayers.h"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "runner/data/GameHeader.h"
#include "runner/particles/ParticleSystem.h"
#include "runner/room/Layer.h"
#include "runner/room/Room.h"

namespace {

// Per system slot, the name of the layer it left at the last room end.
std::vector<std::optional<std::string>> g_savedNames;

// A system's depth as a layer depth: truncated toward zero, held within
// 32 bits (NaN as 0).
int32_t LayerDepthOf(float depth)
{
    if (std::isnan(depth))
        return 0;
    if (depth >= 2147483520.0f)
        return INT32_MAX;
    if (depth <= -2147483648.0f)
        return INT32_MIN;
    return int32_t(depth);
}

CLayerParticleElement* NewElement(int32_t system)
{
    CLayerParticleElement* element = Layer_AllocParticleElement();
    element->systemIndex = system;
    return element;
}

// Adds the element to the room's layer at `depth`, on a run-time layer
// made when there is none; the element's id, or -1 (the element freed).
int32_t AddAtDepth(CRoom* room, int32_t depth, CLayerParticleElement* element)
{
    int32_t id = Layer_AddElementAtDepth(room, depth, element, true, false);
    if (id == -1)
        id = Layer_AddElementAtDepth(room, depth, element, true, true);
    if (id == -1)
        Layer_FreeElement(element);
    return id;
}

// The name a system remembers of the layer it leaves: only a named layer
// of the room's own design.
std::optional<std::string> NameToKeep(const CLayer* layer)
{
    if (layer == nullptr || layer->dynamic || layer->name == nullptr || layer->name[0] == '\0')
        return std::nullopt;
    return std::string(layer->name);
}

}  // namespace

bool ParticleLayer_PlaceNew(int32_t layerId, ParticleLayerPlacement* placement)
{
    CRoom* current = Room_GetCurrent();
    CRoom* target = current;
    CLayer* layer = nullptr;
    if (layerId != -1) {
        target = Layer_GetTargetRoom();
        layer = target != nullptr ? Layer_FindById(target, layerId) : nullptr;
        if (layer == nullptr)
            return false;
    }
    CLayerParticleElement* element = Layer_AllocParticleElement();
    if (layer != nullptr && target == current) {
        placement->elementId = Layer_AddElement(current, layer, element, true);
        if (placement->elementId == -1) {
            Layer_FreeElement(element);
            return false;
        }
    } else {
        placement->elementId = AddAtDepth(current, 0, element);
        if (placement->elementId == -1)
            return true;  // no room yet: the system joins a layer at room start
    }
    placement->element = element;
    placement->layer = element->layer;
    return true;
}

void ParticleLayer_Remove(CParticleSystem& system)
{
    if (system.layerElement == -1)
        return;
    Layer_RemoveElementById(Room_GetCurrent(), system.layerElement, true);
    system.layerElement = -1;
}

void ParticleSystem_MoveToDepthLayer(int32_t system)
{
    CParticleSystem* s = ParticleSystem_Get(system);
    if (s == nullptr || !Game_NewObjectModel())
        return;
    ParticleLayer_Remove(*s);
    s->layerElement = AddAtDepth(Room_GetCurrent(), LayerDepthOf(s->depth), NewElement(system));
}

void ParticleSystem_SetLayer(int32_t system, int32_t layerId)
{
    CParticleSystem* s = ParticleSystem_Get(system);
    if (s == nullptr || !Game_NewObjectModel())
        return;
    CRoom* current = Room_GetCurrent();
    if (s->layerElement != -1)
        Layer_RemoveElementById(current, s->layerElement, true);
    CLayerParticleElement* element = NewElement(system);
    CRoom* target = Layer_GetTargetRoom();
    CLayer* layer = target != nullptr ? Layer_FindById(target, layerId) : nullptr;
    if (layer != nullptr && target == current) {
        s->layerElement = Layer_AddElement(current, layer, element, true);
        s->depth = float(layer->depth);
        if (s->layerElement == -1)
            Layer_FreeElement(element);
        return;
    }
    // The layer is not in the current room: a system that had an element
    // keeps its (now stale) id and is on no layer until its depth is set
    // or the room changes; one without goes to the layer at its depth.
    if (s->layerElement == -1)
        s->layerElement = AddAtDepth(current, LayerDepthOf(s->depth), element);
    else
        Layer_FreeElement(element);
}

int32_t ParticleSystem_GetLayer(int32_t system)
{
    const CParticleSystem* s = ParticleSystem_Get(system);
    if (s == nullptr || s->layerElement == -1)
        return -1;
    CLayer* layer = nullptr;
    if (Layer_FindElementById(Room_GetCurrent(), s->layerElement, &layer) == nullptr || layer == nullptr)
        return -1;
    return layer->id;
}

void ParticleSystem_DetachFromRoomLayers()
{
    if (!Game_NewObjectModel())
        return;
    CRoom* room = Room_GetCurrent();
    g_savedNames.assign(size_t(ParticleSystem_TableLength()), std::nullopt);
    for (int32_t i = 0; i < ParticleSystem_TableLength(); ++i) {
        CParticleSystem* s = ParticleSystem_Get(i);
        if (s == nullptr)
            continue;
        std::optional<std::string> name;
        if (s->layerElement != -1) {
            CLayer* layer = nullptr;
            if (Layer_FindElementById(room, s->layerElement, &layer) != nullptr)
                name = NameToKeep(layer);
            ParticleLayer_Remove(*s);
        }
        if (s->destroyAtRoomEnd)
            ParticleSystem_Destroy(i);
        else
            g_savedNames[size_t(i)] = std::move(name);
    }
}

void ParticleSystem_AttachToRoomLayers()
{
    if (!Game_NewObjectModel())
        return;
    CRoom* room = Room_GetCurrent();
    if (g_savedNames.size() < size_t(ParticleSystem_TableLength()))
        g_savedNames.resize(size_t(ParticleSystem_TableLength()));
    for (int32_t i = 0; i < ParticleSystem_TableLength(); ++i) {
        CParticleSystem* s = ParticleSystem_Get(i);
        if (s == nullptr || s->layerElement != -1)
            continue;
        const int32_t depth = LayerDepthOf(s->depth);
        CLayer* layer = nullptr;
        if (const auto& name = g_savedNames[size_t(i)]) {
            layer = Layer_FindByName(room, name->c_str());
            if (layer == nullptr)
                layer = Layer_Create(room, depth, name->c_str());
        }
        CLayerParticleElement* element = NewElement(i);
        if (layer != nullptr)
            s->layerElement = Layer_AddElement(room, layer, element, true);
        if (s->layerElement == -1)
            s->layerElement = AddAtDepth(room, depth, element);
    }
    g_savedNames.clear();
}

void ParticleLayer_ForgetNames() { std::vector<std::optional<std::string>>().swap(g_savedNames); }
