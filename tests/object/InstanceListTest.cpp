#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <new>
#include <vector>

#include "runner/object/ChainedHash.h"
#include "runner/object/Instance.h"
#include "runner/object/InstanceList.h"

namespace {

// Instances made at given depths, outside any room; deleted at the end.
class InstanceListTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        for (CInstance* instance : made)
            delete instance;
    }

    CInstance* Make(float depth, int32_t id = 0)
    {
        auto* instance = new CInstance(0.0f, 0.0f, id, -1, false);
        instance->depth = depth;
        made.push_back(instance);
        return instance;
    }

    // The ids from first to last, checking the back links and the count on
    // the way.
    std::vector<int32_t> Order() const
    {
        std::vector<int32_t> ids;
        const CInstance* previous = nullptr;
        for (const CInstance* i = list.first; i != nullptr; i = i->next) {
            EXPECT_EQ(i->prev, previous);
            ids.push_back(i->id);
            previous = i;
        }
        EXPECT_EQ(list.last, previous);
        EXPECT_EQ(list.count, static_cast<int32_t>(ids.size()));
        return ids;
    }

    CInstanceList list;
    std::vector<CInstance*> made;
};

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST_F(InstanceListTest, InsertKeepsDepthOrderAndEqualDepthsInInsertionOrder)
{
    struct Case {
        std::vector<float> depths;  // inserted in this order; ids are 1, 2, ...
        std::vector<int32_t> order;
    };
    const Case cases[] = {
        {{5, 10, 5}, {1, 3, 2}},
        {{10, 20, 0}, {3, 1, 2}},          // shallower than all: new first
        {{10, 20, 20, 30}, {1, 2, 3, 4}},  // equal to or deeper than the last: appended
        {{-1, -1, -1}, {1, 2, 3}},
        {{3, 1, 2, 1, 3}, {2, 4, 3, 1, 5}},
        {{30, 20, 10, 10, 0}, {5, 3, 4, 2, 1}},  // each shallower than the rest
        {{0, 10, 20, 30, 5}, {1, 5, 2, 3, 4}},   // found from the shallow end
        {{0, 10, 20, 30, 25}, {1, 2, 3, 5, 4}},  // found from the deep end
        {{0, 10, 20, 10, 30, 10}, {1, 2, 4, 6, 3, 5}},
        // A NaN entry is deeper than nothing and not deeper than anything:
        // 1 stops at it from the deep end rather than going first.
        {{5, kNaN, 10, 1}, {1, 2, 4, 3}},
        {{kNaN, 3, kNaN, 2}, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        list.first = list.last = nullptr;
        list.count = 0;
        int32_t id = 1;
        for (float d : c.depths)
            list.Insert(Make(d, id++));
        EXPECT_EQ(Order(), c.order);
    }
}

// Many inserts at few depths, with removals between them: the list is the
// survivors stably sorted by depth, whichever end each insert was found from.
TEST_F(InstanceListTest, ManyInsertsAndRemovalsKeepAStableDepthOrder)
{
    struct Entry {
        float depth;
        int32_t id;
    };
    std::vector<Entry> live;
    std::vector<CInstance*> inserted;
    uint32_t state = 12345;
    for (int32_t id = 1; id <= 300; ++id) {
        state = state * 1103515245u + 12345u;
        const float depth = float(int32_t(state >> 16) % 9 - 4) * 10.0f;
        CInstance* instance = Make(depth, id);
        list.Insert(instance);
        inserted.push_back(instance);
        live.push_back({depth, id});
        if (id % 3 == 0) {
            CInstance* gone = inserted[size_t(id) / 2];
            if (list.Remove(gone)) {
                std::erase_if(live, [&](const Entry& e) { return e.id == gone->id; });
            }
        }
    }
    std::stable_sort(live.begin(), live.end(), [](const Entry& a, const Entry& b) { return a.depth < b.depth; });
    std::vector<int32_t> expected;
    for (const Entry& e : live)
        expected.push_back(e.id);
    EXPECT_EQ(Order(), expected);
}

TEST_F(InstanceListTest, SortDepthIsTheDepthAtInsertion)
{
    CInstance* a = Make(1, 1);
    CInstance* b = Make(2, 2);
    list.Insert(a);
    list.Insert(b);
    a->depth = 50;  // not re-sorted until removed and inserted again
    CInstance* c = Make(10, 3);
    list.Insert(c);
    EXPECT_EQ(Order(), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(a->sortDepth, 1.0f);

    ASSERT_TRUE(list.Remove(a));
    list.Insert(a);
    EXPECT_EQ(Order(), (std::vector<int32_t>{2, 3, 1}));
}

// The entries placed beside a NaN one stay out of order when it goes, so
// the walk still stops at the first entry from the deep end not deeper.
TEST_F(InstanceListTest, AfterANaNEntryHasGoneInsertStillWalksFromTheDeepEnd)
{
    list.Insert(Make(5, 1));
    CInstance* unordered = Make(kNaN, 2);
    list.Insert(unordered);
    list.Insert(Make(10, 3));
    list.Insert(Make(1, 4));
    ASSERT_TRUE(list.Remove(unordered));
    EXPECT_EQ(Order(), (std::vector<int32_t>{1, 4, 3}));
    list.Insert(Make(3, 5));
    EXPECT_EQ(Order(), (std::vector<int32_t>{1, 4, 5, 3}));
}

TEST_F(InstanceListTest, RemoveUnlinksFirstMiddleAndLast)
{
    CInstance* items[4];
    for (int i = 0; i < 4; ++i)
        list.Insert(items[i] = Make(static_cast<float>(i), i + 1));
    EXPECT_TRUE(list.Remove(items[1]));
    EXPECT_EQ(items[1]->next, nullptr);
    EXPECT_EQ(items[1]->prev, nullptr);
    EXPECT_EQ(Order(), (std::vector<int32_t>{1, 3, 4}));
    EXPECT_TRUE(list.Remove(items[0]));
    EXPECT_TRUE(list.Remove(items[3]));
    EXPECT_EQ(Order(), (std::vector<int32_t>{3}));
    EXPECT_TRUE(list.Remove(items[2]));
    EXPECT_EQ(Order(), std::vector<int32_t>{});
}

TEST_F(InstanceListTest, RemovingAnInstanceNotOnTheListLeavesItIntact)
{
    list.Insert(Make(1, 1));
    list.Insert(Make(2, 2));
    CInstance* stray = Make(3, 3);
    EXPECT_FALSE(list.Remove(stray));
    EXPECT_EQ(Order(), (std::vector<int32_t>{1, 2}));
}

// A value type that counts how it is disposed of.
struct Counted {
    static inline int destroyed = 0;
    ~Counted() { ++destroyed; }
};

TEST(ChainedHashTest, DuplicateKeysAnswerAndLeaveOldestFirst)
{
    ChainedHash<int> map(4);
    int older = 1;
    int newer = 2;
    map.Insert(7, &older);
    map.Insert(7, &newer);
    map.Insert(3, &newer);
    EXPECT_EQ(map.Count(), 3);
    EXPECT_EQ(map.Find(7), &older);
    EXPECT_TRUE(map.Delete(7));
    EXPECT_EQ(map.Find(7), &newer);
    EXPECT_TRUE(map.Delete(7));
    EXPECT_FALSE(map.Delete(7));
    EXPECT_EQ(map.Find(7), nullptr);
    EXPECT_EQ(map.Count(), 1);
}

TEST(ChainedHashTest, NegativeKeysUseTheirLowBits)
{
    ChainedHash<int> map(8);
    int value = 5;
    EXPECT_EQ(map.BucketIndex(-1), 7);
    EXPECT_EQ(map.BucketIndex(-8), 0);
    map.Insert(-1, &value);
    EXPECT_EQ(map.Find(-1), &value);
    EXPECT_EQ(map.Find(7), nullptr);
    EXPECT_EQ(map.BucketHead(7)->key, -1);
}

TEST(ChainedHashTest, IterationGoesByBucketThenOldestFirst)
{
    ChainedHash<int> map(4);
    int values[5] = {0, 1, 2, 3, 4};
    map.Insert(6, &values[0]);  // bucket 2
    map.Insert(1, &values[1]);  // bucket 1
    map.Insert(2, &values[2]);  // bucket 2
    map.Insert(5, &values[3]);  // bucket 1
    map.Insert(4, &values[4]);  // bucket 0
    std::vector<int> seen;
    ChainedHashIterator<int> it(&map);
    for (int* v = it.First(); v != nullptr; v = it.Next())
        seen.push_back(*v);
    EXPECT_EQ(seen, (std::vector<int>{4, 1, 3, 0, 2}));
    EXPECT_EQ(it.bucketIndex, -1);

    ChainedHashIterator<int> buckets(&map);
    EXPECT_EQ(*buckets.NextBucket(), 4);
    EXPECT_EQ(*buckets.NextBucket(), 1);
    EXPECT_EQ(*buckets.NextBucket(), 0);
    EXPECT_EQ(buckets.NextBucket(), nullptr);
}

TEST(ChainedHashTest, ClearDisposesOfValuesByMode)
{
    ChainedHash<Counted> map(2);
    Counted kept;
    map.Insert(1, &kept);
    map.Insert(2, nullptr);
    map.Clear(ChainedHash<Counted>::KeepValues);
    EXPECT_EQ(map.Count(), 0);
    EXPECT_EQ(Counted::destroyed, 0);

    map.Insert(1, new Counted);
    map.Insert(2, new Counted);
    map.Insert(3, nullptr);
    map.Clear(ChainedHash<Counted>::DeleteValues);
    EXPECT_EQ(Counted::destroyed, 2);

    auto* block = static_cast<Counted*>(MemoryManager_Alloc(sizeof(Counted), __FILE__, __LINE__, true));
    map.Insert(4, new (block) Counted);
    map.Clear(ChainedHash<Counted>::DestructAndFree);
    EXPECT_EQ(Counted::destroyed, 3);
    EXPECT_EQ(map.Find(4), nullptr);
}

class InstanceIdTest : public ::testing::Test {
protected:
    void TearDown() override { InstanceIdHash.Clear(ChainedHash<CInstance>::KeepValues); }
};

TEST_F(InstanceIdTest, FindsByIdAndNeverForNegativeIds)
{
    CInstance a(0, 0, 100000, -1, false);
    CInstance b(0, 0, 100512, -1, false);  // same bucket as a
    InstanceIdHash.Insert(a.id, &a);
    InstanceIdHash.Insert(b.id, &b);
    InstanceIdHash.Insert(-1, &a);
    EXPECT_EQ(Instance_FindById(100000), &a);
    EXPECT_EQ(Instance_FindById(100512), &b);
    EXPECT_EQ(Instance_FindById(100001), nullptr);
    EXPECT_EQ(Instance_FindById(-1), nullptr);
    EXPECT_TRUE(InstanceIdHash.Delete(100000));
    EXPECT_EQ(Instance_FindById(100000), nullptr);
    EXPECT_EQ(Instance_FindById(100512), &b);
}

TEST_F(InstanceIdTest, DeleteAllFreesEveryInstanceOnceEvenUnderSharedIds)
{
    // Two instances under one id, and many ids over the buckets: every
    // instance is deleted exactly once (the sanitizers report a double
    // free or a leak).
    InstanceIdHash.Insert(100000, new CInstance(0, 0, 100000, -1, false));
    InstanceIdHash.Insert(100000, new CInstance(0, 0, 100000, -1, false));
    for (int32_t id = 100001; id < 101500; ++id)
        InstanceIdHash.Insert(id, new CInstance(0, 0, id, -1, false));
    Instance_DeleteAll();
    EXPECT_EQ(InstanceIdHash.Count(), 0);
    EXPECT_EQ(Instance_FindById(100000), nullptr);
}

}  // namespace
