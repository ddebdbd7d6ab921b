// The room reader over files made by the writer and over a room chunk laid
// out by hand: every field of the record and its lists, the code ids made
// into code-table entries, the layer list only for record version 2, and
// damaged chunks refused with a message.
#include <gmock/gmock.h>

#include <cmath>

#include "runner/core/Constants.h"
#include "runner/functions/AssetLookup.h"
#include "runner/physics/PhysicsWorldClass.h"
#include "runner/room/Layer.h"
#include "tests/room/RoomTestSupport.h"

using namespace room_test;
using ::testing::HasSubstr;

namespace {

// Fills every record field and list with distinct values so that each reader test can tell the
// fields apart; the second instance leaves its code ids unset, and the views and backgrounds cover
// fewer slots than the room holds.
datafile::RoomDesc FullRoom()
{
    datafile::RoomDesc r;
    r.name = "r_hall";
    r.caption = "The Hall";
    r.width = 800;
    r.height = 600;
    r.speed = 45;
    r.persistent = 1;
    r.colour = 0x123456;
    r.showColour = 0;
    r.creationCode = 1;
    r.viewsEnabled = 1;
    r.viewsClearScreen = 0;
    r.noClearDisplay = 1;
    r.backgrounds = {{.visible = 1, .foreground = 1, .background = 4, .x = -3, .y = 7, .tileH = 0, .tileV = 1,
                      .speedX = 2, .speedY = -5, .stretch = 0},
                     {.visible = 0, .background = 9}};
    r.views = {{.enabled = 1, .viewX = 10, .viewY = 20, .viewW = 320, .viewH = 240, .portX = 1, .portY = 2,
                .portW = 640, .portH = 480, .borderX = 5, .borderY = 6, .speedX = 7, .speedY = 8, .follow = 3}};
    r.instances = {{.x = 16, .y = 32, .object = 2, .id = 100001, .creationCode = 0, .scaleX = 2.0f, .scaleY = -1.0f,
                    .imageSpeed = 0.5f, .imageIndex = 3, .colour = 0x80FF0000, .rotation = 90.0f, .preCreateCode = 2},
                   {.x = 1, .y = 2, .object = -1, .id = 100002}};
    r.tiles = {{.x = 4, .y = 8, .background = 1, .left = 16, .top = 32, .width = 16, .height = 8, .depth = 1000,
                .id = 10000001, .scaleX = 1.5f, .scaleY = 2.0f, .colour = 0x40ABCDEF}};
    r.physics = {.enabled = 1, .gravityX = -2.5f, .gravityY = 9.8f, .pixelsToMetres = 0.25f};
    return r;
}

datafile::DataFileDesc GameWithRooms()
{
    datafile::DataFileDesc desc;
    desc.code = {{.name = "k0"}, {.name = "k1"}, {.name = "k2"}};
    datafile::RoomDesc old;
    old.name = "r_old";
    old.recordVersion = 1;
    // The empty middle slot makes room 1 a hole in the table, and the version 1 room at index 2
    // serves as the record without a layer list; the three code entries make code ids 0 to 2
    // valid.
    desc.rooms = {FullRoom(), std::nullopt, old};
    // Room_First and Room_Last follow this order rather than the table, so they give 2 and 0.
    desc.header.roomOrder = {2, 0};
    desc.header.lastInstanceId = 100500;
    desc.header.lastTileId = 10000700;
    return desc;
}

TEST_F(RoomFixture, RecordFieldsBecomeTheRoom)
{
    ASSERT_TRUE(Load(GameWithRooms())) << Wad_LoadError();
    CRoom* room = Room_Get(0);
    ASSERT_NE(room, nullptr);
    EXPECT_STREQ(room->name, "r_hall");
    EXPECT_STREQ(room->caption, "The Hall");
    EXPECT_EQ(room->width, 800);
    EXPECT_EQ(room->height, 600);
    EXPECT_EQ(room->speed, 45);
    EXPECT_TRUE(room->persistent);
    EXPECT_EQ(room->colour, 0x123456);
    EXPECT_FALSE(room->showColour);
    EXPECT_TRUE(room->enableViews);
    EXPECT_FALSE(room->viewsClearScreen);
    EXPECT_FALSE(room->clearDisplay);
    ASSERT_NE(room->creationCode, nullptr);
    EXPECT_EQ(room->creationCode->codeIndex, 1);
    EXPECT_STREQ(room->creationCodeText, "");
    EXPECT_TRUE(room->physics);
    // -2.5 becomes -2 and 9.8 becomes 9, so the reader cuts toward zero rather than rounding or
    // taking the floor.
    EXPECT_EQ(room->gravityX, -2);  // truncated toward zero
    EXPECT_EQ(room->gravityY, 9);
    EXPECT_FLOAT_EQ(room->pixelsToMetres, 0.25f);
    EXPECT_EQ(Room_LastInstanceId(), 100500);
    EXPECT_EQ(Room_LastTileId(), 10000700);
}

TEST_F(RoomFixture, ShortListsChangeOnlyTheirSlots)
{
    ASSERT_TRUE(Load(GameWithRooms())) << Wad_LoadError();
    CRoom* room = Room_Get(0);
    ASSERT_NE(room, nullptr);
    const RoomBackground& b = room->backgrounds[0];
    EXPECT_TRUE(b.visible);
    EXPECT_TRUE(b.foreground);
    EXPECT_EQ(b.index, 4);
    EXPECT_EQ(b.x, -3.0f);
    EXPECT_EQ(b.y, 7.0f);
    EXPECT_FALSE(b.tileH);
    EXPECT_TRUE(b.tileV);
    EXPECT_EQ(b.hspeed, 2.0f);
    EXPECT_EQ(b.vspeed, -5.0f);
    // FullRoom sets no blend, so the loaded background has the reader's value.
    EXPECT_EQ(b.blend, 0xFFFFFF);
    EXPECT_EQ(room->backgrounds[1].index, 9);
    // Slots past the two given entries keep the room's defaults, such as index -1 and horizontal
    // tiling on.
    for (int i = 2; i < ROOM_BACKGROUND_COUNT; ++i) {
        EXPECT_EQ(room->backgrounds[i].index, -1) << i;
        EXPECT_TRUE(room->backgrounds[i].tileH) << i;
    }
    const RoomView& v = room->views[0];
    EXPECT_TRUE(v.enabled);
    EXPECT_EQ(v.viewX, 10.0f);
    EXPECT_EQ(v.viewW, 320.0f);
    EXPECT_EQ(v.portY, 2);
    EXPECT_EQ(v.portH, 480);
    EXPECT_EQ(v.borderX, 5);
    EXPECT_EQ(v.speedY, 8);
    EXPECT_EQ(v.followObject, 3);
    // Views past the first keep their defaults, including no camera (-1).
    for (int i = 1; i < ROOM_VIEW_COUNT; ++i) {
        EXPECT_FALSE(room->views[i].enabled) << i;
        EXPECT_EQ(room->views[i].viewW, 640.0f) << i;
        EXPECT_EQ(room->views[i].borderX, 32) << i;
        EXPECT_EQ(room->views[i].cameraId, -1) << i;
    }
}

TEST_F(RoomFixture, StoredInstancesKeepTheirPlaceAndGetCodeTableEntries)
{
    ASSERT_TRUE(Load(GameWithRooms())) << Wad_LoadError();
    CRoom* room = Room_Get(0);
    ASSERT_NE(room, nullptr);
    // An instance with object -1 is still stored, so the indexes of later entries do not move.
    ASSERT_EQ(room->StoredInstanceCount(), 2);  // the one without an object keeps its place
    RoomInstanceEntry e = RoomRecord_ReadInstance(room->StoredInstance(0));
    EXPECT_EQ(e.objectIndex, 2);
    // The record holds code ids, which the reader turns into code-table indexes; Code_GetByIndex
    // then finds the entries with codeIndex 0 and 2.
    CCode* creation = Code_GetByIndex(e.creationCode);
    CCode* preCreate = Code_GetByIndex(e.preCreateCode);
    ASSERT_NE(creation, nullptr);
    ASSERT_NE(preCreate, nullptr);
    EXPECT_EQ(creation->codeIndex, 0);
    EXPECT_EQ(preCreate->codeIndex, 2);
    RoomInstanceEntry second = RoomRecord_ReadInstance(room->StoredInstance(1));
    EXPECT_EQ(second.objectIndex, -1);
    EXPECT_EQ(Code_GetByIndex(second.creationCode), nullptr);  // id -1: an empty entry
    ASSERT_EQ(room->StoredTileCount(), 1);
    EXPECT_EQ(RoomRecord_ReadTile(room->StoredTile(0)).id, 10000001);
}

TEST_F(RoomFixture, TableNamesAndEmptySlots)
{
    ASSERT_TRUE(Load(GameWithRooms())) << Wad_LoadError();
    EXPECT_EQ(Room_Count(), 3);
    EXPECT_EQ(Room_CountLive(), 2);
    EXPECT_TRUE(Room_Exists(0));
    EXPECT_FALSE(Room_Exists(1));
    EXPECT_FALSE(Room_Exists(3));
    EXPECT_FALSE(Room_Exists(-1));
    EXPECT_STREQ(Room_GetName(2), "r_old");
    // Both the empty slot 1 and the index 7, which is past the table, give the same placeholder
    // name.
    EXPECT_STREQ(Room_GetName(1), "<undefined>");
    EXPECT_STREQ(Room_GetName(7), "<undefined>");
    EXPECT_EQ(Room_FindByName("r_old"), 2);
    // The name lookup is case-sensitive.
    EXPECT_EQ(Room_FindByName("R_OLD"), -1);
    RValue index;
    ASSERT_TRUE(Asset_GetIndex("r_old", &index));  // asset_get_index finds rooms
    EXPECT_EQ(Value_ToReal(&index), 2.0);
    EXPECT_EQ(Room_First(), 2);
    EXPECT_EQ(Room_Last(), 0);
}

TEST_F(RoomFixture, LayersAreReadOnlyFromRecordVersionTwo)
{
    datafile::DataFileDesc desc = GameWithRooms();
    desc.rooms[0]->layers = {{.name = "Instances", .id = 5, .depth = 100}};
    // The same layer list goes into both rooms, so any difference comes from the record version
    // alone: 2 for FullRoom and 1 for r_old.
    desc.rooms[2]->layers = desc.rooms[0]->layers;
    ASSERT_TRUE(Load(desc)) << Wad_LoadError();
    ASSERT_NE(Room_Get(0)->layers, nullptr);
    EXPECT_EQ(Room_Get(0)->layers->count, 1);
    EXPECT_EQ(Room_Get(2)->layers, nullptr);
}

TEST_F(RoomFixture, PhysicsRoomsKeepScaleAndWholeGravity)
{
    datafile::DataFileDesc desc = GameWithRooms();
    desc.header.gameSpeed = 50.0f;
    ASSERT_TRUE(Load(desc)) << Wad_LoadError();
    const CRoom* room = Room_Get(0);
    EXPECT_TRUE(room->physics);
    EXPECT_EQ(room->pixelsToMetres, 0.25f);
    EXPECT_EQ(room->gravityX, -2);
    EXPECT_EQ(room->gravityY, 9);
    // The world steps at the game speed with the room's whole gravity.
    ASSERT_NE(room->physicsWorld, nullptr);
    EXPECT_EQ(room->physicsWorld->scale, 0.25f);
    // The world's update speed comes from the header's game speed of 50, not from the room's speed
    // of 45.
    EXPECT_EQ(room->physicsWorld->updateSpeed, 50);
    EXPECT_EQ(room->physicsWorld->World()->GetGravity().x, -2.0f);
    EXPECT_EQ(room->physicsWorld->World()->GetGravity().y, 9.0f);

    // Gravity without a whole number of its own reads as 0.
    Clean();
    // 3e10 is outside the int32 range and NaN has no whole value, so both read as 0 rather than as
    // a wrapped or undefined number.
    desc.rooms[0]->physics.gravityX = 3e10f;
    desc.rooms[0]->physics.gravityY = std::nanf("");
    ASSERT_TRUE(Load(desc)) << Wad_LoadError();
    EXPECT_EQ(Room_Get(0)->gravityX, 0);
    EXPECT_EQ(Room_Get(0)->gravityY, 0);
}

TEST_F(RoomFixture, StretchedBackgroundsWithoutABackgroundKeepTheirScale)
{
    datafile::DataFileDesc desc;
    datafile::RoomDesc r;
    r.width = 800;
    r.height = 600;
    // Four stretch cases: a real index, an index of size 0, an index past the table, and stretch
    // off.
    r.backgrounds = {{.background = 1, .stretch = 1},
                     {.background = 0, .stretch = 1},   // a size of 0 keeps the scale
                     {.background = 7, .stretch = 1},   // no such background
                     {.background = 1, .stretch = 0}};
    desc.rooms = {r};
    ASSERT_TRUE(Load(desc)) << Wad_LoadError();
    // The background table is empty in this build: no index has a size to
    // stretch from.
    const RoomBackground* b = Room_Get(0)->backgrounds;
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(b[i].xscale, 1.0f) << i;
        EXPECT_EQ(b[i].yscale, 1.0f) << i;
    }
}

