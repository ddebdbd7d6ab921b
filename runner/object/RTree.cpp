/*
 * Implements the R-tree declared in RTree.h: a node pool, insertion with a quadratic split,
 * removal that reinserts underfull nodes, and rectangle and segment searches. Insertion descends
 * through PickBranch to the target level, and AddBranch either appends to a node or splits it. A
 * split travels upward as a new sibling, and when the root itself splits, InsertRect grows a new
 * root. Removal deletes the leaf entry and queues underfull nodes in m_reinsert. RemoveRect then
 * reinserts their branches at their own level and collapses an internal root that is left with one
 * child. Nodes come from calloc'd blocks plus a free list threaded through the first child slot.
 */
#include "runner/object/RTree.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

// Width times height taken as max minus min, so a one-pixel rectangle has area 0. For example,
// {0,0,3,2} gives 3 * 2 = 6. Each side is converted before the multiply, so the product is formed
// in float rather than int32.
float RTree_Area(const RTreeRect& rect)
{
    return static_cast<float>(rect.maxX - rect.minX) * static_cast<float>(rect.maxY - rect.minY);
}

// The smallest rectangle covering both. For example, {0,0,2,2} and {5,1,6,4} give {0,0,6,4}.
RTreeRect RTree_Combine(const RTreeRect& a, const RTreeRect& b)
{
    return RTreeRect{std::min(a.minX, b.minX), std::min(a.minY, b.minY), std::max(a.maxX, b.maxX),
                     std::max(a.maxY, b.maxY)};
}

bool RTree_Overlap(const RTreeRect& a, const RTreeRect& b)
{
    return a.maxX >= b.minX && b.maxX >= a.minX && a.maxY >= b.minY && b.maxY >= a.minY;
}

// The seven branches of a node being split and their assignment to the two
// new nodes.
struct RTree::Partition {
    // The six branches of the full node plus the one that overflowed it.
    static constexpr int32_t kTotal = RTREE_MAX_BRANCHES + 1;
    RTreeBranch branches[kTotal];
    int32_t group[kTotal];  // -1 unassigned
    // Classify keeps these three in step: the number of members in each group, their combined
    // rectangle, and that rectangle's area.
    int32_t count[2];
    RTreeRect cover[2];
    float area[2];
};

// m_nextInBlock starts at the block size, so the first AllocNode allocates a block. The tree
// starts as one empty leaf root.
RTree::RTree(int32_t nodesPerBlock) : m_nodesPerBlock(nodesPerBlock), m_nextInBlock(nodesPerBlock)
{
    m_root = AllocNode();
    m_root->level = 0;
}

RTree::~RTree()
{
    // Nodes are released only as whole blocks; the instances are not owned and are left alone.
    for (RTreeNode* block : m_blocks)
        std::free(block);
}

RTreeNode* RTree::AllocNode()
{
    // Takes the head of the free list first, otherwise the next unused slot of the newest block.
    // The caller must set the level, which is left at -1.
    RTreeNode* node;
    if (m_freeList != nullptr) {
        // A released node keeps the free-list link in its first child slot.
        node = m_freeList;
        m_freeList = node->branches[0].child;
    } else {
        // The current block is used up, or no block exists yet. Running out of memory aborts.
        if (m_nextInBlock >= m_nodesPerBlock) {
            auto* block = static_cast<RTreeNode*>(std::calloc(static_cast<size_t>(m_nodesPerBlock), sizeof(RTreeNode)));
            if (block == nullptr)
                std::abort();
            m_blocks.push_back(block);
            m_nextInBlock = 0;
        }
        node = &m_blocks.back()[m_nextInBlock++];
    }
    node->count = 0;
    node->level = -1;
    ++m_nodesInUse;
    return node;
}

void RTree::FreeNode(RTreeNode* node)
{
    // The node goes on the free list; its memory stays in its block until the tree is destroyed.
    node->count = 0;
    node->branches[0].child = m_freeList;
    m_freeList = node;
    --m_nodesInUse;
}

void RTree::Insert(const int32_t min[2], const int32_t max[2], CInstance* instance)
{
    // Instances always go in as leaf entries at level 0, and min and max are the inclusive
    // corners.
    const RTreeBranch branch = RTree_LeafBranch(RTreeRect{min[0], min[1], max[0], max[1]}, instance);
    InsertRect(branch, &m_root, 0);
}

