/*
 * Drives the instance commands (create in its variants, change, destroy, count, nearest and
 * furthest) against four objects loaded from a built data file, whose event code is the recording
 * functions below. Each event appends "what id as object" to g_calls, so a test reads both the
 * order of events and the object index the instance had when each one ran. SetUp loads the
 * objects, makes a current room with one "Instances" layer and sets the last id, so the first
 * instance made gets 100001. TearDown undoes each of those steps. Errors are read back through
 * Error_Last rather than ending the run.
 */
#include <gtest/gtest.h>

#include "ChunkSupport.h"
#include "RoomSupport.h"

#include <cstring>
#include <string>
#include <vector>

#include "common/ErrorsReturn.h"
#include "runner/core/CodeLink.h"
#include "runner/core/Error.h"
#include "runner/core/RefString.h"
#include "runner/core/StackTrace.h"
#include "runner/room/CommandInstance.h"
#include "runner/object/EventTable.h"
#include "runner/object/Instance.h"
#include "runner/object/InstanceList.h"
#include "runner/object/InstanceTargets.h"
#include "runner/object/Object.h"
#include "runner/object/VariableAccess.h"
#include "runner/room/Layer.h"
#include "runner/room/Room.h"
#include "runner/room/RoomTable.h"
#include "runner/run/Step.h"
#include "tools/datafile/DataFileDesc.h"
#include "tools/datafile/DataFileWriter.h"

namespace {

// Objects, in index order: 0 o_Maker (every creation and destruction
// event), 1 o_Other (the same events, so a change shows which object's ran),
// 2 o_Plain (no events), 3 o_Child (child of o_Maker, no events of its own).
enum : int32_t { O_MAKER, O_OTHER, O_PLAIN, O_CHILD };

// Shared log of event calls; SetUp clears it, and tests clear it again after creations they do not
// mean to check.
std::vector<std::string> g_calls;

// Appends for example "maker destroy 100001 as 0": the label, the instance id and its object index
// at the moment the event runs.
void Record(const char* what, CInstance* self)
{
    g_calls.push_back(std::string(what) + " " + std::to_string(self->id) + " as " +
                      std::to_string(self->object_index));
}

void kwl_Object_o_Maker_PreCreate_0(CInstance* self, CInstance*) { Record("maker pre-create", self); }
// Picks one of two labels from INSTANCE_CREATED, so a test can tell whether the mark was already
// set while create ran.
void kwl_Object_o_Maker_Create_0(CInstance* self, CInstance*)
{
    // The created mark is set only after the create event.
    Record((self->flags & INSTANCE_CREATED) != 0 ? "maker create (marked)" : "maker create", self);
}
void kwl_Object_o_Maker_Destroy_0(CInstance* self, CInstance*) { Record("maker destroy", self); }
void kwl_Object_o_Maker_CleanUp_0(CInstance* self, CInstance*) { Record("maker clean up", self); }
void kwl_Object_o_Other_PreCreate_0(CInstance* self, CInstance*) { Record("other pre-create", self); }
void kwl_Object_o_Other_Create_0(CInstance* self, CInstance*) { Record("other create", self); }
void kwl_Object_o_Other_Destroy_0(CInstance* self, CInstance*) { Record("other destroy", self); }
void kwl_Object_o_Other_CleanUp_0(CInstance* self, CInstance*) { Record("other clean up", self); }

// Name and function pairs handed to the code link in SetUp; the names follow the objects o_Maker
// and o_Other and their events.
const CompiledFunctionPair kPairs[] = {
    {"kwl_Object_o_Maker_PreCreate_0", kwl_Object_o_Maker_PreCreate_0},
    {"kwl_Object_o_Maker_Create_0", kwl_Object_o_Maker_Create_0},
    {"kwl_Object_o_Maker_Destroy_0", kwl_Object_o_Maker_Destroy_0},
    {"kwl_Object_o_Maker_CleanUp_0", kwl_Object_o_Maker_CleanUp_0},
    {"kwl_Object_o_Other_PreCreate_0", kwl_Object_o_Other_PreCreate_0},
    {"kwl_Object_o_Other_Create_0", kwl_Object_o_Other_Create_0},
    {"kwl_Object_o_Other_Destroy_0", kwl_Object_o_Other_Destroy_0},
    {"kwl_Object_o_Other_CleanUp_0", kwl_Object_o_Other_CleanUp_0},
};

// Builds the description SetUp turns into a data file: two objects with four events each, one with
// none, and a child of o_Maker.
datafile::DataFileDesc GameDesc()
{
    datafile::DataFileDesc desc;
    datafile::ObjectDesc maker;
    maker.name = "o_Maker";
    // Listed out of order: the events run in the order of the commands,
    // not of the object's table.
    maker.events = {{0, 0, 1}, {14, 0, 0}, {12, 0, 3}, {1, 0, 2}};
    datafile::ObjectDesc other;
    other.name = "o_Other";
    other.events = {{14, 0, 4}, {0, 0, 5}, {1, 0, 6}, {12, 0, 7}};
    datafile::ObjectDesc plain;
    plain.name = "o_Plain";
    datafile::ObjectDesc child;
    child.name = "o_Child";
    // parent holds the index O_MAKER, so targeting o_Maker also reaches o_Child instances in the
    // count and nearest tests.
    child.parent = O_MAKER;
    desc.objects = {maker, other, plain, child};
    return desc;
}

class CommandInstanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The link lists every entry of kPairs and is made current before Object_Load runs.
        link.codeCount = static_cast<int32_t>(std::size(kPairs));
        link.functions = kPairs;
        link.stackTraceHead = &StackTraceFrame_Head;
        CodeLink_Current = &link;

