// The collision stage of a step: which pairs of instances meet, in a fixed
// order, and the events and solid response for each.

#include <vector>

#include "runner/core/Code.h"
#include "runner/data/SpriteCollision.h"
#include "runner/object/Collision.h"
#include "runner/object/CollisionLists.h"
#include "runner/object/EventDispatch.h"
#include "runner/object/EventTable.h"
#include "runner/object/Instance.h"
#include "runner/object/Object.h"
#include "runner/object/ProfilerMarker.h"
#include "runner/object/RTree.h"

namespace {

constexpr int32_t PROFILE_HANDLE_COLLISION = 0;

struct CollisionHit {
    CInstance* instance;
    CInstance* candidate;
};

// Pass state. The pair array keeps its capacity from pass to pass.
int32_t g_pass = 0;
std::vector<CollisionHit> g_hits;
int32_t g_candidates = 0;
int32_t g_collisions = 0;
int32_t g_lastCandidates = 0;
int32_t g_lastCollisions = 0;

void ReturnToPrevious(CInstance* instance)
{
    instance->SetPosition(instance->xprevious, instance->yprevious);
    if (CPathTimelineState* path = instance->pathTimeline)
        path->path_position = path->path_positionprevious;
}

bool EitherSolid(const CInstance* p, const CInstance* q)
{
    return ((p->flags | q->flags) & INSTANCE_SOLID) != 0;
}

// Events both ways; solid instances are kept from ending up inside each
// other: back before the events, then forward by their speeds, and back
// again when they would still overlap.
void RespondToCollision(CInstance* p, CInstance* q)
{
    if (EitherSolid(p, q)) {
        ReturnToPrevious(p);
        ReturnToPrevious(q);
    }
    PerformEventInstance(p, q, EVENT_COLLISION, q->object_index);
    PerformEventInstance(q, p, EVENT_COLLISION, p->object_index);
    if (!EitherSolid(p, q))
        return;
    p->AdvancePath();
    q->AdvancePath();
    p->SetPosition(p->x + p->hspeed, p->y + p->vspeed);
    q->SetPosition(q->x + q->hspeed, q->y + q->vspeed);
    if (Instance_CollisionInstance(p, q, true)) {
        ReturnToPrevious(p);
        ReturnToPrevious(q);
    }
}

bool HasCollisionEvent(const CObject* object, int32_t otherIndex)
{
    return object != nullptr && object->GetEvent(EVENT_COLLISION, otherIndex) != nullptr;
}

bool TreeCallback(CInstance* candidate, void* userData)
{
    auto* instance = static_cast<CInstance*>(userData);
    ++g_candidates;
    if (candidate == instance || candidate->collisionPassStamp == g_pass)
        return true;
    if (HasCollisionEvent(instance->object, candidate->object_index) ||
        HasCollisionEvent(candidate->object, instance->object_index))
        g_hits.push_back(CollisionHit{instance, candidate});
    return true;
}

void ProcessPair(CInstance* p, CInstance* q)
{
    if (!Instance_CollisionInstance(p, q, true))
        return;
    if (((p->flags | q->flags) & INSTANCE_DEACTIVATED) != 0)
        return;
    ++g_collisions;
    Collision_QueueObjectInstance(q);
    RespondToCollision(p, q);
}

// An animated precise mask may meet something without moving, so such an
// instance searches again in the next stage.
bool KeepSearching(const CInstance* instance)
{
    if ((instance->flags & INSTANCE_PRECISE) == 0)
        return false;
    CollisionSpriteInfo info;
    return Sprite_GetCollisionInfo(Instance_MaskSprite(instance), &info) && info.frameCount > 1;
}

void TreeSearches(std::vector<CInstance*>* kept)
{
    RTree* tree = Collision_Tree();
    while (CollisionObjectList.next != &CollisionObjectList) {
        InstanceLink* link = CollisionObjectList.next;
        auto* instance = static_cast<CInstance*>(link->owner);
        CollisionList_Unlink(link);
        if (!instance->IsLive())
            continue;
        int32_t hits = 0;
        tree->Search(Collision_NormalisedBox(instance), &hits, TreeCallback, instance);
        if (KeepSearching(instance))
            kept->push_back(instance);
        instance->collisionPassStamp = g_pass;
    }
}

void HandleCollisionTree()
{
    g_hits.clear();
    std::vector<CInstance*> kept;
    if (Collision_Tree() != nullptr) {
        Collision_UpdateDirty();
        TreeSearches(&kept);
    }
    ++g_pass;
    g_lastCandidates = g_candidates;
    g_candidates = 0;
    g_collisions = 0;
    CollisionList_Clear(&CollisionObjectList);
    // Back on the list in the order in which they searched.
    for (size_t k = kept.size(); k-- > 0;)
        CollisionList_PushFront(&CollisionObjectList, &kept[k]->collisionObjectLink, kept[k]);
    // Events may add pairs' instances to the list but never record pairs,
    // so indexes stay valid while the array is walked.
    for (size_t k = 0; k < g_hits.size(); ++k)
        ProcessPair(g_hits[k].instance, g_hits[k].candidate);
    g_lastCollisions = g_collisions;
}

bool TakesPart(const CInstance* instance, uint64_t serial)
{
    return instance->IsLive() && instance->dispatchSerial <= serial;
}

void HandleCollisionPairs()
{
    for (int32_t k = 0; k < CollisionPairCount; ++k) {
        // Events may rebuild or drop pairs; read the entry afresh each time.
        const CollisionPair pair = CollisionPairs[k];
        if (!pair.active || pair.a == nullptr || pair.b == nullptr || pair.a->instances.count == 0)
            continue;
        const uint64_t serial = InstanceDispatchCounter++;
        for (ObjectInstanceNode* pn = pair.a->instances.first; pn != nullptr; pn = pn->next) {
            CInstance* p = pn->instance;
            if (!TakesPart(p, serial))
                continue;
            for (ObjectInstanceNode* qn = pair.b->instances.first; qn != nullptr; qn = qn->next) {
                CInstance* q = qn->instance;
                if (!TakesPart(q, serial))
                    continue;
                if (Instance_CollisionInstance(p, q, true))
                    RespondToCollision(p, q);
            }
        }
    }
}

}  // namespace

void HandleCollision()
{
    ProfilerMarker marker(PROFILE_HANDLE_COLLISION);
    if (Collision_TreeOption())
        HandleCollisionTree();
    else
        HandleCollisionPairs();
}

CollisionPassStats Collision_PassStats()
{
    return CollisionPassStats{g_pass, static_cast<int32_t>(g_hits.size()), g_lastCandidates, g_lastCollisions};
}
