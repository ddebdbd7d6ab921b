#pragma once
// Arguments a test hands to a call that releases them afterwards. A braced
// list's values are taken over as they stand: copying them (as a vector
// built from the list does) raises each string's count and leaves the
// list's own references behind, which the leak check reports once a string
// is large.

#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

#include "runner/core/Value.h"

struct CallArgs {
    CallArgs() = default;
    CallArgs(std::initializer_list<RValue> list) : values(list.size())
    {
        if (list.size() != 0)
            std::memcpy(static_cast<void*>(values.data()), list.begin(), list.size() * sizeof(RValue));
    }
    CallArgs(std::vector<RValue>&& owned) : values(std::move(owned)) {}
    // A copy of each value: the caller keeps its own.
    CallArgs(const std::vector<RValue>& shared) : values(shared) {}

    std::vector<RValue> values;
};
