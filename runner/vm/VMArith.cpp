// The arithmetic and bitwise instructions: typed mode over the operand
// types the instruction names, script mode over script values.
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "runner/core/MemoryManager.h"
#include "runner/core/RefString.h"
#include "runner/core/ValueOps.h"
#include "runner/core/ScriptNumber.h"
#include "runner/script/ScriptErrors.h"
#include "runner/script/ScriptPrototypes.h"
#include "runner/script/TypeConversion.h"
#include "runner/vm/VMHandlers.h"
#include "runner/vm/VMOperands.h"

namespace {

// One value per instruction. Rem and Mod differ: typed Rem yields a truncated quotient and Mod a
// remainder, and Rem never takes script mode.
enum class Op { Add, Sub, Mul, Div, Rem, Mod, And, Or, Xor, Shl, Shr };

// An instruction's error texts. The tables below fill the fields positionally in this order, so a
// new field must be added to every table.
struct OpTexts {
    const char* name;            // the instruction for messages
    // right and left are the reduction texts VM_ReadOperand gets for the operand on top of the
    // stack and the one beneath it.
    VMReduceTexts right;
    VMReduceTexts left;
    const char* stringRight;     // a variable right operand that cannot be parsed
    const char* stringOther;
    // Reported when the declared pair has no result place, or when Compute has no rule for the two
    // operand classes.
    const char* noOperation;
    // divideByZero and overflow are what Divisible reports for IntDivision::ByZero and
    // IntDivision::Overflow.
    const char* divideByZero;
    const char* overflow;
    // Script mode.
    const char* missingLeft;
    // missingLeft and missingRight are script mode's errors for an unset operand, printed after
    // the instruction's name.
    const char* missingRight;
    const char* convertLeft;
    const char* convertRight;
};

// Builds four texts by literal concatenation, so REDUCE("DoAdd", "1") starts with "DoAdd :1:
// illegal array use". Step 1 is used for the right operand and step 2 for the left.
#define REDUCE(prefix, step) \
    {prefix " :" step ": illegal array use", prefix " :" step ": illegal pointer use", \
     prefix " :" step ": undefined value", prefix " :" step ": Malformed variable"}

// The fields come in OpTexts order: name, right and left reduction texts, the two string texts,
// the three error texts, then the four script-mode texts.
const OpTexts kAdd = {"add", REDUCE("DoAdd", "1"), REDUCE("DoAdd", "2"), "", "", "DoAdd :: Execution Error", "",
                      "DoAdd :: integer division overflow", "could not find variable before '+' operator",
                      "could not find variable after '+' operator",
                      "Could not convert left-hand-side of add operator to a primitive",
                      "Could not convert right-hand-side of add operator to a primitive"};
const OpTexts kSub = {"sub", REDUCE("DoSub", "1"), REDUCE("DoSub", "2"),
                      "DoSub :: Execution Engine - Cannot operate on string type",
                      "DoSub :: Execution Engine - Cannot operate on string type", "DoSub:: Execution Error", "",
                      "", "could not find variable before '-'", "could not find variable after '-'",
                      "Could not convert left-hand-side of subtraction operator to a number",
                      "Could not convert right-hand-side of subtraction operator to a number"};
const OpTexts kMul = {"mul",
                      {"illegal array use", "illegal pointer use", "undefined value", "Variable is malformed"},
                      {"Variable is malformed", "illegal pointer use", "undefined value", "Variable is malformed"},
                      "", "", "DoMul :: Execution Error", "", "",
                      "could not find lhs variable on multiply", "could not find lhs variable on multiply",
                      "Could not convert left-hand-side of '*' operator to a number",
                      "Could not convert right-hand-side of '*' operator to a number"};
const OpTexts kDiv = {"div", REDUCE("DoDiv", "1"), REDUCE("DoDiv", "2"),
                      "DoDiv :1: Execution Engine - Cannot operate on string type",
                      "DoDiv :: Execution Engine - Cannot operate on string type", "DoDiv :: Execution Error",
                      "DoDiv :: Divide by zero", "DoDiv :: integer division overflow",
                      "could not find lhs variable on div", "could not find lhs variable on div",
                      "Could not convert left-hand-side of '*' operator to a number",
                      "Could not convert right-hand-side of '*' operator to a number"};
const OpTexts kRem = {"rem", REDUCE("DoRem", "1"), REDUCE("DoRem", "2"),
                      "DoRem :1: Execution Engine - Cannot operate on string type",
                      "DoRem :: Execution Engine - Cannot operate on string type", "DoRem :: Execution Error",
                      "DoRem :: Divide by zero", "DoRem :: integer division overflow", "", "", "", ""};
const OpTexts kMod = {"mod", REDUCE("DoMod", "1"), REDUCE("DoMod", "2"),
                      "DoMod :: Execution Engine - Cannot operate on string type",
                      "DoMod :: Execution Engine - Cannot operate on string type", "DoMod :: Execution Error",
                      "DoMod :: Divide by zero", "DoMod :: integer division overflow",
                      "could not find lhs variable on mod", "could not find lhs variable on mod",
                      "Could not convert left-hand-side of '%' operator to a number",
                      "Could not convert right-hand-side of '%' operator to a number"};
const OpTexts kAnd = {"and", REDUCE("DoAnd", "1"), REDUCE("DoAnd", "2"),
                      "DoAnd :: Execution Engine - Cannot operate on string type",
                      "DoAnd :: Execution Engine - Cannot operate on string type", "DoAnd :: Execution Error", "",
                      "", "could not find variable before '&'", "could not find variable after '&'",
                      "DoAdd - could not convert lhs expr to a number", "DoAdd - could not convert rhs expr to a number"};
const OpTexts kOr = {"or", REDUCE("DoOr", "1"), REDUCE("DoOr", "2"),
                     "DoOr :: Execution Engine - Cannot operate on string type",
                     "DoOr :: Execution Engine - Cannot operate on string type", "DoOr :: Execution Error", "", "",
                     "could not find variable before '|'", "could not find variable after '|'",
                     "DoOr - could not convert lhs expr to a number", "DoOr - could not convert rhs expr to a number"};
const OpTexts kXor = {"xor", REDUCE("DoXor", "1"), REDUCE("DoXor", "2"),
                      "DoXor :: Execution Engine - Cannot operate on string type",
                      "DoXor :: Execution Engine - Cannot operate on string type", "DoXor :: Execution Error", "",
                      "", "could not find variable before '^'", "could not find variable after '^'",
                      "DoXor - could not convert lhs expr to a number", "DoXor - could not convert rhs expr to a number"};
const OpTexts kShl = {"shl",
                      {"DoShl :: illegal array use", "DoShl :: illegal pointer use", "DoShl :: undefined value",
                       "DoShl :: Malformed variable"},
                      REDUCE("DoShl", "2"), "DoShl :: Execution Engine - Cannot operate on string type",
                      "DoShl :: Execution Engine - Cannot operate on string type", "DoShl :: Execution Error", "", "",
                      "could not find variable before '<<'", "could not find variable after '<<'",
                      "DoOr - could not convert lhs expr to a number", "DoOr - could not convert rhs expr to a number"};
const OpTexts kShr = {"shr", REDUCE("DoShr", "1"), REDUCE("DoShr", "2"),
                      "DoShr :: Execution Engine - Cannot operate on string type",
                      "DoShr :: Execution Engine - Cannot operate on string type", "DoShr :: Execution Error", "", "",
                      "could not find variable before '>>'", "could not find variable after '>>'",
                      "DoOr - could not convert lhs expr to a number #2", "DoOr - could not convert rhs expr to a number #2"};

#undef REDUCE

// Every instruction but Add and Mul parses string operands as reals (ParseReal in Typed) and
// counts a declared string as a double in ResultPlace. Add and Mul keep strings, for joining and
// repetition.
bool Converting(Op op)
{
    return op != Op::Add && op != Op::Mul;
}

bool IsNumeric(VMClass c)
{
    return c == VMC_DOUBLE || c == VMC_INT || c == VMC_LONG;
}

// The result place of a declared pair (a string counted as a double in the
// converting instructions): 0 when the pair has none.
int32_t ResultPlace(Op op, uint32_t left, uint32_t right)
{
    if (Converting(op)) {
        if (left == VM_TYPE_STRING)
            left = VM_TYPE_DOUBLE;
        if (right == VM_TYPE_STRING)
            right = VM_TYPE_DOUBLE;
    }
    // The two 4-bit type codes are packed into one byte with left high, so left 2 and right 3 give
    // 0x23, an 8-byte result. The answer is the result's size in stack bytes.
    const uint32_t pair = left << 4 | right;
    switch (pair) {
    // These hold for every instruction. Codes 0, 2 and 3 paired give 8 bytes, except 2 with 2,
    // which gives 4. Code 5 paired with 0, 2, 3 or 5 either way gives 16.
    case 0x00: case 0x02: case 0x03: case 0x20: case 0x23: case 0x30: case 0x32: case 0x33:
        return 8;
    case 0x22:
        return 4;
    case 0x05: case 0x25: case 0x35: case 0x50: case 0x52: case 0x53: case 0x55:
        return 16;
    default:
        break;
    }
    // Pair 0x44 has a 4-byte result only for the bitwise and shift instructions. 0x45 and 0x54
    // give 16 bytes only for And and Or, so Xor and the shifts get 0 for them.
    const bool bitwise = op == Op::And || op == Op::Or || op == Op::Xor || op == Op::Shl || op == Op::Shr;
    if (bitwise && pair == 0x44)
        return 4;
    if ((op == Op::And || op == Op::Or) && (pair == 0x45 || pair == 0x54))
        return 16;
    // Code 6 pairs only for Add and Mul: Add with 0, 2, 3 or 6, Mul only with 6, and 5 with 6
    // either way for both. So Add of 0x26 gives 4 bytes, while Mul of 0x26 gives 0.
    if (op == Op::Add && (pair == 0x06 || pair == 0x36))
        return 8;
    if (op == Op::Add && (pair == 0x26 || pair == 0x66))
        return 4;
    if (op == Op::Mul && pair == 0x66)
        return 4;
    if ((op == Op::Add || op == Op::Mul) && (pair == 0x56 || pair == 0x65))
        return 16;
    // 0 means no typed result; Typed then reports noOperation, stores nothing and pops both
    // operands.
    return 0;
}

// Carries the frame and texts into the compute helpers. failed is set once an error has been
// reported. It lets ComputeMul answer true for a refused repetition that was already reported, so
// noOperation is not reported as well.
struct Context {
    VMFrame* frame;
    const OpTexts* texts;
    bool failed = false;  // an error was reported while computing
};

VMResult Double(double d)
{
    VMResult r;
    r.cls = VMC_DOUBLE;
    r.d = d;
    return r;
}
VMResult Int(int32_t i)
{
    VMResult r;
    r.cls = VMC_INT;
    r.i = i;
    return r;
}
VMResult Long(int64_t l)
{
    VMResult r;
    r.cls = VMC_LONG;
    r.l = l;
    return r;
}

bool AnyDouble(const VMOperand& l, const VMOperand& r)
{
    return l.cls == VMC_DOUBLE || r.cls == VMC_DOUBLE;
}
bool BothInt(const VMOperand& l, const VMOperand& r)
{
    return l.cls == VMC_INT && r.cls == VMC_INT;
}

// The two texts in one new holder, copied once.
RefString* Join(const RefString* l, const RefString* r)
{
    // A null holder or null text counts as empty, so joining with a missing string copies just the
    // other side. Callers check beforehand that the total fits.
    const int32_t a = l != nullptr && l->text != nullptr ? l->length : 0;
    const int32_t b = r != nullptr && r->text != nullptr ? r->length : 0;
    RefString* holder = RefString_Make(size_t(a) + size_t(b));
    if (a > 0)
        std::memcpy(holder->text, l->text, size_t(a));
    if (b > 0)
        std::memcpy(holder->text + a, r->text, size_t(b));
    return holder;
}

// A string repeated; refused when the result would not fit a string.
bool Repeat(Context& c, const VMOperand& string, int64_t count, VMResult* out)
{
    out->cls = VMC_STRING;
    const int64_t length = string.s != nullptr ? string.s->length : 0;
    // A zero or negative count, or an empty string, gives a new empty string rather than an error,
    // so a count of -2 yields "".
    if (count <= 0 || length == 0) {
        out->s = RefString_New("");
        return true;
    }
    // Dividing instead of multiplying keeps the check itself from overflowing. With length 3, the
    // largest count allowed is (INT32_MAX - 1) / 3 = 715827882.
    if (count > (INT32_MAX - 1) / length) {
        VM_Error(c.frame, "DoMul :: string repetition of %lld characters %lld times is too long",
                 static_cast<long long>(length), static_cast<long long>(count));
        c.failed = true;
        return false;
    }
    // Built in place, the filled part copied onto itself doubling: a large
    // repetition costs one allocation and a few copies.
    const size_t total = size_t(length * count);
    RefString* holder = RefString_Make(total);
    std::memcpy(holder->text, VM_OperandText(string), size_t(length));
    // Each pass copies the filled prefix after itself, capped by what remains; step never exceeds
    // filled, so the memcpy source and destination never overlap. For "ab" five times, filled
    // grows 2, 4, 8 and then 10, the last pass copying only 2.
    for (size_t filled = size_t(length); filled < total;) {
        const size_t step = filled < total - filled ? filled : total - filled;
        std::memcpy(holder->text + filled, holder->text, step);
        filled += step;
    }
    out->s = holder;
    return true;
}

// The core's integer division rule, reported with the instruction's texts.
template <class Int>
bool Divisible(Context& c, Int a, Int b)
{
    // On ByZero or Overflow the matching text is reported, failed is set and false is returned.
    // Callers then store 0 instead of dividing.
    switch (Int_CheckDivision(a, b)) {
    case IntDivision::ByZero: VM_Error(c.frame, "%s", c.texts->divideByZero); break;
    case IntDivision::Overflow: VM_Error(c.frame, "%s", c.texts->overflow); break;
    case IntDivision::Fine: return true;
    }
    c.failed = true;
    return false;
}

// Two numeric operands: a double when either is one, else the int or
// long result wrapping around in its width. False for other classes.
template <class Apply>
bool NumericPair(const VMOperand& l, const VMOperand& r, VMResult* out, Apply apply)
{
    // apply runs on doubles, uint32_t or uint64_t as the classes decide, and an int mixed with a
    // long takes the long path.
    if (!IsNumeric(l.cls) || !IsNumeric(r.cls))
        return false;
    if (AnyDouble(l, r))
        *out = Double(apply(VM_AsDouble(l), VM_AsDouble(r)));
    else if (BothInt(l, r))
        *out = Int(int32_t(apply(uint32_t(l.i), uint32_t(r.i))));
    else
        *out = Long(int64_t(apply(uint64_t(VM_AsLong(l)), uint64_t(VM_AsLong(r)))));
    return true;
}

bool ComputeAdd(Context& c, const VMOperand& l, const VMOperand& r, VMResult* out)
{
    if (NumericPair(l, r, out, [](auto a, auto b) { return a + b; }))
        return true;
    // Two strings join into one new string. Past INT32_MAX - 1 characters the error is reported,
    // but true is returned with a null string, so the caller stores that rather than also
    // reporting noOperation.
    if (l.cls == VMC_STRING && r.cls == VMC_STRING) {
        const int64_t length = int64_t(l.s != nullptr ? l.s->length : 0) + (r.s != nullptr ? r.s->length : 0);
        if (length > INT32_MAX - 1) {
            VM_Error(c.frame, "DoAdd :: joined string of %lld characters is too long", static_cast<long long>(length));
            c.failed = true;
            out->cls = VMC_STRING;
            out->s = nullptr;
            return true;
        }
        out->cls = VMC_STRING;
        out->s = Join(l.s, r.s);
        return true;
    }
    // Only a numeric left with a string right parses the string; a string left with a number right
    // has no rule. A double left adds the parsed real truncated, so 1.5 plus "2.9" gives 3.5. An
    // int or long left adds the string's integer value with wrapping.
    if (r.cls != VMC_STRING || !IsNumeric(l.cls))
        return false;
    bool failed = false;
    if (l.cls == VMC_DOUBLE) {
        double parsed = VM_StringToReal(VM_OperandText(r), true, &failed);
        *out = Double(l.d + double(VM_TruncInt(parsed)));
    } else if (l.cls == VMC_INT) {
        *out = Int(int32_t(uint32_t(l.i) + uint32_t(VM_StringToInt64(VM_OperandText(r), true, &failed))));
    } else {
        *out = Long(int64_t(uint64_t(l.l) + uint64_t(VM_StringToInt64(VM_OperandText(r), true, &failed))));
    }
    return true;
}

bool ComputeSub(const VMOperand& l, const VMOperand& r, VMResult* out)
{
    return NumericPair(l, r, out, [](auto a, auto b) { return a - b; });
}

bool ComputeMul(Context& c, const VMOperand& l, const VMOperand& r, VMResult* out)
{
    if (NumericPair(l, r, out, [](auto a, auto b) { return a * b; }))
        return true;
    // Repetition needs the count on the left and the string on the right; a string on the left has
    // no rule. A double count is truncated first, so 2.7 with "ab" gives "abab".
    if (r.cls == VMC_STRING && l.cls == VMC_DOUBLE)
        return Repeat(c, r, VM_TruncInt(l.d), out) || c.failed;
    if (r.cls == VMC_STRING && l.cls == VMC_INT)
        return Repeat(c, r, l.i, out) || c.failed;
    return false;
}

// With a double on either side the division is done in doubles, so a zero divisor gives an
// infinity or NaN with no error. Integer division is checked first and stores 0 when refused: 7 /
// 0 as ints reports divideByZero and yields 0, while 7 / 2 yields 3.
bool ComputeDiv(Context& c, const VMOperand& l, const VMOperand& r, VMResult* out)
{
    if (!IsNumeric(l.cls) || !IsNumeric(r.cls))
        return false;
    if (AnyDouble(l, r)) {
        *out = Double(VM_AsDouble(l) / VM_AsDouble(r));
    } else if (BothInt(l, r)) {
        *out = Int(Divisible<int32_t>(c, l.i, r.i) ? l.i / r.i : 0);
    } else {
        int64_t a = VM_AsLong(l);
        int64_t b = VM_AsLong(r);
        *out = Long(Divisible<int64_t>(c, a, b) ? a / b : 0);
    }
    return true;
}

bool ComputeRem(Context& c, const VMOperand& l, const VMOperand& r, VMResult* out)
{
    if (!IsNumeric(l.cls) || !IsNumeric(r.cls))
        return false;
    // A double divisor is truncated, and the result is the truncated quotient as a double: 7 with
    // 2.9 divides 7 by 2 and gives 3.0.
    if (r.cls == VMC_DOUBLE) {
        // A divisor whose magnitude truncates to 0 counts as zero.
        if (VM_TruncInt(std::fabs(r.d)) == 0) {
            // Called only to report the divide-by-zero text; its false answer is not needed
            // because the result is fixed at 0.0.
            Divisible<int64_t>(c, 1, 0);
            *out = Double(0.0);
            return true;
        }
        if (l.cls == VMC_INT) {
            int32_t b = VM_TruncInt(r.d);
            *out = Double(Divisible<int32_t>(c, l.i, b) ? double(l.i / b) : 0.0);
        } else {
            int64_t a = l.cls == VMC_DOUBLE ? VM_TruncLong(l.d) : l.l;
            int64_t b = VM_TruncLong(r.d);
            *out = Double(Divisible<int64_t>(c, a, b) ? double(a / b) : 0.0);
        }
        return true;
    }
    // A double left with an int or long divisor: the left is truncated to a long. The quotient is
    // a double for an int divisor but a long for a long divisor.
    if (l.cls == VMC_DOUBLE) {
        int64_t a = VM_TruncLong(l.d);
        int64_t b = VM_AsLong(r);
        int64_t q = Divisible<int64_t>(c, a, b) ? a / b : 0;
        *out = r.cls == VMC_INT ? Double(double(q)) : Long(q);
        return true;
    }
    if (BothInt(l, r)) {
        *out = Int(Divisible<int32_t>(c, l.i, r.i) ? l.i / r.i : 0);
        return true;
    }
    int64_t a = VM_AsLong(l);
    int64_t b = VM_AsLong(r);
    *out = Long(Divisible<int64_t>(c, a, b) ? a / b : 0);
    return true;
}

bool ComputeMod(Context& c, const VMOperand& l, const VMOperand& r, VMResult* out)
{
    if (!IsNumeric(l.cls) || !IsNumeric(r.cls))
        return false;
    if (r.cls == VMC_DOUBLE) {
        // A double divisor below 1e-10 in magnitude counts as zero, so 5 mod 1e-12 reports divide
        // by zero and gives 0.0. Otherwise fmod keeps the left's sign: -7 mod 3.0 gives -1.0.
        if (std::fabs(r.d) < 1e-10) {
            Divisible<int64_t>(c, 1, 0);
            *out = Double(0.0);
        } else {
            *out = Double(std::fmod(VM_AsDouble(l), r.d));
        }
        return true;
    }
    // Asking Divisible about 1 and the divisor in effect tests only the divisor for zero; fmod
    // then runs on doubles.
    if (l.cls == VMC_DOUBLE) {
        *out = Double(Divisible<int64_t>(c, 1, VM_AsLong(r)) ? std::fmod(l.d, VM_AsDouble(r)) : 0.0);
        return true;
    }
    // Integer % truncates toward zero, so -7 % 3 gives -1.
    if (BothInt(l, r)) {
        *out = Int(Divisible<int32_t>(c, l.i, r.i) ? l.i % r.i : 0);
        return true;
    }
    int64_t a = VM_AsLong(l);
    int64_t b = VM_AsLong(r);
    *out = Long(Divisible<int64_t>(c, a, b) ? a % b : 0);
    return true;
}

bool ComputeLogic(Op op, const VMOperand& l, const VMOperand& r, VMResult* out)
{
    auto apply = [op](int64_t a, int64_t b) -> int64_t {
        return op == Op::And ? (a & b) : op == Op::Or ? (a | b) : (a ^ b);
    };
    // Two bools give an int 0 or 1, with Xor as inequality.
    if (l.cls == VMC_BOOL && r.cls == VMC_BOOL) {
        bool a = l.i != 0;
        bool b = r.i != 0;
        out->cls = VMC_INT;
        out->i = op == Op::And ? (a && b) : op == Op::Or ? (a || b) : (a != b);
        return true;
    }
    // A bool mixed with a number works only for And and Or against a double. The double is
    // truncated to a long and combined with the flag, which counts as 1 for Or only when it holds
    // exactly 1. So 6.9 & true gives 0.0 and 6.9 | true gives 7.0; any other mix with a bool has
    // no rule.
    if (l.cls == VMC_BOOL || r.cls == VMC_BOOL) {
        const VMOperand& other = l.cls == VMC_BOOL ? r : l;
        const VMOperand& flag = l.cls == VMC_BOOL ? l : r;
        if (other.cls != VMC_DOUBLE || op == Op::Xor)
            return false;
        int64_t bits = op == Op::And ? flag.i : (flag.i == 1 ? 1 : 0);
        *out = Double(double(apply(VM_TruncLong(other.d), bits)));
        return true;
    }
    if (!IsNumeric(l.cls) || !IsNumeric(r.cls))
        return false;
    // With a double on either side, both sides become longs and the result is a double, so 5.8 & 3
    // gives 1.0.
    if (AnyDouble(l, r)) {
        int64_t a = l.cls == VMC_DOUBLE ? VM_TruncLong(l.d) : VM_AsLong(l);
        int64_t b = r.cls == VMC_DOUBLE ? VM_TruncLong(r.d) : VM_AsLong(r);
        *out = Double(double(apply(a, b)));
    } else if (BothInt(l, r)) {
        *out = Int(int32_t(apply(l.i, r.i)));
    } else {
        *out = Long(apply(VM_AsLong(l), VM_AsLong(r)));
    }
    return true;
}

// The count is masked to its low 8 bits, so 256 acts as 0. A count of 64 or more shifts everything
// out: 0 for a left shift, and the sign (-1 or 0) for a right shift. clearTop then zeroes bit 63,
// so -1 >> 4 with clearTop gives INT64_MAX.
int64_t Shift64(Op op, int64_t value, int64_t count, bool clearTop)
{
    const uint32_t n = uint32_t(count) & 0xFF;
    if (op == Op::Shl)
        return n < 64 ? int64_t(uint64_t(value) << n) : 0;
    int64_t shifted = n < 64 ? value >> n : (value < 0 ? -1 : 0);
    return clearTop ? int64_t(uint64_t(shifted) & 0x7FFFFFFFFFFFFFFFull) : shifted;
}

// Unlike the 64-bit form, counts wrap modulo 32, so 33 shifts by 1. clearTop zeroes bit 31 after
// the arithmetic shift: -8 >> 1 gives -4, and cleared gives 2147483644.
int32_t Shift32(Op op, int32_t value, int64_t count, bool clearTop)
{
    const uint32_t n = uint32_t(count) & 31;
    if (op == Op::Shl)
        return int32_t(uint32_t(value) << n);
    int32_t shifted = value >> n;
    return clearTop ? int32_t(uint32_t(shifted) & 0x7FFFFFFFu) : shifted;
}

bool ComputeShift(Op op, uint32_t word, const VMOperand& l, const VMOperand& r, VMResult* out)
{
    if (!IsNumeric(l.cls) || !IsNumeric(r.cls))
        return false;
    // Bit 0x8000 of the word marks the clearing form of Shr, and the same bit picks the unsigned
    // shift in script mode; Shl ignores it.
    const bool clearTop = op == Op::Shr && (word & 0x8000) != 0;
    // A long count contributes only its low 32 bits, read as unsigned, and both shift helpers mask
    // further.
    const int64_t count = r.cls == VMC_DOUBLE ? VM_TruncLong(r.d) : r.cls == VMC_LONG ? int64_t(uint32_t(r.l)) : r.i;
    // An int left with an int or double count uses the 32-bit shift. A double count makes the
    // result a double; for Shr that double reads the 32-bit pattern as unsigned, so -8 >> 1 gives
    // 4294967292.0.
    if (l.cls == VMC_INT && r.cls != VMC_LONG) {
        int32_t shifted = Shift32(op, l.i, count, clearTop);
        if (r.cls == VMC_DOUBLE)
            *out = Double(op == Op::Shr ? double(uint32_t(shifted)) : double(shifted));
        else
            *out = Int(shifted);
        return true;
    }
    // Otherwise the left becomes a long and the 64-bit shift applies. With a double on either side
    // the result is a double, and Shr's result is read as unsigned 64-bit.
    int64_t value = l.cls == VMC_DOUBLE ? VM_TruncLong(l.d) : VM_AsLong(l);
    int64_t shifted = Shift64(op, value, count, clearTop);
    if (AnyDouble(l, r))
        *out = Double(op == Op::Shr ? double(uint64_t(shifted)) : double(shifted));
    else
        *out = Long(shifted);
    return true;
}

// False means the instruction has no rule for the two operand classes; Typed then reports
// noOperation and stores 0.0.
bool Compute(Op op, Context& c, uint32_t word, const VMOperand& l, const VMOperand& r, VMResult* out)
{
    switch (op) {
    case Op::Add: return ComputeAdd(c, l, r, out);
    case Op::Sub: return ComputeSub(l, r, out);
    case Op::Mul: return ComputeMul(c, l, r, out);
    case Op::Div: return ComputeDiv(c, l, r, out);
    case Op::Rem: return ComputeRem(c, l, r, out);
    case Op::Mod: return ComputeMod(c, l, r, out);
    case Op::And:
    case Op::Or:
    case Op::Xor: return ComputeLogic(op, l, r, out);
    case Op::Shl:
    case Op::Shr: return ComputeShift(op, word, l, r, out);
    }
    return false;
}

// The right operand sits at sp and the left just above it, each taking VM_StackSize bytes for its
// declared type. The left read comes first in the && expression, so it always runs and is released
// whatever happened to the right.
uint8_t* Typed(Op op, const OpTexts& texts, uint32_t word, uint8_t* sp, VMFrame* frame)
{
    const uint32_t rightType = VM_FirstType(word);
    const uint32_t leftType = VM_SecondType(word);
    const int32_t rightSize = VM_StackSize(rightType);
    const int32_t leftSize = VM_StackSize(leftType);
    const VMStringRule rule = Converting(op) ? VMStringRule::ParseReal : VMStringRule::Keep;
    VMOperand right;
    VMOperand left;
    bool usable = VM_ReadOperand(frame, sp, rightType, rule, texts.right,
                                 rightType == VM_TYPE_VARIABLE ? texts.stringRight : texts.stringOther, false, &right);
    usable = VM_ReadOperand(frame, sp + rightSize, leftType, rule, texts.left, texts.stringOther, false, &left) &&
             usable;
    const int32_t place = ResultPlace(op, leftType, rightType);
    // The result overwrites the operands from their far end. Two 8-byte operands with an 8-byte
    // result land at sp + 8; a 4-byte right, a 16-byte left and a 16-byte result land at sp + 4.
    uint8_t* result = sp + rightSize + leftSize - place;
    Context context{frame, &texts};
    VMResult value;
    // With no result place the error is reported but nothing is stored, and the returned top pops
    // both operands.
    if (usable && place == 0) {
        VM_Error(frame, "%s", texts.noOperation);
    } else if (usable && !Compute(op, context, word, left, right, &value)) {
        VM_Error(frame, "%s", texts.noOperation);
        value = Double(0.0);
    }
    VM_ReleaseOperand(&right);
    VM_ReleaseOperand(&left);
    if (place == 0)
        return sp + rightSize + leftSize;
    // An unreadable operand still stores 0.0, so the stack keeps the shape the declared types
    // promise.
    if (!usable)
        value = Double(0.0);
    VM_StoreResult(result, place, value);
    return result;
}

// Object operands become primitives ("+" asks for no hint, the others for
// a number); false when a conversion threw, nothing to push then.
bool ObjectsToPrimitives(Op op, RValue* left, RValue* right)
{
    for (RValue* operand : {left, right}) {
        if (Value_Kind(operand) != VALUE_OBJECT)
            continue;
        RValue primitive;
        // Add asks for no hint and the others for a number. A status of 1 becomes a type error
        // here; any other nonzero status returns false with no new throw.
        const int status = F_JS_ToPrimitive(&primitive, operand, op == Op::Add ? VALUE_UNDEFINED : VALUE_NUMBER);
        if (status != 0) {
            Value_Release(&primitive);
            if (status == 1)
                JS_ThrowTypeError("NoMessage");
            return false;
        }
        Value_Release(operand);
        *operand = primitive;
        Value_Release(&primitive);
    }
    return true;
}

// Script mode over primitives; object operands go through the script
// object runtime's conversions first.
uint8_t* Script(Op op, const OpTexts& texts, uint32_t word, uint8_t* sp, VMFrame* frame)
{
    RValue left;
    RValue right;
    // Every exit goes through finish, so both taken values are released once on every path; the
    // result is pushed relative to top.
    uint8_t* top = VM_TakeScriptOperands(word, sp, &left, &right);
    auto finish = [&](uint8_t* at) {
        Value_Release(&left);
        Value_Release(&right);
        return at;
    };
    // A missing operand reports an error and pushes nothing.
    if (left.kind == VALUE_UNSET) {
        VM_Error(frame, "%s: %s", texts.name, texts.missingLeft);
        return finish(top);
    }
    if (right.kind == VALUE_UNSET) {
        VM_Error(frame, "%s: %s", texts.name, texts.missingRight);
        return finish(top);
    }
    // Objects are converted only once the script object runtime is ready. Before that, an object
    // goes on unchanged, and a failed conversion below is reported as needing the runtime.
    if (JS_RuntimeReady() && !ObjectsToPrimitives(op, &left, &right))
        return finish(top);
    const uint32_t mode = VM_Mode(word);
    // Only Add in mode 1 joins, and only when either side is a string, so 1 + "a" gives "1a". Add
    // in mode 2 always adds numbers.
    if (op == Op::Add && mode == 1 && (left.kind == VALUE_STRING || right.kind == VALUE_STRING)) {
        RefString* a = VM_ScriptToString(left);
        RefString* b = VM_ScriptToString(right);
        if (a == nullptr || b == nullptr) {
            RefString_Drop(a);
            RefString_Drop(b);
            VM_Error(frame, "%s: an object operand needs the script object runtime", texts.name);
            return finish(top);
        }
        if (int64_t(a->length) + b->length > INT32_MAX - 1) {
            VM_Error(frame, "%s: joined string of %lld characters is too long", texts.name,
                     static_cast<long long>(int64_t(a->length) + b->length));
            RefString_Drop(a);
            RefString_Drop(b);
            return finish(top);
        }
        VMResult value;
        value.cls = VMC_STRING;
        value.s = Join(a, b);
        RefString_Drop(a);
        RefString_Drop(b);
        // The joined string is stored as a 16-byte value just below top.
        VM_StoreResult(top - 16, 16, value);
        return finish(top - 16);
    }
    double a = 0.0;
    double b = 0.0;
    if (!VM_ScriptToNumber(left, &a) || !VM_ScriptToNumber(right, &b)) {
        VM_Error(frame, "%s: an object operand needs the script object runtime", texts.name);
        return finish(top);
    }
    double number = 0.0;
    switch (op) {
    case Op::Add: number = a + b; break;
    case Op::Sub: number = a - b; break;
    case Op::Mul: number = a * b; break;
    case Op::Div: number = a / b; break;
    // Script remainder rules apply. A NaN or infinite left, or a zero divisor, gives NaN. An
    // infinite divisor or a zero left returns the left unchanged, so 5 % Infinity gives 5.
    // Everything else uses fmod.
    case Op::Mod:
        if (std::isnan(a) || std::isnan(b) || std::isinf(a) || b == 0.0)
            number = std::numeric_limits<double>::quiet_NaN();
        else if (std::isinf(b) || a == 0.0)
            number = a;
        else
            number = std::fmod(a, b);
        break;
    // Bitwise operands go through 32-bit conversion, and shift counts keep only their low 5 bits,
    // so 1 << 33 gives 2.
    case Op::And: number = double(VM_ToInt32(a) & VM_ToInt32(b)); break;
    case Op::Or: number = double(VM_ToInt32(a) | VM_ToInt32(b)); break;
    case Op::Xor: number = double(VM_ToInt32(a) ^ VM_ToInt32(b)); break;
    case Op::Shl: number = double(int32_t(uint32_t(VM_ToInt32(a)) << (VM_ToUint32(b) & 31))); break;
    case Op::Shr:
        if ((word & 0x8000) != 0)
            number = double(VM_ToUint32(a) >> (VM_ToUint32(b) & 31));
        else
            number = double(VM_ToInt32(a) >> (VM_ToUint32(b) & 31));
        break;
    // ScriptMode never answers true for Rem, so this case is not reached and would leave 0.
    case Op::Rem: break;
    }
    return finish(VM_PushNumber(top, number));
}

// Mode 0 is always typed. Add takes script mode in modes 1 and 2; Sub, Mul, Div and Mod only in
// mode 1; the bitwise and shift instructions in any nonzero mode; and Rem never.
bool ScriptMode(Op op, uint32_t word)
{
    const uint32_t mode = VM_Mode(word);
    switch (op) {
    case Op::Add: return mode == 1 || mode == 2;
    case Op::Rem: return false;
    case Op::Sub: case Op::Mul: case Op::Div: case Op::Mod: return mode == 1;
    default: return mode != 0;
    }
}

uint8_t* Run(Op op, const OpTexts& texts, uint32_t word, uint8_t* sp, VMFrame* frame)
{
    return ScriptMode(op, word) ? Script(op, texts, word, sp, frame) : Typed(op, texts, word, sp, frame);
}

}  // namespace

