// Conversions, duplication, the unary instructions and the index check.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "runner/core/Error.h"
#include "runner/core/MemoryManager.h"
#include "runner/core/RefString.h"
#include "runner/core/ScriptNumber.h"
#include "runner/script/ScriptErrors.h"
#include "runner/script/ScriptPrototypes.h"
#include "runner/script/TypeConversion.h"
#include "runner/vm/VMDebug.h"
#include "runner/vm/VMFrame.h"
#include "runner/vm/VMHandlers.h"
#include "runner/vm/VMOperands.h"

namespace {

// The text is formatted into a 64-byte buffer, which snprintf truncates if needed, and is copied
// into a new RefString.
RefString* Printed(const char* format, double value)
{
    char text[64];
    snprintf(text, sizeof text, format, value);
    return RefString_New(text);
}

// A plain value with zero flags. Callers that need a wider payload, such as `v64`, set it
// afterwards.
RValue MakeValue(uint32_t kind, double number)
{
    RValue value;
    value.val = number;
    value.flags = 0;
    value.kind = kind;
    return value;
}

// The effective source type of a value, or 5 when it has none (reported).
uint32_t ReduceValue(VMFrame* frame, const RValue& value, uint32_t target, bool* unset)
{
    // A bool reads as the double type. Undefined and null are accepted only for a bool target.
    // Every refused kind is reported and left as the variable type, and a missing variable also
    // sets `*unset` so VM_Conv stops.
    Value_CheckBool(&value);
    switch (value.kind) {
    case VALUE_NUMBER:
    case VALUE_BOOL: return VM_TYPE_DOUBLE;
    case VALUE_STRING: return VM_TYPE_STRING;
    case VALUE_INT32: return VM_TYPE_INT;
    case VALUE_INT64: return VM_TYPE_LONG;
    case VALUE_UNDEFINED:
    case VALUE_NULL:
        if (target == VM_TYPE_BOOL)
            return VM_TYPE_BOOL;
        VM_Error(frame, "DoConv :1: illegal undefined/null use");
        return VM_TYPE_VARIABLE;
    case VALUE_ARRAY: VM_Error(frame, "DoConv :1: illegal array use"); return VM_TYPE_VARIABLE;
    case VALUE_PTR: VM_Error(frame, "DoConv :1: illegal pointer use"); return VM_TYPE_VARIABLE;
    case VALUE_UNSET:
        VM_Error(frame, "DoConv :1: Could not find variable");
        *unset = true;
        return VM_TYPE_VARIABLE;
    default: VM_Error(frame, "DoConv :1: Malformed variable"); return VM_TYPE_VARIABLE;
    }
}

// The source read into a scratch operand by its effective type.
struct Source {
    // Starts as the instruction's source type. For a variable it becomes the reduced type, and
    // WriteTyped dispatches on it.
    uint32_t type;
    double d = 0.0;
    float f = 0.0f;
    int32_t i = 0;
    int64_t l = 0;
    RefString* s = nullptr;  // holds a reference for the conversion
    RValue value;            // a type-5 source that kept type 5
};

// Dispatches on pair = target << 4 | source type, with types 0 double, 1 float, 2 int, 3 long, 4
// bool, 5 variable and 6 string. For example, int to double is 0x02 and stores double(src.i).
void WriteTyped(uint8_t* at, uint32_t target, const Source& src, VMFrame* frame)
{
    const uint32_t pair = target << 4 | src.type;
    // A null string or null text parses as the empty text.
    const char* text = src.s != nullptr && src.s->text != nullptr ? src.s->text : "";
    bool failed = false;
    switch (pair) {
    case 0x00: VM_Store<double>(at, src.d); return;
    case 0x33: VM_Store<int64_t>(at, src.l); return;
    case 0x11: VM_Store<float>(at, src.f); return;
    case 0x22: VM_Store<int32_t>(at, src.i); return;
    case 0x23: VM_Store<int32_t>(at, int32_t(src.l)); return;
    // A float becomes a double through std::trunc, so 2.7f stores 2.0.
    case 0x01: VM_Store<double>(at, std::trunc(double(src.f))); return;
    case 0x02: VM_Store<double>(at, double(src.i)); return;
    case 0x03: VM_Store<double>(at, double(src.l)); return;
    case 0x04: VM_Store<double>(at, src.i != 0 ? 1.0 : 0.0); return;
    case 0x14: VM_Store<float>(at, src.i != 0 ? 1.0f : 0.0f); return;
    case 0x10: VM_Store<float>(at, float(src.d)); return;
    case 0x12: VM_Store<float>(at, float(src.i)); return;
    case 0x13: VM_Store<float>(at, float(src.l)); return;
    case 0x20: VM_Store<int32_t>(at, VM_TruncInt(src.d)); return;
    case 0x21: VM_Store<int32_t>(at, VM_TruncInt(double(src.f))); return;
    case 0x24:
    case 0x44: VM_Store<int32_t>(at, src.i != 0 ? 1 : 0); return;
    case 0x30: VM_Store<int64_t>(at, VM_TruncLong(src.d)); return;
    case 0x31: VM_Store<int64_t>(at, VM_TruncLong(double(src.f))); return;
    case 0x32: VM_Store<int64_t>(at, int64_t(src.i)); return;
    case 0x34: VM_Store<int64_t>(at, src.i != 0 ? 1 : 0); return;
    // A double becomes bool 1 only above 0.5: 0.5 gives 0, 0.6 gives 1, and any negative value
    // gives 0.
    case 0x40: VM_Store<int32_t>(at, src.d > 0.5 ? 1 : 0); return;
    case 0x41: VM_Store<int32_t>(at, src.f > 0.5f ? 1 : 0); return;
    // Int and long become bool 1 only when positive, so -1 gives 0.
    case 0x42: VM_Store<int32_t>(at, src.i > 0 ? 1 : 0); return;
    case 0x43: VM_Store<int32_t>(at, src.l > 0 ? 1 : 0); return;
    case 0x50: VM_StoreValue(at, MakeValue(VALUE_NUMBER, src.d)); return;
    case 0x51: VM_StoreValue(at, MakeValue(VALUE_NUMBER, double(src.f))); return;
    case 0x52: VM_StoreValue(at, MakeValue(VALUE_NUMBER, double(src.i))); return;
    case 0x53: {
        RValue value = MakeValue(VALUE_INT64, 0.0);
        value.v64 = src.l;
        VM_StoreValue(at, value);
        return;
    }
    case 0x54: {
        RValue value;
        Value_SetBool(&value, src.i != 0);
        VM_StoreValue(at, value);
        return;
    }
    // The stored value takes its own reference because VM_Conv drops `src.s` after writing.
    case 0x56: {
        RValue value = MakeValue(VALUE_STRING, 0.0);
        value.pString = src.s;
        if (src.s != nullptr)
            src.s->IncRef();
        VM_StoreValue(at, value);
        return;
    }
    // %g keeps six significant digits. For example, 3.0 prints "3" and 1234567.0 prints
    // "1.23457e+06".
    case 0x60: {
        char buffer[64];
        snprintf(buffer, sizeof buffer, "%g", src.d);
        VM_Store<uint32_t>(at, VM_StringHandle(RefString_New(buffer)));
        return;
    }
    case 0x61: VM_Store<uint32_t>(at, VM_StringHandle(Printed("%g", double(src.f)))); return;
    case 0x62: {
        char buffer[32];
        snprintf(buffer, sizeof buffer, "%d", src.i);
        VM_Store<uint32_t>(at, VM_StringHandle(RefString_New(buffer)));
        return;
    }
    case 0x63: {
        char buffer[32];
        snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(src.l));
        VM_Store<uint32_t>(at, VM_StringHandle(RefString_New(buffer)));
        return;
    }
    case 0x64: VM_Store<uint32_t>(at, VM_StringHandle(RefString_New(src.i != 0 ? "true" : "false"))); return;
    // Reached only by a variable that stayed type 5 after its reduction was reported.
    // Value_AppendText writes into a 16-byte buffer and receives its start, cursor and capacity by
    // address so that it can grow them. The text is copied into a RefString before the buffer is
    // freed.
    case 0x65: {
        int32_t capacity = 16;
        char* start = static_cast<char*>(MemoryManager_Alloc(uint32_t(capacity), __FILE__, __LINE__, true));
        char* cursor = start;
        Value_AppendText(&cursor, &start, &capacity, &src.value);
        VM_Store<uint32_t>(at, VM_StringHandle(RefString_New(start)));
        MemoryManager_Free(start);
        return;
    }
    // The same holder is pushed back with an extra reference to balance the drop in VM_Conv.
    case 0x66:
        if (src.s != nullptr)
            src.s->IncRef();
        VM_Store<uint32_t>(at, VM_StringHandle(src.s));
        return;
    // Strings parse with raising on, so a bad text is raised inside the parser and `failed` is not
    // read.
    case 0x06: VM_Store<double>(at, VM_StringToReal(text, true, &failed)); return;
    case 0x16: VM_Store<float>(at, float(VM_StringToReal(text, true, &failed))); return;
    case 0x26: VM_Store<int32_t>(at, int32_t(VM_StringToInt64(text, true, &failed))); return;
    case 0x36: VM_Store<int64_t>(at, VM_StringToInt64(text, true, &failed)); return;
    // A string becomes a bool only through String_ParseBool, and a refused text is raised with the
    // text quoted.
    case 0x46: {
        bool value = false;
        if (!String_ParseBool(text, &value))
            Error_Raise("unable to convert string \"%s\" to bool", text);
        VM_Store<int32_t>(at, value ? 1 : 0);
        return;
    }
    // Reached after ReduceValue reported a kind it cannot reduce. The held value is converted by
    // the Value_To helpers.
    case 0x05: VM_Store<double>(at, Value_ToReal(&src.value)); return;
    case 0x15: VM_Store<float>(at, float(Value_ToReal(&src.value))); return;
    case 0x25: VM_Store<int32_t>(at, Value_ToInt32(&src.value)); return;
    case 0x35: VM_Store<int64_t>(at, Value_ToInt64(&src.value)); return;
    case 0x45: VM_Store<int32_t>(at, Value_ToBool(&src.value) ? 1 : 0); return;
    // Pairs with no case, such as a variable to a variable, are reported. The target slot is
    // zero-filled so its bytes stay defined.
    default:
        VM_Error(frame, "DoConv :: Execution Error");
        std::memset(at, 0, size_t(VM_StackSize(target)));
        return;
    }
}

