/*
 * Runs one frame of the game. `DoAStep` times the step, runs the collector and the IO upkeep, and
 * then walks the current room once. That walk saves previous positions, advances animations and
 * notes whether timelines run or physics objects need a step. The stages of `kUpdateStages` then
 * run in order, and a `StepState` carries what one stage learns to a later one. After every stage
 * the pending lists are applied, and a pending room change ends the step before particles, drawing
 * and scrolling. The timeline helpers split a step into the moments to run and the position
 * afterwards.
 */
#include "runner/run/Step.h"

#include <cmath>
#include <vector>

#include "runner/object/GarbageCollector.h"
#include "runner/core/Mutex.h"
#include "runner/core/Timing.h"
#include "runner/object/TimeLine.h"
#include "runner/data/GameHeader.h"
#include "runner/data/Sprite.h"
#include "runner/data/SpriteTable.h"
#include "runner/run/ScriptCallbackQueue.h"
#include "runner/run/PauseEvent.h"
#include "runner/support/AchievementCache.h"
#include "runner/graphics/RenderState.h"
#include "runner/run/RoomDraw.h"
#include "runner/support/AsyncRequest.h"
#include "runner/net/HttpClient.h"
#include "runner/net/Steam.h"
#include "runner/net/SocketTable.h"
#include "runner/object/Collision.h"
#include "runner/object/EventDispatch.h"
#include "runner/object/EventTable.h"
#include "runner/object/Instance.h"
#include "runner/object/InstanceList.h"
#include "runner/object/InstanceTargets.h"
#include "runner/object/ProfilerMarker.h"
#include "runner/object/VariableAccess.h"
#include "runner/particles/Particles.h"
#include "runner/physics/PhysicsWorld.h"
#include "runner/room/Layer.h"
#include "runner/room/OutsideEvents.h"
#include "runner/room/Room.h"
#include "runner/run/AsyncDelivery.h"
#include "runner/run/DebugOverlay.h"
#include "runner/run/GameState.h"
#include "runner/core/GameSpeed.h"
#include "runner/run/GameWindow.h"
#include "runner/run/InputEvents.h"
#include "runner/run/InputState.h"
#include "runner/core/MainState.h"
#include "runner/run/Options.h"
#include "runner/object/Profiler.h"
#include "runner/object/PendingLists.h"
#include "runner/run/RoomSwitch.h"
#include "runner/run/Joysticks.h"
#include "runner/support/DSMap.h"
#include "runner/support/DataStructures.h"
#include "runner/support/SupportAbsent.h"


