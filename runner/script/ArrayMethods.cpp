#include "runner/script/ArrayMethods.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "runner/core/Arguments.h"
#include "runner/core/GCContext.h"
#include "runner/core/ScriptNumber.h"
#include "runner/core/ScriptRuntime.h"
#include "runner/core/Value.h"
#include "runner/object/ObjectBase.h"
#include "runner/script/ScriptArray.h"
#include "runner/script/ScriptCompare.h"
#include "runner/script/ScriptErrors.h"
#include "runner/script/ScriptFunction.h"
#include "runner/script/ScriptTruth.h"
#include "runner/script/TypeConversion.h"

namespace {

constexpr int kSortPending = -4;
constexpr int kSortUnconvertible = -5;

void SetArrayNumberResult(RValue* result, double number)
{
    Value_Release(result);
    result->kind = VALUE_NUMBER;
    result->val = number;
}

void SetMethodArrayResult(RValue* result, VXObjectBase* array)
{
    Value_Release(result);
    result->kind = VALUE_OBJECT;
    result->pObject = array;
    result->flags = 0;
}

void ThrowArrayMethodError(const char* format, const char* method)
{
    char message[160];
    std::snprintf(message, sizeof message, format, method);
    JS_ThrowTypeError(message);
}

// The element store of this, or null with a TypeError thrown: these methods
// read the store directly and have nothing to read on other objects.
VXObjectBase* ArrayStoreOfThis(VXObjectBase* self, const char* method)
{
    VXObjectBase* store = JS_IsArrayObject(self) ? JS_ElementStore(self) : nullptr;
    if (store == nullptr)
        ThrowArrayMethodError("Array.prototype.%s called on an object that is not an array", method);
    return store;
}

// A slot that the loop reaches: unset for a hole or a position the array
// no longer has.
const RValue* CurrentElementSlot(VXObjectBase* store, uint32_t index)
{
    static const RValue kHole;
    const RValue* slot = JS_ElementSlot(store, index);
    return slot != nullptr ? slot : &kHole;
}

bool IsElementHole(const RValue* value) { return Value_Kind(value) == VALUE_UNSET; }

bool RequireArrayCallback(int argc, RValue* args, const char* method)
{
    if (argc > 0 && JS_IsCallable(&args[0]))
        return true;
    ThrowArrayMethodError("Could not call comparison function from Array.prototype.%s", method);
    return false;
}

// The callback as a function object at the moment of the call, or null with
// a TypeError thrown.
CScriptRef* ArrayCallbackOf(RValue* args, const char* method)
{
    CScriptRef* function = JS_FunctionOf(&args[0]);
    if (function == nullptr)
        ThrowArrayMethodError("Type error occurred in function called by Array.prototype.%s", method);
    return function;
}

// The callback's arguments, built in place for every call.
struct CallbackArguments {
    RValue values[4];