        image = datafile::DataFile_Build(GameDesc());
        // Only the OBJT chunk of the image is loaded; the room and its layer are built by hand
        // below.
        const ChunkPlace objt = FindChunk(image, "OBJT");
        ASSERT_TRUE(Object_Load(image.data(), image.size(), objt.offset, objt.size, ObjectLoadInputs{}));
        ObjectLists_Rebuild();

        // The current room, with one layer named "Instances".
        Room_SetLastInstanceId(100000);
        Room_SetCurrent(&room);
        layer = Layer_Create(&room, 0, "Instances")->id;
        // Both the call log and the destroyed record start empty, so the counts and list flags a
        // test sees come from that test alone.
        g_calls.clear();
        Instance_Destroyed = InstanceDestroyRecord{};
    }

    void TearDown() override
    {
        // Undoes SetUp in reverse: the room is detached before it is reset, pending step lists are
        // cleared before object lists and objects are freed, and the fatal flag is reset because
        // the missing layer test sets it.
        Room_SetCurrent(nullptr);
        room.Reset();
        Room_SetLastInstanceId(0);
        Step_ClearPendingLists();
        ObjectLists_Free();
        Object_FreeAll();
        CodeLink_Current = nullptr;
        Error_FatalShown = false;
        Instance_Destroyed = InstanceDestroyRecord{};
    }

    // Gives an empty string when no error was recorded or it has no text, so find() on it simply
    // fails instead of reading null.
    static std::string LastError() { return Error_Last != nullptr && Error_Last->text != nullptr ? Error_Last->text : ""; }

    // A fatal raise returns (as in a game started by another) so that its
    // report can be read.
    ErrorsReturn errorsReturn_;

    CompiledCodeLink link{};
    std::vector<uint8_t> image;
    CRoom room;
    int32_t layer = -1;
};

// ---- creation -------------------------------------------------------------------

TEST_F(CommandInstanceTest, CreationRunsPreCreateThenCreateThenMarksTheInstance)
{
    // First instance after the last id set in SetUp, hence 100001; its label lacks "(marked)", so
    // create ran before INSTANCE_CREATED was set.
    CInstance* made = Command_InstanceCreate(O_MAKER, 10, 20);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->x, 10.0f);
    EXPECT_EQ(made->y, 20.0f);
    EXPECT_NE(made->flags & INSTANCE_CREATED, 0u);
    const std::vector<std::string> expected = {"maker pre-create 100001 as 0", "maker create 100001 as 0"};
    EXPECT_EQ(g_calls, expected);
}

TEST_F(CommandInstanceTest, EveryVariantCreatesWithTheSameEvents)
{
    CInstance* deep = Command_InstanceCreateDepth(O_MAKER, 0, 0, -50.0f);
    ASSERT_NE(deep, nullptr);
    ASSERT_NE(Command_InstanceCreateLayer(O_MAKER, 0, 0, layer), nullptr);
    ASSERT_NE(Command_InstanceCreateLayerByName(O_MAKER, 0, 0, "Instances"), nullptr);
    EXPECT_EQ(deep->depth, -50.0f);
    // Three creations of o_Maker with two events each give 6 entries; the depth passed to the
    // depth variant is stored as given.
    EXPECT_EQ(g_calls.size(), 6u);
    // An object without the events is still created and marked.
    CInstance* plain = Command_InstanceCreate(O_PLAIN, 0, 0);
    ASSERT_NE(plain, nullptr);
    EXPECT_NE(plain->flags & INSTANCE_CREATED, 0u);
    EXPECT_EQ(g_calls.size(), 6u);
}

