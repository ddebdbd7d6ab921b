// Buffers saved and loaded asynchronously through the request list: the
// ids, the files in the save area, the one event each request gives, groups
// and their order, ranges kept inside the buffer, buffers held while a load
// is pending, and failures reported as status 0.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "net/NetTestGame.h"
#include "runner/support/AllowedPaths.h"
#include "runner/run/Step.h"
#include "runner/support/AsyncSaveLoad.h"
#include "runner/support/BufferManager.h"
#include "support/FileScriptTest.h"

namespace {

using ::testing::HasSubstr;

class AsyncSaveLoadTest : public FileScriptTest {
public:
    void TearDown() override
    {
        AsyncSaveLoad_Reset();
        FileScriptTest::TearDown();
    }

    // A buffer of the kind holding "0123456789".
    double Digits(int kind = BUFFER_KIND_FIXED)
    {
        const double buffer = CallReal("buffer_create", {Real(10), Real(kind), Real(1)});
        for (int i = 0; i < 10; ++i)
            CallShow("buffer_write", {Real(buffer), Real(BUFFER_U8), Real('0' + i)});
        return buffer;
    }

    static std::string Bytes(double buffer)
    {
        const IBuffer* b = Buffer_GetByIndex(int32_t(buffer));
        return b == nullptr || b->data == nullptr ? "" : std::string(reinterpret_cast<char*>(b->data), size_t(b->size));
    }

