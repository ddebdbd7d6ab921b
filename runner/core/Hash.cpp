/*
 * Keeps name-keyed entries in one slot array that is made on the first insertion. Insert counts
 * the entry, grows the table once the count passes the threshold, then passes the entry to
 * InsertHashed, which walks from the home slot and displaces residents that are closer to their
 * own home. FindSlotByName walks the same path comparing text, EraseSlot closes the gap behind a
 * removed entry, and Grow re-inserts everything into a doubled array. Every path reads a slot hash
 * of 0 as empty.
 */
#include "runner/core/Hash.h"

#include <cstring>
#include <utility>

#include "runner/core/MemoryManager.h"
#include "runner/core/MurmurHash.h"

bool Hash_StringEquals(const char* a, const char* b)
{
    return std::strcmp(a, b) == 0;
}

Hash::~Hash()
{
    MemoryManager_Free(slots);
    slots = nullptr;
}

uint32_t Hash::HashOf(const char* name)
{
    return name != nullptr ? HashOf(name, static_cast<uint32_t>(std::strlen(name))) : 1;
}

uint32_t Hash::HashOf(const char* name, uint32_t length)
{
    const uint32_t h = MurmurHash3_x86_32(name, static_cast<int>(length), 0) & 0x7FFFFFFFu;
    return h != 0 ? h : 1;
}

void Hash::AllocTable()
{
    // Capacity is always a power of two, so this mask turns a hash into a slot index.
    mask = capacity - 1;
    const auto bytes = static_cast<uint32_t>(static_cast<size_t>(capacity) * sizeof(Slot));
    // Cleared memory gives every slot a hash of 0, which marks it as empty.
    slots = static_cast<Slot*>(MemoryManager_Alloc(bytes, __FILE__, __LINE__, true));
    count = 0;
    threshold = ThresholdFor(capacity);
}

void Hash::Insert(const char* name, intptr_t value)
{
    if (name == nullptr)
        return;
    if (slots == nullptr) {
        AllocTable();
        if (slots == nullptr)
            return;
    }
    // A table that could not grow still takes entries while a slot is free.
    if (threshold < count && !Grow() && count >= capacity)
        return;
    // The entry is counted before it is placed, and InsertHashed takes the count back when it only
    // replaces a value.
    ++count;
    const auto length = static_cast<uint32_t>(std::strlen(name));
    InsertHashed(Slot{value, name, HashOf(name, length), length});
}

void Hash::InsertHashed(Slot carried)
{
    int distance = 0;
    int i = static_cast<int>(carried.hash & static_cast<uint32_t>(mask));
    for (;;) {
        Slot& resident = slots[i];
        if (resident.hash == 0) {
            resident = carried;
            return;
        }
        const int residentDistance = ProbeDistance(i, resident.hash);
        // A resident closer to its home than the carried entry gives up its slot and is carried on
        // in its place.
        if (residentDistance < distance) {
            std::swap(carried, resident);
            distance = residentDistance;
        } else if (residentDistance == distance && resident.hash == carried.hash &&
                   resident.key == carried.key) {
            // Only the same key pointer is replaced. Another copy of the same text has a different
            // pointer, so it is carried past this slot.
            resident.value = carried.value;
            resident.key = carried.key;
            --count;
            return;
        }
        ++distance;
        i = (i + 1) & mask;
    }
}

bool Hash::Grow()
{
    Slot* oldSlots = slots;
    const int oldCapacity = capacity;
    const int oldCount = count;
    // Doubling beyond 2^30 would overflow int.
    if (oldCapacity >= (1 << 30))
        return false;
    capacity = oldCapacity * 2;
    AllocTable();
    // AllocTable reset the mask, count and threshold, so all of them are restored along with the
    // old array.
    if (slots == nullptr) {
        capacity = oldCapacity;
        slots = oldSlots;
        count = oldCount;
        mask = capacity - 1;
        threshold = ThresholdFor(capacity);
        return false;
    }
    for (int i = 0; i < oldCapacity; ++i) {
        if (oldSlots[i].hash != 0 && static_cast<int32_t>(oldSlots[i].hash) >= 0) {
            ++count;
            InsertHashed(oldSlots[i]);
        }
    }
    MemoryManager_Free(oldSlots);
    return true;
}

int Hash::FindSlotByName(const char* name) const
{
    if (name == nullptr || slots == nullptr)
        return -1;
    const auto length = static_cast<uint32_t>(std::strlen(name));
    const uint32_t h = HashOf(name, length);
    int i = static_cast<int>(h & static_cast<uint32_t>(mask));
    for (int probe = 0; probe < capacity; ++probe) {
        const Slot& resident = slots[i];
        if (resident.hash == 0)
            return -1;
        if (resident.hash == h && resident.length == length &&
            std::memcmp(resident.key, name, length) == 0)
            return i;
        // A present name would have displaced any resident nearer its home, so the search stops
        // once the probe passes the resident's distance: at probe 3, a resident 1 from home ends
        // it.
        if (probe > ProbeDistance(i, resident.hash))
            return -1;
        i = (i + 1) & mask;
    }
    return -1;
}

void Hash::EraseSlot(int index)
{
    if (slots == nullptr || index < 0 || index >= capacity || slots[index].hash == 0)
        return;
    for (;;) {
        const int next = (index + 1) & mask;
        const Slot& follower = slots[next];
        // The shift stops at an empty slot or at an entry already at its home, since moving that
        // entry back would put it before its home.
        if (follower.hash == 0 || ProbeDistance(next, follower.hash) == 0)
            break;
        slots[index] = follower;
        index = next;
    }
    slots[index] = Slot{0, nullptr, 0, 0};
    --count;
}

Hash::Slot* Hash::GetNthUsed(int n, const char** outKey)
{
    if (n < 0 || n > count || slots == nullptr)
        return nullptr;
    for (int i = 0; i < capacity; ++i) {
        if (slots[i].hash == 0)
            continue;
        // Counts down over the used slots in index order, so n = 2 returns the third one. The
        // returned pointer is no longer valid after Grow frees the array.
        if (n-- == 0) {
            if (outKey != nullptr)
                *outKey = slots[i].key;
            return &slots[i];
        }
    }
    return nullptr;
}
