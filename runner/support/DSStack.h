#pragma once
// The script stack (last in, first out) and queue (first in, first out).
//
// Both own one reference to every value in their blocks. A removed item
// hands a copy to the caller and stays referenced by its slot until the slot
// is written again or the structure is cleared. Main thread only; no lock.

#include <cstdint>

#include "runner/core/Value.h"
#include "runner/support/DataStructures.h"

class CDS_Stack {
public:
    CDS_Stack() = default;
    virtual ~CDS_Stack();
    CDS_Stack(const CDS_Stack&) = delete;
    CDS_Stack& operator=(const CDS_Stack&) = delete;

    static void* operator new(std::size_t size);
    static void operator delete(void* p);

    // A full block grows by 16 slots.
    void Push(const RValue* value);
    // The slot of the removed top item, or null when empty.
    RValue* Pop();
    RValue* Top() const;
    // Item `i` counted from the top (0 the top); null outside the stack.
    RValue* ItemFromTop(int32_t i) const;
    int32_t GetSize() const { return m_count; }
    bool IsEmpty() const { return m_count == 0; }
    // Releases every value of the block and frees it.
    void Clear();
    // Becomes a copy of `source`; a stack copied onto itself is unchanged.
    void Assign(const CDS_Stack* source);

    void VisitValues(DsValueVisitor visit, void* context) const;
    // The text form (marks 101 and 102).
    void WriteToString(char** text) const;
    bool ReadFromString(const char* text, bool legacy);

private:
    bool GrowTo(int64_t capacity);

    int32_t m_count = 0;
    int32_t m_capacity = 0;
    RValue* m_items = nullptr;
};

class CDS_Queue {
public:
    CDS_Queue() = default;
    virtual ~CDS_Queue();
    CDS_Queue(const CDS_Queue&) = delete;
    CDS_Queue& operator=(const CDS_Queue&) = delete;

    static void* operator new(std::size_t size);
    static void operator delete(void* p);

    // A full block (tail at the capacity) grows by 16 slots.
    void Enqueue(const RValue* value);
    // The slot of the removed first item, or null when empty. Once more than
    // 16 slots and more than half of the used range lie before the head, the
    // items move to the front of the block.
    RValue* Dequeue();
    RValue* Head() const;
    RValue* Tail() const;
    // Item `i` counted from the head (0 the oldest); null outside the queue.
    RValue* ItemFromHead(int32_t i) const;
    int32_t GetSize() const { return m_tail - m_head; }
    bool IsEmpty() const { return m_head == m_tail; }
    // Releases every slot; the block stays for the next enqueue.
    void Clear();
    // Becomes a copy of `source`; a queue copied onto itself is unchanged.
    void Assign(const CDS_Queue* source);

    int32_t HeadIndex() const { return m_head; }
    int32_t TailIndex() const { return m_tail; }
    int32_t Capacity() const { return m_capacity; }

    // Every slot of the block.
    void VisitValues(DsValueVisitor visit, void* context) const;
    // The text form (marks 201 and 202): every slot travels with head, tail
    // and capacity.
    void WriteToString(char** text) const;
    bool ReadFromString(const char* text, bool legacy);

private:
    bool GrowTo(int64_t capacity);

    int32_t m_tail = 0;
    int32_t m_head = 0;
    int32_t m_capacity = 0;
    RValue* m_items = nullptr;
};

// A new empty stack's id.
int32_t DsStack_Create();
// `ds_queue_dequeue` into `out`; nothing for a negative id.
void DsQueue_Dequeue(int32_t id, RValue* out);
// `ds_queue_size`; 0 for a negative or missing id.
int32_t DsQueue_Size(int32_t id);
int32_t DsStack_CountUsed();
int32_t DsQueue_CountUsed();

extern const DsBuiltinGroup DsStackBuiltins;
extern const DsBuiltinGroup DsQueueBuiltins;
