/*
 * Tests the event dispatcher: step order over objects and instances, inherited handlers, the
 * relative flag, nesting depth, instances made during a dispatch, the room-change filter, clean-up
 * under the error flag, asynchronous events, alarms, mouse hover, outside-room, boundary,
 * outside-view and timeline moments. GameDesc builds a data file image; SetUp loads its OBJT and
 * SCPT chunks and installs a code link whose compiled handlers each call Record. Record appends
 * the routine name, self's id and the dispatcher's current event globals to g_calls, which tests
 * compare with what they expect. Make adds instances to the current 100 x 100 room's active list;
 * TearDown deletes them and frees every loaded table.
 */
#include <gtest/gtest.h>

#include "ChunkSupport.h"
#include "RoomSupport.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "runner/core/CodeLink.h"
#include "runner/core/Error.h"
#include "runner/core/RefString.h"
#include "runner/core/Script.h"
#include "runner/object/TimeLine.h"
#include "runner/core/StackTrace.h"
#include "runner/data/GameHeader.h"
#include "runner/object/EventDispatch.h"
#include "runner/object/EventTable.h"
#include "runner/object/Instance.h"
#include "runner/object/InstanceList.h"
#include "runner/object/Object.h"
#include "runner/room/OutsideEvents.h"
#include "runner/room/Room.h"
#include "runner/room/RoomTable.h"
#include "runner/run/InputEvents.h"
#include "runner/run/InputState.h"
#include "runner/run/RoomSwitch.h"
#include "tests/object/SpriteTableSupport.h"
#include "tools/datafile/DataFileDesc.h"
#include "tools/datafile/DataFileWriter.h"

