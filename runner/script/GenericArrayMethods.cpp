/*
 * Implements Array.prototype join, toString, toLocaleString, concat, push, pop, shift, reverse,
 * slice and splice for any this object. Real arrays take direct paths through their element store
 * where one exists; other objects go through a "length" property and property reads, writes and
 * deletes under index names. Each method reads the length once with ReadGenericLength, which caps
 * it at JS_ARRAY_MAX_LENGTH, and most loops stop as soon as an exception is unwinding. Join and
 * toLocaleString share one loop and a stack of objects being joined, which turns a self-reference
 * into empty text and limits how deeply joins nest.
 */
#include "runner/script/GenericArrayMethods.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "runner/core/Arguments.h"
#include "runner/core/GCContext.h"
#include "runner/core/ScriptRuntime.h"
#include "runner/core/Value.h"
#include "runner/object/ObjectBase.h"
#include "runner/script/ExceptionDispatch.h"
#include "runner/script/ObjectConstructor.h"
#include "runner/script/ScriptArray.h"
#include "runner/script/ScriptErrors.h"
#include "runner/script/ScriptFunction.h"
#include "runner/script/ScriptObject.h"
#include "runner/script/TypeConversion.h"

namespace {

// Nested joins deeper than this are refused: each level costs machine
// stack through the conversions.
constexpr size_t kMaxArrayJoinDepth = 512;

// The objects whose join is running, innermost last: an array that holds
// itself joins as the empty text the second time.
std::vector<VXObjectBase*>& ArrayJoinsInProgress()
{
    // A function-local static shared by every join in the process.
    static std::vector<VXObjectBase*> objects;
    return objects;
}

// Pushes its object on construction and pops it on destruction, so every return from a join, the
// early ones included, removes exactly the entry it added; copying is deleted so no entry is
// popped twice.
class ArrayJoinGuard {
public:
    explicit ArrayJoinGuard(VXObjectBase* object) { ArrayJoinsInProgress().push_back(object); }
    ~ArrayJoinGuard() { ArrayJoinsInProgress().pop_back(); }
    ArrayJoinGuard(const ArrayJoinGuard&) = delete;
    ArrayJoinGuard& operator=(const ArrayJoinGuard&) = delete;
};

// False (nothing to do) for an object already being joined; false with a
// RangeError thrown when joins nest too deep.
bool MayJoinArray(VXObjectBase* object)
{
    // A linear scan over at most kMaxArrayJoinDepth entries.
    const std::vector<VXObjectBase*>& running = ArrayJoinsInProgress();
    for (VXObjectBase* at : running)
        if (at == object)
            return false;
    // Example: with 512 joins already running, the 513th throws instead of joining.
    if (running.size() >= kMaxArrayJoinDepth) {
        JS_ThrowRangeError("Array.join : arrays nested too deep");
        return false;
    }
    return true;
}

struct ArrayIndexName {
    // 32 characters hold any 64-bit index in decimal, which takes at most 20 digits.
    char text[32];
    explicit ArrayIndexName(uint64_t index)
    {
        std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(index));
    }
};

bool GenericPending() { return JS_ExceptionUnwinding(); }

// A null this throws a TypeError naming the method, such as "Array.prototype.join called on null
// or undefined".
bool RequireArrayThis(VXObjectBase* self, const char* method)
{
    if (self != nullptr)
        return true;
    char message[128];
    std::snprintf(message, sizeof message, "Array.prototype.%s called on null or undefined", method);
    JS_ThrowTypeError(message);
    return false;
}

// The object's "length" as an unsigned 32-bit number (undefined and a
// missing length are 0); false with an exception pending or a RangeError
// for a length beyond the array cap.
bool ReadGenericLength(VXObjectBase* self, uint32_t* length)
{
    *length = 0;
    // A real array skips the property lookup and uses its own array length.
    if (JS_IsArrayObject(self)) {
        *length = JS_ArrayLength(self);
        return true;
    }
    RValue value;
    JS_GetPropertyValue(self, &value, "length");
    if (GenericPending()) {
        Value_Release(&value);
        return false;
    }
    const uint32_t kind = Value_Kind(&value);
    if (kind != VALUE_UNSET && kind != VALUE_UNDEFINED) {
        RValue number;
        // Status 0 gives the number; status 1 throws a TypeError here; any other non-zero status
        // returns false without a new throw.
        const int status = F_JS_ToUint32(&number, &value);
        if (status == 0)
            *length = uint32_t(number.val);
        Value_Release(&number);
        if (status != 0) {
            Value_Release(&value);
            if (status == 1)
                JS_ThrowTypeError("NoMessage");
            return false;
        }
    }
    Value_Release(&value);
    // A length past the cap is refused with a RangeError even though it fits in 32 bits.
    if (*length > JS_ARRAY_MAX_LENGTH) {
        JS_ThrowRangeError(JS_ARRAY_TOO_LONG);
        return false;
    }
    return true;
}

