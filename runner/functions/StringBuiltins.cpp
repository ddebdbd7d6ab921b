/*
 * Implements the string built-ins and registers them in table order through
 * String_RegisterBuiltins. Each F_ handler wraps its arguments in CallArguments and reads text
 * through getters that never yield null. It builds its result either in a fixed buffer or in a
 * block from Builtin_NewText, which SetTextAndFree copies into the result and then frees. Builders
 * whose output can grow (format, insert, repeat, case mapping, replace, '#' conversion) find the
 * size first and refuse anything above UTF8_MAX_TEXT_BYTES through RefuseTooLong, which reports
 * the error and leaves "". Case mapping and '#' conversion share a two-pass shape: the first pass
 * counts bytes, the second writes into a block of exactly that size.
 */
#include "runner/functions/StringBuiltins.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "runner/core/Arguments.h"
#include "runner/core/BuiltinTable.h"
#include "runner/core/Error.h"
#include "runner/core/MemoryManager.h"
#include "runner/core/Value.h"
#include "runner/core/Utf8.h"
#include "runner/core/BuiltinResult.h"

namespace {

// Width and decimals of `string_format` are held here, so that their sum
// stays a valid printf field width.
constexpr int32_t kFormatFieldLimit = 0x3FFFFFFF;

// Size of the padding buffer; no built-in here asks CallArguments for more than three arguments.
constexpr int kMostArguments = 3;

// The arguments of a call. A call that supplies fewer than the built-in
// reads gets undefined values for the rest, so the getters report the
// missing argument instead of reading past the caller's array.
class CallArguments {
public:
    // When argc is at least needed, the caller's array is used in place with no copying.
    CallArguments(RValue* args, int argc, int needed) : m_values(args)
    {
        if (argc >= needed)
            return;
        // Only a short call reaches this loop, so argc is below needed, which is at most three,
        // and every supplied index fits in m_padded. The supplied values are copied byte for byte
        // with memcpy, not through any RValue copy operation.
        for (int i = 0; i < kMostArguments; ++i) {
            if (i < argc)
                std::memcpy(static_cast<void*>(&m_padded[i]), &args[i], sizeof(RValue));
            else
                m_padded[i].kind = VALUE_UNDEFINED;
        }
        // From here every read goes to the padded copy, never to the caller's short array.
        m_values = m_padded;
    }

