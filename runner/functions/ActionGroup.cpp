/*
 * Holds the helpers every action table shares and the entry point that registers all action
 * groups. Each group file passes its kRows table to Action_RegisterRows. Function_Action_Register
 * calls the groups in a fixed order, so the built-ins are appended group by group, motion first
 * and resources last.
 */
#include "runner/functions/ActionGroup.h"

#include "runner/core/BuiltinTable.h"
#include "runner/functions/ActionControlBuiltins.h"
#include "runner/functions/ActionDrawBuiltins.h"
#include "runner/functions/ActionGameBuiltins.h"
#include "runner/functions/ActionInstanceBuiltins.h"
#include "runner/functions/ActionMotionBuiltins.h"
#include "runner/functions/ActionParticleBuiltins.h"
#include "runner/functions/ActionResourceBuiltins.h"
#include "runner/functions/ActionRoomBuiltins.h"
#include "runner/functions/ActionScoreBuiltins.h"
#include "runner/functions/ActionSoundBuiltins.h"
#include "runner/object/EventTable.h"
#include "runner/object/Instance.h"

// Zero when the flag is off or there is no caller, so a relative action without an instance uses
// its arguments as absolute positions.
float Action_OffsetX(const CInstance* self) { return Argument_Relative && self != nullptr ? self->x : 0.0f; }

float Action_OffsetY(const CInstance* self) { return Argument_Relative && self != nullptr ? self->y : 0.0f; }

bool Action_Compare(double value, double against, int32_t op)
{
    switch (op) {
    case 0: return value == against;
    case 1: return value < against;
    case 2: return value > against;
    default: return false;
    }
}

void Action_RegisterRows(const ActionRow* rows, int32_t count)
{
    // Each row goes to Function_Register unchanged, with true as the fourth argument for every
    // action.
    for (int32_t i = 0; i < count; ++i)
        Function_Register(rows[i].name, rows[i].function, rows[i].argc, true);
}

void Function_Action_Register()
{
    ActionMotionBuiltins_Register();
    ActionInstanceBuiltins_Register();
    ActionRoomBuiltins_Register();
    ActionControlBuiltins_Register();
    ActionGameBuiltins_Register();
    ActionDrawBuiltins_Register();
    ActionScoreBuiltins_Register();
    ActionParticleBuiltins_Register();
    ActionSoundBuiltins_Register();
    ActionResourceBuiltins_Register();
}
