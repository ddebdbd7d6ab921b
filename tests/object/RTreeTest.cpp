/*
 * Checks the integer R-tree against a brute-force scan and against its shape rules. Random
 * inserts, moves and removals are mirrored in a map, and each batch of rectangle queries must
 * return exactly the entries whose boxes overlap the query, while every node keeps its branch
 * count and exact cover. Smaller cases fix what Remove returns for found and missing entries, that
 * rectangle edges are inclusive, that a callback returning false stops a search, and that a
 * segment search offers every box the segment passes through.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <vector>

#include "runner/object/RTree.h"

namespace {

// The tree never looks inside an instance, so distinct addresses of a
// plain array stand in for instances.
struct Entries {
    // One byte per entry, so `count` entries get `count` distinct addresses.
    explicit Entries(size_t count) : storage(count) {}
    // The pointer is never dereferenced; it only has to be unique per index.
    CInstance* operator[](size_t i) { return reinterpret_cast<CInstance*>(&storage[i]); }
    size_t IndexOf(CInstance* instance) const
    {
        // The byte offset from the start of the storage is the entry's index, the inverse of
        // operator[].
        return static_cast<size_t>(reinterpret_cast<const char*>(instance) -
                                   reinterpret_cast<const char*>(storage.data()));
    }
    std::vector<char> storage;
};

// Search callback that gathers every offered instance into the vector passed as user data.
bool Collect(CInstance* instance, void* userData)
{
    static_cast<std::vector<CInstance*>*>(userData)->push_back(instance);
    // Returning true lets the search go on to the next match.
    return true;
}

RTreeRect RandomRect(std::mt19937& rng, int32_t world, int32_t maxSize)
{
    // Corners fall in -world/4..world, so with world 4000 boxes start anywhere in -1000..4000 and
    // some lie partly left of or above the origin.
    std::uniform_int_distribution<int32_t> pos(-world / 4, world);
    std::uniform_int_distribution<int32_t> size(0, maxSize);
    const int32_t x = pos(rng);
    const int32_t y = pos(rng);
    // Sizes of 0..maxSize keep max >= min; a size of 0 still covers one pixel because edges are
    // inclusive.
    return RTreeRect{x, y, x + size(rng), y + size(rng)};
}

// Every node holds 2..6 branches (the root at least 1 unless the tree is
// empty), leaves are all at level 0, and each branch's rectangle is
// exactly the cover of its child.
void CheckShape(const RTreeNode* node, bool isRoot, int32_t* leafEntries)
{
    // Every node, the root included, is bounded above.
    ASSERT_LE(node->count, RTREE_MAX_BRANCHES);
    if (!isRoot) {
        ASSERT_GE(node->count, RTREE_MIN_BRANCHES);
    }
    // Leaf branches are the stored entries, counted so the caller can compare them with the live
    // set.
    if (node->level == 0) {
        *leafEntries += node->count;
        return;
    }
    // An internal root with a single branch would be a needless extra level, so it must have at
    // least two.
    ASSERT_GE(node->count, isRoot ? 2 : RTREE_MIN_BRANCHES);
    for (int32_t i = 0; i < node->count; ++i) {
        const RTreeNode* child = node->branches[i].child;
        ASSERT_EQ(child->level, node->level - 1);
        // The stored rectangle must equal the recomputed cover, neither larger nor smaller, after
        // every insert and removal.
        const RTreeRect cover = RTree::NodeCover(child);
        const RTreeRect& rect = node->branches[i].rect;
        ASSERT_TRUE(rect.minX == cover.minX && rect.minY == cover.minY && rect.maxX == cover.maxX &&
                    rect.maxY == cover.maxY);
        CheckShape(child, false, leafEntries);
    }
}

TEST(RTreeTest, QueriesMatchABruteForceScanThroughInsertMoveAndRemove)
{
    constexpr size_t kCount = 2000;
    std::mt19937 rng(1234);
    Entries entries(kCount);
    RTree tree;
    // The live entries and their current boxes, the reference the tree must agree with.
    std::map<size_t, RTreeRect> live;
    std::uniform_int_distribution<size_t> pick(0, kCount - 1);
    // Values 0..5 move a live entry and 6..9 remove it, about 60% and 40%; a pick that is not live
    // is always an insert.
    std::uniform_int_distribution<int32_t> action(0, 9);

    auto checkQueries = [&](int32_t queries) {
        for (int32_t q = 0; q < queries; ++q) {
            const RTreeRect query = RandomRect(rng, 4000, 600);
            std::vector<CInstance*> found;
            int32_t hits = 0;
            ASSERT_TRUE(tree.Search(query, &hits, Collect, &found));
            // A multiset, so an entry offered twice would fail the comparison rather than hide.
            std::multiset<size_t> got;
            for (CInstance* instance : found)
                got.insert(entries.IndexOf(instance));
            std::multiset<size_t> expected;
            for (const auto& [index, rect] : live)
                if (RTree_Overlap(rect, query))
                    expected.insert(index);
            ASSERT_EQ(got, expected);
            // The hit count must match the number of callbacks made.
            ASSERT_EQ(hits, static_cast<int32_t>(expected.size()));
        }
        int32_t leafEntries = 0;
        // Each entry must sit in exactly one leaf branch, so the leaf total equals the live count.
        CheckShape(tree.Root(), true, &leafEntries);
        ASSERT_EQ(leafEntries, static_cast<int32_t>(live.size()));
    };

    for (int32_t round = 0; round < 20; ++round) {
        for (int32_t op = 0; op < 1000; ++op) {
            const size_t index = pick(rng);
            auto it = live.find(index);
            const int32_t what = action(rng);
            if (it == live.end()) {
                const RTreeRect rect = RandomRect(rng, 4000, 80);
                const int32_t min[2] = {rect.minX, rect.minY};
                const int32_t max[2] = {rect.maxX, rect.maxY};
                tree.Insert(min, max, entries[index]);
                // Query boxes go up to 600 wide while entry boxes stay under 80, so queries
                // usually span several entries.
                live[index] = rect;
            } else if (what < 6) {
                // A move: out under the old box, in under the new.
                ASSERT_FALSE(tree.Remove(it->second, entries[index]));
                const RTreeRect rect = RandomRect(rng, 4000, 80);
                const int32_t min[2] = {rect.minX, rect.minY};
                const int32_t max[2] = {rect.maxX, rect.maxY};
                tree.Insert(min, max, entries[index]);
                it->second = rect;
            } else {
                ASSERT_FALSE(tree.Remove(it->second, entries[index]));
                live.erase(it);
            }
        }
        // Each round of 1000 operations ends with 50 queries and a full shape check.
        checkQueries(50);
    }

    // Emptying the tree gives every node back but the root.
    for (const auto& [index, rect] : live)
        ASSERT_FALSE(tree.Remove(rect, entries[index]));
    live.clear();
    checkQueries(5);
    // Once every entry is gone only the root node is still counted as in use, and it is a leaf
    // again.
    EXPECT_EQ(tree.NodesInUse(), 1);
    EXPECT_EQ(tree.RootLevel(), 0);
}

// Forty 6x6 boxes in a row, each starting 10 pixels after the last.
TEST(RTreeTest, RemovalUnderAWrongRectangleReportsNotFoundAndKeepsTheEntry)
{
    Entries entries(40);
    RTree tree;
    for (int32_t i = 0; i < 40; ++i) {
        const int32_t min[2] = {i * 10, 0};
        const int32_t max[2] = {i * 10 + 5, 5};
        tree.Insert(min, max, entries[static_cast<size_t>(i)]);
    }
    // Entry 3 lies at x 30..35: a rectangle far away cannot reach it.
    EXPECT_TRUE(tree.Remove(RTreeRect{1000, 1000, 1001, 1001}, entries[3]));
    // Under the whole tree's cover it is found.
    EXPECT_FALSE(tree.Remove(RTree::NodeCover(tree.Root()), entries[3]));
    // A second removal under the same cover finds nothing, since the entry is already gone.
    EXPECT_TRUE(tree.Remove(RTree::NodeCover(tree.Root()), entries[3]));
}

TEST(RTreeTest, EdgesAreInclusiveAndACallbackCanStopTheSearch)
{
    Entries entries(3);
    RTree tree;
    const int32_t min[2] = {10, 10};
    const int32_t max[2] = {19, 19};
    tree.Insert(min, max, entries[0]);
    tree.Insert(min, max, entries[1]);
    struct Case {
        RTreeRect query;
        int32_t hits;
    };
    const Case cases[] = {
        {{19, 19, 30, 30}, 2},  // shares the corner pixel
        {{20, 10, 30, 19}, 0},  // one column right of the right edge
        {{0, 0, 9, 9}, 0},
        {{0, 0, 10, 10}, 2},
    };
    for (const Case& c : cases) {
        std::vector<CInstance*> found;
        int32_t hits = 0;
        // Both entries share one rectangle, so any match yields 2 hits and no match 0.
        tree.Search(c.query, &hits, Collect, &found);
        EXPECT_EQ(hits, c.hits) << c.query.minX << "," << c.query.minY;
    }
    int32_t hits = 0;
    // Returning false asks the search to stop after this entry.
    auto stopAtFirst = [](CInstance*, void*) { return false; };
    // A stopped search returns false, and the hit count includes the entry that stopped it.
    EXPECT_FALSE(tree.Search(RTreeRect{0, 0, 100, 100}, &hits, stopAtFirst, nullptr));
    EXPECT_EQ(hits, 1);
}

TEST(RTreeTest, SegmentSearchFindsEveryBoxTheSegmentCrosses)
{
    // A grid of 1-pixel-gapped 8x8 boxes; every box a sampled segment
    // passes through must be offered (extra candidates are allowed).
    constexpr int32_t kSide = 20;
    // A 20 by 20 grid, 400 boxes, indexed row-major in the order they are inserted.
    Entries entries(kSide * kSide);
    RTree tree;
    std::vector<RTreeRect> rects;
    for (int32_t row = 0; row < kSide; ++row) {
        for (int32_t col = 0; col < kSide; ++col) {
            // Each box covers pixels col*10..col*10+7 and row*10..row*10+7.
            const RTreeRect rect{col * 10, row * 10, col * 10 + 7, row * 10 + 7};
            const int32_t min[2] = {rect.minX, rect.minY};
            const int32_t max[2] = {rect.maxX, rect.maxY};
            tree.Insert(min, max, entries[rects.size()]);
            rects.push_back(rect);
        }
    }
    std::mt19937 rng(99);
    // Endpoints range past the grid on all sides, so segments can start and end outside every box.
    std::uniform_real_distribution<float> coord(-20.0f, 220.0f);
    for (int32_t s = 0; s < 300; ++s) {
        const float x1 = coord(rng), y1 = coord(rng), x2 = coord(rng), y2 = coord(rng);
        std::vector<CInstance*> found;
        const int32_t hits = tree.SearchSegment(x1, y1, x2, y2, Collect, &found);
        // The returned count must equal the number of callbacks.
        EXPECT_EQ(hits, static_cast<int32_t>(found.size()));
        std::set<size_t> offered;
        for (CInstance* instance : found)
            offered.insert(entries.IndexOf(instance));
        // 401 evenly spaced points from one end of the segment to the other, both ends included.
        for (int32_t k = 0; k <= 400; ++k) {
            const float t = static_cast<float>(k) / 400.0f;
            const float px = x1 + (x2 - x1) * t;
            const float py = y1 + (y2 - y1) * t;
            for (size_t r = 0; r < rects.size(); ++r) {
                const RTreeRect& rect = rects[r];
                // Whole pixels the segment passes through, with a margin
                // so sampling never decides a grazing case.
                if (px >= rect.minX + 0.25f && px <= rect.maxX + 0.75f && py >= rect.minY + 0.25f &&
                    py <= rect.maxY + 0.75f) {
                    // A box containing a sample point must have been offered, though the search
                    // may offer more.
                    ASSERT_TRUE(offered.count(r)) << "segment " << s << " box " << r;
                }
            }
        }
    }
}

}  // namespace
