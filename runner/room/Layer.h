#pragma once
// The layers of a room (newer object model) and the elements on them.
//
// A room owns an ordered set of layers (`CRoomLayerSet`, reached through
// `CRoom::layers`): one list in ascending depth order (layers of equal depth
// keep their insertion order unless `Layer_SetDepth` says otherwise) and
// three id indexes: layers by id, elements by id, instance elements by
// instance id. A layer owns the elements on its list; a background element
// owns its `LayerBackground`; a tilemap element owns its cells unless they
// lie in the data-file image. Names are owned by their layer unless they lie
// in the data-file image; elements only borrow names.
//
// Within a layer's element list the elements of active bound instances come
// first, then every other element, then the elements of deactivated
// instances; the per-step update relies on that order.
//
// Layers and elements come from per-kind pools and go back to them; element
// ids come from one counter that is never reset; run-time layer ids never
// repeat a loaded id or each other within one run. Main thread only.

#include <cstdint>

#include "runner/room/LayerIdHash.h"

class CInstance;
class CRoom;
class IBuffer;
struct CLayer;

enum LayerElementKind : uint32_t {
    LAYER_ELEMENT_UNDEFINED = 0,
    LAYER_ELEMENT_BACKGROUND = 1,
    LAYER_ELEMENT_INSTANCE = 2,
    LAYER_ELEMENT_OLDTILEMAP = 3,  // reserved: never created
    LAYER_ELEMENT_SPRITE = 4,
    LAYER_ELEMENT_TILEMAP = 5,
    LAYER_ELEMENT_PARTICLESYSTEM = 6,
    LAYER_ELEMENT_TILE = 7,
};

// The header every element kind begins with.
struct CLayerElement {
    uint32_t kind = LAYER_ELEMENT_UNDEFINED;
    int32_t id = -1;
    bool live = false;            // started in a running room
    const char* name = nullptr;   // borrowed
    CLayer* layer = nullptr;
    CLayerElement* next = nullptr;
    CLayerElement* prev = nullptr;
};

struct LayerBackground {
    bool visible = true;
    bool foreground = false;
    int32_t spriteIndex = -1;
    bool htiled = false;
    bool vtiled = false;
    float xscale = 1.0f;
    float yscale = 1.0f;
    bool stretch = false;
    int32_t blend = static_cast<int32_t>(0xFFFFFFFF);  // 0xBBGGRR
    float alpha = 1.0f;
    float imageIndex = 0.0f;
    float imageSpeed = 1.0f;
    int32_t speedType = 0;  // 1 frames per step, else frames per second
};

struct CLayerBackgroundElement : CLayerElement {
    LayerBackground* background = nullptr;  // owned
};

struct CLayerInstanceElement : CLayerElement {
    int32_t instanceId = -1;
    CInstance* instance = nullptr;  // bound only while the room runs
};

// Kind 3 is reserved in the numbering; nothing makes one.
struct CLayerOldTilemapElement : CLayerElement {
};

struct CLayerSpriteElement : CLayerElement {
    int32_t sprite = -1;
    float imageIndex = 0.0f;
    float imageSpeed = 1.0f;
    int32_t speedType = 0;
    float xscale = 1.0f;
    float yscale = 1.0f;
    float angle = 0.0f;
    uint32_t blend = 0xFFFFFFFF;
    float alpha = 1.0f;
    float x = 0.0f;
    float y = 0.0f;
};

struct CLayerTilemapElement : CLayerElement {
    int32_t tileset = -1;
    float x = 0.0f;
    float y = 0.0f;
    int32_t width = 0;
    int32_t height = 0;
    float frame = 0.0f;
    uint32_t* cells = nullptr;  // width x height words, row-major
    uint32_t mask = 0x7FFFFFFF;
};

struct CLayerParticleElement : CLayerElement {
    int32_t systemIndex = -1;
};

struct CLayerTileElement : CLayerElement {
    bool visible = true;
    int32_t sprite = -1;
    float x = 0.0f;
    float y = 0.0f;
    int32_t width = 0;
    int32_t height = 0;
    float xscale = 1.0f;
    float yscale = 1.0f;
    uint32_t reserved = 0;
    uint32_t blend = 0xFFFFFFFF;
    float alpha = 1.0f;
    int32_t left = 0;
    int32_t top = 0;
};

