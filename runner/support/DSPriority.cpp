/*
 * Stores the queue as two RValue blocks, values and priorities, with m_count pairs in use; slots
 * added by growth start as real 0. Add appends at m_count and grows both blocks through
 * PriorityGrowBlock when full. FindValue (first equal value by Ds_Compare) and Best (the extreme
 * priority) scan the pairs, and the find, change and delete methods build on the index they
 * return. DeleteBest moves the last pair into the freed place by raw copy, while DeleteValue
 * assigns it. Clear releases every slot up to capacity and frees both blocks; the destructor and
 * Assign both go through it.
 */
#include "runner/support/DSPriority.h"

#include <cstring>

#include "runner/core/MemoryManager.h"

namespace {

// Each growth asks for 16 pairs more than the current count: a full queue of 32 asks GrowTo(48).
constexpr int32_t kPriorityGrowth = 16;

// Grows a block of values to `capacity` slots, the new ones real 0. The
// capacity steps by 16 slots, but the block underneath grows with room to
// spare: moving it every 16 additions would make a long fill quadratic.
bool PriorityGrowBlock(RValue*& items, int32_t oldCapacity, int64_t capacity)
{
    // A request beyond int32 slots, or one whose byte size does not fit the uint32 size the memory
    // manager takes, fails without touching `items`.
    if (capacity > INT32_MAX || capacity * int64_t(sizeof(RValue)) > int64_t(UINT32_MAX))
        return false;
    void* grown = MemoryManager_Grow(items, uint32_t(capacity * int64_t(sizeof(RValue))), __FILE__, __LINE__);
    if (grown == nullptr)
        return false;
    items = static_cast<RValue*>(grown);
    // Slots from the old capacity up become real 0, because Clear, Assign and VisitValues walk the
    // whole capacity, not just m_count.
    for (int64_t i = oldCapacity; i < capacity; ++i) {
        items[i].v64 = 0;
        items[i].flags = 0;
        items[i].kind = VALUE_NUMBER;
    }
    return true;
}

void PriorityZero(RValue* value)
{
    value->v64 = 0;
    value->flags = 0;
    value->kind = VALUE_NUMBER;
}

}  // namespace

CDS_Priority::~CDS_Priority() { Clear(); }

void* CDS_Priority::operator new(std::size_t size)
{
    return MemoryManager_Alloc(uint32_t(size), __FILE__, __LINE__, true);
}
void CDS_Priority::operator delete(void* p) { MemoryManager_Free(p); }

bool CDS_Priority::GrowTo(int64_t capacity)
{
    // The value block grows first, and its capacity is recorded before the priority block is
    // tried.
    if (!PriorityGrowBlock(m_values, m_valueCapacity, capacity))
        return false;
    m_valueCapacity = int32_t(capacity);
    if (!PriorityGrowBlock(m_priorities, m_priorityCapacity, capacity))
        return false;
    m_priorityCapacity = int32_t(capacity);
    return true;
}

void CDS_Priority::Add(const RValue* value, const RValue* priority)
{
    // Growth happens only when the count has reached the value capacity. If the grow fails, the
    // pair is not added and no error is reported.
    if (m_count >= m_valueCapacity && !GrowTo(int64_t(m_count) + kPriorityGrowth))
        return;
    m_values[m_count] = *value;
    m_priorities[m_count] = *priority;
    ++m_count;
}

int32_t CDS_Priority::FindValue(const RValue* value) const
{
    for (int32_t i = 0; i < m_count; ++i)
        if (Ds_Compare(&m_values[i], value) == 0)
            return i;
    return -1;
}

int32_t CDS_Priority::Best(int sign) const
{
    if (m_count == 0)
        return -1;
    int32_t best = 0;
    for (int32_t i = 1; i < m_count; ++i)
        if (Ds_Compare(&m_priorities[i], &m_priorities[best]) == -sign)
            best = i;
    return best;
}

void CDS_Priority::ChangePriority(const RValue* value, const RValue* priority)
{
    int32_t i = FindValue(value);
    if (i >= 0)
        m_priorities[i] = *priority;
}

