/*
 * Defines the conditional actions and registers them as rows of name, function and number through
 * Action_RegisterRows. Each function reads its arguments with the VXG helpers. Every function
 * except F_If stores 1 or 0 in result. Position arguments are shifted by self's Action_OffsetX/Y
 * before they are tested.
 */
#include "runner/functions/ActionControlBuiltins.h"

#include <cmath>
#include <iterator>
#include <string>

#include "runner/core/Arguments.h"
#include "runner/core/Random.h"
#include "runner/core/ValueOps.h"
#include "runner/functions/ActionGroup.h"
#include "runner/core/BuiltinResult.h"
#include "runner/functions/CollisionBuiltins.h"
#include "runner/functions/DialogBuiltins.h"
#include "runner/functions/InstanceBuiltins.h"
#include "runner/functions/MathBuiltins.h"
#include "runner/object/CommandCollision.h"
#include "runner/object/InstanceTargets.h"
#include "runner/run/InputQuery.h"
#include "runner/run/InputState.h"

namespace action_control {
namespace {

using Args = RValue*;

// The buttons that F_IfMouse checks when it is asked whether no button is held.
constexpr int32_t kMouseButtons[] = {1, 2, 3};
// The dice side count is multiplied by this to give the random range, and a draw up to this value
// counts as a hit.
constexpr double kDiceScale = 1000.0;

void SetTruth(RValue& result, bool truth) { Builtin_SetNumber(result, truth ? 1.0 : 0.0); }

void F_If(RValue& result, CInstance*, CInstance*, int argc, Args a)
{
    // With no argument, result is left exactly as it came in.
    if (argc >= 1)
        result = a[0];
}

// Operators 3 and 4 (smaller or equal, larger or equal) are this action's
// own.
void F_IfVariable(RValue& result, CInstance*, CInstance*, int, Args a)
{
    const int32_t op = VXGI32(a, 2);
    const int order = Value_Compare(&a[0], &a[1], MathEpsilon, false);
    bool truth = false;
    // Operator 0 means equal, 1 smaller and 2 larger, with values within MathEpsilon comparing
    // equal; any other operator answers 0.
    switch (op) {
    case 0: truth = order == 0; break;
    case 1: truth = order < 0; break;
    case 2: truth = order > 0; break;
    case 3: truth = order <= 0; break;
    case 4: truth = order >= 0; break;
    default: break;
    }
    SetTruth(result, truth);
}

void F_IfNumber(RValue& result, CInstance* self, CInstance* other, int, Args a)
{
    const int32_t object = VXGI32(a, 0);
    const double number = VXGR(a, 1);
    const int32_t op = VXGI32(a, 2);
    // Action_Compare decides the result from the instance count of `object` and the number, using
    // the given operator.
    SetTruth(result, Action_Compare(Instance_Number(self, other, object), number, op));
}

void F_IfObject(RValue& result, CInstance* self, CInstance*, int, Args a)
{
    const int32_t object = VXGI32(a, 0);
    const float x = VXGF(a, 1) + Action_OffsetX(self), y = VXGF(a, 2) + Action_OffsetY(self);
    // A null self answers 0 without doing any placement test.
    SetTruth(result, self != nullptr && Command_PlaceMeeting(self, object, x, y));
}

// Free of every instance (`all` nonzero) or of solid ones.
bool PlaceIsEmpty(CInstance* self, Args a)
{
    const float x = VXGF(a, 0) + Action_OffsetX(self), y = VXGF(a, 1) + Action_OffsetY(self);
    const bool all = VXGI32(a, 2) != 0;
    // A null self counts as empty, so F_IfEmpty answers 1 and F_IfCollision answers 0 for it.
    if (self == nullptr)
        return true;
    return all ? Command_PlaceEmpty(self, x, y, TARGET_ALL) : Command_PlaceFree(self, x, y);
}

void F_IfEmpty(RValue& result, CInstance* self, CInstance*, int, Args a) { SetTruth(result, PlaceIsEmpty(self, a)); }

void F_IfCollision(RValue& result, CInstance* self, CInstance*, int, Args a)
{
    SetTruth(result, !PlaceIsEmpty(self, a));
}

void F_IfAligned(RValue& result, CInstance* self, CInstance*, int, Args a)
{
    SetTruth(result, Place_Snapped(self, VXGR(a, 0), VXGR(a, 1)));
}

// A chance of 1001 in sides x 1000: the draw counts 0 as a hit too.
void F_IfDice(RValue& result, CInstance*, CInstance*, int, Args a)
{
    const float sides = VXGF(a, 0);
    if (!(sides > 1.0f)) {
        SetTruth(result, true);
        return;
    }
    // For example, 6 sides gives a range of 6000, and the answer is 1 when Random_Int(6000) is at
    // most 1000. A side count of 1 or less, or NaN, always answers 1, and a range too large for
    // int32 is clamped to INT32_MAX.
    const double scaled = std::lrint(double(sides) * kDiceScale);
    const int32_t range = scaled > double(INT32_MAX) ? INT32_MAX : int32_t(scaled);
    SetTruth(result, Random_Int(range) <= uint32_t(kDiceScale));
}

void F_IfQuestion(RValue& result, CInstance*, CInstance*, int argc, Args a)
{
    RValue none;
    none.kind = VALUE_UNDEFINED;
    // A missing argument is shown as the text of an undefined value, under an empty title.
    const std::string text = Dialog_MessageText(argc >= 1 ? &a[0] : &none);
    const bool yes = InputQuery_ShowQuestion("", text.c_str());
    IO_Clear();
    SetTruth(result, yes);
}

// Buttons 1 to 3: held, or released this step; anything else: no button
// held.
void F_IfMouse(RValue& result, CInstance*, CInstance*, int, Args a)
{
    const int32_t button = VXGI32(a, 0);
    if (button >= 1 && button <= 3) {
        // For buttons 1 to 3, a button released this step still answers 1 even though it is no
        // longer held.
        SetTruth(result, IO_ButtonDown(button, 0) || IO_ButtonReleased(button, 0));
        return;
    }
    bool anyHeld = false;
    // For example, button 0 while the left button is held answers 0.
    for (int32_t b : kMouseButtons)
        anyHeld = anyHeld || IO_ButtonDown(b, 0);
    SetTruth(result, !anyHeld);
}

// Registered in this order.
const ActionRow kRows[] = {
    {"action_if", F_If, 1},
    {"action_if_variable", F_IfVariable, 3},
    {"action_if_number", F_IfNumber, 3},
    {"action_if_object", F_IfObject, 3},
    {"action_if_empty", F_IfEmpty, 3},
    {"action_if_collision", F_IfCollision, 3},
    {"action_if_aligned", F_IfAligned, 2},
    {"action_if_dice", F_IfDice, 1},
    {"action_if_question", F_IfQuestion, 1},
    {"action_if_mouse", F_IfMouse, 1},
};

}  // namespace
}  // namespace action_control

void ActionControlBuiltins_Register()
{
    using namespace action_control;
    Action_RegisterRows(kRows, int32_t(std::size(kRows)));
}
