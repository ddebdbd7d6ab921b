#include "runner/run/Step.h"

#include <cmath>
#include <vector>

#include "runner/core/EngineHooks.h"
#include "runner/core/GarbageCollector.h"
#include "runner/core/Mutex.h"
#include "runner/core/Timing.h"
#include "runner/data/Sprite.h"
#include "runner/data/SpriteTable.h"
#include "runner/graphics/RenderState.h"
#include "runner/object/Collision.h"
#include "runner/object/DispatchHooks.h"
#include "runner/object/EventDispatch.h"
#include "runner/object/EventTable.h"
#include "runner/object/Instance.h"
#include "runner/object/InstanceHooks.h"
#include "runner/object/InstanceList.h"
#include "runner/object/InstanceTargets.h"
#include "runner/object/VariableAccess.h"
#include "runner/room/Layer.h"
#include "runner/room/Room.h"
#include "runner/run/GameSpeed.h"
#include "runner/run/GameWindow.h"
#include "runner/run/InputEvents.h"
#include "runner/run/InputState.h"
#include "runner/run/MainState.h"
#include "runner/run/Options.h"
#include "runner/run/RoomSwitch.h"
#include "runner/support/DataStructures.h"

StepHookTable StepHooks;
int64_t Step_Time = 0;
int64_t Step_DeltaTime = 0;
int32_t Step_Counter = 0;
bool Step_ActiveListChanged = false;
bool Step_InactiveListChanged = false;

namespace {

// The pending lists. Kept small and reused; an instance appears at most
// once in each.
std::vector<CInstance*> g_activation;
std::vector<CInstance*> g_changedObject;
std::vector<int32_t> g_particleSystems;
// Deactivations are marked on the instances themselves; this says the
// room's lists must be sorted out again.
bool g_activationPending = false;

bool NewObjectModel() { return EngineHooks.Game_NewObjectModel(); }

bool FreezeWhenInactive() { return Options_Game.freezeWhenInactive; }
bool WindowActive() { return !GameWindow.created || GameWindow.focused; }

void Call(void (*stage)())
{
    if (stage != nullptr)
        stage();
}

void AddOnce(std::vector<CInstance*>& list, CInstance* instance)
{
    for (CInstance* entry : list)
        if (entry == instance)
            return;
    list.push_back(instance);
}

void RemoveFrom(std::vector<CInstance*>& list, CInstance* instance)
{
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == instance) {
            list.erase(list.begin() + ptrdiff_t(i));
            return;
        }
}

// The rate that animation and physics count in: the game-speed clock in
// the newer object model, else the room's speed.
double StepRate(const CRoom* room)
{
    if (NewObjectModel())
        return GameSpeed.GetFPS();
    return room != nullptr ? double(room->speed) : 60.0;
}

// What the first walk over the room found.
struct StepScan {
    bool physicsBound = false;
    bool timelineRuns = false;
};

StepScan BeginInstances(CRoom* room)
{
    StepScan scan;
    if (room == nullptr)
        return scan;
    for (CInstance* i = room->active.first; i != nullptr;) {
        CInstance* next = i->next;
        i->xprevious = i->x;
        i->yprevious = i->y;
        if (i->physicsObject != nullptr && StepHooks.PhysicsObject_StepBegin != nullptr &&
            StepHooks.PhysicsObject_StepBegin(i->physicsObject))
            scan.physicsBound = true;
        Instance_AdvanceAnimation(i);
        if ((i->flags & INSTANCE_TIMELINE_RUNNING) != 0)
            scan.timelineRuns = true;
        i = next;
    }
    return scan;
}

// Ends the step when a room change is pending, after the pending lists
// are brought up to date.
bool ChangePending()
{
    UpdateActiveLists();
    return Run_RoomChangeCode != ROOM_CHANGE_NONE;
}

struct StepState {
    StepScan scan;
    bool physicsStepped = false;
};

struct UpdateStage {
    void (*run)(StepState& state);
};