TEST_F(CommandInstanceTest, CreatingAMissingObjectIsReportedAndMakesNothing)
{
    // An unknown index, positive or negative, is reported through Error_Last without a fatal,
    // returns null and adds nothing to room.active.
    EXPECT_EQ(Command_InstanceCreate(42, 0, 0), nullptr);
    EXPECT_NE(LastError().find("Creating instance for non-existing object: 42"), std::string::npos) << LastError();
    EXPECT_FALSE(Error_FatalShown);
    EXPECT_EQ(Command_InstanceCreateLayer(-1, 0, 0, layer), nullptr);
    EXPECT_NE(LastError().find("Creating instance for non-existing object: -1"), std::string::npos);
    EXPECT_EQ(room.active.count, 0);
}

TEST_F(CommandInstanceTest, AMissingLayerIsLoggedByIdAndFatalByName)
{
    testing::internal::CaptureStdout();
    // layer + 99 is an id no layer has; that path only prints to stdout, captured here, and
    // returns null.
    EXPECT_EQ(Command_InstanceCreateLayer(O_MAKER, 0, 0, layer + 99), nullptr);
    const std::string logged = testing::internal::GetCapturedStdout();
    EXPECT_NE(logged.find("Specified layer does not exist"), std::string::npos);
    EXPECT_FALSE(Error_FatalShown);

    // The name path raises a fatal, which returns here because of errorsReturn_; no event ran for
    // either attempt.
    EXPECT_EQ(Command_InstanceCreateLayerByName(O_MAKER, 0, 0, "Nowhere"), nullptr);
    EXPECT_TRUE(Error_FatalShown);
    EXPECT_NE(LastError().find("instance_create_layer :: specified layer \"Nowhere\" does not exist"),
              std::string::npos)
        << LastError();
    EXPECT_EQ(room.active.count, 0);
    EXPECT_TRUE(g_calls.empty());
}

// ---- change ---------------------------------------------------------------------

TEST_F(CommandInstanceTest, ChangingWithEventsEndsTheOldObjectAndStartsTheNew)
{
    CInstance* made = Command_InstanceCreate(O_MAKER, 0, 0);
    g_calls.clear();
    // The old object's destroy and clean up run while object_index is still 0, then the index
    // becomes 1 before pre-create and create, as the "as" part of each line shows.
    Command_InstanceChange(made, O_OTHER, true);
    const std::vector<std::string> expected = {
        "maker destroy 100001 as 0",
        "maker clean up 100001 as 0",
        "other pre-create 100001 as 1",
        "other create 100001 as 1",
    };
    EXPECT_EQ(g_calls, expected);
    EXPECT_EQ(made->object_index, O_OTHER);
    // Changing is not destroying.
    EXPECT_EQ(made->flags & (INSTANCE_DESTROYED | INSTANCE_DESTROY_DONE), 0u);
}

TEST_F(CommandInstanceTest, ChangingWithoutEventsOrIntoTheSameObjectRunsNothing)
{
    CInstance* made = Command_InstanceCreate(O_MAKER, 0, 0);
    g_calls.clear();
    // Changing into the object it already is runs no event even when events are asked for; the
    // false call below changes the index silently.
    Command_InstanceChange(made, O_MAKER, true);
    EXPECT_TRUE(g_calls.empty());
    Command_InstanceChange(made, O_OTHER, false);
    EXPECT_TRUE(g_calls.empty());
    EXPECT_EQ(made->object_index, O_OTHER);
}

TEST_F(CommandInstanceTest, ChangingAnInstanceBeingDestroyedOnlyStartsTheNewObject)
{
    CInstance* made = Command_InstanceCreate(O_MAKER, 0, 0);
    // With INSTANCE_DESTROY_DONE already set, the old object's ending events are skipped while the
    // new object's starting events still run.
    made->flags |= INSTANCE_DESTROY_DONE;
    g_calls.clear();
    Command_InstanceChange(made, O_OTHER, true);
    const std::vector<std::string> expected = {"other pre-create 100001 as 1", "other create 100001 as 1"};
    EXPECT_EQ(g_calls, expected);
}

TEST_F(CommandInstanceTest, ChangingIntoAMissingObjectIsReportedAndChangesNothing)
{
    CInstance* made = Command_InstanceCreate(O_MAKER, 0, 0);
    g_calls.clear();
    // 77 names no object: an error is recorded, the index stays O_MAKER and no event runs.
    Command_InstanceChange(made, 77, true);
    EXPECT_NE(LastError().find("Asking to change into non-existing object: 77"), std::string::npos);
    EXPECT_EQ(made->object_index, O_MAKER);
    EXPECT_TRUE(g_calls.empty());
}

// ---- destruction ------------------------------------------------------------------