uint8_t* ScriptConv(uint32_t word, uint8_t* sp, VMFrame* frame)
{
    const uint32_t type = VM_FirstType(word);
    // A missing variable leaves the operand on the stack and pushes nothing.
    RValue value = VM_ScriptValue(sp, type);
    if (value.kind == VALUE_UNSET) {
        if (JS_RuntimeReady())
            JS_ThrowReferenceError("could not find lhs variable on conv");
        else
            VM_Error(frame, "conv: could not find lhs variable on conv");
        return sp;
    }
    // The operand is popped, and `top` points just past it.
    VM_DropTyped(sp, type);
    uint8_t* top = sp + VM_StackSize(type);
    if ((VM_Mode(word) & 1) != 0) {
        bool truth = false;
        switch (Value_Kind(&value)) {
        case VALUE_STRING: {
            const char* text = Value_GetCString(&value);
            // For truth, a string is true when non-empty, and undefined and null are false. A
            // number is true unless it is 0 or NaN. A value VM_ScriptToNumber cannot convert
            // counts as true.
            truth = text != nullptr && text[0] != 0;
            break;
        }
        case VALUE_UNDEFINED:
        case VALUE_NULL: truth = false; break;
        default: {
            double number = 0.0;
            if (VM_ScriptToNumber(value, &number))
                truth = number != 0.0 && !std::isnan(number);
            else
                truth = true;
            break;
        }
        }
        Value_Release(&value);
        top -= 4;
        VM_Store<int32_t>(top, truth ? 1 : 0);
        return top;
    }
    if (Value_Kind(&value) == VALUE_OBJECT && JS_RuntimeReady()) {
        RValue converted;
        // Status 1 throws a TypeError. Any nonzero status returns with the operand popped and
        // nothing pushed.
        const int status = F_JS_ToNumber(&converted, &value);
        Value_Release(&value);
        if (status != 0) {
            Value_Release(&converted);
            if (status == 1)
                JS_ThrowTypeError("NoMessage");
            return top;
        }
        return VM_PushNumber(top, converted.val);
    }
    double number = 0.0;
    const bool converted = VM_ScriptToNumber(value, &number);
    Value_Release(&value);
    // Without the runtime, a value that will not convert is reported and nothing is pushed.
    if (!converted) {
        VM_Error(frame, "conv: converting an object to a number needs the script object runtime");
        return top;
    }
    return VM_PushNumber(top, number);
}

