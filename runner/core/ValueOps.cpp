/*
 * Implements arithmetic, compound assignment and three-way comparison on script values, plus the
 * truncations and error reporting they share. Each compound operator switches on the left value's
 * kind, then uses the right operand's kind to decide whether the result stays int32 or int64 with
 * wrap-around, becomes a double, or is rejected through Value_InvalidTypeError. That function
 * turns both operands into text before raising. The free binary operators copy the left operand
 * and apply the compound form, so they follow its kind rules; the scalar overloads first wrap the
 * scalar as a number or int64 value. Value_Compare dispatches on the left kind to helpers that
 * answer -1, 0 or 1, or -2 for a pair they do not handle, which it maps to a fixed order.
 */
#include "runner/core/ValueOps.h"

#include <cmath>
#include <limits>
#include <cstring>

#include "runner/core/Error.h"
#include "runner/core/MemoryManager.h"
#include "runner/core/RefString.h"
#include "runner/core/TextBuffer.h"

double MathEpsilon = 1e-05;

namespace {

constexpr char kAddNumberToString[] = "unable to add a number to string";
constexpr char kModByZero[] = "unable to mod by 0";
constexpr char kDivideByZero[] = "unable to divide by 0";
constexpr char kDivideOverflow[] = "integer division overflow";
// Starting size of the scratch block that AppendValue hands to Value_AppendText, which grows the
// block when a value's text is longer.
constexpr int32_t kTextBlockSize = 256;

// Bool counts as a number kind here. So a bool on the left of *= with a string on the right goes
// to string repetition, and a bool accepts text through +=.
bool IsNumberKind(uint32_t kind)
{
    return kind == VALUE_NUMBER || kind == VALUE_INT32 || kind == VALUE_INT64 || kind == VALUE_BOOL;
}

// The right operand as a double: a number's payload, anything else through
// the value conversion (strings are parsed, other kinds raise its errors).
double RealOf(const RValue& value)
{
    // A number is read straight from its payload. A string goes through Value_ToReal, so the
    // string "3" added to the number 2 gives 5. Arrays, undefined and similar kinds raise the
    // real-conversion errors.
    return Value_Kind(&value) == VALUE_NUMBER ? value.val : Value_ToReal(&value);
}

// Integer arithmetic wraps around in its width.
int32_t Add32(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
int32_t Sub32(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }
int32_t Mul32(int32_t a, int32_t b) { return int32_t(uint32_t(a) * uint32_t(b)); }
int64_t Add64(int64_t a, int64_t b) { return int64_t(uint64_t(a) + uint64_t(b)); }
int64_t Sub64(int64_t a, int64_t b) { return int64_t(uint64_t(a) - uint64_t(b)); }
int64_t Mul64(int64_t a, int64_t b) { return int64_t(uint64_t(a) * uint64_t(b)); }

// Integer division and remainder never trap: a zero divisor, and the lowest
// integer divided by -1 (whose quotient does not fit), are reported and give
// 0 instead of ending the program. The matching remainder is simply 0. The
// "unable to mod by 0" text belongs to the real remainder alone: an integer
// remainder by zero is reported as the division it is.
template <class Int>
Int DivideInt(Int a, Int b)
{
    // Int_CheckDivision classifies the pair before the native division runs, so a zero divisor or
    // an overflowing quotient never reaches the hardware divide.
    switch (Int_CheckDivision(a, b)) {
    case IntDivision::ByZero: Error_Raise(kDivideByZero); return 0;
    case IntDivision::Overflow: Error_Raise(kDivideOverflow); return 0;
    case IntDivision::Fine: break;
    }
    return a / b;
}

template <class Int>
Int RemainderInt(Int a, Int b)
{
    if (b == 0) {
        Error_Raise(kDivideByZero);
        return 0;
    }
    // Dividing by -1 always leaves remainder 0. Answering it directly keeps INT_MIN % -1, whose
    // matching quotient does not fit, away from the native operator.
    return b == -1 ? 0 : a % b;
}

int32_t Div32(int32_t a, int32_t b) { return DivideInt(a, b); }
int32_t Mod32(int32_t a, int32_t b) { return RemainderInt(a, b); }
int64_t Div64(int64_t a, int64_t b) { return DivideInt(a, b); }
int64_t Mod64(int64_t a, int64_t b) { return RemainderInt(a, b); }

// The real remainder; a zero divisor is reported, and when the report
// returns fmod gives NaN.
double ModReal(double a, double x)
{
    // The report does not stop the computation. If Error_Raise returns, fmod(a, 0) runs and yields
    // NaN.
    if (x == 0.0)
        Error_Raise(kModByZero);
    return std::fmod(a, x);
}

// Kind changes keep the property flags; a string holder that is replaced is
// released.
void SetReal(RValue& value, double number)
{
    // Only a string or array payload needs its holder count dropped before the payload is
    // overwritten with a double. The flags word is not touched.
    if (Value_NeedsRelease(&value))
        Value_Free(&value);
    value.val = number;
    value.kind = VALUE_NUMBER;
}

void SetInt32(RValue& value, int32_t number)
{
    // Zeroing the whole payload first leaves the unused high half at 0. Callers reach this only
    // when the value already holds an int32, so there is nothing to release.
    value.v64 = 0;
    value.v32 = number;
    value.kind = VALUE_INT32;
}

void SetInt64(RValue& value, int64_t number)
{
    value.v64 = number;
    value.kind = VALUE_INT64;
}

bool IsInt(const RValue& value) { return Value_Kind(&value) == VALUE_INT32; }
bool IsLong(const RValue& value) { return Value_Kind(&value) == VALUE_INT64; }
bool IsPtr(const RValue& value) { return Value_Kind(&value) == VALUE_PTR; }

// The right operand of 64-bit integer arithmetic: int32 sign-extended.
int64_t Int64Of(const RValue& value) { return IsInt(value) ? int64_t(value.v32) : value.v64; }

// Built on the default constructor, so flags start at 0. Used to wrap scalars for the binary
// operators and for error messages.
RValue NumberValue(double number)
{
    RValue value;
    value.val = number;
    value.kind = VALUE_NUMBER;
    return value;
}

RValue Int64Value(int64_t number)
{
    RValue value;
    value.v64 = number;
    value.kind = VALUE_INT64;
    return value;
}

int SignOf(int64_t d) { return d > 0 ? 1 : (d < 0 ? -1 : 0); }

int SignOfReal(double d)
{
    if (d == 0.0)
        return 0;
    return d < 0.0 ? -1 : 1;  // NaN counts as unequal
}

// Two infinities of the same sign differ by NaN; they are equal.
double Difference(double a, double b)
{
    // Example: +inf minus +inf gives NaN, which is mapped to 0 so two equal infinities compare
    // equal. +inf minus -inf stays +inf.
    double d = a - b;
    if (std::isnan(d) && std::isinf(a) && std::isinf(b))
        d = 0.0;
    return d;
}

const char* TextOf(const RValue* value)
{
    const char* text = Value_GetCString(value);
    // A non-string value or a null holder reads as the empty text, which the parsers reject. The
    // comparison then reports "not equal".
    return text != nullptr ? text : "";
}

int CompareReals(double a, double b, double epsilon)
{
    // Example with epsilon 1e-05: 1.0 against 1.000001 differs by -1e-06, inside the tolerance, so
    // the answer is 0. A NaN difference fails the <= test and is treated as unequal.
    double d = Difference(a, b);
    if (std::fabs(d) <= epsilon)
        return 0;
    return d < 0.0 ? -1 : 1;
}

int CompareTexts(const RValue* a, const RValue* b)
{
    const char* ta = Value_GetCString(a);
    const char* tb = Value_GetCString(b);
    // When one side has no text, it equals the other only if the other is also missing or empty.
    // Otherwise the answer is 1, whatever the order.
    if (ta == nullptr || tb == nullptr) {
        const char* other = ta != nullptr ? ta : tb;
        return (other == nullptr || other[0] == '\0') ? 0 : 1;
    }
    int c = std::strcmp(ta, tb);  // compares as unsigned characters
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int ComparePointers(const RValue* a, const RValue* b)
{
    uintptr_t pa = reinterpret_cast<uintptr_t>(a->ptr);
    uintptr_t pb = reinterpret_cast<uintptr_t>(b->ptr);
    if (pa == pb)
        return 0;
    return pa < pb ? 1 : -1;
}

// A string against a real: the text parsed as a double, no epsilon.
int CompareStringReal(const RValue* text, double number, bool raise, bool textFirst)
{
    bool failed = false;
    // A failed parse answers 1 (unequal, and treated as greater), and raises first when raise is
    // set. The comparison is exact: "0.1" against 0.1 gives 0 only when strtod yields the same
    // double.
    double parsed = VM_StringToReal(TextOf(text), raise, &failed);
    if (failed)
        return 1;
    return SignOfReal(textFirst ? Difference(parsed, number) : Difference(number, parsed));
}

int CompareStringInt64(const RValue* text, int64_t number, bool raise, bool textFirst, bool lowWord)
{
    bool failed = false;
    int64_t parsed = VM_StringToInt64(TextOf(text), raise, &failed);
    if (failed)
        return 1;
    // An int32 partner compares only the low words, both wrapped. Example: "4294967297" parses to
    // 2^32+1, its low word is 1, so it equals the int32 1.
    if (lowWord) {
        int32_t low = int32_t(parsed);
        int32_t n = int32_t(number);
        return SignOf(textFirst ? Sub32(low, n) : Sub32(n, low));
    }
    return SignOf(textFirst ? Sub64(parsed, number) : Sub64(number, parsed));
}

int CompareStringBool(const RValue* text, const RValue* flag, bool raise, bool textFirst)
{
    bool failed = false;
    bool parsed = VM_StringToBool(TextOf(text), raise, &failed);
    if (failed)
        return 1;
    int32_t p = parsed ? 1 : 0;
    // The bool's stored number is truncated to an int32. "true" (1) against bool 1.0 gives 0,
    // while "true" against a bool holding 2.0 (left by arithmetic) gives -1.
    int32_t n = Real_TruncToInt32(flag->val);
    return SignOf(textFirst ? Sub32(p, n) : Sub32(n, p));
}

int CompareSingle(double a, double b, double epsilon)
{
    // Both operands are rounded to float before subtracting, so int32 3 against the number
    // 3.0000001 compares equal even though the doubles differ.
    float d = float(a) - float(b);
    if (std::fabs(double(d)) <= epsilon)
        return 0;
    return d < 0.0f ? -1 : 1;
}

// Comparisons with a number kind on the left; -2 when the pair is not one.
int CompareFromReal(const RValue* a, const RValue* b, double epsilon, bool raise)
{
    uint32_t ka = Value_Kind(a);
    switch (Value_Kind(b)) {
    case VALUE_NUMBER:
    case VALUE_BOOL:
        return CompareReals(a->val, b->val, epsilon);
    case VALUE_STRING:
        // A number on the left parses the string as a real. A bool on the left parses it as a
        // bool, so "true" equals the bool 1.0.
        return ka == VALUE_NUMBER ? CompareStringReal(b, a->val, raise, false) : CompareStringBool(b, a, raise, false);
    case VALUE_INT32:
        if (ka == VALUE_NUMBER)
            return CompareSingle(a->val, double(b->v32), epsilon);
        // A bool against an int32 truncates the bool's number: bool 1.7 against int32 1 gives 0.
        return SignOf(Sub32(Real_TruncToInt32(a->val), b->v32));
    case VALUE_INT64:
        // Number and bool are truncated toward zero before an exact 64-bit comparison, so 2.9
        // against int64 2 answers 0. NaN becomes INT64_MIN and compares below any other int64.
        return SignOf(Sub64(Real_TruncToInt64(a->val), b->v64));
    default:
        return -2;
    }
}

int CompareFromInt32(const RValue* a, const RValue* b, double epsilon, bool raise)
{
    switch (Value_Kind(b)) {
    case VALUE_NUMBER:
        // An int32 against a number uses the single-precision, epsilon-tolerant comparison;
        // against a bool it uses exact integer comparison.
        return CompareSingle(double(a->v32), b->val, epsilon);
    case VALUE_BOOL:
        return SignOf(Sub32(a->v32, Real_TruncToInt32(b->val)));
    case VALUE_INT32:
        return SignOf(Sub32(a->v32, b->v32));
    case VALUE_INT64:
        return SignOf(Sub64(int64_t(a->v32), b->v64));
    case VALUE_STRING:
        return CompareStringInt64(b, a->v32, raise, false, true);
    default:
        return -2;
    }
}

int CompareFromInt64(const RValue* a, const RValue* b, bool raise)
{
    switch (Value_Kind(b)) {
    case VALUE_NUMBER:
    case VALUE_BOOL:
        // Int64 comparisons take no epsilon: a real right side is truncated, so int64 2 against
        // 2.5 answers 0.
        return SignOf(Sub64(a->v64, Real_TruncToInt64(b->val)));
    case VALUE_INT32:
        return SignOf(Sub64(a->v64, int64_t(b->v32)));
    case VALUE_INT64:
        return SignOf(Sub64(a->v64, b->v64));
    case VALUE_STRING:
        return CompareStringInt64(b, a->v64, raise, false, false);
    default:
        return -2;
    }
}

int CompareFromString(const RValue* a, const RValue* b, bool raise)
{
    switch (Value_Kind(b)) {
    case VALUE_NUMBER:
        return CompareStringReal(a, b->val, raise, true);
    case VALUE_INT32:
        return CompareStringInt64(a, b->v32, raise, true, true);
    case VALUE_INT64:
        return CompareStringInt64(a, b->v64, raise, true, false);
    case VALUE_BOOL:
        return CompareStringBool(a, b, raise, true);
    case VALUE_STRING:
        // Two strings compare by byte text. A number kind on the right instead parses this string
        // as that kind.
        return CompareTexts(a, b);
    default:
        return -2;
    }
}

int CompareSameKind(const RValue* a, const RValue* b)
{
    switch (Value_Kind(a)) {
    case VALUE_ARRAY:
        // Arrays are equal only as the same non-null holder. Two values with null array holders
        // answer 1, as do two equal-looking arrays in different holders.
        return (a->pArray != nullptr && a->pArray == b->pArray) ? 0 : 1;
    case VALUE_PTR:
        return ComparePointers(a, b);
    case VALUE_UNDEFINED:
        // Every pair of undefined values is equal. Other same-kind pairs not listed (objects, vec3
        // and so on) fall through to -2.
        return 0;
    default:
        return -2;
    }
}

}  // namespace

int64_t Real_TruncToInt64(double value)
{
    // Written so that NaN fails the test. Any value outside [-2^63, 2^63) gives INT64_MIN, and the
    // conversion of what remains cannot overflow.
    if (!(value >= -9223372036854775808.0 && value < 9223372036854775808.0))
        return INT64_MIN;
    return int64_t(value);
}

int32_t Real_TruncToInt32(double value)
{
    // The bounds are exclusive on the outer integers, so -2147483648.9 still truncates to
    // INT32_MIN, 3e9 gives INT32_MIN, and NaN gives INT32_MIN.
    if (!(value > -2147483649.0 && value < 2147483648.0))
        return INT32_MIN;
    return int32_t(value);
}

void CTextBuffer::AppendValue(const RValue& value)
{
    if (Value_Kind(&value) == VALUE_UNDEFINED) {
        Error_Raise("unable to add undefined to a string");
        return;
    }
    int32_t capacity = kTextBlockSize;
    // Allocated through the memory manager because Value_AppendText may replace it with a larger
    // block through &block. The free below therefore releases whichever block is current.
    auto* block = static_cast<char*>(MemoryManager_Alloc(uint32_t(capacity), __FILE__, __LINE__, true));
    // An allocation failure appends nothing and raises nothing.
    if (block == nullptr)
        return;
    char* cursor = block;
    Value_AppendText(&cursor, &block, &capacity, &value);
    *cursor = '\0';
    Append(block);
    MemoryManager_Free(block);
}

void Value_InvalidTypeError(const char* op, const RValue* left, const RValue* right)
{
    CTextBuffer leftText;
    // An undefined operand makes AppendValue raise its own "unable to add undefined" error before
    // this message is built.
    leftText.AppendValue(*left);
    CTextBuffer rightText;
    rightText.AppendValue(*right);
    // The kinds are printed as the raw kind word, not masked, so any bits above the low 24 appear
    // in the number.
    Error_Raise("invalid type for %s lhs=%s (type=%d), rhs=%s (type=%d)", op, leftText.Text(), int(left->kind),
                rightText.Text(), int(right->kind));
}

RValue& RValue::operator+=(const RValue& right)
{
    switch (Value_Kind(this)) {
    case VALUE_NUMBER:
    case VALUE_BOOL:
        val += RealOf(right);
        break;
    case VALUE_STRING:
        if (Value_Kind(&right) == VALUE_STRING) {
            // VM_ConcatStrings returns a memory-manager block. Value_SetString copies it into a
            // new holder before the old one is released, so the block is freed right after.
            char* joined = VM_ConcatStrings(Value_GetCString(this), Value_GetCString(&right));
            Value_SetString(this, joined);
            MemoryManager_Free(joined);
        } else {
            Error_Raise(kAddNumberToString);
        }
        break;
    case VALUE_INT32:
        // An int32 meeting a number becomes a number. Any other right side is cut to an int32 and
        // wraps: int32 1 plus an int64 holding 2^32+2 gives 3.
        if (Value_Kind(&right) == VALUE_NUMBER)
            SetReal(*this, double(v32) + right.val);
        else
            SetInt32(*this, Add32(v32, Value_ToInt32(&right)));
        break;
    case VALUE_INT64:
        if (Value_Kind(&right) == VALUE_NUMBER)
            SetReal(*this, double(v64) + right.val);
        else
            v64 = Add64(v64, Value_ToInt64(&right));
        break;
    default:
        Value_InvalidTypeError("+=", this, &right);
        break;
    }
    return *this;
}

RValue& RValue::operator-=(const RValue& right)
{
    switch (Value_Kind(this)) {
    case VALUE_NUMBER:
    case VALUE_BOOL:
        val -= RealOf(right);
        break;
    case VALUE_STRING: {
        // A string on the left is parsed as a real (raising if it does not parse) and the value
        // becomes a number: "10" -= 4 gives 6.
        double parsed = Value_ToReal(this);
        SetReal(*this, parsed - RealOf(right));
        break;
    }
    case VALUE_INT32:
        if (Value_Kind(&right) == VALUE_NUMBER)
            SetReal(*this, double(v32) - right.val);
        else
            SetInt32(*this, Sub32(v32, Value_ToInt32(&right)));
        break;
    case VALUE_INT64:
        if (Value_Kind(&right) == VALUE_NUMBER)
            SetReal(*this, double(v64) - right.val);
        else
            v64 = Sub64(v64, Value_ToInt64(&right));
        break;
    default:
        Value_InvalidTypeError("-=", this, &right);
        break;
    }
    return *this;
}

RValue& RValue::operator*=(const RValue& right)
{
    uint32_t kind = Value_Kind(this);
    // Checked before the kind switch, so a number kind times a string never reaches RealOf; the
    // string repetition is left to Value_RepeatString.
    if (IsNumberKind(kind) && Value_Kind(&right) == VALUE_STRING) {
        Value_RepeatString(this, &right);
        return *this;
    }
    switch (kind) {
    case VALUE_NUMBER:
    case VALUE_BOOL:
        val *= RealOf(right);
        break;
    case VALUE_INT32:
        // Unlike +=, int32 times int64 widens to int64. Int32 times int32 wraps in 32 bits, and
        // any other right side gives a double.
        if (IsLong(right))
            SetInt64(*this, Mul64(int64_t(v32), right.v64));
        else if (IsInt(right))
            SetInt32(*this, Mul32(v32, right.v32));
        else
            SetReal(*this, double(v32) * RealOf(right));
        break;
    case VALUE_INT64:
        if (IsLong(right) || IsInt(right))
            v64 = Mul64(v64, Int64Of(right));
        else
            SetReal(*this, double(v64) * RealOf(right));
        break;
    default:
        Value_InvalidTypeError("*=", this, &right);
        break;
    }
    return *this;
}

RValue& RValue::operator/=(const RValue& right)
{
    switch (Value_Kind(this)) {
    case VALUE_NUMBER:
    case VALUE_BOOL:
        // A pointer on the right is refused here. Other kinds are converted by RealOf, so a string
        // divisor is parsed.
        if (IsPtr(right))
            Value_InvalidTypeError("/=", this, &right);
        else
            val /= RealOf(right);
        break;
    case VALUE_STRING: {
        double parsed = Value_ToReal(this);
        SetReal(*this, parsed / RealOf(right));
        break;
    }
    case VALUE_INT32:
        // Int32 divided by int32 is integer division: 7 / 2 gives int32 3. A zero divisor reports
        // and gives 0, not infinity.
        if (IsLong(right))
            SetInt64(*this, Div64(int64_t(v32), right.v64));
        else if (IsInt(right))
            SetInt32(*this, Div32(v32, right.v32));
        else
            SetReal(*this, double(v32) / RealOf(right));
        break;
    case VALUE_INT64:
        if (IsPtr(right))
            Value_InvalidTypeError("/=", this, &right);
        else if (IsLong(right) || IsInt(right))
            v64 = Div64(v64, Int64Of(right));
        else
            SetReal(*this, double(v64) / RealOf(right));
        break;
    default:
        Value_InvalidTypeError("/=", this, &right);
        break;
    }
    return *this;
}

RValue& RValue::operator%=(const RValue& right)
{
    switch (Value_Kind(this)) {
    case VALUE_NUMBER:
    case VALUE_BOOL:
        if (IsPtr(right))
            Value_InvalidTypeError("%=", this, &right);
        else
            val = ModReal(val, RealOf(right));
        break;
    case VALUE_STRING: {
        double parsed = Value_ToReal(this);
        SetReal(*this, ModReal(parsed, RealOf(right)));
        break;
    }
    case VALUE_INT32:
        if (IsPtr(right))
            Value_InvalidTypeError("%=", this, &right);
        else if (IsLong(right))
            SetInt64(*this, Mod64(int64_t(v32), right.v64));
        else if (IsInt(right))
            SetInt32(*this, Mod32(v32, right.v32));
        else
            SetReal(*this, ModReal(double(v32), RealOf(right)));
        break;
    case VALUE_INT64:
        if (IsPtr(right))
            Value_InvalidTypeError("%=", this, &right);
        else if (IsLong(right) || IsInt(right))
            v64 = Mod64(v64, Int64Of(right));
        else
            SetReal(*this, ModReal(double(v64), RealOf(right)));
        break;
    default:
        Value_InvalidTypeError("%=", this, &right);
        break;
    }
    return *this;
}

namespace {

// += of a whole number, shared by the int and int64 overloads: they differ
// only in how a refused right side is shown in the error (`shown` makes it).
template <class MakeShown>
void AddWhole(RValue& value, int64_t right, MakeShown shown)
{
    switch (Value_Kind(&value)) {
    case VALUE_NUMBER:
    case VALUE_BOOL:
        value.val += double(right);
        break;
    case VALUE_STRING:
        Error_Raise(kAddNumberToString);
        break;
    case VALUE_INT32:
        // An int64 argument is cut to its low 32 bits here: int32 5 += (2^32 + 1) gives 6, with no
        // overflow report.
        value.v32 = Add32(value.v32, int32_t(right));
        break;
    case VALUE_INT64:
        value.v64 = Add64(value.v64, right);
        break;
    default: {
        // The refused right side is built only when needed, as a number for the int overload and
        // an int64 for the int64 overload, so the error text shows the operand's original width.
        RValue number = shown();
        Value_InvalidTypeError("+=", &value, &number);
        break;
    }
    }
}

}  // namespace

RValue& RValue::operator+=(int right)
{
    AddWhole(*this, right, [right] { return NumberValue(double(right)); });
    return *this;
}

RValue& RValue::operator+=(double right)
{
    switch (Value_Kind(this)) {
    case VALUE_NUMBER:
    case VALUE_BOOL:
        val += right;
        break;
    case VALUE_STRING:
        Error_Raise(kAddNumberToString);
        break;
    case VALUE_INT32:
        // The double is cut to an int32 first: int32 1 plus 2.5 gives 3.
        SetReal(*this, double(Add32(v32, Real_TruncToInt32(right))));
        break;
    case VALUE_INT64:
        // An int64 plus a double always becomes a number, so large int64 values lose precision
        // past 2^53.
        SetReal(*this, double(v64) + right);
        break;
    default: {
        RValue number = NumberValue(right);
        Value_InvalidTypeError("+=", this, &number);
        break;
    }
    }
    return *this;
}

RValue& RValue::operator+=(int64_t right)
{
    AddWhole(*this, right, [right] { return Int64Value(right); });
    return *this;
}

RValue& RValue::operator+=(const char* right)
{
    RValue text;
    // The text lives in a temporary string value that is released at the end. Its holder is never
    // shared past this call except through the copy made by string +=.
    Value_InitString(&text, right);
    // On a number kind the text is added as the number it parses to.
    uint32_t kind = Value_Kind(this);
    if (kind == VALUE_STRING || IsNumberKind(kind))
        *this += text;
    else
        Value_InvalidTypeError("+=", this, &text);
    Value_Release(&text);
    return *this;
}

RValue& RValue::operator|=(int right)
{
    switch (Value_Kind(this)) {
    case VALUE_NUMBER:
    case VALUE_BOOL:
        // The double is truncated to int64, OR-ed, then stored back as a double: 5.7 |= 2 gives
        // 7.0. NaN turns into INT64_MIN before the OR.
        val = double(Real_TruncToInt64(val) | int64_t(right));
        break;
    case VALUE_INT32:
        v32 |= right;
        break;
    case VALUE_INT64:
        v64 |= int64_t(right);
        break;
    default: {
        RValue number = NumberValue(double(right));
        Value_InvalidTypeError("|=", this, &number);
        break;
    }
    }
    return *this;
}

namespace {

// Shared by ++ and --: `step` is +1 or -1.
void StepValue(RValue& value, int step, const char* op)
{
    switch (Value_Kind(&value)) {
    case VALUE_NUMBER:
    case VALUE_BOOL:
        value.val += double(step);
        break;
    case VALUE_STRING: {
        // A string is parsed (raising when it does not parse) and becomes a number: "4"++ leaves
        // the number 5.
        double parsed = Value_ToReal(&value);
        SetReal(value, parsed + double(step));
        break;
    }
    case VALUE_INT32:
        // Wraps in 32 bits: INT32_MAX ++ gives INT32_MIN.
        value.v32 = Add32(value.v32, step);
        break;
    case VALUE_INT64:
        value.v64 = Add64(value.v64, step);
        break;
    default:
        // The same value is passed as both operands, so the message shows it twice.
        Value_InvalidTypeError(op, &value, &value);
        break;
    }
}

}  // namespace

RValue RValue::operator++(int)
{
    // The copy shares any string holder by count. The string step's SetReal then drops only this
    // value's reference, and the returned old value keeps its own.
    RValue old(*this);
    StepValue(*this, 1, "++");
    return old;
}

RValue RValue::operator--(int)
{
    RValue old(*this);
    StepValue(*this, -1, "--");
    return old;
}

RValue operator+(const RValue& left, const RValue& right)
{
    // Every binary operator copies the left side and applies the compound form, so the result kind
    // follows the left operand's rules above.
    RValue result(left);
    result += right;
    return result;
}

RValue operator-(const RValue& left, const RValue& right)
{
    RValue result(left);
    result -= right;
    return result;
}

RValue operator*(const RValue& left, const RValue& right)
{
    RValue result(left);
    result *= right;
    return result;
}

RValue operator/(const RValue& left, const RValue& right)
{
    RValue result(left);
    result /= right;
    return result;
}

RValue operator+(const RValue& left, int right)
{
    RValue result(left);
    result += right;
    return result;
}

RValue operator+(const RValue& left, double right)
{
    RValue result(left);
    result += right;
    return result;
}

RValue operator+(const RValue& left, float right)
{
    // The float is widened first and then follows the double overload, including its int32
    // truncation: int32 1 + 2.5f gives 3.
    return left + double(right);
}

RValue operator+(const RValue& left, int64_t right)
{
    RValue result(left);
    result += right;
    return result;
}

// Subtraction, multiplication and division with a scalar wrap it as a number, so an int32 left
// side becomes a number: int32 5 - 2 gives 3.0, while int32 5 + 2 stays int32 7.
RValue operator-(const RValue& left, int right) { return left - NumberValue(double(right)); }
RValue operator-(const RValue& left, double right) { return left - NumberValue(right); }
RValue operator-(const RValue& left, float right) { return left - NumberValue(double(right)); }
RValue operator*(const RValue& left, int right) { return left * NumberValue(double(right)); }
RValue operator*(const RValue& left, double right) { return left * NumberValue(right); }
RValue operator*(const RValue& left, float right) { return left * NumberValue(double(right)); }
RValue operator/(const RValue& left, double right) { return left / NumberValue(right); }

// A scalar on the left becomes a number value, so the result kind comes from number arithmetic: 2
// + int32 3 gives the number 5.
RValue operator+(int left, const RValue& right) { return NumberValue(double(left)) + right; }
RValue operator-(int left, const RValue& right) { return NumberValue(double(left)) - right; }
RValue operator*(int left, const RValue& right) { return NumberValue(double(left)) * right; }
RValue operator+(double left, const RValue& right) { return NumberValue(left) + right; }
RValue operator-(double left, const RValue& right) { return NumberValue(left) - right; }
RValue operator*(double left, const RValue& right) { return NumberValue(left) * right; }
RValue operator/(double left, const RValue& right) { return NumberValue(left) / right; }
// An int64 scalar on the left stays int64 and then follows the int64 rules: it is kept against
// int32 or int64 and becomes a number against a number.
RValue operator+(int64_t left, const RValue& right) { return Int64Value(left) + right; }
RValue operator*(int64_t left, const RValue& right) { return Int64Value(left) * right; }

int Value_Compare(const RValue* a, const RValue* b, double epsilon, bool raise)
{
    // -2 marks a pair that no helper handles. A helper can also return -2 itself when the right
    // kind is outside its switch.
    int result = -2;
    switch (Value_Kind(a)) {
    case VALUE_NUMBER:
    case VALUE_BOOL:
        result = CompareFromReal(a, b, epsilon, raise);
        break;
    case VALUE_INT32:
        result = CompareFromInt32(a, b, epsilon, raise);
        break;
    case VALUE_INT64:
        result = CompareFromInt64(a, b, raise);
        break;
    case VALUE_STRING:
        result = CompareFromString(a, b, raise);
        break;
    default:
        // Kinds without a dedicated helper compare only against the same kind. Objects, vectors
        // and other kinds not listed in CompareSameKind stay at -2.
        if (Value_Kind(a) == Value_Kind(b))
            result = CompareSameKind(a, b);
        break;
    }
    if (result != -2)
        return result;
    // An unhandled pair answers -1 only when the left is a number, so a number sorts before an
    // array. Every other unhandled pair, including a bool or string on the left, answers 1.
    return Value_Kind(a) == VALUE_NUMBER ? -1 : 1;
}
