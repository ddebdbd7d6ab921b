// The collector's own bookkeeping: the context stack, remembered sets kept by
// the write barrier, the pointer set behind them and the object lists.

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "runner/core/GCContext.h"
#include "runner/object/GarbageCollector.h"
#include "runner/core/PointerSet.h"

namespace {

// Stands in for a script object: the collector reads only its header.
class FakeObject : public CGCObject {};

// Every collector call takes this pointer type, so each fake object's address is passed through
// this cast.
VXObjectBase* AsObject(FakeObject* fake) { return reinterpret_cast<VXObjectBase*>(fake); }

class GarbageCollectorTest : public ::testing::Test {
protected:
    // Pushes are ignored while collection is off, as a later test shows, so each test switches it
    // on first.
    void SetUp() override { GC_SetGenerational(true); }
    // Clears the root sets and the context stack and switches collection off, so no test sees
    // entries left by another.
    void TearDown() override
    {
        GC_Reset();
        GCContext_Clear();
        GC_SetGenerational(false);
    }

    // FindSlot gives a negative answer (-1) for a key that is absent, so any value of zero or more
    // means the object is present.
    static bool InRootSet(int generation, FakeObject* fake)
    {
        return GCGenerations[generation].rootSet->FindSlot(AsObject(fake)) >= 0;
    }
};

TEST_F(GarbageCollectorTest, ContextStackTracksTheObjectBeingWritten)
{
    FakeObject a;
    FakeObject b;
    EXPECT_EQ(GCContext_Top(), nullptr);
    GCContext_Pop();  // an empty stack stays empty
    EXPECT_EQ(GCContext_Depth(), 0);

    // Push returns the pointer it was given.
    EXPECT_EQ(GCContext_Push(AsObject(&a)), AsObject(&a));
    // A null entry still takes up a level, so Top answers null until that entry is popped.
    GCContext_Push(nullptr);  // engine-owned storage
    EXPECT_EQ(GCContext_Top(), nullptr);
    GCContext_Pop();
    EXPECT_EQ(GCContext_Top(), AsObject(&a));

    // The scope pushes b when it is built and pops b as it is destroyed during unwinding, so after
    // the catch the top is a again.
    try {
        GCContextScope scope(AsObject(&b));
        EXPECT_EQ(GCContext_Top(), AsObject(&b));
        throw std::runtime_error("unwind");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(GCContext_Top(), AsObject(&a));
    // This removes the a pushed earlier and leaves the stack empty.
    GCContext_PopScoped();
    EXPECT_EQ(GCContext_Depth(), 0);

    // A thousand pushes with no pops are all counted.
    for (int i = 0; i < 1000; ++i)
        GCContext_Push(AsObject(&a));
    EXPECT_EQ(GCContext_Depth(), 1000);
}

TEST_F(GarbageCollectorTest, ContextStackIgnoresPushesWhileCollectionIsOff)
{
    GC_SetGenerational(false);
    FakeObject a;
    // While collection is off, Push still returns its argument but records nothing.
    EXPECT_EQ(GCContext_Push(AsObject(&a)), AsObject(&a));
    EXPECT_EQ(GCContext_Top(), nullptr);
    EXPECT_EQ(GCContext_Depth(), 0);
}

TEST_F(GarbageCollectorTest, WriteBarrierRemembersOldToYoungStores)
{
    struct Case {
        int stored;
        int container;
        std::vector<int> storedIn;     // root sets that hold the stored object
        std::vector<int> containerIn;  // root sets that hold the container
    };
    // Each case is a stored generation, a container generation and the root sets expected to hold
    // each object. Storing generation 0 into generation 3 puts the stored object in set 0 and the
    // container in sets 1 and 2, the generations strictly between them. A store from an equal or
    // younger container records nothing.
    const Case cases[] = {
        {0, 3, {0}, {1, 2}}, {0, 2, {0}, {1}}, {1, 3, {1}, {2}}, {0, 1, {0}, {}},
        {2, 3, {2}, {}},     {2, 2, {}, {}},   {3, 0, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stored << " into " << c.container);
        // Reset clears the root sets filled by the previous case.
        GC_Reset();
        FakeObject stored;
        FakeObject container;
        stored.m_generation = c.stored;
        container.m_generation = c.container;
        GC_WriteBarrier(AsObject(&container), AsObject(&stored));
        GC_WriteBarrier(AsObject(&container), AsObject(&stored));  // a set: no second entry
        for (int g = 0; g < GC_GENERATIONS; ++g) {
            const bool storedExpected = std::find(c.storedIn.begin(), c.storedIn.end(), g) != c.storedIn.end();
            const bool containerExpected =
                std::find(c.containerIn.begin(), c.containerIn.end(), g) != c.containerIn.end();
            EXPECT_EQ(InRootSet(g, &stored), storedExpected) << "generation " << g;
            EXPECT_EQ(InRootSet(g, &container), containerExpected) << "generation " << g;
            // The per-generation count must equal the number of expected entries, which rules out
            // any extra entries.
            EXPECT_EQ(GCGenerations[g].rootSet->Count(), int(storedExpected) + int(containerExpected));
        }
    }
}

TEST_F(GarbageCollectorTest, WriteBarrierDoesNothingForNullOrWhileOff)
{
    FakeObject young;
    FakeObject old;
    old.m_generation = 3;
    // A null container or a null stored object records nothing.
    GC_WriteBarrier(nullptr, AsObject(&young));
    GC_WriteBarrier(AsObject(&old), nullptr);
    GC_SetGenerational(false);
    GC_WriteBarrier(AsObject(&old), AsObject(&young));
    for (const CGCGeneration& g : GCGenerations)
        EXPECT_EQ(g.rootSet->Count(), 0);
}

TEST_F(GarbageCollectorTest, ForgetObjectLeavesNoRootBehind)
{
    FakeObject young;
    FakeObject old;
    old.m_generation = 3;
    GC_WriteBarrier(AsObject(&old), AsObject(&young));
    // Forgetting an object removes it from every root set, whether it went in as the stored object
    // or as the container.
    GC_ForgetObject(AsObject(&young));
    GC_ForgetObject(AsObject(&old));
    for (const CGCGeneration& g : GCGenerations)
        EXPECT_EQ(g.rootSet->Count(), 0);
}

TEST_F(GarbageCollectorTest, PointerSetFindsEveryKeyThroughGrowthAndRemoval)
{
    // Keys 16 bytes apart share hashes in runs of 16: long clusters.
    std::vector<char> storage(16 * 3000);
    // The set starts small, so 3000 inserts make it grow many times.
    PointerSet set(16);
    auto key = [&](int i) { return static_cast<void*>(&storage[static_cast<size_t>(i) * 16]); };
    for (int i = 0; i < 3000; ++i)
        set.Insert(key(i), key(i));
    EXPECT_EQ(set.Count(), 3000);
    EXPECT_GT(set.Capacity(), 3000);
    // Inserting a key that is already present replaces its value and does not add an entry.
    set.Insert(key(7), nullptr);  // replaces
    EXPECT_EQ(set.Count(), 3000);
    EXPECT_EQ(set.At(set.FindSlot(key(7))).value, nullptr);

    for (int i = 0; i < 3000; i += 2)
        set.Remove(key(i));
    EXPECT_EQ(set.Count(), 1500);
    // Half the keys were removed from inside long clusters. Every remaining odd key must still be
    // found, and every removed even key must be gone.
    for (int i = 0; i < 3000; ++i)
        ASSERT_EQ(set.FindSlot(key(i)) >= 0, i % 2 == 1) << i;
    set.Clear();
    EXPECT_EQ(set.Count(), 0);
    EXPECT_EQ(set.FindSlot(key(1)), -1);
}

TEST_F(GarbageCollectorTest, GenerationRecordsStartEmptyAndWidenTheirSlotRange)
{
    CGCGeneration& g = GCGenerations[1];
    // The range keeps the lowest and highest slots seen: 40 and then 12 gives 12 to 40.
    g.WidenSlotRange(40);
    g.WidenSlotRange(12);
    EXPECT_EQ(g.lowestSlot, 12);
    EXPECT_EQ(g.highestSlot, 40);
    FakeObject a;
    g.AddRoot(AsObject(&a));
    // A null root is ignored, so the count stays at 1.
    g.AddRoot(nullptr);
    EXPECT_EQ(g.rootSet->Count(), 1);
    g.RemoveRoot(AsObject(&a));
    g.RemoveRoot(AsObject(&a));  // absent: ignored
    g.Reset();
    // After Reset the lowest slot is the largest int and the highest is -1, so the first widen
    // sets both of them.
    EXPECT_EQ(g.lowestSlot, 0x7FFFFFFF);
    EXPECT_EQ(g.highestSlot, -1);
    EXPECT_EQ(g.lastStep, -1);
    EXPECT_EQ(g.ratioThreshold, 4096.0f);
}

TEST_F(GarbageCollectorTest, ObjectListTakesOtherGenerationsOnlyWhenForced)
{
    GCObjectList list;
    list.generation = 1;
    FakeObject young;
    FakeObject match;
    match.m_generation = 1;
    // Without forcing, only an object of the list's own generation is taken, so young is refused.
    GCObjectList_Push(&list, AsObject(&young), false);
    GCObjectList_Push(&list, AsObject(&match), false);
    GCObjectList_Push(&list, nullptr, true);
    for (int i = 0; i < 100; ++i)
        GCObjectList_Push(&list, AsObject(&young), true);
    // This count is match plus the 100 forced pushes of young; the forced null push added nothing.
    EXPECT_EQ(list.count, 101);
    EXPECT_EQ(list.items[0], AsObject(&match));
    GCObjectList_Clear(&list);
    EXPECT_EQ(list.count, 0);
    // Clear only resets the count, and Free releases the storage.
    GCObjectList_Free(&list);
}

}  // namespace
