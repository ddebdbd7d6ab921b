#pragma once
// Instance creation by object alone, the parent's event by an action, and
// the globals of the older particle and relative-argument actions.

struct RValue;
class CInstance;

// (x, y, object) a new instance of the object at its old depth
// (`object_get_depth`); answers its id. Script 503.
RValue& kwl_Script_instance_create(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
// Runs the parent object's handler of the running event; answers 0.
RValue& kwl_Script_action_inherited(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
// Sets __part_syst -1, __part_emit [], __argument_relative 0 and
// __part_type [] on the global instance; answers 0.
RValue& kwl_Script___init_action(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
