#pragma once
// Collisions of instances: the tests of an instance's mask against a point,
// a rectangle, an ellipse, a line and another instance; the bounding box;
// the collision tree that every query and the collision stage search; and
// the collision stage itself (`HandleCollision`).
//
// Bounding boxes are integers with right and bottom inclusive. A box is
// recomputed lazily: moving an instance only marks it dirty and puts it on
// the dirty list, and the next query or collision stage refreshes it and
// its tree entry. Only instances whose objects take part in a collision
// pair search the tree in the collision stage, and only after they moved
// (or collided, or show an animated precise mask).
//
// The tree exists only while the collision-tree option is on; without it
// the stage walks the object collision pairs and queries scan the room.
// Main thread only.

#include <cstdint>

#include "runner/data/CollisionPlacement.h"

class CInstance;
class RTree;

// ---- options --------------------------------------------------------------

// The collision-tree option and the rounding option, as the game options
// give them (the newer data-file format sets both). Loading sets them.
void Collision_SetOptions(bool treeOption, bool roundOption);
bool Collision_TreeOption();
bool Collision_RoundOption();

// Whole pixels from a coordinate for bounding boxes and the precise
// instance test: truncation toward zero while the tree option is on and the
// rounding option off, else the nearest integer with ties to even. NaN
// gives 0 and values beyond the 32-bit range saturate.
int32_t Collision_ToPixel(float value);
// The nearest integer, ties to even (the shape tests always round).
int32_t Collision_RoundPixel(float value);

// ---- per-instance tests ---------------------------------------------------

// Each answers false for a destroyed instance or a missing mask sprite.
// With `precise`, an instance whose sprite has pixel masks is tested pixel
// by pixel after its box (and, for a rotated-box sprite, its oriented box).
bool Instance_CollisionPoint(CInstance* instance, float x, float y, bool precise);
bool Instance_CollisionRectangle(CInstance* instance, float x1, float y1, float x2, float y2, bool precise);
bool Instance_CollisionEllipse(CInstance* instance, float x1, float y1, float x2, float y2, bool precise);
bool Instance_CollisionLine(CInstance* instance, float x1, float y1, float x2, float y2, bool precise);
// False for the instance itself and when either is destroyed.
bool Instance_CollisionInstance(CInstance* instance, CInstance* other, bool precise);
bool Instance_CollisionSkeleton(CInstance* instance, CInstance* other, bool precise);

// Recomputes the bounding box from the mask sprite, position, scales and
// angle, clears the dirty flag, sets the precise flag from the sprite and,
// with `updateTree`, moves the instance's tree entry.
void Instance_ComputeBoundingBox(CInstance* instance, bool updateTree);
// The mask sprite: mask_index when it is 0 or more, else sprite_index.
int32_t Instance_MaskSprite(const CInstance* instance);

// ---- oriented boxes -------------------------------------------------------

// Four corners in order around the box (double precision).
struct OrientedBox {
    double x[4];
    double y[4];
};

// The unit normals of the edges corner 0 -> 1 and 1 -> 2, in single
// precision; a zero-length edge gives a zero axis, which separates nothing.
void OrientedBox_Axes(const OrientedBox& box, float axisX[2], float axisY[2]);
// The mask box of the instance turned and scaled with it; false when it has
// no mask sprite.
bool OrientedBox_FromInstance(const CInstance* instance, OrientedBox* out);
// Separating-axis tests; touching counts as apart.
bool OrientedBox_Overlaps(const OrientedBox& a, const OrientedBox& b);
bool OrientedBox_OverlapsEllipse(const OrientedBox& box, double centreX, double centreY, double a, double b);
bool OrientedBox_OverlapsSegment(const OrientedBox& box, double x1, double y1, double x2, double y2);
bool OrientedBox_ContainsPoint(const OrientedBox& box, double x, double y);