struct CLayer {
    int32_t id = -1;
    int32_t depth = 0;
    float x = 0.0f;
    float y = 0.0f;
    float hspeed = 0.0f;
    float vspeed = 0.0f;
    bool visible = true;
    bool destroying = false;
    bool dynamic = false;
    const char* name = nullptr;  // owned unless it lies in the data-file image
    int32_t beginScript = -1;
    int32_t endScript = -1;
    int32_t shader = -1;
    CLayerElement* firstElement = nullptr;
    CLayerElement* lastElement = nullptr;
    int32_t elementCount = 0;
    CLayer* next = nullptr;
    CLayer* prev = nullptr;
};

// The layer state of one room.
struct CRoomLayerSet {
    CLayer* first = nullptr;
    CLayer* last = nullptr;
    int32_t count = 0;
    LayerIdHash layerIndex{128};
    LayerIdHash elementIndex{128};
    LayerIdHash instanceIndex{128};
    CLayerElement* lastFound = nullptr;
};

// ---- process-wide state ---------------------------------------------------------

extern int32_t Layer_ElementIdCounter;    // the next element id
extern int32_t Layer_LargestLoadedId;     // largest layer id read from any room
extern int32_t Layer_LastRuntimeId;       // last layer id handed out at run time
extern int32_t Layer_TargetRoom;          // room index the layer built-ins act on; -1 none
extern bool Layer_DrawDepthForced;
extern float Layer_ForcedDrawDepth;
extern CInstance* Layer_ScriptInstance;   // self of layer scripts; null when none
extern uint32_t TilemapGlobalMask;

// The room's layer set, made (empty, indexes of 128 slots) when missing;
// null for a null room.
CRoomLayerSet* Layer_RoomSet(CRoom* room);
// The set when the room has one, else null (never makes one).
CRoomLayerSet* Layer_RoomSetIfAny(const CRoom* room);

// ---- layers ---------------------------------------------------------------------

CLayer* Layer_Create(CRoom* room, int32_t depth, const char* name);
CLayer* Layer_CreateDynamic(CRoom* room, int32_t depth);
void Layer_InsertSorted(CRoom* room, CLayer* layer);
CLayer* Layer_FindById(CRoom* room, int32_t layerId);
// Ignoring case; layers without a name never match.
CLayer* Layer_FindByName(CRoom* room, const char* name);
CLayer* Layer_FindAtDepth(CRoom* room, int32_t depth, bool dynamicOnly);
// The room resource at the target room index when there is one, else the
// current room.
CRoom* Layer_GetTargetRoom();
// Destroys the layer and everything on it; its instances are destroyed with
// their destroy events. A second destroy of a layer being destroyed does
// nothing.
void Layer_Destroy(CRoom* room, int32_t layerId);
void Layer_SetName(CLayer* layer, const char* name);
// Takes the layer off the room's list and out of the layer index (its
// elements stay with it).
void Layer_UnlinkLayer(CRoom* room, CLayer* layer);
// The id a new run-time layer takes (and records as the last one).
int32_t Layer_NextRuntimeId();

// ---- elements -------------------------------------------------------------------

// The element id, -1 for a null argument.
int32_t Layer_AddElement(CRoom* room, CLayer* layer, CLayerElement* element, bool start);
int32_t Layer_AddElementAtDepth(CRoom* room, int32_t depth, CLayerElement* element, bool start, bool dynamicOnly);
void Layer_LinkElement(CRoom* room, CLayer* layer, CLayerElement* element, bool atEnd);
// Unlinks the element from its layer's list only (no index is touched).
void Layer_UnlinkElement(CLayer* layer, CLayerElement* element);
CLayerElement* Layer_FindElementById(CRoom* room, int32_t elementId, CLayer** outLayer);
CLayerElement* Layer_FindElementInLayer(CLayer* layer, int32_t elementId);
CLayerElement* Layer_FindElementByName(CLayer* layer, const char* name);
int32_t Layer_GetInstanceLayerId(CRoom* room, int32_t instanceId);
void Layer_RemoveElement(CRoom* room, CLayer* layer, CLayerElement* element, bool destroyInstance);
void Layer_RemoveElementById(CRoom* room, int32_t elementId, bool destroy);
void Layer_MoveElement(CRoom* room, CLayerElement* element, CLayer* target);

// ---- pools ----------------------------------------------------------------------

