// Instance targets: what each target names, the engine's iterator and the
// `with` statement's snapshot.
#include <gtest/gtest.h>

#include "ChunkSupport.h"
#include "RoomSupport.h"

#include <cstring>
#include <string>
#include <vector>

#include "runner/object/Instance.h"
#include "runner/object/InstanceList.h"
#include "runner/object/InstanceTargets.h"
#include "runner/object/Object.h"
#include "runner/object/VariableAccess.h"
#include "runner/run/Step.h"
#include "tools/datafile/DataFileDesc.h"
#include "tools/datafile/DataFileWriter.h"

namespace {

// Objects: 0 o_Base, 1 o_Child (child of o_Base), 2 o_Grandchild (child of
// o_Child), 3 o_Other.
enum : int32_t { O_BASE, O_CHILD, O_GRANDCHILD, O_OTHER };

// Room entered by SetUp and left by TearDown; Make and MakeDeactivated put instances on its active
// and inactive lists.
CRoom* g_room = nullptr;

// Fixture for these tests: SetUp builds a data file whose four objects form the chain o_Base,
// o_Child, o_Grandchild plus the unrelated o_Other, loads its OBJT chunk and enters a test room;
// every instance a test makes is recorded so TearDown can free it.
class InstanceTargetsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        datafile::DataFileDesc desc;
        // A parent of -1 leaves o_Base and o_Other without a parent; the other two rows name their
        // parent by its index in this same array.
        const std::pair<const char*, int32_t> objects[] = {
            {"o_Base", -1}, {"o_Child", O_BASE}, {"o_Grandchild", O_CHILD}, {"o_Other", -1}};
        for (const auto& [name, parent] : objects) {
            datafile::ObjectDesc object;
            object.name = name;
            object.parent = parent;
            desc.objects.push_back(object);
        }
        // The image is kept in the fixture; Object_Load reads the OBJT chunk out of it by the
        // offset and size FindChunk reports.
        image = datafile::DataFile_Build(desc);
        const ChunkPlace objt = FindChunk(image, "OBJT");
        ASSERT_TRUE(Object_Load(image.data(), image.size(), objt.offset, objt.size, ObjectLoadInputs{}));

        g_room = TestRoom_Enter();
    }

    // Each instance leaves the id map before it is deleted, so no id lookup can return a freed
    // pointer. Pending changed and activated lists are cleared before the room and objects go,
    // because several tests queue instances on them.
    void TearDown() override
    {
        for (CInstance* instance : instances) {
            InstanceIdHash.Delete(instance->id);
            delete instance;
        }
        Step_ClearPendingLists();
        TestRoom_Leave(g_room);
        Object_FreeAll();
    }

    // A new instance with the next id (100001 up), in the id map, its
    // object's lists and the active list.
    CInstance* Make(int32_t objectIndex)
    {
        // Ids follow creation order across Make and MakeDeactivated, so the fourth instance made
        // gets 100004; the expected id tables in the tests depend on this numbering.
        const int32_t id = 100001 + static_cast<int32_t>(instances.size());
        CInstance* instance = new CInstance(0, 0, id, objectIndex, true);
        InstanceIdHash.Insert(id, instance);
        instances.push_back(instance);
        g_room->active.Insert(instance);
        return instance;
    }

    // Moves a new instance from the active list to the inactive list and sets its deactivated
    // flag; it stays on its object's lists, because only the room lists are changed.
    CInstance* MakeDeactivated(int32_t objectIndex)
    {
        CInstance* instance = Make(objectIndex);
        g_room->active.Remove(instance);
        g_room->inactive.Insert(instance);
        instance->flags |= INSTANCE_DEACTIVATED;
        return instance;
    }

    // Drains a CInstanceIterator into a list of ids. The 100-entry cap stops a looping iterator
    // from hanging the test, so it shows up as an oversized mismatch instead.
    static std::vector<int32_t> Walk(int32_t target, CInstance* self, CInstance* other, bool deactivated)
    {
        std::vector<int32_t> ids;
        CInstanceIterator it;
        it.Begin(target, self, other, deactivated);
        for (CInstance* instance = it.Current(); instance != nullptr && ids.size() < 100; instance = it.Current()) {
            ids.push_back(instance->id);
            it.Next();
        }
        return ids;
    }

    // Runs a `with` as compiled code does; the body records self and
    // other and may act on the instances.
    template <typename Body>
    static int32_t With(int32_t target, CInstance** self, CInstance** other, Body body)
    {
        // WithIterator_Begin returns the count: -1 or 0 runs no body, and a positive count runs
        // the body once before each WithIterator_Next decides whether to go on. WithIterator_End
        // runs in every case, so self and other are put back even when no body ran.
        WithIterator it;
        const int32_t count = WithIterator_Begin(&it, self, other, target);
        if (count > 0) {
            do
                body(*self, *other);
            while (WithIterator_Next(&it, self));
        }
        WithIterator_End(&it, self, other);
        return count;
    }

    std::vector<uint8_t> image;
    std::vector<CInstance*> instances;
};

