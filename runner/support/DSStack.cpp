/*
 * Implements the script stack and queue as growable blocks of values in memory-manager storage,
 * both widened by one shared helper that sets new slots to real 0. The stack keeps its items in
 * slots 0 to count-1, with the top at count-1. The queue keeps its items between a head and a tail
 * index and slides them to the front once enough spent slots pile up before the head. Pop and
 * Dequeue return a pointer into the block, so a caller must copy the value before the next push,
 * enqueue or clear.
 */
#include "runner/support/DSStack.h"

#include "runner/core/MemoryManager.h"

namespace {

constexpr int32_t kStackQueueGrowth = 16;
constexpr int32_t kQueueCompactHead = 16;

// Grows a block of values to `capacity` slots, the new ones real 0. The
// capacity steps by 16 slots, but the block underneath grows with room to
// spare: moving it every 16 pushes would make a long fill quadratic.
bool StackQueueGrow(RValue*& items, int32_t oldCapacity, int64_t capacity)
{
    // Refuses a slot count that does not fit int32, or whose byte size does not fit the memory
    // manager's 32-bit size argument; for such counts the 64-bit product itself cannot overflow.
    if (capacity > INT32_MAX || capacity * int64_t(sizeof(RValue)) > int64_t(UINT32_MAX))
        return false;
    void* grown = MemoryManager_Grow(items, uint32_t(capacity * int64_t(sizeof(RValue))), __FILE__, __LINE__);
    if (grown == nullptr)
        return false;
    items = static_cast<RValue*>(grown);
    // Only slots past the old capacity are set, so existing items keep their values; a failed grow
    // leaves both the pointer and the capacity untouched.
    for (int64_t i = oldCapacity; i < capacity; ++i) {
        items[i].v64 = 0;
        items[i].flags = 0;
        items[i].kind = VALUE_NUMBER;
    }
    return true;
}

int32_t StackQueueCountUsed(const DsTable& table)
{
    int32_t used = 0;
    for (int32_t id = 0; id < table.count; ++id)
        used += table.slots[id] != nullptr ? 1 : 0;
    return used;
}

}  // namespace

CDS_Stack::~CDS_Stack() { Clear(); }

void* CDS_Stack::operator new(std::size_t size) { return MemoryManager_Alloc(uint32_t(size), __FILE__, __LINE__, true); }
void CDS_Stack::operator delete(void* p) { MemoryManager_Free(p); }

bool CDS_Stack::GrowTo(int64_t capacity)
{
    if (!StackQueueGrow(m_items, m_capacity, capacity))
        return false;
    m_capacity = int32_t(capacity);
    return true;
}

void CDS_Stack::Push(const RValue* value)
{
    // Grows only when full: an empty stack gets 16 slots and the 17th push raises it to 32. If
    // growing fails, the value is dropped without a report.
    if (m_count == m_capacity && !GrowTo(int64_t(m_count) + kStackQueueGrowth))
        return;
    m_items[m_count++] = *value;
}

RValue* CDS_Stack::Pop()
{
    if (m_count == 0)
        return nullptr;
    // The slot keeps its value after the count drops, so the pointer stays readable until the next
    // Push writes over that slot.
    return &m_items[--m_count];
}

RValue* CDS_Stack::Top() const { return m_count == 0 ? nullptr : &m_items[m_count - 1]; }

RValue* CDS_Stack::ItemFromTop(int32_t i) const
{
    // Example: with 3 items, i = 0 gives slot 2 and i = 2 gives slot 0.
    return i >= 0 && i < m_count ? &m_items[m_count - 1 - i] : nullptr;
}

void CDS_Stack::Clear()
{
    // Releases every allocated slot, not only the live ones, because popped slots still hold their
    // references.
    for (int32_t i = 0; i < m_capacity; ++i)
        Value_Release(&m_items[i]);
    MemoryManager_Free(m_items);
    m_items = nullptr;
    m_count = 0;
    m_capacity = 0;
}

void CDS_Stack::Assign(const CDS_Stack* source)
{
    if (source == this)
        return;
    Clear();
    if (source->m_capacity > 0 && !GrowTo(source->m_capacity))
        return;
    for (int32_t i = 0; i < source->m_capacity; ++i)
        m_items[i] = source->m_items[i];
    m_count = source->m_count;
}

