/*
 * Implements the script list as an array of value slots taken from the memory manager, plus the
 * table functions that create, find and destroy lists by id. Items move by raw byte copies
 * (memmove, SwapRaw), so a value's ownership goes with its bytes, and only the copies made by
 * placement new and assignment add new owners. Slots past the count are kept empty or zeroed so
 * that lengthening the list never needs to release them. Clear is the one step that takes DsLock
 * and follows nested-structure marks; the append helpers at the end build a value, add it through
 * Add, and then reach the stored copy through GetItem.
 */
#include "runner/support/DSList.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "runner/core/Error.h"
#include "runner/core/MemoryManager.h"
#include "runner/core/Random.h"

namespace {

// Extra slots added when Insert or Set finds the block full.
constexpr int32_t kInsertGrowth = 16;

// Exchanges the two slots byte for byte, so neither value is copied or released and each reference
// keeps its single owner.
void SwapRaw(RValue* a, RValue* b)
{
    alignas(RValue) unsigned char held[sizeof(RValue)];
    std::memcpy(held, static_cast<void*>(a), sizeof(RValue));
    std::memcpy(static_cast<void*>(a), static_cast<void*>(b), sizeof(RValue));
    std::memcpy(static_cast<void*>(b), held, sizeof(RValue));
}

// A slot that holds nothing to release and reads as the number 0.
void ZeroSlot(RValue* slot)
{
    slot->v64 = 0;
    slot->flags = 0;
    slot->kind = VALUE_NUMBER;
}

}  // namespace

CDS_List::~CDS_List()
{
    Clear();
    MemoryManager_Free(m_items);
}

// List objects come from the engine's memory manager instead of the global heap, and operator
// delete returns them to it.
void* CDS_List::operator new(std::size_t size)
{
    return MemoryManager_Alloc(uint32_t(size), __FILE__, __LINE__, true);
}

void CDS_List::operator delete(void* p) { MemoryManager_Free(p); }

// Refuses a capacity the int32 count or the allocator's uint32 byte size cannot hold; on refusal
// m_capacity and m_items are left unchanged.
bool CDS_List::GrowTo(int64_t capacity)
{
    // Slots are counted in int32 and sized in the allocator's 32-bit bytes.
    if (capacity > INT32_MAX || capacity * int64_t(sizeof(RValue)) > int64_t(UINT32_MAX))
        return false;
    // Growth is zero-filled: the new slots read as the number 0.
    if (MemoryManager_ReallocPtr(m_items, uint32_t(capacity) * uint32_t(sizeof(RValue)), __FILE__, __LINE__)
        == nullptr)
        return false;
    m_capacity = int32_t(capacity);
    return true;
}

void CDS_List::Add(const RValue* value)
{
    // A full block grows by max(16, capacity / 8): with 200 slots all used the new capacity is 200
    // + 25 = 225, and with 40 it is 40 + 16 = 56. If growth fails, the value is silently dropped.
    if (m_count >= m_capacity && !GrowTo(int64_t(m_count) + std::max(16, m_capacity / 8)))
        return;
    // The slot past the count holds nothing to release; the release clears it before placement new
    // builds the copy in its place.
    Value_Release(&m_items[m_count]);
    new (&m_items[m_count]) RValue(*value);
    ++m_count;
}

void CDS_List::Insert(int32_t position, const RValue* value)
{
    if (position < 0 || position > m_count)
        return;
    if (m_count >= m_capacity && !GrowTo(int64_t(m_count) + kInsertGrowth))
        return;
    // Ownership moves with the bytes.
    std::memmove(static_cast<void*>(&m_items[position + 1]), static_cast<void*>(&m_items[position]),
                 size_t(m_count - position) * sizeof(RValue));
    // The slot's old bytes now live one place up, so it is constructed over without being
    // released.
    new (&m_items[position]) RValue(*value);
    ++m_count;
}

void CDS_List::Replace(int32_t position, const RValue* value)
{
    if (position < 0 || position >= m_count)
        return;
    // The assignment replaces the item in place; the count and the positions of other items do not
    // change.
    m_items[position] = *value;
}

bool CDS_List::Set(int32_t position, const RValue* value, RValue* previous)
{
    if (position < 0) {
        Error_Raise("DS_LIST index is negative (%d)\n", position);
        return false;
    }
    if (position >= m_count) {
        // For example, with five items and position 9 the list grows to ten items; if the capacity
        // is exactly 10, it first grows to 26, because the test uses >=.
        int64_t count = int64_t(position) + 1;
        if (count >= m_capacity && !GrowTo(count + kInsertGrowth))
            return false;
        // Every slot from the old count up to the new last one becomes the number 0, so the gap
        // reads as zeros and the target slot holds nothing to release before it is assigned.
        for (int32_t i = m_count; i < int32_t(count); ++i) {
            Value_Release(&m_items[i]);
            ZeroSlot(&m_items[i]);
        }
        m_count = int32_t(count);
    }
    if (previous != nullptr)
        *previous = m_items[position];
    m_items[position] = *value;
    return true;
}

