/*
 * Builds small data files in memory, loads their object chunk, and checks the object table that
 * results. It covers lookups by index and name, event inheritance along parent chains, collision
 * pairs, per-event object lists and instance lists. It also checks that parent loops and damaged
 * chunks are refused. The fixture leaves the game header's option bits at zero during each test
 * and restores them afterwards. TearDown resets the collision options and frees the event lists
 * before the objects, so no list outlives the objects it names.
 */
#include <gtest/gtest.h>

#include "ChunkSupport.h"

#include <cstring>
#include <string>
#include <vector>

#include "runner/core/CodeLink.h"
#include "runner/core/Constants.h"
#include "runner/core/Value.h"
#include "runner/data/GameHeader.h"
#include "runner/functions/AssetLookup.h"
#include "runner/object/Collision.h"
#include "runner/object/EventTable.h"
#include "runner/object/Instance.h"
#include "runner/object/Object.h"
#include "tools/datafile/DataFileDesc.h"
#include "tools/datafile/DataFileWriter.h"

namespace {

using datafile::DataFileDesc;
using datafile::EventDesc;
using datafile::ObjectDesc;

// Builds one object description. A parent of -1 means no parent, and each event triple goes into
// the description unchanged.
ObjectDesc MakeObject(const char* name, int32_t parent, std::vector<EventDesc> events)
{
    ObjectDesc o;
    o.name = name;
    o.parent = parent;
    o.events = std::move(events);
    return o;
}

class ObjectTest : public ::testing::Test {
protected:
    // The game header's option bits are those of a file that does not ask
    // for the collision pairs of every object.
    void SetUp() override { GameHeader.optionBits = 0; }

    // Runs after every test. Collision options and header bits go back to their defaults, and then
    // ObjectLists_Free runs before Object_FreeAll.
    void TearDown() override
    {
        Collision_SetOptions(false, false);
        GameHeader.optionBits = GameHeaderInfo{}.optionBits;
        ObjectLists_Free();
        Object_FreeAll();
    }

    // Builds the data file and loads its object chunk; no code is bound.
    bool Load(const DataFileDesc& desc, std::string* error = nullptr)
    {
        // The built image is kept in the fixture so the object records stay readable after
        // Object_Load returns. Object_Load gets the chunk's offset and size within this one
        // buffer.
        image = datafile::DataFile_Build(desc);
        const ChunkPlace objt = FindChunk(image, "OBJT");
        ObjectLoadInputs inputs;
        inputs.bytecodeVersion = desc.header.bytecodeVersion;
        // With makeCode off, events are loaded without any code bound to them, so these tests need
        // no code chunk.
        inputs.makeCode = false;
        return Object_Load(image.data(), image.size(), objt.offset, objt.size, inputs, error);
    }