// Replaces the type-6 string at `sp` (or a variable holding one) by the
// parsed number: false when it does not parse (reported).
bool ParseForUnary(VMFrame* frame, const char* text, const char* message, double* out)
{
    // The parse raises on failure. The caller's message is also reported through the frame, and
    // the return value says whether a number was produced.
    bool failed = false;
    *out = VM_StringToReal(text, true, &failed);
    if (failed)
        VM_Error(frame, "%s", message);
    return !failed;
}

int64_t Complement(double value)
{
    // The value is first made a 64-bit integer by VM_TruncLong and then bit-inverted, so a value
    // that becomes 5 yields -6.
    return ~VM_TruncLong(value);
}

// Negated and Complemented are the `apply` functions the string helpers below receive.
double Negated(double value) { return -value; }
double Complemented(double value) { return double(Complement(value)); }

// A script-mode unary operand as a number; false (reported) when it is
// missing or cannot be one. `*top` is where the result goes either way.
bool ScriptUnaryNumber(uint32_t type, uint8_t* sp, VMFrame* frame, const char* missing, const char* noNumber,
                       double* number, uint8_t** top)
{
    *top = sp + VM_StackSize(type);
    // On every path `*top` already points past the operand. A missing variable is reported without
    // popping anything.
    RValue value = VM_ScriptValue(sp, type);
    if (value.kind == VALUE_UNSET) {
        VM_Error(frame, "%s", missing);
        return false;
    }
    VM_DropTyped(sp, type);
    // `*number` is filled even when the conversion failed, but callers use it only when true is
    // returned. Status 1 also throws a TypeError.
    if (Value_Kind(&value) == VALUE_OBJECT && JS_RuntimeReady()) {
        RValue converted;
        const int status = F_JS_ToNumber(&converted, &value);
        Value_Release(&value);
        if (status == 1)
            JS_ThrowTypeError("NoMessage");
        *number = converted.val;
        return status == 0;
    }
    const bool converted = VM_ScriptToNumber(value, number);
    Value_Release(&value);
    if (!converted)
        VM_Error(frame, "%s", noNumber);
    return converted;
}