// ---- CInstanceIterator ------------------------------------------------------------

TEST_F(InstanceTargetsTest, IteratorVisitsWhatEachTargetNames)
{
    CInstance* base = Make(O_BASE);          // 100001
    CInstance* child = Make(O_CHILD);        // 100002
    CInstance* grand = Make(O_GRANDCHILD);   // 100003
    CInstance* other = Make(O_OTHER);        // 100004
    CInstance* gone = Make(O_CHILD);         // 100005, marked destroyed: the iterator tests no flags
    gone->flags |= INSTANCE_DESTROYED;
    CInstance* asleep = MakeDeactivated(O_GRANDCHILD);  // 100006
    // Changed to o_Other this step: still on its old object's lists.
    Step_QueueChangedObject(base);
    base->object_index = O_OTHER;
    (void)child, (void)grand, (void)asleep;

    struct Case {
        int32_t target;
        bool deactivated;
        std::vector<int32_t> ids;
    };
    // TARGET_ALL walks the active list in creation order, so the destroyed 100005 is included and
    // the inactive 100006 is not. An object index takes that object and its descendants, so O_BASE
    // still finds 100001 through its old list. With deactivated set, O_CHILD yields 100006 twice:
    // once from the object lists and once from the deactivated list. 57 names no object; 100099
    // names no instance.
    const Case cases[] = {
        {TARGET_SELF, false, {100002}},
        {TARGET_OTHER, false, {100004}},
        {TARGET_ALL, false, {100001, 100002, 100003, 100004, 100005}},
        {TARGET_NOONE, false, {}},
        {TARGET_GLOBAL, false, {}},
        {TARGET_WITH_SELF, false, {}},
        {-7, false, {}},
        {O_BASE, false, {100001, 100002, 100003, 100005, 100006}},
        {O_CHILD, false, {100002, 100003, 100005, 100006}},
        {O_OTHER, false, {100004, 100001}},  // the changed instance matches its new object exactly
        {O_CHILD, true, {100002, 100003, 100005, 100006, 100006}},
        {57, true, {}},
        {100003, false, {100003}},
        {100006, false, {100006}},
        {100099, false, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Walk(c.target, child, other, c.deactivated), c.ids) << "target " << c.target;
}

// An instance that is both deactivated and off its object's lists is reached only through the
// deactivated list, and only when its object descends from the target.
TEST_F(InstanceTargetsTest, IteratorFindsDeactivatedDescendantsOnlyWhenAsked)
{
    CInstance* asleep = MakeDeactivated(O_GRANDCHILD);
    // Off its object's lists, as a room that unlinks deactivated instances
    // keeps it: only the deactivated list still has it.
    asleep->object->RemoveInstance(asleep);
    EXPECT_EQ(Walk(O_BASE, nullptr, nullptr, false), std::vector<int32_t>{});
    EXPECT_EQ(Walk(O_BASE, nullptr, nullptr, true), std::vector<int32_t>{asleep->id});
    EXPECT_EQ(Walk(O_OTHER, nullptr, nullptr, true), std::vector<int32_t>{});
    // Relinked so the instance is back on its object's list, as Make left it, before TearDown
    // runs.
    asleep->object->AddInstance(asleep);
}

// ---- with ---------------------------------------------------------------------------

TEST_F(InstanceTargetsTest, WithOnAllVisitsTheRoomBackwardsWithTheRunnerAsOther)
{
    CInstance* runner = Make(O_OTHER);
    CInstance* a = Make(O_BASE);
    CInstance* b = Make(O_CHILD);
    CInstance* c = Make(O_BASE);
    // Flagged but left on the active list: `with` skips it, and the count of 4 leaves it out.
    Make(O_BASE)->flags |= INSTANCE_DEACTIVATED;
    CInstance* self = runner;
    CInstance* other = a;
    std::vector<CInstance*> visited;
    EXPECT_EQ(With(TARGET_ALL, &self, &other,
                   [&](CInstance* s, CInstance* o) {
                       visited.push_back(s);
                       EXPECT_EQ(o, runner);
                   }),
              4);
    // The room is visited from its last instance back to its first. self and other are restored
    // afterwards, although the body saw runner as other.
    EXPECT_EQ(visited, (std::vector<CInstance*>{c, b, a, runner}));
    EXPECT_EQ(self, runner);
    EXPECT_EQ(other, a);
}

TEST_F(InstanceTargetsTest, WithVisitsTheSnapshotTakenAtEntry)
{
    CInstance* runner = Make(O_OTHER);
    CInstance* a = Make(O_BASE);
    CInstance* b = Make(O_CHILD);
    CInstance* c = Make(O_BASE);
    CInstance* self = runner;
    CInstance* other = runner;
    std::vector<CInstance*> visited;
    With(O_BASE, &self, &other, [&](CInstance* s, CInstance*) {
        visited.push_back(s);
        // Made in the body: not visited. Destroyed in the body: still
        // visited, being in memory until the step removes it.
        Make(O_BASE);
        if (s == c)
            a->flags |= INSTANCE_DESTROYED;
    });
    EXPECT_EQ(visited, (std::vector<CInstance*>{c, b, a}));
    EXPECT_EQ(self, runner);
}

TEST_F(InstanceTargetsTest, WithOnAnObjectTakesChildrenAndChangedInstancesOnce)
{
    CInstance* a = Make(O_BASE);
    CInstance* b = Make(O_GRANDCHILD);
    Make(O_OTHER);
    // asleep is an o_Child but carries the deactivated flag, so it is left out of the count.
    CInstance* asleep = Make(O_CHILD);
    asleep->flags |= INSTANCE_DEACTIVATED;
    // Changed into o_Base from o_Other: found through the changed list.
    CInstance* changed = Make(O_OTHER);
    changed->object_index = O_BASE;
    // Its index now says o_Base, but it is still on o_Other's list, so only the changed list leads
    // to it.
    Step_QueueChangedObject(changed);
    // Both on o_Base's list and on the changed list: gathered once, last.
    Step_QueueChangedObject(a);
    // Activated this step: found through the activated list.
    CInstance* woken = Make(O_BASE);
    // Off o_Base's list, so only the activation queue leads to it.
    woken->object->RemoveInstance(woken);
    Step_QueueActivation(woken);

    CInstance* self = nullptr;
    CInstance* other = nullptr;
    std::vector<CInstance*> visited;
    EXPECT_EQ(With(O_BASE, &self, &other, [&](CInstance* s, CInstance*) { visited.push_back(s); }), 4);
    // Four visits: woken from the activation queue, a and changed through the changed list, and
    // the grandchild b through the object chain. a is on two sources but is visited only once.
    EXPECT_EQ(visited, (std::vector<CInstance*>{woken, a, changed, b}));
    // Nothing is left on the gathering list.
    for (CInstance* instance : instances)
        EXPECT_EQ(instance->withLink.next, &instance->withLink);
    // Relinked so woken is on its object's list again before TearDown.
    woken->object->AddInstance(woken);
}

TEST_F(InstanceTargetsTest, WithTargetsThatNameOneOrNoInstance)
{
    CInstance* me = Make(O_BASE);
    CInstance* you = Make(O_OTHER);
    CInstance* asleep = Make(O_OTHER);
    asleep->flags |= INSTANCE_DEACTIVATED;
    struct Case {
        int32_t target;
        int32_t count;
        CInstance* bodySelf = nullptr;  // null: no body runs
        CInstance* bodyOther = nullptr;
    };
    // TARGET_NOONE, TARGET_GLOBAL and -7 give -1, while -8, a deactivated id, an unused id and
    // object indexes with no instances give 0. With TARGET_OTHER the body runs on you, and its
    // other becomes the previous self, me.
    const Case cases[] = {
        {TARGET_SELF, 1, me, me},        {TARGET_WITH_SELF, 1, me, me}, {TARGET_OTHER, 1, you, me},
        {TARGET_NOONE, -1, nullptr},     {TARGET_GLOBAL, -1, nullptr},  {-7, -1, nullptr},
        {-8, 0, nullptr},                {you->id, 1, you, me},         {asleep->id, 0, nullptr},
        {100099, 0, nullptr},            {57, 0, nullptr},              {O_GRANDCHILD, 0, nullptr},
    };
    for (const Case& c : cases) {
        // Reset on each case, so every target starts from the same self and other and the restore
        // checks at the end of the loop mean something.
        CInstance* self = me;
        CInstance* other = you;
        std::vector<std::pair<CInstance*, CInstance*>> bodies;
        EXPECT_EQ(With(c.target, &self, &other, [&](CInstance* s, CInstance* o) { bodies.emplace_back(s, o); }),
                  c.count)
            << c.target;
        if (c.bodySelf == nullptr)
            EXPECT_TRUE(bodies.empty()) << c.target;
        else
            EXPECT_EQ(bodies, (std::vector<std::pair<CInstance*, CInstance*>>{{c.bodySelf, c.bodyOther}})) << c.target;
        EXPECT_EQ(self, me) << c.target;
        EXPECT_EQ(other, you) << c.target;
    }
    // The iterator still returns a deactivated instance named by id.
    EXPECT_EQ(Walk(asleep->id, nullptr, nullptr, false), std::vector<int32_t>{asleep->id});
}

// A TARGET_OTHER with a null other counts 0, not the -1 that targets naming nobody return, and
// leaves self and other as they were.
TEST_F(InstanceTargetsTest, WithOnAMissingSelfOrOtherRunsNoBody)
{
    CInstance* me = Make(O_BASE);
    CInstance* self = me;
    CInstance* other = nullptr;
    int bodies = 0;
    EXPECT_EQ(With(TARGET_OTHER, &self, &other, [&](CInstance*, CInstance*) { ++bodies; }), 0);
    EXPECT_EQ(bodies, 0);
    EXPECT_EQ(self, me);
    EXPECT_EQ(other, nullptr);
}

TEST_F(InstanceTargetsTest, NestedWithKeepsEachLevelsSnapshot)
{
    CInstance* a = Make(O_BASE);
    CInstance* b = Make(O_BASE);
    CInstance* x = Make(O_OTHER);
    CInstance* self = x;
    CInstance* other = x;
    std::vector<std::pair<CInstance*, CInstance*>> pairs;
    With(O_BASE, &self, &other, [&](CInstance* outer, CInstance*) {
        // innerOther starts as x, but the inner `with` replaces it with the outer instance for its
        // body.
        CInstance* innerSelf = outer;
        CInstance* innerOther = x;
        With(O_BASE, &innerSelf, &innerOther, [&](CInstance* s, CInstance* o) { pairs.emplace_back(s, o); });
        EXPECT_EQ(innerSelf, outer);
    });
    // Both levels visit b then a, and each inner visit has the outer self as other: outer b gives
    // (b,b) and (a,b), then outer a gives (b,a) and (a,a).
    const std::vector<std::pair<CInstance*, CInstance*>> expected = {{b, b}, {a, b}, {b, a}, {a, a}};
    EXPECT_EQ(pairs, expected);
}

}  // namespace
