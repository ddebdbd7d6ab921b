#pragma once
// Small shared game scripts: changing rooms, destroying instances by target
// and creating an instance after a delay of game time.

struct RValue;
class CInstance;

// (room) goes to the room at the end of the step; answers 0.
RValue& kwl_Script_to_room(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
// (targets...) destroys, with their destroy events, every instance each
// argument names (an id, an object's instances, or a special target), in
// argument order; answers 0.
RValue& kwl_Script_destroy_self(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
// (x, y, object, delay) creates a delay object at (0, 0) armed to create
// the instance when the delay has run out; answers 0.
RValue& kwl_Script_instance_create_delayed(CInstance* self, CInstance* other, RValue& result, int argc,
                                           RValue** args);
