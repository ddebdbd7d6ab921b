/*
 * Keeps one live room copy per room index in g_runtimeRooms. A copy is built from the room
 * resource on first entry and is either set aside (persistent rooms) or freed when the room ends.
 * Room_End moves each live persistent instance into g_carried as a copy, and the next StartRoom
 * delivers those copies to the new room. Creation events and creation code run only for a newly
 * built room. SwitchRoom pairs Room_End with StartRoom.
 */
#include "runner/run/RoomSwitch.h"

#include <cstring>
#include <string>
#include <vector>

#include "runner/core/Code.h"
#include "runner/core/Console.h"
#include "runner/object/GarbageCollector.h"
#include "runner/core/MemoryManager.h"
#include "runner/core/NoDestructor.h"
#include "runner/core/Random.h"
#include "runner/core/Value.h"
#include "runner/data/DataFile.h"
#include "runner/data/GameHeader.h"
#include "runner/graphics/DrawState.h"
#include "runner/graphics/RenderState.h"
#include "runner/run/RoomDraw.h"
#include "runner/data/Text.h"
#include "runner/net/Extensions.h"
#include "runner/core/DebuggerEvents.h"
#include "runner/object/Collision.h"
#include "runner/object/EventDispatch.h"
#include "runner/object/EventTable.h"
#include "runner/object/Instance.h"
#include "runner/object/InstanceList.h"
#include "runner/object/Object.h"
#include "runner/particles/Particles.h"
#include "runner/physics/PhysicsWorld.h"
#include "runner/room/Camera.h"
#include "runner/room/CameraManager.h"
#include "runner/room/Layer.h"
#include "runner/room/Room.h"
#include "runner/room/RoomTable.h"
#include "runner/run/CommandLine.h"
#include "runner/run/Frame.h"
#include "runner/core/GameSpeed.h"
#include "runner/run/GameWindow.h"
#include "runner/run/InputState.h"
#include "runner/core/MainState.h"
#include "runner/run/Options.h"
#include "runner/object/Profiler.h"
#include "runner/run/VirtualKeys.h"
#include "runner/run/Step.h"
#include "runner/sound/Sound.h"

