/*
 * Turns doubles into text. JS_FormatNumber answers NaN, the infinities and both zeros from their
 * IEEE 754 bit patterns. For any other value it takes the decimal digits and exponent from
 * std::to_chars in scientific form, then lets JS_LayoutNumberDigits place the sign, the point, any
 * padding zeros and the exponent, answering null instead of writing past `size`. The radix helpers
 * write integer digits by repeated division and fraction digits by repeated multiplication. The
 * digit tests accept letters in either case.
 */
#include "runner/script/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// Digit values 0 to 35 index this table. JS_DigitValue also accepts the matching upper-case
// letters.
constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";

uint64_t BitsOf(double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The decimal digits of a finite non-zero |value| and its point position:
// `digits` <= 0 the shortest round trip, else that many significant digits
// correctly rounded; trailing zeros removed.
int32_t DecimalDigits(double value, int32_t digits, char* out, int32_t* decpt)
{
    char text[64];
    // Scientific format with no precision gives the shortest round-trip form. Example: 1234.5
    // gives "1.2345e+03", so the digits are "12345", the exponent is 3 and decpt is 4.
    std::to_chars_result done = digits <= 0 ? std::to_chars(text, text + sizeof text, std::fabs(value),
                                                            std::chars_format::scientific)
                                            : std::to_chars(text, text + sizeof text, std::fabs(value),
                                                            std::chars_format::scientific, digits - 1);
    *done.ptr = '\0';
    int32_t count = 0;
    const char* p = text;
    for (; *p != 'e' && *p != '\0'; ++p)
        if (*p != '.')
            out[count++] = *p;
    int32_t exponent = 0;
    if (*p == 'e')
        std::from_chars(p[1] == '+' ? p + 2 : p + 1, done.ptr, exponent);
    // Example: 100 asked with 3 digits gives "1.00e+02". The trailing zeros are trimmed to "1",
    // with decpt 3.
    while (count > 1 && out[count - 1] == '0')
        --count;
    out[count] = '\0';
    *decpt = exponent + 1;
    return count;
}

// Appends `text` when it fits before `end`; false when not.
bool Put(char** at, const char* end, const char* text, size_t n)
{
    // The check never lets text reach `end` itself, which JS_LayoutNumberDigits keeps back for the
    // terminating zero.
    if (size_t(end - *at) < n)
        return false;
    std::memcpy(*at, text, n);
    *at += n;
    return true;
}

bool PutRepeated(char** at, const char* end, char c, int32_t n)
{
    // A negative count is refused, as is any count that does not fit.
    if (n < 0 || end - *at < n)
        return false;
    std::memset(*at, c, size_t(n));
    *at += n;
    return true;
}

}  // namespace

char* JS_LayoutNumberDigits(char* buffer, const char* digitText, int32_t count, int32_t decpt, bool negative,
                            int32_t size)
{
    if (size < count + 6)
        return nullptr;
    char* at = buffer;
    // Room for the terminating zero is kept back.
    const char* end = buffer + size - 1;
    if (negative && !Put(&at, end, "-", 1))
        return nullptr;
    bool fits = true;
    // Exponent form. Digits "12" with decpt -6 give "1.2e-7", and "1" with decpt 22 gives "1e+21".
    if (decpt <= -6 || decpt > count + 20) {
        fits = Put(&at, end, digitText, 1);
        if (fits && count > 1)
            fits = Put(&at, end, ".", 1) && Put(&at, end, digitText + 1, size_t(count - 1));
        char exponent[16];
        const int32_t e = decpt - 1;
        exponent[0] = 'e';
        exponent[1] = e < 0 ? '-' : '+';
        const std::to_chars_result written = std::to_chars(exponent + 2, exponent + sizeof exponent, e < 0 ? -e : e);
        fits = fits && Put(&at, end, exponent, size_t(written.ptr - exponent));
    } else if (decpt > 0) {
        // Example: digits "12345" with decpt 4 give "1234.5", while decpt 7 gives "1234500".
        if (decpt < count) {
            fits = Put(&at, end, digitText, size_t(decpt)) && Put(&at, end, ".", 1) &&
                   Put(&at, end, digitText + decpt, size_t(count - decpt));
        } else {
            fits = Put(&at, end, digitText, size_t(count)) && PutRepeated(&at, end, '0', decpt - count);
        }
    } else {
        // Example: digits "5" with decpt -2 give "0.005".
        fits = Put(&at, end, "0.", 2) && PutRepeated(&at, end, '0', -decpt) &&
               Put(&at, end, digitText, size_t(count));
    }
    if (!fits)
        return nullptr;
    *at = '\0';
    return at;
}