// The ROOM chunk of the writer's file with one byte pattern changed.
struct RoomDamage {
    const char* what;
    // Changes the file in place. It gets the ROOM payload offset and the file offset of the first
    // record, which is read from the payload's second word.
    void (*apply)(std::vector<uint8_t>& bytes, uint32_t roomPayload, uint32_t record);
    const char* message;
};

TEST_F(RoomFixture, DamagedRecordsAreRefusedWithAMessage)
{
    const RoomDamage cases[] = {
        {"room count past the chunk", [](auto& b, uint32_t p, uint32_t) { PutU32(b, p, 0x40000000); },
         "room offsets do not fit"},
        {"record outside the file", [](auto& b, uint32_t p, uint32_t) { PutU32(b, p + 4, 0xFFFFFF00); },
         "lies outside the file"},
        {"name outside the file", [](auto& b, uint32_t, uint32_t r) { PutU32(b, r + 0, 0x7FFFFFF0); },
         "name"},
        {"instance list count too large", [](auto& b, uint32_t, uint32_t r) { PutU32(b, U32(b, r + 48), 0x10000000); },
         "instance list"},
        {"tile entry outside the file",
         [](auto& b, uint32_t, uint32_t r) { PutU32(b, U32(b, r + 52) + 4, uint32_t(b.size()) - 20); },
         "tile entry 0"},
        {"view list outside the file", [](auto& b, uint32_t, uint32_t r) { PutU32(b, r + 44, 0xFFFFFFF0); },
         "view list"},
        {"creation code id beyond the code", [](auto& b, uint32_t, uint32_t r) { PutU32(b, r + 32, 3); },
         "code id 3"},
        {"instance code id beyond the code",
         [](auto& b, uint32_t, uint32_t r) { PutU32(b, U32(b, U32(b, r + 48) + 4) + 16, 77); }, "code id 77"},
    };
    const std::vector<uint8_t> good = datafile::DataFile_Build(GameWithRooms());
    const uint32_t payload = FindChunk(good, "ROOM");
    for (const RoomDamage& c : cases) {
        // Each case starts from a cleared state and an untouched copy, so one damaged load cannot
        // affect the next.
        Clean();
        std::vector<uint8_t> bytes = good;
        c.apply(bytes, payload, U32(bytes, payload + 4));
        EXPECT_FALSE(Load(bytes)) << c.what;
        EXPECT_THAT(Wad_LoadError(), HasSubstr(c.message)) << c.what;
        EXPECT_THAT(Wad_LoadError(), HasSubstr("ROOM")) << c.what;
    }
}