namespace {

// With no window created yet the game counts as active, so it never freezes before its window
// exists.
bool WindowActive() { return !GameWindow.created || GameWindow.focused; }

// The rate that animation and physics count in: the game-speed clock in
// the newer object model, else the room's speed.
double StepRate(const CRoom* room)
{
    if (Game_NewObjectModel())
        return GameSpeed.GetFPS();
    return room != nullptr ? double(room->speed) : 60.0;
}

// What the first walk over the room found.
struct StepScan {
    bool physicsBound = false;
    bool timelineRuns = false;
};

// Saves each instance's previous position before any stage moves it and advances its animation. It
// also notes whether any physics object asked for a step and whether any timeline runs, so later
// stages can skip their work.
StepScan BeginInstances(CRoom* room)
{
    StepScan scan;
    if (room == nullptr)
        return scan;
    for (CInstance* i = room->active.first; i != nullptr;) {
        // Read before the animation is advanced (that can run an event), so the walk goes on from
        // the instance that followed this one.
        CInstance* next = i->next;
        i->xprevious = i->x;
        i->yprevious = i->y;
        if (i->physicsObject != nullptr && PhysicsObject_StepBegin(i->physicsObject))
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
    // Called after every stage, so activations, object changes and depth changes made by one stage
    // are in place before the next stage walks the lists.
    UpdateActiveLists();
    return Run_RoomChangeCode != ROOM_CHANGE_NONE;
}

// Shared by the stages of one step. `scan` comes from the first walk. `physicsStepped` is set by
// the movement stage and read by the collision stage, which therefore must stay after it.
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
    Network_Poll();
    Steam_Tick();
}
void TimelineStage(StepState& state)
{
    if (state.scan.timelineRuns)
        HandleTimelines();
}
void AlarmStage(StepState&) { HandleAlarm(); }
void KeyboardStage(StepState&) { Input_KeyboardEvents(); }
void JoystickStage(StepState&) { Joystick_Events(); }
void MouseStage(StepState&) { HandleMouse(); }
void NormalStep(StepState&) { HandleStep(EVENT_STEP_NORMAL); }
void MovementStage(StepState& state) { state.physicsStepped = HandleInstanceMovement(state.scan.physicsBound); }
void OtherStage(StepState&) { HandleOther(); }
void AsyncStage(StepState&) { Async_ProcessAll(); }
void CollisionStage(StepState& state)
{
    // Collision events are skipped on a step where the room's physics world was stepped instead of
    // moving each instance.
    if (!state.physicsStepped)
        HandleCollision();
}
void EndStep(StepState&) { HandleStep(EVENT_STEP_END); }

// The update stages in their order; a room change is checked after each.
constexpr UpdateStage kUpdateStages[] = {
    {BeginStep},     {NetworkStage}, {TimelineStage}, {AlarmStage},     {KeyboardStage},
    {JoystickStage}, {MouseStage},   {NormalStep},    {MovementStage},  {OtherStage},
    {AsyncStage},    {CollisionStage}, {EndStep},
};

// ---- timelines ------------------------------------------------------------------------

// The first moment at or after `t`; `count` when none.
int32_t FirstAtOrAfter(const float* times, int32_t count, float t)
{
    // A linear scan over ascending times. With times {0, 10, 20}, t 10 gives 1 and t 25 gives 3.
    int32_t i = 0;
    while (i < count && times[i] < t)
        ++i;
    return i;
}

// The last moment at or before `t`; -1 when none.
int32_t LastAtOrBefore(const float* times, int32_t count, float t)
{
    // With times {0, 10, 20}, t 15 gives 1 and t -5 gives -1.
    int32_t i = count - 1;
    while (i >= 0 && times[i] > t)
        --i;
    return i;
}

// `times` is never empty here, because the caller checks the count, and `times.back()` relies on
// that.
void AdvanceTimeline(CInstance* instance, CPathTimelineState* state, const std::vector<float>& times)
{
    const int32_t index = state->timeline_index;
    const bool loops = (instance->flags & INSTANCE_TIMELINE_LOOPS) != 0;
    const float start = state->timeline_position;
    const float speed = state->timeline_speed;
    const TimelineMoments run =
        Timeline_MomentsToRun(start, state->timelinePositionPrevious, speed, times.data(), int32_t(times.size()));
    // `m` steps by `direction`, so a backward run goes from the latest due moment to the earliest.
    for (int32_t i = 0, m = run.first; i < run.count; ++i, m += run.direction)
        PerformTimelineMoment(instance, instance, index, m);
    const TimelinePosition after = Timeline_PositionAfter(start, speed, loops, times.back(), state->timeline_position);
    state->timeline_position = after.position;
    state->timelinePositionPrevious = after.previous;
}

}  // namespace

void DoAStep()
{
    // `Step_DeltaTime` is the game time since the last step. It is updated even when the step then
    // stops early for an inactive window.
    const int64_t now = Timing_GameTime();
    Step_DeltaTime = now - Step_Time;
    Step_Time = now;
    DebugOverlay_PushTimer(0xFF808080, "Garbage Collector");
    GC_Step();
    DebugOverlay_PopTimer();
    RenderState_ForceApply();
    Game_ApplyPendingLoad();
    DebugOverlay_PushTimer(0xFF00FF00, "IO&Vexa");
    IO_Update();
    // The achievement cache's worker, then the pause event of a
    // deactivated window.
    AchievementCache_Tick();
    Pause_UpdateEvent();
    DebugOverlay_PopTimer();
    // With the option on and the window unfocused, the step ends here. The collector and IO have
    // still run, but no event, drawing or step count happens.
    if (Options_Game.freezeWhenInactive && !WindowActive())
        return;

    CRoom* room = Room_GetCurrent();
    StepState state;
    DebugOverlay_PushTimer(0xFF0000FF, "Update");
    state.scan = BeginInstances(room);
    DebugOverlay_PopTimer();
    if (room != nullptr)
        room->UpdateLayers();
    // If a room change is pending after a stage, the step returns at once. Particles, drawing and
    // scrolling then wait, and `Step_Counter` does not advance.
    for (const UpdateStage& stage : kUpdateStages) {
        stage.run(state);
        if (ChangePending())
            return;
    }
    ParticleSystem_UpdateAll();

    room = Room_GetCurrent();
    DebugOverlay_PushTimer(0xFF00FFFF, "Draw");
    if (room != nullptr)
        room->RemoveDestroyedInstances();
    if (Run_DrawEnabled) {
        Profiler_BeginMarker(PROFILER_KIND_LABEL, PROFILER_LABEL_DRAW_ROOM);
        DrawRoom();
        Profiler_EndMarker();
        // Drawing can queue changes of its own, so the lists are applied right after it as well as
        // after scrolling.
        UpdateActiveLists();
    }
    DebugOverlay_PopTimer();
    DebugOverlay_PushTimer(0xFF008080, "Scroll");
    if (room != nullptr)
        room->ScrollBackgrounds();
    UpdateActiveLists();
    DebugOverlay_PopTimer();
    ++Step_Counter;
}

