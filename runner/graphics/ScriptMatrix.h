#pragma once
// Script arrays as the graphics built-ins hand them out and read them:
// one-row arrays of reals, and matrices as arrays whose first row holds
// exactly 16 numbers in the element order of Matrix4x4.

#include <cstdint>

struct RValue;
struct Matrix4x4;

// Releases what `result` held and makes it a new one-row array of `count`
// reals given as doubles after the count.
void Value_SetRealArray(RValue* result, int32_t count, ...);

// The same from floats.
void Value_SetFloatArray(RValue* result, const float* values, int32_t count);

// An array value with a holder.
bool Value_IsArrayValue(const RValue* value);

// Reads a matrix: false, leaving `out` untouched, unless the value is an
// array whose first row holds exactly 16 elements. Elements that are not
// numbers are converted as reals (which reports what cannot be converted).
bool Value_ReadMatrix(const RValue* value, Matrix4x4& out);
