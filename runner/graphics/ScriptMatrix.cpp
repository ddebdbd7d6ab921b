/*
 * Converts between script values and plain numbers for the graphics built-ins.
 * `Value_SetRealArray` and `Value_SetFloatArray` widen their input to doubles and share
 * `MakeArray`, which replaces whatever the result held with a fresh one-row array.
 * `Value_ReadMatrix` goes the other way: it checks the array's shape first, then narrows 16
 * elements to floats.
 */
#include "runner/graphics/ScriptMatrix.h"

#include "runner/core/Value.h"
#include "runner/graphics/Matrix.h"

#include <cstdarg>
#include <vector>

namespace {

// A plain number with its flags cleared, ready to store as an array element.
RValue Number(double x)
{
    RValue v;
    v.val = x;
    v.flags = 0;
    v.kind = VALUE_NUMBER;
    return v;
}

void MakeArray(RValue* result, const double* values, int32_t count)
{
    // The old contents are released before the fields are overwritten. A count of 0 leaves a new,
    // empty array.
    Value_Release(result);
    result->flags = 0;
    result->kind = VALUE_ARRAY;
    result->pArray = RefArray_Create(result);
    // The last element first, so the row is grown once.
    for (int32_t i = count - 1; i >= 0; --i) {
        RValue element = Number(values[i]);
        Value_ArraySetElement(result, &element, i);
    }
}

}  // namespace

void Value_SetRealArray(RValue* result, int32_t count, ...)
{
    // A negative count reads no arguments. Each argument after the count is read as a double, so
    // callers must pass double expressions.
    std::vector<double> values(count > 0 ? count : 0);
    va_list args;
    va_start(args, count);
    for (double& value : values)
        value = va_arg(args, double);
    va_end(args);
    MakeArray(result, values.data(), static_cast<int32_t>(values.size()));
}

void Value_SetFloatArray(RValue* result, const float* values, int32_t count)
{
    std::vector<double> wide(values, values + (count > 0 ? count : 0));
    MakeArray(result, wide.data(), static_cast<int32_t>(wide.size()));
}

bool Value_IsArrayValue(const RValue* value)
{
    return value != nullptr && Value_Kind(value) == VALUE_ARRAY && value->pArray != nullptr;
}

bool Value_ReadMatrix(const RValue* value, Matrix4x4& out)
{
    if (!Value_IsArrayValue(value))
        return false;
    const RefArray* array = value->pArray;
    if (array->rowCount < 1 || array->rows[0].length != 16)
        return false;
    Matrix4x4 read;
    for (int i = 0; i < 16; ++i) {
        const RValue& element = array->rows[0].items[i];
        // Non-numbers go through `Value_ToReal`; every element is narrowed to float.
        double x = Value_Kind(&element) == VALUE_NUMBER ? element.val : Value_ToReal(&element);
        read.m[i] = static_cast<float>(x);
    }
    // `out` is assigned in one step only after all 16 elements are read.
    out = read;
    return true;
}
