#pragma once
// Small writers of built-in results shared by the built-in groups.

#include <cstdint>

#include "runner/core/MemoryManager.h"
#include "runner/core/Value.h"

// Makes the result slot the number `x`, dropping whatever it held.
inline void Builtin_SetNumber(RValue& result, double x)
{
    Value_Release(&result);
    result.val = x;
    result.flags = 0;
    result.kind = VALUE_NUMBER;
}

// A zeroed memory-manager block for a text of `length` bytes and its
// terminator.
inline char* Builtin_NewText(uint64_t length)
{
    return static_cast<char*>(MemoryManager_Alloc(uint32_t(length + 1), __FILE__, __LINE__, true));
}