void HandleTimelines()
{
    CRoom* room = Room_GetCurrent();
    if (room == nullptr)
        return;
    // One buffer is reused for every instance's moment times and resized for each timeline.
    std::vector<float> times;
    // The counter is read and then advanced. Only instances whose `dispatchSerial` is at most the
    // value read are advanced in this pass.
    const uint64_t snapshot = InstanceDispatchCounter++;
    for (CInstance* i = room->active.first; i != nullptr;) {
        CInstance* next = i->next;
        CPathTimelineState* state = i->pathTimeline;
        if (i->IsLive() && i->dispatchSerial <= snapshot && (i->flags & INSTANCE_TIMELINE_RUNNING) != 0 &&
            state != nullptr) {
            CTimeLine* timeline = TimeLine_Get(state->timeline_index);
            const int32_t count = timeline != nullptr ? TimeLine_MomentCount(timeline) : 0;
            // A missing timeline counts as zero moments, and an instance whose timeline has no
            // moments is left unchanged.
            times.resize(size_t(count > 0 ? count : 0));
            for (int32_t m = 0; m < count; ++m)
                times[size_t(m)] = float(TimeLine_GetMomentTime(timeline, m));
            if (count > 0)
                AdvanceTimeline(i, state, times);
        }
        i = next;
    }
}

bool HandleInstanceMovement(bool physicsFlag)
{
    CRoom* room = Room_GetCurrent();
    if (room == nullptr)
        return false;
    // A room with a physics world steps the world once, at the step rate truncated to a whole
    // number (59.94 gives 59), and no instance moves by its own speed. Returning true makes the
    // collision stage skip its events.
    if (room->physicsWorld != nullptr) {
        PhysicsWorld_Update(room->physicsWorld, int32_t(StepRate(room)), physicsFlag);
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
        // The move uses hspeed and vspeed after friction, gravity and the path have changed them.
        i->SetPosition(i->x + i->hspeed, i->y + i->vspeed);
        i = next;
    }
    return false;
}

void Instance_AdvanceAnimation(CInstance* instance)
{
    // Sprite playback settings apply only in the newer object model. Otherwise, or with no sprite,
    // image_speed is the number of frames per step.
    CSprite* sprite = Game_NewObjectModel() ? Sprite_Get(instance->sprite_index) : nullptr;
    if (sprite == nullptr) {
        instance->image_index += instance->image_speed;
    } else if (sprite->playbackSpeedType == 1) {
        instance->image_index += sprite->playbackSpeed * instance->image_speed;
    } else {
        // Otherwise playbackSpeed is frames per second. At 15 with the game clock at 60 and
        // image_speed 1, the index gains 0.25 per step. A zero rate leaves the index unchanged.
        const double rate = GameSpeed.GetFPS();
        if (rate != 0.0)
            instance->image_index += float(double(sprite->playbackSpeed) / rate) * instance->image_speed;
    }
    const float frames = instance->GetImageNumber();
    // Past either end, the index wraps by one frame count and the other-event number 7 runs. With
    // 4 frames, 3.5 plus 1 becomes 0.5.
    if (instance->image_index >= frames) {
        instance->image_index -= frames;
        PerformEventObject(instance, instance, instance->object_index, EVENT_OTHER, 7);
    } else if (instance->image_index < 0.0f) {
        instance->image_index += frames;
        PerformEventObject(instance, instance, instance->object_index, EVENT_OTHER, 7);
    }
}

