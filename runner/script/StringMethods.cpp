// The methods of String.prototype that work on text alone; match, search
// and the RegExp sides of replace and split are in RegExpStringMethods.cpp.
#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <string_view>

#include <utf8proc.h>

#include "runner/core/Value.h"
#include "runner/object/ObjectBase.h"
#include "runner/object/VariableNames.h"
#include "runner/script/RegExpObject.h"
#include "runner/script/RegExpResultArray.h"
#include "runner/script/ScriptErrors.h"
#include "runner/script/ScriptFunction.h"
#include "runner/script/StringObject.h"
#include "runner/script/TypeConversion.h"
#include "runner/script/Utf16Text.h"

namespace {

// ToInteger cut to 32 bits; anything outside the 32-bit range becomes the
// smallest 32-bit integer.
int32_t PositionOf(const RValue* value)
{
    // ToInteger turns NaN into 0 and drops the fraction, so 3.7 gives 3 and -2.5 gives -2. The
    // negated range test also catches both infinities, which become INT32_MIN like 1e10 does, and
    // callers treat that as a negative position.
    const double x = F_JS_ToInteger(value);
    if (!(x >= -2147483648.0 && x <= 2147483647.0))
        return INT32_MIN;
    return int32_t(x);
}

bool IsUndefinedValue(const RValue* value)
{
    // Unset counts as undefined, so an argument slot that holds no value is treated like a missing
    // argument.
    const uint32_t kind = Value_Kind(value);
    return kind == VALUE_UNDEFINED || kind == VALUE_UNSET;
}

void SetNumberResult(RValue* result, double number)
{
    // The previous value of the result is released before its kind is overwritten.
    Value_Release(result);
    result->kind = VALUE_NUMBER;
    result->val = number;
}

void SetTextResult(RValue* result, const std::string& text) { Value_SetString(result, text.c_str()); }

// The units [from, to) of `units` as a string result.
void SetUnitsResult(RValue* result, const C_UTF16String& units, int64_t from, int64_t to)
{
    // A reversed span gives a count of 0 and so an empty string. The count is cut to 32 bits
    // because JS_String_UnitsToText takes an int32_t.
    SetTextResult(result, JS_String_UnitsToText(units.Units() + from, int32_t(std::max<int64_t>(to - from, 0))));
}

void AppendCodePoint(std::string* out, uint32_t c)
{
    utf8proc_uint8_t bytes[4];
    // Lone surrogates are written in their three-byte form, as the string
    // operations make them; utf8proc refuses to encode them.
    if (c >= 0xD800 && c <= 0xDFFF) {
        // Example: U+D800 gives the bytes ED A0 80.
        out->push_back(char(0xE0 | (c >> 12)));
        out->push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out->push_back(char(0x80 | (c & 0x3F)));
        return;
    }
    // n is the number of bytes utf8proc wrote into `bytes`.
    const utf8proc_ssize_t n = utf8proc_encode_char(utf8proc_int32_t(c), bytes);
    out->append(reinterpret_cast<const char*>(bytes), size_t(n));
}

// The text with every code point replaced by its simple case mapping.
std::string MapCase(const std::string& text, bool upper)
{
    std::string out;
    out.reserve(text.size());
    UTF8Cursor cursor{text.c_str()};
    // ReadChar returns 0 at the end, so the text ends at its first NUL.
    for (uint32_t c = cursor.ReadChar(); c != 0; c = cursor.ReadChar()) {
        // A code point stays as it is unless the mapping below applies; values above U+10FFFF
        // never reach utf8proc's case tables.
        uint32_t mapped = c;
        // U+00DF has no simple upper-case mapping (its upper case is "SS");
        // utf8proc answers the capital sharp s, which is not one-to-one.
        if (c <= 0x10FFFF && !(upper && c == 0xDF))
            mapped = uint32_t(upper ? utf8proc_toupper(utf8proc_int32_t(c)) : utf8proc_tolower(utf8proc_int32_t(c)));
        AppendCodePoint(&out, mapped);
    }
    return out;
}

bool IsTrimSpace(uint32_t c)
{
    switch (c) {
    // These are the code points trimmed as space: tab, line feed, form feed, carriage return,
    // space, no-break space and the line and paragraph separators; vertical tab and other Unicode
    // spaces are not in the list.
    case 0x09: case 0x0A: case 0x0C: case 0x0D: case 0x20: case 0xA0: case 0x2028: case 0x2029:
        return true;
    default:
        return false;
    }
}

void CaseMethod(RValue* result, VXObjectBase* self, bool upper)
{
    std::string text;
    // When the this value has no text, the result is left as it was and the exception from the
    // conversion stands.
    if (JS_String_ThisText(self, &text))
        SetTextResult(result, MapCase(text, upper));
}

// The replacement a "$" template gives for one match of `matched` at byte
// `at` of `subject`.
void ExpandTemplate(std::string* out, std::string_view pattern, std::string_view subject, size_t at,
                    size_t length)
{
    // Example: pattern "[$&]" for the match of "b" at byte 1 of "abc" writes "[b]"; "$`" would
    // write "a" and "$'" would write "c".
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        // A "$" that ends the pattern is copied as it is.
        if (c != '$' || i + 1 == pattern.size()) {
            out->push_back(c);
            continue;
        }
        const char next = pattern[++i];
        switch (next) {
        case '$': out->push_back('$'); break;
        case '&': out->append(subject.substr(at, length)); break;
        case '`': out->append(subject.substr(0, at)); break;
        case '\'': out->append(subject.substr(at + length)); break;
        // Any other pair, "$1" included, is copied as its two characters.
        default: out->push_back('$'); out->push_back(next); break;
        }
    }
}