void BeginStep(StepState&) { HandleStep(EVENT_STEP_BEGIN); }
void NetworkStage(StepState&)
{
    Call(StepHooks.Network_Poll);
    Call(StepHooks.Steam_Tick);
}
void TimelineStage(StepState& state)
{
    if (state.scan.timelineRuns)
        HandleTimelines();
}
void AlarmStage(StepState&) { HandleAlarm(); }
void KeyboardStage(StepState&) { Call(StepHooks.Keyboard_Events); }
void JoystickStage(StepState&) { Call(StepHooks.Joystick_Events); }
void MouseStage(StepState&) { Call(StepHooks.Mouse_Events); }
void NormalStep(StepState&) { HandleStep(EVENT_STEP_NORMAL); }
void MovementStage(StepState& state) { state.physicsStepped = HandleInstanceMovement(state.scan.physicsBound); }
void OtherStage(StepState&) { HandleOther(); }
void AsyncStage(StepState&) { Async_ProcessAll(); }
void CollisionStage(StepState& state)
{
    if (!state.physicsStepped)
        Call(StepHooks.Collision_Stage);
}
void EndStep(StepState&) { HandleStep(EVENT_STEP_END); }

// The update stages in their order; a room change is checked after each.
constexpr UpdateStage kUpdateStages[] = {
    {BeginStep},     {NetworkStage}, {TimelineStage}, {AlarmStage},     {KeyboardStage},
    {JoystickStage}, {MouseStage},   {NormalStep},    {MovementStage},  {OtherStage},
    {AsyncStage},    {CollisionStage}, {EndStep},
};

// ---- timelines ------------------------------------------------------------------------

struct Moments {
    CTimeLine* timeline;
    int32_t count;
    float Time(int32_t i) const { return float(DispatchHooks.TimeLine_GetMomentTime(timeline, i)); }
    // The first moment at or after `t`; `count` when none.
    int32_t FirstAtOrAfter(float t) const
    {
        int32_t i = 0;
        while (i < count && Time(i) < t)
            ++i;
        return i;
    }
    // The last moment at or before `t`; -1 when none.
    int32_t LastAtOrBefore(float t) const
    {
        int32_t i = count - 1;
        while (i >= 0 && Time(i) > t)
            --i;
        return i;
    }
};

void RunMoment(CInstance* instance, int32_t timelineIndex, int32_t moment)
{
    PerformTimelineMoment(instance, instance, timelineIndex, moment);
}

void AdvanceTimeline(CInstance* instance, CPathTimelineState* state, const Moments& moments)
{
    const int32_t index = state->timeline_index;
    const bool loops = (instance->flags & INSTANCE_TIMELINE_LOOPS) != 0;
    const float lastTime = moments.Time(moments.count - 1);
    const float speed = state->timeline_speed;
    if (speed == 0.0f) {
        const int32_t end = moments.FirstAtOrAfter(state->timeline_position);
        for (int32_t m = moments.FirstAtOrAfter(state->timelinePositionPrevious); m < end; ++m)
            RunMoment(instance, index, m);
        state->timelinePositionPrevious = state->timeline_position;
        if (loops && state->timeline_position > lastTime)
            state->timeline_position = 0.0f;
        return;
    }
    const float p = state->timeline_position;
    const float q = p + speed;
    if (speed > 0.0f) {
        const int32_t end = moments.FirstAtOrAfter(q);
        for (int32_t m = moments.FirstAtOrAfter(p); m < end; ++m)
            RunMoment(instance, index, m);
    } else {
        // Backwards the walk mirrors the forward one: every moment in
        // (q, p], latest first.
        const int32_t stop = moments.LastAtOrBefore(q);
        for (int32_t m = moments.LastAtOrBefore(p); m > stop; --m)
            RunMoment(instance, index, m);
    }
    if (state->timeline_position == p)
        state->timeline_position = q;
    state->timelinePositionPrevious = p;
    if (loops && speed > 0.0f && state->timeline_position > lastTime)
        state->timeline_position = 0.0f;
    if (loops && speed < 0.0f && state->timeline_position < 0.0f)
        state->timeline_position = lastTime;
}

CMutex* HttpMutex()
{
    // Made on first use and kept for the process: threads that post
    // results may still hold it while the program ends.
    static CMutex* mutex = new CMutex("HttpMutex");
    return mutex;
}

}  // namespace

void StepHooks_Reset()
{
    StepHooks = StepHookTable{};
    StepHooks.GC_StepFrame = GC_Step;
    StepHooks.RenderState_ForceApply = RenderState_ForceApply;
    StepHooks.IO_Update = IO_Update;
    StepHooks.Keyboard_Events = Input_KeyboardEvents;
    StepHooks.Mouse_Events = HandleMouse;
    StepHooks.Collision_Stage = HandleCollision;
    StepHooks.Window_IsActive = WindowActive;
    StepHooks.Option_FreezeWhenInactive = FreezeWhenInactive;
}