namespace {

using datafile::DataFileDesc;
using datafile::ObjectDesc;

// What a handler saw when it ran.
struct Call {
    // Label naming the handler that ran; Routines() joins it with the self id.
    std::string routine;
    int32_t self;
    int32_t type;
    // The object whose handler is running, which for inherited handlers is the defining object,
    // not the instance's own.
    int32_t object;
    int32_t number;
    bool relative;  // the action-relative flag inside the handler
};
std::vector<Call> g_calls;
// Counts entries into the looper handler, to compare with the nesting limit.
int32_t g_recursions = 0;

void Record(const char* routine, CInstance* self)
{
    // Reads the event globals at the moment the handler runs; a null self is logged as -1.
    g_calls.push_back(Call{routine, self != nullptr ? self->id : -1, CurrentEvent_Type, CurrentEvent_Object,
                           CurrentEvent_Number, Argument_Relative});
}

// Objects, in index order: 0 o_Base, 1 o_Middle (child of 0), 2 o_Child
// (child of 1), 3 o_Spawner, 4 o_Looper, 5 o_RoomChanger.
enum : int32_t { O_BASE, O_MIDDLE, O_CHILD, O_SPAWNER, O_LOOPER, O_ROOM_CHANGER };

void kwl_Object_o_Base_Step_0(CInstance* self, CInstance*) { Record("base step", self); }
// Logs before and after Event_Inherited, so the base's step shows up nested between the two middle
// entries.
void kwl_Object_o_Middle_Step_0(CInstance* self, CInstance* other)
{
    Record("middle step", self);
    Event_Inherited(self, other);
    Record("middle step after inherited", self);
}
void kwl_Object_o_Base_Alarm_0(CInstance* self, CInstance*) { Record("base alarm", self); }
void kwl_Object_o_Base_Other_10(CInstance* self, CInstance*) { Record("base user 0", self); }
void kwl_Object_o_Base_Destroy_0(CInstance* self, CInstance*) { Record("base destroy", self); }
void kwl_Object_o_Base_CleanUp_0(CInstance* self, CInstance*) { Record("base clean up", self); }
void kwl_Object_o_Base_Other_0(CInstance* self, CInstance*) { Record("base outside", self); }
void kwl_Object_o_Base_Mouse_11(CInstance* self, CInstance*) { Record("base mouse leave", self); }
void kwl_Object_o_Base_Mouse_10(CInstance* self, CInstance*) { Record("base mouse enter", self); }
void kwl_Object_o_Base_Other_62(CInstance* self, CInstance*) { Record("base async", self); }

// Instances spawned by the spawner handler, deleted in TearDown; their ids start at 200000, apart
// from Make's 100001 and up.
std::vector<CInstance*> g_spawned;
void kwl_Object_o_Spawner_Step_0(CInstance* self, CInstance*)
{
    Record("spawner step", self);
    g_spawned.push_back(new CInstance(0, 0, 200000 + static_cast<int32_t>(g_spawned.size()), O_SPAWNER, true));
}
// Dispatches the same event on itself each time, so the nesting grows until the dispatcher refuses
// to go deeper.
void kwl_Object_o_Looper_Other_10(CInstance* self, CInstance* other)
{
    ++g_recursions;
    PerformEventInstance(self, other, EVENT_OTHER, 10);
}
void kwl_Object_o_RoomChanger_Other_11(CInstance* self, CInstance*)
{
    Record("room changer", self);
    // Sets a pending room change from inside a handler; 3 is just a value other than none.
    Run_RoomChangeCode = 3;
}
void kwl_Object_o_Base_Other_11(CInstance* self, CInstance*) { Record("base user 1", self); }
void kwl_Object_o_Base_Other_40(CInstance* self, CInstance*) { Record("base outside view 0", self); }
void kwl_Object_o_Base_Other_1(CInstance* self, CInstance*) { Record("base boundary", self); }
RValue& kwl_Script_scr_moment(CInstance* self, CInstance*, RValue& result, int, RValue**)
{
    Record("script moment", self);
    return result;
}

// The position of each entry is the code index GameDesc gives it, e.g. index 3 is o_Base's
// Other_10 and index 14 the script.
const CompiledFunctionPair kPairs[] = {
    {"kwl_Object_o_Base_Step_0", kwl_Object_o_Base_Step_0},
    {"kwl_Object_o_Middle_Step_0", kwl_Object_o_Middle_Step_0},
    {"kwl_Object_o_Base_Alarm_0", kwl_Object_o_Base_Alarm_0},
    {"kwl_Object_o_Base_Other_10", kwl_Object_o_Base_Other_10},
    {"kwl_Object_o_Base_Destroy_0", kwl_Object_o_Base_Destroy_0},
    {"kwl_Object_o_Base_CleanUp_0", kwl_Object_o_Base_CleanUp_0},
    {"kwl_Object_o_Base_Other_0", kwl_Object_o_Base_Other_0},
    {"kwl_Object_o_Base_Mouse_11", kwl_Object_o_Base_Mouse_11},
    {"kwl_Object_o_Base_Mouse_10", kwl_Object_o_Base_Mouse_10},
    {"kwl_Object_o_Base_Other_62", kwl_Object_o_Base_Other_62},
    {"kwl_Object_o_Spawner_Step_0", kwl_Object_o_Spawner_Step_0},
    {"kwl_Object_o_Looper_Other_10", kwl_Object_o_Looper_Other_10},
    {"kwl_Object_o_RoomChanger_Other_11", kwl_Object_o_RoomChanger_Other_11},
    {"kwl_Object_o_Base_Other_11", kwl_Object_o_Base_Other_11},
    {"kwl_Script_scr_moment", kwl_Script_scr_moment},
    {"kwl_Object_o_Base_Other_40", kwl_Object_o_Base_Other_40},
    {"kwl_Object_o_Base_Other_1", kwl_Object_o_Base_Other_1},
};

ObjectDesc MakeObject(const char* name, int32_t parent, std::vector<datafile::EventDesc> events)
{
    ObjectDesc o;
    o.name = name;
    o.parent = parent;
    o.events = std::move(events);
    return o;
}

DataFileDesc GameDesc()
{
    DataFileDesc desc;
    // Each triple is event type, sub-number and code index: {7, 10, 3} is type 7, number 10,
    // running entry 3, kwl_Object_o_Base_Other_10.
    desc.objects.push_back(MakeObject("o_Base", -1,
                                      {{3, 0, 0}, {2, 0, 2}, {7, 10, 3}, {1, 0, 4}, {12, 0, 5}, {7, 0, 6},
                                       {6, 11, 7}, {6, 10, 8}, {7, 62, 9}, {7, 11, 13}, {7, 40, 15}, {7, 1, 16}}));
    // o_Middle defines only a step event, and o_Child defines none, so o_Child runs handlers found
    // through its parents.
    desc.objects.push_back(MakeObject("o_Middle", O_BASE, {{3, 0, 1}}));
    desc.objects.push_back(MakeObject("o_Child", O_MIDDLE, {}));
    desc.objects.push_back(MakeObject("o_Spawner", -1, {{3, 0, 10}}));
    desc.objects.push_back(MakeObject("o_Looper", -1, {{7, 10, 11}}));
    desc.objects.push_back(MakeObject("o_RoomChanger", -1, {{7, 11, 12}}));
    // scr_moment runs code entry 14, used as a timeline moment.
    desc.scripts.push_back(datafile::ScriptDesc{"scr_moment", 14});
    return desc;
}

class EventDispatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        link.codeCount = static_cast<int32_t>(std::size(kPairs));
        link.functions = kPairs;
        link.stackTraceHead = &StackTraceFrame_Head;
        CodeLink_Current = &link;

