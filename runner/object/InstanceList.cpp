#include "runner/object/InstanceList.h"

#include <cmath>

#include "runner/core/LinkedList.h"
#include "runner/object/Instance.h"

ChainedHash<CInstance> InstanceIdHash(512);

void CInstanceList::Insert(CInstance* instance)
{
    const float d = instance->depth;
    ++count;
    instance->sortDepth = d;
    // Without NaN, sort depths never decrease from first to last, so the
    // first entry deeper than d, met from the shallow end, is the one right
    // after the last entry not deeper, met from the deep end.
    if (first == nullptr)
        depthsOrdered = true;
    if (std::isnan(d))
        depthsOrdered = false;
    const bool ordered = depthsOrdered;
    if (first == nullptr) {
        first = last = instance;
        instance->next = instance->prev = nullptr;
        return;
    }
    // The first entry not deeper than d, from the deep end, is the one to
    // follow, which keeps equal depths in insertion order.
    CInstance* after = last;
    CInstance* before = first;
    while (after != nullptr && after->sortDepth > d) {
        if (ordered) {
            if (before->sortDepth > d) {
                LinkedList_InsertBefore(first, before, instance);
                return;
            }
            before = before->next;
        }
        after = after->prev;
    }
    if (after == nullptr)
        LinkedList_PushFront(first, last, instance);
    else
        LinkedList_InsertAfter(last, after, instance);
}

bool CInstanceList::Remove(CInstance* instance)
{
    if (instance->prev == nullptr && first != instance)
        return false;
    LinkedList_Unlink(first, last, instance);
    --count;
    return true;
}

CInstance* Instance_FindById(int32_t id)
{
    if (id < 0)
        return nullptr;
    return InstanceIdHash.Find(id);
}

void Instance_DeleteAll()
{
    // Each bucket is emptied from its head: the node visited is the node
    // unlinked, so no node is freed twice and no instance is left behind
    // when two share an id. A node without a value ends the walk, as a map
    // in that state holds nothing more it can trust.
    for (int32_t i = 0; i < InstanceIdHash.BucketCount(); ++i) {
        while (auto* node = InstanceIdHash.BucketHead(i)) {
            CInstance* instance = node->value;
            if (instance == nullptr) {
                InstanceIdHash.Clear(ChainedHash<CInstance>::DeleteValues);
                return;
            }
            InstanceIdHash.Unlink(node);
            delete instance;
        }
    }
    InstanceIdHash.Clear(ChainedHash<CInstance>::DeleteValues);
}
