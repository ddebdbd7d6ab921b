// Preparing tree searches for the query commands, and the per-candidate
// callbacks those searches run.

#include <cstdio>

#include "runner/core/Console.h"
#include "runner/object/GarbageCollector.h"
#include "runner/data/SpriteCollision.h"
#include "runner/object/Collision.h"
#include "runner/object/CollisionLists.h"
#include "runner/object/Instance.h"
#include "runner/object/Object.h"
#include "runner/object/RTree.h"
#include "runner/support/DSList.h"

// State shared between a query command and its tree callbacks: the target, the result list, the
// found instance and the place-free flag. Each query sets these before searching.
CollisionQuery Collision_Query;

namespace {

// Target value that MatchesTarget accepts for any instance, and that Collision_PrepareQuery
// answers by keeping every object's instances in the tree.
constexpr int32_t kAllInstances = -3;

// Puts a live instance without an entry into the tree with a fresh box.
void InsertForQuery(CInstance* instance)
{
    // Refreshes a box still marked dirty, so the new entry is not placed under a stale rectangle.
    if ((instance->flags & INSTANCE_BBOX_DIRTY) != 0)
        Instance_ComputeBoundingBox(instance, false);
    Collision_InsertUnchecked(instance);
}

void KeepAllInstancesInTree()
{
    for (int32_t i = 0; i < Object_Count; ++i) {
        CObject* object = Object_FindByIndex(i);
        // Objects with either flag already keep their instances in the tree through the update
        // path, so they are skipped. Marking the rest stops a later pass from inserting them
        // again.
        if (object == nullptr || (object->flags & (OBJECT_HAS_COLLISION | OBJECT_IN_TREE)) != 0)
            continue;
        object->flags |= OBJECT_IN_TREE;
        for (ObjectInstanceNode* node = object->instances.first; node != nullptr; node = node->next) {
            CInstance* instance = node->instance;
            CollisionSpriteInfo info;
            if ((instance->flags & INSTANCE_IN_TREE) == 0 && instance->IsLive() &&
                Sprite_GetCollisionInfo(Instance_MaskSprite(instance), &info))
                InsertForQuery(instance);
        }
    }
}

// The filter shared by the line, rectangle, instance and meeting callbacks:
// live instances that match the query target.
bool MatchesTarget(const CInstance* candidate, bool reportOddTarget, const char* oddTargetText)
{
    // Order matters here. "All" matches at once; a value at or above OBJECT_INDEX_LIMIT is
    // compared with the instance id; any other negative value matches nothing; otherwise the
    // object or any descendant matches.
    if (!candidate->IsLive() || candidate->m_objectKind != OBJECT_KIND_INSTANCE)
        return false;
    const int32_t target = Collision_Query.target;
    if (target == kAllInstances)
        return true;
    if (target >= OBJECT_INDEX_LIMIT)
        return candidate->id == target;
    if (target < 0) {
        if (reportOddTarget)
            MainConsole->Output("%s\n", oddTargetText);
        return false;
    }
    return candidate->object_index == target ||
           (candidate->object != nullptr && candidate->object->IsDescendantOf(target));
}

// A hit: appended to the result list and the search goes on, or, without
// a list, remembered and the search stops.
bool TakeHit(CInstance* candidate)
{
    // A non-negative list index collects every hit and keeps the search going. With no list, the
    // first hit is stored in `found` and returning false stops the tree search.
    if (Collision_Query.list >= 0) {
        DsList_AddInstance(Collision_Query.list, candidate);
        return true;
    }
    Collision_Query.found = candidate;
    return false;
}

}  // namespace

