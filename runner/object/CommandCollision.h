#pragma once
// The collision and placement commands behind collision_point,
// collision_rectangle, collision_circle and collision_ellipse,
// collision_line, instance_place, place_meeting, instance_position,
// position_meeting, place_empty and place_free, and their list forms.
//
// A target is -3 (every instance of the room, in list order), an object
// index (the object's instances and its descendants', in list order) or an
// instance id; other targets match nothing. A candidate matches when it is
// live (neither destroyed nor deactivated), is not self when `notMe` is
// set, and passes the instance test. Without a list (`list` -1) a query
// answers the first match or null; with a list it appends every match to
// that data-structure list as a pointer value and answers null.
//
// The rectangle, line and place queries search the collision tree where
// `Collision_PrepareQuery` says it can answer; the tree may offer
// candidates in another order than the room list. Main thread only.

#include <cstdint>

class CInstance;

CInstance* Command_CollisionPoint(CInstance* self, float x, float y, int32_t target, bool precise, bool notMe,
                                  int32_t list);
CInstance* Command_CollisionRectangle(CInstance* self, float x1, float y1, float x2, float y2, int32_t target,
                                      bool precise, bool notMe, int32_t list);
CInstance* Command_CollisionEllipse(CInstance* self, float x1, float y1, float x2, float y2, int32_t target,
                                    bool precise, bool notMe, int32_t list);
CInstance* Command_CollisionLine(CInstance* self, float x1, float y1, float x2, float y2, int32_t target,
                                 bool precise, bool notMe, int32_t list);

// The instances self would collide with if it stood at (x, y). Self is
// moved there for the test and back afterwards, with its old bounding box.
CInstance* Command_InstancePlace(CInstance* self, float x, float y, int32_t target, int32_t list);
bool Command_PlaceMeeting(CInstance* self, int32_t target, float x, float y);

// The instances whose masks hold the point (always precise).
CInstance* Command_InstancePosition(float x, float y, int32_t target, int32_t list);
bool Command_PositionMeeting(float x, float y, int32_t target);

// Whether self at (x, y) meets no instance of the target (an object that
// does not exist: true) / no solid instance.
bool Command_PlaceEmpty(CInstance* self, float x, float y, int32_t target);
bool Command_PlaceFree(CInstance* self, float x, float y);
