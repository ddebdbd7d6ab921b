#pragma once
// The tracing collector of script objects.
//
// Script objects are not reference counted: every live one has a slot in
// `ObjectSlotTable` and is reclaimed when a collection no longer reaches it.
// Collection is generational (four generations, 0 youngest): the write
// barrier records old-to-young stores in per-generation remembered sets, so
// that a young generation can be collected without tracing the old ones.
// Dead objects are freed on the spot or handed to the "GC Thread", which
// releases their variable storage while the game runs on.
//
// Everything here is active only once `GC_SetGenerational(true)` was called
// (data files that set bit 15 of the header's info flags); otherwise no
// object is collected during the run and the operations return at once.
//
// The collector keeps its record on every object in `CGCObject`, the part
// of every script object it owns. It marks, frees and pools objects through
// the object base (runner/object/ObjectBase.h) and finds its roots where
// their owners keep them: the current room's instances and the layer
// scripts' instance (`Room_VisitInstances`), the values of every data
// structure (`Ds_VisitAll`) and the global object.

#include <cstdint>
#include <vector>

#include "runner/core/GCBarrier.h"
#include "runner/core/GCObject.h"
#include "runner/core/ScriptRuntime.h"

struct RValue;
class CThread;
class PointerSet;

// A growable list of objects (capacity doubling from 1) with the generation
// it gathers for: an unforced push only takes objects of that generation.
struct GCObjectList {
    VXObjectBase** items = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
    int32_t generation = 0;
};
void GCObjectList_Push(GCObjectList* list, VXObjectBase* object, bool force);
void GCObjectList_Clear(GCObjectList* list);
void GCObjectList_Free(GCObjectList* list);

using GCRootVisitor = void (*)(VXObjectBase* object, void* context);

// One generation's record.
class CGCGeneration {
public:
    CGCGeneration();
    ~CGCGeneration();
    CGCGeneration(const CGCGeneration&) = delete;
    CGCGeneration& operator=(const CGCGeneration&) = delete;

    // Null is ignored; an object already present stays once.
    void AddRoot(VXObjectBase* object);
    // Absent objects are ignored.
    void RemoveRoot(VXObjectBase* object);
    // Empty root set and gathered roots, empty slot range, never collected.
    void Reset();
    void WidenSlotRange(int32_t slot);
    void ResetSlotRange();

    PointerSet* rootSet;      // remembered objects (capacity 16 at start)
    GCObjectList gathered;    // engine roots gathered for this collection
    int32_t lowestSlot;       // 0x7FFFFFFF when empty
    int32_t highestSlot;      // -1 when empty
    int32_t lastStep;         // -1 when never collected
    int32_t referenceMarked;  // marked count at the reference collection
    int32_t lastMarked;
    int32_t lastFreed;
    float ratioThreshold;     // 4096.0 at start
    uint32_t previousMaxRootAge;
    uint32_t maxRootAge;
    int32_t targetGeneration;
    int64_t lastDuration;     // microseconds
};

constexpr int GC_GENERATIONS = 4;
extern CGCGeneration GCGenerations[GC_GENERATIONS];

// The marking context, read by `VXObjectBase::Mark`.
struct GCMarkState {
    uint32_t collectionCount = 0;  // +1 at the start of every collection
    int32_t generationLimit = 4;   // objects above it are not entered unless a root
    bool rootFlag = false;         // set before each root is marked
    int32_t markedCount = 0;       // objects marked by the running collection
};
extern GCMarkState GCMark;

// Whether collections hand dead objects to the GC Thread (default on).
void GC_SetMultithreaded(bool on);
bool GC_IsMultithreaded();

// While false, freeing a plain object does not call its "dispose" method.
extern bool GC_DisposeCallsAllowed;

// The instances of the rooms are roots the room layer holds: it gives
// their walk here once, at start-up (checked there), before any collection.
using GCInstanceRootsWalk = void (*)(GCRootVisitor visit, void* context);
void GC_SetInstanceRoots(GCInstanceRootsWalk walk);
bool GC_HasInstanceRoots();

// The script object runtime (runner/script/) holds roots outside objects
// (its prototypes, the pending exception, live for-in iterations) and
// drops its cached objects once every object is freed at shut-down: it
// gives both here once, at start-up (checked there).
struct GCScriptRuntimeLink {
    void (*appendRoots)(std::vector<VXObjectBase*>* roots);
    void (*forgetObjects)();
};
void GC_SetScriptRuntimeLink(const GCScriptRuntimeLink& link);
bool GC_HasScriptRuntimeLink();

// Records a store of `stored` into the older `container` in the remembered
// sets: the write barrier's slow path (runner/core/GCBarrier.h), given to it
// at start-up.
void GC_RememberStore(VXObjectBase* container, VXObjectBase* stored);

// One collection step; called once per game step.
void GC_Step();
// Collects generations 0 to `generation`.
void GC_Collect(int32_t generation, int32_t step, bool gatherRoots);
// A full marking from the global object and every engine root. With an
// object: true when it is unreachable, and nothing is freed. With null:
// frees every unreachable object.
bool GC_FullCollect(VXObjectBase* object);

// What data structures call for each value they hold: object values (kinds
// 6 and 11) with a non-null object, and the elements of arrays at any depth.
void GC_MarkValue(const RValue* value, uint32_t* bitmap, int32_t slotCount);
void GC_GatherValue(const RValue* value, GCObjectList* list);

// Calls `visit` for the object a value holds, or for every object held by an
// array value's elements, nested arrays included (each array walked once,
// so arrays that hold themselves end). Iterative.
void GC_VisitValueObjects(const RValue* value, GCRootVisitor visit, void* context);

// Makes `object` the run's global object for the collector: generation 3,
// remembered in generation 3's root set. Called when the game file is
// loaded, right after the script runtime made the object.
void GC_AdoptGlobalObject(VXObjectBase* object);
// Removes the object from the root sets of generations 0 to its own.
void GC_ForgetObject(VXObjectBase* object);
// Widens the slot range of the object's generation (a new table slot).
void GC_NoteNewSlot(VXObjectBase* object);

// Starts the GC Thread ("GC Thread", normal priority) when it is not running.
bool GC_StartThread();
// Stops and joins the GC Thread after its last batch.
void GC_StopThread();
void GC_ThreadProc(CThread* thread);
// Main thread, after the thread finished its batch: pools what it freed.
void GC_CollectThreadResults();
// Waits until the GC Thread has finished every batch posted to it, then
// takes its results back.
void GC_WaitForThread();
// Shutdown: frees every object of the table but the instances, which their
// lists delete.
void GC_FreeAll();
// Back to the starting state: next generation and step 0, all records reset.
void GC_Reset();
// Called last at shutdown; nothing to do.
void GC_ShutdownHook();

// Counters for tests and the debugger.
int32_t GC_NextGeneration();
int32_t GC_StepCount();
