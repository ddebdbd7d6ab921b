/*
 * Runs a generational mark-and-sweep collector over the objects held in the object slot table,
 * with one mark bit per slot. A step collects one generation. It gathers roots from instances,
 * data structures and the script runtime, marks from them and from that generation's remembered
 * set, keeps dead objects that have a "dispose" method alive for one more round, sweeps the slot
 * range of every generation up to the collected one, and may age and pack the table. When the GC
 * Thread runs, dead objects are taken out of their slots on the main thread and handed to it in a
 * batch that releases their variables; the main thread must wait for that batch and collect its
 * results before the next sweep. GC_RememberStore keeps the remembered sets current between steps,
 * and each generation's statistics decide which generation the next step collects.
 */
#include "runner/object/GarbageCollector.h"

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <vector>

#include "runner/core/Console.h"
#include "runner/core/MemoryManager.h"
#include "runner/core/ObjectSlotTable.h"
#include "runner/core/PointerSet.h"
#include "runner/core/RefArray.h"
#include "runner/core/Thread.h"
#include "runner/core/Timing.h"
#include "runner/core/Value.h"
#include "runner/object/ObjectBase.h"
#include "runner/object/ValueCellPool.h"
#include "runner/object/VariableNames.h"
#include "runner/support/DataStructures.h"

// One record per generation: its remembered root set, the roots gathered for its last collection,
// the slot range its objects occupy, and the statistics that drive escalation.
CGCGeneration GCGenerations[GC_GENERATIONS];
GCMarkState GCMark;
// Cleared around every free the collector does, so freeing an object never runs its dispose
// method; each place saves and restores the previous value, so an outer "off" survives nesting.
bool GC_DisposeCallsAllowed = true;

namespace {

// Escalation only tests a freed/marked ratio below 4, and any such ratio divided by 4096 is under
// 0.5, so a generation whose threshold was never rebased passes the half-threshold test whenever
// that ratio is below 4.
constexpr float kInitialRatioThreshold = 4096.0f;
// Initial capacity of each generation's remembered root set.
constexpr int32_t kRootSetCapacity = 16;
// Cap on the interval the GC Thread uses to set its pacing deadline, so one long gap between
// collections cannot stretch its sleep.
constexpr int64_t kMaxBatchInterval = 40000;  // microseconds

// Set through GC_SetMultithreaded; a collection hands work to the thread only when this is set and
// the thread is running, and it records that outcome in g_multithreadInUse for its own length.
bool g_multithreadRequested = true;
bool g_multithreadInUse = false;

// Generation the next GC_Step collects; escalation raises it and a non-escalating step returns it
// to 0.
int32_t g_nextGeneration = 0;
// Counts GC_Step calls and is passed as the step number UpdateStatistics compares.
int32_t g_stepCount = 0;

// The mark bitmap, kept between collections.
uint32_t* g_bitmap = nullptr;
// Size of g_bitmap in 32-bit words; the bitmap is reallocated only when the table capacity needs a
// different word count.
int32_t g_bitmapWords = 0;

// Objects found dead whose "dispose" method is to be called once the sweep
// is over.
GCObjectList g_disposeList;

// The hand-over to the GC Thread. The main thread fills `g_pending` and then
// advances `g_requested`; the thread releases the storage of every pending
// object, chains the freed value cells and advances `g_done`. Neither side
// touches the list or the chain while the counters differ, except the
// thread.
struct GCHandOver {
    // Made by GC_StartThread and deleted by GC_StopThread or the destructor below; null means no
    // thread.
    CThread* thread = nullptr;
    std::mutex lock;
    std::condition_variable posted;    // the thread waits here for work
    std::condition_variable finished;  // the main thread waits here for a batch
    // Equal counters mean no batch is outstanding. PostPending raises requested and the thread
    // raises done after each batch, both under the lock, so the waits on the two condition
    // variables cannot miss a change.
    std::atomic<uint32_t> requested{0};
    std::atomic<uint32_t> done{0};
    GCObjectList pending;
    // Chain of value cells freed by the thread; GC_CollectThreadResults returns it to the cell
    // pool on the main thread.
    RValue* cellHead = nullptr;
    RValue* cellTail = nullptr;

