// The collision tree's upkeep: which instances have entries, the dirty list
// of boxes to refresh before the next search, and the collision-object list
// of instances that must search in the next collision stage.

#include <algorithm>

#include "runner/data/Skeleton.h"
#include "runner/object/Collision.h"
#include "runner/object/CollisionLists.h"
#include "runner/object/Instance.h"
#include "runner/object/InstanceList.h"
#include "runner/object/Object.h"
#include "runner/object/RTree.h"
#include "runner/object/RoomInstances.h"

// Set by the first all-instances query. While it is true, Collision_UpdateInstance keeps boxes in
// the tree for instances of every collision-enabled object.
bool Collision_AllInstancesInTree = false;

namespace {

// While false, almost every upkeep entry point below returns at once.
bool g_treeOption = false;
bool g_roundOption = false;
// Owned here: created by EnsureTree, Collision_ResetTree or Collision_RebuildTree, and freed only
// by DeleteTree.
RTree* g_tree = nullptr;

// Every instance with an entry says so by flag; when a tree goes, so must
// the flags, or an instance whose box never changes again would never be
// inserted into the next tree.
void ForgetEntries(const RTreeNode* node)
{
    // Level 0 nodes hold instances; higher levels hold child nodes, which are searched
    // recursively.
    for (int32_t i = 0; i < node->count; ++i) {
        if (node->level > 0)
            ForgetEntries(node->branches[i].child);
        else
            node->branches[i].instance->flags &= ~INSTANCE_IN_TREE;
    }
}

void DeleteTree()
{
    if (g_tree == nullptr)
        return;
    ForgetEntries(g_tree->Root());
    delete g_tree;
    g_tree = nullptr;
}

RTree* EnsureTree()
{
    if (g_tree == nullptr)
        g_tree = new RTree();
    return g_tree;
}

bool ObjectKeepsInTree(const CObject* object)
{
    return object != nullptr && (object->flags & (OBJECT_HAS_COLLISION | OBJECT_IN_TREE)) != 0;
}

void RemoveEntry(CInstance* instance, const RTreeRect& rect)
{
    // When the first Remove with the given box returns true, a second attempt is made under the
    // cover of the root node.
    if (g_tree->Remove(rect, instance))
        g_tree->Remove(RTree::NodeCover(g_tree->Root()), instance);
}

}  // namespace

// ---- the two lists ----------------------------------------------------------

InstanceLink CollisionDirtyList = {&CollisionDirtyList, &CollisionDirtyList, nullptr};
// An empty list is a head whose next and prev point to itself, with a null owner.
InstanceLink CollisionObjectList = {&CollisionObjectList, &CollisionObjectList, nullptr};

void CollisionList_Unlink(InstanceLink* link)
{
    // A null owner marks a link that is off every list, so unlinking twice is harmless.
    if (link->owner == nullptr)
        return;
    link->prev->next = link->next;
    link->next->prev = link->prev;
    link->SelfLink();
}

void CollisionList_PushFront(InstanceLink* head, InstanceLink* link, CInstance* instance)
{
    // Unlinking first means pushing a link that is already queued only moves it to the front; it
    // is never added twice.
    CollisionList_Unlink(link);
    link->owner = instance;
    link->prev = head;
    link->next = head->next;
    head->next->prev = link;
    head->next = link;
}

void CollisionList_Clear(InstanceLink* head)
{
    // Unlinks from the front until the head points to itself.
    while (head->next != head)
        CollisionList_Unlink(head->next);
}

// ---- options ----------------------------------------------------------------

void Collision_SetOptions(bool treeOption, bool roundOption)
{
    g_treeOption = treeOption;
    g_roundOption = roundOption;
}

bool Collision_TreeOption() { return g_treeOption; }
bool Collision_RoundOption() { return g_roundOption; }

RTree* Collision_Tree() { return g_tree; }

// ---- upkeep -------------------------------------------------------------------

RTreeRect Collision_NormalisedBox(const CInstance* instance)
{
    // Taking min and max per axis gives a valid rectangle even when the edges are swapped.
    // Example: left 10 and right 2 give minX 2 and maxX 10.
    return RTreeRect{std::min(instance->bbox_left, instance->bbox_right),
                     std::min(instance->bbox_top, instance->bbox_bottom),
                     std::max(instance->bbox_left, instance->bbox_right),
                     std::max(instance->bbox_top, instance->bbox_bottom)};
}

void Collision_ResetTree()
{
    if (!g_treeOption)
        return;
    // Deleting the old tree clears every INSTANCE_IN_TREE flag. Both lists are emptied, so no
    // queued instance carries over.
    DeleteTree();
    g_tree = new RTree();
    CollisionList_Clear(&CollisionDirtyList);
    CollisionList_Clear(&CollisionObjectList);
}

void Collision_AddInstance(CInstance* instance)
{
    if (!g_treeOption)
        return;
    EnsureTree();
    Instance_ComputeBoundingBox(instance, true);
    Collision_QueueObjectInstance(instance);
}

// Only instances of kept objects, or solid instances, go on the dirty list. Queueing for search is
// then further limited to objects with collision events.
void Collision_MarkDirty(CInstance* instance)
{
    if (!g_treeOption)
        return;
    if (!ObjectKeepsInTree(instance->object) && (instance->flags & INSTANCE_SOLID) == 0)
        return;
    CollisionList_PushFront(&CollisionDirtyList, &instance->collisionDirtyLink, instance);
    Collision_QueueObjectInstance(instance);
}

void Collision_QueueObjectInstance(CInstance* instance)
{
    if (!g_treeOption || instance->object == nullptr || (instance->object->flags & OBJECT_HAS_COLLISION) == 0)
        return;
    CollisionList_PushFront(&CollisionObjectList, &instance->collisionObjectLink, instance);
}