void WriteGenericLength(VXObjectBase* self, double length)
{
    RValue value;
    value.kind = VALUE_NUMBER;
    value.val = length;
    JS_PutProperty(self, &value, "length", false);
}

// Element `index` into `out`: unset when missing.
void ReadGenericIndex(VXObjectBase* self, uint64_t index, RValue* out)
{
    if (JS_IsArrayObject(self)) {
        // The direct read is used only for a present slot; an unset slot or an index past the
        // store falls back to the read by index name.
        if (RValue* slot = JS_ElementSlot(JS_ElementStore(self), uint32_t(index))) {
            if (Value_Kind(slot) != VALUE_UNSET) {
                *out = *slot;
                return;
            }
        }
    }
    JS_GetPropertyValue(self, out, ArrayIndexName(index).text);
}

bool HasGenericIndex(VXObjectBase* self, uint64_t index)
{
    RValue found;
    // An element counts as present unless the read comes back unset, so an element holding
    // undefined is present.
    JS_GetProperty(self, &found, ArrayIndexName(index).text);
    const bool present = Value_Kind(&found) != VALUE_UNSET;
    Value_Release(&found);
    return present;
}

void WriteGenericIndex(VXObjectBase* self, uint64_t index, const RValue* value)
{
    JS_PutProperty(self, value, ArrayIndexName(index).text, false);
}

void DeleteGenericIndex(VXObjectBase* self, uint64_t index)
{
    RValue ignored;
    // The result of the delete is not used.
    JS_DefaultDeleteProperty(self, &ignored, ArrayIndexName(index).text, true);
    Value_Release(&ignored);
}

// Moves element `from` to `to`, or deletes `to` when `from` is missing.
void MoveGenericIndex(VXObjectBase* self, uint64_t from, uint64_t to)
{
    // Holes move as holes: moving a missing element 5 to 4 deletes 4 rather than writing undefined
    // there.
    if (HasGenericIndex(self, from)) {
        RValue value;
        ReadGenericIndex(self, from, &value);
        WriteGenericIndex(self, to, &value);
        Value_Release(&value);
    } else {
        DeleteGenericIndex(self, to);
    }
}

// Appends a copy of a value to the array made for a result.
void AppendToResultArray(VXObjectBase* made, uint64_t index, const RValue* value)
{
    VXObjectBase* store = JS_ElementStore(made);
    // The flags are set only when the put succeeded.
    if (JS_ElementStorePut(store, uint32_t(index), value))
        JS_ElementSlot(store, uint32_t(index))->flags = PROPERTY_ALL;
}

VXObjectBase* NewGenericResultArray(RValue* result)
{
    // The result is replaced by the new array before it is filled, so elements appended later
    // appear in the result.
    VXObjectBase* made = JS_NewArrayObject(0);
    Value_Release(result);
    result->kind = VALUE_OBJECT;
    result->pObject = made;
    result->flags = 0;
    return made;
}

// An integer argument made relative to `length` as slice and splice read
// it: negative counts from the end; the result lies in 0 .. length.
uint32_t RelativeArrayIndex(int argc, RValue* args, int at, double absent, uint32_t length)
{
    // Examples with length 10: -3 gives 7, -20 gives 0, 15 gives 10, and an absent or undefined
    // argument uses `absent`.
    double position = absent;
    if (at < argc && Value_Kind(&args[at]) != VALUE_UNDEFINED)
        position = F_JS_ToInteger(&args[at]);
    if (position < 0.0)
        position = std::fmax(double(length) + position, 0.0);
    return uint32_t(std::fmin(position, double(length)));
}

void SetJoinedText(RValue* result, const std::string& text) { Value_SetString(result, text.c_str()); }

