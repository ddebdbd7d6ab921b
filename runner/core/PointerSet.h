#pragma once
// A set of object pointers, each with a value, behind the collector's
// remembered sets.
//
// Robin-Hood open addressing over a power-of-two table with a 60% load
// bound; removal shifts the rest of the cluster back, so no tombstones are
// left. The stored hash is ((key >> 8) + 1) & 0x7FFFFFFF; 0 marks an empty
// entry.

#include <cstdint>

class PointerSet {
public:
    struct Entry {
        void* value;
        void* key;
        uint32_t hash;  // 0: empty
    };

    explicit PointerSet(int32_t initialCapacity);
    ~PointerSet();
    PointerSet(const PointerSet&) = delete;
    PointerSet& operator=(const PointerSet&) = delete;

    // An address whose formula gives 0 is stored as 1, so that no key can
    // look like an empty entry.
    static uint32_t HashOf(const void* key)
    {
        const uint32_t h = static_cast<uint32_t>((reinterpret_cast<uintptr_t>(key) >> 8) + 1) & 0x7FFFFFFFu;
        return h != 0 ? h : 1;
    }

    // Adds the key, or replaces the value of a key already present.
    void Insert(void* key, void* value);
    // The entry index of the key, or -1.
    int32_t FindSlot(const void* key) const;
    // Removes the entry at `index` (an occupied one).
    void RemoveAt(int32_t index);
    // Removes the key when present.
    void Remove(const void* key);
    // Drops every entry, keeping the capacity.
    void Clear();

    int32_t Capacity() const { return capacity; }
    int32_t Count() const { return count; }
    int32_t Threshold() const { return threshold; }
    const Entry& At(int32_t index) const { return entries[index]; }

private:
    void Init(int32_t newCapacity);
    void Grow();
    int32_t DistanceAt(int32_t index) const
    {
        return (capacity + index - static_cast<int32_t>(entries[index].hash & uint32_t(mask))) & mask;
    }

    int32_t capacity = 0;
    int32_t count = 0;
    int32_t mask = 0;
    int32_t threshold = 0;
    Entry* entries = nullptr;
};

// The same operations as free functions, for callers written that way.
inline void PointerSet_Insert(PointerSet* set, void* key, void* value) { set->Insert(key, value); }
inline int32_t PointerSet_FindSlot(const PointerSet* set, const void* key) { return set->FindSlot(key); }
inline void PointerSet_RemoveAt(PointerSet* set, int32_t index) { set->RemoveAt(index); }