void Collision_UpdateInstance(CInstance* instance, const CollisionRect& oldBox)
{
    if (!g_treeOption)
        return;
    const bool hasEntry = (instance->flags & INSTANCE_IN_TREE) != 0;
    if (!hasEntry && !instance->IsLive())
        return;
    const CObject* object = instance->object;
    if (object == nullptr || (object->flags & OBJECT_COLLISIONS_ENABLED) == 0)
        return;
    // Without the all-instances flag, a kept object, or the solid flag, the instance gets no
    // entry.
    if (!Collision_AllInstancesInTree && !ObjectKeepsInTree(object) && (instance->flags & INSTANCE_SOLID) == 0)
        return;
    EnsureTree();
    const RTreeRect old{std::min(oldBox.left, oldBox.right), std::min(oldBox.top, oldBox.bottom),
                        std::max(oldBox.left, oldBox.right), std::max(oldBox.top, oldBox.bottom)};
    const RTreeRect now = Collision_NormalisedBox(instance);
    const bool same = old.minX == now.minX && old.minY == now.minY && old.maxX == now.maxX && old.maxY == now.maxY;
    // An unchanged box with an entry needs nothing. An unchanged box without an entry still gets
    // inserted.
    if (same && hasEntry)
        return;
    // The entry is removed under the old box, which is the box it was stored under.
    if (hasEntry)
        RemoveEntry(instance, old);
    const int32_t min[2] = {now.minX, now.minY};
    const int32_t max[2] = {now.maxX, now.maxY};
    g_tree->Insert(min, max, instance);
    instance->flags |= INSTANCE_IN_TREE;
}

void Collision_InsertUnchecked(CInstance* instance)
{
    // Performs no entry check of its own; the query code calls it only while INSTANCE_IN_TREE is
    // clear.
    const RTreeRect now = Collision_NormalisedBox(instance);
    const int32_t min[2] = {now.minX, now.minY};
    const int32_t max[2] = {now.maxX, now.maxY};
    EnsureTree()->Insert(min, max, instance);
    instance->flags |= INSTANCE_IN_TREE;
}

void Collision_RemoveInstance(CInstance* instance)
{
    if (g_tree != nullptr && (instance->flags & INSTANCE_IN_TREE) != 0) {
        // Removes using the current box, falling back through RemoveEntry. The instance is then
        // taken off both lists.
        RemoveEntry(instance, Collision_NormalisedBox(instance));
        instance->flags &= ~INSTANCE_IN_TREE;
    }
    CollisionList_Unlink(&instance->collisionDirtyLink);
    CollisionList_Unlink(&instance->collisionObjectLink);
}

void Collision_UpdateDirty()
{
    // Pops from the front until the list is empty. Instances that are no longer live are dropped
    // without any update.
    while (CollisionDirtyList.next != &CollisionDirtyList) {
        InstanceLink* link = CollisionDirtyList.next;
        auto* instance = static_cast<CInstance*>(link->owner);
        CollisionList_Unlink(link);
        if (!instance->IsLive())
            continue;
        CSkeletonInstance* skeleton = instance->GetSkeletonInstance();
        CollisionRect bounds;
        if (skeleton != nullptr) {
            const CollisionRect old{instance->bbox_left, instance->bbox_top, instance->bbox_right,
                                    instance->bbox_bottom};
            const SkeletonPose pose{instance->image_index,  instance->x,           instance->y,
                                    instance->image_xscale, instance->image_yscale, instance->image_angle};
            // If skeleton bounds fail, the box stays as it was. Collision_UpdateInstance then only
            // inserts it when it has no entry.
            if (Skeleton_GetBounds(skeleton, instance, pose, &bounds)) {
                instance->bbox_left = bounds.left;
                instance->bbox_top = bounds.top;
                instance->bbox_right = bounds.right;
                instance->bbox_bottom = bounds.bottom;
            }
            Collision_UpdateInstance(instance, old);
        } else {
            Instance_ComputeBoundingBox(instance, true);
        }
    }
}

void Collision_RebuildTree(bool clearMarks)
{
    if (!g_treeOption)
        return;
    DeleteTree();
    g_tree = new RTree();
    CRoomInstances* room = RoomInstances_Current();
    if (room == nullptr)
        return;
    if (clearMarks) {
        for (int32_t i = 0; i < Object_Count; ++i) {
            if (CObject* object = Object_FindByIndex(i))
                object->flags &= ~OBJECT_IN_TREE;
        }
    }
    for (CInstance* instance = room->active.first; instance != nullptr; instance = instance->next) {
        // Clearing INSTANCE_IN_TREE makes the next update insert into the new empty tree instead
        // of removing from it. The dirty flag forces the box to be recomputed.
        instance->flags = (instance->flags & ~INSTANCE_IN_TREE) | INSTANCE_BBOX_DIRTY;
        Collision_MarkDirty(instance);
        if (instance->IsLive() && instance->object != nullptr &&
            (instance->object->flags & OBJECT_COLLISIONS_ENABLED) != 0)
            Instance_ComputeBoundingBox(instance, true);
    }
}

// Excludes nothing: every candidate passes this check.
bool Collision_InstanceExcluded(const CInstance*) { return false; }

// An instance is queued exactly when its link has an owner, following the list rule.
bool Collision_IsDirtyQueued(const CInstance* instance) { return instance->collisionDirtyLink.owner != nullptr; }
bool Collision_IsObjectQueued(const CInstance* instance) { return instance->collisionObjectLink.owner != nullptr; }