// Status 1 throws a TypeError here; any non-zero status returns false and appends nothing.
bool AppendJoinedElement(const RValue* value, std::string* text)
{
    RValue converted;
    const int status = F_JS_ToString(&converted, value);
    if (status == 0) {
        const char* chars = Value_GetCString(&converted);
        *text += chars != nullptr ? chars : "";
    }
    Value_Release(&converted);
    if (status == 1)
        JS_ThrowTypeError("Array.join : toString on element caused exception");
    return status == 0;
}

// Wraps the element as an object, calls its toLocaleString and appends the text of the answer. A
// wrap that gives no object, or a toLocaleString that is not callable, appends nothing but still
// counts as done.
bool AppendLocaleElement(const RValue* value, std::string* text)
{
    RValue object;
    const int status = F_JS_ToObject(&object, value);
    if (status != 0) {
        Value_Release(&object);
        if (status == 1)
            JS_ThrowTypeError("Array.toLocaleString : toString on element caused exception");
        return false;
    }
    if (Value_Kind(&object) != VALUE_OBJECT || object.pObject == nullptr) {
        Value_Release(&object);
        return true;
    }
    RValue method;
    JS_GetPropertyValue(object.pObject, &method, "toLocaleString");
    // A throwing getter leaves done false and skips the call.
    bool done = !GenericPending();
    if (CScriptRef* function = done ? JS_FunctionOf(&method) : nullptr) {
        RValue answer;
        done = JS_CallFunctionObject(object.pObject, &answer, function, 0, nullptr) != JS_CALL_THREW;
        if (done) {
            RValue converted;
            done = F_JS_ToString(&converted, &answer) == 0;
            const char* chars = Value_GetCString(&converted);
            *text += chars != nullptr ? chars : "";
            Value_Release(&converted);
        }
        Value_Release(&answer);
    }
    Value_Release(&method);
    Value_Release(&object);
    return done;
}

// The join loop shared by join and toLocaleString (`locale`); answers false
// with an exception pending.
bool JoinArrayElements(VXObjectBase* self, const std::string& separator, std::string* text, bool locale)
{
    uint32_t length = 0;
    if (!ReadGenericLength(self, &length))
        return false;
    // skip carries a hole over to the next element. Example: [1, hole, 3] joins as "1,3": the
    // separator before the hole is written, and the one after it is not.
    bool skip = false;
    for (uint32_t k = 0; k < length; ++k) {
        if (k > 0 && !skip)
            *text += separator;
        skip = false;
        RValue value;
        ReadGenericIndex(self, k, &value);
        if (GenericPending()) {
            Value_Release(&value);
            return false;
        }
        const uint32_t kind = Value_Kind(&value);
        if (kind == VALUE_UNSET) {
            skip = true;  // a hole leaves out the separator after it
        } else if (kind != VALUE_UNDEFINED && kind != VALUE_NULL) {
            const bool appended = locale ? AppendLocaleElement(&value, text) : AppendJoinedElement(&value, text);
            if (!appended) {
                Value_Release(&value);
                return false;
            }
        }
        Value_Release(&value);
    }
    return true;
}

}  // namespace

void JS_Array_Join(RValue* result, VXObjectBase* self, VXObjectBase*, int argc, RValue* args)
{
    if (!RequireArrayThis(self, "join"))
        return;
    // The default separator is a comma; any given argument, undefined included, is converted to
    // text.
    std::string separator = ",";
    if (argc > 0) {
        RValue converted;
        const int status = F_JS_ToString(&converted, &args[0]);
        const char* chars = status == 0 ? Value_GetCString(&converted) : nullptr;
        separator = chars != nullptr ? chars : "";
        Value_Release(&converted);
        if (status != 0) {
            if (status == 1)
                JS_ThrowTypeError("Array.join : toString on seperator caused exception");
            return;
        }
    }
    std::string text;
    // When MayJoinArray answers false, nothing is joined and the empty text becomes the result;
    // this is how an array that holds itself joins as "" the second time.
    if (MayJoinArray(self)) {
        ArrayJoinGuard guard(self);
        if (!JoinArrayElements(self, separator, &text, false))
            return;
    }
    SetJoinedText(result, text);
}

