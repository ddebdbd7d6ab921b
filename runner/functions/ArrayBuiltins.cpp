#include "runner/functions/ArrayBuiltins.h"

#include <algorithm>
#include <cstdint>

#include "runner/core/Arguments.h"
#include "runner/core/Error.h"
#include "runner/core/RefArray.h"
#include "runner/core/Value.h"
#include "runner/core/ValueOps.h"
#include "runner/functions/MathBuiltins.h"
#include "runner/core/BuiltinResult.h"

namespace {


// The whole kind word: an array carrying a data-structure mark in its top
// byte is not taken where a plain array is asked for.
bool IsArrayValue(const RValue& value) { return value.kind == VALUE_ARRAY; }

int32_t RowCountOf(const RValue& value) { return value.pArray != nullptr ? value.pArray->rowCount : 0; }

// An element position: the flat index and the row and column it stands for.
// Two-dimensional positions whose flat index a 32-bit index cannot hold keep
// the row and column they were given, for the report.
struct Position {
    int64_t flat;
    int32_t row;
    int32_t column;

    bool Addressable() const { return flat >= 0 && flat <= INT32_MAX; }
};

Position FromFlat(int32_t index) { return {index, index / ARRAY_ROW_STRIDE, index % ARRAY_ROW_STRIDE}; }

Position FromRowColumn(int32_t row, int32_t column)
{
    const int64_t flat = int64_t(row) * ARRAY_ROW_STRIDE + column;
    if (flat < INT32_MIN || flat > INT32_MAX)
        return {flat, row, column};
    return FromFlat(int32_t(flat));
}

// "<head> [row,column] out of range [row count,row length]", the row length
// -1 when the row does not exist.
void RaiseOutOfRange(const char* head, const RValue& arrayValue, const Position& at)
{
    const RefArray* array = arrayValue.pArray;
    const int32_t rowCount = array != nullptr ? array->rowCount : 0;
    const int32_t rowLength = at.row >= 0 && at.row < rowCount ? array->rows[at.row].length : -1;
    Error_Raise("%s [%d,%d] out of range [%d,%d]", head, at.row, at.column, rowCount, rowLength);
}

// Copies the element into `out`, or raises `head`'s out-of-range error and
// answers false.
bool CopyElement(RValue& out, const char* head, RValue& arrayValue, const Position& at)
{
    RValue* element = at.Addressable() ? Value_ArrayElementPtr(&arrayValue, int32_t(at.flat)) : nullptr;
    if (element == nullptr) {
        RaiseOutOfRange(head, arrayValue, at);
        return false;
    }
    out = *element;
    return true;
}

// Writes into the array's own storage, growing it; a negative position
// raises `head`'s out-of-range error instead.
bool WriteElement(const char* head, RValue& arrayValue, const Position& at, const RValue& value)
{
    if (!at.Addressable()) {
        RaiseOutOfRange(head, arrayValue, at);
        return false;
    }
    Value_ArraySetElement(&arrayValue, &value, int32_t(at.flat));
    return true;
}

// --- lengths ---------------------------------------------------------------

void F_ArrayLength1D(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    Builtin_SetNumber(result, 0.0);
    if (IsArrayValue(args[0]) && RowCountOf(args[0]) > 0)
        result.val = args[0].pArray->rows[0].length;
}

void F_ArrayHeight2D(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    Builtin_SetNumber(result, 0.0);
    if (argc == 1 && IsArrayValue(args[0]))
        result.val = RowCountOf(args[0]);
}

void F_ArrayLength2D(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    Builtin_SetNumber(result, 0.0);
    if (argc < 2 || !IsArrayValue(args[0]))
        return;
    const int32_t row = VXGI32(args, 1);
    if (row >= 0 && row < RowCountOf(args[0]))
        result.val = args[0].pArray->rows[row].length;
}

// --- reads -----------------------------------------------------------------

void F_ArrayGet(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    Builtin_SetNumber(result, 0.0);
    if (argc != 2) {
        Error_Raise("array_get :: takes 2 arguments");
        return;
    }
    if (!IsArrayValue(args[0])) {
        Error_Raise("array_get :: argument 0 is not an array");
        return;
    }
    if (args[0].pArray == nullptr) {
        Error_Raise("array_get :: takes 2 arguments");
        return;
    }
    CopyElement(result, "array_get :: Index", args[0], FromFlat(VXGI32(args, 1)));
}

void F_ArrayGet2D(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    Builtin_SetNumber(result, 0.0);
    if (argc != 3) {
        Error_Raise("array_get_2D :: takes 3 arguments");
        return;
    }
    if (!IsArrayValue(args[0])) {
        Error_Raise("array_get_2D :: argument 0 is not an array");
        return;
    }
    if (args[0].pArray == nullptr) {
        Error_Raise("array_get_2D :: takes 3 arguments");
        return;
    }
    const int32_t row = VXGI32(args, 1);
    const int32_t column = VXGI32(args, 2);
    CopyElement(result, "array_get_2d :: variable Index", args[0], FromRowColumn(row, column));
}

// --- writes ----------------------------------------------------------------

enum class SetAnswer {
    None,     // the result stays undefined
    Written,  // a copy of the value written
    Old,      // the element before the write; a missing one stops the write
};

// One of the six writing forms: its checks, its messages and its answer.
struct SetForm {
    bool twoD;
    SetAnswer answer;
    // The count must be exact (else: at least the count, for the 1-D
    // old-value form, which would otherwise read past its arguments).
    bool exactCount;
    // An array value without storage is refused with the count message;
    // otherwise it has no elements and the old-value read fails.
    bool storageRequired;
    const char* countMessage;
    const char* kindMessage;
    const char* rangeHead;
};

constexpr SetForm kArraySet = {false, SetAnswer::None, true, true, "array_set :: takes 3 arguments",
                               "array_set :: argument 0 is not an array", "array_set :: variable Index"};
constexpr SetForm kArraySetPre = {false, SetAnswer::Written, true, true, "array_set :: takes 3 arguments",
                                  "array_set :: argument 0 is not an array", "array_set_pre :: variable Index"};
constexpr SetForm kArraySetPost = {false, SetAnswer::Old, false, false, "array_set_post :: takes 3 arguments",
                                   "trying to index a variable which is not an array",
                                   "array_set_post :: variable Index"};
constexpr SetForm kArraySet2D = {true, SetAnswer::None, true, true, "array_set_2d :: takes 4 arguments",
                                 "array_set_2d :: argument 0 is not an array", "array_set_2d :: variable Index"};
constexpr SetForm kArraySet2DPre = {true, SetAnswer::Written, true, true, "array_set_2d :: takes 4 arguments",
                                    "array_set_2d :: argument 0 is not an array",
                                    "array_set_2d_pre :: variable Index"};
constexpr SetForm kArraySet2DPost = {true, SetAnswer::Old, true, false, "array_set_2d :: takes 4 arguments",
                                     "array_set_2d :: argument 0 is not an array",
                                     "array_set_2d_post :: variable Index"};

bool CheckSetArguments(const SetForm& form, int argc, const RValue* args)
{
    const int wanted = form.twoD ? 4 : 3;
    if (form.exactCount ? argc != wanted : argc < wanted) {
        Error_Raise("%s", form.countMessage);
        return false;
    }
    if (!IsArrayValue(args[0])) {
        Error_Raise("%s", form.kindMessage);
        return false;
    }
    if (form.storageRequired && args[0].pArray == nullptr) {
        Error_Raise("%s", form.countMessage);
        return false;
    }
    return true;
}

void SetElement(const SetForm& form, RValue& result, int argc, RValue* args)
{
    if (form.answer != SetAnswer::None)
        Builtin_SetNumber(result, 0.0);
    if (!CheckSetArguments(form, argc, args))
        return;
    const int32_t first = VXGI32(args, 1);
    const Position at = form.twoD ? FromRowColumn(first, VXGI32(args, 2)) : FromFlat(first);
    const RValue& value = args[form.twoD ? 3 : 2];
    if (form.answer == SetAnswer::Old && !CopyElement(result, form.rangeHead, args[0], at))
        return;
    if (!WriteElement(form.rangeHead, args[0], at, value))
        return;
    if (form.answer == SetAnswer::Written)
        CopyElement(result, form.rangeHead, args[0], at);
}

template <const SetForm& Form>
void SetBuiltin(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    SetElement(Form, result, argc, args);
}

// --- comparison, creation, copying ---------------------------------------

// Rows counted first, then each row's length, then its elements in order;
// mixed kinds compare unequal without an error.
bool ArraysEqual(const RefArray* a, const RefArray* b)
{
    const int32_t rows = a != nullptr ? a->rowCount : 0;
    if (rows != (b != nullptr ? b->rowCount : 0))
        return false;
    for (int32_t r = 0; r < rows; ++r) {
        const RefArrayRow& left = a->rows[r];
        const RefArrayRow& right = b->rows[r];
        if (left.length != right.length)
            return false;
        for (int32_t c = 0; c < left.length; ++c) {
            if (Value_Compare(&left.items[c], &right.items[c], MathEpsilon, false) != 0)
                return false;
        }
    }
    return true;
}

void F_ArrayEquals(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    Value_SetBool(&result, false);
    if (argc != 2) {
        Error_Raise("array_equals :: takes 2 arguments");
        return;
    }
    if (Value_Kind(&args[0]) != VALUE_ARRAY || Value_Kind(&args[1]) != VALUE_ARRAY) {
        Error_Raise(args[0].kind == VALUE_ARRAY ? "array_equals :: argument 1 is not an array"
                                                : "array_equals :: argument 0 is not an array");
        return;
    }
    Value_SetBool(&result, ArraysEqual(args[0].pArray, args[1].pArray));
}

// `size` zeros: every row is made full length by writing its last element,
// the last row first so that the row table grows once.
void FillWithZeros(RValue& arrayValue, int32_t size)
{
    RValue zero;
    Builtin_SetNumber(zero, 0.0);
    const int32_t lastRow = (size - 1) / ARRAY_ROW_STRIDE;
    Value_ArraySetElement(&arrayValue, &zero, size - 1);
    for (int32_t row = lastRow - 1; row >= 0; --row)
        Value_ArraySetElement(&arrayValue, &zero, row * ARRAY_ROW_STRIDE + ARRAY_ROW_STRIDE - 1);
}

// The size asked for, before the 32-bit conversion: a real or 64-bit size
// past the cap is refused even where that conversion would wrap it to a
// small one.
double RequestedSize(const RValue& argument, int32_t converted)
{
    switch (Value_Kind(&argument)) {
    case VALUE_NUMBER:
        return argument.val;
    case VALUE_INT64:
        return double(argument.v64);
    default:
        return converted;
    }
}

// A new array owned by the result. With a value every element is a copy of
// it, written from the last index down so that the storage grows once. A
// size past the cap is a run-time error before anything is allocated.
void F_ArrayCreate(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    const int32_t size = argc > 0 ? VXGI32(args, 0) : 0;
    Value_Release(&result);
    result.kind = VALUE_ARRAY;
    result.pArray = RefArray_Create(&result);
    if (argc > 0 && RequestedSize(args[0], size) > double(ARRAY_MAX_ELEMENTS)) {
        Error_Raise("array_create :: size %.0f is more than the largest array of %d elements",
                    RequestedSize(args[0], size), ARRAY_MAX_ELEMENTS);
        return;
    }
    if (size <= 0)
        return;
    if (argc < 2) {
        FillWithZeros(result, size);
        return;
    }
    for (int32_t i = size - 1; i >= 0; --i)
        Value_ArraySetElement(&result, &args[1], i);
}

// The offsets k for which source element `sourceIndex + k` may exist: the
// flat indexes of an array of n rows all lie below n * 32000.
void SourceSpan(const RValue& source, int32_t sourceIndex, int32_t length, int64_t* begin, int64_t* end)
{
    const int64_t limit = int64_t(RowCountOf(source)) * ARRAY_ROW_STRIDE;
    *begin = std::max<int64_t>(0, -int64_t(sourceIndex));
    *end = std::min<int64_t>(length, limit - sourceIndex);
}

void CopyOne(RValue& destination, int64_t destinationIndex, RValue& source, int64_t sourceIndex)
{
    if (destinationIndex < 0 || destinationIndex > INT32_MAX)
        return;
    RValue* element = Value_ArrayElementPtr(&source, int32_t(sourceIndex));
    if (element != nullptr)
        Value_ArraySetElement(&destination, element, int32_t(destinationIndex));
}

// Copies from the highest offset down, so that a range moved to a higher
// index of the same array arrives intact; a move to a lower index of the
// same array goes from the lowest offset up for the same reason. Missing
// source elements are skipped; the destination grows to fit. A destination
// without storage takes nothing: a write there could reach no script value.
void F_ArrayCopy(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    if (argc != 5) {
        Error_Raise("array_copy :: takes 5 arguments");
        return;
    }
    RValue& destination = args[0];
    RValue& source = args[2];
    if (Value_Kind(&destination) != VALUE_ARRAY || Value_Kind(&source) != VALUE_ARRAY) {
        Error_Raise(destination.kind != VALUE_ARRAY ? "array_copy :: argument 0 is not an array"
                                                    : "array_copy :: argument 2 is not an array");
        return;
    }
    const int32_t destinationIndex = VXGI32(args, 1);
    const int32_t sourceIndex = VXGI32(args, 3);
    const int32_t length = VXGI32(args, 4);
    if (destination.pArray == nullptr)
        return;
    int64_t begin = 0;
    int64_t end = 0;
    SourceSpan(source, sourceIndex, length, &begin, &end);
    const bool upward = destination.pArray == source.pArray && destinationIndex < sourceIndex;
    for (int64_t n = begin; n < end; ++n) {
        const int64_t k = upward ? n : end - 1 - (n - begin);
        CopyOne(destination, destinationIndex + k, source, sourceIndex + k);
    }
}

constexpr BuiltinRegistration kArrayBuiltins[] = {
    {"array_length_1d", F_ArrayLength1D, 1},
    {"array_length_2d", F_ArrayLength2D, 2},
    {"array_height_2d", F_ArrayHeight2D, 1},
    {"array_get", F_ArrayGet, 2},
    {"array_set", SetBuiltin<kArraySet>, 3},
    {"array_set_pre", SetBuiltin<kArraySetPre>, 3},
    {"array_set_post", SetBuiltin<kArraySetPost>, 3},
    {"array_get_2D", F_ArrayGet2D, 2},
    {"array_set_2D", SetBuiltin<kArraySet2D>, 3},
    {"array_set_2D_pre", SetBuiltin<kArraySet2DPre>, 3},
    {"array_set_2D_post", SetBuiltin<kArraySet2DPost>, 3},
    {"array_equals", F_ArrayEquals, 2},
    {"array_create", F_ArrayCreate, -1},
    {"array_copy", F_ArrayCopy, 5},
};

}  // namespace

void ArrayBuiltins_Register() { Function_RegisterRecords(kArrayBuiltins); }

void Array_Get(RValue& out, RValue& arrayValue, int32_t index)
{
    Value_Release(&out);
    if (!IsArrayValue(arrayValue) || arrayValue.pArray == nullptr)
        return;
    Builtin_SetNumber(out, 0.0);
    CopyElement(out, "array_get :: Index", arrayValue, FromFlat(index));
}

void Array_Set(RValue& arrayValue, int32_t index, const RValue& value)
{
    if (!IsArrayValue(arrayValue)) {
        Error_Raise("%s", kArraySet.kindMessage);
        return;
    }
    if (arrayValue.pArray == nullptr) {
        Error_Raise("%s", kArraySet.countMessage);
        return;
    }
    WriteElement(kArraySet.rangeHead, arrayValue, FromFlat(index), value);
}