    // A program that ends without stopping the thread must not leave it
    // waiting on a condition variable that is being destroyed.
    ~GCHandOver()
    {
        if (thread == nullptr)
            return;
        thread->RequestQuit();
        {
            std::lock_guard<std::mutex> guard(lock);
        }
        posted.notify_all();
        thread->Join();
        delete thread;
    }
};
// A static object, so the destructor above runs at program end.
GCHandOver g_handOver;

// Incremental full sweep.
int32_t g_sweepPosition = 0;
// Slot where the current full-sweep pass stops; together with g_sweepSlice it bounds each
// GC_FullCollect sweep.
int32_t g_sweepEnd = 0;
// Number of slots swept per GC_FullCollect call; set to the whole capacity whenever a pass starts.
int32_t g_sweepSlice = 0;

// Set through GC_SetInstanceRoots at start-up.
GCInstanceRootsWalk g_instanceRoots = nullptr;
GCScriptRuntimeLink g_scriptRuntime;

// Without the walk (start-up refuses to run without it) no instance is a
// root.
void VisitInstanceRoots(GCRootVisitor visit, void* context)
{
    if (g_instanceRoots != nullptr)
        g_instanceRoots(visit, context);
}

// Without the link (start-up refuses to run without it) the script runtime
// holds no roots and has nothing to forget.
void AppendScriptRuntimeRoots(std::vector<VXObjectBase*>* roots)
{
    if (g_scriptRuntime.appendRoots != nullptr)
        g_scriptRuntime.appendRoots(roots);
}

// A collection uses the thread only if the thread exists and is running; a CThread that was
// created but is not running counts as absent.
bool ThreadRunning() { return g_handOver.thread != nullptr && g_handOver.thread->IsRunning(); }

void Mark(VXObjectBase* object, uint32_t* bitmap, int32_t slotCount)
{
    // Null references are dropped here, so callers may pass fields without checking them.
    if (object != nullptr)
        VXObjectBase::Mark(object, bitmap, slotCount);
}

void MarkRoot(VXObjectBase* object, uint32_t* bitmap, int32_t slotCount)
{
    // The flag is raised only while marking from this one object and is lowered before returning,
    // so objects marked later by other paths never see it set.
    GCMark.rootFlag = true;
    Mark(object, bitmap, slotCount);
    GCMark.rootFlag = false;
}

bool HoldsObject(const RValue* value)
{
    // Only object and accessor values carry a VXObjectBase pointer to trace; any other kind, or a
    // null pointer, is ignored.
    const uint32_t kind = Value_Kind(value);
    return (kind == VALUE_OBJECT || kind == VALUE_ACCESSOR) && value->pObject != nullptr;
}

// Sizes the bitmap for `slotCount` slots and zeroes it.
void PrepareBitmap(int32_t slotCount)
{
    // Rounds up to whole words: 100 slots need (100 + 31) / 32 = 4 words.
    const int32_t words = (slotCount + 31) / 32;
    // The bitmap is reallocated only when the word count changes, but every bit is zeroed either
    // way, so no mark survives from the previous collection.
    if (words != g_bitmapWords) {
        MemoryManager_Free(g_bitmap);
        g_bitmap = words > 0 ? static_cast<uint32_t*>(MemoryManager_Alloc(
                                   static_cast<uint32_t>(words) * 4u, __FILE__, __LINE__, true))
                             : nullptr;
        g_bitmapWords = words;
    }
    if (g_bitmap != nullptr)
        std::memset(g_bitmap, 0, static_cast<size_t>(g_bitmapWords) * 4u);
}

// Slot 37 is bit 37 & 31 = 5 of word 37 >> 5 = 1.
bool BitSet(const uint32_t* bitmap, int32_t slot) { return (bitmap[slot >> 5] >> (slot & 31)) & 1u; }

void GatherInstance(VXObjectBase* object, void* context)
{
    // A forced push: roots are gathered whatever their generation, whereas an unforced push
    // filters on the list's generation.
    GCObjectList_Push(static_cast<GCObjectList*>(context), object, true);
}

void GatherValue(const RValue* value, void* context)
{
    GC_GatherValue(value, static_cast<GCObjectList*>(context));
}

// Carries the bitmap through the void* context of the visitor callbacks.
struct MarkContext {
    uint32_t* bitmap;
    int32_t slotCount;
};

void MarkInstance(VXObjectBase* object, void* context)
{
    auto* c = static_cast<MarkContext*>(context);
    MarkRoot(object, c->bitmap, c->slotCount);
}

// GC_FullCollect uses this to mark every object held by a data-structure value, including objects
// nested in arrays.
void MarkValue(const RValue* value, void* context) { GC_VisitValueObjects(value, MarkInstance, context); }

// Instances belong to the room's instance lists, which delete them; the
// collector only traces through them.
bool IsInstance(const CGCObject* h) { return h->m_objectKind == OBJECT_KIND_INSTANCE; }

// An object made while this collection runs (a "dispose" lookup may run
// script code) was never a candidate for marking and must not be swept.
bool MadeDuringCollection(const CGCObject* h) { return h->m_creationStamp == GCMark.collectionCount; }

// Dead objects with a "dispose" method still to be called are kept for one
// more collection together with everything they reach, so that the method
// never meets a freed object; the calls are made after the sweep. Answers
// with `g_disposeList` filled.
void KeepDisposable(int32_t lowSlot, int32_t highSlot, int32_t maxGeneration, uint32_t* bitmap,
                    int32_t slotCount)
{
    GCObjectList_Clear(&g_disposeList);
    // Walks only the slot range that is swept afterwards, clamped to the bitmap size; an empty
    // range (low 0x7FFFFFFF, high -1) runs no iteration.
    for (int32_t slot = lowSlot; slot <= highSlot && slot < slotCount; ++slot) {
        if (BitSet(bitmap, slot))
            continue;
        VXObjectBase* object = ObjectSlotTable_At(slot);
        if (object == nullptr)
            continue;
        CGCObject* h = GC_Header(object);
        // Qualify only plain objects of a collected generation, whose method was never called and
        // that existed before this collection; instances and other kinds are never kept here.
        if (h->m_generation > maxGeneration || h->m_objectKind != OBJECT_KIND_PLAIN ||
            (h->m_flags & OBJECT_FLAG_DISPOSE_CALLED) != 0 || MadeDuringCollection(h))
            continue;
        RValue method;
        VXObjectBase_GetDisposeMethod(&method, object);
        if (Value_Kind(&method) == VALUE_UNSET)
            continue;
        // The lookup here is only a test; CallDisposeMethods looks the method up again after the
        // sweep.
        Value_Release(&method);
        GCObjectList_Push(&g_disposeList, object, true);
    }
    // Marking happens only after the whole scan, so a disposable object reachable only from
    // another dead one is still listed for its own call, and everything either object reaches is
    // kept.
    for (int32_t i = 0; i < g_disposeList.count; ++i)
        MarkRoot(g_disposeList.items[i], bitmap, slotCount);
}

// Calls the "dispose" method of every object kept by `KeepDisposable`; each
// is called once per death.
void CallDisposeMethods()
{
    for (int32_t i = 0; i < g_disposeList.count; ++i) {
        VXObjectBase* object = g_disposeList.items[i];
        RValue method;
        VXObjectBase_GetDisposeMethod(&method, object);
        // The flag is set before the call, so no later collection lists this object again; the
        // next time it is found dead, it is freed without another call.
        GC_Header(object)->m_flags |= OBJECT_FLAG_DISPOSE_CALLED;
        if (Value_Kind(&method) != VALUE_UNSET) {
            RValue result;
            // The method is called on the object with no arguments, and its result is released
            // unused.
            ScriptRuntime_CallValue(object, &result, &method, 0, nullptr);
            Value_Release(&result);
        }
        Value_Release(&method);
    }
    GCObjectList_Clear(&g_disposeList);
}

void RemoveFromRootSets(VXObjectBase* object, int32_t upTo)
{
    // GC_RememberStore and GC_AdoptGlobalObject only put an object in sets at or below its own
    // generation, so clearing sets 0 to upTo, with upTo at least that generation, removes every
    // entry.
    for (int32_t i = 0; i <= upTo && i < GC_GENERATIONS; ++i)
        GCGenerations[i].RemoveRoot(object);
}

// Frees one dead object during a sweep: at once, or by the GC Thread.
void Reclaim(VXObjectBase* object, int32_t collected)
{
    CGCObject* h = GC_Header(object);
    RemoveFromRootSets(object, collected);
    // Script-reference objects, and every object when the thread is not in use, are freed on the
    // spot. Otherwise the slot is released now, so the table no longer sees the object, and the
    // thread releases its variables later.
    if (h->m_objectKind == OBJECT_KIND_SCRIPTREF || !g_multithreadInUse) {
        // Disposable objects were set aside before the sweep: what is freed
        // here must not call its method a second time.
        const bool allowed = GC_DisposeCallsAllowed;
        GC_DisposeCallsAllowed = false;
        VXObjectBase_Free(object, false);
        GC_DisposeCallsAllowed = allowed;
        return;
    }
    ObjectSlotTable_Release(h->m_tableSlot);
    h->m_tableSlot = -1;
    h->m_generation = 0;
    GCObjectList_Push(&g_handOver.pending, object, true);
}

// Frees every unmarked object of generation <= `collected` in the slot range
// and answers how many.
int32_t Sweep(int32_t lowSlot, int32_t highSlot, int32_t collected, int32_t liveAtStart,
                  const uint32_t* bitmap, int32_t slotCount)
{
    int32_t freed = 0;
    if (highSlot >= slotCount)
        highSlot = slotCount - 1;
    if (lowSlot < 0)
        lowSlot = 0;
    int32_t visited = 0;
    // visited counts marked, instance and freed slots; the walk ends once that count reaches the
    // object count taken at the start of the collection, even if highSlot lies further on.
    for (int32_t word = lowSlot >> 5; word <= (highSlot >> 5) && visited < liveAtStart; ++word) {
        const uint32_t bits = bitmap[word];
        // A fully marked word holds 32 live objects, so its slots are skipped without being looked
        // at.
        if (bits == 0xFFFFFFFFu) {
            visited += 32;
            continue;
        }
        // Only the first word can start part-way through, at lowSlot's bit.
        const int32_t first = word == (lowSlot >> 5) ? (lowSlot & 31) : 0;
        for (int32_t bit = first; bit < 32; ++bit) {
            const int32_t slot = (word << 5) + bit;
            if (slot > highSlot)
                break;
            if ((bits >> bit) & 1u) {
                ++visited;
                continue;
            }
            VXObjectBase* object = ObjectSlotTable_At(slot);
            // Empty slots do not count towards visited.
            if (object == nullptr)
                continue;
            CGCObject* h = GC_Header(object);
            // Instances are counted but never freed here.
            if (IsInstance(h)) {
                ++visited;
                continue;
            }
            // Objects of older generations, and those made during this collection, are left alone
            // and not counted.
            if (h->m_generation > collected || MadeDuringCollection(h))
                continue;
            // This is only a diagnostic; the object is still reclaimed.
            if (h->m_tableSlot != slot)
                MainConsole->Output("Entry in wrong slot - entry = %d, actual = %d\n", h->m_tableSlot, slot);
            ++visited;
            ++freed;
            Reclaim(object, collected);
        }
    }
    return freed;
}

// Remembered objects of the generations below the one now young enough to
// be promoted move up with them.
void MoveRememberedUp(int32_t collected)
{
    // Runs downwards, so set i+1 has already moved up before set i arrives. With collected 3, set
    // 1 empties into set 2, then set 0 into set 1; collected 2 moves only set 0; collected 0 or 1
    // moves nothing.
    for (int32_t i = collected - 2; i >= 0; --i) {
        PointerSet* from = GCGenerations[i].rootSet;
        for (int32_t e = 0; e < from->Capacity(); ++e) {
            // A zero hash marks an empty PointerSet entry.
            if (from->At(e).hash != 0)
                GCGenerations[i + 1].AddRoot(static_cast<VXObjectBase*>(from->At(e).key));
        }
        from->Clear();
    }
}

// Ages the objects below generation collected - 1 by one and packs the
// table towards slot 0, recomputing every generation's slot range.
void PromoteAndCompact(int32_t collected)
{
    // Every range is rebuilt from scratch during the walk below.
    for (CGCGeneration& generation : GCGenerations)
        generation.ResetSlotRange();
    CObjectSlotTable& table = ObjectSlotTable;
    int32_t fill = 0;
    for (int32_t slot = 0; slot < table.capacity; ++slot) {
        VXObjectBase* object = table.items[slot];
        if (object == nullptr)
            continue;
        CGCObject* h = GC_Header(object);
        // With collected 3, generations 0 and 1 age by one and generation 2 stays; with collected
        // 2, only generation 0 ages.
        if (h->m_generation < collected - 1)
            ++h->m_generation;
        // fill only moves forward and stays at the lowest empty slot below the current one, so
        // each object drops into the first hole before it and the objects keep their relative
        // order.
        while (fill < slot && table.items[fill] != nullptr)
            ++fill;
        int32_t finalSlot = slot;
        if (fill < slot) {
            table.items[fill] = object;
            table.items[slot] = nullptr;
            finalSlot = fill;
        }
        h->m_tableSlot = finalSlot;
        GCGenerations[h->m_generation].WidenSlotRange(finalSlot);
    }
    while (fill < table.capacity && table.items[fill] != nullptr)
        ++fill;
    // After packing, the next allocation search starts at the first free slot, or at 0 when the
    // table is full.
    table.searchStart = fill < table.capacity ? fill : 0;
}

void UpdateStatistics(int32_t collected, int32_t step, int32_t marked, int32_t freed, uint32_t maxAge,
                      int64_t duration)
{
    CGCGeneration& r = GCGenerations[collected];
    // The first collection of a generation sets the baseline that Escalation's growth test
    // compares against.
    if (r.lastStep == -1) {
        r.referenceMarked = marked;
        r.targetGeneration = collected;
    } else if (r.lastStep + 1 < step) {
        r.targetGeneration = collected;
        for (int32_t i = collected + 1; i < GC_GENERATIONS; ++i) {
            if (GCGenerations[i].lastStep > r.lastStep) {
                r.referenceMarked = marked;
                // Example: 150 freed and 300 marked set the threshold to 0.5; with nothing marked,
                // it goes back to the initial threshold.
                r.ratioThreshold = marked > 0 ? static_cast<float>(freed) / static_cast<float>(marked)
                                              : kInitialRatioThreshold;
                r.previousMaxRootAge = r.maxRootAge;
                r.targetGeneration = i;
            }
        }
    }
    r.maxRootAge = maxAge;
    r.lastStep = step;
    r.lastMarked = marked;
    r.lastFreed = freed;
    r.lastDuration = duration;
}

// How many generations beyond the one just collected the next step goes.
int32_t Escalation(int32_t collected)
{
    const CGCGeneration& r = GCGenerations[collected];
    // With no baseline yet, or with at most 200 objects marked, the step never escalates.
    if (r.referenceMarked == 0 || r.lastMarked <= 200)
        return 0;
    int32_t e = 0;
    // Example: 900 marked against a reference of 400 gives 2.25, above 2, so the next step goes
    // one generation further.
    if (static_cast<float>(r.lastMarked) / static_cast<float>(r.referenceMarked) > 2.0f) {
        e = 1;
    } else {
        CGCGeneration& w = GCGenerations[collected];
        if (w.ratioThreshold > 0.0f) {
            const float x = static_cast<float>(w.lastFreed) / static_cast<float>(w.lastMarked);
            // Escalates when freed/marked is under 4 and under half the threshold. Each check
            // raises the threshold by 10%, which makes this test easier to pass next time.
            // Example: threshold 0.5, 200 freed and 1000 marked give 0.2, and 0.2 / 0.5 = 0.4 <
            // 0.5 escalates.
            if (x < 4.0f && x / w.ratioThreshold < 0.5f)
                e = 1;
            w.ratioThreshold *= 1.1f;
        }
        // Generation 1 taking more than twice as long as generation 0's last collection also
        // escalates.
        if (e == 0 && collected == 1 && GCGenerations[0].lastDuration > 0 &&
            static_cast<float>(GCGenerations[1].lastDuration) / static_cast<float>(GCGenerations[0].lastDuration) >
                2.0f)
            e = 1;
    }
    // Old roots in generation 0 or 1 force at least one step up. If a higher target is known and
    // the root age is not falling, the jump goes one past the target, capped at 2. Example:
    // collected 0, target 2 and age 40 against a previous 35 give 2 - 0 + 1 = 3, which is cut to
    // 2.
    if (collected < 2 && r.maxRootAge > 30) {
        e = 1;
        if (r.targetGeneration > collected && r.maxRootAge >= r.previousMaxRootAge)
            e = r.targetGeneration - collected + 1;
        if (e > 2)
            e = 2;
    }
    return e;
}

void PostPending()
{
    {
        // Raised under the lock, so the thread, which tests the counters in its wait predicate
        // under the same lock, cannot miss the post between its test and its wait.
        std::lock_guard<std::mutex> guard(g_handOver.lock);
        g_handOver.requested.fetch_add(1, std::memory_order_release);
    }
    g_handOver.posted.notify_one();
}

// Releases the storage of one posted batch (GC Thread).
void ReleaseBatch()
{
    GCObjectList& pending = g_handOver.pending;
    // Only the GC Thread calls this, while a batch is outstanding, so it has sole use of the
    // pending list and the cell chain it appends to.
    for (int32_t i = 0; i < pending.count; ++i)
        VXObjectBase_FreeVariables(pending.items[i], false, &g_handOver.cellHead, &g_handOver.cellTail);
}

}  // namespace