    std::vector<uint8_t> image;
};

// 0 base (step, create, user 0), 1 middle (child of 0, own create),
// 2 child (child of 1), 3 empty slot, 4 stranger (draw, key 200).
DataFileDesc FamilyDesc()
{
    // Slot 3 is left as nullopt to make a hole in the table. Object 4 names parent 12345, which no
    // object has. Object 0 alone carries non-default sprite, mask, depth and flag fields, so the
    // loaded fields can be compared with these values.
    DataFileDesc desc;
    desc.objects.push_back(MakeObject("o_Base", -1, {{3, 0, 0}, {0, 0, 1}, {7, 10, 2}}));
    desc.objects.push_back(MakeObject("o_Middle", 0, {{0, 0, 3}}));
    desc.objects.push_back(MakeObject("o_Child", 1, {}));
    desc.objects.push_back(std::nullopt);
    desc.objects.push_back(MakeObject("o_Stranger", 12345, {{8, 0, 4}, {5, 200, 5}, {5, 65, 6}}));
    desc.objects[0]->sprite = 7;
    desc.objects[0]->mask = 8;
    desc.objects[0]->depth = -20;
    desc.objects[0]->solid = 1;
    desc.objects[0]->persistent = 1;
    desc.objects[0]->visible = 0;
    return desc;
}

TEST_F(ObjectTest, LoadsRecordsAndAnswersTableLookups)
{
    ASSERT_TRUE(Load(FamilyDesc()));
    EXPECT_EQ(Object_Count, 5);
    const CObject* base = Object_FindByIndex(0);
    ASSERT_NE(base, nullptr);
    EXPECT_STREQ(base->name, "o_Base");
    EXPECT_EQ(base->sprite, 7);
    EXPECT_EQ(base->mask, 8);
    EXPECT_EQ(base->depth, -20);
    // OBJECT_COLLISIONS_SPREAD is masked out, so the comparison needs only the solid, persistent
    // and collisions-enabled bits. Visible was set to 0, so its bit must be absent.
    EXPECT_EQ(base->flags & ~OBJECT_COLLISIONS_SPREAD, OBJECT_SOLID | OBJECT_PERSISTENT | OBJECT_COLLISIONS_ENABLED);
    EXPECT_EQ(Object_FindByIndex(2)->parent, Object_FindByIndex(1));
    // A parent index naming no object leaves the object without a parent.
    EXPECT_EQ(Object_FindByIndex(4)->parent, nullptr);

    // Slot 3 is the nullopt hole. Both the hole and index -1 give the name "<undefined>".
    EXPECT_FALSE(Object_Exists(3));
    EXPECT_STREQ(Object_GetName(3), "<undefined>");
    EXPECT_STREQ(Object_GetName(-1), "<undefined>");
    EXPECT_EQ(Object_FindByName("o_Child"), 2);
    // Lookup by name is case-sensitive: "o_child" does not match "o_Child".
    EXPECT_EQ(Object_FindByName("o_child"), -1);
    EXPECT_EQ(Object_FindByName("nothing"), -1);
    RValue index;
    EXPECT_TRUE(Asset_GetIndex("o_Stranger", &index));
    EXPECT_EQ(index.val, 4);

    // Object_Add takes the next index after the five loaded slots and names the new object
    // "__newobject" followed by that index, here 5.
    EXPECT_EQ(Object_Add(), 5);
    EXPECT_STREQ(Object_GetName(5), "__newobject5");
    EXPECT_EQ(Object_Count, 6);
    // Deleting object 1 clears the parent of its child, object 2. Object_Count stays at 6, so
    // deleting leaves a hole instead of shifting later objects down.
    Object_Delete(1);
    EXPECT_FALSE(Object_Exists(1));
    EXPECT_EQ(Object_FindByIndex(2)->parent, nullptr);
    EXPECT_EQ(Object_Count, 6);
}

TEST_F(ObjectTest, SpriteMarkerBitIsTakenOutOfTheIndex)
{
    DataFileDesc desc;
    desc.objects.push_back(MakeObject("o_Marked", -1, {}));
    desc.objects.push_back(MakeObject("o_HighBits", -1, {}));
    // The first sprite has only the top bit set above index 5. The loader strips that bit and
    // records it in Object_MarkerWord. The second sprite has more high bits set and is kept whole.
    desc.objects[0]->sprite = static_cast<int32_t>(0x80000005u);
    desc.objects[1]->sprite = static_cast<int32_t>(0xF0000005u);
    // Object_MarkerWord is global, so it is cleared before and after this test to keep other loads
    // unaffected.
    Object_MarkerWord = 0;
    ASSERT_TRUE(Load(desc));
    EXPECT_EQ(Object_FindByIndex(0)->sprite, 5);
    EXPECT_EQ(Object_MarkerWord, 0x80000000u);
    EXPECT_EQ(Object_FindByIndex(1)->sprite, static_cast<int32_t>(0xF0000005u));
    Object_MarkerWord = 0;
}

struct PhysicsCase {
    uint8_t version;
    float friction;
    bool awake;
    bool kinematic;
    int32_t points;
};

// The same physics description is loaded under three bytecode versions. Version 5 reads no physics
// block. Version 8 reads density and points but uses fixed friction, awake and kinematic values.
// Version 17 reads every stored value.
TEST_F(ObjectTest, PhysicsSettingsFollowTheBytecodeVersion)
{
    const PhysicsCase cases[] = {
        {5, 0.0f, false, false, 0},  // no physics block at all
        {8, 0.2f, true, false, 2},   // friction, awake and kinematic are fixed
        {17, 0.7f, false, true, 2},
    };
    for (const PhysicsCase& row : cases) {
        DataFileDesc desc;
        desc.header.bytecodeVersion = row.version;
        ObjectDesc o = MakeObject("o_Body", -1, {{3, 0, 0}});
        o.physics.enabled = 1;
        o.physics.density = 1.5f;
        o.physics.friction = 0.7f;
        o.physics.awake = 0;
        o.physics.kinematic = 1;
        o.physics.points = {{1.0f, 2.0f}, {3.0f, 4.0f}};
        desc.objects.push_back(o);
        ASSERT_TRUE(Load(desc)) << int(row.version);
        const CObject* object = Object_FindByIndex(0);
        // usesPhysics follows only the version (6 or higher), because the description always sets
        // enabled to 1.
        EXPECT_EQ(object->usesPhysics, row.version >= 6) << int(row.version);
        EXPECT_EQ(object->friction, row.friction) << int(row.version);
        EXPECT_EQ(object->awake, row.awake) << int(row.version);
        EXPECT_EQ(object->kinematic, row.kinematic) << int(row.version);
        ASSERT_EQ(object->shapePointCount, row.points) << int(row.version);
        if (row.points > 0) {
            // Points are stored as flat x,y floats. With {1,2},{3,4}, index 3 is the second
            // point's y, which is 4.
            EXPECT_EQ(object->shapePoints[3], 4.0f);
        }
        // The event lists after the points were read from the right place.
        EXPECT_TRUE(object->HasEvent(EVENT_STEP, 0)) << int(row.version);
        // Each loop pass loads a new table, so the previous one is freed here. TearDown frees only
        // the last one.
        Object_FreeAll();
    }
}

TEST_F(ObjectTest, InheritedHandlersNameTheNearestDefiningAncestor)
{
    ASSERT_TRUE(Load(FamilyDesc()));
    const CObject* child = Object_FindByIndex(2);
    // Step comes from the grandparent through a middle object without one.
    ASSERT_NE(child->GetEvent(EVENT_STEP, 0), nullptr);
    EXPECT_EQ(child->GetEvent(EVENT_STEP, 0)->object, 0);
    // Create: the middle object's own handler hides the base's.
    EXPECT_EQ(child->GetEvent(EVENT_CREATE, 0)->object, 1);
    // The inherited create event is the same CEvent pointer as object 1's own, not a copy.
    // GetOwnEvent on the child therefore gives null.
    EXPECT_EQ(child->GetEvent(EVENT_CREATE, 0), Object_FindByIndex(1)->GetEvent(EVENT_CREATE, 0));
    EXPECT_EQ(child->GetOwnEvent(EVENT_CREATE, 0), nullptr);
    EXPECT_NE(Object_FindByIndex(1)->GetOwnEvent(EVENT_CREATE, 0), nullptr);
    EXPECT_FALSE(child->HasEvent(EVENT_DRAW, 0));

    EXPECT_TRUE(child->IsDescendantOf(0));
    EXPECT_TRUE(child->IsDescendantOf(1));
    // An object does not count as its own descendant, and an ancestor is never a descendant of its
    // child.
    EXPECT_FALSE(child->IsDescendantOf(2));
    EXPECT_FALSE(Object_FindByIndex(0)->IsDescendantOf(2));

    CObject* middle = Object_FindByIndex(1);
    // Removing inherited events leaves only object 1's own create. Inheriting again adds back
    // object 0's step and the handler numbered 10, giving 3.
    middle->RemoveInheritedEvents();
    EXPECT_EQ(middle->events.Count(), 1);
    middle->InheritEvents();
    EXPECT_EQ(middle->events.Count(), 3);
}

// Object 0 collides with 1 (handler h1) and with 2 (h2); 2 is a child of
// 1, 3 a child of 2 and 4 another child of 1; 5 collides with 0, and 0
// with 5.
DataFileDesc CollisionDesc()
{
    // Object 0 declares collisions with 1, 2 and 5, and object 5 declares one with 0. Objects 2, 3
    // and 4 have no collision events, so they are reached only through their ancestors.
    DataFileDesc desc;
    desc.objects.push_back(MakeObject("o_Hero", -1, {{4, 1, 10}, {4, 2, 11}, {4, 5, 12}}));
    desc.objects.push_back(MakeObject("o_Enemy", -1, {}));
    desc.objects.push_back(MakeObject("o_Boss", 1, {}));
    desc.objects.push_back(MakeObject("o_BigBoss", 2, {}));
    desc.objects.push_back(MakeObject("o_Minion", 1, {}));
    desc.objects.push_back(MakeObject("o_Wall", -1, {{4, 0, 13}}));
    return desc;
}

TEST_F(ObjectTest, CollisionEventsCoverTheOtherObjectsDescendants)
{
    ASSERT_TRUE(Load(CollisionDesc()));
    const CObject* hero = Object_FindByIndex(0);
    CEvent* withEnemy = hero->GetEvent(EVENT_COLLISION, 1);
    CEvent* withBoss = hero->GetEvent(EVENT_COLLISION, 2);
    ASSERT_NE(withEnemy, nullptr);
    ASSERT_NE(withBoss, withEnemy);
    // Object 4 is a child of 1, so a collision with it resolves to the handler for 1.
    EXPECT_EQ(hero->GetEvent(EVENT_COLLISION, 4), withEnemy);
    // The own event for the boss also covers the boss's descendants.
    EXPECT_EQ(hero->GetEvent(EVENT_COLLISION, 3), withBoss);
    // Index 6 names no object, so no collision handler resolves for it.
    EXPECT_FALSE(hero->HasEvent(EVENT_COLLISION, 6));
}

TEST_F(ObjectTest, CollisionPairsListEachUnorderedPairOnce)
{
    ASSERT_TRUE(Load(CollisionDesc()));
    // ObjectLists_Rebuild computes the collision pairs from the loaded events and marks each
    // object that takes part.
    ObjectLists_Rebuild();  // the tree is off while no collision subsystem says otherwise
    std::vector<std::pair<int32_t, int32_t>> pairs;
    for (int32_t i = 0; i < CollisionPairCount; ++i) {
        pairs.emplace_back(CollisionPairs[i].objectA, CollisionPairs[i].objectB);
        EXPECT_TRUE(CollisionPairs[i].active);
        EXPECT_EQ(CollisionPairs[i].a, Object_FindByIndex(CollisionPairs[i].objectA));
    }
    // Objects 0 and 5 each declare a collision with the other, yet (0,5) appears once. Objects 3
    // and 4 are listed through inheritance, and the pairs come in ascending order of the second
    // object.
    const std::vector<std::pair<int32_t, int32_t>> expected = {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}};
    EXPECT_EQ(pairs, expected);
    for (int32_t i = 0; i <= 5; ++i)
        EXPECT_NE(Object_FindByIndex(i)->flags & OBJECT_HAS_COLLISION, 0u) << i;
}