// A room chunk laid out by hand from the record's offset table, appended to
// a writer file that has no rooms: one room with one background, one view,
// one instance and one tile, record version 1.
std::vector<uint8_t> HandMadeRoomFile(uint32_t* record)
{
    datafile::DataFileDesc desc;
    desc.code = {{.name = "k0"}};
    std::vector<uint8_t> bytes = datafile::DataFile_Build(desc);
    // The new chunk's payload starts after its 4-byte tag and its 4-byte length. Offsets in the
    // chunk are file offsets, so at(word) turns a payload word index into payload + 4 * word.
    const uint32_t payload = uint32_t(bytes.size()) + 8;
    std::vector<uint32_t> w(64, 0);
    // For example, at(2) is payload + 8, the record's start.
    auto at = [&](uint32_t word) { return payload + 4 * word; };
    // Payload words: [0] count 1, [1] record offset; the record at word 2.
    w[0] = 1;
    w[1] = at(2);
    *record = at(2);
    uint32_t* r = &w[2];
    r[0] = at(60);          // name "hm"
    r[1] = 0;               // no caption
    r[2] = 300;             // width
    r[3] = 200;             // height
    r[4] = 0;               // speed 0: kept as 0 here, raised to 1 by the frame
    r[5] = 0;
    r[6] = 0xABCDEF;
    r[7] = 1;
    r[8] = 0;               // creation code 0
    // The low half sets views enabled and the high half sets the record version, so version 1
    // makes the reader ignore r[22].
    r[9] = 0x0001u | (1u << 16);  // views enabled; record version 1
    r[10] = at(26);         // backgrounds
    r[11] = at(28);         // views (list right after the background list)
    r[12] = at(30);         // instances
    r[13] = at(32);         // tiles
    r[14] = 0;              // no physics world
    // The gravity is stored as raw float bits. With r[14] at 0, the room still loads without
    // physics.
    float gravity = 9.8f;
    memcpy(&r[20], &gravity, 4);
    r[22] = 0x12345678;     // a layer list offset: ignored below version 2
    w[26] = 1;
    w[27] = at(34);         // one background entry at word 34 (10 words)
    w[28] = 1;
    w[29] = at(44);         // one view entry at word 44 (14 words)
    w[30] = 0;              // no instances
    w[31] = 0;
    w[32] = 0;              // no tiles
    w[33] = 0;
    // In FullRoom's background order: visible, foreground 0, index 5, x 11, y 12, horizontal
    // tiling on, vertical off, speeds 3 and 4, no stretch.
    const uint32_t background[10] = {1, 0, 5, 11, 12, 1, 0, 3, 4, 0};
    memcpy(&w[34], background, sizeof background);
    // Enabled, then the view rectangle 1 to 4, the port 5 to 8, borders 9 and 10, speeds 11 and
    // 12, and follow object -1.
    const int32_t view[14] = {1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, -1};
    memcpy(&w[44], view, sizeof view);
    memcpy(&w[60], "hm\0\0", 4);
    std::vector<uint8_t> chunk(w.size() * 4);
    memcpy(chunk.data(), w.data(), chunk.size());
    bytes.insert(bytes.end(), {'R', 'O', 'O', 'M'});
    // The chunk length is written as four little-endian bytes.
    for (int i = 0; i < 4; ++i)
        bytes.push_back(uint8_t(chunk.size() >> (8 * i)));
    bytes.insert(bytes.end(), chunk.begin(), chunk.end());
    // Byte 4 of the file holds the length of everything after the first 8 bytes, so it must grow
    // to cover the appended chunk or the new chunk would fall outside the file.
    PutU32(bytes, 4, uint32_t(bytes.size() - 8));
    return bytes;
}

