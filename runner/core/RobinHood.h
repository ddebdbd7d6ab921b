#pragma once
// The probing the engine's open-addressed tables share. Capacities are
// powers of two; an entry's home is its hash masked to the capacity and a
// hash of 0 marks an empty slot. On insertion an entry that has come
// farther from its home than the resident takes the resident's slot and
// carries the resident on, so a look-up can stop as soon as it has come
// farther than the resident it meets.

#include <cstdint>
#include <utility>

// The capacity for a requested size: the next power of two, at most 2^30.
constexpr int32_t RobinHood_RoundCapacity(int32_t requested)
{
    int32_t c = 1;
    while (c < requested && c < (1 << 30))
        c <<= 1;
    return c;
}

// The count above which a table grows: capacity x 0.6 in single precision,
// truncated.
constexpr int32_t RobinHood_Threshold(int32_t capacity)
{
    return static_cast<int32_t>(static_cast<float>(capacity) * 0.6f);
}

template <class Entry>
int32_t RobinHood_Home(const Entry& entry, int32_t mask)
{
    return static_cast<int32_t>(static_cast<uint32_t>(entry.hash) & static_cast<uint32_t>(mask));
}

// Places `carried` (its hash not 0) in a table with a free slot: true when
// it was added, false when an entry with its key was there and took its
// value. `distanceAt(i)` is how far the resident of slot i is from home.
template <class Entry, class DistanceAt>
bool RobinHood_Place(Entry* entries, int32_t mask, Entry carried, DistanceAt distanceAt)
{
    int32_t distance = 0;
    int32_t i = RobinHood_Home(carried, mask);
    for (;;) {
        Entry& resident = entries[i];
        if (resident.hash == 0) {
            resident = carried;
            return true;
        }
        const int32_t residentDistance = distanceAt(i);
        if (residentDistance < distance) {
            std::swap(carried, resident);
            distance = residentDistance;
        } else if (residentDistance == distance && resident.hash == carried.hash && resident.key == carried.key) {
            resident.value = carried.value;
            return false;
        }
        ++distance;
        i = (i + 1) & mask;
    }
}

// The slot holding `key` (whose hash is `hash`), else -1.
template <class Entry, class Hash, class Key, class DistanceAt>
int32_t RobinHood_Find(const Entry* entries, int32_t mask, Hash hash, const Key& key, DistanceAt distanceAt)
{
    int32_t i = static_cast<int32_t>(static_cast<uint32_t>(hash) & static_cast<uint32_t>(mask));
    for (int32_t distance = 0;; ++distance) {
        const Entry& resident = entries[i];
        if (resident.hash == 0)
            return -1;
        if (resident.hash == hash && resident.key == key)
            return i;
        if (distance > distanceAt(i))
            return -1;
        i = (i + 1) & mask;
    }
}
