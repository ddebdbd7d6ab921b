// The game info header, checked field by field against its offset table.
#include <gtest/gtest.h>

#include "datafile/ImageView.h"
#include "tools/datafile/DataFileDesc.h"
#include "tools/datafile/DataFileWriter.h"

using datafile::DataFile_Build;
using datafile::DataFileDesc;
using datafile_test::ImageView;

// Every field gets a value that differs from its default, so a field written at the wrong offset,
// or not written at all, shows up as a mismatch.
TEST(DataFileHeader, FieldsSitAtTheirPayloadOffsets)
{
    DataFileDesc desc;
    auto& h = desc.header;
    h.debugByte = 1;
    h.gameName = "Game";
    h.configName = "Config";
    h.lastInstanceId = 100123;
    h.lastTileId = 10000456;
    h.gameId = 77;
    h.storedWords = {11, 12, 13, 14};
    h.projectName = "Project";
    h.objectModel = 2;
    h.windowWidth = 1280;
    h.windowHeight = 720;
    h.infoFlags = 0x3011;
    h.displayName = "Display";
    // The 64-bit value is written little-endian: its low word 6 lands at +104 and its high word 5
    // at +108.
    h.storedValue = 0x0000000500000006ull;
    h.optionLow = 0x80000004;
    h.optionHigh = 0x2000000;
    h.steamAppId = 4242;
    h.storedWord124 = 99;
    // The count 3 goes at +128 and the rooms 3, 1, 2 at +132 to +140; the first room equals the
    // count on purpose, so the entry is checked at its own offset.
    h.roomOrder = {3, 1, 2};
    h.gameSpeed = 30.0f;

    const auto bytes = DataFile_Build(desc);
    ImageView image(bytes);
    const size_t p = image.Payload("GEN8");

    // Hand-written from the header's offset table.
    struct Word {
        size_t at;
        uint32_t value;
    };
    const Word words[] = {
        {12, 100123}, {16, 10000456}, {20, 77}, {24, 11}, {28, 12}, {32, 13}, {36, 14},
        {44, 2}, {60, 1280}, {64, 720}, {68, 0x3011}, {104, 6}, {108, 5}, {112, 0x80000004},
        {116, 0x2000000}, {120, 4242}, {124, 99}, {128, 3}, {132, 3}, {136, 1}, {140, 2},
    };
    for (const Word& w : words)
        EXPECT_EQ(image.U32(p + w.at), w.value) << "+" << w.at;

    struct Text {
        size_t at;
        const char* text;
    };
    const Text texts[] = {{4, "Game"}, {8, "Config"}, {40, "Project"}, {100, "Display"}};
    for (const Text& t : texts)
        EXPECT_EQ(image.Text(image.U32(p + t.at)), t.text) << "+" << t.at;

    // The version byte at +1 was never set, so it must come out as the default 17.
    EXPECT_EQ(image.U8(p + 0), 1);
    EXPECT_EQ(image.U8(p + 1), 17);
    // Three rooms in the order: the game speed lands at +172 + 12.
    EXPECT_EQ(image.F32(p + 184), 30.0f);
    // The payload is 176 + 4 bytes per room + 4 for the speed: 176 + 12 = 188, against 180 for the
    // hand-made file's single room.
    EXPECT_EQ(image.PayloadSize("GEN8"), 188u);
}

// The default description must give the header values this game uses, checked bit by bit on the
// two flag words.
TEST(DataFileHeader, DefaultsAreThisGamesHeaderValues)
{
    const auto bytes = DataFile_Build(DataFileDesc{});
    ImageView image(bytes);
    const size_t p = image.Payload("GEN8");
    EXPECT_EQ(image.U8(p + 1), 17) << "byte-code version";
    EXPECT_EQ(image.S32(p + 44), 2) << "object model";
    EXPECT_EQ(image.U32(p + 68) & 0x8000u, 0u) << "no script-object runtime";
    EXPECT_EQ(image.U32(p + 112) & 0x80000000u, 0u) << "option word must not sign-extend";
    EXPECT_NE(image.U32(p + 112) & 0x4u, 0u) << "gamepad polling bit";
}

// The room order follows the last field of each version; from version 14
// the game speed follows it after 40 bytes.
TEST(DataFileHeader, RoomOrderPlaceFollowsTheByteCodeVersion)
{
    // countAt is the payload offset of the room-order count for that byte-code version.
    struct Case {
        uint8_t version;
        size_t countAt;
    };
    const Case cases[] = {{6, 36}, {7, 36}, {8, 100}, {9, 100}, {10, 104}, {11, 112},
                          {12, 120}, {13, 124}, {14, 128}, {17, 128}};
    for (const Case& c : cases) {
        DataFileDesc desc;
        desc.header.bytecodeVersion = c.version;
        // Two distinct rooms after a count of 2 keep the count and both entries distinguishable.
        desc.header.roomOrder = {5, 6};
        desc.header.gameSpeed = 50.0f;
        const auto bytes = DataFile_Build(desc);
        ImageView image(bytes);
        const size_t p = image.Payload("GEN8");
        EXPECT_EQ(image.U32(p + c.countAt), 2u) << "version " << int(c.version);
        EXPECT_EQ(image.U32(p + c.countAt + 4), 5u) << "version " << int(c.version);
        EXPECT_EQ(image.U32(p + c.countAt + 8), 6u) << "version " << int(c.version);
        // For version 14, the count is at 128, the rooms end at 140, the speed sits at 180 and the
        // payload is 184 bytes.
        const size_t end = c.countAt + 12;
        if (c.version >= 14) {
            EXPECT_EQ(image.F32(p + end + 40), 50.0f) << "version " << int(c.version);
            EXPECT_EQ(image.PayloadSize("GEN8"), end + 44) << "version " << int(c.version);
        } else {
            EXPECT_EQ(image.PayloadSize("GEN8"), end) << "version " << int(c.version);
        }
    }
}
