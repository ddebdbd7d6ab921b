// "set": the six typed comparisons (numbers equal within the math epsilon)
// and the script comparisons over primitives.
#include <cmath>
#include <cstring>

#include "runner/core/RefString.h"
#include "runner/core/ValueOps.h"
#include "runner/script/ScriptCompare.h"
#include "runner/script/ScriptErrors.h"
#include "runner/script/ScriptObject.h"
#include "runner/script/ScriptPrototypes.h"
#include "runner/script/TypeConversion.h"
#include "runner/vm/VMHandlers.h"
#include "runner/vm/VMOperands.h"

namespace {

// Messages that VM_ReadOperand may report while reading the right-hand operand, which sits on top
// at `sp` and is read first. All four slots hold the same ":1" text; the left-hand set below uses
// ":2".
const VMReduceTexts kRightTexts = {"DoSet :1: Malformed variable", "DoSet :1: Malformed variable",
                                   "DoSet :1: Malformed variable", "DoSet :1: Malformed variable"};
const VMReduceTexts kLeftTexts = {"DoSet :2: Malformed variable", "DoSet :2: Malformed variable",
                                  "DoSet :2: Malformed variable", "DoSet :2: Malformed variable"};

// A variable operand for comparing: reference kinds compare by identity.
void ReadCompared(VMFrame* frame, const uint8_t* at, uint32_t type, const VMReduceTexts& texts, VMOperand* out)
{
    // Only a variable that holds an array, a pointer or an object is handled here. Every other
    // operand, including a variable that holds a number or a string, goes to the general reader
    // below.
    if (type == VM_TYPE_VARIABLE) {
        RValue value = VM_LoadValue(at);
        const uint32_t kind = value.kind;
        // A reference kind becomes an int-class operand whose value is the pointer itself. Two
        // such operands then produce a difference of zero only when they hold the same address:
        // `i` keeps the low 32 bits and `l` keeps the full width.
        if (kind == VALUE_ARRAY || kind == VALUE_PTR || kind == VALUE_OBJECT) {
            // The value is kept in `held` with `holds` set, and Typed later hands the whole
            // operand to VM_ReleaseOperand.
            out->declared = type;
            out->held = value;
            out->holds = true;
            out->cls = VMC_INT;
            out->i = int32_t(uint32_t(uintptr_t(value.ptr)));
            out->l = int64_t(uintptr_t(value.ptr));
            return;
        }
    }
    // VM_ReadOperand reduces the slot to a class (int, long, double, string and so on) and fills
    // the matching field of `out`.
    VM_ReadOperand(frame, at, type, VMStringRule::Keep, texts, "", true, out);
}

// The parsed number of a string operand, 0 when it does not parse. A
// failed parse is raised only when `raise`.
double ParseAs(const VMOperand& string, VMClass as, bool raise, bool* failed)
{
    // The string is parsed in the class of the operand it is compared with. Int and long read it
    // as a 64-bit integer, bool as a truth word turned into 1.0 or 0.0, and anything else as a
    // real. For example, "12" against an int gives 12.0.
    switch (as) {
    case VMC_INT:
    case VMC_LONG:
        return double(VM_StringToInt64(VM_OperandText(string), raise, failed));
    case VMC_BOOL:
        return VM_StringToBool(VM_OperandText(string), raise, failed) ? 1.0 : 0.0;
    default:
        return VM_StringToReal(VM_OperandText(string), raise, failed);
    }
}

// When exactly one side has no string or no text and the other has a nonzero length, the result is
// 1 whichever side is the empty one. In every other case strcmp of the two texts decides.
int CompareTexts(const VMOperand& l, const VMOperand& r)
{
    // A side counts as empty when either its string holder or the holder's text pointer is null.
    const bool leftEmpty = l.s == nullptr || l.s->text == nullptr;
    const bool rightEmpty = r.s == nullptr || r.s->text == nullptr;
    if (leftEmpty != rightEmpty && (leftEmpty ? r.s->length != 0 : l.s->length != 0))
        return 1;
    return strcmp(VM_OperandText(l), VM_OperandText(r));
}

// Difference means `d` holds left minus right. Text means `c` holds a strcmp-style result. Unequal
// means the pair cannot be ordered, so only "not equal" holds for it.
enum class Outcome { Difference, Text, Unequal };

// The difference of two classes, or a text comparison, or no comparison.
Outcome Difference(const VMOperand& l, const VMOperand& r, bool raise, double* d, int* c, bool* parseFailed)
{
    // Subtracting two infinities of the same sign gives NaN, and the callers below turn that NaN
    // into 0 so equal infinities compare equal. Of the mixed-sign cases, +inf minus -inf is +inf
    // and -inf minus +inf is -inf.
    auto bothInfinite = [](double a, double b) { return std::isinf(a) && std::isinf(b); };
    const VMClass lc = l.cls;
    const VMClass rc = r.cls;
    if (lc == VMC_STRING && rc == VMC_STRING) {
        *c = CompareTexts(l, r);
        return Outcome::Text;
    }
    // Two undefined-class operands are ordered by their `i` fields.
    if (lc == VMC_UNDEFINED && rc == VMC_UNDEFINED) {
        *d = double(l.i - r.i);
        return Outcome::Difference;
    }
    if (lc == VMC_STRING || rc == VMC_STRING) {
        // In a mixed string/non-string pair the string is parsed against the other operand.
        // Undefined, variable and none partners have no class to parse into, so the pair is
        // Unequal.
        const VMOperand& string = lc == VMC_STRING ? l : r;
        const VMOperand& other = lc == VMC_STRING ? r : l;
        if (other.cls == VMC_UNDEFINED || other.cls == VMC_VARIABLE || other.cls == VMC_NONE)
            return Outcome::Unequal;
        // A float partner is parsed as a double.
        const VMClass as = other.cls == VMC_FLOAT ? VMC_DOUBLE : other.cls;
        double parsed = ParseAs(string, as, raise, parseFailed);
        double value = VM_AsDouble(other);
        // For an integer partner the subtraction is done on uint64_t so it wraps instead of
        // overflowing. The a/b swap keeps the result as left minus right whichever side is the
        // string: left "5" against right int 3 gives a=5, b=3, d=2.
        if (as == VMC_INT || as == VMC_LONG) {
            int64_t a = lc == VMC_STRING ? int64_t(parsed) : VM_AsLong(other);
            int64_t b = lc == VMC_STRING ? VM_AsLong(other) : int64_t(parsed);
            *d = double(int64_t(uint64_t(a) - uint64_t(b)));
            return Outcome::Difference;
        }
        double a = lc == VMC_STRING ? parsed : value;
        double b = lc == VMC_STRING ? value : parsed;
        *d = a - b;
        // The NaN of two infinities is cleared only when the string was parsed as a double.
        if (std::isnan(*d) && bothInfinite(a, b) && as == VMC_DOUBLE)
            *d = 0.0;
        return Outcome::Difference;
    }
    // Once strings are handled, any float, undefined, variable or none operand that remains, even
    // a float against a float, makes the pair Unequal.
    if (lc == VMC_FLOAT || rc == VMC_FLOAT || lc == VMC_UNDEFINED || rc == VMC_UNDEFINED || lc == VMC_VARIABLE ||
        rc == VMC_VARIABLE || lc == VMC_NONE || rc == VMC_NONE)
        return Outcome::Unequal;
    if (lc == VMC_DOUBLE || rc == VMC_DOUBLE) {
        const double a = VM_AsDouble(l);
        const double b = VM_AsDouble(r);
        *d = a - b;
        // With a bool on one side, the double difference is cut to an integer by VM_TruncInt
        // before being decided.
        if (lc == VMC_BOOL || rc == VMC_BOOL)
            *d = double(VM_TruncInt(*d));
        else if (std::isnan(*d) && bothInfinite(a, b))
            *d = 0.0;
        return Outcome::Difference;
    }
    // A long against a bool is Unequal. The remaining int, long and bool pairs subtract as 64-bit
    // values with wrap-around.
    if ((lc == VMC_LONG && rc == VMC_BOOL) || (lc == VMC_BOOL && rc == VMC_LONG))
        return Outcome::Unequal;
    *d = double(int64_t(uint64_t(VM_AsLong(l)) - uint64_t(VM_AsLong(r))));
    return Outcome::Difference;
}

// Kinds 1 to 6 stand for <, <=, ==, !=, >= and > tested on the sign of the text comparison. Any
// other kind yields false.
bool DecideText(uint32_t kind, int c)
{
    switch (kind) {
    case 1: return c < 0;
    case 2: return c <= 0;
    case 3: return c == 0;
    case 4: return c != 0;
    case 5: return c >= 0;
    case 6: return c > 0;
    default: return false;
    }
}

// The right operand is on top at `sp` and the left one lies beneath it. Both are popped, and a
// 32-bit 0 or 1 is written in their place.
uint8_t* Typed(uint32_t word, uint8_t* sp, VMFrame* frame)
{
    const uint32_t kind = VM_Mode(word);
    const uint32_t rightType = VM_FirstType(word);
    const uint32_t leftType = VM_SecondType(word);
    VMOperand right;
    VMOperand left;
    ReadCompared(frame, sp, rightType, kRightTexts, &right);
    // The left operand begins where the right one ends, that is VM_StackSize(rightType) bytes
    // above `sp`.
    ReadCompared(frame, sp + VM_StackSize(rightType), leftType, kLeftTexts, &left);
    uint8_t* top = sp + VM_StackSize(rightType) + VM_StackSize(leftType);
    bool answer = false;
    // Kind 0 is reported as an error, and a 0 is still pushed.
    if (kind == 0) {
        VM_Error(frame, "DoSet :: Execution Error");
    } else {
        // Equality (3) and inequality (4) never raise on a string that does not parse. The four
        // orderings pass `raise`, so a bad parse is raised inside the parser.
        const bool raise = kind != 3 && kind != 4;
        double d = 0.0;
        int c = 0;
        bool parseFailed = false;
        switch (Difference(left, right, raise, &d, &c, &parseFailed)) {
        case Outcome::Text: answer = DecideText(kind, c); break;
        case Outcome::Unequal: answer = kind == 4; break;
        case Outcome::Difference:
            // A failed parse under == or != makes the pair unequal. For example, "abc" == 5 gives
            // 0 and "abc" != 5 gives 1, whatever number the parser returned.
            if (parseFailed && !raise)
                answer = kind == 4;
            else
                answer = VM_DecideDifference(kind, d, MathEpsilon);
            break;
        }
    }
    // Both operands are released before the push, which also releases any reference value
    // ReadCompared kept in `held`.
    VM_ReleaseOperand(&right);
    VM_ReleaseOperand(&left);
    // `top` points just past both operands. Stepping back 4 bytes puts the int result in the last
    // word of the space they occupied.
    top -= 4;
    VM_Store<int32_t>(top, answer ? 1 : 0);
    return top;
}

// Strict equality of primitives.
bool StrictEquals(const RValue& a, const RValue& b)
{
    // All three numeric kinds compare by number value, so an int32 3 equals a number 3.0. A NaN
    // never equals anything because the test is `x == y`.
    const uint32_t ka = Value_Kind(&a);
    const uint32_t kb = Value_Kind(&b);
    double x = 0.0;
    double y = 0.0;
    const bool na = ka == VALUE_NUMBER || ka == VALUE_INT32 || ka == VALUE_INT64;
    const bool nb = kb == VALUE_NUMBER || kb == VALUE_INT32 || kb == VALUE_INT64;
    if (na && nb) {
        VM_ScriptToNumber(a, &x);
        VM_ScriptToNumber(b, &y);
        return x == y;
    }
    // Apart from numbers, values of different kinds are never strictly equal.
    if (ka != kb)
        return false;
    switch (ka) {
    case VALUE_STRING: {
        const char* s = Value_GetCString(&a);
        const char* t = Value_GetCString(&b);
        // A null C string is compared as the empty text.
        return strcmp(s != nullptr ? s : "", t != nullptr ? t : "") == 0;
    }
    // Bools compare by whether `val` is nonzero.
    case VALUE_BOOL: return (a.val != 0.0) == (b.val != 0.0);
    case VALUE_UNDEFINED:
    case VALUE_NULL: return true;
    // Any other kind compares by pointer identity.
    default: return a.ptr == b.ptr;
    }
}

// The kinds the fallback path in Script can compare without the script object runtime.
bool IsPrimitive(const RValue& v)
{
    switch (Value_Kind(&v)) {
    case VALUE_NUMBER: case VALUE_INT32: case VALUE_INT64: case VALUE_BOOL: case VALUE_STRING:
    case VALUE_UNDEFINED: case VALUE_NULL:
        return true;
    default:
        return false;
    }
}

// Abstract equality of primitives (ECMAScript 11.9.3).
bool AbstractEquals(const RValue& a, const RValue& b)
{
    // Undefined and null equal each other and nothing else. For example, null == 0 is false here.
    const bool nullish = [](const RValue& v) {
        return Value_Kind(&v) == VALUE_UNDEFINED || Value_Kind(&v) == VALUE_NULL;
    }(a);
    const bool otherNullish = Value_Kind(&b) == VALUE_UNDEFINED || Value_Kind(&b) == VALUE_NULL;
    if (nullish || otherNullish)
        return nullish && otherNullish;
    // Two strings compare by text. Every other pair of primitives, string against number included,
    // is converted to numbers and compared with ==.
    if (Value_Kind(&a) == VALUE_STRING && Value_Kind(&b) == VALUE_STRING)
        return StrictEquals(a, b);
    double x = 0.0;
    double y = 0.0;
    VM_ScriptToNumber(a, &x);
    VM_ScriptToNumber(b, &y);
    return x == y;
}

// The comparison of kinds 7-15 by the script object runtime; false when an
// exception is pending and nothing is to be pushed.
bool CompareByRuntime(uint32_t kind, const RValue& left, const RValue& right, bool* answer)
{
    // VALUE_UNSET marks an operand whose variable could not be found.
    const bool leftMissing = left.kind == VALUE_UNSET;
    const bool rightMissing = right.kind == VALUE_UNSET;
    // Kinds 7 to 10 are relational. Kinds 8 and 9 swap the operands and pass false as the last
    // argument. Kinds 7 and 8 want a result of 1, and kinds 9 and 10 want a result of 0. This
    // matches the <, >, <=, >= order that the fallback in Script gives the same kinds. A
    // non-number result, such as one from a NaN comparison, gives false.
    if (kind <= 10) {
        if (leftMissing || rightMissing) {
            JS_ThrowReferenceError("could not find lhs variable on assignment");
            return false;
        }
        RValue result;
        const bool leftFirst = kind == 7 || kind == 10;
        const int status = leftFirst ? JS_RelationalCompare(&result, &left, &right, true)
                                     : JS_RelationalCompare(&result, &right, &left, false);
        // A nonzero status leaves an exception pending, so nothing is pushed.
        if (status != 0)
            return false;
        const bool number = Value_Kind(&result) == VALUE_NUMBER;
        *answer = number && (kind <= 8 ? result.val == 1.0 : result.val == 0.0);
        return true;
    }
    // Kind 11 is the `in` operator: left is the property name and right is the object.
    if (kind == 11) {
        if (leftMissing || rightMissing) {
            JS_ThrowReferenceError(leftMissing ? "could not find variable before 'in'"
                                               : "could not find variable after 'in'");
            return false;
        }
        if (Value_Kind(&right) != VALUE_OBJECT || right.pObject == nullptr) {
            JS_ThrowTypeError("right-hand side of in operator must be an object");
            return false;
        }
        RValue name;
        const int status = F_JS_ToString(&name, &left);
        // Status 1 throws a TypeError here. Other nonzero statuses return without throwing a new
        // one.
        if (status != 0) {
            Value_Release(&name);
            if (status == 1)
                JS_ThrowTypeError("could not convert left-hand side of in operator to a string");
            return false;
        }
        RValue found;
        const char* text = Value_GetCString(&name);
        JS_GetProperty(right.pObject, &found, text != nullptr ? text : "");
        *answer = Value_Kind(&found) != VALUE_UNSET;
        Value_Release(&found);
        Value_Release(&name);
        return true;
    }
    // Kinds 12 and 13 are abstract equality and kinds 14 and 15 are strict equality. The even kind
    // of each pair is == and the odd kind is !=.
    const bool strict = kind >= 14;
    if (leftMissing || rightMissing) {
        const char* text = strict ? (leftMissing ? "could not find variable before '==='/'!=='"
                                                 : "could not find variable after '==='/'!=='")
                                  : (leftMissing ? "could not find variable before comparison"
                                                 : "could not find variable after comparison");
        JS_ThrowReferenceError(text);
        return false;
    }
    bool equal = false;
    if (strict) {
        equal = JS_StrictEquals(&left, &right);
    } else {
        RValue result;
        if (JS_AbstractEquals(&result, &left, &right) != 0)
            return false;
        equal = result.val != 0.0;
    }
    *answer = (kind == 12 || kind == 14) ? equal : !equal;
    return true;
}

// Handles kinds 7 and above. When the script runtime is ready, all comparison goes through it.
// Otherwise only primitive operands are compared, locally.
uint8_t* Script(uint32_t word, uint8_t* sp, VMFrame* frame)
{
    const uint32_t kind = VM_Mode(word);
    RValue left;
    RValue right;
    // VM_TakeScriptOperands pops both operands into owned values and returns the stack top past
    // them.
    uint8_t* top = VM_TakeScriptOperands(word, sp, &left, &right);
    if (JS_RuntimeReady()) {
        bool truth = false;
        const bool pushed = CompareByRuntime(kind, left, right, &truth);
        Value_Release(&left);
        Value_Release(&right);
        // When nothing is pushed, the operands are already popped, so the stack is 4 bytes higher
        // than after a pushed result.
        if (!pushed)
            return top;
        top -= 4;
        VM_Store<int32_t>(top, truth ? 1 : 0);
        return top;
    }
    bool answer = false;
    bool pushed = true;
    if (left.kind == VALUE_UNSET || right.kind == VALUE_UNSET) {
        VM_Error(frame, "set: could not find variable %s comparison", left.kind == VALUE_UNSET ? "before" : "after");
        pushed = false;
    } else if (kind == 11 || !IsPrimitive(left) || !IsPrimitive(right)) {
        VM_Error(frame, "set: comparison kind %u of these operands needs the script objects of a game that asks for them", kind);
        pushed = false;
    } else if (kind >= 12) {
        const bool equal = kind <= 13 ? AbstractEquals(left, right) : StrictEquals(left, right);
        answer = (kind == 12 || kind == 14) ? equal : !equal;
    } else if (Value_Kind(&left) == VALUE_STRING && Value_Kind(&right) == VALUE_STRING) {
        const char* s = Value_GetCString(&left);
        const char* t = Value_GetCString(&right);
        int c = strcmp(s != nullptr ? s : "", t != nullptr ? t : "");
        // The fallback maps kinds 7 to 10 to <, >, <= and >= on the strcmp result. A mixed pair
        // goes through numbers below.
        answer = kind == 7 ? c < 0 : kind == 8 ? c > 0 : kind == 9 ? c <= 0 : c >= 0;
    } else {
        double x = 0.0;
        double y = 0.0;
        VM_ScriptToNumber(left, &x);
        VM_ScriptToNumber(right, &y);
        answer = kind == 7 ? x < y : kind == 8 ? x > y : kind == 9 ? x <= y : x >= y;
    }
    Value_Release(&left);
    Value_Release(&right);
    if (!pushed)
        return top;
    top -= 4;
    VM_Store<int32_t>(top, answer ? 1 : 0);
    return top;
}

}  // namespace

