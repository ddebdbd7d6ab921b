/*
 * Insert makes or grows the slot array before placing a new entry, and Place walks the probe run,
 * swapping entries so each run stays ordered by distance from home. FindSlot relies on that order
 * to stop early, and Remove shifts the rest of the run back one slot so the order still holds.
 * Grow rebuilds the array by placing every occupied old slot again, so `m_count`, `m_threshold`
 * and `m_capacity` always describe the current array.
 */
#include "runner/room/LayerIdHash.h"

#include <utility>

#include "runner/core/MemoryManager.h"

namespace {

// Doubles from 1 until the request is reached, capped at 1 << 29. For example, 100 gives 128,
// while 0 or a negative request gives 1.
int32_t RoundCapacity(int32_t requested)
{
    int32_t n = 1;
    while (n < requested && n < (1 << 29))
        n <<= 1;
    return n;
}

int32_t ThresholdOf(int32_t capacity)
{
    // Truncates 60% of the capacity: 128 gives 76 and 1 gives 0.
    return static_cast<int32_t>(capacity * 0.6);
}

}  // namespace

LayerIdHash::LayerIdHash(int32_t capacity)
    : m_capacity(RoundCapacity(capacity)), m_threshold(ThresholdOf(m_capacity))
{
}

LayerIdHash::~LayerIdHash()
{
    Free();
}

int32_t LayerIdHash::HashOf(int32_t key)
{
    const uint32_t h = (static_cast<uint32_t>(key) * 0x1E3779B1u + 1u) & 0x7FFFFFFFu;
    // Zero marks an empty slot, so a product that masks to 0 is moved to 1; the mask keeps every
    // hash non-negative.
    return h == 0 ? 1 : static_cast<int32_t>(h);
}

int32_t LayerIdHash::Distance(int32_t slot, int32_t hash) const
{
    const int32_t mask = m_capacity - 1;
    // Measures how many steps the slot lies past the hash's home slot, wrapping around the end.
    // For example, with capacity 8, home 6 and slot 1: (8 + 1 - 6) & 7 = 3.
    return (m_capacity + slot - (hash & mask)) & mask;
}

int32_t LayerIdHash::FindSlot(int32_t key) const
{
    if (m_slots == nullptr)
        return -1;
    const int32_t mask = m_capacity - 1;
    const int32_t hash = HashOf(key);
    int32_t slot = hash & mask;
    for (int32_t steps = 0; steps < m_capacity; ++steps) {
        const Slot& s = m_slots[slot];
        // Once the walk has gone further than the resident has from its own home, the Robin-Hood
        // order means the key would have displaced that resident, so it cannot be further on.
        if (s.hash == 0 || steps > Distance(slot, s.hash))
            return -1;
        if (s.hash == hash && s.key == key)
            return slot;
        slot = (slot + 1) & mask;
    }
    return -1;
}

void* LayerIdHash::Find(int32_t key) const
{
    const int32_t slot = FindSlot(key);
    return slot < 0 ? nullptr : m_slots[slot].value;
}

void LayerIdHash::Grow()
{
    Slot* old = m_slots;
    const int32_t oldCapacity = m_capacity;
    // The first call keeps the capacity set in the constructor, and only later calls double it.
    if (old != nullptr)
        m_capacity *= 2;
    m_threshold = ThresholdOf(m_capacity);
    m_slots = static_cast<Slot*>(
        MemoryManager_Alloc(static_cast<uint32_t>(m_capacity) * sizeof(Slot), __FILE__, __LINE__, true));
    // The count is rebuilt while the old entries are placed again; old keys are distinct, so Place
    // never takes the replace path here.
    m_count = 0;
    if (old == nullptr)
        return;
    for (int32_t i = 0; i < oldCapacity; ++i)
        if (old[i].hash != 0) {
            ++m_count;
            Place(old[i]);
        }
    MemoryManager_Free(old);
}

// Robin-Hood walk: the entry takes an empty slot or displaces a resident
// that lies nearer its home; a resident with the same key is replaced.
void LayerIdHash::Place(Slot entry)
{
    const int32_t mask = m_capacity - 1;
    int32_t slot = entry.hash & mask;
    int32_t distance = 0;
    for (;;) {
        Slot& s = m_slots[slot];
        if (s.hash == 0) {
            s = entry;
            return;
        }
        const int32_t resident = Distance(slot, s.hash);
        // Undoes the increment Insert made before calling Place, so replacing a value leaves the
        // count unchanged.
        if (resident == distance && s.hash == entry.hash && s.key == entry.key) {
            s.value = entry.value;
            --m_count;
            return;
        }
        if (resident < distance) {
            // The displaced resident carries on down the run with its own distance, looking for a
            // slot of its own.
            std::swap(s, entry);
            distance = resident;
        }
        slot = (slot + 1) & mask;
        ++distance;
    }
}

void LayerIdHash::Insert(int32_t key, void* value)
{
    // Growth is checked before the count goes up. With capacity 128 (threshold 76), the insertion
    // made while 77 entries are stored doubles the array first.
    if (m_slots == nullptr || m_count > m_threshold)
        Grow();
    ++m_count;
    Place(Slot{value, key, HashOf(key)});
}

bool LayerIdHash::Remove(int32_t key)
{
    int32_t slot = FindSlot(key);
    if (slot < 0)
        return false;
    const int32_t mask = m_capacity - 1;
    for (;;) {
        const int32_t next = (slot + 1) & mask;
        const Slot& n = m_slots[next];
        // Stops at an empty slot or at an entry sitting in its home slot, since moving that entry
        // back would put it before its home.
        if (n.hash == 0 || Distance(next, n.hash) == 0)
            break;
        m_slots[slot] = n;
        slot = next;
    }
    // The last slot emptied by the shift becomes the new hole.
    m_slots[slot] = Slot{nullptr, 0, 0};
    --m_count;
    return true;
}

void LayerIdHash::Free()
{
    // Only the array goes; `m_capacity` stays, so the next Insert's Grow allocates that same size
    // again.
    MemoryManager_Free(m_slots);
    m_slots = nullptr;
    m_count = 0;
}
