#pragma once
// The spatial index of instances: an R-tree over integer rectangles with
// at most 6 and at least 2 branches a node and the quadratic split.
//
// Rectangles are inclusive on all four edges; two rectangles overlap when
// they share at least one pixel. Leaves hold instances, internal nodes
// hold child nodes. Nodes come from pooled blocks, so inserting and
// removing entries every step allocates nothing once the pool has grown.
// The tree never looks inside an instance. Main thread only.

#include <cstdint>
#include <vector>

class CInstance;

struct RTreeRect {
    int32_t minX, minY, maxX, maxY;
};

struct RTreeNode;

struct RTreeBranch {
    RTreeRect rect;
    union {
        RTreeNode* child;     // internal nodes
        CInstance* instance;  // leaves
    };
};

inline RTreeBranch RTree_NodeBranch(const RTreeRect& rect, RTreeNode* child)
{
    RTreeBranch branch;
    branch.rect = rect;
    branch.child = child;
    return branch;
}

inline RTreeBranch RTree_LeafBranch(const RTreeRect& rect, CInstance* instance)
{
    RTreeBranch branch;
    branch.rect = rect;
    branch.instance = instance;
    return branch;
}

constexpr int32_t RTREE_MAX_BRANCHES = 6;
constexpr int32_t RTREE_MIN_BRANCHES = 2;

struct RTreeNode {
    int32_t count;  // 0..6
    int32_t level;  // 0 leaf; -1 while freshly allocated and not yet placed
    RTreeBranch branches[RTREE_MAX_BRANCHES];
};

// Called for every leaf entry whose rectangle meets the query; answering
// false stops the whole search.
using RTreeCallback = bool (*)(CInstance* instance, void* userData);

// The area in single precision, as the split and branch choice weigh it.
float RTree_Area(const RTreeRect& rect);
RTreeRect RTree_Combine(const RTreeRect& a, const RTreeRect& b);
bool RTree_Overlap(const RTreeRect& a, const RTreeRect& b);

class RTree {
public:
    explicit RTree(int32_t nodesPerBlock = 1024);
    ~RTree();
    RTree(const RTree&) = delete;
    RTree& operator=(const RTree&) = delete;

    void Insert(const int32_t min[2], const int32_t max[2], CInstance* instance);
    // Adds the branch at `level`; true when the root was split (and `*root`
    // is now a new root one level higher).
    bool InsertRect(const RTreeBranch& branch, RTreeNode** root, int32_t level);
    // Removes the leaf entry of `instance`, searching only subtrees whose
    // rectangles meet `rect`; true when the instance was not found.
    bool RemoveRect(const RTreeRect& rect, CInstance* instance, RTreeNode** root);
    bool Remove(const RTreeRect& rect, CInstance* instance) { return RemoveRect(rect, instance, &m_root); }
    // The smallest rectangle holding every branch of the node.
    static RTreeRect NodeCover(const RTreeNode* node);

    // Visits every leaf entry meeting `rect`; each visit adds one to
    // `*hitCount`. False when a callback stopped the search.
    bool SearchNode(const RTreeNode* node, const RTreeRect& rect, int32_t* hitCount, RTreeCallback callback,
                    void* userData);
    bool Search(const RTreeRect& rect, int32_t* hitCount, RTreeCallback callback, void* userData)
    {
        return SearchNode(m_root, rect, hitCount, callback, userData);
    }
    // Visits the leaf entries whose rectangles the segment may cross (a
    // conservative test: the callback decides exactly); the number of visits.
    int32_t SearchSegment(float x1, float y1, float x2, float y2, RTreeCallback callback, void* userData);

    RTreeNode* Root() const { return m_root; }
    int32_t RootLevel() const { return m_root->level; }
    // Nodes handed out and not yet released (tests of the pool).
    int32_t NodesInUse() const { return m_nodesInUse; }

private:
    bool InsertRectRec(const RTreeBranch& branch, RTreeNode* node, RTreeNode** newNode, int32_t level);
    static int32_t PickBranch(const RTreeRect& rect, const RTreeNode* node);
    bool AddBranch(const RTreeBranch& branch, RTreeNode* node, RTreeNode** newNode);
    void SplitNode(RTreeNode* node, const RTreeBranch& branch, RTreeNode** newNode);
    bool RemoveRectRec(const RTreeRect& rect, CInstance* instance, RTreeNode* node);
    bool SearchSegmentNode(const RTreeNode* node, float x1, float y1, float x2, float y2, int32_t* hitCount,
                           RTreeCallback callback, void* userData);
    RTreeNode* AllocNode();
    void FreeNode(RTreeNode* node);

    struct Partition;
    void GetBranches(RTreeNode* node, const RTreeBranch& branch, Partition* partition);
    static void ChoosePartition(Partition* partition);
    static void PickSeeds(Partition* partition);
    static void Classify(int32_t index, int32_t group, Partition* partition);
    void LoadNodes(RTreeNode* node, RTreeNode* newNode, Partition* partition);

    std::vector<RTreeNode*> m_blocks;
    RTreeNode* m_freeList = nullptr;
    int32_t m_nodesPerBlock;
    int32_t m_nextInBlock;
    int32_t m_nodesInUse = 0;
    RTreeNode* m_root = nullptr;
    // Nodes left underfull by a removal, waiting to have their branches
    // inserted again.
    std::vector<RTreeNode*> m_reinsert;
};
