/*
 * Keeps the set's entries in one zeroed block from the memory manager and places and finds keys
 * through the shared Robin-Hood helpers, with DistanceAt as the distance from each entry's home
 * slot. Insert doubles the table once the count has passed the threshold. Grow re-inserts every
 * occupied entry into the new block. Removal closes the gap by shifting entries back instead of
 * marking it.
 */
#include "runner/core/PointerSet.h"

#include "runner/core/MemoryManager.h"
#include "runner/core/RobinHood.h"

PointerSet::PointerSet(int32_t initialCapacity) { Init(RobinHood_RoundCapacity(initialCapacity)); }

PointerSet::~PointerSet() { MemoryManager_Free(entries); }

void PointerSet::Init(int32_t newCapacity)
{
    capacity = newCapacity;
    mask = newCapacity - 1;
    threshold = RobinHood_Threshold(newCapacity);
    count = 0;
    const auto bytes = static_cast<uint32_t>(static_cast<size_t>(newCapacity) * sizeof(Entry));
    entries = static_cast<Entry*>(MemoryManager_Alloc(bytes, __FILE__, __LINE__, true));
}

void PointerSet::Clear()
{
    MemoryManager_Free(entries);
    Init(capacity);
}

void PointerSet::Grow()
{
    Entry* old = entries;
    const int32_t oldCapacity = capacity;
    // Init swaps in a fresh zeroed block and resets count to 0, so the re-inserts below rebuild
    // the count.
    Init(capacity * 2);
    for (int32_t i = 0; i < oldCapacity; ++i) {
        if (old[i].hash != 0)
            Insert(old[i].key, old[i].value);
    }
    MemoryManager_Free(old);
}

void PointerSet::Insert(void* key, void* value)
{
    // The test runs before the new key is counted, so the table holds threshold + 1 entries before
    // the next insert doubles it.
    if (threshold < count)
        Grow();
    ++count;
    Entry carried{value, key, HashOf(key)};
    // The count is raised ahead of the placement and taken back when RobinHood_Place answers
    // false, so it only grows when the placement answers true.
    if (!RobinHood_Place(entries, mask, carried, [this](int32_t i) { return DistanceAt(i); }))
        --count;
}

int32_t PointerSet::FindSlot(const void* key) const
{
    const uint32_t h = HashOf(key);
    return RobinHood_Find(entries, mask, h, key, [this](int32_t i) { return DistanceAt(i); });
}

void PointerSet::RemoveAt(int32_t index)
{
    if (index < 0 || index >= capacity || entries[index].hash == 0)
        return;
    // Backward shift: pull each following entry that is away from its home
    // one place back, so that lookups never meet a hole inside a cluster.
    int32_t hole = index;
    for (;;) {
        const int32_t next = (hole + 1) & mask;
        // Stops at an empty entry or at one already in its home slot (distance 0), which must not
        // be moved before its home.
        if (entries[next].hash == 0 || DistanceAt(next) == 0)
            break;
        entries[hole] = entries[next];
        hole = next;
    }
    entries[hole] = Entry{nullptr, nullptr, 0};
    --count;
}

void PointerSet::Remove(const void* key)
{
    const int32_t index = FindSlot(key);
    if (index >= 0)
        RemoveAt(index);
}