// The typed unary on a string handle: `apply` to the number its text reads
// as, or 0 when it reads as none (reported).
template <typename Apply>
uint8_t* UnaryOnString(uint8_t* sp, VMFrame* frame, const char* message, Apply apply)
{
    // The 4-byte string handle is taken and dropped after parsing. The number is then pushed from
    // sp+4, where the handle ended. Text that fails to parse yields 0.
    RefString* string = VM_TakeString(VM_Load<uint32_t>(sp));
    double number = 0.0;
    const bool parsed =
        ParseForUnary(frame, string != nullptr && string->text ? string->text : "", message, &number);
    RefString_Drop(string);
    return VM_PushNumber(sp + 4, parsed ? apply(number) : 0.0);
}

// A variable holding a string becomes the number `apply` makes of its
// text; false when the text reads as no number (reported, value kept).
template <typename Apply>
bool UnaryOnStringValue(RValue* value, VMFrame* frame, const char* message, Apply apply)
{
    // On success the old string value is released and replaced by a number. On failure the value
    // is left as it was.
    double number = 0.0;
    const char* text = Value_GetCString(value);
    if (!ParseForUnary(frame, text != nullptr ? text : "", message, &number))
        return false;
    Value_Release(value);
    VM_MoveValue(value, MakeValue(VALUE_NUMBER, apply(number)));
    return true;
}

}  // namespace

