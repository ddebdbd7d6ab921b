// Stages of the step that stand on their own: the walk of a timeline's
// moments and the delivery of asynchronous results.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "object/ChunkSupport.h"
#include "runner/core/CodeLink.h"
#include "runner/object/EventDispatch.h"
#include "runner/object/EventTable.h"
#include "runner/object/Instance.h"
#include "runner/object/Object.h"
#include "runner/room/Room.h"
#include "runner/run/Step.h"
#include "runner/support/DSMap.h"
#include "runner/support/DataStructures.h"
#include "tools/datafile/DataFileDesc.h"
#include "tools/datafile/DataFileWriter.h"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

struct TimelineCase {
    const char* what;
    float position, previous, speed;
    bool loops;
    std::vector<float> ran;  // the times of the moments run, in order
    float newPosition, newPrevious;
};

// Each case runs the two stages as one step does: first the moments to run are read from the
// position, the previous position and the speed, then the position for the next step is worked
// out.
TEST(StepTest, TimelinesRunTheMomentsTheirPositionPassesOver)
{
    // Three moments, at 0, 5 and 10. The same 10 is passed below as the timeline's length, which
    // the looping cases wrap around.
    const float times[] = {0, 5, 10};
    // Going forward, the moments run are those at or after the position and before position +
    // speed. "A long stride" gives the range [0, 6), so 0 and 5 run. "Forward onto a moment" gives
    // [5, 6), so 5 runs. Going backwards, the moments run downwards from the position, so -6 from
    // 10 runs 10 and then 5. At speed 0 the range is from the previous position to the position
    // instead, so 0 to 7 runs 0 and 5.
    const TimelineCase cases[] = {
        {"forward over the first moment", 0, 0, 1, false, {0}, 1, 0},
        {"forward between moments", 4, 4, 1, false, {}, 5, 4},
        {"forward onto a moment runs it next step", 5, 4, 1, false, {5}, 6, 5},
        {"a long stride runs every moment in order", 0, 0, 6, false, {0, 5}, 6, 0},
        {"past the end without looping", 10, 10, 1, false, {10}, 11, 10},
        {"past the end, looping", 10, 10, 1, true, {10}, 0, 10},
        {"speed 0 runs what a moved position passed", 7, 0, 0, false, {0, 5}, 7, 7},
        {"speed 0 without a move runs nothing", 7, 7, 0, false, {}, 7, 7},
        {"backwards, latest first", 10, 10, -6, false, {10, 5}, 4, 10},
        {"backwards below 0, looping", 0, 0, -1, true, {0}, 10, 0},
    };
    for (const TimelineCase& c : cases) {
        const TimelineMoments run = Timeline_MomentsToRun(c.position, c.previous, c.speed, times, 3);
        std::vector<float> ran;
        // The run is given as a first index, a count and a step of +1 or -1, so a backwards run
        // lists the latest moment first.
        for (int32_t i = 0, m = run.first; i < run.count; ++i, m += run.direction)
            ran.push_back(times[m]);
        EXPECT_THAT(ran, ElementsAreArray(c.ran)) << c.what;
        // The last argument is the position once the moments have run. Passing c.position means no
        // moment moved it, so the new position is position + speed, wrapped when looping: 10 + 1 =
        // 11 becomes 0, and 0 - 1 becomes 10. The new previous is the position the step started
        // from.
        const TimelinePosition after = Timeline_PositionAfter(c.position, c.speed, c.loops, 10, c.position);
        EXPECT_FLOAT_EQ(after.position, c.newPosition) << c.what;
        EXPECT_FLOAT_EQ(after.previous, c.newPrevious) << c.what;
    }
}

TEST(StepTest, AMomentThatMovesThePositionKeepsItsMove)
{
    // A moment moved the position from 0 to 7. The 7 is kept as it is and the speed of 1 is not
    // added, while previous stays at the step's starting position, 0.
    const TimelinePosition after = Timeline_PositionAfter(0, 1, false, 10, 7);
    EXPECT_FLOAT_EQ(after.position, 7.0f);
    EXPECT_FLOAT_EQ(after.previous, 0.0f);
}