TEST_F(ObjectTest, WithTheCollisionTreeOnlyFlagsAreSet)
{
    ASSERT_TRUE(Load(CollisionDesc()));
    // With the first collision option on, the rebuild lists no pairs but still sets
    // OBJECT_HAS_COLLISION. Object 3 is marked through the handler inherited from object 2.
    Collision_SetOptions(true, false);
    ObjectLists_Rebuild();
    EXPECT_EQ(CollisionPairCount, 0);
    EXPECT_NE(Object_FindByIndex(3)->flags & OBJECT_HAS_COLLISION, 0u);
}

TEST_F(ObjectTest, PerEventListsHoldObjectsInAscendingOrder)
{
    ASSERT_TRUE(Load(FamilyDesc()));
    ObjectLists_Rebuild();
    struct ListCase {
        int32_t type;
        int32_t number;
        std::vector<int32_t> objects;
    };
    const ListCase cases[] = {
        {EVENT_STEP, 0, {0, 1, 2}},
        {EVENT_CREATE, 0, {0, 1, 2}},
        {EVENT_OTHER, 10, {0, 1, 2}},
        {EVENT_DRAW, 0, {4}},
        {EVENT_KEYBOARD, 65, {4}},
        {EVENT_KEYBOARD, 200, {}},  // key codes above 128 are never listed
        {EVENT_STEP, 1, {}},
    };
    for (const ListCase& row : cases) {
        int32_t count = 0;
        const int32_t* objects = ObjectLists_Get(row.type, row.number, &count);
        EXPECT_EQ(std::vector<int32_t>(objects, objects + count), row.objects)
            << row.type << "," << row.number;
    }
    int32_t count = -1;
    // An event type at or past EVENT_TYPE_COUNT gives a null list and sets the count to 0,
    // overwriting the -1.
    EXPECT_EQ(ObjectLists_Get(EVENT_TYPE_COUNT, 0, &count), nullptr);
    EXPECT_EQ(count, 0);
}

