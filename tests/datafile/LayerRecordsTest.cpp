// The layer records the writer puts into room records, read back from the
// bytes by offset (without the writer's code), and the "layers" part of a
// JSON description with its faults.
#include <gtest/gtest.h>

#include <string>

#include "tests/datafile/ImageView.h"
#include "tools/datafile/DataFileDesc.h"
#include "tools/datafile/DataFileWriter.h"
#include "tools/datafile/Description.h"

using datafile::DataFileDesc;
using datafile::Description_Parse;
using datafile_test::ImageView;

namespace {

// Builds a room with one layer of each kind, writes it with the library and reads the layer list
// back by raw offsets through ImageView, so a layout change in the writer shows up as a failed
// offset here. A second test shows when the room and asset lists are left out (offset 0), and a
// third feeds bad "layers" arrays to Description_Parse and checks that each error starts with the
// JSON path of the bad field. Layers without an "id" take one past the largest id given so far,
// which this description exercises with ids 7, missing, missing, 3, missing.
const char* const kRoomWithLayers = R"({
  "rooms": [{"name": "r", "layers": [
    {"name": "Back", "id": 7, "kind": "background", "depth": 100, "x": 1.5, "speed_y": -2, "visible": false,
     "background": {"sprite": 3, "tile_h": true, "stretch": 1, "colour": "0x123456", "alpha": 0.5,
                    "image_speed": 2, "speed_type": 1}},
    {"name": "Instances", "instances": [100001, 100002]},
    {"kind": "assets", "depth": -5,
     "tiles": [{"x": 1, "y": 2, "sprite": 4, "left": 8, "top": 16, "width": 32, "height": 24, "scale_x": 2}],
     "sprites": [{"name": "spr", "sprite": 5, "x": -3, "rotation": 90, "alpha": 0}]},
    {"name": "Map", "id": 3, "kind": "tilemap", "tilemap": {"tileset": 2, "width": 2, "height": 2, "cells": [9, "0x10000001"]}},
    {"kind": 9, "depth": 1}
  ]}]
})";

// Each layer is reached by following offsets: the ROOM chunk's first room, its layer list at +88,
// then one layer record per list slot.
TEST(LayerRecordWriter, EveryKindIsWrittenAsTheRunnerReadsIt)
{
    DataFileDesc desc;
    std::string error;
    // The description must parse first, because DataFile_Build only sees the parsed DataFileDesc.
    ASSERT_TRUE(Description_Parse(kRoomWithLayers, desc, error)) << error;
    const std::vector<uint8_t> bytes = datafile::DataFile_Build(desc);
    const ImageView image(bytes);
    // The ROOM payload starts with a room count, so +4 holds the offset of the first room record.
    const uint32_t room = image.U32(image.Payload("ROOM") + 4);
    // A record version of 2 is what gives the room a layer list at +88.
    EXPECT_EQ(image.U16(room + 38), 2);
    // The list is a count word followed by one offset word per layer, here 5.
    const uint32_t list = image.U32(room + 88);
    ASSERT_EQ(image.U32(list), 5u);
    // Layer i's record offset sits at list + 4 + 4*i, just past the count word.
    auto layer = [&](int i) { return image.U32(list + 4 + 4 * i); };

    // The background layer: name offset, id, kind (1 for "background"), depth, then x at +16 and
    // speed_y at +28, with its background block from +44 on.
    const uint32_t back = layer(0);
    EXPECT_EQ(image.Text(image.U32(back)), "Back");
    EXPECT_EQ(image.S32(back + 4), 7);
    EXPECT_EQ(image.U32(back + 8), 1u);
    EXPECT_EQ(image.S32(back + 12), 100);
    EXPECT_EQ(image.F32(back + 16), 1.5f);
    EXPECT_EQ(image.F32(back + 28), -2.0f);
    EXPECT_EQ(image.U32(back + 32), 0u);
    EXPECT_EQ(image.U32(back + 36), 1u);      // visible
    EXPECT_EQ(image.S32(back + 44), 3);       // sprite
    EXPECT_EQ(image.U32(back + 48), 1u);      // tiled horizontally
    EXPECT_EQ(image.U32(back + 52), 0u);
    EXPECT_EQ(image.U32(back + 56), 1u);      // stretch
    // The colour "0x123456" with alpha 0.5 is written with 0x80 in the top byte above the colour.
    EXPECT_EQ(image.U32(back + 60), 0x80123456u);
    EXPECT_EQ(image.F32(back + 68), 2.0f);
    EXPECT_EQ(image.S32(back + 72), 1);

    // A layer with "instances" and no "kind" gets kind 2; its instance count is at +36 and the
    // instance ids follow it from +40.
    const uint32_t instances = layer(1);
    // No id was given, so it takes one past the largest so far: 7 + 1 = 8.
    EXPECT_EQ(image.S32(instances + 4), 8);   // the next id after 7
    EXPECT_EQ(image.U32(instances + 8), 2u);  // the default kind
    EXPECT_EQ(image.U32(instances + 36), 2u);
    EXPECT_EQ(image.S32(instances + 40), 100001);
    EXPECT_EQ(image.S32(instances + 44), 100002);

    // The assets layer has no name, so its name offset is 0; its tile list and sprite list offsets
    // are at +36 and +40.
    const uint32_t assets = layer(2);
    EXPECT_EQ(image.U32(assets), 0u);  // no name
    // The id carries on from 8, so this layer gets 9.
    EXPECT_EQ(image.S32(assets + 4), 9);
    const uint32_t tiles = image.U32(assets + 36);
    const uint32_t sprites = image.U32(assets + 40);
    ASSERT_EQ(image.U32(tiles), 1u);
    const uint32_t tile = image.U32(tiles + 4);
    EXPECT_EQ(image.S32(tile + 8), 4);
    EXPECT_EQ(image.S32(tile + 12), 8);
    EXPECT_EQ(image.S32(tile + 24), 24);
    EXPECT_EQ(image.F32(tile + 36), 2.0f);
    // A tile with no colour is written as 0xFFFFFFFF.
    EXPECT_EQ(image.U32(tile + 44), 0xFFFFFFFFu);
    ASSERT_EQ(image.U32(sprites), 1u);
    const uint32_t sprite = image.U32(sprites + 4);
    EXPECT_EQ(image.Text(image.U32(sprite)), "spr");
    EXPECT_EQ(image.S32(sprite + 4), 5);
    EXPECT_EQ(image.S32(sprite + 8), -3);
    // Alpha 0 leaves the top byte clear above the white colour, giving 0x00FFFFFF.
    EXPECT_EQ(image.U32(sprite + 24), 0x00FFFFFFu);
    // The sprite gave no scale, so the scale at +28 holds the default of 1.0.
    EXPECT_EQ(image.F32(sprite + 28), 1.0f);
    EXPECT_EQ(image.F32(sprite + 40), 90.0f);

    // A tilemap layer keeps its given id 3; the tileset, width and height are at +36, +40 and +44,
    // and width x height cells follow from +48.
    const uint32_t map = layer(3);
    EXPECT_EQ(image.S32(map + 4), 3);
    EXPECT_EQ(image.S32(map + 36), 2);
    EXPECT_EQ(image.S32(map + 40), 2);
    EXPECT_EQ(image.S32(map + 44), 2);
    // The description gives 2 of the 2 x 2 cells, the second as a hex string; the other two are
    // written as 0.
    const uint32_t cells[] = {9, 0x10000001, 0, 0};  // missing cells are 0
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(image.U32(map + 48 + 4 * i), cells[i]) << i;

    // The id 3 on the map did not lower the counter, so this layer gets 9 + 1 = 10, and the
    // numeric kind 9 is written unchanged.
    const uint32_t unknown = layer(4);
    // The word at +32 is 1 here, where the "Back" layer, marked "visible": false, has 0.
    EXPECT_EQ(image.S32(unknown + 4), 10);
    EXPECT_EQ(image.U32(unknown + 8), 9u);
    EXPECT_EQ(image.U32(unknown + 32), 1u);
}