bool RTree::InsertRect(const RTreeBranch& branch, RTreeNode** root, int32_t level)
{
    RTreeNode* newNode = nullptr;
    if (!InsertRectRec(branch, *root, &newNode, level))
        return false;
    // The root split: the old root and its new sibling become the two branches of a fresh root,
    // each under its cover rectangle. A fresh node has room for both, so the null newNode is never
    // needed.
    RTreeNode* newRoot = AllocNode();
    newRoot->level = (*root)->level + 1;
    AddBranch(RTree_NodeBranch(NodeCover(*root), *root), newRoot, nullptr);
    AddBranch(RTree_NodeBranch(NodeCover(newNode), newNode), newRoot, nullptr);
    *root = newRoot;
    return true;
}

bool RTree::InsertRectRec(const RTreeBranch& branch, RTreeNode* node, RTreeNode** newNode, int32_t level)
{
    // Descends until the node is at the target level. True means this node split and its sibling
    // is in *newNode.
    if (node->level > level) {
        const int32_t index = PickBranch(branch.rect, node);
        RTreeBranch& chosen = node->branches[index];
        RTreeNode* otherNode = nullptr;
        if (!InsertRectRec(branch, chosen.child, &otherNode, level)) {
            // Nothing split below, so widening the chosen branch to take the new rectangle is
            // enough.
            chosen.rect = RTree_Combine(branch.rect, chosen.rect);
            return false;
        }
        // The child lost branches to its sibling, so its cover may have shrunk and is computed
        // again. The sibling is then added here, which may split this node in turn.
        chosen.rect = NodeCover(chosen.child);
        return AddBranch(RTree_NodeBranch(NodeCover(otherNode), otherNode), node, newNode);
    }
    return AddBranch(branch, node, newNode);
}

// The branch whose rectangle grows least in area to take the new one; on a
// tie the smaller one, then the first.
int32_t RTree::PickBranch(const RTreeRect& rect, const RTreeNode* node)
{
    // Branch 0 always seeds the comparison. For example, placing {4,4,5,5}: A = {0,0,4,4} grows
    // from 16 to 25 (+9), while B = {3,3,6,6} already covers it (+0), so B is chosen.
    int32_t best = 0;
    float bestIncrease = 0.0f;
    float bestArea = 0.0f;
    for (int32_t i = 0; i < node->count; ++i) {
        const RTreeRect& current = node->branches[i].rect;
        const float area = RTree_Area(current);
        const float increase = RTree_Area(RTree_Combine(rect, current)) - area;
        if (i == 0 || increase < bestIncrease || (increase == bestIncrease && area < bestArea)) {
            best = i;
            bestIncrease = increase;
            bestArea = area;
        }
    }
    return best;
}

bool RTree::AddBranch(const RTreeBranch& branch, RTreeNode* node, RTreeNode** newNode)
{
    // Returns false when the branch fit. Otherwise the node splits, *newNode receives the sibling,
    // and the result is true. newNode may be null only where the node is known to have room.
    if (node->count < RTREE_MAX_BRANCHES) {
        node->branches[node->count++] = branch;
        return false;
    }
    SplitNode(node, branch, newNode);
    return true;
}

void RTree::SplitNode(RTreeNode* node, const RTreeBranch& branch, RTreeNode** newNode)
{
    Partition partition;
    // GetBranches sets the node's level to -1, so the level is saved first and restored on both
    // halves before LoadNodes refills them.
    const int32_t level = node->level;
    GetBranches(node, branch, &partition);
    ChoosePartition(&partition);
    *newNode = AllocNode();
    node->level = level;
    (*newNode)->level = level;
    LoadNodes(node, *newNode, &partition);
}

void RTree::GetBranches(RTreeNode* node, const RTreeBranch& branch, Partition* partition)
{
    // Copies all six branches, appends the new one, and empties the node so that LoadNodes can
    // refill it through AddBranch.
    for (int32_t i = 0; i < RTREE_MAX_BRANCHES; ++i)
        partition->branches[i] = node->branches[i];
    partition->branches[RTREE_MAX_BRANCHES] = branch;
    node->count = 0;
    node->level = -1;
}

void RTree::Classify(int32_t index, int32_t group, Partition* partition)
{
    partition->group[index] = group;
    const RTreeRect& rect = partition->branches[index].rect;
    // A group's first member sets its cover, and later members widen it.
    partition->cover[group] =
        partition->count[group] == 0 ? rect : RTree_Combine(rect, partition->cover[group]);
    partition->area[group] = RTree_Area(partition->cover[group]);
    ++partition->count[group];
}