// The value as a RegExp object, or null.
VXObjectBase* RegExpArgument(const RValue* value)
{
    // Only a RegExp object takes the RegExp path; other objects, a String object among them, fall
    // through to ToString.
    if (Value_Kind(value) != VALUE_OBJECT || !JS_IsRegExpObject(value->pObject))
        return nullptr;
    return value->pObject;
}

}  // namespace

void JS_String_CharAt(RValue* result, VXObjectBase* self, VXObjectBase*, int argc, RValue* args)
{
    std::string text;
    if (!JS_String_ThisText(self, &text))
        return;
    // A position outside the text gives unit 0, and JS_String_UnitsToText stops at a 0 unit, so
    // the result is the empty string.
    const uint16_t unit = uint16_t(JS_String_CodeUnitAt(text.c_str(), PositionOf(JS_String_Argument(argc, args, 0))));
    SetTextResult(result, JS_String_UnitsToText(&unit, 1));
}

void JS_String_CharCodeAt(RValue* result, VXObjectBase* self, VXObjectBase*, int argc, RValue* args)
{
    std::string text;
    if (!JS_String_ThisText(self, &text))
        return;
    // Out of range is 0, not NaN: scripts written for this runtime rely on it.
    SetNumberResult(result, JS_String_CodeUnitAt(text.c_str(), PositionOf(JS_String_Argument(argc, args, 0))));
}

void JS_String_Concat(RValue* result, VXObjectBase* self, VXObjectBase*, int argc, RValue* args)
{
    std::string text;
    if (!JS_String_ThisText(self, &text))
        return;
    // Arguments are converted in order; the first that fails stops the method with the result
    // untouched and its exception pending.
    for (int i = 0; i < argc; ++i) {
        std::string part;
        if (!JS_String_TextOf(&args[i], &part, "NoMessage"))
            return;
        text += part;
    }
    SetTextResult(result, text);
}

void JS_String_IndexOf(RValue* result, VXObjectBase* self, VXObjectBase*, int argc, RValue* args)
{
    std::string text;
    std::string search;
    if (!JS_String_ThisText(self, &text) || !JS_String_TextOf(JS_String_Argument(argc, args, 0), &search, "NoMessage"))
        return;
    const C_UTF16String units(text.c_str());
    const C_UTF16String needle(search.c_str());
    // The start is clamped to [0, Count()]: -5 starts at 0, and 99 in a 4-unit text starts at 4.
    const int32_t position = argc >= 2 ? PositionOf(&args[1]) : 0;
    const int32_t start = std::min(std::max(position, 0), units.Count());
    SetNumberResult(result, units.IndexOf(needle, start));
}

void JS_String_LastIndexOf(RValue* result, VXObjectBase* self, VXObjectBase*, int argc, RValue* args)
{
    std::string text;
    std::string search;
    if (!JS_String_ThisText(self, &text) || !JS_String_TextOf(JS_String_Argument(argc, args, 0), &search, "NoMessage"))
        return;
    const C_UTF16String units(text.c_str());
    const C_UTF16String needle(search.c_str());
    // The search starts at the last place the needle fits. For "abcabc" (m 6) with "bc" (n 2) and
    // no position, k starts at min(6, 4) = 4 and matches there, giving 4.
    const int32_t m = units.Count();
    const int32_t n = needle.Count();
    const int32_t position = argc >= 2 ? PositionOf(&args[1]) : m;
    int32_t found = -1;
    // A needle longer than the text can never match, and m - n would be negative.
    if (m >= n) {
        for (int32_t k = std::min(std::max(position, 0), m - n); k >= 0; --k) {
            // Units are compared as raw 16-bit values, two bytes each, so an empty needle matches
            // at the first k tried.
            if (std::memcmp(units.Units() + k, needle.Units(), size_t(n) * 2) == 0) {
                found = k;
                break;
            }
        }
    }
    SetNumberResult(result, found);
}