    // No bounds check; index must be below the `needed` given to the constructor.
    const RValue& operator[](int index) const { return m_values[index]; }
    // A string argument's text; "" for a string without text and after a
    // reported argument error.
    const char* Text(int index) const
    {
        // VXGS yields null for a string without text or after reporting an argument error; the
        // next line turns that into "".
        const char* text = VXGS(m_values, index);
        return text != nullptr ? text : "";
    }
    // The number getters go through VXGI32 and VXGR, which do their own conversion and error
    // reporting.
    int32_t Int(int index) const { return VXGI32(m_values, index); }
    double Real(int index) const { return VXGR(m_values, index); }

private:
    RValue* m_values;
    // Holds the caller's values plus undefined padding only when the call was short; otherwise
    // unused.
    RValue m_padded[kMostArguments];
};


// A null text is stored as "", so a null block from a builder still gives an empty string result.
void SetText(RValue& result, const char* text) { Value_SetString(&result, text != nullptr ? text : ""); }

// Makes the result a copy of `block` and frees the block.
void SetTextAndFree(RValue& result, char* block)
{
    // The block is freed only after SetText has read it; swapping the two steps would read freed
    // memory.
    SetText(result, block);
    MemoryManager_Free(block);
}


// Returns a block of strlen(text) bytes from Builtin_NewText holding the text's bytes; the caller
// owns it and hands it to SetTextAndFree.
char* CopyText(const char* text)
{
    size_t length = std::strlen(text);
    char* copy = Builtin_NewText(length);
    std::memcpy(copy, text, length);
    return copy;
}

// A result that no string can hold: reported, and the result is "".
void RefuseTooLong(RValue& result, const char* name)
{
    // snprintf cuts the message short if a long built-in name would overflow the 128 bytes.
    char message[128];
    std::snprintf(message, sizeof message, "%s : result is too long", name);
    Error_Show(message, false);
    SetText(result, "");
}

// ---- conversions -------------------------------------------------------------

void F_Real(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    // A number argument is passed through unchanged; any other kind goes through Value_ToReal.
    CallArguments a(args, argc, 1);
    const RValue& value = a[0];
    Builtin_SetNumber(result, Value_Kind(&value) == VALUE_NUMBER ? value.val : Value_ToReal(&value));
}

void F_Bool(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    CallArguments a(args, argc, 1);
    Value_SetBool(&result, Value_ToBool(&a[0]));
}

void F_Int64(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    CallArguments a(args, argc, 1);
    int64_t x = Value_ToInt64(&a[0]);
    // The old content of result is released before v64 and kind are written directly rather than
    // through a Value_ setter.
    Value_Release(&result);
    result.v64 = x;
    result.kind = VALUE_INT64;
}

void F_Ptr(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    CallArguments a(args, argc, 1);
    uintptr_t address = Value_ToPtr(&a[0]);
    // Same pattern as F_Int64: release first, then store the address as a pointer value.
    Value_Release(&result);
    result.ptr = reinterpret_cast<void*>(address);
    result.kind = VALUE_PTR;
}

void F_String(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    CallArguments a(args, argc, 1);
    // Value_ToNewText returns a fresh block, which SetTextAndFree copies into the result and
    // frees.
    SetTextAndFree(result, Value_ToNewText(&a[0]));
}

// Right-aligned in total + decimals (+ 1 for the point) characters, rounded
// by printf in the C locale. The text is given whole however long: the
// width is measured before anything is written.
void F_StringFormat(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    CallArguments a(args, argc, 3);
    // A string argument is returned as it is, with no number formatting.
    if (a[0].kind == VALUE_STRING) {
        SetText(result, Value_GetCString(&a[0]));
        return;
    }
    double x = a.Real(0);
    // Negative width or decimals count as 0. With both at most 0x3FFFFFFF, the width below is at
    // most 0x7FFFFFFF and still fits an int.
    int32_t total = std::clamp(a.Int(1), 0, kFormatFieldLimit);
    int32_t decimals = std::clamp(a.Int(2), 0, kFormatFieldLimit);
    // Example: x = 3.14159, total 5 and decimals 2 give width 8 and "%8.2f", so "    3.14" of
    // length 8. With decimals 0 no point is printed, so no column is added for it.
    int width = total + decimals + (decimals > 0 ? 1 : 0);
    // A null buffer of size 0 makes snprintf only measure; a negative return means formatting
    // failed and is refused like an oversized result.
    int length = std::snprintf(nullptr, 0, "%*.*f", width, decimals, x);
    if (length < 0 || uint64_t(length) > UTF8_MAX_TEXT_BYTES) {
        RefuseTooLong(result, "string_format");
        return;
    }
    char* text = Builtin_NewText(uint64_t(length));
    // snprintf is given length + 1 bytes so the terminator fits after the length characters.
    std::snprintf(text, size_t(length) + 1, "%*.*f", width, decimals, x);
    SetTextAndFree(result, text);
}

// Signed comparison on purpose: a negative code keeps its low 7 bits.
void F_Chr(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    CallArguments a(args, argc, 1);
    int32_t code = a.Int(0);
    char text[5] = {};
    // Example: -1 & 0x7F is 0x7F; code 0 leaves text[0] as the terminator, so the result is "".
    if (code < 0x80) {
        text[0] = char(code & 0x7F);
    } else {
        // The buffer starts zeroed, so for a character of up to four bytes the fifth byte stays a
        // terminator.
        char* cursor = text;
        UTF8_WriteChar(&cursor, uint32_t(code));
    }
    SetText(result, text);
}

void F_AnsiChar(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    CallArguments a(args, argc, 1);
    // Only the low byte is kept: 321 gives 65 ('A'), and any multiple of 256 gives "".
    char text[2] = {char(a.Int(0) & 0xFF), '\0'};
    SetText(result, text);
}

void F_Ord(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    CallArguments a(args, argc, 1);
    // Text never returns null, so after an argument error the character is read from "".
    const char* text = a.Text(0);
    Builtin_SetNumber(result, double(UTF8_ReadChar(&text)));
}

// ---- length and access -----------------------------------------------------------

void F_StringLength(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    CallArguments a(args, argc, 1);
    // Counts characters with UTF8_Length; string_byte_length below counts bytes with strlen.
    Builtin_SetNumber(result, double(UTF8_Length(a.Text(0))));
}

void F_StringByteLength(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    CallArguments a(args, argc, 1);
    Builtin_SetNumber(result, double(std::strlen(a.Text(0))));
}

// The character at 1-based `position` (below 1 counts as 1); the
// terminator when the text is shorter.
const char* CharAtPosition(const char* text, int32_t position)
{
    // max keeps the index at 0 or above, so 0 and negative positions both read the first
    // character; the subtraction cannot overflow because the max is at least 1.
    return UTF8_CharAt(text, std::max(position, 1) - 1);
}

void F_StringCharAt(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    CallArguments a(args, argc, 2);
    const char* text = a.Text(0);
    const char* at = CharAtPosition(text, a.Int(1));
    // Zeroed so that a copied character of up to four bytes stays terminated; at the terminator
    // the result is "".
    char character[5] = {};
    std::memcpy(character, at, size_t(UTF8_CharBytes(at)));
    SetText(result, character);
}

void F_StringOrdAt(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    CallArguments a(args, argc, 2);
    const char* text = a.Text(0);
    const char* at = CharAtPosition(text, a.Int(1));
    // Beyond the end, or on an empty text, the answer is -1 instead of a code point.
    Builtin_SetNumber(result, *at == '\0' ? -1.0 : double(UTF8_ReadChar(&at)));
}

// Positions are held to the text: below 1 reads the first byte, beyond the
// end the last. An empty text has no byte to read and gives 0.
void F_StringByteAt(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    CallArguments a(args, argc, 2);
    const char* text = a.Text(0);
    int64_t length = int64_t(std::strlen(text));
    // Example: "abc" with position 10 is held to 3 and gives 99 ('c'); on "" the upper bound is
    // raised to 1 so clamp stays valid, and text[0] is the terminator, giving 0.
    int64_t position = std::clamp<int64_t>(a.Int(1), 1, std::max<int64_t>(length, 1));
    Builtin_SetNumber(result, double(static_cast<unsigned char>(text[position - 1])));
}

void F_StringSetByteAt(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    CallArguments a(args, argc, 3);
    const char* text = a.Text(0);
    int32_t position = a.Int(1);
    int32_t byte = a.Int(2);
    // The argument is never edited in place; the change goes to a copy, and on a bad position the
    // unchanged copy is still returned after the report.
    char* copy = CopyText(text);
    // Valid positions are 1 to the byte length. A byte of 0, or any multiple of 256, ends the text
    // at that position once the result is built.
    if (position < 1 || int64_t(position) > int64_t(std::strlen(copy)))
        Error_Show("string_set_byte_at : index beyond end of string", false);
    else
        copy[position - 1] = char(byte & 0xFF);
    SetTextAndFree(result, copy);
}

void F_StringCopy(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    CallArguments a(args, argc, 3);
    const char* text = a.Text(0);
    // Start positions below 1 count as 1 and negative counts as 0, then the start becomes 0-based
    // for UTF8_Substring, which fills `part`.
    int32_t index = std::max(a.Int(1), 1);
    int32_t count = std::max(a.Int(2), 0);
    char* part = nullptr;
    UTF8_Substring(&part, text, index - 1, count);
    SetTextAndFree(result, part);
}

void F_StringDelete(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    CallArguments a(args, argc, 3);
    // UTF8_DeleteChars edits the block through its pointer, so it is given a private copy; index
    // and count are passed on unchanged.
    char* text = CopyText(a.Text(0));
    int32_t index = a.Int(1);
    int32_t count = a.Int(2);
    UTF8_DeleteChars(&text, index, count);
    SetTextAndFree(result, text);
}

void F_StringInsert(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    CallArguments a(args, argc, 3);
    // The text to insert comes first and the text to insert into second.
    const char* insert = a.Text(0);
    const char* text = a.Text(1);
    // 64-bit so that subtracting 1 from the lowest int32 cannot overflow; the clamp then makes
    // positions below 1 insert at the start and positions beyond the end append.
    int64_t index = int64_t(a.Int(2)) - 1;
    index = std::clamp<int64_t>(index, 0, UTF8_Length(text));
    const char* split = UTF8_CharAt(text, int32_t(index));
    // Example: inserting "XY" into "abc" at 2 gives index 1 and split at "bc", so before 1,
    // inserted 2, after 2, and "aXYbc" of length 5.
    size_t before = size_t(split - text);
    size_t inserted = std::strlen(insert);
    size_t after = std::strlen(split);
    uint64_t length = uint64_t(before) + inserted + after;
    if (length > UTF8_MAX_TEXT_BYTES) {
        RefuseTooLong(result, "string_insert");
        return;
    }
    char* joined = Builtin_NewText(length);
    std::memcpy(joined, text, before);
    std::memcpy(joined + before, insert, inserted);
    std::memcpy(joined + before + inserted, split, after);
    SetTextAndFree(result, joined);
}

// ---- search and replace ----------------------------------------------------------

void F_StringPos(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    CallArguments a(args, argc, 2);
    // Needle first, text second.
    const char* needle = a.Text(0);
    const char* text = a.Text(1);
    Builtin_SetNumber(result, double(UTF8_Find(needle, text) + 1));
}

// Overlapping occurrences count: the search goes on from the character
// after the start of each one. An empty needle is found at every character.
void F_StringCount(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    CallArguments a(args, argc, 2);
    const char* needle = a.Text(0);
    // An empty text stops the loop at once and gives 0.
    const char* at = a.Text(1);
    double count = 0;
    while (*at != '\0') {
        const char* found = UTF8_FindSubstring(at, needle);
        if (found == nullptr)
            break;
        ++count;
        // Stepping one character rather than the needle's length is what counts overlaps: "aa" in
        // "aaa" is found at 0 and at 1, giving 2.
        at = found + UTF8_CharBytes(found);
    }
    Builtin_SetNumber(result, count);
}

void Replace(RValue& result, int argc, RValue* args, bool all, const char* name)
{
    CallArguments a(args, argc, 3);
    // Here the text comes first, then the needle and the replacement.
    const char* text = a.Text(0);
    const char* needle = a.Text(1);
    const char* replacement = a.Text(2);
    char* replaced = nullptr;
    UTF8_ReplaceText(&replaced, text, needle, replacement, all);
    // A null block from UTF8_ReplaceText is reported as a result too long.
    if (replaced == nullptr) {
        RefuseTooLong(result, name);
        return;
    }
    SetTextAndFree(result, replaced);
}

void F_StringReplace(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    Replace(result, argc, args, false, "string_replace");
}

void F_StringReplaceAll(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    Replace(result, argc, args, true, "string_replace_all");
}

// The size is checked before anything is built: a huge count is refused
// instead of overflowing the result.
void F_StringRepeat(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    CallArguments a(args, argc, 2);
    const char* text = a.Text(0);
    int32_t count = a.Int(1);
    size_t piece = std::strlen(text);
    // A zero or negative count, or an empty text, gives "" without allocating.
    if (count <= 0 || piece == 0) {
        SetText(result, "");
        return;
    }
    // Example: "ab" with count 3 is 6 bytes; a long piece with a count near the int32 limit goes
    // past UTF8_MAX_TEXT_BYTES and is refused.
    uint64_t length = uint64_t(piece) * uint64_t(count);
    if (length > UTF8_MAX_TEXT_BYTES) {
        RefuseTooLong(result, "string_repeat");
        return;
    }
    char* repeated = Builtin_NewText(length);
    for (int32_t i = 0; i < count; ++i)
        std::memcpy(repeated + size_t(i) * piece, text, piece);
    SetTextAndFree(result, repeated);
}

// ---- case and filters --------------------------------------------------------------

// Maps every character that has another case form; every other character,
// and one that the terminator cut short, keeps its bytes as they are. The
// mapping is the engine's own table, so the result does not depend on the
// process locale.
char* MapCase(const char* text, uint32_t (*map)(uint32_t))
{
    char* out = nullptr;
    uint64_t length = 0;
    // A mapped character can need a different number of UTF-8 bytes than the original, so pass 0
    // sums the output size and allocates, and pass 1 writes into that block.
    for (int pass = 0; pass < 2; ++pass) {
        // In pass 0 out is still null and cursor is never written through.
        char* cursor = out;
        for (const char* at = text; *at != '\0';) {
            const char* next = at;
            uint32_t codePoint = UTF8_ReadChar(&next);
            uint32_t mapped = map(codePoint);
            int32_t bytes = int32_t(next - at);
            // A sequence cut short by the terminator reads fewer bytes than its lead byte
            // announces, and is copied unchanged rather than re-encoded.
            bool keep = mapped == codePoint || bytes < UTF8_LeadLength(static_cast<unsigned char>(*at));
            if (pass == 0)
                length += keep ? uint64_t(bytes) : uint64_t(UTF8_EncodedLength(mapped));
            else if (keep)
                cursor = std::copy(at, next, cursor);
            else
                UTF8_WriteChar(&cursor, mapped);
            at = next;
        }
        if (pass == 0) {
            // An oversized result returns null before anything is allocated; ChangeCase reports
            // it.
            if (length > UTF8_MAX_TEXT_BYTES)
                return nullptr;
            out = Builtin_NewText(length);
        }
    }
    return out;
}

void ChangeCase(RValue& result, int argc, RValue* args, uint32_t (*map)(uint32_t), const char* name)
{
    CallArguments a(args, argc, 1);
    char* mapped = MapCase(a.Text(0), map);
    if (mapped == nullptr) {
        RefuseTooLong(result, name);
        return;
    }
    SetTextAndFree(result, mapped);
}

void F_StringLower(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    ChangeCase(result, argc, args, UTF8_ToLower, "string_lower");
}

void F_StringUpper(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    ChangeCase(result, argc, args, UTF8_ToUpper, "string_upper");
}

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetterOrDigit(char c) { return IsLetter(c) || IsDigit(c); }

// Keeps the one-byte characters that pass; a multi-byte character is
// skipped whole, so its continuation bytes are never taken for ASCII.
void Filter(RValue& result, int argc, RValue* args, bool (*keep)(char))
{
    CallArguments a(args, argc, 1);
    const char* text = a.Text(0);
    // The output is never longer than the input, so strlen(text) bytes are enough.
    char* out = Builtin_NewText(std::strlen(text));
    char* cursor = out;
    for (const char* at = text; *at != '\0';) {
        int32_t bytes = UTF8_CharBytes(at);
        // Only one-byte characters are tested: with string_digits, "é1" skips both bytes of é and
        // keeps "1".
        if (bytes == 1 && keep(*at))
            *cursor++ = *at;
        at += bytes;
    }
    SetTextAndFree(result, out);
}

void F_StringLetters(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    Filter(result, argc, args, IsLetter);
}

void F_StringDigits(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    Filter(result, argc, args, IsDigit);
}

void F_StringLettersDigits(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    Filter(result, argc, args, IsLetterOrDigit);
}

// A '#' becomes CR LF unless a backslash comes right before it; the
// backslash itself is kept.
char* HashToNewline(const char* text)
{
    char* out = nullptr;
    uint64_t length = 0;
    for (int pass = 0; pass < 2; ++pass) {
        char* cursor = out;
        // previous is the code point read just before, reset to 0 for each pass, so a '#' at the
        // start always becomes a newline.
        uint32_t previous = 0;
        for (const char* at = text; *at != '\0';) {
            const char* next = at;
            uint32_t codePoint = UTF8_ReadChar(&next);
            // Example: "a#b" gives "a\r\nb" of 4 bytes, while "a\#b" keeps all three characters.
            bool newline = codePoint == '#' && previous != '\\';
            if (pass == 0)
                length += newline ? 2 : uint64_t(next - at);
            else if (newline)
                cursor = std::copy_n("\r\n", 2, cursor);
            else
                cursor = std::copy(at, next, cursor);
            previous = codePoint;
            at = next;
        }
        if (pass == 0) {
            if (length > UTF8_MAX_TEXT_BYTES)
                return nullptr;
            out = Builtin_NewText(length);
        }
    }
    return out;
}

void F_StringHashToNewline(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    CallArguments a(args, argc, 1);
    char* temporary = nullptr;
    const char* text = nullptr;
    // A string argument is read in place; any other kind is first converted into a temporary
    // block.
    if (Value_Kind(&a[0]) == VALUE_STRING) {
        text = Value_GetCString(&a[0]);
    } else {
        temporary = Value_ToNewText(&a[0]);
        text = temporary;
    }
    char* converted = HashToNewline(text != nullptr ? text : "");
    // Freed before the error check, so the temporary is released on both paths.
    MemoryManager_Free(temporary);
    if (converted == nullptr) {
        RefuseTooLong(result, "string_hash_to_newline");
        return;
    }
    SetTextAndFree(result, converted);
}

struct BuiltinRecord {
    const char* name;
    BuiltinFunctionPtr function;
    int32_t argc;
};

// Registration follows this array's order, and each argc is the count given to Function_Register.
constexpr BuiltinRecord kStringBuiltins[] = {
    {"real", F_Real, 1},
    {"bool", F_Bool, 1},
    {"string", F_String, 1},
    {"int64", F_Int64, 1},
    {"ptr", F_Ptr, 1},
    {"string_format", F_StringFormat, 3},
    {"chr", F_Chr, 1},
    {"ansi_char", F_AnsiChar, 1},
    {"ord", F_Ord, 1},
    {"string_length", F_StringLength, 1},
    {"string_pos", F_StringPos, 2},
    {"string_copy", F_StringCopy, 3},
    {"string_char_at", F_StringCharAt, 2},
    {"string_ord_at", F_StringOrdAt, 2},
    {"string_byte_length", F_StringByteLength, 1},
    {"string_byte_at", F_StringByteAt, 2},
    {"string_set_byte_at", F_StringSetByteAt, 3},
    {"string_delete", F_StringDelete, 3},
    {"string_insert", F_StringInsert, 3},
    {"string_lower", F_StringLower, 1},
    {"string_upper", F_StringUpper, 1},
    {"string_repeat", F_StringRepeat, 2},
    {"string_letters", F_StringLetters, 1},
    {"string_digits", F_StringDigits, 1},
    {"string_lettersdigits", F_StringLettersDigits, 1},
    {"string_replace", F_StringReplace, 3},
    {"string_replace_all", F_StringReplaceAll, 3},
    {"string_count", F_StringCount, 2},
    {"string_hash_to_newline", F_StringHashToNewline, 1},
};

}  // namespace

void String_RegisterBuiltins()
{
    // Registers every row of kStringBuiltins once, in order.
    for (const BuiltinRecord& b : kStringBuiltins)
        Function_Register(b.name, b.function, b.argc);
}
