#pragma once
// Instance targets: the single number by which scripts name the instances
// they act on, and the two ways of walking what a target names.
//
//   100000 and above  the instance with that id
//   0 to 99999        an object index: its instances and its descendants'
//   -1 self, -2 other, -3 every instance of the current room,
//   -4 no instance, -5 the global scope (no instance),
//   -6 self for `with` only, -7 and below no instance.
//
// `CInstanceIterator` serves the engine's built-ins and tests no flags: its
// callers skip the instances they must not touch. `WithIterator` serves the
// `with` statement of compiled code: it gathers the live instances once at
// entry and visits that snapshot in reverse gathering order, so instances
// made in the body are not visited and instances destroyed in the body
// (still in memory until the step removes them) still are. Main thread
// only.

#include <cstdint>

class CInstance;
class CInstanceList;
class CObject;
class CRoom;
struct ObjectInstanceNode;
struct InstanceArray;

enum : int32_t {
    TARGET_SELF = -1,
    TARGET_OTHER = -2,
    TARGET_ALL = -3,
    TARGET_NOONE = -4,
    TARGET_GLOBAL = -5,
    TARGET_WITH_SELF = -6,
};
constexpr int32_t TARGET_INSTANCE_ID_BASE = 100000;

// Targets read the current room's active and deactivated lists and the
// main loop's pending lists (`Step_ChangedObjects`, `Step_ActivatedInstances`)
// as they stand.

// The current room's active list, or null without a room.
CInstanceList* Target_ActiveList();
// The pending lists as (items, count); an empty list gives count 0.
void Target_ChangedObjects(CInstance* const** items, int32_t* count);
void Target_ActivatedInstances(CInstance* const** items, int32_t* count);
// Whether a pending-list instance answers for an object index: its own
// object only, or (with `ancestors`) also any ancestor of its object.
bool Target_Matches(const CInstance* instance, int32_t objectIndex, bool ancestors);

class CInstanceIterator {
public:
    // Sets the walk up: -1 and -2 the one instance `self` or `other`, -3 the
    // room's active list, an id the instance of that id, anything else an
    // object's all-descendants list, then the changed-object list, then the
    // activated list, then (with `includeDeactivated`) the room's
    // deactivated instances of the object or its descendants. A target that
    // names no object (the other negative values among them) ends at once.
    void Begin(int32_t target, CInstance* self, CInstance* other, bool includeDeactivated);
    // The current instance, null at the end; may move past entries that do
    // not match.
    CInstance* Current();
    void Next();

private:
    ObjectInstanceNode* m_node = nullptr;
    CInstance* m_roomInstance = nullptr;
    CInstance* m_deactivatedInstance = nullptr;
    CObject* m_object = nullptr;
    CInstance* m_single = nullptr;
    int32_t m_target = 0;
    int32_t m_state = -1;
    int32_t m_position = 0;
    bool m_includeDeactivated = false;
};

// The record a `with` statement keeps on the compiled function's stack.
// A `with` compiles to: when `WithIterator_Begin` answers more than 0, run
// the body, then again while `WithIterator_Next` gives an instance; in
// every case finish with `WithIterator_End`.
struct WithIterator {
    CInstance* savedSelf;
    CInstance* savedOther;
    CInstance** list;    // memory-manager block; entry 0 is null
    CInstance** cursor;  // one past the last entry not yet visited
};

// Starts a `with`: answers the number of instances to visit (0 or -1 when
// none); when positive, the first of them is self and the old self other.
// -2 swaps self and other for the body.
int32_t WithIterator_Begin(WithIterator* it, CInstance** self, CInstance** other, int32_t target);
// Makes the next instance self; false when none is left.
bool WithIterator_Next(WithIterator* it, CInstance** self);
// Frees the list and puts the saved self and other back.
void WithIterator_End(WithIterator* it, CInstance** self, CInstance** other);
// The object case of `WithIterator_Begin`: the live instances of the
// object's all-descendants list, then of the changed-object and activated
// lists whose own object is the object, each once.
int32_t WithIterator_GatherObject(WithIterator* it, CInstance** self, CInstance** other,
                                  int32_t objectIndex);
