/*
 * Implements the Robin-Hood map behind the event and child maps, the handler record CEvent, and
 * the per-event object lists with the collision pair list. ObjectLists_Rebuild walks every
 * object's event map to fill each listed cell with object indices in ascending order, then
 * rebuilds the pairs from collision handlers. The cells and the pair array grow five entries at a
 * time and keep their memory across rebuilds until ObjectLists_Free releases it. The map stores
 * the hash in each slot, so growing and removing never rehash a key.
 */
#include "runner/object/EventTable.h"

#include "runner/core/Code.h"
#include "runner/core/MemoryManager.h"
#include "runner/core/MurmurHash.h"
#include "runner/core/RobinHood.h"
#include "runner/core/Value.h"
#include "runner/data/GameHeader.h"
#include "runner/object/Collision.h"
#include "runner/object/Object.h"

// ---- The Robin-Hood map ----------------------------------------------------

namespace {

// Slot 0 marks an empty slot, so no key may hash to it.
uint32_t NonZero(uint32_t hash) { return hash != 0 ? hash : 1; }

}  // namespace

// The mask only works as a modulus if RobinHood_RoundCapacity yields a power of two; fresh slots
// must read hash 0, which marks them empty.
template <typename Key, typename Value>
RobinHoodMap<Key, Value>::RobinHoodMap(int32_t initialCapacity)
    : capacity(RobinHood_RoundCapacity(initialCapacity)), mask(capacity - 1), threshold(RobinHood_Threshold(capacity))
{
    slots = static_cast<Slot*>(MemoryManager_Alloc(static_cast<uint32_t>(capacity) * sizeof(Slot),
                                                   __FILE__, __LINE__, true));
}

template <typename Key, typename Value>
RobinHoodMap<Key, Value>::~RobinHoodMap()
{
    MemoryManager_Free(slots);
}

template <typename Key, typename Value>
int32_t RobinHoodMap<Key, Value>::FindSlot(Key key) const
{
    // The distance callback gives the probe each resident's own displacement, so the search can
    // stop once it has gone further than the resident.
    return RobinHood_Find(slots, mask, RobinHoodMap_KeyHash(key), key, [this](int32_t i) { return Distance(i, slots[i].hash); });
}

template <typename Key, typename Value>
void RobinHoodMap<Key, Value>::Place(Slot carried)
{
    if (RobinHood_Place(slots, mask, carried, [this](int32_t i) { return Distance(i, slots[i].hash); }))
        ++count;
}

template <typename Key, typename Value>
void RobinHoodMap<Key, Value>::Grow()
{
    Slot* old = slots;
    const int32_t oldCapacity = capacity;
    // Reuses each slot's stored hash, but home slots change with the wider mask: hash 13 has home
    // 5 at capacity 8 and home 13 at capacity 16.
    capacity = oldCapacity * 2;
    mask = capacity - 1;
    threshold = RobinHood_Threshold(capacity);
    slots = static_cast<Slot*>(MemoryManager_Alloc(static_cast<uint32_t>(capacity) * sizeof(Slot),
                                                   __FILE__, __LINE__, true));
    // Reset because Place counts each entry again as it re-enters.
    count = 0;
    for (int32_t i = 0; i < oldCapacity; ++i) {
        if (old[i].hash != 0)
            Place(old[i]);
    }
    MemoryManager_Free(old);
}

template <typename Key, typename Value>
void RobinHoodMap<Key, Value>::Insert(Key key, Value* value)
{
    // The check comes before placing, so the table may briefly hold one entry more than the
    // threshold.
    if (count > threshold)
        Grow();
    Place(Slot{value, key, RobinHoodMap_KeyHash(key)});
}

template <typename Key, typename Value>
void RobinHoodMap<Key, Value>::RemoveSlot(int32_t slot)
{
    // Backward-shift deletion: each following entry moves back one slot until an empty slot or an
    // entry already at its home ends the cluster, and only then is the last moved-from slot
    // cleared.
    int32_t index = slot;
    for (;;) {
        const int32_t next = (index + 1) & mask;
        // Distance example: with mask 7, an entry of hash 6 sitting in slot 1 has distance (1 - 6)
        // & 7 = 3; distance 0 means it is at home and must not move back.
        if (slots[next].hash == 0 || Distance(next, slots[next].hash) == 0)
            break;
        slots[index] = slots[next];
        index = next;
    }
    slots[index] = Slot{};
    --count;
}

template <typename Key, typename Value>
bool RobinHoodMap<Key, Value>::Remove(Key key)
{
    const int32_t slot = FindSlot(key);
    if (slot < 0)
        return false;
    RemoveSlot(slot);
    return true;
}

