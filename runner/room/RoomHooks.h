#pragma once
// What rooms need of the layer manager, the camera manager, the physics
// worlds, the asset tables and the game speed, as one table of calls.
// Each of those subsystems stores its own functions into `RoomHooks` when it
// starts; until then every entry answers as an engine without it: a room
// has no layers and its views no cameras, no physics world is made and the
// game speed is the room's own.
// Main thread only.

#include <cstdint>

class CInstance;
class CPhysicsWorld;
class CRoom;
class IBuffer;
struct RoomView;

struct RoomHookTable {
    // Layers (newer object model). `Layers_Reset` empties the room's layer
    // set and its id indexes; `Layers_Load` reads the room record's layer
    // list (offsets resolved against `recordBase`); `Layers_Copy` gives a
    // room copies of another room's layers with the same ids.
    void (*Layers_Reset)(CRoom* room);
    bool (*Layers_Load)(CRoom* room, const uint8_t* recordBase, uint32_t listOffset);
    void (*Layers_Copy)(CRoom* room, const CRoom* source);
    // Puts an instance on a layer of its depth; on the layer that the
    // room's layer records give for its id; on the layer with the id
    // (false when there is none); takes it off its layer.
    void (*Layer_PlaceInstance)(CRoom* room, CInstance* instance);
    void (*Layer_PlaceStoredInstance)(CRoom* room, CInstance* instance);
    bool (*Layer_AddInstance)(CRoom* room, int32_t layerId, CInstance* instance);
    void (*Layer_RemoveInstance)(CRoom* room, CInstance* instance);
    // Registers an instance again on its layer after (de)activation.
    void (*Layer_ReregisterInstance)(CRoom* room, CInstance* instance);
    // The depth of the layer with the id; false when the room has none.
    bool (*Layer_GetDepth)(CRoom* room, int32_t layerId, float* depth);
    // The per-step layer update with the game-speed rate.
    void (*Layers_Update)(CRoom* room, double rate);
    // The layers of a saved game state: the count, then every layer.
    bool (*Layers_Write)(CRoom* room, IBuffer* buffer);
    bool (*Layers_Read)(CRoom* room, IBuffer* buffer);

    // Backgrounds (the asset table): the size of an existing background.
    bool (*Background_GetSize)(int32_t index, int32_t* width, int32_t* height);

    // Cameras (newer object model): a camera made from a view entry, a copy
    // of a camera (-1 for none), and, after the rooms are loaded, the first
    // free camera index moved past every camera made so far.
    int32_t (*Camera_CreateForView)(const RoomView* view);
    int32_t (*Camera_Copy)(int32_t cameraId);
    void (*Camera_SettleFirstFree)();

    // Physics worlds.
    CPhysicsWorld* (*PhysicsWorld_Create)(float pixelsToMetres, int32_t updateSpeed);
    CPhysicsWorld* (*PhysicsWorld_Copy)(const CPhysicsWorld* source);
    void (*PhysicsWorld_SetGravity)(CPhysicsWorld* world, float x, float y);
    void (*PhysicsWorld_Delete)(CPhysicsWorld* world);

    // The room drawer: the GUI size settings back to their start values
    // (before a data file's rooms are loaded).
    void (*Gui_ResetSize)();

    // The main loop: takes an instance out of the step's depth list.
    void (*DepthList_Remove)(CInstance* instance);
    // Instance destruction: the number of instances destroyed since the
    // last call, which starts the count again from 0. Null: every active
    // instance is checked for the destroyed flag.
    int32_t (*Instance_TakeDestroyedCount)();
    // The game-speed rate in frames per second.
    double (*GameSpeed_GetFPS)();
};

extern RoomHookTable RoomHooks;

// Every entry back to its "not present" answer (tests).
void RoomHooks_Reset();
