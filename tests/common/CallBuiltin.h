#pragma once
// Calls a registered built-in by name the way a script's call reaches it.

#include <gtest/gtest.h>

#include <vector>

#include "runner/core/BuiltinTable.h"
#include "runner/core/Error.h"
#include "runner/core/Value.h"

// Answers the result, which the caller releases; the arguments are
// released after the call, and a name that is not registered fails the test
// and answers undefined. `Error_Occurred` tells of this call alone.
inline RValue CallBuiltin(const char* name, std::vector<RValue> args)
{
    int32_t index = -1;
    EXPECT_TRUE(Function_Find(name, &index)) << name;
    RValue result;
    result.kind = VALUE_UNDEFINED;
    Error_Occurred = false;
    if (index >= 0)
        Function_Table[index].function(result, nullptr, nullptr, int(args.size()), args.data());
    for (RValue& arg : args)
        Value_Release(&arg);
    return result;
}

// The number a call answers, or -999 when it answers anything else.
inline double BuiltinNumber(const char* name, std::vector<RValue> args)
{
    RValue result = CallBuiltin(name, std::move(args));
    const double value = Value_Kind(&result) == VALUE_NUMBER ? result.val : -999;
    Value_Release(&result);
    return value;
}

inline RValue NumberArg(double v)
{
    RValue r;
    r.kind = VALUE_NUMBER;
    r.flags = 0;
    r.val = v;
    return r;
}

inline RValue TextArg(const char* text)
{
    RValue v;
    v.kind = VALUE_UNDEFINED;
    Value_SetString(&v, text);
    return v;
}
