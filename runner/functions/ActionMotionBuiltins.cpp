/*
 * Turns the motion actions into changes of the caller's motion fields or into motion commands. The
 * relative flag set by F_SetRelative decides whether values replace the instance's own or, through
 * Relative, are added to them. Position arguments are offset through Action_OffsetX and
 * Action_OffsetY, so a relative point is measured from the caller. Most actions return at once
 * when there is no caller; the snap, point and planner-step actions hand the caller straight to
 * the call they make.
 */
#include "runner/functions/ActionMotionBuiltins.h"

#include <cstring>
#include <iterator>

#include "runner/core/Arguments.h"
#include "runner/core/Error.h"
#include "runner/core/Random.h"
#include "runner/core/Value.h"
#include "runner/functions/ActionGroup.h"
#include "runner/functions/MotionBuiltins.h"
#include "runner/motion/LinearMotion.h"
#include "runner/motion/PotentialMotion.h"
#include "runner/motion/CommandMotion.h"
#include "runner/object/EventTable.h"
#include "runner/object/Instance.h"
#include "runner/object/InstanceTargets.h"

namespace action_motion {
namespace {

using Args = RValue*;

// The direction pad is laid out like a numeric keypad, lower row first;
// the middle position stops the instance.
constexpr int kPadSize = 9;
constexpr int kPadMiddle = 4;
// Index 0 is the lower-left key at 225 degrees, 2 the lower-right at 315, 6 the upper-left at 135
// and 8 the upper-right at 45; index 4 is never used as a direction.
constexpr float kPadDirections[kPadSize] = {225, 270, 315, 180, 0, 0, 135, 90, 45};

// One attempt fewer than `move_random`, as the action always had.
constexpr int kRandomAttempts = 99;

// The current value is added only when the flag is set: value 3 over current 2 gives 5 when
// relative and 3 otherwise.
float Relative(float value, float current) { return Argument_Relative ? value + current : value; }

void F_SetRelative(RValue&, CInstance*, CInstance*, int, Args a) { Argument_Relative = VXGB(a, 0); }

void F_Move(RValue&, CInstance* self, CInstance*, int, Args a)
{
    // Only a string argument is read as the pad; any other kind counts as a wrong argument.
    const char* pad = Value_Kind(&a[0]) == VALUE_STRING ? VXGS(a, 0) : nullptr;
    float speed = VXGF(a, 1);
    // The pad must be exactly nine characters; any other length reports an error even when there
    // is no caller.
    if (pad == nullptr || std::strlen(pad) != size_t(kPadSize)) {
        Error_Show("Wrong argument to action_move().", false);
        return;
    }
    // A pad with no '1' leaves the motion unchanged; requiring one here is what lets the drawing
    // loop below end.
    if (self == nullptr || std::strchr(pad, '1') == nullptr)
        return;
    // A relative speed is added to the current one before a key is picked.
    speed = Relative(speed, self->speed);
    // Keys are drawn until one marked '1' comes up: with pad "000000001" only key 8 is accepted,
    // giving direction 45.
    int position = int(Random_Int(kPadSize));
    while (pad[position] != '1')
        position = int(Random_Int(kPadSize));
    // The middle key stops the instance with direction 0 and speed 0, whatever speed was given.
    if (position == kPadMiddle) {
        self->SetDirection(0.0f);
        self->SetSpeed(0.0f);
        return;
    }
    self->SetDirection(kPadDirections[position]);
    self->SetSpeed(speed);
}

void F_SetMotion(RValue&, CInstance* self, CInstance*, int, Args a)
{
    const float direction = VXGF(a, 0), speed = VXGF(a, 1);
    if (self == nullptr)
        return;
    // Relative motion is added to the current motion through AddMotion instead of replacing
    // direction and speed.
    if (Argument_Relative) {
        self->AddMotion(direction, speed);
        return;
    }
    self->SetDirection(direction);
    self->SetSpeed(speed);
}

void F_SetHSpeed(RValue&, CInstance* self, CInstance*, int, Args a)
{
    const float value = VXGF(a, 0);
    if (self != nullptr)
        self->SetHSpeed(Relative(value, self->hspeed));
}

void F_SetVSpeed(RValue&, CInstance* self, CInstance*, int, Args a)
{
    const float value = VXGF(a, 0);
    if (self != nullptr)
        self->SetVSpeed(Relative(value, self->vspeed));
}

void F_SetGravity(RValue&, CInstance* self, CInstance*, int, Args a)
{
    const float direction = VXGF(a, 0), amount = VXGF(a, 1);
    if (self == nullptr)
        return;
    // Direction and amount are each relative to their own current value.
    self->gravity_direction = Relative(direction, self->gravity_direction);
    self->gravity = Relative(amount, self->gravity);
}

void F_SetFriction(RValue&, CInstance* self, CInstance*, int, Args a)
{
    const float value = VXGF(a, 0);
    if (self != nullptr)
        self->friction = Relative(value, self->friction);
}

void F_MovePoint(RValue&, CInstance* self, CInstance*, int, Args a)
{
    const float x = VXGF(a, 0) + Action_OffsetX(self), y = VXGF(a, 1) + Action_OffsetY(self);
    Command_MoveTowardsPoint(self, x, y, VXGF(a, 2));
}

void F_MoveTo(RValue&, CInstance* self, CInstance*, int, Args a)
{
    const float x = VXGF(a, 0) + Action_OffsetX(self), y = VXGF(a, 1) + Action_OffsetY(self);
    if (self != nullptr)
        self->SetPosition(x, y);
}

void F_MoveStart(RValue&, CInstance* self, CInstance*, int, Args)
{
    // Returns the instance to the position it started at.
    if (self != nullptr)
        self->SetPosition(self->xstart, self->ystart);
}

void F_MoveRandom(RValue&, CInstance* self, CInstance*, int, Args a)
{
    const int hsnap = VXGI32(a, 0), vsnap = VXGI32(a, 1);
    if (self != nullptr)
        Motion_MoveRandom(self, hsnap, vsnap, kRandomAttempts);
}

void F_Snap(RValue&, CInstance* self, CInstance*, int, Args a) { Command_MoveSnap(self, VXGF(a, 0), VXGF(a, 1)); }

void F_Wrap(RValue&, CInstance* self, CInstance*, int, Args a)
{
    const int32_t direction = VXGI32(a, 0);
    if (self != nullptr)
        Command_MoveWrap(self, direction == 0 || direction == 2, direction == 1 || direction == 2);
}

void F_ReverseX(RValue&, CInstance* self, CInstance*, int, Args)
{
    if (self != nullptr)
        self->SetHSpeed(-self->hspeed);
}

void F_ReverseY(RValue&, CInstance* self, CInstance*, int, Args)
{
    if (self != nullptr)
        self->SetVSpeed(-self->vspeed);
}

void F_MoveContact(RValue&, CInstance* self, CInstance*, int, Args a)
{
    const float direction = VXGF(a, 0), distance = VXGF(a, 1);
    const bool all = VXGB(a, 2);
    if (self != nullptr)
        Command_MoveContact(self, direction, distance, all);
}

void F_Bounce(RValue&, CInstance* self, CInstance*, int, Args a)
{
    const bool advanced = VXGB(a, 0), all = VXGB(a, 1);
    if (self != nullptr)
        Command_MoveBounce(self, advanced, all);
}


void F_PathPosition(RValue&, CInstance* self, CInstance*, int, Args a)
{
    const float value = VXGF(a, 0);
    if (self == nullptr)
        return;
    // Without a path record the current position counts as 0, so a relative value acts as an
    // absolute one.
    const float current = self->pathTimeline != nullptr ? self->pathTimeline->path_position : 0.0f;
    self->SetPathPosition(Relative(value, current));
}

void F_PathSpeed(RValue&, CInstance* self, CInstance*, int, Args a)
{
    const float value = VXGF(a, 0);
    if (self == nullptr)
        return;
    const float current = self->pathTimeline != nullptr ? self->pathTimeline->path_speed : 0.0f;
    // The current speed is read from the field directly, while the write goes through
    // PathTimeline().
    self->PathTimeline()->path_speed = Relative(value, current);
}

void F_LinearStep(RValue&, CInstance* self, CInstance*, int, Args a)
{
    const float x = VXGF(a, 0) + Action_OffsetX(self), y = VXGF(a, 1) + Action_OffsetY(self);
    const float stepSize = VXGF(a, 2);
    const bool checkAll = VXGB(a, 3);
    // Both planner steps check against TARGET_ALL; this one reads its last argument as a boolean.
    Motion_LinearStep(self, x, y, stepSize, TARGET_ALL, checkAll);
}

void F_PotentialStep(RValue&, CInstance* self, CInstance*, int, Args a)
{
    const float x = VXGF(a, 0) + Action_OffsetX(self), y = VXGF(a, 1) + Action_OffsetY(self);
    const float stepSize = VXGF(a, 2);
    // The last argument is read as an integer, so any non-zero value turns checking on.
    const bool checkAll = VXGI32(a, 3) != 0;
    Motion_PotentialStep(self, x, y, stepSize, TARGET_ALL, checkAll);
}

// action_path and action_path_end register the motion built-ins directly, without an action
// wrapper.
const ActionRow kRows[] = {
    {"action_set_relative", F_SetRelative, 1},
    {"action_move", F_Move, 2},
    {"action_set_motion", F_SetMotion, 2},
    {"action_set_hspeed", F_SetHSpeed, 1},
    {"action_set_vspeed", F_SetVSpeed, 1},
    {"action_set_gravity", F_SetGravity, 2},
    {"action_set_friction", F_SetFriction, 1},
    {"action_move_point", F_MovePoint, 3},
    {"action_move_to", F_MoveTo, 2},
    {"action_move_start", F_MoveStart, 0},
    {"action_move_random", F_MoveRandom, 2},
    {"action_snap", F_Snap, 2},
    {"action_wrap", F_Wrap, 1},
    {"action_reverse_xdir", F_ReverseX, 0},
    {"action_reverse_ydir", F_ReverseY, 0},
    {"action_move_contact", F_MoveContact, 3},
    {"action_bounce", F_Bounce, 2},
    {"action_path", Motion_PathStart, 4},
    {"action_path_end", Motion_PathEnd, 0},
    {"action_path_position", F_PathPosition, 1},
    {"action_path_speed", F_PathSpeed, 1},
    {"action_linear_step", F_LinearStep, 4},
    {"action_potential_step", F_PotentialStep, 4},
};

}  // namespace
}  // namespace action_motion

void ActionMotionBuiltins_Register()
{
    using namespace action_motion;
    Action_RegisterRows(kRows, int32_t(std::size(kRows)));
}
