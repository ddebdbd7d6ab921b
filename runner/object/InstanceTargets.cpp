/*
 * Turns a script's target number into the instances it names and walks them in one of two ways.
 * `CInstanceIterator` is a small state machine. `Begin` picks a starting state, `Current` resolves
 * the instance for that state and may fall through to later states, and `Next` steps within the
 * state. For an object target it walks the object's all-instances list, then the changed-object
 * and activated pending lists, then optionally the room's deactivated list. `WithIterator_Begin`
 * gathers a snapshot into a memory-manager array and makes its last entry self at once.
 * `WithIterator_Next` then walks the cursor down to the null entry 0, and `WithIterator_End` frees
 * the array and restores self and other.
 */
#include "runner/object/InstanceTargets.h"

#include "runner/core/MemoryManager.h"
#include "runner/object/Instance.h"
#include "runner/object/InstanceList.h"
#include "runner/object/Object.h"
#include "runner/object/VariableAccess.h"
#include "runner/object/RoomInstances.h"
#include "runner/object/PendingLists.h"

namespace {

// Iterator states.
enum : int32_t {
    STATE_SINGLE = -1,
    STATE_ROOM = -2,
    // The object-walk states run 0 to 3 in visiting order, because `Next` reaches the following
    // pending list by incrementing `m_state`.
    STATE_OBJECT = 0,
    STATE_CHANGED = 1,
    STATE_ACTIVATED = 2,
    STATE_DEACTIVATED = 3,
};

// An empty list gives (null, 0).
void ListItems(CInstance* const* source, int32_t sourceCount, CInstance* const** items, int32_t* count)
{
    // A null source or a count of zero or below gives the same empty result, so callers only need
    // to check the count.
    const bool any = source != nullptr && sourceCount > 0;
    *items = any ? source : nullptr;
    *count = any ? sourceCount : 0;
}

CInstanceList* DeactivatedList()
{
    CRoomInstances* room = RoomInstances_Current();
    return room != nullptr ? &room->inactive : nullptr;
}

// The first entry from `*position` on whose own object is the target;
// null (position at the end) when none is left.
CInstance* ScanPending(CInstance* const* items, int32_t count, int32_t* position, int32_t target)
{
    // The position is left on the match, so repeated `Current` calls return the same entry until
    // `Next` moves one past it; when nothing matches, the position ends equal to `count`.
    for (; *position < count; ++*position)
        if (items[*position] != nullptr && items[*position]->object_index == target)
            return items[*position];
    return nullptr;
}

// ---- the with-list ------------------------------------------------------------

// The intrusive list `WithIterator_GatherObject` gathers into, through each
// instance's `withLink`; empty outside that call.
InstanceLink g_withList = {&g_withList, &g_withList, nullptr};

// Only for a link that is currently on the list, since it rewrites both neighbours.
void WithList_Unlink(InstanceLink* link)
{
    link->prev->next = link->next;
    link->next->prev = link->prev;
    link->SelfLink();
}

// Appends; an instance already on the list moves to its end.
void WithList_Append(CInstance* instance)
{
    InstanceLink* link = &instance->withLink;
    // A non-null owner marks the link as already listed. An instance found in both the object list
    // and a pending list therefore appears once, at its later position.
    if (link->owner != nullptr)
        WithList_Unlink(link);
    link->owner = instance;
    // The new link goes between the old tail and the sentinel, which makes it the new tail.
    link->next = &g_withList;
    link->prev = g_withList.prev;
    g_withList.prev->next = link;
    g_withList.prev = link;
}

void WithList_Clear()
{
    // Unlinks from the front until the sentinel points back to itself, leaving the list empty for
    // the next gather.
    while (g_withList.next != &g_withList)
        WithList_Unlink(g_withList.next);
}

int32_t WithList_Count()
{
    int32_t count = 0;
    for (const InstanceLink* link = g_withList.next; link != &g_withList; link = link->next)
        ++count;
    return count;
}

void GatherPending(CInstance* const* items, int32_t count, int32_t objectIndex)
{
    // Only the instance's own object counts here, not its ancestors, and instances that are not
    // live are skipped.
    for (int32_t i = 0; i < count; ++i)
        if (items[i] != nullptr && items[i]->IsLive() && items[i]->object_index == objectIndex)
            WithList_Append(items[i]);
}

// A list of `count` entries, entry 0 null, the cursor past the end.
bool WithIterator_MakeList(WithIterator* it, int32_t count)
{
    // Entry 0 is never filled by the gatherers and serves as the stop marker for
    // `WithIterator_Next`. For example, with count 3 the cursor starts at list+3, the walk visits
    // entries 2 and 1, and it stops at entry 0.
    it->list = static_cast<CInstance**>(
        MemoryManager_Alloc(static_cast<uint32_t>(count) * sizeof(CInstance*), __FILE__, __LINE__, true));
    if (it->list == nullptr)
        return false;
    it->cursor = it->list + count;
    return true;
}

// A `with` over one instance: it becomes self, the old self other.
int32_t WithIterator_One(WithIterator* it, CInstance** self, CInstance** other, CInstance* instance)
{
    // A `with` on a missing self or other visits nothing rather than run
    // its body without an instance.
    if (instance == nullptr || !WithIterator_MakeList(it, 1))
        return 0;
    *other = it->savedSelf;
    *self = instance;
    // With count 1 the only entry is the null entry 0, so `WithIterator_Next` returns false at
    // once and the body runs only for this instance.
    return 1;
}

int32_t WithIterator_GatherRoom(WithIterator* it, CInstance** self, CInstance** other)
{
    // Counts first so that the block can be sized before any instance is placed in it.
    CInstanceList* list = Target_ActiveList();
    int32_t count = 0;
    for (CInstance* instance = list != nullptr ? list->first : nullptr; instance != nullptr;
         instance = instance->next)
        if (instance->IsLive())
            ++count;
    if (count == 0 || !WithIterator_MakeList(it, count))
        return 0;
    *other = it->savedSelf;
    // Entries 1 .. count-1 take the first count-1 instances; the last one
    // is visited first, as self.
    int32_t placed = 0;
    for (CInstance* instance = list->first; instance != nullptr; instance = instance->next) {
        if (!instance->IsLive())
            continue;
        // With live instances A, B, C in room order, A goes to entry 1, B to entry 2 and C becomes
        // self, so the visiting order is C, B, A.
        if (++placed < count)
            it->list[placed] = instance;
        else
            *self = instance;
    }
    return count;
}

}  // namespace