// ---- object lists and generation records -----------------------------------

void GCObjectList_Push(GCObjectList* list, VXObjectBase* object, bool force)
{
    // Without force, only objects whose generation equals the list's own are accepted; a null
    // object is always ignored.
    if (object == nullptr || (!force && GC_Header(object)->m_generation != list->generation))
        return;
    if (list->count == list->capacity) {
        // Capacity doubles from 1: 1, 2, 4, 8 and so on. If reallocation returns null, the object
        // is not added and the list keeps its old storage.
        const int32_t capacity = list->capacity > 0 ? list->capacity * 2 : 1;
        const auto bytes = static_cast<uint32_t>(static_cast<size_t>(capacity) * sizeof(VXObjectBase*));
        void* grown = MemoryManager_Realloc(list->items, bytes, __FILE__, __LINE__);
        if (grown == nullptr)
            return;
        list->items = static_cast<VXObjectBase**>(grown);
        list->capacity = capacity;
    }
    list->items[list->count++] = object;
}

// Keeps the storage for reuse; GCObjectList_Free releases it.
void GCObjectList_Clear(GCObjectList* list) { list->count = 0; }

void GCObjectList_Free(GCObjectList* list)
{
    MemoryManager_Free(list->items);
    list->items = nullptr;
    list->count = 0;
    list->capacity = 0;
}