TEST_F(ObjectTest, ParentChainThatLoopsIsRefused)
{
    const std::vector<std::vector<int32_t>> parentings = {
        {1, 2, 0},     // a ring of three
        {-1, 1},       // an object that is its own parent
        {-1, 2, 3, 1}, // a ring below a sound object
    };
    // Every object in each description has a step event, so the refusal comes from the parent
    // chain and not from missing events. After a refusal no object is left in the table.
    for (const auto& parents : parentings) {
        DataFileDesc desc;
        for (size_t i = 0; i < parents.size(); ++i)
            desc.objects.push_back(MakeObject(("o_" + std::to_string(i)).c_str(), parents[i], {{3, 0, 0}}));
        std::string error;
        EXPECT_FALSE(Load(desc, &error));
        EXPECT_NE(error.find("loops back on itself"), std::string::npos) << error;
        EXPECT_EQ(Object_Count, 0);
        EXPECT_FALSE(Object_Exists(0));
    }
}

// Patches one u32 of the built file and expects a refusal, not a crash.
struct Damage {
    const char* what;
    // Finds the file offset of the field to overwrite, given the built image and the offset of the
    // OBJT chunk.
    size_t (*where)(const std::vector<uint8_t>& image, size_t objt);
    uint32_t value;
};

uint32_t ReadU32(const std::vector<uint8_t>& image, size_t at)
{
    uint32_t v = 0;
    std::memcpy(&v, &image[at], 4);
    return v;
}
// The chunk starts with the object count, and the offset of the first record follows it.
size_t CountField(const std::vector<uint8_t>&, size_t objt) { return objt; }
size_t FirstRecord(const std::vector<uint8_t>&, size_t objt) { return objt + 4; }
// The value at objt+4 is an absolute file offset to the first record, and the name offset is the
// record's first field.
size_t NameField(const std::vector<uint8_t>& image, size_t objt) { return ReadU32(image, objt + 4); }
// Version 17 with no shape points: event lists at +80.
size_t PointCountField(const std::vector<uint8_t>& image, size_t objt) { return ReadU32(image, objt + 4) + 64; }
// Event lists begin at record+80, and their first word is the number of event types.
size_t TypeCount(const std::vector<uint8_t>& image, size_t objt) { return ReadU32(image, objt + 4) + 80; }
// After the type count comes one list offset per event type, so the step list's offset sits 4 *
// EVENT_STEP bytes further on.
size_t StepList(const std::vector<uint8_t>& image, size_t objt)
{
    return TypeCount(image, objt) + 4 + 4 * EVENT_STEP;
}
// Reads the step list's offset. The event count is stored at that offset.
size_t StepEventCount(const std::vector<uint8_t>& image, size_t objt)
{
    return ReadU32(image, StepList(image, objt));
}
size_t StepEventOffset(const std::vector<uint8_t>& image, size_t objt) { return StepEventCount(image, objt) + 4; }
// Reads the offset of the step event's record, and the action field lies 8 bytes into that record.
size_t StepActionField(const std::vector<uint8_t>& image, size_t objt)
{
    return ReadU32(image, StepEventOffset(image, objt)) + 8;
}

