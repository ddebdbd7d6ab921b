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
    if (first == nullptr) {
        depthsOrdered = true;
        m_lastOfDepth.clear();
    }
    if (std::isnan(d)) {
        depthsOrdered = false;
        m_lastOfDepth.clear();
    }
    const bool ordered = depthsOrdered;
    if (first == nullptr) {
        first = last = instance;
        instance->next = instance->prev = nullptr;
        if (ordered)
            m_lastOfDepth[d] = instance;
        return;
    }
    if (ordered) {
        // Without NaN, sort depths never decrease from first to last: the
        // place is right after the last entry of the same depth.
        auto [slot, isNew] = m_lastOfDepth.try_emplace(d, instance);
        if (!isNew) {
            LinkedList_InsertAfter(last, slot->second, instance);
            slot->second = instance;
            return;
        }
    }
    // The first entry not deeper than d, from the deep end, is the one to
    // follow, which keeps equal depths in insertion order. Without NaN, the
    // first entry deeper than d, met from the shallow end, is the one right
    // after it.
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
    if (!m_lastOfDepth.empty()) {
        auto slot = m_lastOfDepth.find(instance->sortDepth);
        if (slot != m_lastOfDepth.end() && slot->second == instance) {
            CInstance* previous = instance->prev;
            if (previous != nullptr && previous->sortDepth == instance->sortDepth)
                slot->second = previous;
            else
                m_lastOfDepth.erase(slot);
        }
    }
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