template <typename Key, typename Value>
void RobinHoodMap<Key, Value>::Clear()
{
    for (int32_t i = 0; i < capacity; ++i)
        slots[i] = Slot{};
    count = 0;
}

uint32_t Event_KeyHash(int64_t key)
{
    // The unsigned cast keeps negative sub-numbers well defined in the multiplication, which wraps
    // modulo 2^64.
    const uint64_t product = static_cast<uint64_t>(key) * 0x9E3779B97F4A7C55ull;
    // Masking to 31 bits can give 0 only when the high word is 0x7FFFFFFF or 0xFFFFFFFF, and
    // NonZero then answers 1.
    return NonZero((static_cast<uint32_t>(product >> 32) + 1u) & 0x7FFFFFFFu);
}

uint32_t Object_IndexHash(int32_t index) { return NonZero(Hash_Int(index) & 0x7FFFFFFFu); }

// The member templates are defined only in this file, so these two instantiations are the only key
// and value types that other files can link against.
template class RobinHoodMap<int64_t, CEvent>;
template class RobinHoodMap<int32_t, CObject>;

// ---- Handlers ----------------------------------------------------------------

bool Argument_Relative = false;

CEvent::~CEvent() { delete code; }

bool CEvent::LoadFromData(int32_t codeIndex, bool makeCode)
{
    if (makeCode)
        code = new CCode(codeIndex, 0);
    return true;
}

bool CEvent::Execute(CInstance* self, CInstance* other)
{
    // Each handler starts with the flag cleared, and the caller's value is restored afterwards,
    // also across nested handlers.
    const bool saved = Argument_Relative;
    Argument_Relative = false;
    RValue result;
    const bool answer = Code_Execute(nullptr, self, other, code, &result, 1);
    Value_Release(&result);
    Argument_Relative = saved;
    return answer;
}

// ---- Per-event object lists and collision pairs -------------------------------

ObjectEventList ObjectLists[EVENT_TYPE_COUNT][EVENT_NUMBER_COUNT];
// Static arrays start zeroed, so every cell begins with capacity 0, no storage and count 0.
int32_t ObjectListCounts[EVENT_TYPE_COUNT][EVENT_NUMBER_COUNT];
CollisionPair* CollisionPairs = nullptr;
int32_t CollisionPairCount = 0;