// ---- shared target helpers ----------------------------------------------------

CInstanceList* Target_ActiveList()
{
    CRoomInstances* room = RoomInstances_Current();
    return room != nullptr ? &room->active : nullptr;
}

void Target_ChangedObjects(CInstance* const** items, int32_t* count)
{
    int32_t pending = 0;
    CInstance* const* list = Step_ChangedObjects(&pending);
    ListItems(list, pending, items, count);
}

void Target_ActivatedInstances(CInstance* const** items, int32_t* count)
{
    int32_t pending = 0;
    CInstance* const* list = Step_ActivatedInstances(&pending);
    ListItems(list, pending, items, count);
}

bool Target_Matches(const CInstance* instance, int32_t objectIndex, bool ancestors)
{
    if (instance->object_index == objectIndex)
        return true;
    return ancestors && instance->object != nullptr && instance->object->IsDescendantOf(objectIndex);
}

// ---- CInstanceIterator ----------------------------------------------------------

void CInstanceIterator::Begin(int32_t target, CInstance* self, CInstance* other, bool includeDeactivated)
{
    *this = CInstanceIterator{};
    // The reset just above clears `m_position`, `m_node` and the other cursors, so every state
    // starts from zero.
    m_target = target;
    m_includeDeactivated = includeDeactivated;
    m_state = STATE_SINGLE;
    if (target == TARGET_SELF) {
        m_single = self;
    } else if (target == TARGET_OTHER) {
        m_single = other;
    } else if (target == TARGET_ALL) {
        CInstanceList* list = Target_ActiveList();
        m_roomInstance = list != nullptr ? list->first : nullptr;
        m_state = STATE_ROOM;
    } else if (target >= TARGET_INSTANCE_ID_BASE) {
        m_single = Instance_FindById(target);
    } else {
        m_state = STATE_OBJECT;
        // A negative target not handled above leaves `m_object` null while the state is object, so
        // `Current` returns null at once and no pending list is searched.
        m_object = target >= 0 ? Object_FindByIndex(target) : nullptr;
        if (m_object != nullptr) {
            m_node = m_object->allInstances.first;
            // An object with no instances goes straight to the pending lists.
            if (m_node == nullptr)
                m_state = STATE_CHANGED;
        }
    }
}

