// The UTF-8 text helpers: lead-byte decoding without validation, encoding,
// comparison, search and the helpers that make new texts.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "runner/core/MemoryManager.h"
#include "runner/core/Value.h"
#include "runner/core/Utf8.h"

namespace {

// Copies a memory-manager text into a string and frees it; null gives
// "<null>".
std::string Take(char* text)
{
    // The text is copied before MemoryManager_Free, so the returned string stays valid after the
    // block is gone.
    std::string out = text != nullptr ? text : "<null>";
    MemoryManager_Free(text);
    return out;
}

// Gives UTF8_DeleteChars a block from the memory manager, which Take can later free. Only the
// text's bytes are copied; the terminator is left to the length + 1 allocation.
char* NewCopy(const char* text)
{
    size_t length = std::strlen(text);
    char* copy = static_cast<char*>(MemoryManager_Alloc(uint32_t(length + 1), __FILE__, __LINE__, true));
    std::memcpy(copy, text, length);
    return copy;
}

TEST(Utf8, ReadCharDecodesByLeadByteAndStopsAtTheTerminator)
{
    struct Row {
        const char* text;
        uint32_t codePoint;
        int bytes;  // how far the pointer moves
    };
    // Each row gives the code point read and how far the pointer moves. For example, C3 A9 gives
    // (0x03 << 6) | 0x29 = 0xE9 over 2 bytes, and a lone C3 gives 0x03 << 6 = 0xC0 over 1 byte.
    const Row rows[] = {
        {"A", 'A', 1},
        {"\x7F", 0x7F, 1},
        {"\xC3\xA9", 0xE9, 2},
        {"\xDF\xBF", 0x7FF, 2},
        {"\xE0\xA0\x80", 0x800, 3},
        {"\xE2\x82\xAC", 0x20AC, 3},
        {"\xEF\xBF\xBF", 0xFFFF, 3},
        {"\xF0\x90\x80\x80", 0x10000, 4},
        {"\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
        // Continuation bytes are not examined.
        {"\xC3\x29", 0xE9, 2},
        // A lone continuation byte leads a two- or three-byte character.
        {"\x80\x81", 0x01, 2},
        {"\xA0\x81\x82", 0x42, 3},
        // Bytes above 0xF7 read as three-byte leads.
        {"\xF8\x81\x82", (0x8u << 12) | (0x01 << 6) | 0x02, 3},
        // Cut short: the missing bytes count as 0 and the pointer stops at
        // the terminator.
        {"\xC3", 0xC0, 1},
        {"\xE2\x82", 0x2080, 2},
        {"\xF0\x9D", (0x1Du << 12), 2},
        {"\xF0", 0, 1},
        {"", 0, 0},
    };
    // UTF8_CharBytes must agree with UTF8_ReadChar's step for every row, the cut-short rows
    // included.
    for (const Row& row : rows) {
        const char* at = row.text;
        EXPECT_EQ(UTF8_ReadChar(&at), row.codePoint) << row.text;
        EXPECT_EQ(at - row.text, row.bytes) << row.text;
        EXPECT_EQ(UTF8_CharBytes(row.text), row.bytes) << row.text;
    }
    // Reading on at the terminator stays there.
    const char* end = "\xE2\x82";
    // The first read gives (0x2 << 12) | (0x02 << 6) = 0x2080 and leaves `end` on the terminator
    // after two bytes.
    UTF8_ReadChar(&end);
    EXPECT_EQ(UTF8_ReadChar(&end), 0u);
    EXPECT_EQ(*end, '\0');
}

TEST(Utf8, WriteCharEncodesEveryLength)
{
    struct Row {
        uint32_t codePoint;
        const char* bytes;
    };
    const Row rows[] = {
        {0x41, "A"},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x1D11E, "\xF0\x9D\x84\x9E"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
        // Unsigned comparisons: a "negative" code point takes four bytes.
        {0xFFFFFFFFu, "\xF7\xBF\xBF\xBF"},
    };
    for (const Row& row : rows) {
        char buffer[8];
        // The buffer is filled with 'x' so that any byte written past the encoding, a terminator
        // included, shows up.
        std::memset(buffer, 'x', sizeof buffer);
        char* cursor = buffer;
        UTF8_WriteChar(&cursor, row.codePoint);
        std::string written(buffer, size_t(cursor - buffer));
        EXPECT_EQ(written, row.bytes) << std::hex << row.codePoint;
        EXPECT_EQ(int32_t(written.size()), UTF8_EncodedLength(row.codePoint));
        EXPECT_EQ(*cursor, 'x') << "no terminator is written";
        // Only code points up to 0x10FFFF are read back. F7 BF BF BF would decode to 0x1FFFFF,
        // since just 21 bits fit the four-byte form.
        if (row.codePoint <= 0x10FFFF) {
            const char* at = buffer;
            EXPECT_EQ(UTF8_ReadChar(&at), row.codePoint);
        }
    }
}

TEST(Utf8, LengthCountsCharacters)
{
    // A null text counts as 0 characters. In the last line the cut-short four-byte lead F0 9D
    // counts as one character after "ab", giving 3.
    EXPECT_EQ(UTF8_Length(nullptr), 0);
    EXPECT_EQ(UTF8_Length(""), 0);
    EXPECT_EQ(UTF8_Length("h\xC3\xA9llo"), 5);
    EXPECT_EQ(UTF8_Length("a\xE2\x82\xAC\xF0\x9D\x84\x9E"), 3);
    EXPECT_EQ(UTF8_Length("ab\xF0\x9D"), 3);
}

TEST(Utf8, Comparisons)
{
    struct Row {
        const char* a;
        const char* b;
        int32_t n;
        int32_t compareN;
        int32_t noCase;
    };
    // compareN is the difference of the first unequal code points within n characters. A shorter
    // text compares its terminator as 0, so "ab" against "abc" gives -'c'. noCase ignores n and
    // folds case, so Σ against σ is 0x3A3 - 0x3C3 under CompareN but 0 without case.
    const Row rows[] = {
        {"abc", "abc", 3, 0, 0},
        {"abc", "abd", 3, 'c' - 'd', 'c' - 'd'},
        {"abc", "abd", 2, 0, 'c' - 'd'},
        {"abc", "abd", 0, 0, 'c' - 'd'},
        {"ab", "abc", 5, -'c', -'c'},
        {"abc", "ab", 5, 'c', 'c'},
        {"HeLLo", "hello", 5, 'H' - 'h', 0},
        {"\xC3\x89t\xC3\xA9", "\xC3\xA9T\xC3\x89", 3, 0xC9 - 0xE9, 0},  // Été against éTÉ
        {"\xCE\xA3", "\xCF\x83", 1, 0x3A3 - 0x3C3, 0},                 // Σ against σ
        {"\xE2\x82\xAC", "\xE2\x82\xAD", 1, -1, -1},
        {"", "", 4, 0, 0},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(UTF8_CompareN(row.a, row.b, row.n), row.compareN) << row.a << " / " << row.b;
        EXPECT_EQ(UTF8_CompareNoCase(row.a, row.b), row.noCase) << row.a << " / " << row.b;
    }
}

TEST(Utf8, FindAndFindSubstring)
{
    struct Row {
        const char* needle;
        const char* haystack;
        int32_t index;   // UTF8_Find
        int32_t offset;  // byte offset from UTF8_FindSubstring, -1 for null
    };
    const char* mixed = "a\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9Ez";
    // UTF8_Find takes the needle first and answers a character index. UTF8_FindSubstring takes the
    // haystack first and answers a pointer. In `mixed` (a, é, €, 𝄞, z) the € is character 2 at
    // byte 3, and z is character 4 at byte 10. An empty needle gives -1 from UTF8_Find but offset
    // 0 from UTF8_FindSubstring, unless the haystack is empty too.
    const Row rows[] = {
        {"c", "abc", 2, 2},
        {"abc", "abc", 0, 0},
        {"abcd", "abc", -1, -1},
        {"x", "abc", -1, -1},
        {"", "abc", -1, 0},
        {"a", "", -1, -1},
        {"", "", -1, -1},
        {"\xE2\x82\xAC", mixed, 2, 3},
        {"\xF0\x9D\x84\x9Ez", mixed, 3, 6},
        {"z", mixed, 4, 10},
        // Code points are compared, so a match never starts inside a
        // character: 0xA9 is a continuation byte of é here.
        {"\xA9", mixed, -1, -1},
        // A needle that runs past the haystack's cut-short end.
        {"b\xE2\x82\xAC", "ab\xE2\x82", -1, -1},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(UTF8_Find(row.needle, row.haystack), row.index) << row.needle << " in " << row.haystack;
        const char* found = UTF8_FindSubstring(row.haystack, row.needle);
        EXPECT_EQ(found != nullptr ? int32_t(found - row.haystack) : -1, row.offset)
            << row.needle << " in " << row.haystack;
    }
    // A null needle gives -1 from UTF8_Find and null from UTF8_FindSubstring.
    EXPECT_EQ(UTF8_Find(nullptr, "abc"), -1);
    EXPECT_EQ(UTF8_FindSubstring(nullptr, "a"), nullptr);
}

TEST(Utf8, FindLastOfWalksWholeCharacters)
{
    const char* path = "dir\\sub/f\xC3\xA9.txt";
    // The answer is the later of the two characters: '\' sits at byte 3 and '/' at byte 7, so 7 is
    // returned. Passing the same character twice looks for just that one.
    EXPECT_EQ(UTF8_FindLastOf(path, '/', '\\'), path + 7);
    EXPECT_EQ(UTF8_FindLastOf(path, '\\', '\\'), path + 3);
    EXPECT_EQ(UTF8_FindLastOf("abc", '/', '\\'), nullptr);
    EXPECT_EQ(UTF8_FindLastOf(nullptr, '/', '\\'), nullptr);
    // The '/' is swallowed as the second byte of the character led by 0xC3.
    EXPECT_EQ(UTF8_FindLastOf("a\xC3/", '/', '/'), nullptr);
}

TEST(Utf8, SubstringAndDeleteChars)
{
    const char* mixed = "a\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9Ez";
    struct SubRow {
        int32_t start;
        int32_t count;
        const char* expected;
    };
    // start and count are in characters. A negative start is treated as 0, so {-4, 1} gives "a". A
    // start at or past the five characters, or a count of 0 or less, gives an empty text.
    const SubRow subRows[] = {
        {0, 2, "a\xC3\xA9"},
        {1, 3, "\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E"},
        {3, 99, "\xF0\x9D\x84\x9Ez"},
        {5, 1, ""},
        {99, 1, ""},
        {-4, 1, "a"},
        {2, 0, ""},
        {2, -1, ""},
    };
    for (const SubRow& row : subRows) {
        char* out = nullptr;
        UTF8_Substring(&out, mixed, row.start, row.count);
        EXPECT_EQ(Take(out), row.expected) << row.start << ", " << row.count;
    }

    struct DeleteRow {
        const char* text;
        int32_t index;
        int32_t count;
        const char* expected;
    };
    // The index is 1-based: {"hello", 2, 2} removes the second and third characters, "el". Index 0
    // or an index past the end leaves the text as it was. A count that runs past the end stops at
    // the end, which also removes the cut-short €.
    const DeleteRow deleteRows[] = {
        {"hello", 2, 2, "hlo"},
        {"hello", 0, 2, "hello"},
        {"hello", 6, 1, "hello"},
        {"hello", 2, 99, "h"},
        {"hello", 1, 0, "hello"},
        {mixed, 2, 2, "a\xF0\x9D\x84\x9Ez"},
        {"ab\xE2\x82", 3, 5, "ab"},
    };
    for (const DeleteRow& row : deleteRows) {
        char* text = NewCopy(row.text);
        UTF8_DeleteChars(&text, row.index, row.count);
        EXPECT_EQ(Take(text), row.expected) << row.text << ", " << row.index << ", " << row.count;
    }
}

TEST(Utf8, TextAppendReplacesTheBlock)
{
    // Appending starts from a null text, and appending null leaves what is already there
    // unchanged.
    char* text = nullptr;
    Text_Append(&text, "ab");
    Text_Append(&text, nullptr);
    Text_Append(&text, "\xE2\x82\xAC");
    EXPECT_EQ(Take(text), "ab\xE2\x82\xAC");
}

TEST(Utf8, ReplaceText)
{
    struct Row {
        const char* text;
        const char* needle;
        const char* replacement;
        bool all;
        const char* expected;
    };
    // With `all` false only the first match is replaced. Replacing "a" with "aa" in "aaa" gives
    // six a's, so inserted text is not searched again. An empty needle changes nothing, and a null
    // text gives an empty result.
    const Row rows[] = {
        {"abcabc", "b", "XY", false, "aXYcabc"},
        {"abcabc", "b", "XY", true, "aXYcaXYc"},
        {"aaa", "a", "", true, ""},
        {"aaa", "a", "aa", true, "aaaaaa"},
        {"abc", "", "x", true, "abc"},
        {"abc", "q", "x", true, "abc"},
        {"", "a", "x", true, ""},
        {nullptr, "a", "x", true, ""},
        {"x\xE2\x82\xACy\xE2\x82\xAC", "\xE2\x82\xAC", "$", true, "x$y$"},
        // The same code point spelled with another continuation byte: the
        // match is as long as the text's own character.
        {"a\xC3\xA9z", "\xC3\x29", "e", true, "aez"},
    };
    for (const Row& row : rows) {
        char* out = nullptr;
        UTF8_ReplaceText(&out, row.text, row.needle, row.replacement, row.all);
        EXPECT_EQ(Take(out), row.expected) << (row.text != nullptr ? row.text : "<null>") << " / " << row.needle;
    }
}

// The number form drops the decimals for an integral value (-40) but prints 2.5 as "2.50". The
// returned text is a new block, which Take frees.
TEST(Utf8, ValueToNewTextUsesTheStringForm)
{
    RValue number;
    number.kind = VALUE_NUMBER;
    number.val = 2.5;
    EXPECT_EQ(Take(Value_ToNewText(&number)), "2.50");
    number.val = -40;
    EXPECT_EQ(Take(Value_ToNewText(&number)), "-40");
    RValue text;
    Value_InitString(&text, "h\xC3\xA9");
    EXPECT_EQ(Take(Value_ToNewText(&text)), "h\xC3\xA9");
    Value_Release(&text);
    RValue undefined;
    undefined.kind = VALUE_UNDEFINED;
    EXPECT_EQ(Take(Value_ToNewText(&undefined)), "undefined");
}

TEST(Utf8, CaseMappingOfSingleCodePoints)
{
    struct Row {
        uint32_t codePoint;
        uint32_t lower;
        uint32_t upper;
    };
    // Each code point is mapped alone. ß has no single-character upper case and stays ß, while ẞ
    // lowers to ß. Final ς uppers to Σ, and ǅ lowers to ǆ and uppers to Ǆ. 0x10400 and 0xFFFFFFFF
    // come back unchanged in both directions.
    const Row rows[] = {
        {'A', 'a', 'A'},
        {'z', 'z', 'Z'},
        {'1', '1', '1'},
        {0xC9, 0xE9, 0xC9},      // É
        {0xFF, 0xFF, 0x178},     // ÿ
        {0x100, 0x101, 0x100},   // Ā, a pair with stride 2
        {0x101, 0x101, 0x100},
        {0x130, 'i', 0x130},     // İ
        {0x1C5, 0x1C6, 0x1C4},   // ǅ, title case, maps both ways
        {0x3A3, 0x3C3, 0x3A3},   // Σ
        {0x3C2, 0x3C2, 0x3A3},   // final ς
        {0x416, 0x436, 0x416},   // Ж
        {0x1E9E, 0xDF, 0x1E9E},  // ẞ
        {0xDF, 0xDF, 0xDF},      // ß
        {0x212A, 'k', 0x212A},   // Kelvin sign
        {0xFF21, 0xFF41, 0xFF21},
        {0x10400, 0x10400, 0x10400},  // beyond the mapped plane
        {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(UTF8_ToLower(row.codePoint), row.lower) << std::hex << row.codePoint;
        EXPECT_EQ(UTF8_ToUpper(row.codePoint), row.upper) << std::hex << row.codePoint;
    }
}

}  // namespace