        // Builds the data file image from GameDesc and loads the object and script chunks from it
        // before rebuilding the object lists.
        image = datafile::DataFile_Build(GameDesc());
        const ChunkPlace objt = FindChunk(image, "OBJT");
        const ChunkPlace scpt = FindChunk(image, "SCPT");
        ASSERT_TRUE(Object_Load(image.data(), image.size(), objt.offset, objt.size, ObjectLoadInputs{}));
        ASSERT_TRUE(Script_Load(image.data(), image.size(), scpt.offset, scpt.size));
        ASSERT_TRUE(Script_Prepare(ScriptPrepareInputs{}));
        ObjectLists_Rebuild();

        // The current room, 100 x 100, in the legacy object model.
        room.width = 100;
        room.height = 100;
        Room_SetCurrent(&room);
        // Legacy object model for every test, unless a test changes it.
        GameHeader.newObjectModel = false;
        Run_RoomChangeCode = ROOM_CHANGE_NONE;
        g_calls.clear();
        g_recursions = 0;
    }

    void TearDown() override
    {
        for (CInstance* instance : instances)
            delete instance;
        for (CInstance* instance : g_spawned)
            delete instance;
        g_spawned.clear();
        // The active list is emptied by hand, because the instances it linked were deleted just
        // above.
        room.active.first = room.active.last = nullptr;
        room.active.count = 0;
        Room_SetCurrent(nullptr);
        Run_RoomChangeCode = ROOM_CHANGE_NONE;
        sprites.Clear();
        // Input state is reset so one test's mouse position does not carry into the next.
        IO_Live = IO_LiveState{};
        IO_Step = IO_StepState{};
        ObjectLists_Free();
        Object_FreeAll();
        Script_FreeAll();
        CodeLink_Current = nullptr;
        Error_FatalShown = false;
        Error_CodeFailed = false;
    }

    CInstance* Make(int32_t objectIndex, bool persistent = false)
    {
        // Ids run from 100001 in Make order, which the tests' expected logs rely on.
        CInstance* instance = new CInstance(0, 0, 100001 + static_cast<int32_t>(instances.size()), objectIndex, true);
        if (persistent)
            instance->flags |= INSTANCE_PERSISTENT;
        instances.push_back(instance);
        // Added to the active list in creation order, the order step dispatch walks within an
        // object.
        room.active.Insert(instance);
        return instance;
    }

    std::vector<std::string> Routines() const
    {
        std::vector<std::string> names;
        for (const Call& call : g_calls)
            names.push_back(call.routine + " " + std::to_string(call.self));
        return names;
    }

    // Moves the mouse in the window; the next step sees it.
    static void MoveMouse(int32_t x, int32_t y)
    {
        Input_MouseMove(x, y);
        Input_LatchFrame();
    }

    CompiledCodeLink link{};
    std::vector<uint8_t> image;
    std::vector<CInstance*> instances;
    CRoom room;
    TestSpriteTable sprites;
};

