#pragma once
// The script comparisons: == (`JS_AbstractEquals`), === (`JS_StrictEquals`)
// and the relational comparison behind <, >, <= and >=.
//
// Departures the runtime keeps: two int32 or two int64 values are never ==
// (not even a value with itself); === treats number, int32, int64 and bool
// as one group (true === 1); strings order by code point.

struct RValue;

// Status 0 with `result`'s payload 1.0 (equal) or 0.0; 1 a conversion
// failed (a TypeError is thrown); 2 an exception is pending.
int JS_AbstractEquals(RValue* result, const RValue* x, const RValue* y);
bool JS_StrictEquals(const RValue* x, const RValue* y);
// `result` becomes the number 1 (x < y), 0, or undefined when NaN took
// part. With `leftFirst` clear y is converted first (x > y is y < x).
int JS_RelationalCompare(RValue* result, const RValue* x, const RValue* y, bool leftFirst);
