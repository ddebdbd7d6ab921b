#pragma once
// The action registration group: the function forms of the drag-and-drop
// action library, one built-in per action block, registered fifth in the
// start-up order. Every action that honours the relative flag
// (`Argument_Relative`, set by `action_set_relative` and cleared around
// every event) adds the caller's own value to its argument. Main thread
// only.

#include <cstdint>

#include "runner/core/BuiltinTable.h"

class CInstance;

// One row of an action table: the script name, the function and the
// registered argument count.
struct ActionRow {
    const char* name;
    BuiltinFunctionPtr function;
    int32_t argc;
};

// The caller's x or y when the relative flag is set, else 0: what a
// position argument is offset by.
float Action_OffsetX(const CInstance* self);
float Action_OffsetY(const CInstance* self);

// The comparison of the conditional actions: 0 equal, 1 smaller than, 2
// larger than; any other operator is false.
bool Action_Compare(double value, double against, int32_t op);

// Registers the rows in order.
void Action_RegisterRows(const ActionRow* rows, int32_t count);

// Appends the group's 136 rows in registration order.
void Function_Action_Register();