TEST_F(EventDispatchTest, StepRunsObjectsInIndexOrderAndInstancesInCreationOrder)
{
    Make(O_CHILD);   // 100001
    Make(O_BASE);    // 100002
    Make(O_CHILD);   // 100003
    Make(O_MIDDLE)->flags |= INSTANCE_DEACTIVATED;  // 100004
    Make(O_BASE)->flags |= INSTANCE_DESTROYED;      // 100005
    // o_Base's own instance 100002 runs first, then the o_Child instances 100001 and 100003
    // through the middle's handler; the deactivated and destroyed instances run nothing.
    HandleStep(EVENT_STEP_NORMAL);
    const std::vector<std::string> expected = {
        "base step 100002",
        "middle step 100001", "base step 100001", "middle step after inherited 100001",
        "middle step 100003", "base step 100003", "middle step after inherited 100003",
    };
    EXPECT_EQ(Routines(), expected);
    // Depth returns to zero once the walk finishes.
    EXPECT_EQ(PerformEvent_Depth, 0);
}

TEST_F(EventDispatchTest, InheritedHandlersReportTheirDefiningObject)
{
    CInstance* child = Make(O_CHILD);
    PerformEventInstance(child, child, EVENT_STEP, 0);
    // Three entries: the middle's handler, the base's via event_inherited, then the middle's
    // again.
    ASSERT_EQ(g_calls.size(), 3u);
    // The child runs the middle object's handler, which names the middle.
    EXPECT_EQ(g_calls[0].object, O_MIDDLE);
    // event_inherited there runs the base's, and inside it the base is
    // the running object; back in the middle's handler it is the middle.
    EXPECT_EQ(g_calls[1].object, O_BASE);
    EXPECT_EQ(g_calls[2].object, O_MIDDLE);
    for (const Call& call : g_calls) {
        EXPECT_EQ(call.type, EVENT_STEP);
        EXPECT_EQ(call.number, 0);
        EXPECT_EQ(call.self, child->id);
        EXPECT_FALSE(call.relative);
    }
    // After the dispatch the event globals are back to 0.
    EXPECT_EQ(CurrentEvent_Type, 0);
    EXPECT_EQ(CurrentEvent_Object, 0);
}

TEST_F(EventDispatchTest, HandlersRunWithTheRelativeFlagClearedAndRestored)
{
    CInstance* base = Make(O_BASE);
    // The handler sees the flag cleared, and the caller's true comes back afterwards; it is reset
    // for later tests.
    Argument_Relative = true;
    PerformEventInstance(base, base, EVENT_STEP, 0);
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_FALSE(g_calls[0].relative);
    EXPECT_TRUE(Argument_Relative);
    Argument_Relative = false;
}