TimelineMoments Timeline_MomentsToRun(float position, float previous, float speed, const float* times,
                                      int32_t momentCount)
{
    // With speed 0, the moments run are those in [previous, position). With times {0, 10, 20},
    // previous 5 and position 15, only moment 1 runs.
    if (speed == 0.0f) {
        const int32_t first = FirstAtOrAfter(times, momentCount, previous);
        const int32_t end = FirstAtOrAfter(times, momentCount, position);
        return {first, end > first ? end - first : 0, 1};
    }
    // Forwards, the moments run are those in [position, position + speed). With times {0, 10, 20},
    // position 5 and speed 10, first is 1 and end is 2, so the one moment at time 10 runs.
    const float to = position + speed;
    if (speed > 0.0f) {
        const int32_t first = FirstAtOrAfter(times, momentCount, position);
        const int32_t end = FirstAtOrAfter(times, momentCount, to);
        return {first, end > first ? end - first : 0, 1};
    }
    // Backwards the walk mirrors the forward one: every moment in
    // (to, position], latest first.
    const int32_t first = LastAtOrBefore(times, momentCount, position);
    // For example, position 15 and speed -10 give first 1 and stop 0, so the moment at time 10
    // runs.
    const int32_t stop = LastAtOrBefore(times, momentCount, to);
    return {first, first > stop ? first - stop : 0, -1};
}

TimelinePosition Timeline_PositionAfter(float start, float speed, bool loops, float lastTime, float now)
{
    // With speed 0 nothing advances. previous takes the current position, and a looping timeline
    // that is past its last moment restarts at 0.
    if (speed == 0.0f) {
        TimelinePosition after{now, now};
        if (loops && now > lastTime)
            after.position = 0.0f;
        return after;
    }
    // If no moment moved the position, it advances by speed: start 5 and speed 2 give 7, with
    // previous 5. A position that a moment set is kept as it is.
    TimelinePosition after{now == start ? start + speed : now, start};
    // A looping timeline wraps forward past lastTime to 0 (7 past a last moment at 6 becomes 0),
    // or backward below 0 to lastTime.
    if (loops && speed > 0.0f && after.position > lastTime)
        after.position = 0.0f;
    if (loops && speed < 0.0f && after.position < 0.0f)
        after.position = lastTime;
    return after;
}

void Async_Deliver(int32_t map, int32_t eventNumber)
{
    AsyncLoadMap.asyncLoad = map;
    // Event numbers of 59 or less run no event, but the map is still destroyed and async_load goes
    // back to -1.
    if (eventNumber > 59)
        Event_AsyncAll(eventNumber);
    DsMap_DestroySlot(map);
    AsyncLoadMap.asyncLoad = -1;
}

void Async_ProcessAll()
{
    // Queued script calls run before HTTP threads are reaped and before requests are handled.
    ScriptCallbackQueue_Process();
    Http_ReapThreads();
    // Always this order: request threads take only the first lock, so the
    // pair can never be taken the other way round.
    CMutex* http = HttpMutex_Get();
    CReentrantLock* ds = DsMutex_Get();
    http->Lock();
    ds->Lock();
    Async_ProcessRequests();
    ds->Unlock();
    http->Unlock();
}

void Step_ForgetInstance(CInstance* instance)
{
    // Removing a dying instance here means no pending list or depth queue still holds it when
    // `UpdateActiveLists` next runs.
    PendingLists_Forget(instance);
    Layer_DepthQueueRemove(instance);
}

void Step_ClearPendingLists()
{
    PendingLists_Clear();
    Layer_DepthQueueClear();
}

void UpdateActiveLists()
{
    ProfilerMarker marker(PROFILER_LABEL_UPDATE_ACTIVE_LISTS);
    CRoom* room = Room_GetCurrent();
    // Activation is applied first, so the depth pass below sees which instances are deactivated.
    if (PendingLists_TakeActivation() && room != nullptr)
        room->ApplyActivation();
    for (CInstance* instance : PendingLists_TakeChangedObjects())
        instance->RelinkObject();
    if (Layer_DepthQueueCount() > 0) {
        // The newer object model applies depth changes through the layers, while the legacy path
        // reorders the room's active list directly.
        if (room != nullptr && Game_NewObjectModel()) {
            Layer_ApplyDepthChanges(room);
        } else if (room != nullptr) {
            const int32_t count = Layer_DepthQueueCount();
            std::vector<CInstance*> moved;
            // Every queued instance is taken out first and only then reinserted, so each `Insert`
            // sees a list without the moved ones. Deactivated instances and instances not in the
            // list are left where they are.
            for (int32_t i = 0; i < count; ++i) {
                CInstance* instance = Layer_DepthQueueEntry(i);
                if ((instance->flags & INSTANCE_DEACTIVATED) == 0 && room->active.Remove(instance))
                    moved.push_back(instance);
            }
            for (CInstance* instance : moved)
                room->active.Insert(instance);
        }
        // The queue is emptied even when no room is current, so stale entries are not carried into
        // a later step.
        Layer_DepthQueueClear();
    }
    for (int32_t system : PendingLists_TakeParticleSystems())
        ParticleSystem_MoveToDepthLayer(system);
}
