/*
 * Keeps the stack of containers the write barrier reads as the current store target, in a
 * memory-manager block that only grows. Entries are pushed only while generational collection is
 * on. Popping and reading tolerate an empty stack.
 */
#include "runner/core/GCContext.h"

#include "runner/core/MemoryManager.h"
#include "runner/core/GCBarrier.h"

namespace {

// The stack: capacity doubles from 1.
struct GCContextStack {
    VXObjectBase** items = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
};
GCContextStack g_stack;

bool Reserve(int32_t needed)
{
    if (needed <= g_stack.capacity)
        return true;
    // Capacity doubles from 1 up to the need: with capacity 0 and need 1 it becomes 1, and with
    // capacity 4 and need 5 it becomes 8.
    int32_t capacity = g_stack.capacity > 0 ? g_stack.capacity : 1;
    while (capacity < needed)
        capacity *= 2;
    const auto bytes = static_cast<uint32_t>(static_cast<size_t>(capacity) * sizeof(VXObjectBase*));
    void* grown = MemoryManager_Realloc(g_stack.items, bytes, __FILE__, __LINE__);
    if (grown == nullptr)
        return false;
    g_stack.items = static_cast<VXObjectBase**>(grown);
    g_stack.capacity = capacity;
    return true;
}

void PopOne()
{
    // Popping an empty stack does nothing, so an unmatched pop cannot drive the count negative.
    if (g_stack.count > 0)
        --g_stack.count;
}

}  // namespace

VXObjectBase* GCContext_Push(VXObjectBase* object)
{
    // With generational collection off, nothing is stored and the object is simply passed back.
    if (!GC_IsGenerational())
        return object;
    if (Reserve(g_stack.count + 1))
        g_stack.items[g_stack.count++] = object;
    return object;
}

void GCContext_Pop() { PopOne(); }

void GCContext_PopScoped() { PopOne(); }

VXObjectBase* GCContext_Top() { return g_stack.count > 0 ? g_stack.items[g_stack.count - 1] : nullptr; }

int32_t GCContext_Depth() { return g_stack.count; }

void GCContext_Clear()
{
    MemoryManager_Free(g_stack.items);
    // Resetting the count and capacity to zero makes the next push reallocate from a capacity of
    // 1.
    g_stack = GCContextStack{};
}