uint8_t* VM_Conv(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* frame)
{
    // Either of the two low mode bits sends the instruction to the script conversion.
    const uint32_t mode = VM_Mode(word);
    if ((mode & 1) != 0 || (mode & 2) != 0)
        return ScriptConv(word, sp, frame);
    const uint32_t target = VM_SecondType(word);
    Source src;
    src.type = VM_FirstType(word);
    switch (src.type) {
    case VM_TYPE_DOUBLE: src.d = VM_Load<double>(sp); break;
    case VM_TYPE_FLOAT: src.f = VM_Load<float>(sp); break;
    case VM_TYPE_INT:
    case VM_TYPE_BOOL: src.i = VM_Load<int32_t>(sp); break;
    case VM_TYPE_LONG: src.l = VM_Load<int64_t>(sp); break;
    case VM_TYPE_STRING: src.s = VM_TakeString(VM_Load<uint32_t>(sp)); break;
    // A variable is moved into `src.value` and reduced to the type it carries. A missing one
    // returns `sp` with the stack unchanged.
    case VM_TYPE_VARIABLE: {
        VM_MoveValue(&src.value, VM_LoadValue(sp));
        bool unset = false;
        uint32_t reduced = ReduceValue(frame, src.value, target, &unset);
        if (unset)
            return sp;
        src.type = reduced;
        if (reduced == VM_TYPE_DOUBLE)
            src.d = src.value.val;
        else if (reduced == VM_TYPE_INT || reduced == VM_TYPE_BOOL)
            src.i = src.value.v32;
        else if (reduced == VM_TYPE_LONG)
            src.l = src.value.v64;
        else if (reduced == VM_TYPE_STRING) {
            // The string gets an extra reference so that the RefString_Drop below balances while
            // `src.value` still holds its own.
            src.s = src.value.pString;
            if (src.s != nullptr)
                src.s->IncRef();
        }
        break;
    }
    default: break;
    }
    const int32_t sourceSize = VM_StackSize(VM_FirstType(word));
    // The result replaces the source, aligned to the same end. For example, int (4 bytes) to
    // double (8 bytes) gives top = sp - 4, and double to int gives sp + 4.
    uint8_t* top = sp + sourceSize - VM_StackSize(target);
    const bool heldValue = VM_FirstType(word) == VM_TYPE_VARIABLE;
    WriteTyped(top, target, src, frame);
    // This drops the reference `src.s` took, whether through VM_TakeString or through the IncRef
    // above.
    RefString_Drop(src.s);
    // Only a variable slot held a value that needs releasing.
    if (heldValue)
        Value_Release(&src.value);
    return top;
}

uint8_t* VM_ConvIntToValue(uint32_t, uint8_t* sp, const uint8_t*, VMFrame*)
{
    // The 4-byte int is popped and pushed again as a number value through VM_PushNumber.
    const int32_t number = VM_Load<int32_t>(sp);
    return VM_PushNumber(sp + 4, double(number));
}

uint8_t* VM_Dup(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame*)
{
    // One int, the loop counter's case: a plain word copied.
    if ((word & 0x000FFFFF) == (VM_TYPE_INT << 16)) {
        // The word is copied into the 4 bytes below `sp`, which becomes the new top.
        VM_Store<uint32_t>(sp - 4, VM_Load<uint32_t>(sp));
        return sp - 4;
    }
    const uint32_t type = VM_FirstType(word);
    const int32_t size = VM_StackSize(type);
    if ((word & 0xFF00) == 0) {
        // Plain duplication copies count = low byte + 1 values beneath themselves. For example, a
        // low byte of 1 with doubles gives count 2, so 16 bytes are copied to sp - 16.
        const int32_t count = int32_t(word & 0xFF) + 1;
        // Types with no stack size, or above the string type, are not duplicated.
        if (size == 0 || type > VM_TYPE_STRING)
            return sp;
        const int32_t bytes = count * size;
        uint8_t* copy = sp - bytes;
        std::memmove(copy, sp, size_t(bytes));
        for (int32_t k = 0; k < count; ++k) {
            uint8_t* at = copy + k * size;
            if (type == VM_TYPE_VARIABLE) {
                // A copied variable gets its own VM_CopyValue, so the original and the copy each
                // own their contents.
                VM_StoreValue(at, VM_CopyValue(VM_LoadValue(at)));
            } else if (type == VM_TYPE_STRING) {
                // Strings never change, so the copy shares the holder.
                RefString* string = VM_StringAt(VM_Load<uint32_t>(at));
                if (string != nullptr)
                    string->IncRef();
                VM_Store<uint32_t>(at, VM_StringHandle(string));
            }
        }
        return copy;
    }
    // Swap mode works only on variables. Other types up to string raise an error, and types beyond
    // string are ignored.
    if (type != VM_TYPE_VARIABLE) {
        if (type <= VM_TYPE_STRING)
            Error_Raise("Argument type %d currently unhandled by DoDup swap mode", int(type));
        return sp;
    }
    // Rotation: the top a values go beneath the b values below them.
    const int32_t a = int32_t((word >> 4) & 0xF);
    const int32_t b = int32_t(word & 0xF);
    // The a field is 4 bits, so at most 15 values of 16 bytes are saved. For example, a=1 and b=2:
    // the top value is saved, the next two move down to sp and sp+16, and the saved value lands at
    // sp+32.
    uint8_t top[16 * 15];
    std::memcpy(top, sp, size_t(16 * a));
    std::memmove(sp, sp + 16 * a, size_t(16 * b));
    std::memcpy(sp + 16 * b, top, size_t(16 * a));
    return sp;
}