    ~CallbackArguments()
    {
        for (RValue& value : values)
            Value_Release(&value);
    }
    void Set(int at, const RValue* value) { values[at] = *value; }
    void SetIndex(int at, uint32_t index)
    {
        Value_Release(&values[at]);
        values[at].kind = VALUE_NUMBER;
        values[at].val = double(index);
    }
    void SetArray(int at, VXObjectBase* array)
    {
        Value_Release(&values[at]);
        values[at].kind = VALUE_OBJECT;
        values[at].pObject = array;
    }
};

enum class ArrayIteration { kEvery, kSome, kForEach, kMap, kFilter };

// The common frame of every, some, forEach, map and filter.
void IterateArray(ArrayIteration iteration, const char* method, RValue* result, VXObjectBase* self, int argc,
             RValue* args)
{
    VXObjectBase* store = ArrayStoreOfThis(self, method);
    if (store == nullptr || !RequireArrayCallback(argc, args, method))
        return;
    const uint32_t length = uint32_t(store->m_slotCount);
    VXObjectBase* thisArg = argc > 1 && Value_Kind(&args[1]) == VALUE_OBJECT ? args[1].pObject : nullptr;
    VXObjectBase* made = nullptr;
    if (iteration == ArrayIteration::kMap || iteration == ArrayIteration::kFilter) {
        made = JS_NewArrayObject(0);
        SetMethodArrayResult(result, made);
    } else if (iteration == ArrayIteration::kEvery) {
        Value_SetBool(result, false);
    }
    // args[0] is callable (checked above) and stays the same function.
    CFunctionCaller caller(JS_FunctionOf(&args[0]));
    CallbackArguments call;
    call.SetArray(2, self);
    for (uint32_t k = 0; k < length; ++k) {
        const RValue* slot = CurrentElementSlot(store, k);
        if (IsElementHole(slot)) {
            if (iteration == ArrayIteration::kMap)
                JS_ElementStorePut(JS_ElementStore(made), k, slot);
            continue;
        }
        if (ArrayCallbackOf(args, method) == nullptr)
            return;
        call.Set(0, slot);
        call.SetIndex(1, k);
        RValue answer;
        if (caller.Call(thisArg, &answer, 3, call.values) == JS_CALL_THREW) {
            Value_Release(&answer);
            return;
        }
        const bool tested = iteration != ArrayIteration::kForEach && iteration != ArrayIteration::kMap;
        const bool truth = tested && JS_ToBoolean(&answer);
        switch (iteration) {
        case ArrayIteration::kEvery:
            if (!truth) {
                Value_Release(&answer);
                return;
            }
            break;
        case ArrayIteration::kSome:
            if (truth) {
                Value_Release(&answer);
                Value_SetBool(result, true);
                return;
            }
            break;
        case ArrayIteration::kMap:
            JS_ElementStorePut(JS_ElementStore(made), k, &answer);
            break;
        case ArrayIteration::kFilter:
            if (truth) {
                VXObjectBase* kept = JS_ElementStore(made);
                JS_ElementStorePut(kept, uint32_t(kept->m_slotCount), &call.values[0]);
            }
            break;
        case ArrayIteration::kForEach:
            break;
        }
        Value_Release(&answer);
    }
    if (iteration == ArrayIteration::kEvery)
        Value_SetBool(result, true);
    else if (iteration == ArrayIteration::kSome)
        Value_SetBool(result, false);
    else if (iteration == ArrayIteration::kForEach) {
        Value_Release(result);
        result->kind = VALUE_UNDEFINED;
    }
}

// reduce (step +1) and reduceRight (step -1).
void ReduceArray(bool fromTheEnd, const char* method, RValue* result, VXObjectBase* self, int argc, RValue* args)
{
    Value_Release(result);
    result->kind = VALUE_UNDEFINED;
    VXObjectBase* store = ArrayStoreOfThis(self, method);
    if (store == nullptr || !RequireArrayCallback(argc, args, method))
        return;
    const int64_t length = store->m_slotCount;
    const int64_t step = fromTheEnd ? -1 : 1;
    int64_t k = fromTheEnd ? length - 1 : 0;
    RValue accumulator;
    if (argc >= 2) {
        accumulator = args[1];
    } else {
        // Whatever the first slot holds, the unset value of an empty array
        // included: no TypeError for an empty array.
        if (k >= 0 && k < length)
            accumulator = *CurrentElementSlot(store, uint32_t(k));
        k += step;
    }
    CFunctionCaller caller(JS_FunctionOf(&args[0]));
    CallbackArguments call;
    call.SetArray(3, self);
    for (; k >= 0 && k < length; k += step) {
        const RValue* slot = CurrentElementSlot(store, uint32_t(k));
        if (IsElementHole(slot))
            continue;
        if (ArrayCallbackOf(args, method) == nullptr) {
            Value_Release(&accumulator);
            return;
        }
        call.Set(0, &accumulator);
        call.Set(1, slot);
        call.SetIndex(2, uint32_t(k));
        RValue answer;
        const int status = caller.Call(nullptr, &answer, 4, call.values);
        accumulator = answer;
        Value_Release(&answer);
        if (status == JS_CALL_THREW) {
            Value_Release(&accumulator);
            return;
        }
    }
    *result = accumulator;
    Value_Release(&accumulator);
}

// The number a comparefn answered, or false with the comparison's code.
bool SortComparisonNumber(const RValue* answer, double* number, int* code)
{
    switch (Value_Kind(answer)) {
    case VALUE_NUMBER:
    case VALUE_BOOL:
        *number = answer->val;
        return true;
    case VALUE_INT32:
        *number = double(answer->v32);
        return true;
    case VALUE_INT64:
        *number = double(answer->v64);
        return true;
    default: {
        RValue converted;
        const int status = F_JS_ToNumber(&converted, answer);
        *number = Value_Kind(&converted) == VALUE_NUMBER ? converted.val : 0.0;
        Value_Release(&converted);
        if (status == JS_CONVERT_DONE)
            return true;
        *code = status == JS_CONVERT_THREW ? kSortPending : kSortUnconvertible;
        return false;
    }
    }
}

int CompareSortTexts(const RValue* x, const RValue* y)
{
    const char* a = Value_GetCString(x);
    const char* b = Value_GetCString(y);
    const int order = std::string_view(a != nullptr ? a : "").compare(b != nullptr ? b : "");
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

// One element of the snapshot sort orders: the value, and for the default
// order its text, converted once.
struct SortEntry {
    RValue value;
    RValue text;         // holds the text `key` points into
    std::string_view key;
};

// What a comparefn's call comes to: -1, 0 or 1 by its answer, or the
// failure's code.
int SortAnswer(int status, RValue* answer)
{
    if (status == JS_CALL_THREW) {
        Value_Release(answer);
        return kSortPending;
    }
    double number = 0.0;
    int code = 0;
    const bool converted = SortComparisonNumber(answer, &number, &code);
    Value_Release(answer);
    if (!converted)
        return code;
    // Truncated toward zero: 0.5 and -0.5 count as equal; NaN as equal.
    return number <= -1.0 ? -1 : (number >= 1.0 ? 1 : 0);
}

// The comparison a sort applies to two entries: by the comparefn's caller,
// or without one by the entries' texts.
class SortOrder {
public:
    explicit SortOrder(CFunctionCaller* comparefn) : m_comparefn(comparefn) {}

    int operator()(const SortEntry& x, const SortEntry& y) const
    {
        if (m_comparefn != nullptr) {
            RValue pair[2] = {x.value, y.value};
            RValue answer;
            const int status = m_comparefn->Call(nullptr, &answer, 2, pair);
            Value_Release(&pair[0]);
            Value_Release(&pair[1]);
            return SortAnswer(status, &answer);
        }
        if (Value_Kind(&x.value) == VALUE_UNDEFINED)
            return 1;
        if (Value_Kind(&y.value) == VALUE_UNDEFINED)
            return -1;
        const int order = x.key.compare(y.key);
        return order < 0 ? -1 : (order > 0 ? 1 : 0);
    }

private:
    CFunctionCaller* m_comparefn;
};

bool IsSortFailure(int code) { return code == kSortPending || code == kSortUnconvertible; }

// Entries trade places whole: no reference count changes hands.
void SwapEntries(SortEntry& a, SortEntry& b)
{
    unsigned char held[sizeof(SortEntry)];
    std::memcpy(held, static_cast<const void*>(&a), sizeof held);
    std::memcpy(static_cast<void*>(&a), static_cast<const void*>(&b), sizeof held);
    std::memcpy(static_cast<void*>(&b), held, sizeof held);
}

// Quicksort with the middle element as pivot and a three-way partition
// (each element is compared with the pivot once): runs of equal elements
// cost no more than distinct ones. The smaller part is sorted by recursion
// and the larger by the loop, so the depth stays below log2 of the count.
int SortEntries(std::vector<SortEntry>& v, int64_t first, int64_t last, const SortOrder& order)
{
    while (first < last) {
        SwapEntries(v[size_t(first)], v[size_t(first + (last - first) / 2)]);
        int64_t below = first;  // v[below] is the pivot
        int64_t at = first + 1;
        int64_t above = last;
        while (at <= above) {
            const int code = order(v[size_t(at)], v[size_t(below)]);
            if (IsSortFailure(code))
                return code;
            if (code < 0)
                SwapEntries(v[size_t(below++)], v[size_t(at++)]);
            else if (code > 0)
                SwapEntries(v[size_t(at)], v[size_t(above--)]);
            else
                ++at;
        }
        if (below - first < last - above) {
            const int code = SortEntries(v, first, below - 1, order);
            if (code != 0)
                return code;
            first = above + 1;
        } else {
            const int code = SortEntries(v, above + 1, last, order);
            if (code != 0)
                return code;
            last = below - 1;
        }
    }
    return 0;
}

// The snapshot's texts for the default order; false with the failure's code.
bool ConvertSortTexts(std::vector<SortEntry>& entries, int* code)
{
    for (SortEntry& entry : entries) {
        if (Value_Kind(&entry.value) == VALUE_UNDEFINED)
            continue;
        const int status = F_JS_ToString(&entry.text, &entry.value);
        if (status != 0) {
            *code = status == 2 ? kSortPending : kSortUnconvertible;
            return false;
        }
        const RefString* text = entry.text.pString;
        if (text != nullptr && text->text != nullptr)
            entry.key = std::string_view(text->text, size_t(text->length));
    }
    return true;
}

void ReleaseEntries(std::vector<SortEntry>& entries)
{
    for (SortEntry& entry : entries) {
        Value_Release(&entry.value);
        Value_Release(&entry.text);
    }
}

void SearchArray(bool backwards, RValue* result, VXObjectBase* self, int argc, RValue* args)
{
    SetArrayNumberResult(result, -1.0);
    VXObjectBase* store = ArrayStoreOfThis(self, backwards ? "lastIndexOf" : "indexOf");
    if (store == nullptr)
        return;
    const int64_t length = store->m_slotCount;
    if (length == 0)
        return;
    static const RValue kUndefined = [] {
        RValue value;
        value.kind = VALUE_UNDEFINED;
        return value;
    }();
    const RValue* sought = argc > 0 ? &args[0] : &kUndefined;
    if (!backwards) {
        const int64_t start = argc >= 2 ? int64_t(uint32_t(VXGI32(args, 1))) : 0;
        for (int64_t k = start; k < length; ++k) {
            if (JS_StrictEquals(sought, CurrentElementSlot(store, uint32_t(k)))) {
                SetArrayNumberResult(result, double(k));
                return;
            }
        }
        return;
    }
    int64_t start = argc >= 2 ? int64_t(VXGI32(args, 1)) : length - 1;
    if (start < 0)
        return;
    if (start >= length)
        start = length - 1;
    for (int64_t k = start; k >= 0; --k) {
        if (JS_StrictEquals(sought, CurrentElementSlot(store, uint32_t(k)))) {
            SetArrayNumberResult(result, double(k));
            return;
        }
    }
}

}  // namespace

void JS_Array_Every(RValue* result, VXObjectBase* self, VXObjectBase*, int argc, RValue* args)
{
    IterateArray(ArrayIteration::kEvery, "every", result, self, argc, args);
}

void JS_Array_Some(RValue* result, VXObjectBase* self, VXObjectBase*, int argc, RValue* args)
{
    IterateArray(ArrayIteration::kSome, "some", result, self, argc, args);
}

void JS_Array_ForEach(RValue* result, VXObjectBase* self, VXObjectBase*, int argc, RValue* args)
{
    IterateArray(ArrayIteration::kForEach, "forEach", result, self, argc, args);
}

void JS_Array_Map(RValue* result, VXObjectBase* self, VXObjectBase*, int argc, RValue* args)
{
    IterateArray(ArrayIteration::kMap, "map", result, self, argc, args);
}

void JS_Array_Filter(RValue* result, VXObjectBase* self, VXObjectBase*, int argc, RValue* args)
{
    IterateArray(ArrayIteration::kFilter, "filter", result, self, argc, args);
}

void JS_Array_Reduce(RValue* result, VXObjectBase* self, VXObjectBase*, int argc, RValue* args)
{
    ReduceArray(false, "reduce", result, self, argc, args);
}

void JS_Array_ReduceRight(RValue* result, VXObjectBase* self, VXObjectBase*, int argc, RValue* args)
{
    ReduceArray(true, "reduceRight", result, self, argc, args);
}

void JS_Array_IndexOf(RValue* result, VXObjectBase* self, VXObjectBase*, int argc, RValue* args)
{
    SearchArray(false, result, self, argc, args);
}

void JS_Array_LastIndexOf(RValue* result, VXObjectBase* self, VXObjectBase*, int argc, RValue* args)
{
    SearchArray(true, result, self, argc, args);
}

int JS_Array_CompareDefault(const RValue* x, const RValue* y)
{
    if (Value_Kind(x) == VALUE_UNDEFINED)
        return 1;
    if (Value_Kind(y) == VALUE_UNDEFINED)
        return -1;
    RValue textX;
    RValue textY;
    int status = F_JS_ToString(&textX, x);
    if (status == 0)
        status = F_JS_ToString(&textY, y);
    const int answer = status == 0   ? CompareSortTexts(&textX, &textY)
                       : status == 2 ? kSortPending
                                     : kSortUnconvertible;
    Value_Release(&textX);
    Value_Release(&textY);
    return answer;
}

int JS_Array_CompareUser(const RValue* comparefn, const RValue* x, const RValue* y)
{
    CScriptRef* function = JS_FunctionOf(comparefn);
    if (function == nullptr)
        return kSortUnconvertible;
    RValue pair[2] = {*x, *y};
    RValue answer;
    const int status = JS_CallFunctionObject(nullptr, &answer, function, 2, pair);
    Value_Release(&pair[0]);
    Value_Release(&pair[1]);
    return SortAnswer(status, &answer);
}

void JS_Array_Sort(RValue* result, VXObjectBase* self, VXObjectBase*, int argc, RValue* args)
{
    VXObjectBase* store = ArrayStoreOfThis(self, "sort");
    if (store == nullptr)
        return;
    if (argc > 0 && !JS_IsCallable(&args[0])) {
        JS_ThrowTypeError("Could not call comparison function from Array.prototype.sort");
        return;
    }
    // The snapshot holds every value for the whole sort: a comparator that
    // grows, shrinks or empties the array cannot pull storage from under it.
    const uint32_t length = uint32_t(store->m_slotCount);
    std::vector<SortEntry> entries(length);
    for (uint32_t k = 0; k < length; ++k)
        entries[k].value = *CurrentElementSlot(store, k);
    // The comparefn is callable (checked above) and stays the same function
    // for the whole sort.
    std::optional<CFunctionCaller> comparefn;
    if (argc > 0)
        comparefn.emplace(JS_FunctionOf(&args[0]));
    int code = 0;
    if (comparefn.has_value() || ConvertSortTexts(entries, &code))
        code = SortEntries(entries, 0, int64_t(length) - 1, SortOrder(comparefn ? &*comparefn : nullptr));
    if (code == 0) {
        // Back into the positions the array still has.
        GCContextScope owner(store);
        const uint32_t kept = uint32_t(store->m_slotCount) < length ? uint32_t(store->m_slotCount) : length;
        for (uint32_t k = 0; k < kept; ++k) {
            if (RValue* slot = JS_ElementSlot(store, k))
                *slot = entries[k].value;
        }
        SetMethodArrayResult(result, self);
    }
    ReleaseEntries(entries);
    if (code == kSortUnconvertible)
        JS_ThrowTypeError("Could not convert array entry to string in call to Array.prototype.sort.");
}

void JS_Array_Unshift(RValue* result, VXObjectBase* self, VXObjectBase*, int argc, RValue* args)
{
    VXObjectBase* store = ArrayStoreOfThis(self, "unshift");
    if (store == nullptr)
        return;
    const uint32_t length = uint32_t(store->m_slotCount);
    const uint64_t total = uint64_t(length) + uint64_t(argc > 0 ? argc : 0);
    if (total > JS_ARRAY_MAX_LENGTH) {
        JS_ThrowRangeError(JS_ARRAY_TOO_LONG);
        return;
    }
    SetArrayNumberResult(result, double(total));
    if (argc <= 0)
        return;
    // The arguments are copied first: the slot array is about to move.
    std::vector<RValue> items(args, args + argc);
    const uint32_t count = uint32_t(argc);
    RValue grown;
    grown.kind = VALUE_NUMBER;
    grown.val = double(total);
    RValue ignored;
    // Sized exactly: "length" past the capacity makes the new slots, which
    // the move below overwrites bitwise.
    JS_Array_SetLength(&ignored, self, nullptr, 1, &grown);
    // The existing slots move up as they are (holes stay holes; no count
    // changes), over the new slots, which hold nothing to release.
    RValue* slots = store->m_slots;
    std::memmove(static_cast<void*>(slots + count), static_cast<const void*>(slots), size_t(length) * sizeof(RValue));
    GCContextScope owner(store);
    for (uint32_t k = 0; k < count; ++k) {
        Value_SetUnset(&slots[k]);
        slots[k] = items[k];
        Value_Release(&items[k]);
    }
}
