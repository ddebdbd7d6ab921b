// The run-time room: copies that make the stored instances and tiles, the
// legacy tile array, the removal and activation passes, and the saved state.
#include <utility>

#include "runner/core/Error.h"
#include "runner/data/SpriteTable.h"
#include "runner/object/Collision.h"
#include "runner/room/CommandInstance.h"
#include "runner/object/Instance.h"
#include "runner/object/Object.h"
#include "runner/run/RoomSwitch.h"
#include "tests/room/RoomTestSupport.h"

using namespace room_test;

namespace {

datafile::DataFileDesc OneRoom()
{
    datafile::DataFileDesc desc;
    desc.code = {{.name = "k0"}, {.name = "k1"}};
    datafile::RoomDesc r;
    r.name = "r_main";
    r.caption = "Main";
    r.instances = {{.x = 10, .y = 20, .object = 4, .id = 100007, .creationCode = 1, .scaleX = 2.0f,
                    .imageSpeed = 0.25f, .imageIndex = 2, .colour = 0x33102030, .rotation = 45.0f},
                   {.x = 0, .y = 0, .object = -1, .id = 100008},
                   {.x = 3, .y = 4, .object = 0, .id = 100009}};
    r.tiles = {{.x = 8, .y = 9, .background = 2, .width = 16, .height = 16, .depth = 50, .id = 10000004,
                .colour = 0x80FFFFFF}};
    desc.rooms = {r};
    return desc;
}

// Checks that a start copy makes one instance per stored record that names an object, with every
// per-instance field carried over, and one tile per stored tile.
TEST_F(RoomFixture, StartCopyMakesStoredInstancesAndTiles)
{
    ASSERT_TRUE(Load(OneRoom())) << Wad_LoadError();
    CRoom run;
    run.CopyFrom(Room_Get(0), true, true);
    EXPECT_STREQ(run.caption, "Main");
    // The caption is compared by pointer as well as by text, so the copy must hold its own string
    // rather than the resource's.
    EXPECT_NE(run.caption, Room_Get(0)->caption);
    ASSERT_EQ(run.creationCount, 2);  // the entry without an object makes none
    EXPECT_EQ(run.creationList[0], 100007);
    EXPECT_EQ(run.creationList[1], 100009);
    CInstance* a = Instance_FindById(100007);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->x, 10.0f);
    EXPECT_EQ(a->image_xscale, 2.0f);
    EXPECT_EQ(a->image_speed, 0.25f);
    EXPECT_EQ(a->image_index, 2.0f);
    EXPECT_EQ(a->image_blend, 0x102030u);
    EXPECT_FLOAT_EQ(a->image_alpha, 0x33 / 255.0f);
    EXPECT_EQ(a->image_angle, 45.0f);
    ASSERT_NE(a->creationCode, nullptr);
    EXPECT_EQ(a->creationCode->codeIndex, 1);
    // Only the two made instances are active; the objectless record adds none.
    EXPECT_EQ(run.active.count, 2);
    ASSERT_EQ(run.tileCount, 1);
    EXPECT_EQ(run.tiles[0].id, 10000004);
    EXPECT_EQ(run.tiles[0].depth, 50.0f);
    EXPECT_FLOAT_EQ(run.tiles[0].alpha, 128 / 255.0f);
    EXPECT_TRUE(run.tiles[0].visible);
    // The run-time copy shares the resource's records.
    EXPECT_EQ(run.StoredInstance(0), Room_Get(0)->StoredInstance(0));
    // Free takes the made instances out of the id lookup as well as out of the room.
    run.Free();
    EXPECT_EQ(Instance_FindById(100007), nullptr);
}

TEST_F(RoomFixture, AddedStoredInstancesRunNoCreationCode)
{
    ASSERT_TRUE(Load(OneRoom())) << Wad_LoadError();
    ASSERT_NE(Code_GetByIndex(0), nullptr);  // the code table has a first entry
    // The record is added after the load, so it takes a fresh id from the instance counter, which
    // is returned here.
    int32_t id = Room_Get(0)->AddStoredInstance(5, 6, 2);
    CRoom run;
    run.CopyFrom(Room_Get(0), true, true);
    CInstance* added = Instance_FindById(id);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->x, 5.0f);
    // Null even though code entry 0 exists, so an added record does not fall back to the first
    // code entry.
    EXPECT_EQ(added->creationCode, nullptr);
    EXPECT_EQ(added->preCreateCode, nullptr);
    // The added record comes last in the creation order.
    EXPECT_EQ(run.creationList[run.creationCount - 1], id);
}

