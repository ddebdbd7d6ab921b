/*
 * Room, alarm and timeline actions. The goto, restart and previous-room actions set
 * Run_TransitionKind to 0 and then hand the change to the Command_Room calls, while the next-room
 * action calls Room_GotoNext and leaves the transition kind alone. The two questions compare
 * Run_CurrentRoomIndex with Room_Last or Room_First. The alarm and timeline actions work on the
 * calling instance and do nothing when it is null. Timeline values are written through
 * PathTimeline(), but the relative forms read the pathTimeline field, which may be null.
 */
#include "runner/functions/ActionRoomBuiltins.h"

#include <iterator>

#include "runner/core/Arguments.h"
#include "runner/functions/ActionGroup.h"
#include "runner/core/BuiltinResult.h"
#include "runner/functions/RoomControlBuiltins.h"
#include "runner/room/CommandRoom.h"
#include "runner/object/EventTable.h"
#include "runner/object/Instance.h"
#include "runner/room/RoomTable.h"
#include "runner/core/MainState.h"
#include "runner/run/RoomSwitch.h"

namespace action_room {
namespace {

using Args = RValue*;

void F_AnotherRoom(RValue&, CInstance*, CInstance*, int, Args a)
{
    const int32_t room = VXGI32(a, 0);
    // The transition kind is cleared before the goto is recorded; F_NextRoom does not clear it.
    Run_TransitionKind = 0;
    Command_RoomGoto(room);
}

void F_CurrentRoom(RValue&, CInstance*, CInstance*, int, Args)
{
    Run_TransitionKind = 0;
    Command_RoomRestart();
}

void F_NextRoom(RValue&, CInstance*, CInstance*, int, Args) { Room_GotoNext(); }

void F_PreviousRoom(RValue&, CInstance*, CInstance*, int, Args)
{
    Run_TransitionKind = 0;
    Command_RoomGotoPrevious();
}

void F_IfNextRoom(RValue& result, CInstance*, CInstance*, int, Args)
{
    // The answer is 1 unless the current room is the last one, so an index equal to Room_Last()
    // gives 0.
    Builtin_SetNumber(result, Run_CurrentRoomIndex != Room_Last() ? 1.0 : 0.0);
}

void F_IfPreviousRoom(RValue& result, CInstance*, CInstance*, int, Args)
{
    Builtin_SetNumber(result, Run_CurrentRoomIndex != Room_First() ? 1.0 : 0.0);
}

// An alarm that is off (below 0) starts from the given steps even when
// relative.
void F_SetAlarm(RValue&, CInstance* self, CInstance*, int, Args a)
{
    // The arguments are read before the null-self check.
    int32_t steps = VXGI32(a, 0);
    const int32_t alarm = VXGI32(a, 1);
    if (self == nullptr)
        return;
    const int32_t current = self->GetAlarm(alarm);
    // For example, with the alarm at 10, a relative 5 gives 15; with the alarm at -1, a relative 5
    // gives 5.
    if (Argument_Relative && current >= 0)
        steps += current;
    self->SetAlarm(alarm, steps);
}

// Sets or clears the given bits in self->flags and leaves the others alone; self must not be null.
void SetFlag(CInstance* self, uint32_t flag, bool on)
{
    if (on)
        self->flags |= flag;
    else
        self->flags &= ~flag;
}

// The index is set first, then the position in the record returned by PathTimeline().
void StartTimeline(CInstance* self, int32_t timeline, float position)
{
    self->SetTimelineIndex(timeline);
    self->PathTimeline()->timeline_position = position;
}

void F_SetTimeline(RValue&, CInstance* self, CInstance*, int, Args a)
{
    const int32_t timeline = VXGI32(a, 0);
    const float position = VXGF(a, 1);
    if (self == nullptr)
        return;
    StartTimeline(self, timeline, position);
    SetFlag(self, INSTANCE_TIMELINE_RUNNING, true);
}

void F_TimelineSet(RValue&, CInstance* self, CInstance*, int, Args a)
{
    const int32_t timeline = VXGI32(a, 0);
    const float position = VXGF(a, 1);
    const int32_t start = VXGI32(a, 2), loop = VXGI32(a, 3);
    if (self == nullptr)
        return;
    StartTimeline(self, timeline, position);
    // The running flag is set only when the third argument is 0, and looping only when the fourth
    // is exactly 1. For example, start 1 and loop 2 leave both flags cleared.
    SetFlag(self, INSTANCE_TIMELINE_RUNNING, start == 0);
    SetFlag(self, INSTANCE_TIMELINE_LOOPS, loop == 1);
}

// Without a path and timeline record the current value counts as -1.
void F_SetTimelinePosition(RValue&, CInstance* self, CInstance*, int, Args a)
{
    float value = VXGF(a, 0);
    if (self == nullptr)
        return;
    // For example, a relative 3 with no record stores 2; with a record at position 5 it stores 8.
    if (Argument_Relative)
        value += self->pathTimeline != nullptr ? self->pathTimeline->timeline_position : -1.0f;
    self->PathTimeline()->timeline_position = value;
}

void F_SetTimelineSpeed(RValue&, CInstance* self, CInstance*, int, Args a)
{
    float value = VXGF(a, 0);
    if (self == nullptr)
        return;
    if (Argument_Relative)
        value += self->pathTimeline != nullptr ? self->pathTimeline->timeline_speed : -1.0f;
    // The same rule as the position: with no record, a relative 0.5 stores -0.5.
    self->PathTimeline()->timeline_speed = value;
}

void F_TimelineStart(RValue&, CInstance* self, CInstance*, int, Args)
{
    // Start and pause only change the flag, so the position is kept and a paused timeline resumes
    // where it stopped.
    if (self != nullptr)
        SetFlag(self, INSTANCE_TIMELINE_RUNNING, true);
}

void F_TimelinePause(RValue&, CInstance* self, CInstance*, int, Args)
{
    if (self != nullptr)
        SetFlag(self, INSTANCE_TIMELINE_RUNNING, false);
}

void F_TimelineStop(RValue&, CInstance* self, CInstance*, int, Args)
{
    if (self == nullptr)
        return;
    // Unlike pause, stop also returns the position to 0.
    self->PathTimeline()->timeline_position = 0.0f;
    SetFlag(self, INSTANCE_TIMELINE_RUNNING, false);
}

const ActionRow kRows[] = {
    {"action_another_room", F_AnotherRoom, 1},
    {"action_current_room", F_CurrentRoom, 0},
    {"action_next_room", F_NextRoom, 0},
    {"action_previous_room", F_PreviousRoom, 0},
    {"action_if_next_room", F_IfNextRoom, 0},
    {"action_if_previous_room", F_IfPreviousRoom, 0},
    {"action_set_alarm", F_SetAlarm, 2},
    {"action_set_timeline", F_SetTimeline, 2},
    {"action_timeline_set", F_TimelineSet, 4},
    {"action_set_timeline_position", F_SetTimelinePosition, 1},
    {"action_set_timeline_speed", F_SetTimelineSpeed, 1},
    {"action_timeline_start", F_TimelineStart, 0},
    {"action_timeline_pause", F_TimelinePause, 0},
    {"action_timeline_stop", F_TimelineStop, 0},
};

}  // namespace
}  // namespace action_room

void ActionRoomBuiltins_Register()
{
    using namespace action_room;
    Action_RegisterRows(kRows, int32_t(std::size(kRows)));
}
