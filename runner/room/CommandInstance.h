#pragma once
// The instance commands behind instance_create and its variants,
// instance_change, instance_destroy, position_change, position_destroy,
// instance_number, instance_nearest and instance_furthest.
//
// Creation runs the new instance's pre-create event and then its create
// event (self and other the instance), whether or not its object defines
// them, and only then marks it created. Destruction runs the destroy event
// and then the clean-up event once per instance; the instance stays in
// memory, flagged destroyed, until the room's removal pass deletes it.
// Main thread only.

#include <cstdint>

class CInstance;

// The created instance, or null: a missing object is reported (non-fatal)
// and no room or layer to create in gives null.
CInstance* Command_InstanceCreate(int32_t objectIndex, float x, float y);
CInstance* Command_InstanceCreateDepth(int32_t objectIndex, float x, float y, float depth);
// A layer id that names no layer of the current room is only logged.
CInstance* Command_InstanceCreateLayer(int32_t objectIndex, float x, float y, int32_t layerId);
// A layer name that names no layer is a fatal error.
CInstance* Command_InstanceCreateLayerByName(int32_t objectIndex, float x, float y, const char* layerName);

// Changes the instance's object; with `performEvents`, the old object's
// destroy and clean-up events run first (unless the instance is already
// being destroyed) and the new object's pre-create and create events after.
void Command_InstanceChange(CInstance* instance, int32_t objectIndex, bool performEvents);
// `Command_InstanceChange` on every instance of the room's active list whose
// mask holds the point (precise), in list order.
void Command_PositionChange(float x, float y, int32_t objectIndex, bool performEvents);

// Nothing for an instance whose destroy event has already been performed.
void Command_InstanceDestroy(CInstance* instance);
// Destroys every instance of the room's active list whose mask holds the
// point (precise).
void Command_PositionDestroy(float x, float y);

// Destroyed instances waiting for the removal pass: how many were destroyed
// since the count was last taken, and which of the room's lists hold them.
struct InstanceDestroyRecord {
    int32_t count = 0;
    bool activeListHolds = false;
    bool deactivatedListHolds = false;
};
extern InstanceDestroyRecord Instance_Destroyed;
// The removal pass: answers the count and starts the record again.
int32_t Instance_TakeDestroyedCount();

// The number of live instances a target names: -3 the room's, an id 0 or 1,
// an object index its instances and its descendants' plus those on the
// main loop's changed-object and activated lists whose object is exactly
// the object (an instance on both counts twice); anything else 0.
int32_t Command_InstanceNumber(int32_t target);

// The live instance of the room (-3) or of an object and its descendants
// whose position is nearest to or furthest from the point; the first in
// list order on a tie; null for every other target.
CInstance* Command_InstanceNearest(float x, float y, int32_t target);
CInstance* Command_InstanceFurthest(float x, float y, int32_t target);
