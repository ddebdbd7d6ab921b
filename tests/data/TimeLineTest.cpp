// Timelines: moments kept in time order with their lookups, the table that
// closes up behind a deleted timeline, the TMLN chunk as the loader reads
// it (and refuses it damaged), and the timeline built-ins.
#include <gmock/gmock.h>

#include "common/CallBuiltin.h"
#include "common/ErrorsReturn.h"
#include "runner/core/Error.h"
#include "runner/core/Value.h"
#include "runner/core/RefString.h"
#include "runner/object/TimeLine.h"
#include "tests/data/LoaderTestSupport.h"

using namespace loader_test;

namespace timelinetest {
namespace {

// Collects the moment times in index order, so a comparison also checks that the moments are
// sorted.
std::vector<int32_t> Times(const CTimeLine& timeline)
{
    std::vector<int32_t> times;
    for (int32_t m = 0; m < timeline.GetMomentCount(); ++m)
        times.push_back(timeline.GetMomentTime(m));
    return times;
}

TEST(TimeLineMomentTest, ScriptMomentsKeepTimeOrderAndLookupsFindTheirBounds)
{
    CTimeLine timeline;
    // Each script is time + 100. The repeated 10 tests that a second moment at an existing time is
    // refused.
    for (int32_t time : {10, 0, 20, 5, 10})
        timeline.AddScriptMoment(time, time + 100);
    EXPECT_EQ(Times(timeline), (std::vector<int32_t>{0, 5, 10, 20})) << "a second moment at 10 is not added";
    // Index 2 is time 10, whose script 110 is stored as 110 * 2 + 1; a set low bit marks a script,
    // and an index past the end reads as 0.
    EXPECT_EQ(timeline.GetMomentEvent(2), intptr_t(110 * 2 + 1));
    EXPECT_EQ(timeline.GetMomentEvent(9), 0);
    const struct {
        double position;
        int32_t first, last;
    } rows[] = {{-1, 0, -1}, {0, 0, 0}, {4.5, 1, 0}, {10, 2, 2}, {20.5, 4, 3}};
    for (const auto& row : rows) {
        EXPECT_EQ(timeline.FirstMomentAtOrAfter(row.position), row.first) << row.position;
        EXPECT_EQ(timeline.LastMomentAtOrBefore(row.position), row.last) << row.position;
    }
    timeline.DeleteMoment(7);
    EXPECT_EQ(timeline.GetMomentCount(), 4) << "no moment at 7";
    // DeleteMoment takes a time, not an index, so this removes the moment at 5.
    timeline.DeleteMoment(5);
    EXPECT_EQ(Times(timeline), (std::vector<int32_t>{0, 10, 20}));
    // On an empty timeline, FirstMomentAtOrAfter answers the count, 0.
    EXPECT_EQ(CTimeLine().FirstMomentAtOrAfter(3), 0);
}

class TimeLineLoadTest : public LoaderTest {
protected:
    void TearDown() override
    {
        // Timelines live in a global table, so each test frees them before the loader's own
        // teardown.
        TimeLine_FreeAll();
        LoaderTest::TearDown();
    }
    static datafile::DataFileDesc Desc()
    {
        datafile::DataFileDesc desc = SampleDesc();
        // The nullopt leaves slot 1 empty, and tl_third has no moments; the tests below rely on
        // both.
        desc.timelines = {datafile::TimeLineDesc{"tl_first", {{0, 0}, {10, 1}, {20, 0}}}, std::nullopt,
                          datafile::TimeLineDesc{"tl_third", {}}};
        return desc;
    }
};

TEST_F(TimeLineLoadTest, TheChunkFillsTheTableAndDeletingClosesItUp)
{
    ASSERT_TRUE(Load(datafile::DataFile_Build(Desc()))) << Wad_LoadError();
    // The count includes the empty slot, and the used count does not.
    EXPECT_EQ(TimeLine_Count(), 3);
    EXPECT_EQ(TimeLine_CountUsed(), 2);
    EXPECT_EQ(TimeLine_FindByName("tl_third"), 2);
    EXPECT_STREQ(TimeLine_GetName(1), "<undefined>");
    CTimeLine* first = TimeLine_Get(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Times(*first), (std::vector<int32_t>{0, 10, 20}));
    const intptr_t event = first->GetMomentEvent(1);
    EXPECT_NE(event, 0);
    EXPECT_EQ(event & 1, 0) << "a data-file moment is an event, not a script";

    // Add appends after the three loaded slots and makes up its name from the new index.
    EXPECT_EQ(TimeLine_Add(), 3);
    EXPECT_STREQ(TimeLine_GetName(3), "__newtimeline3");
    EXPECT_TRUE(TimeLine_Delete(0));
    // Four slots less the deleted one; deleting removes the slot instead of leaving a hole.
    EXPECT_EQ(TimeLine_Count(), 3);
    EXPECT_EQ(TimeLine_FindByName("tl_third"), 1) << "later timelines move down";
    EXPECT_FALSE(TimeLine_Delete(0)) << "the empty slot moved to 0";
}

TEST_F(TimeLineLoadTest, DamagedChunksEndTheLoad)
{
    const std::vector<uint8_t> good = datafile::DataFile_Build(Desc());
    const uint32_t payload = FindChunk(good, "TMLN").payload;
    // The word at payload + 4 is the offset of the first timeline's record, so the rows can damage
    // fields inside that record.
    const uint32_t record = U32(good, payload + 4);
    const struct {
        const char* what;
        uint32_t at;
        uint32_t value;
        const char* message;
    } rows[] = {
        {"count past the chunk", payload, 1000000, "its timeline offsets do not fit"},
        {"record outside", payload + 8, 0xFFFFFF00u, "lies outside the chunk"},
        {"moments past the chunk", record + 4, 0x20000000, "moments run past the chunk"},
        {"moment record outside", record + 12, 0xFFFFFFFEu, "moment 0 lies outside the file"},
        {"name outside the file", record, 0xFFFFFFF0u, "its name lies outside the file"},
    };
    for (const auto& row : rows) {
        // Fresh resets the loader state before each load, so each damaged copy is judged alone; a
        // count of 0 afterwards shows a refused load keeps no timeline.
        Fresh();
        std::vector<uint8_t> bad = good;
        PutU32(bad, row.at, row.value);
        EXPECT_FALSE(Load(bad)) << row.what;
        EXPECT_THAT(Wad_LoadError(), ::testing::HasSubstr(row.message)) << row.what;
        EXPECT_EQ(TimeLine_Count(), 0) << row.what;
    }
}

TEST_F(TimeLineLoadTest, BuiltinsAnswerForMissingTimelines)
{
    ASSERT_TRUE(Load(datafile::DataFile_Build(Desc()))) << Wad_LoadError();
    ErrorsReturn errorsReturn;
    // Timeline 2 starts with no moments, so after these two adds its size is 2 and its largest
    // moment is 15.
    CallBuiltin("timeline_moment_add_script", {NumberArg(2), NumberArg(15), NumberArg(0)});
    CallBuiltin("timeline_moment_add_script", {NumberArg(2), NumberArg(5), NumberArg(0)});
    const struct {
        const char* name;
        std::vector<RValue> args;
        double result;
    } rows[] = {
        {"timeline_size", {NumberArg(0)}, 3},       {"timeline_max_moment", {NumberArg(0)}, 20},
        {"timeline_size", {NumberArg(1)}, -1},      {"timeline_max_moment", {NumberArg(1)}, -1},
        {"timeline_size", {NumberArg(2)}, 2},       {"timeline_max_moment", {NumberArg(2)}, 15},
        {"timeline_exists", {NumberArg(1)}, 0},     {"timeline_delete", {NumberArg(1)}, 0},
    };
    for (const auto& row : rows) {
        RValue result = CallBuiltin(row.name, row.args);
        ASSERT_EQ(Value_Kind(&result), uint32_t(VALUE_NUMBER)) << row.name;
        EXPECT_EQ(result.val, row.result) << row.name;
    }
    ASSERT_NE(Error_Last, nullptr);
    EXPECT_THAT(Error_Last->text, ::testing::HasSubstr("Trying to delete non-existing timeline."));
    // Clearing removes the moments but keeps the slot, unlike timeline_delete above, which on the
    // empty slot 1 answered 0 and set the error.
    CallBuiltin("timeline_clear", {NumberArg(0)});
    EXPECT_EQ(TimeLine_Get(0)->GetMomentCount(), 0);
    EXPECT_TRUE(TimeLine_Exists(0)) << "cleared, not deleted";
}

}  // namespace
}  // namespace timelinetest
