#include "runner/core/RefArray.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "runner/core/Error.h"
#include "runner/core/MemoryManager.h"
#include "runner/core/Value.h"

ArrayReadErrorRecord ArrayReadError = {};

namespace {

struct ElementIndex {
    int32_t row;
    int32_t column;
};

ElementIndex SplitIndex(int32_t index)
{
    return {index / ARRAY_ROW_STRIDE, index % ARRAY_ROW_STRIDE};
}

bool HasArray(const RValue* value)
{
    return Value_Kind(value) == VALUE_ARRAY && value->pArray != nullptr;
}

// The element at (row, column) when both lie inside the array, else null.
RValue* ElementAt(RefArray* array, ElementIndex at)
{
    if (at.row < 0 || at.row >= array->rowCount)
        return nullptr;
    RefArrayRow& row = array->rows[at.row];
    if (at.column < 0 || at.column >= row.length)
        return nullptr;
    return &row.items[at.column];
}

void RecordFailedAccess(const RefArray* array, ElementIndex at)
{
    ArrayReadError.set = true;
    ArrayReadError.row = at.row;
    ArrayReadError.column = at.column;
    ArrayReadError.rowCount = array != nullptr ? array->rowCount : 0;
    ArrayReadError.rowLength = -1;
    if (array != nullptr && at.row >= 0 && at.row < array->rowCount)
        ArrayReadError.rowLength = array->rows[at.row].length;
}

// Grows a zero-filled block of `oldCount` records to `newCount`; the new
// records are all-zero bytes (for values: the number 0). Scripts fill arrays
// one store past the end at a time, so the block is grown with room to
// spare: a copy per store would make a fill quadratic.
template <typename T>
T* GrowZeroed(T* block, int32_t oldCount, int32_t newCount)
{
    T* grown = static_cast<T*>(
        MemoryManager_Grow(block, uint32_t(sizeof(T)) * uint32_t(newCount), __FILE__, __LINE__));
    if (grown == nullptr)
        return nullptr;
    std::memset(static_cast<void*>(grown + oldCount), 0, sizeof(T) * size_t(newCount - oldCount));
    return grown;
}

bool GrowRows(RefArray* array, int32_t rowCount)
{
    RefArrayRow* rows = GrowZeroed(array->rows, array->rowCount, rowCount);
    if (rows == nullptr)
        return false;
    array->rows = rows;
    array->rowCount = rowCount;
    return true;
}

// The row's block is asked for its room only when it grows past what the
// row knows of: a store one past the end is the common case of a fill.
bool GrowRow(RefArrayRow* row, int32_t length)
{
    if (length <= row->capacity) {
        std::memset(static_cast<void*>(row->items + row->length), 0, sizeof(RValue) * size_t(length - row->length));
        row->length = length;
        return true;
    }
    RValue* items = GrowZeroed(row->items, row->length, length);
    if (items == nullptr)
        return false;
    row->items = items;
    row->length = length;
    const uint32_t room = MemoryManager_Capacity(items) / uint32_t(sizeof(RValue));
    row->capacity = room >= uint32_t(length) ? int32_t(std::min<uint32_t>(room, INT32_MAX)) : 0;
    return true;
}

// A flat index past a full row is a one-dimensional array filled past the
// stride (a two-dimensional one has rows far shorter): its next row will
// most likely fill whole too, so it gets a whole row's room at once, fresh
// from the system, instead of growing by copies from one value up.
void ReserveWholeRow(RefArrayRow* row)
{
    auto* items = static_cast<RValue*>(
        MemoryManager_Alloc(uint32_t(sizeof(RValue)) * uint32_t(ARRAY_ROW_STRIDE), __FILE__, __LINE__, true));
    if (items == nullptr)
        return;
#ifdef MADV_POPULATE_WRITE
    // One call maps the row's pages, not a fault for each as the fill
    // reaches it; a kernel without the advice leaves them to the faults.
    const uintptr_t first = (reinterpret_cast<uintptr_t>(items) + 4095) & ~uintptr_t(4095);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(items + ARRAY_ROW_STRIDE)) & ~uintptr_t(4095);
    if (end > first)
        madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
#endif
    row->items = items;
    row->length = 0;
    row->capacity = ARRAY_ROW_STRIDE;
}