// The pair that would waste the most area in one node starts the two
// groups; the first such pair wins a tie.
void RTree::PickSeeds(Partition* partition)
{
    constexpr int32_t total = Partition::kTotal;
    // Waste is the area of the pair's cover minus both areas; it is negative when the two
    // rectangles overlap. `first` makes the first pair count even then, because `worst` starts at
    // 0. For example, {0,0,2,2} and {10,10,12,12} waste 144 - 4 - 4 = 136.
    float areas[total];
    for (int32_t i = 0; i < total; ++i)
        areas[i] = RTree_Area(partition->branches[i].rect);
    int32_t seed0 = 0;
    int32_t seed1 = 1;
    float worst = 0.0f;
    bool first = true;
    for (int32_t i = 0; i < total - 1; ++i) {
        for (int32_t j = i + 1; j < total; ++j) {
            const RTreeRect cover = RTree_Combine(partition->branches[i].rect, partition->branches[j].rect);
            const float waste = RTree_Area(cover) - areas[i] - areas[j];
            if (first || waste > worst) {
                first = false;
                worst = waste;
                seed0 = i;
                seed1 = j;
            }
        }
    }
    Classify(seed0, 0, partition);
    Classify(seed1, 1, partition);
}

void RTree::ChoosePartition(Partition* partition)
{
    constexpr int32_t total = Partition::kTotal;
    // 7 - 2 = 5. Once a group holds 5, the other ends with 2, so both keep at least
    // RTREE_MIN_BRANCHES.
    constexpr int32_t limit = total - RTREE_MIN_BRANCHES;
    partition->count[0] = partition->count[1] = 0;
    partition->area[0] = partition->area[1] = 0.0f;
    for (int32_t& group : partition->group)
        group = -1;
    PickSeeds(partition);

    // Each round assigns the unassigned branch with the strongest preference to the group that
    // grows less.
    while (partition->count[0] + partition->count[1] < total && partition->count[0] < limit &&
           partition->count[1] < limit) {
        float biggestDiff = -1.0f;
        int32_t chosen = 0;
        int32_t betterGroup = 0;
        for (int32_t i = 0; i < total; ++i) {
            if (partition->group[i] != -1)
                continue;
            const RTreeRect& rect = partition->branches[i].rect;
            const float growth0 = RTree_Area(RTree_Combine(rect, partition->cover[0])) - partition->area[0];
            const float growth1 = RTree_Area(RTree_Combine(rect, partition->cover[1])) - partition->area[1];
            // For example, growth0 = 10 and growth1 = 4 give diff -6, so the preference is 6 for
            // group 1. Equal growth gives 0 for group 0.
            float diff = growth1 - growth0;
            int32_t group = 0;
            if (diff < 0.0f) {
                diff = -diff;
                group = 1;
            }
            // biggestDiff starts at -1, so the first candidate always wins because its diff is at
            // least 0. On equal diffs, the branch whose group has fewer members wins.
            if (diff > biggestDiff) {
                biggestDiff = diff;
                chosen = i;
                betterGroup = group;
            } else if (diff == biggestDiff && partition->count[group] < partition->count[betterGroup]) {
                chosen = i;
                betterGroup = group;
            }
        }
        Classify(chosen, betterGroup, partition);
    }

    // The loop stopped because one group reached the limit, so every branch still unassigned goes
    // to the other group.
    if (partition->count[0] + partition->count[1] < total) {
        const int32_t rest = partition->count[0] >= limit ? 1 : 0;
        for (int32_t i = 0; i < total; ++i) {
            if (partition->group[i] == -1)
                Classify(i, rest, partition);
        }
    }
}

void RTree::LoadNodes(RTreeNode* node, RTreeNode* newNode, Partition* partition)
{
    // Group 0 refills the old node and group 1 the new one. Neither receives more than 5, so
    // AddBranch never splits here and the null newNode is never used.
    for (int32_t i = 0; i < Partition::kTotal; ++i)
        AddBranch(partition->branches[i], partition->group[i] == 0 ? node : newNode, nullptr);
}

RTreeRect RTree::NodeCover(const RTreeNode* node)
{
    // Starts from branch 0 and widens by each remaining branch.
    RTreeRect cover = node->branches[0].rect;
    for (int32_t i = 1; i < node->count; ++i)
        cover = RTree_Combine(cover, node->branches[i].rect);
    return cover;
}

namespace {

// Removes branch `index` by moving the last branch into its place.
void DisconnectBranch(RTreeNode* node, int32_t index)
{
    // Branch order is not kept. With a count of 1, the branch copies onto itself and the count
    // drops to 0.
    node->branches[index] = node->branches[node->count - 1];
    --node->count;
}

}  // namespace