TEST(StepTest, AnUnknownOrEmptyTimelineSkipsTheInstance)
{
    // No moment table and a count of 0 give an empty run rather than reading through the null
    // pointer.
    EXPECT_EQ(Timeline_MomentsToRun(0, 0, 1, nullptr, 0).count, 0);
    CRoom room;
    Room_SetCurrent(&room);
    // The instance is put in the current room's active list and flagged as running a timeline, so
    // HandleTimelines looks at it. Index 3 names no loaded timeline, so the position must stay at
    // 1 instead of advancing by the speed to 2.
    CInstance* instance = new CInstance(0.0f, 0.0f, 100001, -1, false);
    room.active.Insert(instance);
    instance->flags |= INSTANCE_TIMELINE_RUNNING;
    CPathTimelineState* state = instance->PathTimeline();
    state->timeline_index = 3;  // no such timeline
    state->timeline_position = 1.0f;
    state->timeline_speed = 1.0f;
    HandleTimelines();
    EXPECT_FLOAT_EQ(instance->pathTimeline->timeline_position, 1.0f);
    // The instance is taken out of the stack room before it is deleted, and the current room is
    // cleared, because the room goes out of scope when the test ends.
    room.active.Remove(instance);
    delete instance;
    Room_SetCurrent(nullptr);
}

// o_async receives asynchronous event 63 and logs what `async_load` names.
std::vector<int32_t> g_loads;
// Records the map index that async_load holds while the event code runs. The test then compares
// these with the indices DsMap_Create returned.
void AsyncRoutine(CInstance*, CInstance*) { g_loads.push_back(AsyncLoadMap.asyncLoad); }
// The name ties this routine to o_async's event Other 63. Event 65 has no routine, so delivering
// it runs nothing.
const CompiledFunctionPair kStepPairs[] = {{"kwl_Object_o_async_Other_63", AsyncRoutine}};

TEST(StepTest, AsynchronousResultsReachTheGameThroughAsyncLoadAndTheirMapsGo)
{
    // A link with this file's single compiled function is made current before the objects load and
    // stays current while Async_Deliver runs the event.
    CompiledCodeLink link{};
    link.codeCount = 1;
    link.functions = kStepPairs;
    CodeLink_Current = &link;
    datafile::ObjectDesc async;
    async.name = "o_async";
    async.events = {{EVENT_OTHER, 63, 0}, {EVENT_OTHER, 65, 0}};
    datafile::DataFileDesc desc;
    desc.objects = {async};
    // The whole data file is built, but only its OBJT chunk is handed to Object_Load. The object
    // lists are then rebuilt from the loaded objects before an instance of object 0 is made.
    const std::vector<uint8_t> image = datafile::DataFile_Build(desc);
    const ChunkPlace objt = FindChunk(image, "OBJT");
    ASSERT_TRUE(Object_Load(image.data(), image.size(), objt.offset, objt.size, ObjectLoadInputs{}));
    ObjectLists_Rebuild();
    CInstance* instance = new CInstance(0, 0, 100001, 0, true);
    g_loads.clear();

    const int32_t first = DsMap_Create();
    const int32_t second = DsMap_Create();
    // Each delivery runs the event with async_load set to the given map. Afterwards async_load is
    // back at -1 and the map is freed, whether or not any code ran for that event.
    Async_Deliver(first, 63);
    Async_Deliver(second, 65);  // not an event the game receives; its map still goes
    EXPECT_THAT(g_loads, ElementsAre(first));
    EXPECT_EQ(AsyncLoadMap.asyncLoad, -1);
    EXPECT_EQ(DsMap_Get(first), nullptr);
    EXPECT_EQ(DsMap_Get(second), nullptr);

    // The teardown undoes the setup in reverse order, and the code link is cleared last so later
    // tests do not call into kStepPairs.
    delete instance;
    ObjectLists_Free();
    Object_FreeAll();
    Ds_FreeAll();
    CodeLink_Current = nullptr;
}

}  // namespace