TEST_F(RoomFixture, HandMadeRecordReadsAtTheDocumentedOffsets)
{
    // The writer's own ROOM chunk comes first with no rooms; the hand-made
    // one replaces the table.
    uint32_t record = 0;
    ASSERT_TRUE(Load(HandMadeRoomFile(&record))) << Wad_LoadError();
    CRoom* room = Room_Get(0);
    ASSERT_NE(room, nullptr);
    // The room points at its record inside the loaded image, at the same offset the chunk was laid
    // out with.
    EXPECT_EQ(room->StoredRecord(), Wad_Image + record);
    EXPECT_STREQ(room->name, "hm");
    EXPECT_EQ(room->caption, nullptr);
    EXPECT_EQ(room->width, 300);
    EXPECT_EQ(room->height, 200);
    // The reader stores a speed of 0 as it is.
    EXPECT_EQ(room->speed, 0);
    EXPECT_EQ(room->colour, 0xABCDEF);
    EXPECT_TRUE(room->enableViews);
    EXPECT_TRUE(room->clearDisplay);
    EXPECT_FALSE(room->physics);
    EXPECT_EQ(room->layers, nullptr);
    const RoomBackground& b = room->backgrounds[0];
    EXPECT_TRUE(b.visible);
    EXPECT_EQ(b.index, 5);
    EXPECT_EQ(b.x, 11.0f);
    EXPECT_EQ(b.y, 12.0f);
    EXPECT_TRUE(b.tileH);
    EXPECT_FALSE(b.tileV);
    EXPECT_EQ(b.hspeed, 3.0f);
    EXPECT_EQ(b.vspeed, 4.0f);
    const RoomView& v = room->views[0];
    EXPECT_EQ(v.viewX, 1.0f);
    EXPECT_EQ(v.viewY, 2.0f);
    EXPECT_EQ(v.viewW, 3.0f);
    EXPECT_EQ(v.viewH, 4.0f);
    EXPECT_EQ(v.portX, 5);
    EXPECT_EQ(v.portH, 8);
    EXPECT_EQ(v.borderX, 9);
    EXPECT_EQ(v.borderY, 10);
    EXPECT_EQ(v.speedX, 11);
    EXPECT_EQ(v.speedY, 12);
    EXPECT_EQ(v.followObject, -1);
    EXPECT_EQ(room->StoredInstanceCount(), 0);
    // An empty instance list leaves the record's list offset 0.
    EXPECT_EQ(U32(image_, record + 48), 0u);
}

}  // namespace
