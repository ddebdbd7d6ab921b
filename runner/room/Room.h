#pragma once
// A room, in two roles: the resource read from the data file (or made by
// `room_add` and `room_duplicate`) and kept in the room table, and the
// run-time copy that is current while the game plays in it. Both carry the
// same fields. The run-time copy owns its instances (an active list in depth
// order and an inactive list in order of deactivation), its legacy tiles,
// its layers and its physics world; the resource keeps the stored instance
// and tile records from which every entry builds them again.
//
// Instance and tile ids come from two global counters (`Room_SetLastInstanceId`,
// `Room_SetLastTileId`); a new instance or tile takes the counter plus 1.
// Main thread only.

#include <cstdint>

#include "runner/object/InstanceList.h"
#include "runner/object/RoomInstances.h"

class CCode;
class CInstance;
class CPhysicsWorld;
class VXObjectBase;
class IBuffer;
struct CRoomLayerSet;
struct CRoomStore;
struct WadChunk;

constexpr int ROOM_BACKGROUND_COUNT = 8;
constexpr int ROOM_VIEW_COUNT = 8;

struct RoomBackground {
    bool visible = false;
    bool foreground = false;
    int32_t index = -1;
    float x = 0.0f;
    float y = 0.0f;
    bool tileH = true;
    bool tileV = true;
    float hspeed = 0.0f;
    float vspeed = 0.0f;
    float xscale = 1.0f;
    float yscale = 1.0f;
    int32_t blend = 0xFFFFFF;
    float alpha = 1.0f;
};

struct RoomView {
    bool enabled = false;
    float viewX = 0.0f;
    float viewY = 0.0f;
    float viewW = 640.0f;
    float viewH = 480.0f;
    int32_t portX = 0;
    int32_t portY = 0;
    int32_t portW = 640;
    int32_t portH = 480;
    float angle = 0.0f;
    int32_t borderX = 32;
    int32_t borderY = 32;
    int32_t speedX = -1;
    int32_t speedY = -1;
    int32_t followObject = -1;
    int32_t surfaceId = -1;
    int32_t cameraId = -1;  // newer object model
};

// A legacy tile of a run-time room.
struct RoomTile {
    float x = 0.0f;
    float y = 0.0f;
    int32_t background = -1;
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
    float depth = 0.0f;
    int32_t id = 0;
    float xscale = 1.0f;
    float yscale = 1.0f;
    int32_t blend = 0xFFFFFF;  // low 24 bits
    float alpha = 1.0f;
    bool visible = true;
};

class CRoom : public CRoomInstances {
public:
    // Every field at its default (`Reset`), no stored record.
    CRoom();
    // `Free`.
    ~CRoom();
    CRoom(const CRoom&) = delete;
    CRoom& operator=(const CRoom&) = delete;

    // All fields back to their defaults; every instance is taken off its
    // layer and out of the id map and deleted; the creation list, the tiles
    // and the layers are freed; the collision tree is made again. The
    // stored record and the name are kept.
    void Reset();
    // The stored record becomes an owned, empty record (speed 30, no
    // instances, no tiles): the record of a room made by `room_add`.
    void CreateEmptyRecord();
    // Reads a room record of the data file (the record lies at file offset
    // `recordOffset` of the image being loaded). False, with the load error
    // set, when any offset, count or text of the record lies outside the
    // image.
    bool LoadFromData(uint32_t recordOffset, const WadChunk& chunk);
    // Copies another room: settings, views (with copies of their cameras),
    // physics world, layers and stored records; with `makeInstances` the
    // instances and tiles of the stored records are made; then copies of
    // the source's own instances. `source` may not be this room.
    void CopyFrom(const CRoom* source, bool resetFirst, bool makeInstances);
    // The clean-up events of the room's live instances (newer object
    // model), then everything the room holds is released.
    void Free();
    void SetName(const char* text);

    // Instances. No event runs here: the caller performs the creation
    // events.
    CInstance* CreateInstance(float x, float y, int32_t objectIndex);
    CInstance* CreateInstanceAtDepth(float x, float y, float depth, int32_t objectIndex);
    // Null when the room has no layer with the id.
    CInstance* CreateInstanceOnLayer(float x, float y, int32_t layerId, int32_t objectIndex);
    // The steps after construction for an existing instance: physics, the
    // active list, the id map, a layer, the collision tree.
    void AddInstance(CInstance* instance);
    void DeleteInstance(CInstance* instance);
    void UnlinkInstance(CInstance* instance);
    void DeleteInstances();
    void DeleteInactiveInstances();
    // Deletes the instances destroyed since the last pass.
    void RemoveDestroyedInstances();
    // Moves instances between the active and inactive lists after their
    // deactivation flags changed.
    void ApplyActivation();
    // The clean-up event on every persistent instance of the active list.
    void CleanUpPersistent();

