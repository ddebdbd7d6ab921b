/*
 * Supplies the tween setter scripts for game-defined variables. `CUSTOM_SETTER` generates each one
 * as a thin wrapper that passes a fixed slot number to `WriteSlot`. WriteSlot answers 0, copies
 * argument 0 and writes it into that slot on whatever argument 1 names, and writes nothing when
 * argument 1 is undefined. Because a setter addresses its variable only by number, each slot has
 * to match the variable's slot in the game's variable table.
 */
#include "game/tween/CustomSetters.h"

#include "game/GameApi.h"
#include "game/tween/TweenArgs.h"
#include "runner/core/RefArray.h"
#include "runner/object/InstanceTargets.h"
#include "runner/object/VariableAccess.h"

namespace {

// The game variable slots the setters write.
enum : int32_t {
    // A setter writes whatever variable holds its slot number, so each entry has to agree with the
    // slot the like-named variable uses elsewhere.
    SLOT_H = 57,
    SLOT_M_CURRENT_PERCENTAGE = 154,
    SLOT_M_DISP_X = 167,
    SLOT_M_DISP_Y = 168,
    SLOT_M_FADE_AMT = 189,
    SLOT_M_JAW_ANGLE_OFFSET = 267,
    SLOT_M_LENGTH0 = 277,
    SLOT_M_LENGTH1 = 278,
    SLOT_M_LENGTH2 = 279,
    SLOT_M_MOVEMENT_OFFSET_Y = 295,
    SLOT_M_OFFSET = 306,
    SLOT_M_OFFSET0 = 307,
    SLOT_M_OFFSET1 = 308,
    SLOT_M_OFFSET2 = 309,
    SLOT_M_POS_Y = 343,
    SLOT_M_RADIUS = 356,
    SLOT_M_T = 449,
    SLOT_M_ZOOM_AMT = 528,
    SLOT_SCROLL_SPEED = 554,
};

RValue& WriteSlot(int32_t slot, RValue& result, int argc, RValue** args)
{
    // The result is set first so that both paths answer 0.
    TweenResultReal(result, 0.0);
    // The local copy is released after the write on both paths.
    RValue value = *TweenArg(argc, args, 0);
    const RValue* target = TweenArg(argc, args, 1);
    // TweenArg reads a missing argument 1 as undefined, so a call with only a value writes
    // nothing.
    if (Value_Kind(target) != VALUE_UNDEFINED)
        Variable_SetSlot(Value_ToInt32(target), slot, ARRAY_INDEX_NONE, &value);
    Value_Release(&value);
    return result;
}

}  // namespace

// Ignores its arguments.
RValue& kwl_Script_Custom_Setters(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    return TweenResultReal(result, 0.0);
}

// For example, CUSTOM_SETTER(h__, SLOT_H) defines kwl_Script_h__, which writes slot 57.
#define CUSTOM_SETTER(Name, Slot)                                                                        \
    RValue& kwl_Script_##Name(CInstance*, CInstance*, RValue& result, int argc, RValue** args)          \
    {                                                                                                    \
        GAME_ROUTINE();                                                                                  \
        return WriteSlot(Slot, result, argc, args);                                                      \
    }

CUSTOM_SETTER(h__, SLOT_H)
CUSTOM_SETTER(mOffset__, SLOT_M_OFFSET)
CUSTOM_SETTER(mJawAngleOffset__, SLOT_M_JAW_ANGLE_OFFSET)
CUSTOM_SETTER(mMovementOffsetY__, SLOT_M_MOVEMENT_OFFSET_Y)
CUSTOM_SETTER(mCurrentPercentage__, SLOT_M_CURRENT_PERCENTAGE)
CUSTOM_SETTER(mDispX__, SLOT_M_DISP_X)
CUSTOM_SETTER(mDispY__, SLOT_M_DISP_Y)
CUSTOM_SETTER(scrollSpeed__, SLOT_SCROLL_SPEED)
CUSTOM_SETTER(mT__, SLOT_M_T)
CUSTOM_SETTER(mFadeAmt__, SLOT_M_FADE_AMT)
CUSTOM_SETTER(mLength0__, SLOT_M_LENGTH0)
CUSTOM_SETTER(mLength1__, SLOT_M_LENGTH1)
CUSTOM_SETTER(mLength2__, SLOT_M_LENGTH2)
CUSTOM_SETTER(mOffset0__, SLOT_M_OFFSET0)
CUSTOM_SETTER(mOffset1__, SLOT_M_OFFSET1)
CUSTOM_SETTER(mOffset2__, SLOT_M_OFFSET2)
CUSTOM_SETTER(mRadius__, SLOT_M_RADIUS)
CUSTOM_SETTER(mZoomAmt__, SLOT_M_ZOOM_AMT)
CUSTOM_SETTER(mPosY__, SLOT_M_POS_Y)