TEST_F(CommandInstanceTest, DestructionRunsDestroyThenCleanUpOnce)
{
    CInstance* made = Command_InstanceCreate(O_MAKER, 0, 0);
    CInstance* asleep = Command_InstanceCreate(O_MAKER, 0, 0);
    // Deactivated, so its destruction is recorded against the deactivated list rather than the
    // active one.
    asleep->flags |= INSTANCE_DEACTIVATED;
    g_calls.clear();
    Command_InstanceDestroy(made);
    // A second destroy of the same instance runs nothing more, so destroy and clean up appear
    // once.
    Command_InstanceDestroy(made);
    const std::vector<std::string> expected = {"maker destroy 100001 as 0", "maker clean up 100001 as 0"};
    EXPECT_EQ(g_calls, expected);
    EXPECT_EQ(made->flags & (INSTANCE_DESTROYED | INSTANCE_DESTROY_DONE), INSTANCE_DESTROYED | INSTANCE_DESTROY_DONE);
    EXPECT_TRUE(Instance_Destroyed.activeListHolds);
    EXPECT_FALSE(Instance_Destroyed.deactivatedListHolds);

    Command_InstanceDestroy(asleep);
    EXPECT_TRUE(Instance_Destroyed.deactivatedListHolds);
    // The count covers both destructions; taking it resets it to 0 and clears activeListHolds.
    EXPECT_EQ(Instance_TakeDestroyedCount(), 2);
    EXPECT_EQ(Instance_TakeDestroyedCount(), 0);
    EXPECT_FALSE(Instance_Destroyed.activeListHolds);
}

// ---- counting and finding -----------------------------------------------------------

TEST_F(CommandInstanceTest, InstanceNumberCountsLiveInstancesOfEachKindOfTarget)
{
    // Ids follow creation order from 100001; 100004 is deactivated and 100005 destroyed, so only
    // the first three are live in the room.
    CInstance* maker = Command_InstanceCreate(O_MAKER, 0, 0);      // 100001
    Command_InstanceCreate(O_CHILD, 0, 0);                          // 100002
    Command_InstanceCreate(O_PLAIN, 0, 0);                          // 100003
    Command_InstanceCreate(O_MAKER, 0, 0)->flags |= INSTANCE_DEACTIVATED;  // 100004
    CInstance* doomed = Command_InstanceCreate(O_PLAIN, 0, 0);      // 100005
    Command_InstanceDestroy(doomed);
    // Pending lists: counted for their own object only, even when the
    // instance is counted already.
    Step_QueueChangedObject(maker);
    // Instance_FindById(100002) is the o_Child instance, which is then on the activation list as
    // well.
    Step_QueueActivation(Instance_FindById(100002));

    struct Case {
        int32_t target;
        int32_t expected;
    } cases[] = {
        {TARGET_ALL, 3},
        {O_MAKER, 3},      // 100001, 100002 through its child, and 100001 again on the changed list
        {O_CHILD, 2},      // 100002, and again on the activated list
        {O_PLAIN, 1},
        {O_OTHER, 0},
        {100001, 1},
        {100004, 0},       // deactivated
        {100005, 0},       // destroyed
        {100099, 0},
        {TARGET_SELF, 0},
        {TARGET_NOONE, 0},
        {12345, 0},        // no such object
    };
    // TARGET_ALL yields 3, the live instances without the pending list entries; an id counts 1
    // only for a live instance, and other special targets or unknown indices count 0.
    for (const Case& c : cases)
        EXPECT_EQ(Command_InstanceNumber(c.target), c.expected) << "target " << c.target;
}

TEST_F(CommandInstanceTest, NearestAndFurthestSearchLiveInstancesOfTheRoomOrAnObject)
{
    CInstance* a = Command_InstanceCreate(O_MAKER, 10, 0);
    CInstance* b = Command_InstanceCreate(O_CHILD, -10, 0);  // as near as a: a comes first
    CInstance* c = Command_InstanceCreate(O_PLAIN, 100, 100);
    CInstance* far = Command_InstanceCreate(O_PLAIN, 500, 500);
    far->flags |= INSTANCE_DEACTIVATED;
    // a and b are both 10 from the origin and a, made first, wins; far is deactivated and never
    // returned.
    EXPECT_EQ(Command_InstanceNearest(0, 0, TARGET_ALL), a);
    // From (-9, 0) b is 1 away and a 19; b counts for O_MAKER as its child.
    EXPECT_EQ(Command_InstanceNearest(-9, 0, O_MAKER), b);
    // c, about 141 away, is the furthest live instance; far, about 707 away, is skipped as
    // deactivated.
    EXPECT_EQ(Command_InstanceFurthest(0, 0, TARGET_ALL), c);
    // Within O_MAKER, a and b tie at 10 and a is returned, as with nearest.
    EXPECT_EQ(Command_InstanceFurthest(0, 0, O_MAKER), a);
    // Ids and the other targets find nothing.
    EXPECT_EQ(Command_InstanceNearest(0, 0, a->id), nullptr);
    EXPECT_EQ(Command_InstanceFurthest(0, 0, TARGET_SELF), nullptr);
    EXPECT_EQ(Command_InstanceNearest(0, 0, O_OTHER), nullptr);
}

}  // namespace
