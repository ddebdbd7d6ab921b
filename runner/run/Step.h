#pragma once
// One game step (`DoAStep`): the fixed order in which the collector, input,
// every kind of event, movement, asynchronous results, collisions,
// particles, drawing and background scrolling run once per frame, with the
// dispatchers and per-step passes that belong to it. After every stage of
// the update a pending room change ends the step at once. Main thread only.

#include <cstdint>

class CInstance;
class CRoom;
class CTimeLine;
class CPhysicsObject;
class CPhysicsWorld;

// What the step needs of subsystems that are not always present. Each
// owner stores its functions; a null entry is a subsystem that is absent
// and its stage does nothing.
struct StepHookTable {
    void (*GC_StepFrame)();
    void (*RenderState_ForceApply)();
    void (*Game_ApplyPendingLoad)();
    void (*IO_Update)();
    void (*Pause_UpdateEvent)();
    void (*Network_Poll)();
    void (*Steam_Tick)();
    void (*Joystick_Events)();
    void (*Mouse_Events)();
    void (*Keyboard_Events)();
    void (*Collision_Stage)();
    void (*Particles_UpdateAll)();
    void (*Particles_MoveToDepthLayer)(int32_t system);
    void (*DrawRoom)();
    // The game window has the focus (the freeze-when-inactive option).
    bool (*Window_IsActive)();
    bool (*Option_FreezeWhenInactive)();
    // The room's physics world steps at `rate` frames per second; a
    // record's previous state takes its current one, true when it is bound
    // to a body.
    bool (*PhysicsObject_StepBegin)(CPhysicsObject* record);
    void (*PhysicsWorld_Update)(CPhysicsWorld* world, int32_t rate, bool physicsFlag);
    // Timelines: the number of moments (0 for none).
    int32_t (*TimeLine_MomentCount)(CTimeLine* timeline);
    // Asynchronous results: script calls queued by other threads, finished
    // request threads, and the walk of the request list that hands each
    // finished result (its map and event number) to `deliver`.
    void (*Script_RunQueuedCalls)();
    void (*ReapHttpThreads)();
    void (*Async_ProcessRequests)(void (*deliver)(int32_t map, int32_t eventNumber));
    void (*Async_SetLoad)(int32_t map);
    void (*DsMap_Delete)(int32_t map);
};

extern StepHookTable StepHooks;
// Every entry back to its default: the engine's own stages (input latch,
// keyboard, mouse and collision stages, the collector, the render-state
// refresh) and null for the rest.
void StepHooks_Reset();

// The microsecond time at which the last step began, and the time between
// the starts of the last two steps (`delta_time`).
extern int64_t Step_Time;
extern int64_t Step_DeltaTime;
// Steps since the game started.
extern int32_t Step_Counter;

// One step.
void DoAStep();

// The stages that belong to the step.
void HandleTimelines();
// True when the room's physics world was stepped instead of moving each
// instance.
bool HandleInstanceMovement(bool physicsFlag);
void Instance_AdvanceAnimation(CInstance* instance);
void Async_ProcessAll();
// Hands one finished asynchronous result to the game: `async_load` is its
// map while the matching asynchronous event runs, then the map is deleted.
void Async_Deliver(int32_t map, int32_t eventNumber);

// The pending lists that `UpdateActiveLists` empties after each stage.
void Step_QueueActivation(CInstance* instance);
void Step_QueueChangedObject(CInstance* instance);
void Step_QueueParticleSystem(int32_t system);
// Takes a dying instance off every pending list.
void Step_ForgetInstance(CInstance* instance);
void Step_ClearPendingLists();
void UpdateActiveLists();

// Set whenever the active or the deactivated instances changed, so that
// cached instance lists are built again at their next use.
extern bool Step_ActiveListChanged;
extern bool Step_InactiveListChanged;

// Makes instances report their pending-list changes here.
void Step_InstallHooks();
