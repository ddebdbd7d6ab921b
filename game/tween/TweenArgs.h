#pragma once
// Reading the arguments of the tween layer's scripts, and their result.
//
// A script reads only the positions its caller supplied: a missing
// argument reads as undefined, which converts to 0 (the library's callers
// always pass what the scripts read; the setters and eases are also called
// by hand from game code, which may pass fewer).

#include "runner/core/Value.h"

inline const RValue* TweenArg(int argc, RValue** args, int index)
{
    static const RValue undefined = [] {
        RValue value;
        value.kind = VALUE_UNDEFINED;
        return value;
    }();
    return index < argc && args != nullptr && args[index] != nullptr ? args[index] : &undefined;
}

inline double TweenArgReal(int argc, RValue** args, int index)
{
    const RValue* value = TweenArg(argc, args, index);
    return Value_Kind(value) == VALUE_UNDEFINED ? 0.0 : Value_ToReal(value);
}

inline int32_t TweenArgInt(int argc, RValue** args, int index)
{
    const RValue* value = TweenArg(argc, args, index);
    return Value_Kind(value) == VALUE_UNDEFINED ? 0 : Value_ToInt32(value);
}

inline RValue& TweenResultReal(RValue& result, double value)
{
    Value_Release(&result);
    result.kind = VALUE_NUMBER;
    result.val = value;
    return result;
}
