#pragma once
// The stepwise motion commands behind move_bounce_solid and
// move_bounce_all, move_contact_*, move_outside_*, move_towards_point,
// move_snap and action_wrap.
//
// "Free" means, with `all`, that self meets no instance at all there
// (`Command_PlaceEmpty` over every instance), else that it meets no solid
// instance (`Command_PlaceFree`). Directions are degrees counter-clockwise
// on a y-down screen. Main thread only.

#include <cstdint>

class CInstance;

// Bounces self off what it is about to hit: back to its previous position
// when it stands in something; then, precisely, a new direction from the
// free directions around the current one in steps of 10 degrees, or else
// the blocked speed components negated.
void Command_MoveBounce(CInstance* self, bool precise, bool all);
// Moves self pixel by pixel along the direction until the next pixel is
// not free, at most `maxDistance` pixels (1000 when 0 or less). Nothing
// when self is not free where it stands.
void Command_MoveContact(CInstance* self, float direction, float maxDistance, bool all);
// Moves self pixel by pixel along the direction while it is not free, at
// most `maxDistance` pixels (1000 when 0 or less); whether it ended free.
bool Command_MoveOutside(CInstance* self, float direction, float maxDistance, bool all);
// Aims self at the point with the speed.
void Command_MoveTowardsPoint(CInstance* self, float x, float y, float speed);
// Snaps the position to the grid; a step of 0 or less leaves that axis.
void Command_MoveSnap(CInstance* self, float hsnap, float vsnap);
// Wraps self around the room on the axes asked for, when it has left the
// room moving outwards.
void Command_MoveWrap(CInstance* self, bool horizontal, bool vertical);