TEST_F(ObjectTest, DamagedChunkIsRefusedWithAMessage)
{
    DataFileDesc desc;
    desc.objects.push_back(MakeObject("o_Only", -1, {{3, 0, 0}}));
    const std::vector<uint8_t> good = datafile::DataFile_Build(desc);
    const size_t objt = FindChunk(good, "OBJT").offset;
    const Damage cases[] = {
        {"object count", CountField, 0x40000000u},
        {"record offset", FirstRecord, 0xFFFFFFF0u},
        {"name offset", NameField, 0xFFFFFFF0u},
        {"shape point count", PointCountField, 0x7FFFFFFFu},
        {"type count", TypeCount, 0x3FFFFFFFu},
        {"event list offset", StepList, 0xFFFFFFFFu},
        {"event count", StepEventCount, 0x10000000u},
        {"event record offset", StepEventOffset, 0xFFFFFFFDu},
        {"action offset", StepActionField, 0u},
        {"action offset past the end", StepActionField, 0xFFFFFFE0u},
    };
    // Each row starts again from the unharmed image, so exactly one field is damaged at a time.
    // The ASSERT makes sure the patched word lies inside the image.
    for (const Damage& row : cases) {
        image = good;
        const size_t at = row.where(image, objt);
        ASSERT_LE(at + 4, image.size()) << row.what;
        std::memcpy(&image[at], &row.value, 4);
        std::string error;
        ObjectLoadInputs inputs;
        inputs.makeCode = false;
        EXPECT_FALSE(Object_Load(image.data(), image.size(), objt, FindChunk(good, "OBJT").size, inputs, &error))
            << row.what;
        // Every refusal message must begin with "OBJT: ", and no object may be left loaded.
        EXPECT_EQ(error.rfind("OBJT: ", 0), 0u) << row.what << ": " << error;
        EXPECT_EQ(Object_Count, 0) << row.what;
    }
    // A chunk that claims to lie past the file.
    std::string error;
    // The chunk offset is 2 bytes before the end of the file while its size is 8, so the chunk
    // reaches past the file's end.
    EXPECT_FALSE(Object_Load(good.data(), good.size(), good.size() - 2, 8, ObjectLoadInputs{}, &error));
}

