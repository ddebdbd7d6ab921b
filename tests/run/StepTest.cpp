// Stages of the step that stand on their own: timelines and the delivery
// of asynchronous results.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "runner/core/Code.h"
#include "runner/core/CodeLink.h"
#include "runner/object/DispatchHooks.h"
#include "runner/object/EventDispatch.h"
#include "runner/object/EventTable.h"
#include "runner/object/Instance.h"
#include "runner/room/Room.h"
#include "runner/run/Step.h"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

std::vector<int32_t> g_ran;
std::vector<int32_t> g_times;

void MomentRoutine(CInstance*, CInstance*) { g_ran.push_back(CurrentEvent_Number); }

const CompiledFunctionPair kPairs[] = {{"kwl_Timeline_t_moment", MomentRoutine}};
CodeVariableRef* const kNoVariables[] = {nullptr};
CodeBuiltinRef* const kNoBuiltins[] = {nullptr};
const CompiledCodeLink kLink{nullptr, 0, 0, 0, 1, kNoVariables, kNoBuiltins, kPairs, nullptr};

char g_timelineToken;
CTimeLine* const kTimeline = reinterpret_cast<CTimeLine*>(&g_timelineToken);

class StepTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CodeLink_Current = &kLink;
        event_.code = new CCode(0, 0);
        DispatchHooks_Reset();
        DispatchHooks.TimeLine_Get = [](int32_t index) { return index == 0 ? kTimeline : nullptr; };
        DispatchHooks.TimeLine_GetMomentEvent = [](CTimeLine*, int32_t) { return reinterpret_cast<intptr_t>(g_event); };
        DispatchHooks.TimeLine_GetMomentTime = [](CTimeLine*, int32_t m) { return g_times[size_t(m)]; };
        StepHooks.TimeLine_MomentCount = [](CTimeLine*) { return int32_t(g_times.size()); };
        g_event = &event_;
        g_ran.clear();
        g_times = {0, 5, 10};
        Room_SetCurrent(&room_);
        instance_ = new CInstance(0.0f, 0.0f, 100001, -1, false);
        room_.active.Insert(instance_);
    }

    void TearDown() override
    {
        room_.active.Remove(instance_);
        delete instance_;
        Room_SetCurrent(nullptr);
        StepHooks_Reset();
        DispatchHooks_Reset();
        CodeLink_Current = nullptr;
    }

    void RunTimeline(float position, float previous, float speed, bool loops)
    {
        instance_->flags |= INSTANCE_TIMELINE_RUNNING | (loops ? INSTANCE_TIMELINE_LOOPS : 0u);
        CPathTimelineState* state = instance_->PathTimeline();
        state->timeline_index = 0;
        state->timeline_position = position;
        state->timelinePositionPrevious = previous;
        state->timeline_speed = speed;
        HandleTimelines();
    }

    static inline CEvent* g_event = nullptr;
    CEvent event_;
    CRoom room_;
    CInstance* instance_ = nullptr;
};

struct TimelineCase {
    const char* what;
    float position, previous, speed;
    bool loops;
    std::vector<int32_t> ran;
    float newPosition, newPrevious;
};

TEST_F(StepTest, TimelinesRunTheMomentsTheirPositionPassesOver)
{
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
        g_ran.clear();
        RunTimeline(c.position, c.previous, c.speed, c.loops);
        EXPECT_THAT(g_ran, ElementsAreArray(c.ran)) << c.what;
        EXPECT_FLOAT_EQ(instance_->pathTimeline->timeline_position, c.newPosition) << c.what;
        EXPECT_FLOAT_EQ(instance_->pathTimeline->timelinePositionPrevious, c.newPrevious) << c.what;
        instance_->flags &= ~(INSTANCE_TIMELINE_RUNNING | INSTANCE_TIMELINE_LOOPS);
    }
}

TEST_F(StepTest, AnUnknownOrEmptyTimelineSkipsTheInstance)
{
    RunTimeline(0, 0, 1, false);
    EXPECT_THAT(g_ran, ElementsAre(0));
    g_ran.clear();
    instance_->pathTimeline->timeline_index = 3;
    HandleTimelines();
    g_times.clear();
    instance_->pathTimeline->timeline_index = 0;
    HandleTimelines();
    EXPECT_TRUE(g_ran.empty());
    EXPECT_FLOAT_EQ(instance_->pathTimeline->timeline_position, 1.0f);
}

std::vector<int32_t> g_loads;
std::vector<int32_t> g_deleted;

TEST_F(StepTest, AsynchronousResultsAreDeliveredUnderTheLocksAndTheirMapsDeleted)
{
    g_loads.clear();
    g_deleted.clear();
    StepHooks.Async_SetLoad = [](int32_t map) { g_loads.push_back(map); };
    StepHooks.DsMap_Delete = [](int32_t map) { g_deleted.push_back(map); };
    StepHooks.Async_ProcessRequests = [](void (*deliver)(int32_t, int32_t)) {
        deliver(7, 63);
        deliver(8, 65);  // not an event the game receives; its map still goes
    };
    Async_ProcessAll();
    EXPECT_THAT(g_loads, ElementsAre(7, -1, 8, -1));
    EXPECT_THAT(g_deleted, ElementsAre(7, 8));
}

}  // namespace
