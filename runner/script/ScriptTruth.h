#pragma once
// The truth value of a script value and the identity test that property
// redefinition uses.

struct RValue;

// False for +0, -0, NaN, integer 0, the empty string, undefined, null and a
// false bool; true for every object. Any other kind is a run-time error,
// then false.
bool JS_ToBoolean(const RValue* value);
// Values of one kind that are the same: numbers as doubles (NaN differs
// from itself, +0 equals -0), strings byte for byte, objects by identity.
// Values of different kinds are never the same.
bool JS_SameValue(const RValue* a, const RValue* b);