// Whether making (row, column) exist keeps the array within
// `ARRAY_MAX_ELEMENTS`. Rows grown through an index hold at most a stride
// each, so an array of few rows cannot pass the cap; only one of many rows
// (a sparse two-dimensional array) has its elements counted.
bool GrowthFits(const RefArray* array, ElementIndex at)
{
    const int64_t rows = at.row >= array->rowCount ? int64_t(at.row) + 1 : array->rowCount;
    if (rows * ARRAY_ROW_STRIDE <= ARRAY_MAX_ELEMENTS || at.column < 0)
        return true;
    const int64_t reach = int64_t(at.column) + 1;
    int64_t total = at.row >= array->rowCount ? reach : 0;
    for (int32_t r = 0; r < array->rowCount; ++r) {
        const int64_t length = array->rows[r].length;
        total += r == at.row ? std::max(length, reach) : length;
    }
    return total <= ARRAY_MAX_ELEMENTS;
}

// Makes (row, column) exist when both are not negative; a negative column
// still grows the row table. Growth past the cap is a run-time error and
// leaves the array as it was.
void GrowToReach(RefArray* array, ElementIndex at)
{
    if (!GrowthFits(array, at)) {
        Error_Raise("array index [%d,%d] would make the array hold more than %d elements", at.row, at.column,
                    ARRAY_MAX_ELEMENTS);
        return;
    }
    if (at.row >= array->rowCount && !GrowRows(array, at.row + 1))
        return;
    if (at.row < 0 || at.column < 0)
        return;
    RefArrayRow* row = &array->rows[at.row];
    if (row->items == nullptr && at.row > 0 && array->rows[at.row - 1].length == ARRAY_ROW_STRIDE)
        ReserveWholeRow(row);
    if (at.column >= row->length)
        GrowRow(row, at.column + 1);
}

void FreeContents(RefArray* array)
{
    for (int32_t r = 0; r < array->rowCount; ++r) {
        RefArrayRow& row = array->rows[r];
        for (int32_t c = 0; c < row.length; ++c) {
            RValue* element = &row.items[c];
            if (Value_NeedsRelease(element))
                Value_Free(element);
            element->v64 = 0;
            element->flags = 0;
            element->kind = VALUE_UNDEFINED;
        }
        MemoryManager_Free(row.items);
    }
    MemoryManager_Free(array->rows);
}

// Gives `value` a private copy of a shared array it does not own.
void CopyBeforeWrite(RValue* value)
{
    RefArray* array = value->pArray;
    if (array->owner != value && array->Count() != 1)
        value->pArray = RefArray_Copy(array, value);
}

}  // namespace

void* RefArray::operator new(std::size_t size)
{
    void* block = MemoryManager_Alloc(uint32_t(size), __FILE__, __LINE__, true);
    if (block == nullptr)
        MemoryManager_OutOfMemory(size);
    return block;
}

void RefArray::operator delete(void* p) { MemoryManager_Free(p); }

// Drops one reference that `holder` had; the last one frees the array and
// releases every element. Runs under the value lock.
bool RefArray_DropReference(RefArray* array, const RValue* holder)
{
    MemoryManager_Lock();
    int32_t before = array->DecRefRaw();
    if (array->owner == holder)
        array->owner = nullptr;
    bool last = before <= 1;
    if (last) {
        FreeContents(array);
        delete array;
    }
    MemoryManager_Unlock();
    return last;
}

RefArray* RefArray_Create(const RValue* owner)
{
    RefArray* array = new RefArray{};
    array->count = 1;
    array->owner = owner;
    return array;
}

RefArray* RefArray_Copy(RefArray* array, const RValue* newOwner)
{
    if (array == nullptr)
        return nullptr;
    RefArray* copy = RefArray_Create(newOwner);
    if (array->rowCount > 0 && GrowRows(copy, array->rowCount)) {
        for (int32_t r = 0; r < array->rowCount; ++r) {
            const RefArrayRow& source = array->rows[r];
            if (source.length == 0 || !GrowRow(&copy->rows[r], source.length))
                continue;
            for (int32_t c = 0; c < source.length; ++c)
                new (&copy->rows[r].items[c]) RValue(source.items[c]);
        }
    }
    // The writer's reference moves to the copy. A copy is normally made only
    // while others share the array, but a caller holding the last reference
    // must not leave it behind unreachable.
    RefArray_DropReference(array, newOwner);
    return copy;
}