void JS_Array_ToString(RValue* result, VXObjectBase* self, VXObjectBase*, int, RValue*)
{
    if (!RequireArrayThis(self, "toString"))
        return;
    RValue join;
    JS_GetPropertyValue(self, &join, "join");
    // join is looked up on the object each time. When it is not callable,
    // Object.prototype.toString answers instead, unless reading join threw.
    if (CScriptRef* function = JS_FunctionOf(&join))
        JS_CallFunctionObject(self, result, function, 0, nullptr);
    else if (!GenericPending())
        JS_ObjectProto_ToString(result, self, self, 0, nullptr);
    Value_Release(&join);
}

void JS_Array_ToLocaleString(RValue* result, VXObjectBase* self, VXObjectBase*, int, RValue*)
{
    if (!RequireArrayThis(self, "toLocaleString"))
        return;
    std::string text;
    if (MayJoinArray(self)) {
        ArrayJoinGuard guard(self);
        if (!JoinArrayElements(self, ",", &text, true))
            return;
    }
    SetJoinedText(result, text);
}

void JS_Array_Concat(RValue* result, VXObjectBase* self, VXObjectBase*, int argc, RValue* args)
{
    if (!RequireArrayThis(self, "concat"))
        return;
    VXObjectBase* made = NewGenericResultArray(result);
    uint64_t next = 0;
    // Index -1 stands for the this object, so its elements come first.
    for (int i = -1; i < argc; ++i) {
        RValue item;
        if (i < 0) {
            item.kind = VALUE_OBJECT;
            item.pObject = self;
        } else {
            item = args[i];
        }
        const bool isArray = Value_Kind(&item) == VALUE_OBJECT && JS_IsArrayObject(item.pObject);
        if (isArray) {
            // Holes vanish: only present elements are appended.
            VXObjectBase* store = JS_ElementStore(item.pObject);
            const uint32_t length = JS_ArrayLength(item.pObject);
            for (uint32_t k = 0; k < length; ++k) {
                const RValue* slot = JS_ElementSlot(store, k);
                if (slot == nullptr || Value_Kind(slot) == VALUE_UNSET)
                    continue;
                // A failed store ends concat with the elements appended so far left in the result.
                if (!JS_ElementStorePut(JS_ElementStore(made), uint32_t(next++), slot)) {
                    Value_Release(&item);
                    return;
                }
            }
        } else {
            // Anything else joins as its text.
            RValue text;
            const int status = F_JS_ToString(&text, &item);
            // next advances only when the conversion succeeded.
            const bool stored = status == 0 && JS_ElementStorePut(JS_ElementStore(made), uint32_t(next++), &text);
            Value_Release(&text);
            if (status == 1)
                JS_ThrowTypeError("Array.concat : toString on element caused exception");
            if (!stored) {
                Value_Release(&item);
                return;
            }
        }
        Value_Release(&item);
    }
}

void JS_Array_Push(RValue* result, VXObjectBase* self, VXObjectBase*, int argc, RValue* args)
{
    if (!RequireArrayThis(self, "push"))
        return;
    // A real array with a single argument uses JS_ArrayPush; if that fails, the result is left
    // untouched.
    if (JS_IsArrayObject(self) && argc == 1) {
        if (JS_ArrayPush(self, &args[0])) {
            Value_Release(result);
            result->kind = VALUE_NUMBER;
            result->val = double(JS_ArrayLength(self));
        }
        return;
    }
    uint32_t length = 0;
    if (!ReadGenericLength(self, &length))
        return;
    // The sum is taken in 64 bits, so adding argc to a length near the 32-bit limit cannot wrap
    // around below the cap.
    const uint64_t total = uint64_t(length) + uint64_t(argc > 0 ? argc : 0);
    if (total > JS_ARRAY_MAX_LENGTH) {
        JS_ThrowRangeError(JS_ARRAY_TOO_LONG);
        return;
    }
    for (int i = 0; i < argc; ++i) {
        WriteGenericIndex(self, uint64_t(length) + uint64_t(i), &args[i]);
        if (GenericPending())
            return;
    }
    Value_Release(result);
    result->kind = VALUE_NUMBER;
    result->val = double(total);
    // The length is written after all the elements, and only when no write threw.
    WriteGenericLength(self, double(total));
}