TEST_F(RoomFixture, CopiesOutliveTheRoomTheyWereMadeFrom)
{
    ASSERT_TRUE(Load(OneRoom())) << Wad_LoadError();
    CRoom* run = new CRoom;
    // Room_FreeAll below frees the resource, yet the copy must still read its stored records
    // afterwards.
    run->CopyFrom(Room_Get(0), true, false);
    Room_FreeAll();
    // All three records are kept, including the objectless one that made no instance.
    EXPECT_EQ(run->StoredInstanceCount(), 3);
    EXPECT_EQ(RoomRecord_ReadInstance(run->StoredInstance(2)).id, 100009);
    delete run;
}

class TileTest : public RoomFixture {
protected:
    // Adds a tile with the given box, depth and scale and returns its index from AddTile; the id
    // comes from the tile counter.
    int32_t Add(float depth, float x, float y, int32_t w, int32_t h, float xscale = 1.0f)
    {
        RoomTile t;
        t.depth = depth;
        t.x = x;
        t.y = y;
        t.width = w;
        t.height = h;
        t.xscale = xscale;
        return room.AddTile(t);
    }
    std::vector<int32_t> Ids() const
    {
        std::vector<int32_t> ids;
        for (int32_t i = 0; i < room.tileCount; ++i)
            ids.push_back(room.tiles[i].id);
        return ids;
    }
    CRoom room;
};

TEST_F(TileTest, AddedTilesTakeIdsFromTheCounterAndAreFoundById)
{
    // With the counter at 500 the twelve tiles get ids 501 to 512, so id 505 sits at index 4.
    Room_SetLastTileId(500);
    for (int i = 0; i < 12; ++i)  // past the first growth step
        Add(0, float(i), 0, 1, 1);
    EXPECT_EQ(room.tileCount, 12);
    EXPECT_EQ(room.tiles[11].id, 512);
    EXPECT_EQ(room.FindTile(505), 4);
    EXPECT_EQ(room.FindTile(505), 4);  // from the cache
    // Removing index 0 moves every later tile down one, so an index for 505 kept from before would
    // now be wrong.
    room.DeleteTileAt(0);
    EXPECT_EQ(room.FindTile(505), 3);  // the cache no longer holds it
    EXPECT_EQ(room.FindTile(999), -1);
    // An index past the end is ignored and the count stays 11.
    room.DeleteTileAt(99);
    EXPECT_EQ(room.tileCount, 11);
}

TEST_F(TileTest, PointQueriesUseHalfOpenRectanglesAndTheNearestCentre)
{
    Room_SetLastTileId(0);
    Add(10, 0, 0, 10, 10);         // id 1, centre (5, 5)
    Add(10, 4, 4, 10, 10);         // id 2, centre (9, 9)
    Add(20, 0, 0, 100, 100);       // id 3, another depth
    Add(10, 40, 0, 10, 10, -1.0f); // id 4: spans x 30..40
    struct Case {
        float x, y;
        int32_t id;
    };
    // (8, 8) lies in tiles 1 and 2, with squared distances 18 and 2 to their centres, so tile 2
    // wins; (10, 5) lies only in tile 2 because right edges are excluded; tile 3 never matches
    // because the queries ask for depth 10.
    const Case cases[] = {
        {1, 1, 1}, {8, 8, 2}, {10, 5, 2}, {14, 14, -1}, {0, 0, 1}, {30, 5, 4}, {40, 5, -1}, {-1, 0, -1},
    };
    for (const Case& c : cases) {
        int32_t at = room.FindTileAt(10, c.x, c.y);
        EXPECT_EQ(at < 0 ? -1 : room.tiles[at].id, c.id) << c.x << "," << c.y;
    }
    // Deleting at a point removes every tile that contains it, not only the nearest one.
    room.DeleteTilesAt(10, 6, 6);  // inside tiles 1 and 2
    EXPECT_EQ(Ids(), (std::vector<int32_t>{3, 4}));
}

