#pragma once
// Small shared game scripts: changing rooms and destroying instances by
// target (creating one after a delay is DelayedAction's).

struct RValue;
class CInstance;

// (room) goes to the room at the end of the step; answers 0.
RValue& kwl_Script_to_room(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
// (targets...) destroys, with their destroy events, every instance each
// argument names (an id, an object's instances, or a special target), in
// argument order; answers 0.
RValue& kwl_Script_destroy_self(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