void CDS_Priority::DeleteValue(const RValue* value)
{
    int32_t i = FindValue(value);
    if (i < 0)
        return;
    // Copies of the last pair; its own slots keep their references until
    // they are written again.
    const int32_t last = m_count - 1;
    m_values[i] = m_values[last];
    m_priorities[i] = m_priorities[last];
    --m_count;
}

RValue* CDS_Priority::FindMax() const
{
    int32_t i = Best(-1);
    return i < 0 ? nullptr : &m_values[i];
}

RValue* CDS_Priority::FindMin() const
{
    int32_t i = Best(1);
    return i < 0 ? nullptr : &m_values[i];
}

void CDS_Priority::DeleteBest(int sign, RValue* out)
{
    Value_Release(out);
    // Set to real 0 first, so an empty queue answers 0.
    out->val = 0.0;
    out->kind = VALUE_NUMBER;
    int32_t i = Best(sign);
    if (i < 0)
        return;
    *out = m_values[i];
    Value_Release(&m_values[i]);
    Value_Release(&m_priorities[i]);
    const int32_t last = m_count - 1;
    // The last pair moves as it is: no reference changes hands.
    std::memcpy(static_cast<void*>(&m_values[i]), &m_values[last], sizeof(RValue));
    std::memcpy(static_cast<void*>(&m_priorities[i]), &m_priorities[last], sizeof(RValue));
    // The vacated slot is then zeroed. For count 3 and i 0, slot 2 is copied to 0 and cleared.
    // When i is the last slot, the copy is onto itself and the slot is cleared in place.
    if (i != last) {
        PriorityZero(&m_values[last]);
        PriorityZero(&m_priorities[last]);
    } else {
        PriorityZero(&m_values[i]);
        PriorityZero(&m_priorities[i]);
    }
    --m_count;
}

void CDS_Priority::DeleteMax(RValue* out) { DeleteBest(-1, out); }
void CDS_Priority::DeleteMin(RValue* out) { DeleteBest(1, out); }

RValue* CDS_Priority::FindPriority(const RValue* value) const
{
    int32_t i = FindValue(value);
    return i < 0 ? nullptr : &m_priorities[i];
}

void CDS_Priority::Clear()
{
    // Every slot up to capacity is released, not only those below m_count.
    for (int32_t i = 0; i < m_valueCapacity; ++i)
        Value_Release(&m_values[i]);
    for (int32_t i = 0; i < m_priorityCapacity; ++i)
        Value_Release(&m_priorities[i]);
    MemoryManager_Free(m_values);
    MemoryManager_Free(m_priorities);
    m_values = nullptr;
    m_priorities = nullptr;
    m_valueCapacity = 0;
    m_priorityCapacity = 0;
    m_count = 0;
}

void CDS_Priority::Assign(const CDS_Priority* source)
{
    if (source == this)
        return;
    Clear();
    // If the source has no storage, the queue stays empty. If growing fails, the queue is left
    // cleared.
    if (source->m_valueCapacity > 0 && !GrowTo(source->m_valueCapacity))
        return;
    // The whole source capacity is copied, including unused tail slots.
    for (int32_t i = 0; i < source->m_valueCapacity; ++i) {
        m_values[i] = source->m_values[i];
        m_priorities[i] = source->m_priorities[i];
    }
    m_count = source->m_count;
}

void CDS_Priority::VisitValues(DsValueVisitor visit, void* context) const
{
    // Every slot up to each capacity is visited, unused ones too.
    for (int32_t i = 0; i < m_valueCapacity; ++i)
        visit(&m_values[i], context);
    for (int32_t i = 0; i < m_priorityCapacity; ++i)
        visit(&m_priorities[i], context);
}

int32_t DsPriority_CountUsed()
{
    int32_t used = 0;
    // Counts the non-null slots below the table count, that is, the queues that currently exist.
    for (int32_t id = 0; id < DsPriorityTable.count; ++id)
        used += DsPriorityTable.slots[id] != nullptr ? 1 : 0;
    return used;
}