// Each record owns its root set from construction; Reset then puts the statistics in the
// never-collected state.
CGCGeneration::CGCGeneration() : rootSet(new PointerSet(kRootSetCapacity)) { Reset(); }

CGCGeneration::~CGCGeneration()
{
    delete rootSet;
    GCObjectList_Free(&gathered);
}

void CGCGeneration::AddRoot(VXObjectBase* object)
{
    if (object != nullptr)
        rootSet->Insert(object, object);
}

void CGCGeneration::RemoveRoot(VXObjectBase* object) { rootSet->Remove(object); }

void CGCGeneration::Reset()
{
    rootSet->Clear();
    GCObjectList_Clear(&gathered);
    ResetSlotRange();
    // -1 is the "never collected" state that UpdateStatistics looks for.
    lastStep = -1;
    referenceMarked = 0;
    lastMarked = 0;
    lastFreed = 0;
    ratioThreshold = kInitialRatioThreshold;
    previousMaxRootAge = 0;
    maxRootAge = 0;
    targetGeneration = 0;
    lastDuration = 0;
}

void CGCGeneration::WidenSlotRange(int32_t slot)
{
    if (slot < lowestSlot)
        lowestSlot = slot;
    if (slot > highestSlot)
        highestSlot = slot;
}

void CGCGeneration::ResetSlotRange()
{
    // An empty range: the first WidenSlotRange sets both ends, and a union of empty ranges makes
    // the sweep loops run no iteration.
    lowestSlot = 0x7FFFFFFF;
    highestSlot = -1;
}

