#pragma once
// Accessor properties are script objects (runner/script/, above the
// instances and the variable access that meet them): start-up gives their
// calls here once, and checks that it did. A read or write reaches them
// only when the slot holds an accessor.

#include <cstdint>

class CInstance;
class VXObjectBase;
struct RValue;

struct AccessorCalls {
    // A new instance's built-in variables become accessor properties (only
    // while script objects are on).
    void (*addBuiltins)(CInstance* instance);
    // The getter of the accessor object value found on `owner`: its result
    // replaces `*out`, which the caller has made unset; `arrayIndex` is the
    // element a built-in variable's native accessor reads.
    void (*get)(VXObjectBase* owner, RValue* out, const RValue* accessor, int32_t arrayIndex);
    // A write through it; false when no setter ran and the caller writes
    // the slot itself.
    bool (*set)(VXObjectBase* owner, const RValue* value, const RValue* accessor, int32_t arrayIndex);
};

inline AccessorCalls Accessor_Calls{};

inline void Accessor_SetCalls(const AccessorCalls& calls) { Accessor_Calls = calls; }

inline bool Accessor_CallsGiven()
{
    return Accessor_Calls.addBuiltins != nullptr && Accessor_Calls.get != nullptr && Accessor_Calls.set != nullptr;
}