bool RTree::RemoveRect(const RTreeRect& rect, CInstance* instance, RTreeNode** root)
{
    // True means not found. In that case m_reinsert stays empty, because a search that failed
    // queued nothing.
    m_reinsert.clear();
    if (RemoveRectRec(rect, instance, *root))
        return true;
    // Newest first, as a front-inserted list would hand them back.
    for (size_t k = m_reinsert.size(); k-- > 0;) {
        RTreeNode* node = m_reinsert[k];
        for (int32_t i = 0; i < node->count; ++i)
            InsertRect(node->branches[i], root, node->level);
        FreeNode(node);
    }
    m_reinsert.clear();
    // An internal root with a single child is replaced by that child, one level lower. A leaf root
    // may stay with 0 or 1 entries.
    if ((*root)->count == 1 && (*root)->level > 0) {
        RTreeNode* child = (*root)->branches[0].child;
        FreeNode(*root);
        *root = child;
    }
    return false;
}

bool RTree::RemoveRectRec(const RTreeRect& rect, CInstance* instance, RTreeNode* node)
{
    // True means not found in this subtree. Only branches whose rectangles meet `rect` are tried,
    // and the first success ends the loop.
    if (node->level > 0) {
        for (int32_t i = 0; i < node->count; ++i) {
            RTreeBranch& branch = node->branches[i];
            if (!RTree_Overlap(rect, branch.rect))
                continue;
            if (RemoveRectRec(rect, instance, branch.child))
                continue;
            // The child still has enough branches, so only its rectangle is updated. Otherwise the
            // child is queued whole and cut from this node. This node's own count is then checked
            // by the level above, and the root is never queued.
            if (branch.child->count >= RTREE_MIN_BRANCHES) {
                branch.rect = NodeCover(branch.child);
            } else {
                m_reinsert.push_back(branch.child);
                DisconnectBranch(node, i);
            }
            return false;
        }
        return true;
    }
    // Leaf entries are matched by instance pointer alone; the rectangle is not compared here.
    for (int32_t i = 0; i < node->count; ++i) {
        if (node->branches[i].instance == instance) {
            DisconnectBranch(node, i);
            return false;
        }
    }
    return true;
}

bool RTree::SearchNode(const RTreeNode* node, const RTreeRect& rect, int32_t* hitCount, RTreeCallback callback,
                       void* userData)
{
    for (int32_t i = 0; i < node->count; ++i) {
        const RTreeBranch& branch = node->branches[i];
        if (!RTree_Overlap(branch.rect, rect))
            continue;
        if (node->level > 0) {
            if (!SearchNode(branch.child, rect, hitCount, callback, userData))
                return false;
        } else {
            // The visit that stopped the search is counted too. A false answer returns at once
            // through every level.
            ++*hitCount;
            if (!callback(branch.instance, userData))
                return false;
        }
    }
    return true;
}

int32_t RTree::SearchSegment(float x1, float y1, float x2, float y2, RTreeCallback callback, void* userData)
{
    // Swapping both coordinates keeps the same segment but makes x1 <= x2, as SegmentMayCross
    // assumes. The result counts visits and does not say whether a callback stopped the search.
    if (x2 < x1) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    int32_t hits = 0;
    SearchSegmentNode(m_root, x1, y1, x2, y2, &hits, callback, userData);
    return hits;
}

namespace {

// Whether the segment (x1, y1)-(x2, y2), x1 <= x2, may cross the rectangle:
// only the segment's own bounding box is compared. Clipping the segment to
// each node with a widened slope, as the instance line test does, drops
// boxes the segment really crosses (the error grows with the segment's
// length and steepness), and which boxes it drops would depend on how the
// tree happened to group them; the instance test decides exactly anyway.
bool SegmentMayCross(const RTreeRect& r, float x1, float y1, float x2, float y2)
{
    // Adding 1.0 turns an inclusive integer edge into the far edge of the last pixel. For example,
    // maxX = 5 covers x up to 6: x1 = 5.5 may cross, while x1 = 6 is excluded.
    const float l = static_cast<float>(r.minX);
    const float t = static_cast<float>(r.minY);
    const float right = static_cast<float>(r.maxX);
    const float b = static_cast<float>(r.maxY);
    return !(x1 >= right + 1.0f || x2 < l || std::min(y1, y2) >= b + 1.0f || t > std::max(y1, y2));
}

}  // namespace

bool RTree::SearchSegmentNode(const RTreeNode* node, float x1, float y1, float x2, float y2, int32_t* hitCount,
                              RTreeCallback callback, void* userData)
{
    // The same walk as SearchNode, with the segment's bounding-box test in place of the rectangle
    // overlap.
    for (int32_t i = 0; i < node->count; ++i) {
        const RTreeBranch& branch = node->branches[i];
        if (!SegmentMayCross(branch.rect, x1, y1, x2, y2))
            continue;
        if (node->level > 0) {
            if (!SearchSegmentNode(branch.child, x1, y1, x2, y2, hitCount, callback, userData))
                return false;
        } else {
            ++*hitCount;
            if (!callback(branch.instance, userData))
                return false;
        }
    }
    return true;
}
