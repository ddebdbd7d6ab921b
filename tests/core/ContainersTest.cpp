/*
 * Checks the runner's growable arrays, its text buffer and its wide-text conversion. The cARRAY
 * variants differ in what dropping an element does. cARRAY_CLASS deletes objects when cleared to
 * zero length, and cARRAY_CLASS_NO_DELETE only forgets them. cARRAY_MEMORY frees only blocks the
 * memory manager tracks, and cARRAY_STRUCTURE holds plain values that regrow as zero. The
 * CTextBuffer tests cover its growth steps, reserving space before writing, and its refusal to
 * grow past the longest string.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/ErrorsReturn.h"
#include "runner/core/Error.h"
#include "runner/core/GrowArray.h"
#include "runner/core/MemoryManager.h"
#include "runner/core/RefString.h"
#include "runner/core/TextBuffer.h"
#include "runner/core/WideText.h"

namespace {

// Counts destructor runs, to see which arrays delete their elements.
struct Tracked {
    // Reset by each test that uses it, since every instance shares it.
    static inline int destroyed = 0;
    int id;
    explicit Tracked(int i) : id(i) {}
    ~Tracked() { ++destroyed; }
};

TEST(cARRAY_CLASS, AddFirstFreeReusesTheLowestEmptySlotBeforeGrowing)
{
    int a = 0, b = 1, c = 2, d = 3;
    // From the checks below, the first argument is the starting length and the second the growth
    // step: the third add grows the length from 2 to 5.
    cARRAY_CLASS<int> list(2, 3);
    EXPECT_EQ(list.AddFirstFree(&a), 0);
    EXPECT_EQ(list.AddFirstFree(&b), 1);
    EXPECT_EQ(list.Length(), 2);
    EXPECT_EQ(list.AddFirstFree(&c), 2);
    EXPECT_EQ(list.Length(), 5);
    // Count tallies filled slots, here 3 of 5.
    EXPECT_EQ(list.Count(), 3);

    list[0] = nullptr;
    list[1] = nullptr;
    EXPECT_EQ(list.AddFirstFree(&d), 0);
    EXPECT_EQ(list.AddFirstFree(&a), 1);
    // Slots 0 and 1 are refilled first. Slot 2 still holds c, so the next free one is 3, giving
    // four filled slots.
    EXPECT_EQ(list.AddFirstFree(&b), 3);
    EXPECT_EQ(list.Count(), 4);
    EXPECT_EQ(list[2], &c);
}

TEST(cARRAY_CLASS, AppendsEvenWithoutAPositiveStep)
{
    int x = 0;
    // Even with no growth step, every add lands at the next index and the array grows to fit.
    cARRAY_CLASS<int> list(0, 0);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(list.AddFirstFree(&x), i);
    EXPECT_GE(list.Length(), 5);
}

TEST(cARRAY_CLASS, ResizeToZeroDeletesTheElementsAndGrowthShowsNoStaleSlots)
{
    Tracked::destroyed = 0;
    cARRAY_CLASS<Tracked> rooms;
    rooms.Resize(4);
    for (int i = 0; i < 4; ++i)
        rooms[i] = new Tracked(i);

    Tracked* kept[] = {rooms[2], rooms[3]};
    rooms.Resize(2);  // elements past the length stay the owner's
    EXPECT_EQ(Tracked::destroyed, 0);
    rooms.Resize(4);
    // Regrown slots read as null rather than the pointers the shrink left behind.
    EXPECT_EQ(rooms[2], nullptr);
    EXPECT_EQ(rooms[3], nullptr);
    delete rooms[1];
    rooms[1] = nullptr;  // empty slots are skipped
    rooms.Resize(0);
    // One destruction is the manual delete of rooms[1]. Resize(0) adds the other by deleting
    // rooms[0], the only non-null slot left.
    EXPECT_EQ(Tracked::destroyed, 2);
    EXPECT_EQ(rooms.Length(), 0);
    // Get on an emptied array answers null.
    EXPECT_EQ(rooms.Get(0), nullptr);
    for (Tracked* t : kept)
        delete t;
}

TEST(cARRAY_CLASS_NO_DELETE, ClearingOnlyForgetsTheElements)
{
    Tracked::destroyed = 0;
    Tracked element(1);
    cARRAY_CLASS_NO_DELETE<Tracked> view;
    view.SetLength(3);
    view[1] = &element;
    view.SetLength(0);
    EXPECT_EQ(view.Length(), 0);
    view.SetLength(2);
    // Clearing dropped the pointer without destroying the element, and regrown slots are null.
    EXPECT_EQ(view[1], nullptr);
    EXPECT_EQ(Tracked::destroyed, 0);
}

TEST(cARRAY_MEMORY, ClearFreesOnlyTrackedBlocks)
{
    static const char staticText[] = "from the data image";
    char* tracked = static_cast<char*>(MemoryManager_Alloc(4000, __FILE__, __LINE__, true));
    char* poolCell = static_cast<char*>(MemoryManager_Alloc(16, __FILE__, __LINE__, true));
    ASSERT_TRUE(MemoryManager_IsTracked(tracked));
    const uint32_t blocksBefore = MemoryManager_TrackedBlocks();

    cARRAY_MEMORY<const char> texts;
    texts.SetLength(3);
    texts[0] = tracked;
    texts[1] = staticText;
    texts[2] = poolCell;
    texts.SetLength(0);
    // Of the three entries only the tracked 4000-byte block is freed, so the tracked count drops
    // by exactly one. The static text and the small cell are left alone.
    EXPECT_EQ(MemoryManager_TrackedBlocks(), blocksBefore - 1);
    EXPECT_EQ(texts.Length(), 0);
    MemoryManager_Free(poolCell);  // forgotten, still ours
}

TEST(cARRAY_STRUCTURE, HoldsValuesAndGrowsWithZeroes)
{
    cARRAY_STRUCTURE<int32_t> values;
    values.SetLength(3);
    values[0] = 7;
    values[2] = -1;
    values.SetLength(1);
    values.SetLength(4);
    EXPECT_EQ(values[0], 7);
    // Shrinking to 1 and growing to 4 zeroes the regained slots, so the -1 stored at index 2 reads
    // 0.
    EXPECT_EQ(values[2], 0);
    EXPECT_EQ(values[3], 0);
    values.SetLength(0);
    EXPECT_EQ(values.Length(), 0);
}

TEST(CTextBuffer, GrowsByHalfAgain)
{
    CTextBuffer empty;
    ASSERT_NE(empty.Reserve(10), nullptr);
    // Reserving 10 bytes in an empty buffer gives a capacity of 15.
    EXPECT_EQ(empty.Capacity(), 15u);

    CTextBuffer text;
    EXPECT_STREQ(text.Text(), "");
    const struct {
        const char* appended;
        uint32_t capacity;
    } steps[] = {{"abc", 6}, {"defg", 9}, {"h", 13}, {nullptr, 13}, {"", 13}};
    std::string expected;
    for (const auto& s : steps) {
        text.Append(s.appended);
        expected += s.appended ? s.appended : "";
        EXPECT_EQ(text.Capacity(), s.capacity) << expected;
        EXPECT_EQ(text.Text(), expected);
        EXPECT_EQ(text.Length(), expected.size());
    }
}

TEST(CTextBuffer, ReserveAlwaysLeavesRoomForTheTerminator)
{
    for (size_t n = 0; n < 4; ++n) {
        CTextBuffer text;
        // Reserve answers where to write, and Advance then commits the written characters. The
        // capacity always keeps one more byte for the terminator, even when n is 0.
        char* at = text.Reserve(n);
        ASSERT_NE(at, nullptr);
        EXPECT_GE(text.Capacity(), n + 1);
        std::memset(at, 'z', n);
        text.Advance(n);
        EXPECT_EQ(text.Text(), std::string(n, 'z'));
    }
}

TEST(CTextBuffer, LongTextsSurviveManyGrowths)
{
    CTextBuffer text;
    std::string expected;
    for (int i = 0; i < 2000; ++i) {
        const std::string part = std::to_string(i * 7919) + ",";
        text.Append(part.c_str());
        expected += part;
    }
    // 2000 appends of varying length check that no text is lost across the many reallocations.
    EXPECT_EQ(text.Text(), expected);
}

// A text no string could hold is refused with the string operations' error
// before any memory is taken for it, and what was built stays.
TEST(CTextBuffer, GrowthPastTheLongestStringIsRefused)
{
    std::string report;
    {
        ErrorsReturn errorsReturn;
        CTextBuffer text;
        text.Append("abc");
        // The refused request returns null and leaves the text and its capacity of 6 as they were.
        EXPECT_EQ(text.Reserve(REFSTRING_MAX_LENGTH), nullptr);
        EXPECT_EQ(text.Text(), std::string("abc"));
        EXPECT_EQ(text.Capacity(), 6u);
        // The report is copied out before the error state is reset and shut down, so the check
        // after the scope does not read Error_Last.
        report = Error_Last != nullptr && Error_Last->text ? Error_Last->text : "";
        Error_FatalShown = false;
        Error_Occurred = false;
        Error_Shutdown();
    }
    EXPECT_NE(report.find("longer than the longest string of 2147483646 bytes"), std::string::npos) << report;
}

TEST(WideText, KeepsTheLowByteOfEachCodeUnit)
{
    char* narrow = Common_WideToNarrow(u"Ab\u0143z");
    // U+0143 keeps only its low byte 0x43, which reads as 'C'.
    EXPECT_STREQ(narrow, "Ab\x43z");
    MemoryManager_Free(narrow);
    // A null input gives null; a non-null result is a memory-manager block, released here with
    // MemoryManager_Free.
    EXPECT_EQ(Common_WideToNarrow(nullptr), nullptr);
}

}  // namespace
