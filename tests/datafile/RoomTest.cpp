// Rooms: the record and its lists, by the offsets the runner reads.
#include <gtest/gtest.h>

#include "datafile/ImageView.h"
#include "tools/datafile/DataFileDesc.h"
#include "tools/datafile/DataFileWriter.h"

using datafile::DataFile_Build;
using datafile::DataFileDesc;
using datafile::RoomDesc;
using datafile_test::ImageView;

namespace {

// Builds a room with values set in its fixed fields, physics, backgrounds, views, instances and
// tiles, writes it with DataFile_Build and reads each back by offset from the ROOM chunk. The
// fixed record holds one offset per list, and each list is a count followed by one offset per
// entry. A second test shows that a version-1 record writes 0 for the layer list but still writes
// its other lists, even when they are empty.
RoomDesc FullRoom()
{
    RoomDesc r;
    r.name = "rm_level";
    r.caption = "Level";
    r.width = 2048;
    r.height = 600;
    r.speed = 30;
    r.persistent = 1;
    r.colour = 0x102030;
    r.showColour = 0;
    r.creationCode = 5;
    r.viewsEnabled = 1;
    r.viewsClearScreen = 0;
    r.noClearDisplay = 1;
    r.physics.enabled = 1;
    r.physics.gravityX = 0.0f;
    r.physics.gravityY = 9.8f;
    r.physics.pixelsToMetres = 0.05f;
    datafile::RoomBackgroundDesc b;
    b.visible = 1;
    b.background = 3;
    b.x = -4;
    b.speedY = 2;
    b.stretch = 1;
    r.backgrounds = {b};
    datafile::RoomViewDesc v;
    v.enabled = 1;
    v.viewW = 640;
    v.portH = 480;
    v.follow = 2;
    // The second view is left at its defaults, so the spacing between the two view entries can be
    // measured.
    r.views = {v, datafile::RoomViewDesc{}};
    datafile::RoomInstanceDesc i;
    i.x = 10;
    i.y = -20;
    i.object = 2;
    i.id = 100007;
    i.creationCode = 6;
    i.scaleX = 2.0f;
    i.imageIndex = 3;
    // The high byte 0x80 is the alpha above the colour.
    i.colour = 0x80FF0000;
    i.rotation = 90.0f;
    r.instances = {i};
    datafile::RoomTileDesc t;
    t.x = 32;
    t.background = 1;
    t.width = 16;
    t.depth = 1000;
    t.id = 10000001;
    t.scaleY = -1.0f;
    r.tiles = {t};
    return r;
}

}  // namespace