void JS_String_LocaleCompare(RValue* result, VXObjectBase* self, VXObjectBase*, int argc, RValue* args)
{
    std::string text;
    std::string that;
    if (!JS_String_ThisText(self, &text) || !JS_String_TextOf(JS_String_Argument(argc, args, 0), &that, "NoMessage"))
        return;
    // Byte order of UTF-8 is code-point order; std::string compares bytes
    // unsigned.
    const int order = text.compare(that);
    // compare only promises a sign, so the result is reduced to -1, 0 or 1.
    SetNumberResult(result, order < 0 ? -1 : order > 0 ? 1 : 0);
}

void JS_String_Replace(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args)
{
    std::string text;
    if (!JS_String_ThisText(self, &text))
        return;
    const RValue* searchValue = JS_String_Argument(argc, args, 0);
    const RValue* replaceValue = JS_String_Argument(argc, args, 1);
    // A RegExp search value hands the whole replace to the RegExp side, with the text already
    // converted.
    if (VXObjectBase* regexp = RegExpArgument(searchValue)) {
        JS_RegExp_Replace(result, self, other, regexp, text, replaceValue);
        return;
    }
    std::string search;
    if (!JS_String_TextOf(searchValue, &search, "NoMessage"))
        return;
    // Only the first occurrence is replaced, and `at` is a byte offset in the UTF-8 text. An empty
    // search matches at 0 and inserts the replacement at the front.
    const size_t at = text.find(search);
    if (at == std::string::npos) {
        SetTextResult(result, text);
        return;
    }
    // The result grows as needed: a long text before or after the match
    // must not be cut.
    std::string replaced = text.substr(0, at);
    if (CScriptRef* function = JS_FunctionOf(replaceValue)) {
        // The function gets the matched text, the byte offset and the whole text, and it is called
        // with the global object as this.
        RValue callArgs[3];
        Value_SetString(&callArgs[0], search.c_str());
        callArgs[1].kind = VALUE_NUMBER;
        callArgs[1].val = double(at);
        Value_SetString(&callArgs[2], text.c_str());
        RValue answer;
        const int status = JS_CallFunctionObject(Variable_GlobalObject, &answer, function, 3, callArgs);
        std::string part;
        const bool ok = status == JS_CALL_DONE && JS_String_TextOf(&answer, &part, "NoMessage");
        // The arguments and the answer are released on both the success and the failure path.
        for (RValue& value : callArgs)
            Value_Release(&value);
        Value_Release(&answer);
        // A throwing function, or an answer with no text, leaves the result untouched.
        if (!ok)
            return;
        replaced += part;
    } else {
        std::string pattern;
        if (!JS_String_TextOf(replaceValue, &pattern, "NoMessage"))
            return;
        ExpandTemplate(&replaced, pattern, text, at, search.size());
    }
    // The text after the match is appended from the match's byte end. Example: "abc" with search
    // "b" and pattern "[$`]" gives "a" + "[a]" + "c".
    replaced.append(text, at + search.size(), std::string::npos);
    SetTextResult(result, replaced);
}

void JS_String_Slice(RValue* result, VXObjectBase* self, VXObjectBase*, int argc, RValue* args)
{
    std::string text;
    if (!JS_String_ThisText(self, &text))
        return;
    const C_UTF16String units(text.c_str());
    const int64_t length = units.Count();
    const int64_t start = PositionOf(JS_String_Argument(argc, args, 0));
    // A negative start counts back from the end: in a 5-unit text, -2 gives 3 and -10 gives 0. A
    // start past the end is cut to the length.
    const int64_t from = start < 0 ? std::max<int64_t>(length + start, 0) : std::min(start, length);
    int64_t to = length;
    // The end is taken the same way, and an end before the start yields an empty string through
    // SetUnitsResult.
    if (const RValue* end = JS_String_Argument(argc, args, 1); !IsUndefinedValue(end)) {
        const int64_t e = PositionOf(end);
        to = e < 0 ? std::max<int64_t>(length + e, 0) : std::min(e, length);
    }
    SetUnitsResult(result, units, from, to);
}