    // Per step.
    void UpdateLayers();
    void ScrollBackgrounds();

    // Legacy tiles of a run-time room.
    int32_t AddTile(const RoomTile& tile);
    int32_t FindTile(int32_t id);
    int32_t FindTileAt(float depth, float x, float y) const;
    void DeleteTileAt(int32_t index);
    void DeleteTilesAt(float depth, float x, float y);
    void DeleteTileLayer(float depth);
    void ShowTileLayer(float depth);
    void HideTileLayer(float depth);
    void ShiftTileLayer(float depth, float dx, float dy);
    void SetTileDepth(float oldDepth, float newDepth);
    void SortTiles();

    // Stored records of a resource (the room editing built-ins).
    int32_t AddStoredInstance(int32_t x, int32_t y, int32_t objectIndex);
    int32_t AddStoredTile(int32_t background, int32_t left, int32_t top, int32_t width, int32_t height, int32_t x,
                          int32_t y, int32_t depth, float xscale, float yscale, uint32_t colour);
    void ClearStoredTiles();
    int32_t StoredInstanceCount() const;
    int32_t StoredTileCount() const;
    // The 48-byte entry, or null outside the list.
    const uint8_t* StoredInstance(int32_t index) const;
    const uint8_t* StoredTile(int32_t index) const;
    // The stored room record and the base its offsets are resolved against;
    // null without a record.
    const uint8_t* StoredRecord() const;
    const uint8_t* RecordBase() const;

    // The room's part of a saved game state. Reading is outside input: a
    // short or corrupt state answers false and leaves the room usable.
    bool Serialise(IBuffer* buffer);
    bool Deserialise(IBuffer* buffer, bool link);

    // Fields, in record order.
    int32_t lastTileFound = -1;
    char* caption = nullptr;  // owned copy or null
    int32_t width = 640;
    int32_t height = 480;
    int32_t colour = 0xC0C0C0;
    bool showColour = true;
    RoomBackground backgrounds[ROOM_BACKGROUND_COUNT];
    bool enableViews = false;
    bool viewsClearScreen = false;
    bool clearDisplay = false;
    RoomView views[ROOM_VIEW_COUNT];
    char* creationCodeText = nullptr;  // owned copy or null
    CCode* creationCode = nullptr;     // shared, never owned
    bool physics = false;
    int32_t gravityX = 0;
    int32_t gravityY = 0;
    float pixelsToMetres = 0.0f;
    int32_t* creationList = nullptr;  // memory-manager block of ids
    int32_t creationCount = 0;
    CRoomStore* store = nullptr;      // shared, reference-counted
    RoomTile* tiles = nullptr;        // memory-manager block, greatest depth first
    int32_t tileCount = 0;
    int32_t tileCapacity = 0;
    char* name = nullptr;             // owned copy or null
    bool ownsRecords = false;         // made by room_duplicate
    CRoomLayerSet* layers = nullptr;  // the layer manager's (Layer.h)

private:
    void ResetFields();
    void DeleteList(CInstanceList& list, bool pending);
    void FreeTiles();
    // Appends a copy of the tile as it is (its id kept); its index.
    int32_t AppendTile(const RoomTile& tile);
    void MakeStoredInstances();
    void MakeStoredTiles();
    void CopyInstancesOf(const CRoom* source);
};

// The instance and tile id counters: the last ids handed out.
void Room_SetLastInstanceId(int32_t id);
void Room_SetLastTileId(int32_t id);
int32_t Room_LastInstanceId();
int32_t Room_LastTileId();
// Raises a counter by one and answers the new id.
int32_t Room_NextInstanceId();
int32_t Room_NextTileId();

// The room that is current while the game plays (a run-time copy), or null.
CRoom* Room_GetCurrent();
void Room_SetCurrent(CRoom* room);

// The collector's instance roots: every instance of the current room's
// active and deactivated lists, then the instance that layer scripts run
// with, when there is one. `visit` gets each as its script object.
void Room_VisitInstances(void (*visit)(VXObjectBase* object, void* context), void* context);
// A room's active instances and its physics world; null for a null room
// (and the world null for a room without physics).
CInstanceList* Room_ActiveList(CRoom* room);
CPhysicsWorld* Room_PhysicsWorld(CRoom* room);