namespace {

// A persistent instance on its way to the next room, with the name of the
// layer it was on (empty: a dynamic layer or none).
struct CarriedInstance {
    CInstance* copy;
    std::string layerName;
};

// Emptied by Run_FreeRooms in the shut-down, never at exit: a carried
// instance and a room free into the instance and layer tables.
NoDestructor<std::vector<CRoom*>> g_runtimeRoomStorage;
NoDestructor<std::vector<CarriedInstance>> g_carriedStorage;
std::vector<CRoom*>& g_runtimeRooms = *g_runtimeRoomStorage;
std::vector<CarriedInstance>& g_carried = *g_carriedStorage;

bool NewObjectModel() { return Game_NewObjectModel(); }
// A header bit that, when set, skips the profiler start and the room-switch debug message.
bool QuietHeader() { return (GameHeader.debugByte & 0x2) != 0; }

void DeleteCarried()
{
    for (CarriedInstance& entry : g_carried)
        delete entry.copy;
    g_carried.clear();
}

void RunCode(CInstance* self, CCode* code)
{
    if (code == nullptr)
        return;
    RValue result;
    Code_Execute(nullptr, self, self, code, &result, 0);
}

// A kept persistent room comes back: its instances return to their
// objects, the id map and the collision tree.
void ReturnKeptInstances(CRoom* room)
{
    // The counterpart of SetAsideKeptRoom. Each instance on the active list rejoins its object,
    // the id hash and collision, and the tree is rebuilt once after all of them are added.
    for (CInstance* i = room->active.first; i != nullptr; i = i->next) {
        if (i->object != nullptr)
            i->object->AddInstance(i);
        InstanceIdHash.Insert(i->id, i);
        Collision_AddInstance(i);
    }
    Collision_RebuildTree(false);
}

CLayer* ArrivalLayer(CRoom* room, const CarriedInstance& entry)
{
    // Layer names are used only under the new object model. A named layer missing from the new
    // room is created at the instance's depth.
    if (entry.layerName.empty() || !NewObjectModel())
        return nullptr;
    CLayer* layer = Layer_FindByName(room, entry.layerName.c_str());
    if (layer == nullptr)
        layer = Layer_Create(room, int32_t(entry.copy->depth), entry.layerName.c_str());
    return layer;
}

void PlaceArrival(CRoom* room, CInstance* instance, CLayer* layer)
{
    // Under the legacy model, only layerId is set. Otherwise the instance is placed on its layer
    // and takes that layer's depth.
    instance->layerId = layer != nullptr ? layer->id : -1;
    if (!NewObjectModel())
        return;
    Layer_PlaceInstance(room, instance);
    if (layer != nullptr)
        instance->depth = float(layer->depth);
}

// The carried instances arrive: an instance the room kept under the same
// id takes the carried state, any other becomes a new instance.
void ArriveCarried(CRoom* room)
{
    for (CarriedInstance& entry : g_carried) {
        CInstance* copy = entry.copy;
        CLayer* layer = ArrivalLayer(room, entry);
        CInstance* target = nullptr;
        for (CInstance* i = room->active.first; i != nullptr; i = i->next)
            if (i->id == copy->id) {
                target = i;
                break;
            }
        if (target != nullptr) {
            // Under the new model, the kept instance leaves its layer before the copy overwrites
            // it, and PlaceArrival then puts it on the carried layer.
            if (NewObjectModel()) {
                target->depth = copy->depth;
                Layer_RemoveInstance(room, target);
            }
            target->CopyFrom(copy, true);
            PhysicsWorld_BuildInstanceBody(target, room);
            // INSTANCE_CARRIED makes RunCreationEvents skip this instance once and clear the flag.
            target->flags = (target->flags & ~INSTANCE_ON_LAYER) | INSTANCE_CARRIED;
            PlaceArrival(room, target, layer);
        } else {
            // A new instance joins the room as any other does (physics, the
            // lists, its layer, the collision tree and its object's mark),
            // on the layer found for it.
            target = new CInstance(copy->x, copy->y, copy->id, copy->object_index, false);
            target->depth = copy->depth;
            target->CopyFrom(copy, true);
            target->flags = (target->flags & ~INSTANCE_ON_LAYER) | INSTANCE_CARRIED;
            target->layerId = layer != nullptr ? layer->id : -1;
            room->AddInstance(target);
            if (layer != nullptr && NewObjectModel())
                target->depth = float(layer->depth);
        }
        // Each copy is deleted once its state has been moved, and the list is emptied afterwards.
        delete copy;
    }
    g_carried.clear();
}

// The creation events of a newly built room's instances, in creation
// order. An instance that a carried instance replaced runs none of them.
void RunCreationEvents(CRoom* room)
{
    // creationList holds instance ids, so an instance that is already gone, or is flagged
    // destroyed by the time its turn comes, runs nothing.
    for (int32_t n = 0; n < room->creationCount; ++n) {
        CInstance* i = Instance_FindById(room->creationList[n]);
        if (i == nullptr)
            continue;
        if ((i->flags & INSTANCE_CARRIED) != 0) {
            i->flags &= ~INSTANCE_CARRIED;
            continue;
        }
        if ((i->flags & INSTANCE_DESTROYED) != 0)
            continue;
        PerformEventInstance(i, i, EVENT_PRECREATE, 0);
        RunCode(i, i->preCreateCode);
        PerformEventInstance(i, i, EVENT_CREATE, 0);
        RunCode(i, i->creationCode);
        i->flags |= INSTANCE_CREATED;
    }
    // The list is freed afterwards, so creation events run at most once per built room.
    MemoryManager_Free(room->creationList);
    room->creationList = nullptr;
    room->creationCount = 0;
}

void RunRoomCreationCode(CRoom* room)
{
    // The current event globals are saved and restored, so the code here runs as a room-creation
    // event and the caller gets its own values back.
    const int32_t savedType = CurrentEvent_Type;
    const int32_t savedNumber = CurrentEvent_Number;
    const int32_t savedObject = CurrentEvent_Object;
    CurrentEvent_Type = EVENT_TYPE_ROOM_CREATION;
    CurrentEvent_Number = -1;
    CurrentEvent_Object = -1;
    const bool onGlobal = (GameHeader.infoFlags & HEADER_FLAG_SCRIPT_OBJECTS) != 0 && Wad_GlobalObject != nullptr;
    if (onGlobal) {
        RunCode(Wad_GlobalObject, room->creationCode);
    } else {
        // Without the global object, the code runs on a temporary instance with id 0 and no
        // object, deleted right after.
        CInstance* temporary = new CInstance(0.0f, 0.0f, 0, -1, false);
        RunCode(temporary, room->creationCode);
        delete temporary;
    }
    // Ending here through the pass's own shut-down, not by leaving the
    // process from inside the room switch, frees every table in its order.
    if (CommandLine_Options.headlessEndAfterFirstRoom) {
        Run_StoppedAfterCreationCode = true;
        Run_Running = 0;
    }
    CurrentEvent_Type = savedType;
    CurrentEvent_Number = savedNumber;
    CurrentEvent_Object = savedObject;
}

void RemoveDestroyed(CRoom* room) { room->RemoveDestroyedInstances(); }

void KeepViewCameras(CRoom* room)
{
    // Each view camera's keep flag follows the room's persistence, set before
    // CameraManager.EndRoom under the new model.
    for (const RoomView& view : room->views)
        if (view.cameraId >= 0)
            if (CCamera* camera = CameraManager.GetCamera(view.cameraId))
                camera->keep = room->persistent;
    if (NewObjectModel())
        CameraManager.EndRoom();
}

// Copies every live persistent instance into the carry list and deletes
// the source.
void CarryPersistent(CRoom* room)
{
    // Any copies not yet delivered are deleted before new ones are made.
    DeleteCarried();
    g_carried.reserve(10);
    for (CInstance* i = room->active.first; i != nullptr;) {
        // next is read before DeleteInstance, so the walk never reads the removed instance.
        CInstance* next = i->next;
        // Only persistent is allowed among the three flags. A persistent instance that is also
        // deactivated masks to two bits and stays in the room.
        if ((i->flags & (INSTANCE_PERSISTENT | INSTANCE_DESTROYED | INSTANCE_DEACTIVATED)) == INSTANCE_PERSISTENT) {
            CarriedInstance entry{new CInstance(i->x, i->y, i->id, i->object_index, false), {}};
            entry.copy->CopyFrom(i, false);
            entry.copy->depth = i->depth;
            // Only a named, non-dynamic layer is recorded. An empty name later means no layer.
            if (NewObjectModel() && i->layerId != -1)
                if (CLayer* layer = Layer_FindById(room, i->layerId); layer != nullptr && !layer->dynamic &&
                                                                     layer->name != nullptr)
                    entry.layerName = layer->name;
            g_carried.push_back(std::move(entry));
            room->DeleteInstance(i);
        }
        i = next;
    }
}

// A persistent room keeps its copy: its remaining instances leave the
// global lists until the room is entered again.
void SetAsideKeptRoom(CRoom* room)
{
    for (CInstance* i = room->active.first; i != nullptr; i = i->next) {
        // Destroyed, deactivated and persistent instances are skipped. The others leave their
        // object, their layer and the id hash while the room keeps them.
        if ((i->flags & (INSTANCE_DESTROYED | INSTANCE_DEACTIVATED | INSTANCE_PERSISTENT)) != 0)
            continue;
        if (i->object != nullptr)
            i->object->RemoveInstance(i);
        // The layer id is restored after Layer_RemoveInstance, so the instance still records its
        // layer while set aside.
        const int32_t layerId = i->layerId;
        if (NewObjectModel())
            Layer_RemoveInstance(room, i);
        i->layerId = layerId;
        InstanceIdHash.Delete(i->id);
    }
    Layer_UnbindRoom(room);
    Collision_ResetTree();
}

void FreeRuntimeRoom(int32_t index)
{
    // The slot is cleared before freeing. The index must lie within g_runtimeRooms, which every
    // caller here ensures.
    CRoom* room = g_runtimeRooms[size_t(index)];
    g_runtimeRooms[size_t(index)] = nullptr;
    if (room == nullptr)
        return;
    Layer_UnbindRoom(room);
    room->Free();
    delete room;
}

}  // namespace

