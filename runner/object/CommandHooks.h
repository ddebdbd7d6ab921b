#pragma once
// What the command layer needs of the subsystems that own rooms, layers,
// the room order, the main loop's room-change state, the game-end code,
// sprites, the screen, the debugger link and the save area, as one table of
// calls. Each of those subsystems stores its own functions into
// `CommandHooks` when it starts; until then every entry answers as an
// engine in which that subsystem is not present: no room exists (so no
// instance can be made), no layer, no sprite, no game-end code, no
// debugger, no screen to grab and no save area to write into.
// The current room and its active list come through `InstanceHooks`, the
// room size through `DispatchHooks`. Main thread only.

#include <cstdint>

class CInstance;

struct CommandHookTable {
    // Instances made in the current room with the next id, put on its active
    // list, the id map, a layer and the collision tree; no event runs. Null
    // without a current room (and, on a layer, when the room has no layer
    // with the id).
    CInstance* (*Room_CreateInstance)(float x, float y, int32_t objectIndex);
    CInstance* (*Room_CreateInstanceAtDepth)(float x, float y, float depth, int32_t objectIndex);
    CInstance* (*Room_CreateInstanceOnLayer)(float x, float y, int32_t layerId, int32_t objectIndex);

    // Layers of the current room: whether a layer has the id; the id of the
    // first layer whose name matches ignoring case, -1 when none.
    bool (*Layer_Exists)(int32_t layerId);
    int32_t (*Layer_FindByName)(const char* name);

    // The room table and the room order: next and previous answer -1 when
    // there is none.
    bool (*Room_Exists)(int32_t index);
    int32_t (*Room_First)();
    int32_t (*Room_Last)();
    int32_t (*Room_Next)(int32_t index);
    int32_t (*Room_Previous)(int32_t index);

    // The main loop's room-change state: the current room index, and the
    // pending-persistence flag that every room change clears. The pending
    // room code itself goes through `EngineHooks.Run_SetRoomChangeCode`.
    int32_t (*Run_CurrentRoomIndex)();
    void (*Run_ClearPendingPersistence)();

    // The game-end code list of the data file: its count (-1 once it has
    // run) and the code index of entry i; `GameEnd_MarkRun` sets the count
    // to -1.
    int32_t (*GameEnd_Count)();
    int32_t (*GameEnd_CodeIndex)(int32_t i);
    void (*GameEnd_MarkRun)();

    // The game header's debug byte is set (a debug build of the game).
    bool (*Game_DebugBuild)();
    // Debugger link: breakpoints are suspended; a queued event message.
    bool (*Debug_BreakpointsSuspended)();
    void (*Debug_AddEventMessage)(int32_t kind, const char* text);

    // Sprites: the frame size of an existing sprite; false when none.
    bool (*Sprite_GetSize)(int32_t sprite, int32_t* width, int32_t* height);

    // The picture of the current frame as 4-byte pixels, blue first, in a
    // new memory-manager block the caller frees, with its size; null when
    // there is nothing to grab.
    uint8_t* (*Graphics_GrabScreen)(int32_t* width, int32_t* height);
    // Writes RGBA pixels as a PNG file at the save-area form of the name.
    bool (*Image_WritePNG)(const char* name, const uint8_t* pixels, int32_t width, int32_t height);

    // The save area: the full path for writing `name` inside it, with the
    // folders the path needs made; false when the name may not be written
    // there. The read path: the full path of a name for reading.
    bool (*Save_ResolvePath)(const char* name, char* outPath, uint32_t outSize);
    bool (*Read_ResolvePath)(const char* name, char* outPath, uint32_t outSize);
};

extern CommandHookTable CommandHooks;

// Puts every entry back to its "not present" answer (tests).
void CommandHooks_Reset();