uint8_t* VM_Neg(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* frame)
{
    const uint32_t type = VM_FirstType(word);
    const uint32_t mode = VM_Mode(word);
    // Mode 1 negates a script value. Mode 2 only converts it to a number, as unary plus does.
    if (mode == 1 || mode == 2) {
        double number = 0.0;
        uint8_t* top = nullptr;
        if (!ScriptUnaryNumber(type, sp, frame, "neg: could not find lhs variable in unary-",
                               "neg: Unary - could not convert expr to a number", &number, &top))
            return top;
        return VM_PushNumber(top, mode == 1 ? -number : number);
    }
    switch (type) {
    case VM_TYPE_DOUBLE: VM_Store<double>(sp, -VM_Load<double>(sp)); return sp;
    case VM_TYPE_FLOAT: VM_Store<float>(sp, -VM_Load<float>(sp)); return sp;
    case VM_TYPE_INT:
    // Ints and bools negate through unsigned arithmetic, so INT32_MIN stays INT32_MIN and a bool 1
    // becomes -1.
    case VM_TYPE_BOOL: VM_Store<int32_t>(sp, int32_t(0u - VM_Load<uint32_t>(sp))); return sp;
    case VM_TYPE_LONG: VM_Store<int64_t>(sp, int64_t(0ull - VM_Load<uint64_t>(sp))); return sp;
    case VM_TYPE_STRING:
        return UnaryOnString(sp, frame, "DoNeg :: Execution Engine - Cannot operate on string type", Negated);
    case VM_TYPE_VARIABLE: {
        RValue value = VM_LoadValue(sp);
        switch (value.kind) {
        case VALUE_NUMBER:
        // A bool variable holds its truth in `val` and is negated like a number.
        case VALUE_BOOL: value.val = -value.val; break;
        case VALUE_INT32: value.v32 = int32_t(0u - uint32_t(value.v32)); break;
        case VALUE_INT64: value.v64 = int64_t(0ull - uint64_t(value.v64)); break;
        case VALUE_STRING:
            // A string that does not parse is reported, and the variable slot is left unchanged.
            if (!UnaryOnStringValue(&value, frame, "DoNeg :: Execution Engine - Cannot operate on string type",
                                    Negated))
                return sp;
            break;
        case VALUE_ARRAY: VM_Error(frame, "DoNeg :1: illegal array use"); return sp;
        case VALUE_PTR: VM_Error(frame, "DoNeg :1: illegal pointer use"); return sp;
        case VALUE_UNDEFINED: VM_Error(frame, "DoNeg :1: undefined value"); return sp;
        default: VM_Error(frame, "DoNeg :1: Malformed variable"); return sp;
        }
        VM_StoreValue(sp, value);
        return sp;
    }
    default: return sp;
    }
}