CRoom* Run_RuntimeRoom(int32_t index)
{
    // Out-of-range indexes, negative ones included, give nullptr.
    return index >= 0 && size_t(index) < g_runtimeRooms.size() ? g_runtimeRooms[size_t(index)] : nullptr;
}

int32_t Run_RuntimeRoomCount() { return int32_t(g_runtimeRooms.size()); }

void Run_ReplaceRuntimeRooms(CRoom* const* rooms, int32_t count)
{
    // The given pointers are then held here and later freed and deleted like any runtime room. A
    // non-positive count leaves no slots.
    Room_SetCurrent(nullptr);
    for (size_t i = 0; i < g_runtimeRooms.size(); ++i) {
        if (CRoom* room = g_runtimeRooms[i]) {
            for (RoomView& view : room->views)
                view.cameraId = -1;
        }
        FreeRuntimeRoom(int32_t(i));
    }
    g_runtimeRooms.assign(rooms, rooms + (count > 0 ? count : 0));
}

int32_t Run_CarriedCount() { return int32_t(g_carried.size()); }

void Run_Start()
{
    if (Run_Running == 0) {
        Run_Running = 1;
        Run_StartGame();
    }
    Run_Running = Run_StoppedAfterCreationCode ? 0 : 1;
    Run_DebuggerPaused = false;
    Run_EnterMainLoop();
    if (!QuietHeader())
        Profiler_Init(CommandLine_Options.profileFile, CommandLine_Options.profileInterval);
    if (Run_WaitForDebugger) {
        Run_DebuggerPaused = true;
        MainConsole->Output("...Waiting for debugger to connect...\n");
    }
}