// ---- switches ---------------------------------------------------------------

void GC_SetInstanceRoots(GCInstanceRootsWalk walk) { g_instanceRoots = walk; }
bool GC_HasInstanceRoots() { return g_instanceRoots != nullptr; }
void GC_SetScriptRuntimeLink(const GCScriptRuntimeLink& link) { g_scriptRuntime = link; }
bool GC_HasScriptRuntimeLink()
{
    // Both callbacks must be set to count as linked, although gathering roots uses only
    // appendRoots and GC_FreeAll uses only forgetObjects.
    return g_scriptRuntime.appendRoots != nullptr && g_scriptRuntime.forgetObjects != nullptr;
}
void GC_SetMultithreaded(bool on) { g_multithreadRequested = on; }
bool GC_IsMultithreaded() { return g_multithreadRequested; }
int32_t GC_NextGeneration() { return g_nextGeneration; }
int32_t GC_StepCount() { return g_stepCount; }

// ---- barrier and bookkeeping -----------------------------------------------

void GC_RememberStore(VXObjectBase* container, VXObjectBase* stored)
{
    // The stored object enters its own generation's set, and the container enters every generation
    // strictly between the two. With the stored object in 0 and the container in 3, sets 1 and 2
    // get the container. A container at most one generation older adds only the stored object.
    const int32_t storedGeneration = GC_Header(stored)->m_generation;
    const int32_t containerGeneration = GC_Header(container)->m_generation;
    GCGenerations[storedGeneration].AddRoot(stored);
    for (int32_t i = storedGeneration + 1; i < containerGeneration; ++i)
        GCGenerations[i].AddRoot(container);
}

void GC_AdoptGlobalObject(VXObjectBase* object)
{
    if (object == nullptr)
        return;
    // Clears the object's entries up to its current generation first, so afterwards it is recorded
    // only as a root of the oldest generation.
    GC_ForgetObject(object);
    GC_Header(object)->m_generation = GC_GENERATIONS - 1;
    GCGenerations[GC_GENERATIONS - 1].AddRoot(object);
    // Widens the oldest generation's slot range, so its sweeps cover this object's slot.
    GC_NoteNewSlot(object);
}

void GC_ForgetObject(VXObjectBase* object)
{
    if (object != nullptr)
        RemoveFromRootSets(object, GC_Header(object)->m_generation);
}

void GC_NoteNewSlot(VXObjectBase* object)
{
    const CGCObject* h = GC_Header(object);
    // An object not yet in the table (slot -1) leaves the ranges unchanged.
    if (GC_IsGenerational() && h->m_tableSlot >= 0)
        GCGenerations[h->m_generation].WidenSlotRange(h->m_tableSlot);
}