void JS_String_Substring(RValue* result, VXObjectBase* self, VXObjectBase*, int argc, RValue* args)
{
    std::string text;
    if (!JS_String_ThisText(self, &text))
        return;
    const C_UTF16String units(text.c_str());
    const int64_t length = units.Count();
    // Both ends are clamped to [0, length]; unlike slice, a negative value does not count from the
    // end.
    const int64_t start = std::clamp<int64_t>(PositionOf(JS_String_Argument(argc, args, 0)), 0, length);
    int64_t end = length;
    if (const RValue* endValue = JS_String_Argument(argc, args, 1); !IsUndefinedValue(endValue))
        end = std::clamp<int64_t>(PositionOf(endValue), 0, length);
    // Reversed ends are swapped: substring(4, 1) of "hello" gives units [1, 4), which is "ell".
    SetUnitsResult(result, units, std::min(start, end), std::max(start, end));
}

void JS_String_ToLowerCase(RValue* result, VXObjectBase* self, VXObjectBase*, int, RValue*)
{
    CaseMethod(result, self, false);
}

void JS_String_ToUpperCase(RValue* result, VXObjectBase* self, VXObjectBase*, int, RValue*)
{
    CaseMethod(result, self, true);
}

void JS_String_Trim(RValue* result, VXObjectBase* self, VXObjectBase*, int, RValue*)
{
    std::string text;
    if (!JS_String_ThisText(self, &text))
        return;
    // Byte positions of the first character that is not a space and of the
    // end of the last one.
    size_t first = std::string::npos;
    size_t last = 0;
    UTF8Cursor cursor{text.c_str()};
    // Every character is read. `first` is set once, at the first non-space, and `last` moves to
    // the end of each non-space, so spaces after the last one are dropped.
    for (;;) {
        const size_t at = size_t(cursor.at - text.c_str());
        const uint32_t c = cursor.ReadChar();
        if (c == 0)
            break;
        if (IsTrimSpace(c))
            continue;
        if (first == std::string::npos)
            first = at;
        last = size_t(cursor.at - text.c_str());
    }
    // An empty or all-space text never sets `first` and gives the empty string.
    SetTextResult(result, first == std::string::npos ? std::string() : text.substr(first, last - first));
}

void JS_String_Split(RValue* result, VXObjectBase* self, VXObjectBase*, int argc, RValue* args)
{
    std::string text;
    if (!JS_String_ThisText(self, &text))
        return;
    const RValue* separator = JS_String_Argument(argc, args, 0);
    const RValue* limitValue = JS_String_Argument(argc, args, 1);
    // With no limit given, every piece is kept.
    uint32_t limit = 0xFFFFFFFFu;
    if (!IsUndefinedValue(limitValue)) {
        RValue word;
        const int status = F_JS_ToUint32(&word, limitValue);
        // A limit conversion that ends with status 1 counts as 0, which gives an empty array.
        // Status 2 returns with the exception pending. Example: a limit of 4294967298 becomes 2.
        limit = status == 0 ? uint32_t(Value_ToInt64(&word)) : 0;
        Value_Release(&word);
        if (status == 2)
            return;
    }
    JS_ResultArray array(result);
    // An undefined separator gives a single piece, the whole text, and this is decided before the
    // limit is tested.
    if (IsUndefinedValue(separator)) {
        array.Append(text);
        return;
    }
    if (VXObjectBase* regexp = RegExpArgument(separator)) {
        JS_RegExp_Split(&array, regexp, text, limit);
        return;
    }
    std::string cut;
    // A limit of 0 leaves the array empty.
    if (!JS_String_TextOf(separator, &cut, "NoMessage") || limit == 0)
        return;
    // An empty text gives no pieces for an empty separator and one empty piece for any other
    // separator.
    if (text.empty()) {
        if (!cut.empty())
            array.Append(text);
        return;
    }
    // Byte positions: an empty separator cuts between bytes.
    size_t p = 0;
    // Example: "a,b,,c" with "," appends "a", "b" and "" in the loop, then "c" after it; with a
    // limit of 2 it stops after "b".
    for (size_t q = 0; q < text.size();) {
        const size_t e = q + cut.size();
        // e != p rejects a match that ends where the last cut did. With an empty separator (e ==
        // q) this keeps a piece from being empty, so each byte becomes a piece of its own.
        if (text.compare(q, cut.size(), cut) == 0 && e <= text.size() && e != p) {
            // A failing Append, or reaching the limit, ends the split without the rest of the
            // text.
            if (!array.Append(text.substr(p, q - p)) || array.Count() >= limit)
                return;
            p = q = e;
        } else {
            ++q;
        }
    }
    array.Append(text.substr(p));
}
