/*
 * Keeps a process-wide list of the property iterations that for-in loops have begun. ForIn_Begin
 * allocates one and records it, and ForIn_End deletes only a recorded one, so a pointer that is
 * ended twice or was never begun is ignored. ForIn_ReleaseValue ends what an iterator value holds
 * when its stack is dropped, ForIn_AppendLive gives the collector the objects of each live
 * iteration and its inner chain, and ForIn_EndAll deletes whatever is left.
 */
#include "runner/script/ForInIteration.h"

#include <algorithm>
#include <vector>

#include "runner/core/Value.h"
#include "runner/script/PropertyIterator.h"

namespace {

std::vector<CPropertyIterator*>& LiveIterations()
{
    // A function-local static, so the list exists on first use from any caller.
    static std::vector<CPropertyIterator*> live;
    return live;
}

void AppendIteration(const CPropertyIterator* iteration, std::vector<VXObjectBase*>* roots)
{
    // Each iteration is followed through its Inner() chain, so nested iterations add their object
    // and root too.
    for (; iteration != nullptr; iteration = iteration->Inner()) {
        if (iteration->Object() != nullptr)
            roots->push_back(iteration->Object());
        if (iteration->Root() != nullptr)
            roots->push_back(iteration->Root());
    }
}

}  // namespace

CPropertyIterator* ForIn_Begin(VXObjectBase* object)
{
    auto* iteration = new CPropertyIterator(object, 1);
    iteration->m_walkPrototypes = true;
    LiveIterations().push_back(iteration);
    return iteration;
}

bool ForIn_IsLive(const void* iteration)
{
    const auto& live = LiveIterations();
    return std::find(live.begin(), live.end(), iteration) != live.end();
}

void ForIn_End(void* iteration)
{
    auto& live = LiveIterations();
    auto at = std::find(live.begin(), live.end(), iteration);
    // Not in the list: already ended or never begun, so nothing is deleted.
    if (at == live.end())
        return;
    // The entry is erased before the delete, so a second ForIn_End on the same pointer finds
    // nothing and cannot free it twice.
    live.erase(at);
    delete static_cast<CPropertyIterator*>(iteration);
}

void ForIn_ReleaseValue(const RValue* value)
{
    if (Value_Kind(value) == VALUE_ITERATOR && value->ptr != nullptr)
        ForIn_End(value->ptr);
}

void ForIn_AppendLive(std::vector<VXObjectBase*>* roots)
{
    for (const CPropertyIterator* iteration : LiveIterations())
        AppendIteration(iteration, roots);
}

int ForIn_LiveCount() { return int(LiveIterations().size()); }

void ForIn_EndAll()
{
    auto& live = LiveIterations();
    for (CPropertyIterator* iteration : live)
        delete iteration;
    live.clear();
}