// Fills the pools (once per run), deletes a leftover layer script instance
// and sets the global tile mask back to 0x7FFFFFFF.
void Layer_InitPools();
bool Layer_PoolsReady();
// Records from the pools, at their initial values.
CLayer* Layer_AllocLayer();
CLayerElement* Layer_AllocElement(uint32_t kind);  // null for a kind outside 1-7
CLayerParticleElement* Layer_AllocParticleElement();
LayerBackground* Layer_AllocBackground();
// Back to their pools, reset (a layer's owned name is freed; an element's
// owned records are freed by `Layer_RemoveElement`, not here).
void Layer_FreeLayer(CLayer* layer);
void Layer_FreeElement(CLayerElement* element);
// Releases every pooled record (program exit).
void Layer_FreePools();
// Makes the layer script instance when there is none.
void Layer_EnsureScriptInstance();
void Layer_DeleteScriptInstance();

// ---- the room's layer set (loading, copies, room start and end) --------------------

// Reads the layer list at file offset `listOffset` of the image [image,
// image + imageSize) into the room (a room resource). Every offset, count
// and text is checked against the image; a damaged list records a load
// error naming the room (`Wad_Fail`) and answers false, leaving the room
// with the layers read before the fault. Offset 0: no layers.
bool Layer_LoadFromData(CRoom* room, const uint8_t* image, uint32_t imageSize, uint32_t listOffset);
// Replaces the destination's layers by copies with the same layer and
// element ids; instance elements are copied unbound.
void Layer_CopyRoomLayers(CRoom* destination, const CRoom* source);
// Room start (newer object model): starts every element, places every
// instance of the id map, moves deactivated instances to the layer ends.
int32_t Layer_BindRoom(CRoom* room);
void Layer_StartElement(CRoom* room, CLayer* layer, CLayerElement* element);
void Layer_BindInstanceElement(CRoom* room, CLayer* layer, CLayerInstanceElement* element);
void Layer_StopElement(CLayerElement* element);
// Room end: stops every element, then deletes the layer script instance.
void Layer_UnbindRoom(CRoom* room);
// Removes every element (no instance destroyed) and layer and frees the
// index slot arrays.
void Layer_FreeRoomLayers(CRoom* room);
// Room reset: frees the room's layers and drops its layer set.
void Layer_ResetRoom(CRoom* room);
// The saved game state: a count, then one block per layer. Reading is
// outside input: counts and sizes are bounded by what the buffer holds,
// and a short or damaged block answers false.
bool Layer_WriteRoomLayers(CRoom* room, IBuffer* buffer);
bool Layer_ReadRoomLayers(CRoom* room, IBuffer* buffer);
bool Layer_WriteToBuffer(CLayer* layer, IBuffer* buffer);
// One layer block; with a null room the block is read and dropped.
bool Layer_ReadFromBuffer(CRoom* room, IBuffer* buffer);

// ---- instances on layers -----------------------------------------------------------

void Layer_PlaceInstance(CRoom* room, CInstance* instance);
// An instance of a stored room (a copy into the table): onto the layer
// that the room's layer records give for its id. An instance that no
// record lists stays off every layer: room start places it by depth.
void Layer_PlaceStoredInstance(CRoom* room, CInstance* instance);
void Layer_AddInstance(CRoom* room, CLayer* layer, CInstance* instance);
// Onto the layer with the id; false when the room has none.
bool Layer_AddInstanceById(CRoom* room, int32_t layerId, CInstance* instance);
// The depth of the layer with the id; false when the room has none.
bool Layer_GetDepthById(CRoom* room, int32_t layerId, float* depth);
void Layer_RemoveInstance(CRoom* room, CInstance* instance);
void Layer_RemoveInstanceFromLayer(CRoom* room, CLayer* layer, CInstance* instance);
void Layer_RemoveInstanceElement(CRoom* room, CLayer* layer, int32_t instanceId);
void Layer_SortDeactivated(CLayer* layer);
void Layer_ReorderInstanceElement(CRoom* room, CInstance* instance);
// instance_deactivate_layer / instance_activate_layer: (de)activates the
// layer's instances from the proper end and queues each one on the step's
// activation list; the elements move later, in the step's activation pass.
void Layer_DeactivateInstances(CLayer* layer);
void Layer_ActivateInstances(CLayer* layer);

// ---- depth order and the per-step update ----------------------------------------------

// The queue of instance depth changes is a pending list (object/PendingLists.h).
void Layer_ApplyDepthChange(CRoom* room, CInstance* instance);
// Every queued change on the room, then an empty queue.
void Layer_ApplyDepthChanges(CRoom* room);
int32_t Layer_SetDepth(CRoom* room, CLayer* layer, int32_t depth, bool merge);
// The per-step update: scroll every layer, animate its backgrounds, sprites
// and tilemaps at `rate` frames per second.
void Layer_UpdateRoom(CRoom* room, double rate);