void Run_StartGame()
{
    // Run globals are reset before any room exists. A failing extension init function ends the
    // start here, with no room built.
    if (NewObjectModel()) {
        Draw_ResetColour();
        GameSpeed.SetFPS(GameHeader.gameSpeed);
    }
    Random_Seed(0);
    ObjectLists_Rebuild();
    Run_TransitionKind = 0;
    Run_Score = 0.0;
    Run_Lives = -1.0;
    Run_CursorSprite = -1;
    Step_Counter = 0;
    if (!Extension_CallInitFunctions())
        return;
    Window_SetCursor(Options_Game.showCursor ? 0 : -1);
    RenderState_SetInterpolation((GameHeader.infoFlags & 0x8) != 0);
    Run_FreeRooms();
    g_runtimeRooms.assign(size_t(Room_Count() > 0 ? Room_Count() : 0), nullptr);
    if (!Run_WaitForDebugger) {
        Run_RoomChangeCode = Room_First();
        // StartRoom first resets Run_RoomChangeCode, so the switch below follows only a
        // non-negative code set while the first room started.
        if (Run_RoomChangeCode >= 0)
            StartRoom(Run_RoomChangeCode, true);
        else
            MainConsole->Output("The game has no room to start in.\n");
        if (Run_RoomChangeCode >= 0 && !Run_StoppedAfterCreationCode)
            SwitchRoom(Run_RoomChangeCode);
    }
    MemoryManager_ReportTotal();
}