// Builds two rooms straight from RoomDesc without parsing: one with record version 1 and one
// holding only an empty assets layer (kind 3).
TEST(LayerRecordWriter, OlderRecordsAndEmptyAssetListsWriteNoLists)
{
    DataFileDesc desc;
    datafile::RoomDesc old;
    old.recordVersion = 1;
    // The layer is given even though version 1 has no layer list, to show the writer drops it.
    old.layers = {{.id = 1}};
    datafile::RoomDesc empty;
    empty.layers = {{.id = 1, .kind = 3}};
    desc.rooms = {old, empty};
    const std::vector<uint8_t> bytes = datafile::DataFile_Build(desc);
    const ImageView image(bytes);
    const size_t rooms = image.Payload("ROOM");
    // The version-1 room writes 0 in place of a layer list offset.
    EXPECT_EQ(image.U32(image.U32(rooms + 4) + 88), 0u);
    const uint32_t list = image.U32(image.U32(rooms + 8) + 88);
    const uint32_t assets = image.U32(list + 4);
    // An assets layer with no tiles or sprites writes 0 for both list offsets rather than offsets
    // to empty lists.
    EXPECT_EQ(image.U32(assets + 36), 0u);
    EXPECT_EQ(image.U32(assets + 40), 0u);
}

// Each case wraps a "layers" array in a one-room description and expects parsing to fail with an
// error that names the bad field's path.
TEST(LayerRecordWriter, FaultsInLayerDescriptionsNameTheirPath)
{
    struct Case {
        const char* layers;
        const char* error;
    };
    const Case cases[] = {
        {R"([{"kind": "parallax"}])", "rooms[0].layers[0].kind: unknown layer kind \"parallax\""},
        {R"([{"id": 4}, {"id": 4}])", "rooms[0].layers[1].id: layer id 4 is used twice"},
        {R"([{"kind": 4, "tilemap": {"width": 1, "height": 1, "cells": [1, 2]}}])",
         "rooms[0].layers[0].tilemap.cells[1]: more cells than width x height"},
        {R"([{"kind": 4, "tilemap": {"width": 1}}])", "rooms[0].layers[0].tilemap.height"},
        {R"([{"kind": 1, "background": {"alpha": 2}}])", "rooms[0].layers[0].background.alpha"},
        {R"([{"sprites": [{"scale": 2}]}])", "rooms[0].layers[0].sprites[0].scale"},
        {R"([{"instances": ["a"]}])", "rooms[0].layers[0].instances[0]"},
        {R"([null])", "rooms[0].layers[0]: expected a value"},
    };
    for (const Case& c : cases) {
        DataFileDesc desc;
        std::string error;
        // The room is always the first one, so every expected path starts with rooms[0].layers.
        const std::string json = std::string(R"({"rooms": [{"name": "r", "layers": )") + c.layers + "}]}";
        EXPECT_FALSE(Description_Parse(json, desc, error)) << json;
        // rfind with position 0 only matches at the very start, so the error must begin with the
        // expected path and message; any text after it is not checked.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << "got: " << error << "\nfor: " << json;
    }
}

}  // namespace
