#pragma once
// A room's instance list, and the instance-id map through which every live
// instance is found by id.
//
// A room keeps two lists (active and deactivated), each doubly linked
// through the instances' own `next` and `prev` fields, so an instance is on
// at most one list at a time. From `first` to `last` the sort depths never
// decrease, and instances of equal sort depth stay in insertion order. The
// sort depth is the depth recorded at insertion: a later change of `depth`
// leaves the list alone until the instance is removed and inserted again.
// Main thread only.

#include <cstdint>
#include <unordered_map>

#include "runner/object/ChainedHash.h"

class CInstance;

class CInstanceList {
public:
    CInstanceList() = default;
    CInstanceList(const CInstanceList&) = delete;
    CInstanceList& operator=(const CInstanceList&) = delete;

    // Inserts by the instance's current depth, after every entry of equal or
    // smaller sort depth, and records that depth as its sort depth. The list
    // remembers the last entry of each sort depth, so an insert at a depth
    // already present costs one step however long the list (a spawner that
    // adds thousands of platforms between two large groups of other depths
    // stays linear). A new depth is placed by a walk from both ends at once.
    // A NaN depth compares with nothing and leaves the depths out of order
    // around it, even after it has gone: from a NaN insertion until the list
    // is empty again the walk goes from the deep end only, to the first
    // entry not deeper. The instance must not be on any list.
    void Insert(CInstance* instance);

    // Unlinks the instance and clears its links. An instance that is plainly
    // not on this list (no predecessor, yet not the first entry) is left
    // alone and answers false, so a stray remove never cuts the list off.
    bool Remove(CInstance* instance);

    CInstance* first = nullptr;
    CInstance* last = nullptr;
    int32_t count = 0;
    // False from the insertion of a NaN depth until the list is empty.
    bool depthsOrdered = true;

private:
    // The last entry of each sort depth while the depths are ordered; -0 and
    // +0 share an entry, as they compare equal.
    std::unordered_map<float, CInstance*> m_lastOfDepth;
};

// Every instance that a room has created and not yet deleted, by id. Made
// with 512 buckets before anything runs; rooms insert an instance when they
// create it and delete its id when they delete it.
extern ChainedHash<CInstance> InstanceIdHash;

// The instance with the id, or null; null for every negative id, whatever
// the map holds. With two entries under one id the older one answers.
CInstance* Instance_FindById(int32_t id);

// At shutdown: deletes every instance in the id map and empties the map.
// Each node is unlinked once and its instance deleted once, even when the
// map holds two entries under one id.
void Instance_DeleteAll();
