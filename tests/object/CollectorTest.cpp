// Collection of real script objects: what survives, what is freed, across
// generations, through the write barrier and by the GC Thread.

#include "ObjectTestSupport.h"

#include "runner/core/PointerSet.h"
#include "runner/core/RefArray.h"
#include "runner/object/ScriptRef.h"
#include "runner/object/ValueCellPool.h"
#include "runner/object/VariableNames.h"

namespace {

// Each test runs with generational collection on and the GC thread off, so collections finish
// before GC_Collect returns unless a test starts the thread.
class CollectorTest : public ObjectFixture {
protected:
    void SetUp() override
    {
        ObjectFixture::SetUp();
        GC_SetGenerational(true);
        GC_SetMultithreaded(false);
    }

    // Stores `value` into `container` under `name` as script code does: the
    // container on the context stack while the value is copied.
    static void Store(VXObjectBase* container, const char* name, VXObjectBase* value)
    {
        RValue v;
        v.pObject = value;
        v.kind = VALUE_OBJECT;
        container->AddValue(name, &v, 0);
    }

    // Brings every listed object to generation `generation` (1 or 2) by
    // full collections, which age the younger generations by one.
    static void Age(int generation)
    {
        for (int i = 0; i < generation; ++i)
            GC_Collect(3, 1000 + i, true);
    }
};

// The root reaches `kept` through a variable and `inArray` through an array element. `garbage` and
// the two-object cycle are reachable from no root, so the cycle dies even though its two objects
// reference each other. That leaves 3 objects in the table.
TEST_F(CollectorTest, YoungCollectionFreesOnlyWhatNoRootReaches)
{
    VXObjectBase* root = NewObject();
    s_roots.push_back(root);
    VXObjectBase* kept = NewObject();
    VXObjectBase* inArray = NewObject();
    VXObjectBase* garbage = NewObject();
    Store(root, "child", kept);
    {
        // An object held in an array element of a variable.
        GCContextScope context(root);
        RValue element;
        element.pObject = inArray;
        element.kind = VALUE_OBJECT;
        Value_AssignIndexed(root->GetVarByName("list"), &element, 2);
    }
    VXObjectBase* cycleA = NewObject();
    VXObjectBase* cycleB = NewObject();
    Store(cycleA, "next", cycleB);
    Store(cycleB, "next", cycleA);

    GC_Collect(0, 0, true);
    EXPECT_TRUE(Alive(root));
    EXPECT_TRUE(Alive(kept));
    EXPECT_TRUE(Alive(inArray));
    EXPECT_FALSE(Alive(garbage));
    EXPECT_FALSE(Alive(cycleA));
    EXPECT_FALSE(Alive(cycleB));
    EXPECT_EQ(ObjectSlotTable.count, 3);
}

// The list holds `direct` itself and an array whose element 1 is the array again; `nested` sits
// one level deeper, in `inner`. Marking has to follow the self-reference without looping forever.
TEST_F(CollectorTest, DataStructureValuesKeepObjectsInNestedAndSelfHoldingArrays)
{
    const int32_t list = DsList_Create();
    VXObjectBase* direct = NewObject();
    VXObjectBase* nested = NewObject();
    VXObjectBase* garbage = NewObject();
    RValue held;
    held.pObject = direct;
    held.kind = VALUE_OBJECT;
    RValue inner;
    RValue element;
    element.pObject = nested;
    element.kind = VALUE_OBJECT;
    Value_AssignIndexed(&inner, &element, 1);
    RValue outer;
    Value_AssignIndexed(&outer, &inner, 0);
    Value_AssignIndexed(&outer, &outer, 1);  // the array holds itself
    CDS_List* held_by = DsList_GetChecked(list);
    held_by->Add(&held);
    held_by->Add(&outer);

    GC_Collect(0, 0, true);
    EXPECT_TRUE(Alive(direct));
    EXPECT_TRUE(Alive(nested));
    EXPECT_FALSE(Alive(garbage));
    // GC_FullCollect returns false while the object passed to it is still reachable.
    EXPECT_FALSE(GC_FullCollect(nested));

    // The list is emptied and the self-reference replaced with a number before the arrays are
    // released.
    DsList_Clear(list);
    RValue zero;
    zero.val = 0.0;
    zero.kind = VALUE_NUMBER;
    Value_AssignIndexed(&outer, &zero, 1);  // break the cycle before release
    Value_Release(&outer);
    Value_Release(&inner);
}

// `old` is brought to generation 2 and then unrooted. From then on, only the barrier's records
// make a young collection see what is stored in `old`.
TEST_F(CollectorTest, OldToYoungStoreThroughTheBarrierKeepsTheYoungObject)
{
    VXObjectBase* old = NewObject();
    s_roots.push_back(old);
    Age(2);
    ASSERT_EQ(old->m_generation, 2);
    s_roots.clear();  // the old object now lives on its own generation

    VXObjectBase* viaAdd = NewObject();
    VXObjectBase* viaCopy = NewObject();
    VXObjectBase* unrecorded = NewObject();
    old->AddObject("a", viaAdd, 0);
    Store(old, "b", viaCopy);
    // Written behind the collector's back: nothing remembers it.
    RValue* raw = old->GetVarByName("c");
    raw->pObject = unrecorded;
    raw->kind = VALUE_OBJECT;

    // The barrier recorded the young value in generation 0's root set and the old container in
    // generation 1's.
    EXPECT_GE(GCGenerations[0].rootSet->FindSlot(viaAdd), 0);
    EXPECT_GE(GCGenerations[1].rootSet->FindSlot(old), 0);
    GC_Collect(0, 10, true);
    EXPECT_TRUE(Alive(viaAdd));
    EXPECT_TRUE(Alive(viaCopy));
    EXPECT_FALSE(Alive(unrecorded));
    EXPECT_TRUE(Alive(old));  // generation 2 is not swept by a young collection
    // `unrecorded` has been freed, so the slot is set to undefined and `old` no longer points at
    // it.
    raw->kind = VALUE_UNDEFINED;

    // Generation 1 finds the young objects through the old container, which
    // the barrier remembered for the generation in between.
    GC_Collect(1, 11, true);
    EXPECT_TRUE(Alive(viaAdd));
    EXPECT_TRUE(Alive(viaCopy));
}

// Nine rooted objects in slots 1 to 9. Generations 0 and 1 leave both generation and slot
// unchanged. Generation 2 ages each object to 1 and packs the first one into empty slot 0. Two
// generation 3 collections bring them to 2 and no further.
TEST_F(CollectorTest, OnlyCollectionsOfGenerationTwoOrThreeAgeAndMoveObjects)
{
    std::vector<VXObjectBase*> objects;
    for (int i = 0; i < 10; ++i) {
        objects.push_back(NewObject());
        s_roots.push_back(objects.back());
    }
    VXObjectBase_Free(objects[0], false);  // leaves slot 0 empty
    s_roots.erase(s_roots.begin());
    std::vector<int32_t> slots;
    for (VXObjectBase* o : s_roots)
        slots.push_back(o->m_tableSlot);

    GC_Collect(0, 0, true);
    GC_Collect(1, 1, true);
    for (size_t i = 0; i < s_roots.size(); ++i) {
        EXPECT_EQ(s_roots[i]->m_generation, 0);
        EXPECT_EQ(s_roots[i]->m_tableSlot, slots[i]);
    }

    GC_Collect(2, 2, true);
    for (VXObjectBase* o : s_roots) {
        EXPECT_EQ(o->m_generation, 1);
        EXPECT_EQ(ObjectSlotTable_At(o->m_tableSlot), o);
    }
    EXPECT_EQ(s_roots[0]->m_tableSlot, 0);  // packed down into the hole

    GC_Collect(3, 3, true);
    GC_Collect(3, 4, true);
    for (VXObjectBase* o : s_roots)
        EXPECT_EQ(o->m_generation, 2);  // generation 3 is never reached by ageing
}

// One full collection ages `child` to 1, and then its only reference is replaced with an int. Only
// a collection of generation 1 frees it.
TEST_F(CollectorTest, ObjectsDieInTheGenerationTheyReached)
{
    VXObjectBase* holder = NewObject();
    s_roots.push_back(holder);
    VXObjectBase* child = NewObject();
    Store(holder, "child", child);
    Age(1);
    ASSERT_EQ(child->m_generation, 1);

    holder->AddInt("child", 0, 0);  // the only reference is gone
    GC_Collect(0, 20, true);
    EXPECT_TRUE(Alive(child));  // generation 0 collections leave generation 1 alone
    GC_Collect(1, 21, true);
    EXPECT_FALSE(Alive(child));
}

TEST_F(CollectorTest, DeepChainIsMarkedAndFreedWithoutRecursion)
{
    // 100000 links, each object holding the next under "next". Marking or freeing this chain by
    // recursion would go 100000 calls deep.
    constexpr int kLength = 100000;
    VXObjectBase* head = NewObject();
    s_roots.push_back(head);
    VXObjectBase* tail = head;
    for (int i = 1; i < kLength; ++i) {
        VXObjectBase* next = NewObject();
        tail->AddObject("next", next, 0);
        tail = next;
    }
    GC_Collect(0, 0, true);
    EXPECT_EQ(ObjectSlotTable.count, kLength);
    EXPECT_TRUE(Alive(tail));
    EXPECT_FALSE(GC_FullCollect(tail));  // reachable: nothing freed

    s_roots.clear();
    // Once unrooted, the tail is reported dead, yet the table still holds all 100000 objects. The
    // next young collection empties it.
    EXPECT_TRUE(GC_FullCollect(tail));
    EXPECT_EQ(ObjectSlotTable.count, kLength);
    GC_Collect(0, 1, true);
    EXPECT_EQ(ObjectSlotTable.count, 0);
}

TEST_F(CollectorTest, ScriptReferencesKeepTheirBoundValuesAndAreDeletedWhenDead)
{
    // The rooted reference holds `self` only through its bound value. The second reference is held
    // by nothing.
    CScriptRef* method = CScriptRef_New(0, VALUE_UNSET);
    s_roots.push_back(method);
    VXObjectBase* self = NewObject();
    method->m_bound[0].pObject = self;
    method->m_bound[0].kind = VALUE_OBJECT;
    CScriptRef_New(0, VALUE_UNSET);  // nobody holds this one
    const int32_t pooled = VXObjectBase_PoolCount();

    GC_SetMultithreaded(true);
    ASSERT_TRUE(GC_StartThread());
    GC_Collect(0, 0, true);
    GC_WaitForThread();
    EXPECT_TRUE(Alive(self));
    // The two objects left are `method` and `self`. Because the pool count is unchanged, the dead
    // reference was deleted and not pooled.
    EXPECT_EQ(ObjectSlotTable.count, 2);
    EXPECT_EQ(VXObjectBase_PoolCount(), pooled);  // deleted at once, never pooled
}

TEST_F(CollectorTest, InstancesAreTracedButLeftToTheirLists)
{
    // An object of instance kind stays in the table through a young collection, a full collection
    // and GC_FreeAll.
    VXObjectBase* instanceLike = NewObject();
    instanceLike->m_objectKind = OBJECT_KIND_INSTANCE;
    GC_Collect(0, 0, true);
    GC_FullCollect(nullptr);
    GC_FreeAll();
    EXPECT_GE(instanceLike->m_tableSlot, 0);
    instanceLike->m_objectKind = OBJECT_KIND_PLAIN;
}

TEST_F(CollectorTest, GlobalObjectStaysOldAndKeepsWhatIsStoredInIt)
{
    // Forty steps go through generations 0 to 3 in turn. The adopted global reaches generation 3,
    // and the young object it holds stops at 2.
    VXObjectBase* global = NewObject();
    GC_AdoptGlobalObject(global);
    VXObjectBase* young = NewObject();
    Store(global, "young", young);
    for (int step = 0; step < 40; ++step)
        GC_Collect(step % 4, step, true);
    EXPECT_TRUE(Alive(global));
    EXPECT_TRUE(Alive(young));
    EXPECT_EQ(global->m_generation, 3);
    EXPECT_EQ(young->m_generation, 2);

    // Once the reference is replaced, a generation 3 collection frees `young` and keeps the
    // global.
    global->AddInt("young", 0, 0);
    GC_Collect(3, 40, true);
    EXPECT_FALSE(Alive(young));
    EXPECT_TRUE(Alive(global));
}

TEST_F(CollectorTest, FullCollectFreesWhatTheGlobalObjectAndRootsDoNotReach)
{
    // Only Variable_GlobalObject holds this object, and that pointer is cleared at the end of the
    // test.
    static VXObjectBase* s_global;
    s_global = NewObject();
    Variable_GlobalObject = s_global;
    VXObjectBase* fromGlobal = NewObject();
    Store(s_global, "g", fromGlobal);
    VXObjectBase* fromRoot = NewObject();
    s_roots.push_back(fromRoot);
    VXObjectBase* lost = NewObject();

    EXPECT_FALSE(GC_FullCollect(nullptr));
    EXPECT_TRUE(Alive(s_global));
    EXPECT_TRUE(Alive(fromGlobal));
    EXPECT_TRUE(Alive(fromRoot));
    EXPECT_FALSE(Alive(lost));
    Variable_GlobalObject = nullptr;
}

TEST_F(CollectorTest, GCThreadReleasesStorageAndHandsItBack)
{
    GC_SetMultithreaded(true);
    ASSERT_TRUE(GC_StartThread());
    RefString* shared = RefString_New("shared");
    // Each of the 500 objects takes a reference to `shared`, so its count is 500 plus the one from
    // RefString_New.
    constexpr int kDead = 500;
    const int32_t cellsBefore = ValueCellPool.handedOut;
    const int32_t pooledBefore = VXObjectBase_PoolCount();
    for (int i = 0; i < kDead; ++i) {
        VXObjectBase* o = NewObject();
        RValue text;
        Value_AdoptString(&text, shared);
        o->AddValue("s", &text, 0);
        o->AddInt("n", i, 0);
        Value_Release(&text);
    }
    EXPECT_EQ(shared->Count(), kDead + 1);

    GC_Collect(0, 0, true);
    // Dead objects leave the table during the collection itself. Their strings, cells and shells
    // come back only once the thread has finished.
    EXPECT_EQ(ObjectSlotTable.count, 0);  // out of the table at once
    GC_WaitForThread();
    EXPECT_EQ(shared->Count(), 1);
    EXPECT_EQ(VXObjectBase_PoolCount(), pooledBefore + kDead);
    EXPECT_EQ(ValueCellPool.handedOut, cellsBefore);

    // The next collection waits for the thread by itself; the shells come
    // back in use from the pool.
    for (int i = 0; i < kDead; ++i)
        NewObject()->AddInt("again", i, 0);
    EXPECT_EQ(VXObjectBase_PoolCount(), pooledBefore);
    GC_Collect(0, 1, true);
    GC_Collect(0, 2, true);
    GC_WaitForThread();
    EXPECT_EQ(VXObjectBase_PoolCount(), pooledBefore + kDead);
    shared->DecRef();
}

TEST_F(CollectorTest, EverythingIsInertWhileGenerationalCollectionIsOff)
{
    // With generational collection off, stores record nothing in the root sets, a context push
    // returns its object without becoming the top, and steps neither collect nor count.
    GC_SetGenerational(false);
    VXObjectBase* old = NewObject();
    old->m_generation = 2;
    VXObjectBase* young = NewObject();
    old->AddObject("y", young, 0);
    EXPECT_EQ(GCGenerations[0].rootSet->Count(), 0);
    EXPECT_EQ(GCContext_Push(old), old);
    EXPECT_EQ(GCContext_Top(), nullptr);
    GCContext_Pop();

    for (int step = 0; step < 5; ++step)
        GC_Step();
    EXPECT_FALSE(GC_FullCollect(nullptr));
    EXPECT_TRUE(Alive(old));
    EXPECT_TRUE(Alive(young));
    EXPECT_EQ(GC_StepCount(), 0);
}

TEST_F(CollectorTest, SmallYoungCollectionsAlwaysScheduleGenerationZero)
{
    // 150 rooted objects: every step leaves generation 0 as the next one scheduled.
    for (int i = 0; i < 150; ++i)
        s_roots.push_back(NewObject());
    for (int step = 0; step < 20; ++step) {
        GC_Step();
        EXPECT_EQ(GC_NextGeneration(), 0);
    }
    EXPECT_EQ(GC_StepCount(), 20);
}

TEST_F(CollectorTest, LargeYoungCollectionThatFreesLittleEscalatesToGenerationOne)
{
    // With 300 rooted objects, a young step frees nothing and schedules generation 1. The next
    // step runs generation 1 and marks all 300.
    for (int i = 0; i < 300; ++i)
        s_roots.push_back(NewObject());
    GC_Step();
    EXPECT_EQ(GC_NextGeneration(), 1);
    GC_Step();
    EXPECT_EQ(GCGenerations[1].lastStep, 1);
    EXPECT_EQ(GCGenerations[1].lastMarked, 300);
}

}  // namespace