// Returns 2 when the tree is not used: an instance-id target, the tree option off, or fewer
// instances than the root level (e.g. 3 instances under root level 4). Returns -1 for an unknown
// object or one with no instances, and 1 once the target's instances are in the tree.
int32_t Collision_PrepareQuery(int32_t target, CObject** objectOut)
{
    if (target >= OBJECT_INDEX_LIMIT || !Collision_TreeOption())
        return 2;
    if (target == kAllInstances) {
        // Done once: the flag stays set, and from then on Collision_UpdateInstance keeps every
        // collision-enabled instance in the tree.
        if (!Collision_AllInstancesInTree) {
            Collision_AllInstancesInTree = true;
            KeepAllInstancesInTree();
        }
        return 1;
    }
    CObject* object = Object_FindByIndex(target);
    if (objectOut != nullptr)
        *objectOut = object;
    if (object == nullptr)
        return -1;
    const int32_t count = object->allInstances.count;
    if (count == 0)
        return -1;
    // The tree must exist before its root level can be read.
    if (Collision_Tree() == nullptr)
        Collision_ResetTree();
    if (count < Collision_Tree()->RootLevel())
        return 2;
    if ((object->flags & (OBJECT_HAS_COLLISION | OBJECT_IN_TREE)) != 0 || Collision_AllInstancesInTree)
        return 1;
    // The object is marked before inserting, so later box changes of its instances update the tree
    // as well.
    object->MarkInTree();
    for (ObjectInstanceNode* node = object->allInstances.first; node != nullptr; node = node->next) {
        CInstance* instance = node->instance;
        if ((instance->flags & INSTANCE_IN_TREE) == 0 && instance->IsLive())
            InsertForQuery(instance);
    }
    return 1;
}

bool Collision_QueryLineCallback(CInstance* candidate, void* userData)
{
    const auto* query = static_cast<const CollisionShapeQuery*>(userData);
    if (!MatchesTarget(candidate, true, "not sure if this should happen"))
        return true;
    if (query->notMe && candidate == query->self)
        return true;
    if (!Instance_CollisionLine(candidate, static_cast<float>(query->x1), static_cast<float>(query->y1),
                                static_cast<float>(query->x2), static_cast<float>(query->y2), query->precise))
        return true;
    return TakeHit(candidate);
}

bool Collision_QueryRectangleCallback(CInstance* candidate, void* userData)
{
    const auto* query = static_cast<const CollisionShapeQuery*>(userData);
    if (!MatchesTarget(candidate, true, "not sure if this should happen"))
        return true;
    if (query->notMe && candidate == query->self)
        return true;
    if (!Instance_CollisionRectangle(candidate, static_cast<float>(query->x1), static_cast<float>(query->y1),
                                     static_cast<float>(query->x2), static_cast<float>(query->y2), query->precise))
        return true;
    return TakeHit(candidate);
}

bool Collision_QueryInstanceCallback(CInstance* candidate, void* userData)
{
    auto* instance = static_cast<CInstance*>(userData);
    // Skips the searching instance itself and prints the message for an odd negative target. An
    // overlap counts only when Instance_CollisionInstance agrees.
    if (!MatchesTarget(candidate, true, "Not sure if this should happen") || candidate == instance)
        return true;
    if (!Instance_CollisionInstance(candidate, instance, true))
        return true;
    return TakeHit(candidate);
}

bool Collision_QueryMeetingCallback(CInstance* candidate, void* userData)
{
    auto* instance = static_cast<CInstance*>(userData);
    // Compares by id and stays silent on odd targets. The first overlap clears placeFree and stops
    // the search.
    if (Collision_InstanceExcluded(candidate) || !MatchesTarget(candidate, false, nullptr) ||
        candidate->id == instance->id)
        return true;
    if (!Instance_CollisionInstance(candidate, instance, true))
        return true;
    Collision_Query.placeFree = false;
    return false;
}

bool Collision_QuerySolidCallback(CInstance* candidate, void* userData)
{
    auto* instance = static_cast<CInstance*>(userData);
    // Applies no target filter: any live, solid instance other than the searcher blocks the place.
    if (Collision_InstanceExcluded(candidate) || !candidate->IsLive() ||
        candidate->m_objectKind != OBJECT_KIND_INSTANCE || candidate->id == instance->id)
        return true;
    if ((candidate->flags & INSTANCE_SOLID) == 0 || !Instance_CollisionInstance(candidate, instance, true))
        return true;
    Collision_Query.placeFree = false;
    return false;
}

// Writes into one static buffer, so each call overwrites the previous result. Output is cut at
// 1023 characters, and a null text counts as empty.
const char* Message_AppendNumber(const char* text, int64_t number)
{
    static char buffer[1024];
    std::snprintf(buffer, sizeof buffer, "%s%lld", text != nullptr ? text : "", static_cast<long long>(number));
    return buffer;
}
