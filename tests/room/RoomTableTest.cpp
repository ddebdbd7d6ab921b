// The room order and the room editing operations of the table.
#include "tests/room/RoomTestSupport.h"

using namespace room_test;

namespace {

// Room_Next and Room_Previous look up a room in the header's order and return its neighbour there,
// or -1.
TEST_F(RoomFixture, NextAndPreviousFollowTheOrder)
{
    struct Case {
        std::vector<int32_t> order;
        int32_t room;
        int32_t next;
        int32_t previous;
    };
    const Case cases[] = {
        {{3, 1, 2}, 3, 1, -1},
        {{3, 1, 2}, 1, 2, 3},
        {{3, 1, 2}, 2, -1, 1},
        {{3, 1, 2}, 7, -1, -1},  // not in the order
        {{5}, 5, -1, -1},        // one entry: nothing either way
        {{}, 0, -1, -1},
        {{4, 2, 4, 9}, 4, 9, 2},  // next from the last match, previous from the first after the start
    };
    for (const Case& c : cases) {
        GameHeader.roomOrder = c.order;
        EXPECT_EQ(Room_Next(c.room), c.next) << c.room;
        EXPECT_EQ(Room_Previous(c.room), c.previous) << c.room;
    }
    // With an empty order, the first and last rooms are both -1.
    GameHeader.roomOrder.clear();
    EXPECT_EQ(Room_First(), -1);
    EXPECT_EQ(Room_Last(), -1);
}

datafile::DataFileDesc TenRooms()
{
    datafile::DataFileDesc desc;
    for (int i = 0; i < 10; ++i) {
        datafile::RoomDesc r;
        r.name = "r" + std::to_string(i);
        // The speeds 30 to 39 show which room a copied record came from, so room 9 has speed 39.
        r.speed = 30 + uint32_t(i);
        desc.rooms.push_back(r);
    }
    datafile::RoomDesc& last = *desc.rooms[9];
    // Only room 9 has a stored instance and a tile, so copies of it can be told from the others.
    last.instances = {{.x = 5, .y = 6, .object = -1, .id = 100001}};
    last.tiles = {{.x = 1, .y = 2, .width = 4, .height = 4, .depth = 10, .id = 10000001}};
    return desc;
}

TEST_F(RoomFixture, AddedRoomsAreNamedByTheirIndex)
{
    ASSERT_TRUE(Load(TenRooms())) << Wad_LoadError();
    EXPECT_EQ(Room_Add(), 10);
    EXPECT_EQ(Room_Add(), 11);
    EXPECT_STREQ(Room_GetName(10), "__newroom10");
    EXPECT_STREQ(Room_GetName(11), "__newroom11");
    EXPECT_EQ(Room_FindByName("__newroom11"), 11);
    CRoom* added = Room_Get(10);
    ASSERT_NE(added, nullptr);
    ASSERT_NE(added->StoredRecord(), nullptr);
    // Record byte 16 is the speed word. It holds 30 here, the speed of room 0.
    EXPECT_EQ(Wad_S32At(added->StoredRecord() + 16), 30);
    EXPECT_EQ(added->StoredInstanceCount(), 0);
    EXPECT_EQ(Room_CountLive(), 12);
}

TEST_F(RoomFixture, DuplicateOwnsCopiesOfTheStoredRecords)
{
    ASSERT_TRUE(Load(TenRooms())) << Wad_LoadError();
    int32_t copy = Room_Duplicate(9);
    ASSERT_EQ(copy, 10);
    EXPECT_STREQ(Room_GetName(copy), "__newroom10");
    CRoom* source = Room_Get(9);
    CRoom* duplicate = Room_Get(copy);
    EXPECT_TRUE(duplicate->ownsRecords);
    EXPECT_EQ(duplicate->speed, 39);
    ASSERT_EQ(duplicate->StoredInstanceCount(), 1);
    // The duplicate's instance entry is at a different address from the source's, so changing one
    // list leaves the other alone, as the counts below show.
    EXPECT_NE(duplicate->StoredInstance(0), source->StoredInstance(0));
    EXPECT_EQ(Wad_S32At(duplicate->StoredRecord() + 16), 39);  // the source record's speed word

    // The new id is taken from the room-wide last instance id. Fields that are not passed get the
    // defaults checked below, such as colour 0xFFFFFFFF and scale 1.
    int32_t id = duplicate->AddStoredInstance(7, 8, 3);
    EXPECT_EQ(id, Room_LastInstanceId());
    EXPECT_EQ(duplicate->StoredInstanceCount(), 2);
    EXPECT_EQ(source->StoredInstanceCount(), 1);
    RoomInstanceEntry added = RoomRecord_ReadInstance(duplicate->StoredInstance(1));
    EXPECT_EQ(added.x, 7);
    EXPECT_EQ(added.objectIndex, 3);
    EXPECT_EQ(added.id, id);
    EXPECT_EQ(added.colour, 0xFFFFFFFFu);
    EXPECT_EQ(added.xscale, 1.0f);
    // The first entry survived the list being rebuilt as one block.
    EXPECT_EQ(RoomRecord_ReadInstance(duplicate->StoredInstance(0)).id, 100001);

    // A source index with no room gives -1 and adds nothing.
    EXPECT_EQ(Room_Duplicate(42), -1);
}

TEST_F(RoomFixture, AssignRebuildsTheSlotFromTheSource)
{
    ASSERT_TRUE(Load(TenRooms())) << Wad_LoadError();
    // Either index naming no room makes the call fail.
    EXPECT_FALSE(Room_Assign(0, 42));
    EXPECT_FALSE(Room_Assign(42, 0));
    ASSERT_TRUE(Room_Assign(0, 9));
    CRoom* room = Room_Get(0);
    EXPECT_EQ(room->speed, 39);
    // The slot takes room 9's contents but keeps its own name.
    EXPECT_STREQ(Room_GetName(0), "r0");
    EXPECT_EQ(room->tileCount, 1);
    // Assigning a room onto itself rebuilds it from its own records.
    ASSERT_TRUE(Room_Assign(9, 9));
    EXPECT_EQ(Room_Get(9)->speed, 39);
    EXPECT_EQ(Room_Get(9)->StoredInstanceCount(), 1);
}

}  // namespace