void GC_VisitValueObjects(const RValue* value, GCRootVisitor visit, void* context)
{
    if (HoldsObject(value)) {
        visit(value->pObject, context);
        return;
    }
    if (Value_Kind(value) != VALUE_ARRAY || value->pArray == nullptr)
        return;
    // Arrays may hold arrays, themselves included: walk them from a stack,
    // remembering the ones seen once there is more than one.
    std::vector<const RefArray*> stack{value->pArray};
    // The set is created only at the first nested array and is seeded with the outer array, so a
    // flat array costs no set and an array that holds itself is walked once.
    PointerSet* seen = nullptr;
    while (!stack.empty()) {
        const RefArray* array = stack.back();
        stack.pop_back();
        for (int32_t r = 0; r < array->rowCount; ++r) {
            const RefArrayRow& row = array->rows[r];
            for (int32_t i = 0; i < row.length; ++i) {
                const RValue* element = &row.items[i];
                // Objects are not deduplicated: one held by several elements is visited once per
                // element.
                if (HoldsObject(element)) {
                    visit(element->pObject, context);
                } else if (Value_Kind(element) == VALUE_ARRAY && element->pArray != nullptr) {
                    if (seen == nullptr) {
                        seen = new PointerSet(16);
                        seen->Insert(value->pArray, nullptr);
                    }
                    if (seen->FindSlot(element->pArray) >= 0)
                        continue;
                    seen->Insert(element->pArray, nullptr);
                    stack.push_back(element->pArray);
                }
            }
        }
    }
    delete seen;
}

void GC_MarkValue(const RValue* value, uint32_t* bitmap, int32_t slotCount)
{
    MarkContext context{bitmap, slotCount};
    GC_VisitValueObjects(value, MarkInstance, &context);
}

void GC_GatherValue(const RValue* value, GCObjectList* list)
{
    GC_VisitValueObjects(value, GatherInstance, list);
}

// ---- collection -------------------------------------------------------------

void GC_Collect(int32_t generation, int32_t step, bool gatherRoots)
{
    // An unknown generation number, or a non-generational mode, makes this call do nothing.
    if (!GC_IsGenerational() || generation < 0 || generation >= GC_GENERATIONS)
        return;
    // Raised first, so objects created from here on carry this count and MadeDuringCollection
    // shields them from this sweep.
    ++GCMark.collectionCount;
    // The previous batch must be finished and its results collected before Sweep refills the
    // pending list.
    GC_WaitForThread();
    g_multithreadInUse = g_multithreadRequested && ThreadRunning();

    const int64_t start = Timing_GetTime();
    // Object count at the start, which Sweep uses to stop early.
    const int32_t liveAtStart = ObjectSlotTable.count;
    const int32_t slotCount = ObjectSlotTable.capacity;
    PrepareBitmap(slotCount);
    CGCGeneration& record = GCGenerations[generation];
    GCObjectList_Clear(&record.gathered);
    // Roots from instances, data-structure values and the script runtime are collected into the
    // record first, then marked after the remembered set.
    if (gatherRoots) {
        VisitInstanceRoots(GatherInstance, &record.gathered);
        Ds_VisitAll(GatherValue, &record.gathered);
        std::vector<VXObjectBase*> scriptRoots;
        AppendScriptRuntimeRoots(&scriptRoots);
        for (VXObjectBase* object : scriptRoots)
            GatherInstance(object, &record.gathered);
    }

    // Marking uses the collected generation as its limit; the limit goes back to 4, the value
    // GC_FullCollect uses, once KeepDisposable has marked.
    GCMark.generationLimit = generation;
    GCMark.markedCount = 0;
    uint32_t maxAge = 0;
    // Marking never changes a root set, so its entries can be walked as is.
    const PointerSet* roots = record.rootSet;
    for (int32_t e = 0; e < roots->Capacity(); ++e) {
        if (roots->At(e).hash == 0)
            continue;
        auto* object = static_cast<VXObjectBase*>(roots->At(e).key);
        const CGCObject* h = GC_Header(object);
        // maxAge is the age, in collections, of the oldest remembered root of exactly this
        // generation: created at count 12 and seen at count 50 gives 38.
        if (h->m_generation == generation && GCMark.collectionCount - h->m_creationStamp > maxAge)
            maxAge = GCMark.collectionCount - h->m_creationStamp;
        MarkRoot(object, g_bitmap, slotCount);
    }
    for (int32_t i = 0; i < record.gathered.count; ++i)
        MarkRoot(record.gathered.items[i], g_bitmap, slotCount);

    // The sweep covers the union of the slot ranges of generations 0 to generation; if all are
    // empty, the bounds stay 0x7FFFFFFF and -1 and nothing is scanned.
    int32_t lowSlot = 0x7FFFFFFF;
    int32_t highSlot = -1;
    for (int32_t i = 0; i <= generation; ++i) {
        if (GCGenerations[i].lowestSlot < lowSlot)
            lowSlot = GCGenerations[i].lowestSlot;
        if (GCGenerations[i].highestSlot > highSlot)
            highSlot = GCGenerations[i].highestSlot;
    }
    // Must run before the sweep, because it marks the disposable dead objects and everything they
    // reach so that the sweep leaves them for their methods.
    KeepDisposable(lowSlot, highSlot, generation, g_bitmap, slotCount);
    GCMark.generationLimit = 4;
    // Taken before Sweep, so the count includes the disposable objects kept above.
    const int32_t marked = GCMark.markedCount;

    const int32_t freed = Sweep(lowSlot, highSlot, generation, liveAtStart, g_bitmap, slotCount);
    // Only a non-empty batch is posted; otherwise the counters stay equal and the thread keeps
    // waiting.
    if (g_multithreadInUse && g_handOver.pending.count > 0)
        PostPending();

    MoveRememberedUp(generation);
    // Only collections of generation 2 or higher age objects and pack the table.
    if (generation >= 2)
        PromoteAndCompact(generation);
    UpdateStatistics(generation, step, marked, freed, maxAge, Timing_GetTime() - start);
    // Runs last, after the sweep, the root-set moves and any packing; objects the methods create
    // carry this collection's stamp.
    CallDisposeMethods();
}