uint8_t* VM_Add(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* frame)
{
    // The common typed cases without the general reduction.
    const uint32_t pair = (word >> 16) & 0xFF;
    if (VM_Mode(word) == 0) {
        if (pair == 0x22) {
            // Pair 0x22: the right 4 bytes at sp and the left at sp + 4. The wrapped sum replaces
            // the left, and sp + 4 becomes the new top.
            VM_Store<int32_t>(sp + 4, int32_t(VM_Load<uint32_t>(sp + 4) + VM_Load<uint32_t>(sp)));
            return sp + 4;
        }
        if (pair == 0x00) {
            VM_Store<double>(sp + 8, VM_Load<double>(sp + 8) + VM_Load<double>(sp));
            return sp + 8;
        }
        // Pair 0x55: two 16-byte values. Only two numbers are added in place, with flags cleared;
        // strings, objects and anything else take the general path.
        if (pair == 0x55) {
            RValue right = VM_LoadValue(sp);
            RValue left = VM_LoadValue(sp + 16);
            if (right.kind == VALUE_NUMBER && left.kind == VALUE_NUMBER) {
                left.val += right.val;
                left.flags = 0;
                VM_StoreValue(sp + 16, left);
                return sp + 16;
            }
        }
    }
    return Run(Op::Add, kAdd, word, sp, frame);
}