RValue* RValue::operator[](int index)
{
    // Compiled code reads through the result without a test, so after an
    // error that returns it gets a harmless value, reset on every use.
    static RValue indexErrorValue;
    auto failed = []() {
        Value_Release(&indexErrorValue);
        return &indexErrorValue;
    };
    if (!HasArray(this)) {
        Error_Raise("trying to index variable that is not an array");
        return failed();
    }
    ElementIndex at = SplitIndex(index);
    RefArray* array = pArray;
    if (array->owner == nullptr)
        array->owner = this;
    if (at.row < 0 || at.row >= array->rowCount) {
        Error_Raise("first index out of bounds request %d maximum size is %d", at.row, array->rowCount);
        return failed();
    }
    RefArrayRow& row = array->rows[at.row];
    if (at.column < 0 || at.column >= row.length) {
        Error_Raise("second index out of bounds request %d,%d maximum size is %d", at.row, at.column,
                    row.length);
        return failed();
    }
    return &row.items[at.column];
}

bool Value_GetArrayElement(RValue* out, RValue* source, int32_t index)
{
    if (Value_Kind(source) != VALUE_ARRAY) {
        if (index != ARRAY_INDEX_NONE)
            Error_Raise("trying to index a variable which is not an array");
        *out = *source;
        return true;
    }
    if (index == ARRAY_INDEX_NONE) {
        if (source->pArray != nullptr && source->pArray->owner == nullptr)
            source->pArray->owner = source;
        *out = *source;
        return true;
    }
    ElementIndex at = SplitIndex(index);
    RefArray* array = source->pArray;
    if (array != nullptr) {
        if (array->owner == nullptr)
            array->owner = source;
        if (RValue* element = ElementAt(array, at)) {
            *out = *element;
            return true;
        }
    }
    RecordFailedAccess(array, at);
    // Whatever `out` held is released before it becomes 0; overwriting it
    // unreleased would leak the string or array it held.
    Value_Release(out);
    out->kind = VALUE_NUMBER;
    out->val = 0.0;
    return false;
}

RValue* Value_ArrayElementPtr(RValue* value, int32_t index)
{
    uint32_t kind = Value_Kind(value);
    if (kind == VALUE_UNSET) {
        Error_Raise("ARRAY argument is unset");
        return nullptr;
    }
    if (kind != VALUE_ARRAY || value->pArray == nullptr)
        return nullptr;
    return ElementAt(value->pArray, SplitIndex(index));
}

RValue* Value_ArraySlotForWrite(RValue* value, int32_t index)
{
    ElementIndex at = SplitIndex(index);
    if (!HasArray(value)) {
        Value_Release(value);
        value->kind = VALUE_ARRAY;
        value->pArray = RefArray_Create(value);
    } else {
        CopyBeforeWrite(value);
    }
    GrowToReach(value->pArray, at);
    return ElementAt(value->pArray, at);
}

void Value_AssignIndexed(RValue* target, const RValue* source, int32_t index)
{
    if (Value_Kind(target) != VALUE_ARRAY) {
        if (index == ARRAY_INDEX_NONE) {
            *target = *source;
            return;
        }
        Value_Release(target);
        target->kind = VALUE_ARRAY;
        target->pArray = nullptr;
    } else if (index == ARRAY_INDEX_NONE) {
        if (HasArray(source) && source->pArray->owner == nullptr)
            source->pArray->owner = source;
        *target = *source;
        return;
    }
    if (target->pArray == nullptr)
        target->pArray = RefArray_Create(target);
    else
        CopyBeforeWrite(target);
    if (target->pArray->owner == nullptr)
        target->pArray->owner = source;
    Value_ArraySetElement(target, source, index);
}

void Value_ArraySetElement(RValue* arrayValue, const RValue* source, int32_t index)
{
    ElementIndex at = SplitIndex(index);
    RefArray* array = arrayValue->pArray;
    // Hold the source first: it may be an element of this very array, which
    // growth moves and the overwrite releases.
    RValue held(*source);
    GrowToReach(array, at);
    RValue* element = ElementAt(array, at);
    if (element == nullptr) {
        Value_Release(&held);
        RecordFailedAccess(array, at);
        return;
    }
    if (Value_NeedsRelease(element))
        Value_Free(element);
    std::memcpy(static_cast<void*>(element), &held, sizeof held);
}