// Slot 0 is empty, so the room record is reached through the offset at +8.
TEST(DataFileRooms, RecordFieldsAndLists)
{
    DataFileDesc desc;
    desc.rooms = {std::nullopt, FullRoom()};
    const auto bytes = DataFile_Build(desc);
    ImageView image(bytes);
    const size_t room = image.Payload("ROOM");
    ASSERT_EQ(image.U32(room), 2u);
    // An empty room slot is written as offset 0.
    EXPECT_EQ(image.U32(room + 4), 0u);
    const size_t r = image.U32(room + 8);

    EXPECT_EQ(image.Text(image.U32(r + 0)), "rm_level");
    EXPECT_EQ(image.Text(image.U32(r + 4)), "Level");
    // Each pair is an offset into the record and the word expected there: width, height, speed,
    // persistent, colour, show colour, creation code and physics enabled.
    const uint32_t words[][2] = {{8, 2048}, {12, 600}, {16, 30}, {20, 1}, {24, 0x102030}, {28, 0},
                                 {32, 5}, {56, 1}};
    for (const auto& w : words)
        EXPECT_EQ(image.U32(r + w[0]), w[1]) << "+" << w[0];
    // The flags are a 16-bit field: 1 for views enabled and 4 for no display clear; clearing views
    // is off, so nothing else is set.
    EXPECT_EQ(image.U16(r + 36), 1 | 4) << "views enabled, do not clear the display";
    // Record version 2 is written without being set in FullRoom.
    EXPECT_EQ(image.U16(r + 38), 2) << "record version";
    EXPECT_FLOAT_EQ(image.F32(r + 80), 9.8f);
    EXPECT_FLOAT_EQ(image.F32(r + 84), 0.05f);

    const size_t backgrounds = image.U32(r + 40);
    ASSERT_EQ(image.U32(backgrounds), 1u);
    const size_t b = image.U32(backgrounds + 4);
    EXPECT_EQ(image.U32(b + 0), 1u);
    EXPECT_EQ(image.S32(b + 8), 3);
    EXPECT_EQ(image.S32(b + 12), -4);
    EXPECT_EQ(image.S32(b + 32), 2);
    EXPECT_EQ(image.U32(b + 36), 1u);

    const size_t views = image.U32(r + 44);
    ASSERT_EQ(image.U32(views), 2u);
    const size_t v = image.U32(views + 4);
    EXPECT_EQ(image.U32(v + 0), 1u);
    EXPECT_EQ(image.S32(v + 12), 640);
    EXPECT_EQ(image.S32(v + 32), 480);
    EXPECT_EQ(image.S32(v + 52), 2) << "object to follow";
    // The two view entries lie next to each other, so their offsets are one entry, 56 bytes,
    // apart.
    EXPECT_EQ(image.U32(views + 8) - v, 56u) << "a view entry is 14 words";

    const size_t instances = image.U32(r + 48);
    ASSERT_EQ(image.U32(instances), 1u);
    const size_t i = image.U32(instances + 4);
    EXPECT_EQ(image.S32(i + 0), 10);
    EXPECT_EQ(image.S32(i + 4), -20);
    EXPECT_EQ(image.S32(i + 8), 2);
    EXPECT_EQ(image.S32(i + 12), 100007);
    EXPECT_EQ(image.S32(i + 16), 6);
    EXPECT_EQ(image.F32(i + 20), 2.0f);
    // scaleY was not set, so it is written as 1.0.
    EXPECT_EQ(image.F32(i + 24), 1.0f);
    EXPECT_EQ(image.S32(i + 32), 3);
    EXPECT_EQ(image.U32(i + 36), 0x80FF0000u);
    EXPECT_EQ(image.F32(i + 40), 90.0f);
    // The pre-create code was not set, so it is written as -1.
    EXPECT_EQ(image.S32(i + 44), -1) << "no pre-create code";

    const size_t tiles = image.U32(r + 52);
    ASSERT_EQ(image.U32(tiles), 1u);
    const size_t t = image.U32(tiles + 4);
    EXPECT_EQ(image.S32(t + 0), 32);
    EXPECT_EQ(image.S32(t + 8), 1);
    EXPECT_EQ(image.S32(t + 20), 16);
    EXPECT_EQ(image.S32(t + 28), 1000);
    EXPECT_EQ(image.S32(t + 32), 10000001);
    EXPECT_EQ(image.F32(t + 40), -1.0f);
    // A tile with no colour is written as 0xFFFFFFFF.
    EXPECT_EQ(image.U32(t + 44), 0xFFFFFFFFu);

    // A version-2 room always has a layer list offset; with no layers it points to a 0 count
    // instead of being 0.
    const size_t layers = image.U32(r + 88);
    ASSERT_NE(layers, 0u);
    EXPECT_EQ(image.U32(layers), 0u) << "an empty layer list";
}

// A version-1 room writes 0 for its layer list offset but still writes its other lists, even when
// they are empty.
TEST(DataFileRooms, RecordBeforeVersion2HasNoLayerList)
{
    DataFileDesc desc;
    RoomDesc r;
    r.name = "rm_old";
    r.recordVersion = 1;
    desc.rooms = {r};
    const auto bytes = DataFile_Build(desc);
    ImageView image(bytes);
    const size_t rec = image.U32(image.Payload("ROOM") + 4);
    EXPECT_EQ(image.U16(rec + 38), 1);
    // 0 here means no layer list, unlike version 2, which points to an empty one.
    EXPECT_EQ(image.U32(rec + 88), 0u);
    // The instance list is still written: its offset points to a 0 count.
    EXPECT_EQ(image.U32(image.U32(rec + 48)), 0u) << "an empty instance list";
}