void GC_Step()
{
    if (!GC_IsGenerational())
        return;
    // Example: generation 0 escalating by 2 makes the next step collect generation 2; a
    // non-escalating step resets to 0.
    const int32_t collected = g_nextGeneration;
    GC_Collect(collected, g_stepCount, true);
    const int32_t e = Escalation(collected);
    if (e > 0) {
        g_nextGeneration = collected + e;
        // Stepping past the oldest generation rebases generation 3's baseline to its last marked
        // count and starts again at 0.
        if (g_nextGeneration >= GC_GENERATIONS) {
            GCGenerations[3].referenceMarked = GCGenerations[3].lastMarked;
            g_nextGeneration = 0;
        }
    } else {
        g_nextGeneration = 0;
    }
    ++g_stepCount;
}

bool GC_FullCollect(VXObjectBase* object)
{
    if (!GC_IsGenerational())
        return false;
    // Raised so that the mark stamp compared below identifies this collection's marking.
    ++GCMark.collectionCount;
    GC_WaitForThread();
    const int32_t slotCount = ObjectSlotTable.capacity;
    const int32_t words = (slotCount + 31) / 32;
    // Uses a bitmap of its own, freed on each path through the function, and leaves g_bitmap
    // untouched.
    auto* bitmap = words > 0 ? static_cast<uint32_t*>(
                                   MemoryManager_Alloc(static_cast<uint32_t>(words) * 4u, __FILE__, __LINE__, true))
                             : nullptr;
    // Marks with the same limit of 4 that GC_Collect restores, from the global object, every
    // instance, every data-structure value and every script root.
    GCMark.generationLimit = 4;
    GCMark.markedCount = 0;
    MarkContext context{bitmap, slotCount};
    if (Variable_GlobalObject != nullptr)
        MarkRoot(Variable_GlobalObject, bitmap, slotCount);
    VisitInstanceRoots(MarkInstance, &context);
    Ds_VisitAll(MarkValue, &context);
    std::vector<VXObjectBase*> scriptRoots;
    AppendScriptRuntimeRoots(&scriptRoots);
    for (VXObjectBase* object : scriptRoots)
        MarkInstance(object, &context);

    // When an object is given, only its reachability is answered: nothing is swept or disposed.
    if (object != nullptr) {
        // Every object the marking reached carries this collection's stamp.
        const bool unreachable = GC_Header(object)->m_markStamp != GCMark.collectionCount;
        MemoryManager_Free(bitmap);
        return unreachable;
    }

    // A new pass starts when the previous one ended (position 0) or the table shrank below the
    // position. With the slice set to the full capacity, a pass from 0 covers every slot and puts
    // the position back to 0.
    if (g_sweepPosition >= slotCount || g_sweepPosition == 0) {
        g_sweepPosition = 0;
        g_sweepEnd = slotCount;
        g_sweepSlice = slotCount;
    }
    const int32_t from = g_sweepPosition;
    int32_t to = from + g_sweepSlice;
    if (to > g_sweepEnd)
        to = g_sweepEnd;
    if (to > slotCount)
        to = slotCount;
    // Any generation qualifies, because every generation is swept here.
    KeepDisposable(from, to - 1, GC_GENERATIONS - 1, bitmap, slotCount);
    const bool allowed = GC_DisposeCallsAllowed;
    GC_DisposeCallsAllowed = false;
    // Objects are freed directly, never through the GC Thread; instances and objects made during
    // this collection are skipped.
    for (int32_t slot = from; slot < to; ++slot) {
        if (BitSet(bitmap, slot))
            continue;
        VXObjectBase* dead = ObjectSlotTable_At(slot);
        if (dead == nullptr || IsInstance(GC_Header(dead)) || MadeDuringCollection(GC_Header(dead)))
            continue;
        GC_ForgetObject(dead);
        VXObjectBase_Free(dead, false);
    }
    GC_DisposeCallsAllowed = allowed;
    g_sweepPosition = to >= g_sweepEnd ? 0 : to;
    MemoryManager_Free(bitmap);
    CallDisposeMethods();
    return false;
}

// ---- the GC Thread ----------------------------------------------------------

bool GC_StartThread()
{
    // While the thread runs, a second call does nothing and answers true.
    if (ThreadRunning())
        return true;
    // The thread drops array references under the value lock: it must exist
    // before two threads can ask for it.
    MemoryManager_InitMutex();
    // A CThread that exists but is not running is started again rather than replaced.
    if (g_handOver.thread == nullptr)
        g_handOver.thread = new CThread;
    return g_handOver.thread->Start(GC_ThreadProc, nullptr, "GC Thread", ThreadPriority_Normal);
}

void GC_StopThread()
{
    CThread* thread = g_handOver.thread;
    if (thread == nullptr)
        return;
    // Any outstanding batch is finished and its results collected before the thread is asked to
    // quit.
    GC_WaitForThread();
    thread->RequestQuit();
    {
        // Taken so that the thread either sees the quit flag before it waits
        // or is already waiting when it is woken.
        std::lock_guard<std::mutex> guard(g_handOver.lock);
    }
    g_handOver.posted.notify_all();
    thread->Join();
    delete thread;
    g_handOver.thread = nullptr;
}