TEST_F(TileTest, LayerOperationsActOnExactDepthsAndSortKeepsEqualDepthsInOrder)
{
    Room_SetLastTileId(0);
    // Ids 1 to 5 get depths 5, 20, 5, 30 and 20 in that order.
    for (float depth : {5.0f, 20.0f, 5.0f, 30.0f, 20.0f})
        Add(depth, 0, 0, 1, 1);
    // Larger depths come first: 30 (id 4), then 20 (ids 2, 5), then 5 (ids 1, 3), each pair kept
    // in adding order.
    room.SortTiles();
    EXPECT_EQ(Ids(), (std::vector<int32_t>{4, 2, 5, 1, 3}));
    // Only exact depth matches are touched: the hide reaches indices 1 and 2, and the shift
    // reaches indices 3 and 4.
    room.HideTileLayer(20);
    room.ShiftTileLayer(5, 2, -3);
    EXPECT_FALSE(room.tiles[1].visible);
    EXPECT_TRUE(room.tiles[0].visible);
    EXPECT_EQ(room.tiles[3].x, 2.0f);
    EXPECT_EQ(room.tiles[4].y, -3.0f);
    // Moving the depth-5 tiles to 20 puts four tiles at depth 20, so deleting that layer leaves
    // only the depth-30 tile.
    room.SetTileDepth(5, 20);
    room.DeleteTileLayer(20);
    EXPECT_EQ(Ids(), (std::vector<int32_t>{4}));
    room.DeleteTileAt(0);
    EXPECT_EQ(room.tiles, nullptr);  // freed once empty
}

TEST_F(RoomFixture, DestroyedInstancesAreRemovedWithOneTreeRebuildAboveTheThreshold)
{
    Collision_SetOptions(true, false);
    // 250 and 251 sit on either side of the count above which removal rebuilds the collision tree.
    for (int32_t count : {250, 251}) {
        CRoom room;
        Room_SetCurrent(&room);
        Collision_ResetTree();
        Instance_TakeDestroyedCount();
        for (int32_t i = 0; i < 300; ++i) {
            // Each pass makes 300 instances and destroys the first `count` of them, leaving 50 or
            // 49 active.
            CInstance* instance = room.CreateInstance(0, 0, -1);
            if (i < count)
                Command_InstanceDestroy(instance);
        }
        // The tree is compared by address, so a rebuild shows up as a new pointer.
        const RTree* before = Collision_Tree();
        room.RemoveDestroyedInstances();
        EXPECT_EQ(room.active.count, 300 - count);
        // Above 250 the tree is dropped and built once; otherwise it is kept.
        EXPECT_EQ(Collision_Tree() != before, count > 250) << count;
        // The removal pass also empties the destroyed list.
        EXPECT_EQ(Instance_Destroyed.count, 0);
        Room_SetCurrent(nullptr);
    }
    Collision_SetOptions(false, false);
}

