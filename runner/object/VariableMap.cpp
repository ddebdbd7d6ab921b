/*
 * Stores value cells by integer key in a Robin-Hood open-addressed table. Insert makes an 8-entry
 * table on first use and doubles it once the count passes the threshold. It hands placement to
 * RobinHood_Place with each entry's probe distance, and FindSlot probes the same way using the
 * key's hash. The iteration helpers walk entries in index order and skip those whose hash is 0.
 */
#include "runner/object/VariableMap.h"

#include "runner/core/MemoryManager.h"
#include "runner/core/RobinHood.h"

// Key 0 gives 1, and key 1 gives 0x9E3779B2, masked to 0x1E3779B2.
uint32_t CVariableMap::HashOf(int32_t key)
{
    // The one key whose formula gives 0 is stored as 1 rather than as an
    // empty entry; lookups compare keys as well, so it never answers for
    // the key that truly hashes to 1.
    const uint32_t h = (1u + static_cast<uint32_t>(key) * 0x9E3779B1u) & 0x7FFFFFFFu;
    return h != 0 ? h : 1;
}

CVariableMap::~CVariableMap() { MemoryManager_Free(entries); }

void CVariableMap::Init(int32_t newCapacity)
{
    capacity = newCapacity;
    // The mask only works for a power-of-two capacity. The entries are allocated cleared, so every
    // hash starts at 0 (empty).
    mask = newCapacity - 1;
    threshold = RobinHood_Threshold(newCapacity);
    count = 0;
    const auto bytes = static_cast<uint32_t>(static_cast<size_t>(newCapacity) * sizeof(Entry));
    entries = static_cast<Entry*>(MemoryManager_Alloc(bytes, __FILE__, __LINE__, true));
}

void CVariableMap::Grow()
{
    Entry* old = entries;
    const int32_t oldCapacity = capacity;
    // Init resets the count to 0, and the re-inserts below count it up again. Only the old entry
    // array is freed, not the cells, which move over unchanged.
    Init(capacity * 2);
    for (int32_t i = 0; i < oldCapacity; ++i) {
        if (old[i].hash > 0)
            Insert(old[i].key, old[i].value);
    }
    MemoryManager_Free(old);
}

void CVariableMap::Insert(int32_t key, RValue* value)
{
    if (entries == nullptr)
        Init(8);
    // The check runs before counting, so the table grows on the insert that follows the one that
    // took the count past the threshold.
    if (threshold < count)
        Grow();
    // The entry is counted up front. When RobinHood_Place answers false, the count is taken back.
    ++count;
    Entry carried{value, key, static_cast<int32_t>(HashOf(key))};
    if (!RobinHood_Place(entries, mask, carried, [this](int32_t i) { return DistanceAt(i); }))
        --count;
}

int32_t CVariableMap::FindSlot(int32_t key) const
{
    if (entries == nullptr)
        return -1;
    const auto h = static_cast<int32_t>(HashOf(key));
    return RobinHood_Find(entries, mask, h, key, [this](int32_t i) { return DistanceAt(i); });
}

RValue* CVariableMap::Find(int32_t key) const
{
    const int32_t index = FindSlot(key);
    return index >= 0 ? entries[index].value : nullptr;
}

CVariableMap::Entry* CVariableMap::GetNext(int32_t* position, int32_t* keyOut)
{
    for (int32_t i = *position; i < capacity; ++i) {
        if (entries[i].hash > 0) {
            *position = i + 1;
            if (keyOut != nullptr)
                *keyOut = entries[i].key;
            return &entries[i];
        }
    }
    *position = capacity;
    return nullptr;
}

CVariableMap::Entry* CVariableMap::NextEntry(Cursor* cursor, int32_t* keyOut)
{
    // Stopping after `count` visits spares the walk the empty tail of the table.
    if (cursor->visited >= count)
        return nullptr;
    Entry* entry = GetNext(&cursor->position, keyOut);
    if (entry != nullptr)
        ++cursor->visited;
    return entry;
}

CVariableMap::Entry* CVariableMap::TakeNext(Cursor* cursor, RValue** valueOut)
{
    // Taking entries lowers the count as it goes, so the walk ends on the
    // entries left, not on a visit count: every entry is taken.
    if (count == 0)
        return nullptr;
    Entry* entry = GetNext(&cursor->position, nullptr);
    if (entry == nullptr)
        return nullptr;
    ++cursor->visited;
    *valueOut = entry->value;
    // Only the entry itself is emptied. The rest of its cluster stays in place, which is why
    // lookups fail until the map is empty.
    entry->hash = 0;
    entry->value = nullptr;
    --count;
    return entry;
}

CVariableMap::Entry* CVariableMap::GetNthEntry(int32_t n, int32_t* keyOut)
{
    if (n < 0 || n >= count)
        return nullptr;
    int32_t seen = 0;
    // Each call scans from entry 0, so the cost grows with the capacity, not with n.
    for (int32_t i = 0; i < capacity; ++i) {
        if (entries[i].hash <= 0)
            continue;
        if (seen++ == n) {
            if (keyOut != nullptr)
                *keyOut = entries[i].key;
            return &entries[i];
        }
    }
    return nullptr;
}
