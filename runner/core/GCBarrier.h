#pragma once
// The collector's switch and write barrier, for every layer that stores
// object references (values, objects, the script runtime, the interpreter).
//
// With generational collection on, a store of a younger object into an
// older one must be remembered so that a collection of the young
// generations alone still finds it. The test runs here on every store; the
// remembering itself is the collector's (runner/object/), which start-up
// gives once and checks it did.

class VXObjectBase;

// Generational collection on (data files that set bit 15 of the header's
// info flags); off at start.
void GC_SetGenerational(bool on);
bool GC_IsGenerational();

// Called whenever an object reference is stored into `container` (null for
// engine-owned storage): records an old-to-young reference for the
// collector.
void GC_WriteBarrier(VXObjectBase* container, VXObjectBase* stored);

// Records `stored`, younger than `container`, in the remembered sets.
using GCRememberStore = void (*)(VXObjectBase* container, VXObjectBase* stored);
void GC_SetRememberStore(GCRememberStore remember);
bool GC_HasRememberStore();
