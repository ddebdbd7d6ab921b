// The collision and placement queries: a scan of the target's instances,
// or a search of the collision tree where it can answer.

#include "runner/object/CommandCollision.h"

#include <cmath>

#include "runner/object/Collision.h"
#include "runner/object/CollisionLists.h"
#include "runner/object/Instance.h"
#include "runner/object/InstanceList.h"
#include "runner/object/InstanceTargets.h"
#include "runner/object/Object.h"
#include "runner/object/RTree.h"
#include "runner/support/DSList.h"

namespace {

constexpr int32_t kNoList = -1;
constexpr int32_t kTreeSearch = 1;
constexpr int32_t kNothingMatches = -1;

// Calls `visit` on every candidate of the target in list order until it
// answers false. The next entry is read before each visit, so a visit may
// take the current entry off its list.
template <typename Visit>
void ForEachCandidate(int32_t target, Visit visit)
{
    if (target == TARGET_ALL) {
        CInstanceList* list = Target_ActiveList();
        if (list == nullptr)
            return;
        for (CInstance* instance = list->first; instance != nullptr;) {
            CInstance* next = instance->next;
            if (!visit(instance))
                return;
            instance = next;
        }
    } else if (target >= TARGET_INSTANCE_ID_BASE) {
        if (CInstance* instance = Instance_FindById(target))
            visit(instance);
    } else if (target >= 0) {
        CObject* object = Object_FindByIndex(target);
        if (object == nullptr)
            return;
        for (ObjectInstanceNode* node = object->allInstances.first; node != nullptr;) {
            ObjectInstanceNode* next = node->next;
            if (!visit(node->instance))
                return;
            node = next;
        }
    }
}

// The scan of a query: the first match, or every match appended to the list.
template <typename Test>
CInstance* Scan(CInstance* self, int32_t target, bool notMe, int32_t list, Test test)
{
    CInstance* found = nullptr;
    ForEachCandidate(target, [&](CInstance* candidate) {
        if (!candidate->IsLive() || (notMe && candidate == self) || !test(candidate))
            return true;
        if (list >= 0) {
            DsList_AddInstance(list, candidate);
            return true;
        }
        found = candidate;
        return false;
    });
    return found;
}

// A float coordinate as a whole pixel for a tree rectangle, rounded
// outwards so the tree never leaves out a candidate the exact test would
// take; NaN gives 0.
int32_t TreeEdge(double value, bool upper)
{
    const double edge = upper ? std::ceil(value) : std::floor(value);
    if (!(edge == edge))
        return 0;
    if (edge <= -2147483648.0)
        return INT32_MIN;
    if (edge >= 2147483647.0)
        return INT32_MAX;
    return static_cast<int32_t>(edge);
}

RTreeRect TreeRect(double x1, double y1, double x2, double y2)
{
    return RTreeRect{TreeEdge(std::fmin(x1, x2), false), TreeEdge(std::fmin(y1, y2), false),
                     TreeEdge(std::fmax(x1, x2), true), TreeEdge(std::fmax(y1, y2), true)};
}

void BeginTreeQuery(int32_t target, int32_t list)
{
    Collision_UpdateDirty();
    Collision_Query.target = target;
    Collision_Query.list = list;
    Collision_Query.found = nullptr;
    Collision_Query.placeFree = true;
}

CInstance* TreeResult(int32_t list)
{
    CInstance* found = list >= 0 ? nullptr : Collision_Query.found;
    Collision_Query.list = kNoList;
    Collision_Query.found = nullptr;
    return found;
}

CInstance* SearchTreeRect(int32_t target, int32_t list, const RTreeRect& rect, RTreeCallback callback,
                          void* userData)
{
    BeginTreeQuery(target, list);
    if (RTree* tree = Collision_Tree()) {
        int32_t hits = 0;
        tree->Search(rect, &hits, callback, userData);
    }
    return TreeResult(list);
}

// Stands self at a tested position for the lifetime of the object and puts
// it back afterwards (with its old bounding box when asked).
class TestedPosition {
public:
    TestedPosition(CInstance* self, float x, float y, bool restoreBox)
        : m_self(self), m_x(self->x), m_y(self->y), m_restoreBox(restoreBox),
          m_boxWasStale((self->flags & INSTANCE_BBOX_DIRTY) != 0),
          m_box{self->bbox_left, self->bbox_top, self->bbox_right, self->bbox_bottom}
    {
        // The tree moves an entry from the box the instance last had to the
        // one it has now: an instance that moved since then is brought up to
        // date there first, or the box made at the tested position below
        // would count as already entered and the tree would keep the
        // instance where it stood before its move.
        if (m_boxWasStale) {
            Collision_UpdateDirty();
            m_boxWasStale = (self->flags & INSTANCE_BBOX_DIRTY) != 0;
            m_box = {self->bbox_left, self->bbox_top, self->bbox_right, self->bbox_bottom};
        }
        self->SetPosition(x, y);
        if ((self->flags & INSTANCE_BBOX_DIRTY) != 0)
            Instance_ComputeBoundingBox(self, false);
    }
    ~TestedPosition()
    {
        m_self->SetPosition(m_x, m_y);
        // A box that was out of date before the test is no box to go back
        // to: it is made again when next asked for (a test at the
        // instance's own position moves nothing that would mark it).
        if (m_boxWasStale) {
            m_self->flags |= INSTANCE_BBOX_DIRTY;
        } else if (m_restoreBox) {
            m_self->bbox_left = m_box.left;
            m_self->bbox_top = m_box.top;
            m_self->bbox_right = m_box.right;
            m_self->bbox_bottom = m_box.bottom;
        }
    }
    TestedPosition(const TestedPosition&) = delete;
    TestedPosition& operator=(const TestedPosition&) = delete;

private:
    CInstance* m_self;
    float m_x;
    float m_y;
    bool m_restoreBox;
    bool m_boxWasStale;
    CollisionRect m_box;
};

bool IsSelfById(const CInstance* self, int32_t target, bool notMe)
{
    return notMe && self != nullptr && target >= TARGET_INSTANCE_ID_BASE && self->id == target;
}

}  // namespace

