#include "runner/core/ObjectSlotTable.h"

#include <cstring>

#include "runner/core/MemoryManager.h"

CObjectSlotTable ObjectSlotTable;

namespace {

constexpr int32_t kInitialCapacity = 128;

bool GrowTo(int32_t newCapacity)
{
    CObjectSlotTable& t = ObjectSlotTable;
    const auto bytes = static_cast<uint32_t>(static_cast<size_t>(newCapacity) * sizeof(VXObjectBase*));
    void* grown = MemoryManager_Realloc(t.items, bytes, __FILE__, __LINE__);
    if (grown == nullptr)
        return false;
    t.items = static_cast<VXObjectBase**>(grown);
    std::memset(t.items + t.capacity, 0, static_cast<size_t>(newCapacity - t.capacity) * sizeof(VXObjectBase*));
    t.capacity = newCapacity;
    return true;
}

}  // namespace

int32_t ObjectSlotTable_Add(VXObjectBase* object)
{
    CObjectSlotTable& t = ObjectSlotTable;
    if (t.capacity == 0)
        GrowTo(kInitialCapacity);
    else if (t.count >= t.capacity)
        GrowTo(t.capacity * 3 / 2);
    int32_t slot = t.searchStart;
    for (int32_t looked = 0; looked < t.capacity; ++looked, ++slot) {
        if (slot >= t.capacity)
            slot = 0;
        if (t.items[slot] == nullptr) {
            t.items[slot] = object;
            ++t.count;
            t.searchStart = slot;
            return slot;
        }
    }
    // No slot could be had (the table could not grow): the object lives
    // outside the table and is never counted as live, so the collector's
    // early stop of the sweep still sees every object that has a slot.
    return -1;
}

void ObjectSlotTable_Release(int32_t slot)
{
    CObjectSlotTable& t = ObjectSlotTable;
    if (slot < 0 || slot >= t.capacity || t.items[slot] == nullptr)
        return;
    t.items[slot] = nullptr;
    if (slot < t.searchStart)
        t.searchStart = slot;
    --t.count;
}

VXObjectBase* ObjectSlotTable_At(int32_t slot)
{
    const CObjectSlotTable& t = ObjectSlotTable;
    return slot >= 0 && slot < t.capacity ? t.items[slot] : nullptr;
}

void ObjectSlotTable_Clear()
{
    CObjectSlotTable& t = ObjectSlotTable;
    MemoryManager_Free(t.items);
    t = CObjectSlotTable{};
}