TEST_F(EventDispatchTest, InheritedOutsideAnObjectEventDoesNothing)
{
    CInstance* base = Make(O_BASE);
    // Room creation, timeline moment and no event are not object events, so event_inherited runs
    // nothing.
    for (int32_t type : {EVENT_TYPE_ROOM_CREATION, EVENT_TYPE_TIMELINE_MOMENT, EVENT_TYPE_NONE}) {
        CurrentEvent_Type = type;
        CurrentEvent_Object = O_MIDDLE;
        CurrentEvent_Number = 0;
        Event_Inherited(base, base);
    }
    // An object without a parent has nothing to inherit.
    CurrentEvent_Type = EVENT_STEP;
    CurrentEvent_Object = O_BASE;
    Event_Inherited(base, base);
    // Resets the event globals that the loop set by hand.
    CurrentEvent_Type = CurrentEvent_Object = CurrentEvent_Number = 0;
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(EventDispatchTest, NestingBeyondThirtyTwoIsRefusedWithAFatalReport)
{
    CInstance* looper = Make(O_LOOPER);
    PerformEventInstance(looper, looper, EVENT_OTHER, 10);
    // The looper enters exactly PERFORM_EVENT_DEPTH_LIMIT times before the deeper call is refused
    // and reported as fatal.
    EXPECT_EQ(g_recursions, PERFORM_EVENT_DEPTH_LIMIT);
    EXPECT_EQ(PerformEvent_Depth, 0);
    EXPECT_TRUE(Error_FatalShown);
    ASSERT_NE(Error_Last, nullptr);
    EXPECT_NE(std::string(Error_Last->text).find(
                  "PerformEvent recursion depth failure - check for infinite loops, check objects for parenting"),
              std::string::npos);
    // The report names the event that tried to go deeper.
    EXPECT_NE(std::string(Error_Last->text).find("for object o_Looper"), std::string::npos) << Error_Last->text;
    EXPECT_EQ(CurrentEvent_Type, 0);
}

TEST_F(EventDispatchTest, InstancesCreatedDuringADispatchWaitForTheNext)
{
    Make(O_SPAWNER);
    // The instance spawned during this step is not stepped in the same walk: one call only.
    HandleStep(EVENT_STEP_NORMAL);
    ASSERT_EQ(g_spawned.size(), 1u);
    EXPECT_EQ(g_calls.size(), 1u);
    g_calls.clear();
    HandleStep(EVENT_STEP_NORMAL);
    // The next step runs both, the fixture instance first.
    EXPECT_EQ(Routines(), (std::vector<std::string>{"spawner step 100001", "spawner step 200000"}));
}

// One row: whether a change is pending, instance and room persistence, the event, and whether the
// handler should run.
struct FilterCase {
    bool pending;
    bool instancePersistent;
    bool roomPersistent;
    int32_t type;
    int32_t number;
    bool runs;
};

TEST_F(EventDispatchTest, PendingRoomChangeSilencesAllButEligibleEvents)
{
    // With a change pending, step never runs; destroy runs if the instance or the room is
    // persistent; alarm and user events run in a persistent room; clean-up always runs.
    const FilterCase cases[] = {
        {false, false, false, EVENT_STEP, 0, true},
        {true, false, false, EVENT_STEP, 0, false},
        {true, true, false, EVENT_STEP, 0, false},       // step never runs during a change
        {true, false, false, EVENT_DESTROY, 0, false},
        {true, true, false, EVENT_DESTROY, 0, true},
        {true, false, true, EVENT_DESTROY, 0, true},
        {true, false, true, EVENT_ALARM, 0, true},
        {true, false, true, EVENT_OTHER, 10, true},
        {true, false, false, EVENT_CLEANUP, 0, true},     // clean-up ignores the change
    };
    for (const FilterCase& row : cases) {
        // A new instance per row; earlier rows' instances stay in the room but are not dispatched
        // to.
        CInstance* base = Make(O_BASE, row.instancePersistent);
        // 5 stands for any pending change, -1 for none.
        Run_RoomChangeCode = row.pending ? 5 : -1;
        room.persistent = row.roomPersistent;
        g_calls.clear();
        PerformEventInstance(base, base, row.type, row.number);
        EXPECT_EQ(g_calls.size(), row.runs ? 1u : 0u)
            << row.pending << row.instancePersistent << row.roomPersistent << " type " << row.type;
    }
    Run_RoomChangeCode = -1;
    // A null instance, an object index past the table (77) and an object with no draw handler are
    // only called here, to show they return.
    PerformEventInstance(nullptr, nullptr, EVENT_STEP, 0);
    PerformEvent(nullptr, nullptr, 77, EVENT_STEP, 0);
    PerformEvent(nullptr, nullptr, O_CHILD, EVENT_DRAW, 0);
}

TEST_F(EventDispatchTest, CleanUpIsSkippedWhileTheErrorFlagIsSet)
{
    CInstance* base = Make(O_BASE);
    Make(O_MIDDLE);
    // With the error flag set, neither the single nor the for-all clean-up runs anything.
    Error_CodeFailed = true;
    PerformEventInstance(base, base, EVENT_CLEANUP, 0);
    PerformEventForAll(EVENT_CLEANUP, 0);
    EXPECT_TRUE(g_calls.empty());
    Error_CodeFailed = false;
    PerformEventForAll(EVENT_CLEANUP, 0);
    // Cleared, the for-all run reaches both instances; the o_Middle one uses o_Base's clean-up.
    EXPECT_EQ(g_calls.size(), 2u);
}

TEST_F(EventDispatchTest, RoomChangeDuringForAllSilencesTheRestOfTheWalk)
{
    Make(O_BASE);              // 100001: runs before the change
    Make(O_ROOM_CHANGER);      // 100002: starts the change
    Make(O_BASE);              // 100003: silenced
    Make(O_BASE, true);        // 100004: persistent, and "other" events still run
    PerformEventForAll(EVENT_OTHER, 11);
    // After the changer's handler sets the change, 100003 is silenced and persistent 100004 still
    // runs its user event.
    EXPECT_EQ(Routines(), (std::vector<std::string>{"base user 1 100001", "room changer 100002",
                                                    "base user 1 100004"}));
    // With the change pending nothing starts at all.
    g_calls.clear();
    // Run_RoomChangeCode is still 3 from the changer's handler.
    PerformEventForAll(EVENT_OTHER, 11);
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(EventDispatchTest, AsynchronousEventsBypassTheRoomChangeFilter)
{
    Make(O_BASE);
    // A pending change does not stop event 62; event 65 runs nothing.
    Run_RoomChangeCode = 2;
    Event_AsyncAll(62);
    Event_AsyncAll(65);  // not an asynchronous event number
    EXPECT_EQ(Routines(), (std::vector<std::string>{"base async 100001"}));
}

TEST_F(EventDispatchTest, AlarmFiresWhenItReachesZero)
{
    CInstance* base = Make(O_BASE);
    CInstance* idle = Make(O_BASE);
    base->alarms[0] = 2;
    // Alarm 2 counts 1, then 0 and fires, then -1; an alarm at 0 goes to -1 without firing.
    idle->alarms[0] = 0;  // becomes -1 without firing
    std::vector<int32_t> seen;
    for (int step = 0; step < 3; ++step) {
        HandleAlarm();
        seen.push_back(base->alarms[0]);
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{1, 0, -1}));
    EXPECT_EQ(Routines(), (std::vector<std::string>{"base alarm 100001"}));
    EXPECT_EQ(g_calls[0].type, EVENT_ALARM);
    EXPECT_EQ(idle->alarms[0], -1);
}

TEST_F(EventDispatchTest, MouseLeaveAndEnterFollowTheHoverState)
{
    // A 10 x 10 box at the room's corner; without views a window position
    // is the room position.
    CInstance* base = Make(O_BASE);
    // The 10 x 10 box at (0, 0) contains (5, 5) and not (50, 50).
    base->sprite_index = sprites.AddBox(10, 10);
    base->flags |= INSTANCE_BBOX_DIRTY;
    MoveMouse(50, 50);
    HandleMouse();  // a new instance counts as not over: no change
    MoveMouse(5, 5);
    HandleMouse();
    HandleMouse();  // no change, no event
    MoveMouse(50, 50);
    HandleMouse();
    // Entering at (5, 5) fires enter once; returning to (50, 50) fires leave once.
    EXPECT_EQ(Routines(), (std::vector<std::string>{"base mouse enter 100001", "base mouse leave 100001"}));
}

TEST_F(EventDispatchTest, OutsideRoomFiresOnceOnLeaving)
{
    CInstance* base = Make(O_BASE);
    // 50 is inside, 150 leaves and fires, 160 stays outside, 50 comes back, -10 leaves and fires
    // again.
    const float path[] = {50, 150, 160, 50, -10};
    std::vector<float> firedAt;
    for (float x : path) {
        base->x = x;
        g_calls.clear();
        HandleOther();
        for (const Call& call : g_calls) {
            if (call.routine == "base outside")
                firedAt.push_back(x);
        }
    }
    EXPECT_EQ(firedAt, (std::vector<float>{150, -10}));
}

TEST_F(EventDispatchTest, BoundaryFiresOnEveryStepOverTheEdge)
{
    CInstance* base = Make(O_BASE);
    // y 101 is beyond the edge: outside, then boundary; 120 gives boundary only; 100 gives
    // nothing.
    for (float y : {50.0f, 101.0f, 120.0f, 100.0f}) {
        base->y = y;
        HandleOther();
    }
    // The second and third positions lie beyond the edge; outside fires once.
    EXPECT_EQ(Routines(), (std::vector<std::string>{"base outside 100001", "base boundary 100001",
                                                    "base boundary 100001"}));
}

TEST_F(EventDispatchTest, OutsideViewTestsTheTurnedRegionAndNotOnlyItsRectangle)
{
    // View 0 turned a quarter of a right angle about (50, 50): a diamond
    // inside the square (0, 0)-(100, 100).
    const float side = 100.0f / std::sqrt(2.0f);
    room.enableViews = true;
    room.views[0].enabled = true;
    room.views[0].viewX = room.views[0].viewY = 50.0f - side / 2.0f;
    room.views[0].viewW = room.views[0].viewH = side;
    room.views[0].angle = 45.0f;
    CInstance* base = Make(O_BASE);
    struct Position {
        float x, y;
        bool outside;
    };
    const Position cases[] = {
        {50, 50, false}, {10, 10, true},  // in the rectangle, beyond the diamond's edge
        {50, 5, false},  {150, 50, true},
    };
    for (const Position& row : cases) {
        base->x = row.x;
        base->y = row.y;
        g_calls.clear();
        HandleOther();
        int outsideView = 0;
        for (const Call& call : g_calls)
            outsideView += call.routine == "base outside view 0";
        EXPECT_EQ(outsideView, row.outside ? 1 : 0) << row.x << "," << row.y;
    }
}

// Timeline 0 of two moments at steps 30 and 31: moment 0 runs o_Base's
// step handler's code, moment 1 script 0 added at run time (stored as
// 0 x 2 + 1).
TEST_F(EventDispatchTest, TimelineMomentsRunAsTimelineEvents)
{
    TimeLine_Init();
    CTimeLine* timeline = TimeLine_Get(TimeLine_Add());
    ASSERT_NE(timeline, nullptr);
    CEvent* step = new CEvent();
    step->LoadFromData(0, true);
    timeline->AddEventMoment(30, step);
    timeline->AddScriptMoment(31, 0);
    CInstance* base = Make(O_BASE);
    // Moments 0 and 1 of timeline 0 run; timeline 1 does not exist; with a change pending the last
    // call runs nothing.
    PerformTimelineMoment(base, base, 0, 0);
    PerformTimelineMoment(base, base, 0, 1);
    PerformTimelineMoment(base, base, 1, 0);  // no such timeline
    Run_RoomChangeCode = 1;
    PerformTimelineMoment(base, base, 0, 0);
    EXPECT_EQ(Routines(), (std::vector<std::string>{"base step 100001", "script moment 100001"}));
    for (size_t i = 0; i < g_calls.size(); ++i) {
        // Each moment runs as a timeline-moment event with object 0, the timeline index, and
        // number 30 or 31, the moment's step.
        EXPECT_EQ(g_calls[i].type, EVENT_TYPE_TIMELINE_MOMENT);
        EXPECT_EQ(g_calls[i].object, 0);
        EXPECT_EQ(g_calls[i].number, 30 + static_cast<int32_t>(i));
    }
    EXPECT_EQ(CurrentEvent_Type, 0);
    // Frees the timelines made by this test.
    TimeLine_FreeAll();
}

}  // namespace
