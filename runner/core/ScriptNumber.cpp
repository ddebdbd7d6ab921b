/*
 * Turns values into numbers by the script language's rules. JS_TextToNumber skips whitespace, read
 * as UTF-8 code points, then hands the rest to ReadNumber, which handles hex, the three infinity
 * words or strtod. It keeps the result only when nothing but whitespace follows. F_JS_ToNumber
 * picks the conversion by value kind: strings go through the text rules, and objects through the
 * runtime's default-value call, whose primitive it converts again.
 */
#include "runner/core/ScriptNumber.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "runner/core/ScriptRuntime.h"
#include "runner/core/Value.h"

namespace {

// One UTF-8 character (1 to 4 bytes as the lead byte says; a truncated
// sequence stops at the terminator) and the position after it.
uint32_t ReadCodePoint(const char** text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(*text);
    uint32_t c = p[0];
    // The lead byte gives the continuation count; for U+3000 (E3 80 80) extra is 2, the lead keeps
    // 0x03, and two shifts of 6 give 0x3000.
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    if (extra > 0)
        c &= 0x3Fu >> extra;
    int used = 1;
    // Stops early at a zero byte, so a cut sequence never reads past the text's end.
    for (int i = 1; i <= extra && p[i] != 0; ++i, ++used)
        c = (c << 6) | (p[i] & 0x3Fu);
    *text += used;
    return c;
}

}  // namespace

bool JS_IsNumberWhitespace(uint32_t c)
{
    switch (c) {
    case 9: case 10: case 11: case 12: case 13: case 32: case 160:
    case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000: case 0xFEFF:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200A;
    }
}

namespace {

const char* SkipWhitespace(const char* text)
{
    for (;;) {
        const char* next = text;
        if (*next == '\0' || !JS_IsNumberWhitespace(ReadCodePoint(&next)))
            return text;
        text = next;
    }
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "0x..." as a signed 32-bit integer that wraps; null end when no digit.
double ReadHex(const char* text, const char** end)
{
    // Digits build up modulo 2^32 and are then read as signed, so "0xFFFFFFFF" gives -1.
    uint32_t value = 0;
    const char* p = text + 2;
    for (; HexDigit(*p) >= 0; ++p)
        value = value * 16u + uint32_t(HexDigit(*p));
    *end = p == text + 2 ? nullptr : p;
    return double(int32_t(value));
}

// The number at the start of `text`; `end` is where it stops, or null when
// the text does not start a number.
double ReadNumber(const char* text, const char** end)
{
    static constexpr struct { const char* word; double value; } kInfinities[] = {
        {"Infinity", HUGE_VAL}, {"-Infinity", -HUGE_VAL}, {"+Infinity", HUGE_VAL}};
    // Hex is tried first. The infinity words must match exactly, and the caller rejects any text
    // after them.
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        return ReadHex(text, end);
    for (const auto& infinity : kInfinities) {
        size_t n = std::strlen(infinity.word);
        if (std::strncmp(text, infinity.word, n) == 0) {
            *end = text + n;
            return infinity.value;
        }
    }
    char c = text[0];
    // Only a digit, point or sign goes to strtod; any other first character gives a null end,
    // which the caller turns into NaN.
    if ((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+') {
        char* stop = nullptr;
        double value = std::strtod(text, &stop);
        *end = stop;
        return value;
    }
    *end = nullptr;
    return 0.0;
}

void SetNumber(RValue* out, double number)
{
    // Frees what `out` held, a string for example, before it is overwritten.
    if (Value_NeedsRelease(out))
        Value_Free(out);
    out->val = number;
    out->kind = VALUE_NUMBER;
}

}  // namespace

double JS_NaN()
{
    double value;
    uint64_t bits = JS_NAN_BITS;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

bool JS_IsNaNValue(double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    // Only these exact bits count; a NaN from arithmetic with other bits answers false here.
    return bits == JS_NAN_BITS;
}

double JS_TextToNumber(const char* text)
{
    if (text == nullptr)
        return 0.0;
    text = SkipWhitespace(text);
    // Empty or all-whitespace text reads as 0, not NaN.
    if (*text == '\0')
        return 0.0;
    const char* end = nullptr;
    double number = ReadNumber(text, &end);
    if (end == nullptr)
        return JS_NaN();
    // Only trailing whitespace may follow: " 12 " gives 12, "12abc" gives NaN.
    return *SkipWhitespace(end) == '\0' ? number : JS_NaN();
}

int F_JS_ToNumber(RValue* out, const RValue* value)
{
    Value_CheckBool(value);
    switch (Value_Kind(value)) {
    case VALUE_NUMBER:
    case VALUE_BOOL:
        SetNumber(out, value->val);
        return JS_CONVERT_DONE;
    case VALUE_INT32:
        SetNumber(out, double(value->v32));
        return JS_CONVERT_DONE;
    case VALUE_INT64:
        SetNumber(out, double(value->v64));
        return JS_CONVERT_DONE;
    case VALUE_NULL:
        SetNumber(out, 0.0);
        return JS_CONVERT_DONE;
    case VALUE_UNDEFINED:
        SetNumber(out, JS_NaN());
        return JS_CONVERT_DONE;
    case VALUE_STRING:
        SetNumber(out, JS_TextToNumber(Value_GetCString(value)));
        return JS_CONVERT_DONE;
    case VALUE_OBJECT: {
        RValue primitive;
        // A null object pointer gives NaN with JS_CONVERT_FAILED, as if no method gave a
        // primitive.
        int status = value->pObject != nullptr ? ScriptRuntime_DefaultValue(value->pObject, &primitive, VALUE_NUMBER)
                                               : JS_CONVERT_FAILED;
        if (status == JS_CONVERT_DONE)
            F_JS_ToNumber(out, &primitive);
        else
            SetNumber(out, JS_NaN());
        Value_Release(&primitive);
        return status;
    }
    default:
        // Unlisted kinds leave `out` untouched and still report success.
        return JS_CONVERT_DONE;
    }
}
