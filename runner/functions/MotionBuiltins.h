#pragma once
// The motion built-ins of the game group: random placement, snapping,
// heading for a point, stepping to contact or out of overlap, bouncing,
// wrapping at the room's edges, setting and adding motion, box distances,
// and starting and ending paths. Main thread only.

class CInstance;
struct RValue;

// The position at which `move_random` puts the instance: up to `attempts`
// draws (100 for `move_random`, 99 for its action) inside the range that
// keeps its box in the room, the first free of solid instances taken; false
// (nothing moved) when none was free. An empty range stays on its lower
// end.
bool Motion_MoveRandom(CInstance* self, int hsnap, int vsnap, int attempts);

// path_start (also the path action): the path from its start, relative
// unless `absolute`; path_end stops it.
void Motion_PathStart(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void Motion_PathEnd(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);

// Appends the rows in registration order, the motion-planning rows last.
void MotionBuiltins_Register();