CInstance* CInstanceIterator::Current()
{
    CInstance* const* items = nullptr;
    int32_t count = 0;
    // Loops so that an exhausted pending list passes on to the next state within the same call
    // instead of reporting the end too early.
    for (;;) {
        switch (m_state) {
        case STATE_SINGLE:
            return m_single;
        case STATE_ROOM:
            return m_roomInstance;
        case STATE_OBJECT:
            return m_node != nullptr ? m_node->instance : nullptr;
        case STATE_CHANGED:
            Target_ChangedObjects(&items, &count);
            if (CInstance* found = ScanPending(items, count, &m_position, m_target))
                return found;
            // Resets the scan position because each pending list is indexed from its own start.
            m_position = 0;
            m_state = STATE_ACTIVATED;
            break;
        case STATE_ACTIVATED:
            Target_ActivatedInstances(&items, &count);
            if (CInstance* found = ScanPending(items, count, &m_position, m_target))
                return found;
            m_position = 0;
            m_state = STATE_DEACTIVATED;
            // Without deactivated instances the state still becomes deactivated, and since
            // `m_deactivatedInstance` is null from `Begin`, later calls also return null.
            if (!m_includeDeactivated)
                return nullptr;
            {
                CInstanceList* list = DeactivatedList();
                m_deactivatedInstance = list != nullptr ? list->first : nullptr;
            }
            break;
        case STATE_DEACTIVATED:
            // Unlike the pending lists, this stage also accepts instances whose object descends
            // from the target.
            for (; m_deactivatedInstance != nullptr; m_deactivatedInstance = m_deactivatedInstance->next)
                if (Target_Matches(m_deactivatedInstance, m_target, true))
                    return m_deactivatedInstance;
            return nullptr;
        default:
            return nullptr;
        }
    }
}

void CInstanceIterator::Next()
{
    CInstance* const* items = nullptr;
    int32_t count = 0;
    switch (m_state) {
    case STATE_OBJECT:
        m_node = m_node != nullptr ? m_node->next : nullptr;
        // The end of the list, or a node without an instance, moves the walk on to the
        // changed-object list.
        if (m_node == nullptr || m_node->instance == nullptr) {
            m_state = STATE_CHANGED;
            m_position = 0;
        }
        break;
    case STATE_CHANGED:
    case STATE_ACTIVATED:
        if (m_state == STATE_CHANGED)
            Target_ChangedObjects(&items, &count);
        else
            Target_ActivatedInstances(&items, &count);
        // After `Current` left the position on a match, this moves one past it. A position already
        // at `count` means the list is used up, so the walk moves to the next state.
        if (m_position >= count) {
            m_position = 0;
            ++m_state;
        } else {
            ++m_position;
        }
        break;
    case STATE_DEACTIVATED:
        if (m_deactivatedInstance != nullptr)
            m_deactivatedInstance = m_deactivatedInstance->next;
        break;
    case STATE_ROOM:
        if (m_roomInstance != nullptr)
            m_roomInstance = m_roomInstance->next;
        break;
    case STATE_SINGLE:
        // Clears the single instance so that the next `Current` reports the end.
        m_single = nullptr;
        break;
    default:
        break;
    }
}