void CDS_List::Delete(int32_t position)
{
    if (position < 0 || position >= m_count)
        return;
    Value_Release(&m_items[position]);
    // The later items shift down one slot, and their ownership moves with their bytes.
    std::memmove(static_cast<void*>(&m_items[position]), static_cast<void*>(&m_items[position + 1]),
                 size_t(m_count - position - 1) * sizeof(RValue));
    --m_count;
    // The vacated slot still holds a bitwise twin of the last item: forget it
    // rather than let a later lengthening expose a reference it does not own.
    ZeroSlot(&m_items[m_count]);
}

RValue* CDS_List::GetItem(int32_t position) const
{
    if (position < 0 || position >= m_count)
        return nullptr;
    return &m_items[position];
}

int32_t CDS_List::FindIndex(const RValue* value) const
{
    for (int32_t i = 0; i < m_count; ++i)
        if (Ds_Compare(&m_items[i], value) == 0)
            return i;
    return -1;
}

void CDS_List::Clear()
{
    DsLock lock;
    // Marked items may tear down other structures, which may lead back here:
    // while this runs the list is flagged, and the rule passes it by.
    m_clearing = true;
    for (int32_t i = 0; i < m_count; ++i) {
        Ds_DestroyNestedValue(&m_items[i]);
        // Clears the upper 16 bits of the kind word, so the release sees the value without those
        // high bits.
        m_items[i].kind &= 0x0000FFFFu;
        Value_Release(&m_items[i]);
    }
    m_clearing = false;
    m_count = 0;
}

void CDS_List::Assign(const CDS_List* source)
{
    if (source == this)
        return;
    for (int32_t i = 0; i < m_count; ++i)
        Value_Release(&m_items[i]);
    m_count = 0;
    // The storage only grows here and never shrinks. If growth fails, the list stays empty,
    // because the old items are already released.
    if (source->m_capacity > m_capacity && !GrowTo(source->m_capacity))
        return;
    for (int32_t i = 0; i < source->m_count; ++i)
        new (&m_items[i]) RValue(source->m_items[i]);
    m_count = source->m_count;
}

void CDS_List::Shuffle()
{
    // The swap count is eight times the item count; an empty list makes no draws. A draw can pick
    // the same position twice, and the raw swap then leaves that slot as it was.
    int64_t swaps = int64_t(m_count) * 8;
    for (int64_t k = 0; k < swaps; ++k) {
        uint32_t first = Random_Int(m_count);
        uint32_t second = Random_Int(m_count);
        SwapRaw(&m_items[first], &m_items[second]);
    }
}

void CDS_List::Sort(bool ascending)
{
    for (int32_t i = 1; i < m_count; ++i) {
        for (int32_t j = i; j >= 1; --j) {
            int d = Ds_Compare(&m_items[j - 1], &m_items[j]);
            // Ascending stops at the first neighbour that is not greater, so equal items keep
            // their order. Descending also swaps neighbours that compare equal, which moves a new
            // item ahead of its equals.
            bool swap = ascending ? d > 0 : d <= 0;
            if (!swap)
                break;
            SwapRaw(&m_items[j - 1], &m_items[j]);
        }
    }
}

void CDS_List::VisitValues(DsValueVisitor visit, void* context) const
{
    for (int32_t i = 0; i < m_count; ++i)
        visit(&m_items[i], context);
}

int32_t DsList_NewIndex() { return DsTable_Reserve(&DsListTable); }

int32_t DsList_Create()
{
    int32_t id = DsList_NewIndex();
    DsListTable.slots[id] = new CDS_List();
    return id;
}

void DsList_DestroySlot(int32_t id)
{
    auto* list = static_cast<CDS_List*>(DsTable_Get(&DsListTable, id));
    if (list == nullptr)
        return;
    // The id is released from the table before the list is deleted, so its slot is already free
    // while nested structures are torn down.
    DsTable_Free(&DsListTable, id);
    delete list;
}

CDS_List* DsList_GetChecked(int32_t id)
{
    auto* list = static_cast<CDS_List*>(DsTable_Get(&DsListTable, id));
    if (list == nullptr)
        Ds_ReportMissing();
    return list;
}

void DsList_Clear(int32_t id)
{
    if (CDS_List* list = DsList_GetChecked(id))
        list->Clear();
}

namespace {

// Appends `item` to list `id` (a bad id gets the missing-structure report):
// the added item, or null when nothing was added.
RValue* AppendChecked(int32_t id, const RValue& item)
{
    CDS_List* list = DsList_GetChecked(id);
    if (list == nullptr)
        return nullptr;
    // The size before the add is the position the new item takes. If Add could not grow the block,
    // GetItem at that position answers null.
    const int32_t position = list->GetSize();
    list->Add(&item);
    return list->GetItem(position);
}

}  // namespace

void DsList_AddInt64(int32_t id, int64_t value)
{
    RValue item;
    item.v64 = value;
    item.flags = 0;
    item.kind = VALUE_INT64;
    AppendChecked(id, item);
}

void DsList_AddInstance(int32_t id, CInstance* instance)
{
    RValue item;
    item.ptr = instance;
    item.flags = 0;
    item.kind = VALUE_PTR;
    AppendChecked(id, item);
}

void DsList_AddMap(int32_t id, int32_t mapId)
{
    RValue item;
    item.val = double(mapId);
    item.flags = 0;
    item.kind = VALUE_NUMBER;
    // The mark is set on the list's stored copy, not on the local item that was passed in.
    if (RValue* added = AppendChecked(id, item))
        added->kind |= DS_MARK_MAP;
}
