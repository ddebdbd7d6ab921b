#include "runner/room/LayerHooks.h"

#include "runner/data/WadImage.h"
#include "runner/object/Instance.h"
#include "runner/object/InstanceHooks.h"
#include "runner/room/Layer.h"
#include "runner/room/Room.h"
#include "runner/room/RoomHooks.h"

LayerHookTable LayerHooks{};

void LayerHooks_Reset()
{
    LayerHooks = LayerHookTable{};
}

namespace {

void ResetRoomLayers(CRoom* room)
{
    if (room == nullptr || room->layers == nullptr)
        return;
    Layer_FreeRoomLayers(room);
    delete room->layers;
    room->layers = nullptr;
}

bool LoadRoomLayers(CRoom* room, const uint8_t* recordBase, uint32_t listOffset)
{
    // Layer records only ever come from the loaded data-file image: their
    // names and cells are used in place there.
    if (recordBase != Wad_Image)
        return listOffset == 0;
    return Layer_LoadFromData(room, Wad_Image, Wad_Length, listOffset);
}

// An instance that no layer record lists stays off every layer here: room
// start places it by depth (`Layer_BindRoom`), and a room copied into the
// table makes no dynamic layer for it.
void PlaceStoredInstance(CRoom* room, CInstance* instance)
{
    CLayer* layer = Layer_FindById(room, Layer_GetInstanceLayerId(room, instance->id));
    if (layer != nullptr)
        Layer_AddInstance(room, layer, instance);
}

bool AddInstanceById(CRoom* room, int32_t layerId, CInstance* instance)
{
    CLayer* layer = Layer_FindById(room, layerId);
    if (layer == nullptr)
        return false;
    Layer_AddInstance(room, layer, instance);
    return true;
}

bool LayerDepth(CRoom* room, int32_t layerId, float* depth)
{
    CLayer* layer = Layer_FindById(room, layerId);
    if (layer == nullptr)
        return false;
    *depth = static_cast<float>(layer->depth);
    return true;
}

void QueueDepthChange(CInstance* instance)
{
    Layer_QueueDepthChange(instance);
}

}  // namespace

void Layer_InstallHooks()
{
    RoomHooks.Layers_Reset = ResetRoomLayers;
    RoomHooks.Layers_Load = LoadRoomLayers;
    RoomHooks.Layers_Copy = Layer_CopyRoomLayers;
    RoomHooks.Layer_PlaceInstance = Layer_PlaceInstance;
    RoomHooks.Layer_PlaceStoredInstance = PlaceStoredInstance;
    RoomHooks.Layer_AddInstance = AddInstanceById;
    RoomHooks.Layer_RemoveInstance = Layer_RemoveInstance;
    RoomHooks.Layer_ReregisterInstance = Layer_ReorderInstanceElement;
    RoomHooks.Layer_GetDepth = LayerDepth;
    RoomHooks.Layers_Update = Layer_UpdateRoom;
    RoomHooks.Layers_Write = Layer_WriteRoomLayers;
    RoomHooks.Layers_Read = Layer_ReadRoomLayers;
    RoomHooks.DepthList_Remove = Layer_DepthQueueRemove;
    InstanceHooks.Layer_QueueDepthChange = QueueDepthChange;
}
