#pragma once
// Calls a registered built-in by name the way a script's call reaches it.

#include <gtest/gtest.h>

#include <vector>

#include "runner/core/BuiltinTable.h"
#include "runner/core/Value.h"

// Answers the result, which the caller releases; a name that is not
// registered fails the test and answers undefined.
inline RValue CallBuiltin(const char* name, std::vector<RValue> args)
{
    int32_t index = -1;
    EXPECT_TRUE(Function_Find(name, &index)) << name;
    RValue result;
    result.kind = VALUE_UNDEFINED;
    if (index >= 0)
        Function_Table[index].function(result, nullptr, nullptr, int(args.size()), args.data());
    return result;
}

inline RValue NumberArg(double v)
{
    RValue r;
    r.kind = VALUE_NUMBER;
    r.flags = 0;
    r.val = v;
    return r;
}