namespace {
struct StepHooksInit {
    StepHooksInit() { StepHooks_Reset(); }
} g_stepHooksInit;
}  // namespace

void DoAStep()
{
    const int64_t now = Timing_GetTime();
    Step_DeltaTime = now - Step_Time;
    Step_Time = now;
    Call(StepHooks.GC_StepFrame);
    Call(StepHooks.RenderState_ForceApply);
    Call(StepHooks.Game_ApplyPendingLoad);
    Call(StepHooks.IO_Update);
    Call(StepHooks.Pause_UpdateEvent);
    if (StepHooks.Option_FreezeWhenInactive != nullptr && StepHooks.Option_FreezeWhenInactive() &&
        StepHooks.Window_IsActive != nullptr && !StepHooks.Window_IsActive())
        return;

    CRoom* room = Room_GetCurrent();
    StepState state;
    state.scan = BeginInstances(room);
    if (room != nullptr)
        room->UpdateLayers();
    for (const UpdateStage& stage : kUpdateStages) {
        stage.run(state);
        if (ChangePending())
            return;
    }
    Call(StepHooks.Particles_UpdateAll);

    room = Room_GetCurrent();
    if (room != nullptr)
        room->RemoveDestroyedInstances();
    if (Run_DrawEnabled) {
        Call(StepHooks.DrawRoom);
        UpdateActiveLists();
    }
    if (room != nullptr)
        room->ScrollBackgrounds();
    UpdateActiveLists();
    ++Step_Counter;
}

void HandleTimelines()
{
    CRoom* room = Room_GetCurrent();
    if (room == nullptr || StepHooks.TimeLine_MomentCount == nullptr)
        return;
    const uint64_t snapshot = InstanceDispatchCounter++;
    for (CInstance* i = room->active.first; i != nullptr;) {
        CInstance* next = i->next;
        CPathTimelineState* state = i->pathTimeline;
        if (i->IsLive() && i->dispatchSerial <= snapshot && (i->flags & INSTANCE_TIMELINE_RUNNING) != 0 &&
            state != nullptr) {
            CTimeLine* timeline = DispatchHooks.TimeLine_Get(state->timeline_index);
            Moments moments{timeline, timeline != nullptr ? StepHooks.TimeLine_MomentCount(timeline) : 0};
            if (moments.count > 0)
                AdvanceTimeline(i, state, moments);
        }
        i = next;
    }
}

bool HandleInstanceMovement(bool physicsFlag)
{
    CRoom* room = Room_GetCurrent();
    if (room == nullptr)
        return false;
    if (room->physicsWorld != nullptr && StepHooks.PhysicsWorld_Update != nullptr) {
        StepHooks.PhysicsWorld_Update(room->physicsWorld, int32_t(StepRate(room)), physicsFlag);
        return true;
    }
    const uint64_t snapshot = InstanceDispatchCounter++;
    for (CInstance* i = room->active.first; i != nullptr;) {
        CInstance* next = i->next;
        i->ApplyFrictionGravity();
        // The end of a path is told to every instance that existed when the
        // pass began, whatever its flags.
        if (i->AdvancePath() && i->dispatchSerial <= snapshot)
            PerformEventObject(i, i, i->object_index, EVENT_OTHER, 8);
        i->SetPosition(i->x + i->hspeed, i->y + i->vspeed);
        i = next;
    }
    return false;
}

void Instance_AdvanceAnimation(CInstance* instance)
{
    CSprite* sprite = NewObjectModel() ? Sprite_Get(instance->sprite_index) : nullptr;
    if (sprite == nullptr) {
        instance->image_index += instance->image_speed;
    } else if (sprite->playbackSpeedType == 1) {
        instance->image_index += sprite->playbackSpeed * instance->image_speed;
    } else {
        const double rate = GameSpeed.GetFPS();
        if (rate != 0.0)
            instance->image_index += float(double(sprite->playbackSpeed) / rate) * instance->image_speed;
    }
    const float frames = instance->GetImageNumber();
    if (instance->image_index >= frames) {
        instance->image_index -= frames;
        PerformEventObject(instance, instance, instance->object_index, EVENT_OTHER, 7);
    } else if (instance->image_index < 0.0f) {
        instance->image_index += frames;
        PerformEventObject(instance, instance, instance->object_index, EVENT_OTHER, 7);
    }
}