uint8_t* VM_Sub(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* frame)
{
    const uint32_t pair = (word >> 16) & 0xFF;
    if (VM_Mode(word) == 0) {
        if (pair == 0x22) {
            VM_Store<int32_t>(sp + 4, int32_t(VM_Load<uint32_t>(sp + 4) - VM_Load<uint32_t>(sp)));
            return sp + 4;
        }
        if (pair == 0x00) {
            VM_Store<double>(sp + 8, VM_Load<double>(sp + 8) - VM_Load<double>(sp));
            return sp + 8;
        }
    }
    return Run(Op::Sub, kSub, word, sp, frame);
}

// The remaining instructions have no fast path and go straight to Run with their own texts.
uint8_t* VM_Mul(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* frame) { return Run(Op::Mul, kMul, word, sp, frame); }
uint8_t* VM_Div(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* frame) { return Run(Op::Div, kDiv, word, sp, frame); }
uint8_t* VM_Rem(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* frame) { return Run(Op::Rem, kRem, word, sp, frame); }
uint8_t* VM_Mod(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* frame) { return Run(Op::Mod, kMod, word, sp, frame); }
uint8_t* VM_And(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* frame) { return Run(Op::And, kAnd, word, sp, frame); }
uint8_t* VM_Or(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* frame) { return Run(Op::Or, kOr, word, sp, frame); }
uint8_t* VM_Xor(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* frame) { return Run(Op::Xor, kXor, word, sp, frame); }
uint8_t* VM_Shl(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* frame) { return Run(Op::Shl, kShl, word, sp, frame); }
uint8_t* VM_Shr(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* frame) { return Run(Op::Shr, kShr, word, sp, frame); }

// Gives the bytes an arithmetic instruction leaves on the stack, without running it. Script mode
// gives 16, and otherwise ResultPlace decides from the declared types, left first. Slot 12 (Add)
// in mode 0 with both types 2 gives 4; a slot that is none of these instructions gives 0.
int32_t VM_OperatorResultBytes(uint32_t word)
{
    Op op;
    switch (VM_Slot(word)) {
    case 8: op = Op::Mul; break;
    case 9: op = Op::Div; break;
    case 10: op = Op::Rem; break;
    case 11: op = Op::Mod; break;
    case 12: op = Op::Add; break;
    case 13: op = Op::Sub; break;
    case 14: op = Op::And; break;
    case 15: op = Op::Or; break;
    case 16: op = Op::Xor; break;
    case 19: op = Op::Shl; break;
    case 20: op = Op::Shr; break;
    default: return 0;
    }
    if (ScriptMode(op, word))
        return 16;
    return ResultPlace(op, VM_SecondType(word), VM_FirstType(word));
}