void StartRoom(int32_t index, bool newGame)
{
    // This is reset first, so a room change requested during this start stays visible to the
    // caller.
    Run_RoomChangeCode = ROOM_CHANGE_NONE;
    if (newGame)
        IO_Clear();
    Effect_Clear();
    CRoom* resource = Room_Get(index);
    if (index < 0 || (resource == nullptr && Run_RuntimeRoom(index) == nullptr)) {
        // Scripts check room numbers before asking; one that names nothing
        // ends the game rather than running without a room.
        MainConsole->Output("Unexisting room number: %d\n", index);
        Run_RoomChangeCode = ROOM_CHANGE_END_GAME;
        return;
    }
    // The slot vector grows for an index past its end, so index 5 with 3 slots grows it to 6.
    if (g_runtimeRooms.size() < size_t(index) + 1)
        g_runtimeRooms.resize(size_t(index) + 1, nullptr);
    Run_CurrentRoomIndex = index;
    CRoom* room = g_runtimeRooms[size_t(index)];
    const bool newlyBuilt = room == nullptr;
    // A kept room returns with its instances. Otherwise a new room becomes current before it is
    // copied from the resource.
    if (!newlyBuilt) {
        Room_SetCurrent(room);
        ReturnKeptInstances(room);
    } else {
        room = new CRoom();
        g_runtimeRooms[size_t(index)] = room;
        Room_SetCurrent(room);
        room->CopyFrom(resource, true, true);
    }
    if (Collision_Tree() == nullptr)
        Collision_RebuildTree(false);
    if (NewObjectModel()) {
        CameraManager.BeginRoom();
        Layer_BindRoom(room);
    }
    ParticleSystem_AttachToRoomLayers();
    Graphics_UpdateScreenSize();
    // Carried instances arrive before the creation events, so that a replaced instance's
    // INSTANCE_CARRIED flag can suppress them.
    ArriveCarried(room);
    if (newlyBuilt)
        RunCreationEvents(room);
    RemoveDestroyed(room);
    // Other event 2 runs only for a new game, before the room's creation code.
    if (newGame) {
        PerformEventForAll(EVENT_OTHER, 2);
        RemoveDestroyed(room);
    }
    if (newlyBuilt && room->creationCode != nullptr)
        RunRoomCreationCode(room);
    if (Run_StoppedAfterCreationCode)
        return;
    PerformEventForAll(EVENT_OTHER, 4);
    RemoveDestroyed(room);
}

void Room_End(bool gameEnding)
{
    CRoom* room = Room_GetCurrent();
    if (room == nullptr)
        return;
    KeepViewCameras(room);
    RemoveDestroyed(room);
    // The code is set to none while the ending events run and is restored afterwards, so anything
    // those events set is overwritten by the change already pending.
    const int32_t savedCode = Run_RoomChangeCode;
    Run_RoomChangeCode = ROOM_CHANGE_NONE;
    if (!Run_StoppedAfterCreationCode) {
        PerformEventForAll(EVENT_OTHER, 5);
        RemoveDestroyed(room);
        if (gameEnding) {
            room->CleanUpPersistent();
            PerformEventForAll(EVENT_OTHER, 3);
            RemoveDestroyed(room);
        }
    }
    Run_RoomChangeCode = savedCode;
    ParticleSystem_DetachFromRoomLayers();
    IO_ClearVirtualKeys();
    // Persistent instances are taken out before the room is set aside or freed, so the room itself
    // keeps none of them.
    CarryPersistent(room);
    Step_ActiveListChanged = true;
    Step_InactiveListChanged = true;
    const int32_t index = Run_CurrentRoomIndex;
    // A persistent room stays in its slot with its remaining instances set aside. Any other
    // current room is freed and its slot emptied.
    if (room->persistent && Run_RuntimeRoom(index) == room)
        SetAsideKeptRoom(room);
    else if (Run_RuntimeRoom(index) == room)
        FreeRuntimeRoom(index);
    Room_SetCurrent(nullptr);
    Step_ClearPendingLists();
}

void SwitchRoom(int32_t index)
{
    if (NewObjectModel() && !QuietHeader())
        Debug_AddRoomSwitchMessage(Room_GetName(Run_CurrentRoomIndex), Room_GetName(index));
    MemoryManager_LogEvent("SwitchRoom to %s", Room_GetName(index));
    Room_End(false);
    StartRoom(index, false);
}

void Run_FreeRooms()
{
    // Nothing stays current while rooms are freed. Undelivered carried copies are deleted too, and
    // afterwards no room index is current.
    Room_SetCurrent(nullptr);
    for (size_t i = 0; i < g_runtimeRooms.size(); ++i)
        FreeRuntimeRoom(int32_t(i));
    g_runtimeRooms.clear();
    DeleteCarried();
    Run_CurrentRoomIndex = -1;
}

void Run_End()
{
    Room_End(true);
    Run_FreeRooms();
    // A failing extension final function stops the shut-down here, after the rooms are freed but
    // before the cursor, audio, text, render state, collision and garbage collection steps.
    if (!Extension_CallFinalFunctions())
        return;
    Window_SetCursor(0);
    Audio_StopAll(true);
    Text_ResetState();
    RenderState_Init();
    Collision_ResetTree();
    GC_FullCollect(nullptr);
}

