#pragma once
// The arguments a built-in call supplied, padded with undefined values up
// to the `N` that the built-in reads: compiled code passes its own count,
// so a built-in never reads past what the call gave.

#include <cstring>

#include "runner/core/Value.h"

template <int N>
struct BuiltinArgs {
    BuiltinArgs(int argc, const RValue* args)
    {
        for (int i = 0; i < N; ++i) {
            if (i < argc) {
                std::memcpy(static_cast<void*>(&values[i]), &args[i], sizeof(RValue));
            } else {
                values[i].v64 = 0;
                values[i].flags = 0;
                values[i].kind = VALUE_UNDEFINED;
            }
        }
    }
    RValue values[N];
};
