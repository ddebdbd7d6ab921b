// UTF-16 views of text, the UTF-8 cursor (which never passes a zero byte),
// the growing text builder and the value pair list.
#include "tests/script/ScriptTestSupport.h"

#include <vector>

#include "runner/core/RefString.h"
#include "runner/script/Utf16Text.h"

namespace {

using Utf16TextTest = ScriptFixture;

TEST_F(Utf16TextTest, UnitsCountCodePointsAboveTheBasicPlaneTwice)
{
    // a, e-acute, the euro sign, then U+1F600.
    C_UTF16String text("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    ASSERT_EQ(text.Count(), 5);
    const std::vector<uint16_t> expected = {0x61, 0xE9, 0x20AC, 0xD83D, 0xDE00};
    EXPECT_EQ(std::vector<uint16_t>(text.Units(), text.Units() + text.Count()), expected);
}

TEST_F(Utf16TextTest, ACursorStopsAtAZeroByteInsideASequence)
{
    // A three-byte lead whose sequence is cut by the end of the text.
    const char cut[] = {'x', '\xE2', '\x82', '\0', 'y', '\0'};
    UTF8Cursor cursor{cut};
    EXPECT_EQ(cursor.ReadChar(), uint32_t('x'));
    cursor.ReadChar();
    EXPECT_EQ(cursor.at, cut + 3) << "the cursor stops on the terminator";
    EXPECT_EQ(cursor.ReadChar(), 0u);
    EXPECT_EQ(C_UTF16String(cut).Count(), 2);
}

TEST_F(Utf16TextTest, IndexOfFindsOnlyWholeNeedles)
{
    C_UTF16String haystack("abcabc");
    struct Case {
        const char* needle;
        int32_t start;
        int32_t found;
    };
    const Case cases[] = {
        {"bc", 0, 1}, {"bc", 2, 4}, {"bc", 5, -1}, {"", 3, 3}, {"", 9, 6}, {"abcabcx", 0, -1}, {"c", 6, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(haystack.IndexOf(C_UTF16String(c.needle), c.start), c.found) << c.needle << " from " << c.start;
}

TEST_F(Utf16TextTest, AppenderGrowsAndTheListReleasesItsValues)
{
    TextAppender out;
    const std::string chunk(1000, 'z');
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(out.Append(chunk.c_str()), 1001);
    out.AppendChar('!');
    EXPECT_EQ(out.Length(), 40001u);

    RefString* held = RefString_New("kept");
    RValue text;
    Value_AdoptString(&text, held);
    const int32_t before = held->Count();
    {
        ValuePairList list(3);
        list.Add(&text, &text);
        EXPECT_EQ(held->Count(), before + 2);
    }
    EXPECT_EQ(held->Count(), before) << "clearing released both copies";
    Value_Release(&text);
}

}  // namespace
