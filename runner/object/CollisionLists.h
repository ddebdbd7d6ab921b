#pragma once
// The two intrusive lists of the collision code, shared by its files. Each
// head is a sentinel; an instance's link carries the instance as owner
// while it is on the list and is self-linked without owner while off it.
// Main thread only.

#include "runner/object/Instance.h"
#include "runner/object/RTree.h"

// Instances whose boxes must be refreshed in the tree before the next
// query or collision stage.
extern InstanceLink CollisionDirtyList;
// Instances whose objects take part in a collision pair and that must
// search the tree in the next collision stage.
extern InstanceLink CollisionObjectList;

// Nothing for a link that is not on a list.
void CollisionList_Unlink(InstanceLink* link);
// Moves the link to the front of the list headed by `head`.
void CollisionList_PushFront(InstanceLink* head, InstanceLink* link, CInstance* instance);
void CollisionList_Clear(InstanceLink* head);

// The instance's box with min and max taken on each axis: its tree entry.
RTreeRect Collision_NormalisedBox(const CInstance* instance);
// Inserts the instance with its current box, making the tree when missing,
// without the checks of `Collision_UpdateInstance` (queries over objects
// that were not yet kept in the tree).
void Collision_InsertUnchecked(CInstance* instance);