// The byte at bits 16 to 23 holds the two operand types as nibbles: 0x22 means two ints and 0x00
// means two doubles.
uint8_t* VM_Set(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* frame)
{
    const uint32_t kind = VM_Mode(word);
    const uint32_t pair = (word >> 16) & 0xFF;
    // The common typed cases without the general reduction.
    if (kind >= 1 && kind <= 6 && (pair == 0x22 || pair == 0x00)) {
        // Only kinds 1 to 6 on two ints or two doubles take this path, which skips reading the
        // operands into VMOperand.
        double d;
        uint8_t* top;
        if (pair == 0x22) {
            // The left int is at sp+4 and the right one at sp. The subtraction is done in 64 bits
            // so that INT32_MIN - 1 does not overflow. The result overwrites the left slot, so 8
            // bytes become 4.
            d = double(int64_t(VM_Load<int32_t>(sp + 4)) - int64_t(VM_Load<int32_t>(sp)));
            top = sp + 4;
        } else {
            // Two doubles take 16 bytes. The result goes in the last 4 of them, at sp+12.
            const double a = VM_Load<double>(sp + 8);
            const double b = VM_Load<double>(sp);
            d = a - b;
            if (std::isnan(d) && std::isinf(a) && std::isinf(b))
                d = 0.0;
            top = sp + 12;
        }
        VM_Store<int32_t>(top, VM_DecideDifference(kind, d, MathEpsilon) ? 1 : 0);
        return top;
    }
    // Kinds 7 and above are the script comparisons. Kinds 0 to 6 on any other type pair go through
    // the general typed path.
    return kind >= 7 ? Script(word, sp, frame) : Typed(word, sp, frame);
}
