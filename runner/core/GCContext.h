#pragma once
// The collector's context stack: the object whose variable storage is being
// written.
//
// Code that stores values into an object pushes that object for the
// duration of the store and pops it afterwards; code that stores into
// engine-owned storage pushes null, so that the write barrier records
// nothing. Every copy of an object value passes `GC_WriteBarrier` with the
// top of this stack as the container. Main thread only.
//
// With generational collection off, Push does nothing; Pop and PopScoped do
// nothing on an empty stack and Top answers null on an empty stack.

#include <cstdint>

class VXObjectBase;

// Pushes `object` (may be null) and answers it.
VXObjectBase* GCContext_Push(VXObjectBase* object);
void GCContext_Pop();
// The pop made on scope exit, unwinding included (`GCContextScope`).
void GCContext_PopScoped();
// The object on top, or null (also for an empty stack).
VXObjectBase* GCContext_Top();
// Number of entries (tests).
int32_t GCContext_Depth();
// Empties the stack and frees its storage.
void GCContext_Clear();

// Pushes on construction and pops on scope exit, unwinding included.
class GCContextScope {
public:
    explicit GCContextScope(VXObjectBase* object) { GCContext_Push(object); }
    ~GCContextScope() { GCContext_PopScoped(); }
    GCContextScope(const GCContextScope&) = delete;
    GCContextScope& operator=(const GCContextScope&) = delete;
};