void GC_ThreadProc(CThread* thread)
{
    // -1 means no batch has run yet; the first batch sets no deadline and so never sleeps.
    int64_t previousStart = -1;
    int64_t sleepTime = 0;
    bool firstPaced = true;
    for (;;) {
        {
            std::unique_lock<std::mutex> guard(g_handOver.lock);
            // Wakes on a quit request or on an outstanding batch.
            g_handOver.posted.wait(guard, [thread] {
                return thread->QuitRequested() || g_handOver.done.load(std::memory_order_relaxed) !=
                                                      g_handOver.requested.load(std::memory_order_acquire);
            });
            // Returns only when nothing is outstanding, so a quit requested while a batch is
            // pending still releases that batch first.
            if (g_handOver.done.load(std::memory_order_relaxed) ==
                g_handOver.requested.load(std::memory_order_acquire))
                return;  // quit, with nothing left to release
        }
        const int64_t now = Timing_GetTime();
        int64_t deadline = -1;
        // The deadline is now plus the time since the previous batch began, capped: batches 10000
        // µs apart set a deadline 10000 µs ahead, and batches 90000 µs apart set one 40000 µs
        // ahead.
        if (previousStart >= 0) {
            int64_t interval = now - previousStart;
            if (interval > kMaxBatchInterval)
                interval = kMaxBatchInterval;
            deadline = now + interval;
        }
        previousStart = now;

        ReleaseBatch();
        {
            std::lock_guard<std::mutex> guard(g_handOver.lock);
            // Raised under the lock, so the main thread waiting in GC_WaitForThread cannot miss
            // it; the results stay for the main thread to collect.
            g_handOver.done.fetch_add(1, std::memory_order_release);
        }
        g_handOver.finished.notify_all();

        if (deadline < 0)
            continue;
        // Pace the batches so that releasing storage stays a small share of
        // the time between two collections.
        const int64_t remaining = deadline - Timing_GetTime();
        // The first batch with a deadline does not sleep. After that, the sleep grows by 2% of the
        // gap to the time left, and is cut to 90% of the time left when it exceeds that. Example:
        // 10000 µs left and no sleep yet give 200 µs.
        if (firstPaced) {
            sleepTime = 0;
            firstPaced = false;
        } else if (static_cast<double>(sleepTime) > 0.9 * static_cast<double>(remaining)) {
            sleepTime = static_cast<int64_t>(0.9 * static_cast<double>(remaining));
        } else {
            sleepTime += static_cast<int64_t>(0.02 * static_cast<double>(remaining - sleepTime));
        }
        // A deadline already passed makes the time left negative, so the sleep is floored at 0.
        if (sleepTime < 0)
            sleepTime = 0;
        if (sleepTime > 0 && thread->WaitForQuit(sleepTime))
            continue;  // the loop's wait sees the quit flag
    }
}

void GC_WaitForThread()
{
    // Blocks only when a batch is outstanding; the results are collected either way, which only
    // clears empty fields when nothing was handed over.
    if (g_handOver.requested.load(std::memory_order_acquire) != g_handOver.done.load(std::memory_order_acquire)) {
        std::unique_lock<std::mutex> guard(g_handOver.lock);
        g_handOver.finished.wait(guard, [] {
            return g_handOver.done.load(std::memory_order_acquire) ==
                   g_handOver.requested.load(std::memory_order_relaxed);
        });
    }
    GC_CollectThreadResults();
}

void GC_CollectThreadResults()
{
    GCHandOver& h = g_handOver;
    // The thread's freed cells go back to the pool and the released shells are pooled on the main
    // thread; the pending list is then empty for the next sweep.
    if (h.cellHead != nullptr)
        ValueCell_ReturnChain(h.cellHead, h.cellTail);
    h.cellHead = nullptr;
    h.cellTail = nullptr;
    if (h.pending.count > 0)
        VXObjectBase_PoolShells(h.pending.items, h.pending.count);
    GCObjectList_Clear(&h.pending);
}

// ---- shutdown ---------------------------------------------------------------

void GC_FreeAll()
{
    // Finishes any outstanding batch before freeing objects from the table.
    GC_WaitForThread();
    const bool allowed = GC_DisposeCallsAllowed;
    GC_DisposeCallsAllowed = false;
    // Instances are never freed here, so the loop ends with an empty table or with only instances
    // left.
    for (;;) {
        const int32_t before = ObjectSlotTable.count;
        for (int32_t slot = 0; slot < ObjectSlotTable.capacity && ObjectSlotTable.count > 0; ++slot) {
            VXObjectBase* object = ObjectSlotTable_At(slot);
            if (object == nullptr || IsInstance(GC_Header(object)))
                continue;
            GC_ForgetObject(object);
            VXObjectBase_Free(object, false);
        }
        // A pass that freed nothing (only instances left) ends the loop.
        if (ObjectSlotTable.count == 0 || ObjectSlotTable.count >= before)
            break;
    }
    // Runs once the table holds no non-instance objects, and only if the link supplies the
    // callback.
    if (g_scriptRuntime.forgetObjects != nullptr)
        g_scriptRuntime.forgetObjects();
    GC_DisposeCallsAllowed = allowed;
}

void GC_Reset()
{
    // Waits for the thread so no batch is running while this state is reset; the mark bitmap and
    // the thread are kept.
    GC_WaitForThread();
    g_nextGeneration = 0;
    g_stepCount = 0;
    for (CGCGeneration& generation : GCGenerations)
        generation.Reset();
    GCObjectList_Clear(&g_disposeList);
    g_sweepPosition = 0;
}

void GC_ShutdownHook() {}