TEST_F(ObjectTest, InstancesJoinTheListsOfTheirObjectAndEveryAncestor)
{
    ASSERT_TRUE(Load(FamilyDesc()));
    // Constructing an instance links it into its object's list and into the allInstances list of
    // every ancestor. The child therefore counts in objects 2, 1 and 0.
    CInstance* child = new CInstance(0, 0, 100001, 2, true);
    CInstance* middle = new CInstance(0, 0, 100002, 1, true);
    struct ListCount {
        int32_t object;
        int32_t own;
        int32_t all;
    };
    for (const ListCount& row : {ListCount{0, 0, 2}, ListCount{1, 1, 2}, ListCount{2, 1, 1}}) {
        EXPECT_EQ(Object_FindByIndex(row.object)->instances.count, row.own) << row.object;
        EXPECT_EQ(Object_FindByIndex(row.object)->allInstances.count, row.all) << row.object;
    }
    // allInstances keeps creation order: the child, made first, comes first, and the middle
    // instance comes last.
    EXPECT_EQ(Object_FindByIndex(0)->allInstances.first->instance, child);
    EXPECT_EQ(Object_FindByIndex(0)->allInstances.last->instance, middle);
    // Destroying an instance takes it out of every list it joined, so object 0's all-list drops to
    // 1 and object 2's own list to 0.
    delete child;
    EXPECT_EQ(Object_FindByIndex(0)->allInstances.count, 1);
    EXPECT_EQ(Object_FindByIndex(2)->instances.count, 0);
    EXPECT_EQ(Object_FindByIndex(1)->allInstances.first->instance, middle);
    // Clearing the lists empties them but does not destroy the instances, so middle must still be
    // deleted by hand.
    Object_ClearAllInstanceLists();
    EXPECT_EQ(Object_FindByIndex(1)->instances.count, 0);
    EXPECT_EQ(Object_FindByIndex(0)->allInstances.first, nullptr);
    delete middle;
}