// ---- WithIterator ---------------------------------------------------------------

int32_t WithIterator_Begin(WithIterator* it, CInstance** self, CInstance** other, int32_t target)
{
    // Saved before any branch so that `WithIterator_End` can restore them whatever the result.
    it->savedSelf = *self;
    it->savedOther = *other;
    it->list = nullptr;
    it->cursor = nullptr;
    switch (target) {
    case TARGET_SELF:
    case TARGET_WITH_SELF:
        return WithIterator_One(it, self, other, it->savedSelf);
    case TARGET_OTHER:
        return WithIterator_One(it, self, other, it->savedOther);
    case TARGET_ALL:
        return WithIterator_GatherRoom(it, self, other);
    case TARGET_NOONE:
    case TARGET_GLOBAL:
    // -7 is treated like no-one and the global scope.
    case -7:
        return -1;
    default:
        break;
    }
    // Targets below -7 name nothing.
    if (target < -7)
        return 0;
    if (target < TARGET_INSTANCE_ID_BASE)
        return WithIterator_GatherObject(it, self, other, target);
    CInstance* instance = Instance_FindById(target);
    // An instance that exists but is not live is not visited.
    return instance != nullptr && instance->IsLive() ? WithIterator_One(it, self, other, instance) : 0;
}

int32_t WithIterator_GatherObject(WithIterator* it, CInstance** self, CInstance** other, int32_t objectIndex)
{
    const CObject* object = Object_FindByIndex(objectIndex);
    if (object == nullptr)
        return 0;
    // Clears first so that the gather starts from an empty list.
    WithList_Clear();
    // Stops at a node without an instance, as `CInstanceIterator::Next` does.
    for (const ObjectInstanceNode* node = object->allInstances.first; node != nullptr && node->instance != nullptr;
         node = node->next)
        if (node->instance->IsLive())
            WithList_Append(node->instance);
    CInstance* const* items = nullptr;
    int32_t count = 0;
    Target_ChangedObjects(&items, &count);
    GatherPending(items, count, objectIndex);
    Target_ActivatedInstances(&items, &count);
    GatherPending(items, count, objectIndex);

    const int32_t gathered = WithList_Count();
    if (gathered == 0 || !WithIterator_MakeList(it, gathered)) {
        // Empties the list again on failure, so nothing stays linked outside this call.
        WithList_Clear();
        return 0;
    }
    *other = it->savedSelf;
    // Drains the list from its front. The last gathered instance becomes self, so it is visited
    // first, and the list is empty when the loop ends.
    for (int32_t placed = 1; g_withList.next != &g_withList; ++placed) {
        InstanceLink* link = g_withList.next;
        CInstance* instance = static_cast<CInstance*>(link->owner);
        WithList_Unlink(link);
        if (placed < gathered)
            it->list[placed] = instance;
        else
            *self = instance;
    }
    return gathered;
}

bool WithIterator_Next(WithIterator* it, CInstance** self)
{
    // A null list means `Begin` visited nothing or only set the list up for a single instance.
    if (it->list == nullptr || it->cursor == it->list)
        return false;
    --it->cursor;
    // Entry 0 is null, so reaching it ends the walk even though the cursor could go no lower
    // anyway.
    if (*it->cursor == nullptr)
        return false;
    *self = *it->cursor;
    return true;
}

void WithIterator_End(WithIterator* it, CInstance** self, CInstance** other)
{
    MemoryManager_Free(it->list);
    it->list = nullptr;
    it->cursor = nullptr;
    *self = it->savedSelf;
    *other = it->savedOther;
}