    NetTestGame net;
};

TEST_F(AsyncSaveLoadTest, ASaveWritesTheBytesAsTheyWereAtTheCallAndReportsItsId)
{
    const double buffer = Digits();
    const double id = CallReal("buffer_save_async", {Real(buffer), Str("a.dat"), Real(0), Real(10)});
    EXPECT_GE(id, 0);
    CallShow("buffer_poke", {Real(buffer), Real(0), Real(BUFFER_U8), Real('X')});
    EXPECT_EQ(Read(save + "/default/a.dat"), "");  // nothing before the stage
    Async_ProcessAll();
    ASSERT_EQ(net.events.size(), 1u);
    EXPECT_EQ(net.events[0].kind, 72);
    EXPECT_EQ(net.events[0].Number("id"), id);
    EXPECT_EQ(net.events[0].Number("status"), 1);
    EXPECT_EQ(net.events[0].Number("error"), 0);
    EXPECT_EQ(Read(save + "/default/a.dat"), "0123456789");
    Async_ProcessAll();
    EXPECT_EQ(net.events.size(), 1u);  // delivered once
}

// The entries of a group are written newest first: the same name saved
// twice ends up holding the first call's bytes.
TEST_F(AsyncSaveLoadTest, AGroupGivesOneIdAndOneEventAndWritesNewestFirst)
{
    const double buffer = Digits();
    CallShow("buffer_async_group_begin", {Str("slot1")});
    EXPECT_EQ(CallReal("buffer_save_async", {Real(buffer), Str("x.dat"), Real(2), Real(3)}), -1);
    EXPECT_EQ(CallReal("buffer_save_async", {Real(buffer), Str("y.dat"), Real(5), Real(2)}), -1);
    EXPECT_EQ(CallReal("buffer_save_async", {Real(buffer), Str("x.dat"), Real(7), Real(3)}), -1);
    const double id = CallReal("buffer_async_group_end", {});
    EXPECT_GE(id, 0);
    Async_ProcessAll();
    ASSERT_EQ(net.events.size(), 1u);
    EXPECT_EQ(net.events[0].Number("id"), id);
    EXPECT_EQ(net.events[0].Number("status"), 1);
    EXPECT_EQ(Read(save + "/slot1/x.dat"), "234");
    EXPECT_EQ(Read(save + "/slot1/y.dat"), "56");
}

TEST_F(AsyncSaveLoadTest, SavedRangesAreKeptInsideTheBuffer)
{
    const double buffer = Digits();
    struct RangeCase {
        const char* name;
        double offset, size;
        const char* saved;
    };
    const RangeCase cases[] = {
        {"tail.dat", 8, 100, "89"},
        {"rest.dat", 7, -1, "789"},
        {"before.dat", -5, 2, "01"},
        {"past.dat", 50, 4, ""},
    };
    for (const RangeCase& c : cases)
        CallReal("buffer_save_async", {Real(buffer), Str(c.name), Real(c.offset), Real(c.size)});
    Async_ProcessAll();
    ASSERT_EQ(net.events.size(), std::size(cases));
    for (const RangeCase& c : cases)
        EXPECT_EQ(Read(save + "/default/" + c.name), c.saved) << c.name;
}

TEST_F(AsyncSaveLoadTest, LoadsPlaceTheFileWithoutMovingTheCursorAndHoldTheBuffer)
{
    Write(save + "/default/d.dat", "abcdef");
    const double grow = CallReal("buffer_create", {Real(0), Real(BUFFER_KIND_GROW), Real(1)});
    const double fixed = Digits();
    const double wrap = Digits(BUFFER_KIND_WRAP);
    CallReal("buffer_seek", {Real(fixed), Real(BUFFER_SEEK_START), Real(3)});
    CallReal("buffer_load_async", {Real(grow), Str("d.dat"), Real(0), Real(-1)});
    CallReal("buffer_load_async", {Real(fixed), Str("d.dat"), Real(6), Real(-1)});
    CallReal("buffer_load_async", {Real(wrap), Str("d.dat"), Real(8), Real(3)});
    // Held until the load is done: deleting now is refused.
    CallShow("buffer_delete", {Real(grow)});
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_THAT(reports[0].text, HasSubstr("in use"));
    reports.clear();
    Async_ProcessAll();
    ASSERT_EQ(net.events.size(), 3u);
    for (const SeenEvent& event : net.events)
        EXPECT_EQ(event.Number("status"), 1);
    EXPECT_EQ(Bytes(grow), "abcdef");
    EXPECT_EQ(Bytes(fixed), "012345abcd");  // stops at its end
    EXPECT_EQ(Bytes(wrap), "01234567ab");   // does not continue at the start
    EXPECT_EQ(CallReal("buffer_tell", {Real(grow)}), 0);
    EXPECT_EQ(CallReal("buffer_tell", {Real(fixed)}), 3);
    CallShow("buffer_delete", {Real(grow)});
    EXPECT_EQ(Buffer_GetByIndex(int32_t(grow)), nullptr);
}

// A load that reads nothing, or places nothing, and a save that writes
// nothing are failures the event reports; the buffer stays as it was.
TEST_F(AsyncSaveLoadTest, FailedAndRefusedRequestsReportStatusZero)
{
    Write(save + "/default/d.dat", "abcdef");
    Write(root + "/outside.dat", "secret");
    const double buffer = Digits();
    const std::string outside = root + "/outside.dat";
    struct FailCase {
        const char* call;
        const char* name;
        double offset;
    };
    const FailCase cases[] = {
        {"buffer_load_async", "none.dat", 0},
        {"buffer_load_async", "../outside.dat", 0},
        {"buffer_load_async", outside.c_str(), 0},
        {"buffer_load_async", "d.dat", 10},  // past a fixed buffer's end
        {"buffer_save_async", "../../../escape.dat", 0},
    };
    for (const FailCase& c : cases) {
        net.events.clear();
        CallReal(c.call, {Real(buffer), Str(c.name), Real(c.offset), Real(-1)});
        Async_ProcessAll();
        ASSERT_EQ(net.events.size(), 1u) << c.name;
        EXPECT_EQ(net.events[0].Number("status"), 0) << c.call << " " << c.name;
    }
    EXPECT_EQ(Bytes(buffer), "0123456789");
    EXPECT_FALSE(std::filesystem::exists(root + "/escape.dat"));
    EXPECT_EQ(Buffer_GetByIndex(int32_t(buffer))->referenceCount, 0);
}

// Loads of a group read the group's folder in the save area first, then
// the bare name; a group must not mix files of the game folder with files
// of the save area.
TEST_F(AsyncSaveLoadTest, GroupLoadsReadTheGroupFolderAndRefuseMixedOrigins)
{
    Write(save + "/g/one.dat", "11");
    Write(game + "/two.dat", "22");
    Write(game + "/three.dat", "33");
    const double a = CallReal("buffer_create", {Real(0), Real(BUFFER_KIND_GROW), Real(1)});
    const double b = CallReal("buffer_create", {Real(0), Real(BUFFER_KIND_GROW), Real(1)});
    CallShow("buffer_async_group_begin", {Str("g")});
    CallReal("buffer_load_async", {Real(a), Str("two.dat"), Real(0), Real(-1)});
    CallReal("buffer_load_async", {Real(b), Str("three.dat"), Real(0), Real(-1)});
    EXPECT_GE(CallReal("buffer_async_group_end", {}), 0);
    Async_ProcessAll();
    ASSERT_EQ(net.events.size(), 1u);
    EXPECT_EQ(net.events[0].Number("status"), 1);
    EXPECT_EQ(Bytes(a) + Bytes(b), "2233");

    CallShow("buffer_async_group_begin", {Str("g")});
    CallReal("buffer_load_async", {Real(a), Str("one.dat"), Real(0), Real(-1)});
    CallReal("buffer_load_async", {Real(b), Str("two.dat"), Real(0), Real(-1)});
    EXPECT_EQ(CallReal("buffer_async_group_end", {}), -1);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_THAT(reports[0].text, HasSubstr("Do not mix buffer loads from bundle and savedata in one group."));
    reports.clear();
    EXPECT_THAT(Logged(), HasSubstr("LOAD: numFiles 2, numBundleFiles 1"));
    // Nothing was submitted, and the buffers are free again.
    Async_ProcessAll();
    EXPECT_EQ(net.events.size(), 1u);
    EXPECT_EQ(Buffer_GetByIndex(int32_t(a))->referenceCount, 0);

    // A single load finds the group-less file in the save area's folder.
    CallShow("buffer_async_group_begin", {Str("g")});
    CallReal("buffer_load_async", {Real(a), Str("one.dat"), Real(1), Real(-1)});
    CallReal("buffer_async_group_end", {});
    Async_ProcessAll();
    ASSERT_EQ(net.events.size(), 2u);
    EXPECT_EQ(net.events[1].Number("status"), 1);
    EXPECT_EQ(Bytes(a), "211");
}

TEST_F(AsyncSaveLoadTest, MisuseIsReportedAndOptionsAnswerAsTheirTableSays)
{
    const double buffer = Digits();
    CallShow("buffer_async_group_begin", {Str("g")});
    CallReal("buffer_save_async", {Real(buffer), Str("s.dat"), Real(0), Real(1)});
    CallReal("buffer_load_async", {Real(buffer), Str("s.dat"), Real(0), Real(1)});
    CallShow("buffer_async_group_begin", {Str("h")});
    CallReal("buffer_async_group_end", {});
    CallReal("buffer_async_group_end", {});
    CallShow("buffer_async_group_begin", {Str("a/b")});
    CallShow("buffer_async_group_begin", {Str("a b")});
    CallShow("buffer_async_group_begin", {Str("e")});
    CallReal("buffer_async_group_end", {});
    CallReal("buffer_save_async", {Real(99), Str("s.dat"), Real(0), Real(1)});
    std::vector<std::string> texts;
    for (const DsErrorReport& r : reports)
        texts.push_back(r.text);
    const char* expected[] = {"mixing async save and loads in the same group",
                              "only one buffer group at a time",
                              "no matching buffer_group_begin",
                              "Group name should not contain whitespace or slash characters.",
                              "Group name should not contain whitespace or slash characters.",
                              "no content in group to save",
                              "Illegal Buffer Index 99"};
    ASSERT_EQ(texts.size(), std::size(expected));
    for (size_t i = 0; i < texts.size(); ++i)
        EXPECT_THAT(texts[i], HasSubstr(expected[i]));
    reports.clear();
    Async_ProcessAll();
    ASSERT_EQ(net.events.size(), 1u);  // the group "g" with its one save
    EXPECT_EQ(Read(save + "/g/s.dat"), "0");

    struct OptionCase {
        const char* name;
        RValue value;
        double answer;
    };
    const OptionCase options[] = {
        {"showdialog", Real(1), 1}, {"subtitle", Str("t"), 1},     {"slottitle", Str("s"), 1},
        {"accountindex", Real(3), 0}, {"saveslotsize", Real(9), 0}, {"nonsense", Real(3), 0},
    };
    for (const OptionCase& o : options)
        EXPECT_EQ(CallReal("buffer_async_group_option", {Str(o.name), o.value}), o.answer) << o.name;
    EXPECT_THAT(Logged(), HasSubstr("unknown option nonsense passed to F_BUFFER_Async_Group_Option"));
}

// "temprloc" names a folder for saves; it is taken only inside the save
// area, so it can never open another folder to writes.
TEST_F(AsyncSaveLoadTest, ATemporaryFolderOutsideTheSaveAreaIsIgnored)
{
    EXPECT_EQ(CallReal("buffer_async_group_option", {Str("temprloc"), Str((root + "/elsewhere").c_str())}), 0);
    EXPECT_THAT(Logged(), HasSubstr("is not inside the save area: ignored"));
    EXPECT_FALSE(File_IsWhitelisted(File_SaveWhitelist, (root + "/elsewhere/x.dat").c_str()));
    EXPECT_EQ(CallReal("buffer_async_group_option", {Str("temprloc"), Str("tmp")}), 0);
    EXPECT_TRUE(File_IsWhitelisted(File_SaveWhitelist, (save + "/tmp/x.dat").c_str()));
    File_ClearWhitelists();
}

}  // namespace