TEST_F(ObjectTest, DeletingAnObjectLeavesNoListPointingAtItOrItsInstances)
{
    ASSERT_TRUE(Load(FamilyDesc()));
    CInstance* child = new CInstance(0, 0, 100001, 2, true);
    CInstance* middle = new CInstance(0, 0, 100002, 1, true);
    // Deleting object 1 detaches its instance, whose object becomes null. It also cuts the parent
    // chain between objects 2 and 0.
    Object_Delete(1);
    EXPECT_EQ(middle->object, nullptr);
    // Below the deleted link the base can no longer be reached, so its list
    // keeps neither instance.
    EXPECT_EQ(Object_FindByIndex(0)->allInstances.count, 0);
    EXPECT_EQ(Object_FindByIndex(2)->instances.count, 1);
    delete child;
    delete middle;

    // The lists are freed before the objects, the same order as TearDown, before a second
    // description is loaded.
    ObjectLists_Free();
    Object_FreeAll();
    ASSERT_TRUE(Load(CollisionDesc()));
    ObjectLists_Rebuild();
    Object_Delete(2);
    for (int32_t i = 0; i < CollisionPairCount; ++i) {
        EXPECT_NE(CollisionPairs[i].objectA, 2);
        EXPECT_NE(CollisionPairs[i].objectB, 2);
    }
    // Of the five pairs, only (0,2) named object 2, so four remain. The pair (0,3) stays even
    // though object 3's parent was object 2.
    EXPECT_EQ(CollisionPairCount, 4);
}

TEST_F(ObjectTest, EventMapFindsEveryKeyThroughGrowthAndRemoval)
{
    CEventMap map(8);
    std::vector<CEvent> events(600);
    std::vector<int64_t> keys;
    // There are 15 types times 19 distinct numbers, so 285 keys, well past the starting capacity
    // of 8. The map has to grow several times.
    for (int32_t type = 0; type < 15; ++type)
        for (int32_t number : {0, 1, 2, 10, 64, 77, 128, 255, 1000, 12345, 99, 7, 3, 40, 50, 60, 61, 62, 70})
            keys.push_back(Event_Key(type, number));
    for (size_t i = 0; i < keys.size(); ++i) {
        // FindSlot gives a negative value for an absent key, so each key is inserted at most once.
        if (map.FindSlot(keys[i]) < 0)
            map.Insert(keys[i], &events[i]);
    }
    for (size_t i = 0; i < keys.size(); ++i)
        ASSERT_NE(map.Find(keys[i]), nullptr) << i;
    // Removing every even-indexed key checks that removal does not break the lookup of keys stored
    // after them.
    for (size_t i = 0; i < keys.size(); i += 2)
        map.Remove(keys[i]);
    for (size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(map.Find(keys[i]) != nullptr, i % 2 == 1) << i;
    EXPECT_GE(map.Capacity(), 512);

    // Inserting a key that is there already replaces its value.
    const int32_t count = map.Count();
    // Inserting an existing key replaces its value instead of adding a second entry, so Count
    // stays the same.
    map.Insert(keys[1], &events[599]);
    EXPECT_EQ(map.Count(), count);
    EXPECT_EQ(map.Find(keys[1]), &events[599]);
}

}  // namespace