CInstance* Command_CollisionPoint(CInstance* self, float x, float y, int32_t target, bool precise, bool notMe,
                                  int32_t list)
{
    if (IsSelfById(self, target, notMe))
        return nullptr;
    return Scan(self, target, notMe, list,
                [&](CInstance* candidate) { return Instance_CollisionPoint(candidate, x, y, precise); });
}

CInstance* Command_CollisionRectangle(CInstance* self, float x1, float y1, float x2, float y2, int32_t target,
                                      bool precise, bool notMe, int32_t list)
{
    if (IsSelfById(self, target, notMe))
        return nullptr;
    const int32_t how = Collision_PrepareQuery(target, nullptr);
    if (how == kNothingMatches)
        return nullptr;
    if (how == kTreeSearch) {
        CollisionShapeQuery query{self, x1, y1, x2, y2, precise, notMe};
        return SearchTreeRect(target, list, TreeRect(x1, y1, x2, y2), Collision_QueryRectangleCallback, &query);
    }
    return Scan(self, target, notMe, list, [&](CInstance* candidate) {
        return Instance_CollisionRectangle(candidate, x1, y1, x2, y2, precise);
    });
}

CInstance* Command_CollisionEllipse(CInstance* self, float x1, float y1, float x2, float y2, int32_t target,
                                    bool precise, bool notMe, int32_t list)
{
    if (IsSelfById(self, target, notMe))
        return nullptr;
    return Scan(self, target, notMe, list, [&](CInstance* candidate) {
        return Instance_CollisionEllipse(candidate, x1, y1, x2, y2, precise);
    });
}

CInstance* Command_CollisionLine(CInstance* self, float x1, float y1, float x2, float y2, int32_t target,
                                 bool precise, bool notMe, int32_t list)
{
    if (IsSelfById(self, target, notMe))
        return nullptr;
    const int32_t how = Collision_PrepareQuery(target, nullptr);
    if (how == kNothingMatches)
        return nullptr;
    if (how == kTreeSearch) {
        CollisionShapeQuery query{self, x1, y1, x2, y2, precise, notMe};
        BeginTreeQuery(target, list);
        if (RTree* tree = Collision_Tree())
            tree->SearchSegment(x1, y1, x2, y2, Collision_QueryLineCallback, &query);
        return TreeResult(list);
    }
    return Scan(self, target, notMe, list, [&](CInstance* candidate) {
        return Instance_CollisionLine(candidate, x1, y1, x2, y2, precise);
    });
}

CInstance* Command_InstancePlace(CInstance* self, float x, float y, int32_t target, int32_t list)
{
    if (self == nullptr)
        return nullptr;
    TestedPosition tested(self, x, y, true);
    const int32_t how = Collision_PrepareQuery(target, nullptr);
    if (how == kNothingMatches)
        return nullptr;
    if (how == kTreeSearch)
        return SearchTreeRect(target, list, Collision_NormalisedBox(self), Collision_QueryInstanceCallback, self);
    return Scan(self, target, true, list,
                [&](CInstance* candidate) { return Instance_CollisionInstance(candidate, self, true); });
}

bool Command_PlaceMeeting(CInstance* self, int32_t target, float x, float y)
{
    return Command_InstancePlace(self, x, y, target, kNoList) != nullptr;
}

CInstance* Command_InstancePosition(float x, float y, int32_t target, int32_t list)
{
    return Scan(nullptr, target, false, list,
                [&](CInstance* candidate) { return Instance_CollisionPoint(candidate, x, y, true); });
}

bool Command_PositionMeeting(float x, float y, int32_t target)
{
    return Command_InstancePosition(x, y, target, kNoList) != nullptr;
}

bool Command_PlaceEmpty(CInstance* self, float x, float y, int32_t target)
{
    if (self == nullptr)
        return true;
    TestedPosition tested(self, x, y, false);
    if (Collision_PrepareQuery(target, nullptr) == kTreeSearch) {
        SearchTreeRect(target, kNoList, Collision_NormalisedBox(self), Collision_QueryMeetingCallback, self);
        return Collision_Query.placeFree;
    }
    // Only an instance named by its id must be live; in the list scans the
    // instance test alone decides, so a deactivated instance still on a
    // list blocks the place.
    const bool byId = target >= TARGET_INSTANCE_ID_BASE;
    bool empty = true;
    ForEachCandidate(target, [&](CInstance* candidate) {
        if ((!byId || candidate->IsLive()) && Instance_CollisionInstance(candidate, self, true))
            empty = false;
        return empty;
    });
    return empty;
}

bool Command_PlaceFree(CInstance* self, float x, float y)
{
    if (self == nullptr)
        return true;
    TestedPosition tested(self, x, y, false);
    if (Collision_TreeOption()) {
        SearchTreeRect(TARGET_ALL, kNoList, Collision_NormalisedBox(self), Collision_QuerySolidCallback, self);
        return Collision_Query.placeFree;
    }
    // As in `Command_PlaceEmpty`'s list scans, the instance test alone
    // decides which solid instances count.
    bool free = true;
    ForEachCandidate(TARGET_ALL, [&](CInstance* candidate) {
        if ((candidate->flags & INSTANCE_SOLID) != 0 && Instance_CollisionInstance(candidate, self, true))
            free = false;
        return free;
    });
    return free;
}