namespace {

int32_t g_collisionPairCapacity = 0;

// The sub-numbers that get lists, per type; types 4, 11 and 12 get none
// (collisions go through the pairs, trigger and clean-up events only run
// when performed directly).
struct ListedRange {
    // Cells 0 to highest are filled; cells above it keep count 0 but keep their memory.
    int32_t type;
    int32_t highest;  // -1: the type's counts are cleared, nothing filled
};
// Types 11 and 12 are absent here, so a rebuild never touches their counts.
constexpr ListedRange kListedRanges[] = {
    {EVENT_CREATE, 0},    {EVENT_DESTROY, 0},  {EVENT_ALARM, 12},      {EVENT_STEP, 16},
    {EVENT_COLLISION, -1}, {EVENT_KEYBOARD, 128}, {EVENT_MOUSE, 128},   {EVENT_OTHER, 128},
    {EVENT_DRAW, 77},     {EVENT_KEYPRESS, 128}, {EVENT_KEYRELEASE, 128}, {EVENT_GESTURE, 128},
    {EVENT_PRECREATE, 0},
};

void AppendToCell(int32_t type, int32_t number, int32_t objectIndex)
{
    ObjectEventList& list = ObjectLists[type][number];
    int32_t& count = ObjectListCounts[type][number];
    // Grows by five entries; if the reallocation answers null, this object is left out of the cell
    // and the count does not change.
    if (count >= list.capacity) {
        const uint32_t bytes = static_cast<uint32_t>(count + 5) * sizeof(int32_t);
        if (MemoryManager_ReallocPtr(list.objects, bytes, __FILE__, __LINE__) == nullptr)
            return;
        list.capacity += 5;
    }
    list.objects[count++] = objectIndex;
}

void FillCell(int32_t type, int32_t number)
{
    // Walking indices upward keeps every cell in ascending object order.
    for (int32_t i = 0; i < Object_Count; ++i) {
        const CObject* object = Object_FindByIndex(i);
        if (object != nullptr && object->HasEvent(type, number))
            AppendToCell(type, number, i);
    }
}

bool PairListed(int32_t low, int32_t high)
{
    for (int32_t k = 0; k < CollisionPairCount; ++k) {
        if (CollisionPairs[k].objectA == low && CollisionPairs[k].objectB == high)
            return true;
    }
    return false;
}

void AppendPair(int32_t i, int32_t j, CObject* a, CObject* b)
{
    if (CollisionPairCount >= g_collisionPairCapacity) {
        const uint32_t bytes = static_cast<uint32_t>(g_collisionPairCapacity + 5) * sizeof(CollisionPair);
        if (MemoryManager_ReallocPtr(CollisionPairs, bytes, __FILE__, __LINE__) == nullptr)
            return;
        g_collisionPairCapacity += 5;
    }
    CollisionPairs[CollisionPairCount++] = CollisionPair{i, j, a, b, true};
}

bool AnyObjectUsesPhysics()
{
    for (int32_t i = 0; i < Object_Count; ++i) {
        const CObject* object = Object_FindByIndex(i);
        if (object != nullptr && object->usesPhysics)
            return true;
    }
    return false;
}

void BuildCollisionPairs()
{
    MemoryManager_Free(CollisionPairs);
    CollisionPairs = nullptr;
    CollisionPairCount = 0;
    g_collisionPairCapacity = 0;
    // Pairs are stored only when the header option forces them, some object uses physics or the
    // tree option is off; otherwise the loop only sets the collision flags.
    const bool keepPairs = (GameHeader.optionBits & HEADER_OPTION_COLLISION_PAIRS_ALWAYS) != 0 ||
                           AnyObjectUsesPhysics() || !Collision_TreeOption();
    for (int32_t i = 0; i < Object_Count; ++i) {
        CObject* a = Object_FindByIndex(i);
        if (a == nullptr)
            continue;
        for (int32_t j = 0; j < Object_Count; ++j) {
            if (!a->HasEvent(EVENT_COLLISION, j))
                continue;
            CObject* b = Object_FindByIndex(j);
            if (b == nullptr)
                continue;
            // Normalising to low and high lets one stored pair match the reversed order, so a pair
            // that has handlers in both directions is stored only the first time it is met.
            const int32_t low = i < j ? i : j;
            const int32_t high = i < j ? j : i;
            if (keepPairs && PairListed(low, high))
                continue;
            // Both objects are flagged even when the pair itself is not stored.
            a->flags |= OBJECT_HAS_COLLISION;
            b->flags |= OBJECT_HAS_COLLISION;
            if (keepPairs)
                AppendPair(i, j, a, b);
        }
    }
}

}  // namespace

const int32_t* ObjectLists_Get(int32_t type, int32_t number, int32_t* count)
{
    // The count pointer is written on every path, so callers may rely on it even for an
    // out-of-range event.
    if (type < 0 || type >= EVENT_TYPE_COUNT || number < 0 || number >= EVENT_NUMBER_COUNT) {
        *count = 0;
        return nullptr;
    }
    *count = ObjectListCounts[type][number];
    return ObjectLists[type][number].objects;
}

void ObjectLists_Rebuild()
{
    for (const ListedRange& range : kListedRanges) {
        // Counts for all 256 sub-numbers of a listed type are cleared first, so a handler removed
        // since the last rebuild drops out of every cell.
        for (int32_t n = 0; n < EVENT_NUMBER_COUNT; ++n)
            ObjectListCounts[range.type][n] = 0;
        for (int32_t n = 0; n <= range.highest; ++n)
            FillCell(range.type, n);
    }
    BuildCollisionPairs();
}

void ObjectLists_ForgetObject(int32_t objectIndex)
{
    // Compacts in place and keeps the order of the remaining pairs; the array's capacity and the
    // per-event lists are left unchanged.
    int32_t kept = 0;
    for (int32_t i = 0; i < CollisionPairCount; ++i) {
        if (CollisionPairs[i].objectA != objectIndex && CollisionPairs[i].objectB != objectIndex)
            CollisionPairs[kept++] = CollisionPairs[i];
    }
    CollisionPairCount = kept;
}

void ObjectLists_Free()
{
    // Every cell is reset to capacity 0 with no storage, so a later rebuild reallocates from
    // scratch.
    for (int32_t type = 0; type < EVENT_TYPE_COUNT; ++type) {
        for (int32_t n = 0; n < EVENT_NUMBER_COUNT; ++n) {
            MemoryManager_Free(ObjectLists[type][n].objects);
            ObjectLists[type][n] = ObjectEventList{};
            ObjectListCounts[type][n] = 0;
        }
    }
    MemoryManager_Free(CollisionPairs);
    CollisionPairs = nullptr;
    CollisionPairCount = 0;
    g_collisionPairCapacity = 0;
}