void JS_Array_Pop(RValue* result, VXObjectBase* self, VXObjectBase*, int, RValue*)
{
    if (!RequireArrayThis(self, "pop"))
        return;
    uint32_t length = 0;
    if (!ReadGenericLength(self, &length))
        return;
    Value_Release(result);
    result->kind = VALUE_UNDEFINED;
    // An empty object still gets its length written: an object without a length gains length 0.
    if (length == 0) {
        WriteGenericLength(self, 0.0);
        return;
    }
    const uint32_t last = length - 1;
    // The last element is read into the result before it is removed.
    ReadGenericIndex(self, last, result);
    if (JS_IsArrayObject(self)) {
        // The direct path keeps the store's room for the next push.
        VXObjectBase* store = JS_ElementStore(self);
        if (RValue* slot = JS_ElementSlot(store, last)) {
            Value_Release(slot);
            Value_SetUnset(slot);
        }
        // The array path lowers the store's slot count to last and keeps the slot itself, so the
        // next push finds room.
        store->m_slotCount = int32_t(last);
        return;
    }
    DeleteGenericIndex(self, last);
    if (!GenericPending())
        WriteGenericLength(self, double(last));
}

void JS_Array_Shift(RValue* result, VXObjectBase* self, VXObjectBase*, int, RValue*)
{
    if (!RequireArrayThis(self, "shift"))
        return;
    uint32_t length = 0;
    if (!ReadGenericLength(self, &length))
        return;
    Value_Release(result);
    result->kind = VALUE_UNDEFINED;
    if (length == 0) {
        WriteGenericLength(self, 0.0);
        return;
    }
    ReadGenericIndex(self, 0, result);
    VXObjectBase* store = JS_IsArrayObject(self) ? JS_ElementStore(self) : nullptr;
    // The direct path needs the store's slot block; without one, shift falls back to the generic
    // moves.
    if (store != nullptr && store->m_slots != nullptr) {
        // The direct path: the elements move down as they are; a hole
        // moved reads as undefined, as a deleted element does.
        RValue* slots = store->m_slots;
        Value_Release(&slots[0]);
        // Slot 0 is released first, then the raw bytes of the remaining length − 1 slots shift
        // down one place. The last slot is then made unset without a release, because its content
        // now lives one slot lower.
        std::memmove(static_cast<void*>(slots), static_cast<const void*>(slots + 1),
                     size_t(length - 1) * sizeof(RValue));
        Value_SetUnset(&slots[length - 1]);
        // Holes that moved down become undefined, as the generic path's deletes would read.
        for (uint32_t k = 0; k + 1 < length; ++k)
            if (Value_Kind(&slots[k]) == VALUE_UNSET)
                slots[k].kind = VALUE_UNDEFINED;
        store->m_slotCount = int32_t(length - 1);
        return;
    }
    // Elements move in increasing order, so each one is read before it is overwritten; the old
    // last index is then deleted.
    for (uint32_t k = 1; k < length && !GenericPending(); ++k)
        MoveGenericIndex(self, k, k - 1);
    DeleteGenericIndex(self, length - 1);
    if (!GenericPending())
        WriteGenericLength(self, double(length - 1));
}

void JS_Array_Reverse(RValue* result, VXObjectBase* self, VXObjectBase*, int, RValue*)
{
    if (!RequireArrayThis(self, "reverse"))
        return;
    uint32_t length = 0;
    if (!ReadGenericLength(self, &length))
        return;
    // An odd length leaves the middle element in place: length 5 swaps the pairs (0, 4) and (1, 3)
    // and leaves 2.
    const uint32_t middle = length / 2;
    for (uint32_t lower = 0; lower < middle && !GenericPending(); ++lower) {
        const uint32_t upper = length - lower - 1;
        RValue lowerValue;
        RValue upperValue;
        ReadGenericIndex(self, lower, &lowerValue);
        ReadGenericIndex(self, upper, &upperValue);
        // Both present: swapped. One present: moved across and the other end deleted. Neither
        // present: nothing changes.
        const bool lowerPresent = HasGenericIndex(self, lower);
        const bool upperPresent = HasGenericIndex(self, upper);
        if (lowerPresent && upperPresent) {
            WriteGenericIndex(self, lower, &upperValue);
            WriteGenericIndex(self, upper, &lowerValue);
        } else if (lowerPresent) {
            WriteGenericIndex(self, upper, &lowerValue);
            DeleteGenericIndex(self, lower);
        } else if (upperPresent) {
            WriteGenericIndex(self, lower, &upperValue);
            DeleteGenericIndex(self, upper);
        }
        Value_Release(&lowerValue);
        Value_Release(&upperValue);
    }
    // reverse answers the this object itself.
    Value_Release(result);
    result->kind = VALUE_OBJECT;
    result->pObject = self;
    result->flags = 0;
}