void Async_Deliver(int32_t map, int32_t eventNumber)
{
    if (StepHooks.Async_SetLoad != nullptr)
        StepHooks.Async_SetLoad(map);
    if (eventNumber > 59)
        Event_AsyncAll(eventNumber);
    if (StepHooks.DsMap_Delete != nullptr)
        StepHooks.DsMap_Delete(map);
    if (StepHooks.Async_SetLoad != nullptr)
        StepHooks.Async_SetLoad(-1);
}

void Async_ProcessAll()
{
    Call(StepHooks.Script_RunQueuedCalls);
    Call(StepHooks.ReapHttpThreads);
    // Always this order: request threads take only the first lock, so the
    // pair can never be taken the other way round.
    CMutex* http = HttpMutex();
    CMutex* ds = DsMutex_Get();
    http->Lock();
    ds->Lock();
    if (StepHooks.Async_ProcessRequests != nullptr)
        StepHooks.Async_ProcessRequests(Async_Deliver);
    ds->Unlock();
    http->Unlock();
}

void Step_QueueActivation(CInstance* instance)
{
    AddOnce(g_activation, instance);
    g_activationPending = true;
}
void Step_QueueChangedObject(CInstance* instance) { AddOnce(g_changedObject, instance); }
void Step_QueueParticleSystem(int32_t system) { g_particleSystems.push_back(system); }

void Step_ForgetInstance(CInstance* instance)
{
    RemoveFrom(g_activation, instance);
    RemoveFrom(g_changedObject, instance);
    Layer_DepthQueueRemove(instance);
}

void Step_ClearPendingLists()
{
    g_activation.clear();
    g_activationPending = false;
    g_changedObject.clear();
    g_particleSystems.clear();
    Layer_DepthQueueClear();
}

void UpdateActiveLists()
{
    CRoom* room = Room_GetCurrent();
    if (g_activationPending) {
        g_activation.clear();
        g_activationPending = false;
        if (room != nullptr)
            room->ApplyActivation();
    }
    if (!g_changedObject.empty()) {
        std::vector<CInstance*> changed;
        changed.swap(g_changedObject);
        for (CInstance* instance : changed)
            instance->RelinkObject();
    }
    if (Layer_DepthQueueCount() > 0) {
        if (room != nullptr && NewObjectModel()) {
            Layer_ApplyDepthChanges(room);
        } else if (room != nullptr) {
            const int32_t count = Layer_DepthQueueCount();
            std::vector<CInstance*> moved;
            for (int32_t i = 0; i < count; ++i) {
                CInstance* instance = Layer_DepthQueueEntry(i);
                if ((instance->flags & INSTANCE_DEACTIVATED) == 0 && room->active.Remove(instance))
                    moved.push_back(instance);
            }
            for (CInstance* instance : moved)
                room->active.Insert(instance);
        }
        Layer_DepthQueueClear();
    }
    if (!g_particleSystems.empty()) {
        std::vector<int32_t> systems;
        systems.swap(g_particleSystems);
        if (StepHooks.Particles_MoveToDepthLayer != nullptr)
            for (int32_t system : systems)
                StepHooks.Particles_MoveToDepthLayer(system);
    }
}

namespace {

// The targets walk the pending lists as they stand; the view is rebuilt
// on every call, so it never outlives a change of the list.
const InstanceArray* View(std::vector<CInstance*>& list)
{
    static InstanceArray view;
    view = InstanceArray{list.data(), int32_t(list.size()), int32_t(list.size())};
    return &view;
}
const InstanceArray* ChangedObjects() { return View(g_changedObject); }
const InstanceArray* Activated() { return View(g_activation); }

void MarkChanged()
{
    g_activationPending = true;
    Step_ActiveListChanged = true;
    Step_InactiveListChanged = true;
}

}  // namespace

void Step_InstallHooks()
{
    InstanceHooks.Instance_DestroyPending = Step_ForgetInstance;
    InstanceHooks.ChangedObjectList_Add = Step_QueueChangedObject;
    InstanceHooks.ActiveLists_MarkChanged = MarkChanged;
    InstanceTargetHooks.ChangedObjectList = ChangedObjects;
    InstanceTargetHooks.ActivatedList = Activated;
}