uint8_t* VM_Not(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* frame)
{
    const uint32_t type = VM_FirstType(word);
    const uint32_t mode = VM_Mode(word);
    if (mode == 1) {
        // This value is read only to detect a missing variable. ScriptConv reads the operand again
        // for itself.
        RValue value = VM_ScriptValue(sp, type);
        if (value.kind == VALUE_UNSET) {
            VM_Error(frame, "not: could not find lhs variable in logical not");
            return sp + VM_StackSize(type);
        }
        // Logical not is the truth conversion, inverted.
        uint8_t* top = ScriptConv(VM_OP_CONV << 24 | type << 16 | 0x100, sp, frame);
        Value_Release(&value);
        // The truth word that ScriptConv pushed is inverted in place.
        VM_Store<int32_t>(top, VM_Load<int32_t>(top) != 0 ? 0 : 1);
        return top;
    }
    if (mode == 2) {
        double number = 0.0;
        uint8_t* top = nullptr;
        if (!ScriptUnaryNumber(type, sp, frame, "not: could not find lhs variable in binary not",
                               "not: Unary ~ could not convert expr to a number", &number, &top))
            return top;
        // Bitwise not works on the 32-bit integer VM_ToInt32 makes of the number. For example, 5
        // becomes -6.
        return VM_PushNumber(top, double(~VM_ToInt32(number)));
    }
    switch (type) {
    case VM_TYPE_DOUBLE: VM_Store<double>(sp, double(Complement(VM_Load<double>(sp)))); return sp;
    // A float is complemented through the 32-bit integer VM_TruncInt makes of it.
    case VM_TYPE_FLOAT: VM_Store<float>(sp, float(~VM_TruncInt(double(VM_Load<float>(sp))))); return sp;
    case VM_TYPE_INT: VM_Store<int32_t>(sp, ~VM_Load<int32_t>(sp)); return sp;
    case VM_TYPE_LONG: VM_Store<int64_t>(sp, ~VM_Load<int64_t>(sp)); return sp;
    // A bool gets logical not rather than bitwise not: 0 becomes 1 and anything else becomes 0.
    case VM_TYPE_BOOL: VM_Store<int32_t>(sp, VM_Load<int32_t>(sp) == 0 ? 1 : 0); return sp;
    case VM_TYPE_STRING:
        return UnaryOnString(sp, frame, "DoNot :: Execution Engine - Cannot operate on string type", Complemented);
    case VM_TYPE_VARIABLE: {
        RValue value = VM_LoadValue(sp);
        switch (value.kind) {
        case VALUE_NUMBER:
        case VALUE_BOOL: value.val = Complemented(value.val); break;
        case VALUE_INT32: value.v32 = ~value.v32; break;
        case VALUE_INT64: value.v64 = ~value.v64; break;
        case VALUE_STRING:
            if (!UnaryOnStringValue(&value, frame, "DoNot :: Execution Engine - Cannot operate on string type",
                                    Complemented))
                return sp;
            break;
        case VALUE_ARRAY: VM_Error(frame, "DoNot :: illegal array use"); return sp;
        default: VM_Error(frame, "DoNot :: Malformed variable"); return sp;
        }
        VM_StoreValue(sp, value);
        return sp;
    }
    default: return sp;
    }
}

uint8_t* VM_Break(uint32_t word, uint8_t* sp, VMFrame* frame)
{
    const uint32_t operation = word & 0xFFFF;
    // The index check reports an index outside 0 to 31999 but leaves the index on the stack.
    if (operation == VM_BREAK_INDEX_CHECK) {
        const int32_t index = VM_Load<int32_t>(sp);
        if (index < 0)
            VM_Error(frame, "Array index must be positive");
        else if (index >= 32000)
            VM_Error(frame, "Array index must be < %d", 32000);
    }
    // A breakpoint word is armed only by the debugger link (the verifier
    // refuses one in a file): stop when its condition says so, then run the
    // instruction it stands in for.
    if (operation == VM_BREAK_BREAKPOINT) {
        // The breakpoint's own word is located at the frame's current offset within its code.
        const auto* address = reinterpret_cast<const uint32_t*>(frame->code + frame->currentOffset);
        return VM_BreakAndResume(sp, frame, VM_DebuggerBreakpointStops(address));
    }
    // Every other break operation leaves the stack unchanged.
    return sp;
}