void JS_Array_Slice(RValue* result, VXObjectBase* self, VXObjectBase*, int argc, RValue* args)
{
    if (!RequireArrayThis(self, "slice"))
        return;
    uint32_t length = 0;
    if (!ReadGenericLength(self, &length))
        return;
    // Example with length 5: slice(1, -1) gives start 1 and end 4, so elements 1 to 3 are copied.
    const uint32_t start = RelativeArrayIndex(argc, args, 0, 0.0, length);
    const uint32_t end = RelativeArrayIndex(argc, args, 1, double(length), length);
    VXObjectBase* made = NewGenericResultArray(result);
    uint64_t n = 0;
    // n advances for holes too, so a hole keeps its offset in the result instead of being closed
    // up.
    for (uint32_t k = start; k < end && !GenericPending(); ++k, ++n) {
        if (!HasGenericIndex(self, k))
            continue;
        RValue value;
        ReadGenericIndex(self, k, &value);
        AppendToResultArray(made, n, &value);
        Value_Release(&value);
    }
}

void JS_Array_Splice(RValue* result, VXObjectBase* self, VXObjectBase*, int argc, RValue* args)
{
    if (!RequireArrayThis(self, "splice"))
        return;
    uint32_t length = 0;
    if (!ReadGenericLength(self, &length))
        return;
    // A missing start or delete count reads as undefined, that is 0.
    const uint32_t start = RelativeArrayIndex(argc, args, 0, 0.0, length);
    // A missing delete count is 0; the count is clamped to 0 .. length − start. Example: length 5,
    // splice(3, 10) deletes 2.
    double wanted = argc > 1 ? F_JS_ToInteger(&args[1]) : 0.0;
    wanted = std::fmin(std::fmax(wanted, 0.0), double(length - start));
    const uint64_t deleted = uint64_t(wanted);
    const uint64_t inserted = argc > 2 ? uint64_t(argc - 2) : 0;
    // Example: length 5, start 1, 2 deleted and 3 inserted gives 6. deleted never exceeds length,
    // so the subtraction cannot go below 0.
    const uint64_t newLength = uint64_t(length) - deleted + inserted;
    if (newLength > JS_ARRAY_MAX_LENGTH) {
        JS_ThrowRangeError(JS_ARRAY_TOO_LONG);
        return;
    }
    VXObjectBase* made = NewGenericResultArray(result);
    // The deleted elements are copied out before any element moves; holes stay holes at their
    // offsets.
    for (uint64_t k = 0; k < deleted && !GenericPending(); ++k) {
        if (!HasGenericIndex(self, start + k))
            continue;
        RValue value;
        ReadGenericIndex(self, start + k, &value);
        AppendToResultArray(made, k, &value);
        Value_Release(&value);
    }
    if (inserted < deleted) {
        // Shrinking: the tail moves down in increasing order, then the indices past the new length
        // are deleted from the top. Example: length 5, start 1, delete 3, insert 1 moves 4 to 2,
        // then deletes 4 and 3.
        for (uint64_t k = start; k < length - deleted && !GenericPending(); ++k)
            MoveGenericIndex(self, k + deleted, k + inserted);
        for (uint64_t k = length; k > length - deleted + inserted && !GenericPending(); --k)
            DeleteGenericIndex(self, k - 1);
    } else if (inserted > deleted) {
        // Growing: the tail moves up from the top down, so nothing is overwritten before it moves.
        // Example: length 5, start 1, delete 1, insert 3 moves 4 to 6, 3 to 5 and 2 to 4.
        for (uint64_t k = length - deleted; k > start && !GenericPending(); --k)
            MoveGenericIndex(self, k + deleted - 1, k + inserted - 1);
    }
    // The new items are written from start on, over the places left free by the moves.
    for (uint64_t i = 0; i < inserted && !GenericPending(); ++i)
        WriteGenericIndex(self, start + i, &args[2 + i]);
    // The length is written last, and only when no exception is unwinding.
    if (!GenericPending())
        WriteGenericLength(self, double(newLength));
}