TEST_F(RoomFixture, OnlyTheCurrentRoomEmptiesTheTreeAndAssignedRoomsStayOutOfIt)
{
    // Solid objects, so that their instances enter the tree.
    datafile::DataFileDesc desc = OneRoom();
    // Five solid objects, so the instances of objects 4 and 0 from OneRoom have sprite 0 and a box
    // to put in the tree.
    for (int i = 0; i < 5; ++i)
        desc.objects.push_back(datafile::ObjectDesc{.name = "o" + std::to_string(i), .sprite = 0, .solid = 1});
    desc.sprites = {datafile::SpriteDesc{.name = "spr_box", .bboxMode = 1, .collisionKind = 0}};
    ASSERT_TRUE(Load(desc)) << Wad_LoadError();
    // The load sets the options to the game's defaults; the tree goes on after it.
    Collision_SetOptions(true, false);
    CRoom current;
    Room_SetCurrent(&current);
    Collision_ResetTree();
    const RTree* tree = Collision_Tree();
    // The new room takes index 1, after the single loaded room.
    EXPECT_EQ(Room_Add(), 1);  // a new room resets itself, not the tree
    EXPECT_EQ(Collision_Tree(), tree);

    // A start copy enters the tree; a room assigned in the table does not.
    CRoom started;
    started.CopyFrom(Room_Get(0), true, true);
    ASSERT_NE(started.active.first, nullptr);
    EXPECT_NE(started.active.first->flags & INSTANCE_IN_TREE, 0u);
    // Unlike the start copy above, instances made for a room assigned in the table carry no tree
    // flag.
    ASSERT_TRUE(Room_Assign(0, 0));
    ASSERT_NE(Room_Get(0)->active.first, nullptr);
    for (CInstance* i = Room_Get(0)->active.first; i != nullptr; i = i->next)
        EXPECT_EQ(i->flags & INSTANCE_IN_TREE, 0u) << i->id;

    // Only resetting the current room replaces the tree.
    current.Reset();
    EXPECT_NE(Collision_Tree(), tree);
    // Frees the rooms and objects, restores the sprite table and turns the tree off, so later
    // tests start without them.
    started.Free();
    Room_FreeAll();
    Object_FreeAll();
    Sprite_Init();
    Collision_SetOptions(false, false);
}

TEST_F(RoomFixture, DeletingAnInstanceLeavesAnotherWithTheSameIdFindable)
{
    CRoom room;
    CInstance* first = room.CreateInstance(0, 0, -1);
    // Made directly with the first instance's id, so that the id map holds a duplicate key.
    CInstance* second = new CInstance(0, 0, first->id, -1, false);
    room.AddInstance(second);  // the id map now holds two entries under one id
    const int32_t id = first->id;
    // Deleting one of the two removes only its own entry from the map.
    room.DeleteInstance(second);
    EXPECT_EQ(Instance_FindById(id), first);
    room.DeleteInstance(first);
    EXPECT_EQ(Instance_FindById(id), nullptr);
    EXPECT_EQ(room.active.count, 0);
}

TEST_F(RoomFixture, ActivationMovesInstancesBetweenTheLists)
{
    CRoom room;
    // Depths 5, 1 and 3.
    CInstance* a = room.CreateInstanceAtDepth(0, 0, 5, -1);
    CInstance* b = room.CreateInstanceAtDepth(0, 0, 1, -1);
    CInstance* c = room.CreateInstanceAtDepth(0, 0, 3, -1);
    // Setting the flag alone moves nothing; ApplyActivation does the move.
    a->flags |= INSTANCE_DEACTIVATED;
    b->flags |= INSTANCE_DEACTIVATED;
    room.ApplyActivation();
    EXPECT_EQ(room.active.count, 1);
    EXPECT_EQ(room.inactive.first, b);  // in list order, not by depth
    EXPECT_EQ(room.inactive.last, a);
    // Clearing the flag and applying again puts a back at the end of the active list, after c.
    a->flags &= ~INSTANCE_DEACTIVATED;
    room.ApplyActivation();
    EXPECT_EQ(room.active.first, c);
    EXPECT_EQ(room.active.last, a);
    EXPECT_EQ(room.inactive.count, 1);
    int32_t gone = b->id;
    // Deleting an inactive instance takes it out of the inactive list and the id lookup.
    room.DeleteInstance(b);
    EXPECT_EQ(room.inactive.count, 0);
    EXPECT_EQ(Instance_FindById(gone), nullptr);
    EXPECT_EQ(Instance_FindById(a->id), a);
}