void CDS_Stack::VisitValues(DsValueVisitor visit, void* context) const
{
    for (int32_t i = 0; i < m_count; ++i)
        visit(&m_items[i], context);
}

CDS_Queue::~CDS_Queue()
{
    Clear();
    MemoryManager_Free(m_items);
}

void* CDS_Queue::operator new(std::size_t size) { return MemoryManager_Alloc(uint32_t(size), __FILE__, __LINE__, true); }
void CDS_Queue::operator delete(void* p) { MemoryManager_Free(p); }

bool CDS_Queue::GrowTo(int64_t capacity)
{
    if (!StackQueueGrow(m_items, m_capacity, capacity))
        return false;
    m_capacity = int32_t(capacity);
    return true;
}

void CDS_Queue::Enqueue(const RValue* value)
{
    // Growth follows the tail, not the size: the spent slots before the head are reused only
    // through the compaction in Dequeue.
    if (m_tail == m_capacity && !GrowTo(int64_t(m_tail) + kStackQueueGrowth))
        return;
    m_items[m_tail++] = *value;
}

RValue* CDS_Queue::Dequeue()
{
    if (m_head == m_tail)
        return nullptr;
    const int32_t taken = m_head++;
    // Example: with the tail at 40, taking slot 20 leaves the head at 21, which is over 16 and
    // over 20. The 19 live items move to slots 0 to 18, the tail becomes 19 and the head 0.
    if (m_head > kQueueCompactHead && m_head > m_tail / 2) {
        // The slots the items came from keep their values until written.
        const int32_t count = m_tail - m_head;
        for (int32_t i = 0; i < count; ++i)
            m_items[i] = m_items[m_head + i];
        m_tail = count;
        m_head = 0;
        // The taken slot lies past the moved items (taken >= count), so the
        // caller's value is still in place.
    }
    return &m_items[taken];
}

RValue* CDS_Queue::Head() const { return m_head == m_tail ? nullptr : &m_items[m_head]; }
RValue* CDS_Queue::Tail() const { return m_head == m_tail ? nullptr : &m_items[m_tail - 1]; }

RValue* CDS_Queue::ItemFromHead(int32_t i) const
{
    return i >= 0 && i < m_tail - m_head ? &m_items[m_head + i] : nullptr;
}

void CDS_Queue::Clear()
{
    // The block is kept but the capacity drops to 0, so the next Enqueue regrows from slot 0 and
    // resets every slot to real 0.
    for (int32_t i = 0; i < m_capacity; ++i)
        Value_Release(&m_items[i]);
    m_head = 0;
    m_tail = 0;
    m_capacity = 0;
}

void CDS_Queue::Assign(const CDS_Queue* source)
{
    if (source == this)
        return;
    Clear();
    if (source->m_capacity > 0 && !GrowTo(source->m_capacity))
        return;
    for (int32_t i = 0; i < source->m_capacity; ++i)
        m_items[i] = source->m_items[i];
    m_head = source->m_head;
    m_tail = source->m_tail;
}

void CDS_Queue::VisitValues(DsValueVisitor visit, void* context) const
{
    for (int32_t i = 0; i < m_capacity; ++i)
        visit(&m_items[i], context);
}

int32_t DsStack_Create()
{
    int32_t id = DsTable_Reserve(&DsStackTable);
    DsStackTable.slots[id] = new CDS_Stack();
    return id;
}

void DsQueue_Dequeue(int32_t id, RValue* out)
{
    if (id < 0)
        return;
    auto* queue = static_cast<CDS_Queue*>(DsTable_Get(&DsQueueTable, id));
    if (queue == nullptr) {
        Ds_ReportMissing();
        return;
    }
    // An empty queue releases whatever `out` held instead of writing a value.
    if (RValue* item = queue->Dequeue())
        *out = *item;
    else
        Value_Release(out);
}

int32_t DsQueue_Size(int32_t id)
{
    auto* queue = static_cast<CDS_Queue*>(DsTable_Get(&DsQueueTable, id));
    return queue != nullptr ? queue->GetSize() : 0;
}

int32_t DsStack_CountUsed() { return StackQueueCountUsed(DsStackTable); }
int32_t DsQueue_CountUsed() { return StackQueueCountUsed(DsQueueTable); }