bool Collision_RotatedInstances(const CInstance* a, const CInstance* b);
bool Collision_RotatedRectangle(const CInstance* instance, float x1, float y1, float x2, float y2);
bool Collision_RotatedEllipse(const CInstance* instance, float x1, float y1, float x2, float y2);
bool Collision_RotatedLine(const CInstance* instance, float x1, float y1, float x2, float y2);
bool Collision_RotatedPoint(const CInstance* instance, float x, float y);
// Whether (x, y) lies in the ellipse inscribed in the integer rectangle.
bool Collision_EllipseContainsPoint(const CollisionRect& rect, int32_t x, int32_t y);

// ---- the tree -------------------------------------------------------------

// The tree, or null while none has been made.
RTree* Collision_Tree();
// Set by the first query over all instances; while set every instance
// with collisions enabled is kept in the tree. A room reset clears it.
extern bool Collision_AllInstancesInTree;

// Room end and run end: an empty tree and empty lists.
void Collision_ResetTree();
// An instance created or entering a room: its box and tree entry, and a
// place on the collision-object list when its object has collision pairs.
void Collision_AddInstance(CInstance* instance);
// The instance moved or changed shape: refresh it before the next search.
void Collision_MarkDirty(CInstance* instance);
void Collision_QueueObjectInstance(CInstance* instance);
void Collision_RemoveInstance(CInstance* instance);
void Collision_UpdateInstance(CInstance* instance, const CollisionRect& oldBox);
// Refreshes every box on the dirty list; run before every search.
void Collision_UpdateDirty();
// A new empty tree filled again from the current room's active list; with
// `clearMarks`, objects lose their kept-in-tree mark first.
void Collision_RebuildTree(bool clearMarks);
bool Collision_InstanceExcluded(const CInstance* instance);
// The instance is on the dirty list / the collision-object list.
bool Collision_IsDirtyQueued(const CInstance* instance);
bool Collision_IsObjectQueued(const CInstance* instance);

// ---- the collision stage ----------------------------------------------------

// Once a step (not when the physics world stepped): collision events
// between colliding instances, with the solid response.
void HandleCollision();

// Counters of the last stage, for the debug overlay and benchmarks.
struct CollisionPassStats {
    int32_t pass;        // raised after each stage in tree mode
    int32_t hits;        // pairs recorded by the tree search
    int32_t candidates;  // entries offered by the tree in the last stage
    int32_t collisions;  // pairs that collided and were handled
};
CollisionPassStats Collision_PassStats();

// ---- queries ----------------------------------------------------------------

// Prepares a query for `target` (an instance id, an object index or -3 all
// instances): 2 scan the room without the tree, -1 nothing can match, 1
// search the tree. `objectOut` receives the object for an object index.
class CObject;
int32_t Collision_PrepareQuery(int32_t target, CObject** objectOut);

// What a query search reads and leaves behind: the command layer fills the
// first fields before searching and reads the rest afterwards.
struct CollisionQuery {
    int32_t target = -3;
    int32_t list = -1;          // a data-structure list to append hits to, or -1
    CInstance* found = nullptr;
    bool placeFree = true;
};
extern CollisionQuery Collision_Query;

// User data of the line and rectangle callbacks.
struct CollisionShapeQuery {
    CInstance* self;
    double x1, y1, x2, y2;
    bool precise;
    bool notMe;
};

// Candidate callbacks for `RTree` searches: true to go on.
bool Collision_QueryLineCallback(CInstance* candidate, void* userData);
bool Collision_QueryRectangleCallback(CInstance* candidate, void* userData);
bool Collision_QueryInstanceCallback(CInstance* candidate, void* userData);
bool Collision_QueryMeetingCallback(CInstance* candidate, void* userData);
bool Collision_QuerySolidCallback(CInstance* candidate, void* userData);

// The text followed by the number in decimal, in one buffer that the next
// call overwrites.
const char* Message_AppendNumber(const char* text, int64_t number);