char* JS_FormatNumber(char* buffer, double value, int32_t digits, int32_t size)
{
    const int32_t wanted = digits > 0 ? digits : 0;
    if (size < wanted + 10)
        return nullptr;
    const uint64_t bits = BitsOf(value);
    const bool negative = (bits >> 63) != 0;
    const char* text = nullptr;
    // When all exponent bits are set, the value is NaN if any fraction bit is set and an infinity
    // otherwise. Shifting out the sign leaves zero only for +0 and -0, which write "0" and "-0".
    if (((bits >> 52) & 0x7FF) == 0x7FF)
        text = (bits & 0xFFFFFFFFFFFFFull) != 0 ? "NaN" : negative ? "-Infinity" : "Infinity";
    else if ((bits << 1) == 0)
        text = negative ? "-0" : "0";
    if (text != nullptr) {
        const size_t n = std::strlen(text);
        std::memcpy(buffer, text, n + 1);
        return buffer + n;
    }
    char digitText[40];
    int32_t decpt = 0;
    const int32_t count = DecimalDigits(value, digits, digitText, &decpt);
    return JS_LayoutNumberDigits(buffer, digitText, count, decpt, negative, size);
}

void JS_RadixIntegerDigits(double value, char* out, int32_t radix)
{
    char reversed[JS_RADIX_TEXT_CAPACITY];
    int32_t count = 0;
    // Example: 10 in radix 16. fmod gives 10, written as 'a', and floor(10/16) is 0, which ends
    // the loop, so the result is "a". The do-loop writes a single '0' for 0.
    do {
        const int32_t digit = int32_t(std::fmod(value, double(radix)));
        reversed[count++] = kDigits[digit];
        value = std::floor(value / double(radix));
    } while (value > 0.0 && count < JS_RADIX_TEXT_CAPACITY - 1);
    for (int32_t i = 0; i < count; ++i)
        out[i] = reversed[count - 1 - i];
    out[count] = '\0';
}

void JS_RadixFractionDigits(double fraction, char* out, int32_t radix, int32_t room)
{
    int32_t count = 0;
    // Example: 0.25 in radix 2. 0.5 gives digit 0, then 1.0 gives digit 1 with fraction 0, so the
    // result is "01".
    while (fraction > 0.0 && count < room - 1) {
        double whole = 0.0;
        fraction = std::modf(fraction * double(radix), &whole);
        out[count++] = kDigits[int32_t(whole)];
    }
    // With room 0 nothing is written, not even the terminating zero.
    if (room > 0)
        out[count] = '\0';
}

int32_t JS_DigitValue(char c, int32_t radix)
{
    static constexpr char kUpper[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // The search stops at the radix and never looks past the 36 table entries, so radixes above 36
    // behave as 36.
    for (int32_t i = 0; i < radix && i < 36; ++i)
        if (kDigits[i] == c || kUpper[i] == c)
            return i;
    return -1;
}

bool JS_IsDigitOfRadix(char c, int32_t radix) { return JS_DigitValue(c, radix) >= 0; }

// Reads the sign bit alone, so -0 counts as negative.
bool JS_IsNonNegativeSign(double value) { return (BitsOf(value) >> 63) == 0; }

bool JS_IsNonFinite(const double* value) { return ((BitsOf(*value) >> 52) & 0x7FF) == 0x7FF; }