TEST_F(RoomFixture, SavedStateRoundTripsAndTruncatesViews)
{
    CRoom room;
    room.SetName("saved");
    room.caption = VM_CopyString("Cap");
    room.width = 333;
    room.colour = 0xFEDCBA;
    room.backgrounds[3].x = 1.5f;
    room.backgrounds[3].tileV = false;
    room.enableViews = true;
    room.views[2].viewW = 640.5f;
    room.views[2].cameraId = 4;
    RoomTile tile;
    tile.id = 77;
    tile.depth = 12.0f;
    tile.visible = false;
    // AddTile gives the tile an id from the counter, so the stored copy is set back to 77.
    int32_t at = room.AddTile(tile);
    room.tiles[at].id = 77;
    room.CreateInstanceAtDepth(4, 5, 0, -1);
    TestBuffer buffer;
    ASSERT_TRUE(room.Serialise(&buffer));

    CRoom back;
    ASSERT_TRUE(back.Deserialise(&buffer, false));
    // Reading consumes exactly the bytes that were written.
    EXPECT_EQ(buffer.BytesLeft(), 0);
    EXPECT_STREQ(back.caption, "Cap");
    EXPECT_EQ(back.width, 333);
    EXPECT_EQ(back.colour, 0xFEDCBA);
    EXPECT_EQ(back.backgrounds[3].x, 1.5f);
    EXPECT_FALSE(back.backgrounds[3].tileV);
    EXPECT_TRUE(back.enableViews);
    // 640.5 comes back as 640, so view sizes are saved as whole numbers.
    EXPECT_EQ(back.views[2].viewW, 640.0f);
    EXPECT_EQ(back.views[2].cameraId, 4);
    ASSERT_EQ(back.tileCount, 1);
    EXPECT_EQ(back.tiles[0].id, 77);
    EXPECT_FALSE(back.tiles[0].visible);
    ASSERT_EQ(back.active.count, 1);
    EXPECT_EQ(back.active.first->x, 4.0f);
}

TEST_F(RoomFixture, ShortSavedStatesAreRefusedAndLeaveTheRoomAsItWas)
{
    CRoom room;
    room.caption = VM_CopyString("whole");
    room.CreateInstance(1, 2, -1);
    TestBuffer full;
    ASSERT_TRUE(room.Serialise(&full));
    // The same room without its instance: its state ends with the tile,
    // layer, active and inactive counts.
    CRoom empty;
    empty.caption = VM_CopyString("whole");
    TestBuffer head;
    ASSERT_TRUE(empty.Serialise(&head));
    // The empty room's state ends with four 4-byte counts, so settingsEnd is the offset of the
    // tile count, where the settings end in both states.
    const size_t settingsEnd = head.bytes.size() - 16;
    // Cuts fall at the start, inside the first item, within the settings, one byte before the
    // counts and one byte short of the whole state.
    for (size_t cut : {size_t(0), size_t(3), size_t(40), settingsEnd - 1, full.bytes.size() - 1}) {
        TestBuffer part;
        part.bytes.assign(full.bytes.begin(), full.bytes.begin() + long(cut));
        CRoom target;
        target.width = 999;
        EXPECT_FALSE(target.Deserialise(&part, false)) << cut;
        // Before settingsEnd the read must fail without touching the target; later cuts may
        // already have applied the settings, so width is not checked there.
        if (cut < settingsEnd) {
            EXPECT_EQ(target.width, 999) << cut;
        }
    }
    // A tile count far beyond what the state holds.
    TestBuffer bad = full;
    // Overwrites the little-endian tile count.
    PutU32(bad.bytes, settingsEnd, 0x7FFFFFFF);
    CRoom probe;
    EXPECT_FALSE(probe.Deserialise(&bad, false));
    // The refusal comes before any tile is stored.
    EXPECT_EQ(probe.tileCount, 0);
}

TEST_F(RoomFixture, RoomsWithPhysicsRefuseToBeSaved)
{
    CRoom room;
    room.physics = true;
    // With dialogs off, the fatal report only sets Error_FatalShown.
    Error_DialogsAllowed = false;
    TestBuffer buffer;
    EXPECT_FALSE(room.Serialise(&buffer));
    // Nothing is written before the refusal.
    EXPECT_TRUE(buffer.bytes.empty());
    EXPECT_TRUE(Error_FatalShown);
    // The fatal report also asked the run to end; later tests run events.
    Error_FatalShown = false;
    Error_Occurred = false;
    Error_DialogsAllowed = true;
    Run_RoomChangeCode = ROOM_CHANGE_NONE;
}

}  // namespace
