// The FORM container, the chunk table and string references.
#include <gtest/gtest.h>

#include "datafile/ImageView.h"
#include "tools/datafile/DataFileDesc.h"
#include "tools/datafile/DataFileWriter.h"

using datafile::DataFile_Build;
using datafile::DataFileDesc;
using datafile_test::ImageView;

namespace {

DataFileDesc SmallGame()
{
    DataFileDesc desc;
    desc.code = {{.name = "kwl_Script_a"}, {.name = "kwl_Room_rm_first_Create"}};
    desc.scripts = {datafile::ScriptDesc{"a", 0}};
    datafile::RoomDesc room;
    room.name = "rm_first";
    // Only one copy of this text is written, and both fields point at it.
    room.caption = "rm_first";  // the same text as the name: written once
    room.creationCode = 1;
    desc.rooms = {room};
    desc.header.roomOrder = {0};
    return desc;
}

}  // namespace

TEST(DataFileContainer, ChunksTileTheFileAndFormSizeIsLengthLessEight)
{
    const auto bytes = DataFile_Build(SmallGame());
    ImageView image(bytes);
    ASSERT_GE(image.Size(), 8u);
    EXPECT_EQ(image.Tag(0), "FORM");
    // The FORM size word excludes the 8-byte FORM header itself.
    EXPECT_EQ(image.U32(4) + 8, image.Size());

    std::vector<std::string> tags;
    // Chunks are walked from just after the FORM header. Each one is an 8-byte tag-and-size header
    // followed by that many payload bytes.
    size_t at = 8;
    while (at < image.Size()) {
        ASSERT_LE(at + 8, image.Size()) << "chunk header cut at " << at;
        EXPECT_EQ(at % 4, 0u) << "chunk " << image.Tag(at) << " not word-aligned";
        tags.push_back(image.Tag(at));
        const uint32_t size = image.U32(at + 4);
        ASSERT_LE(at + 8 + size, image.Size()) << "chunk " << tags.back() << " runs past the end";
        at += 8 + size;
    }
    // The walk has to land exactly on the file end, so no bytes trail the last chunk.
    EXPECT_EQ(at, image.Size());
    // The header first; the code before the chunks that chain into it.
    const std::vector<std::string> expected = {"GEN8", "OPTN", "LANG", "SCPT", "GLOB", "GMEN",
                                               "OBJT", "ROOM", "CODE", "VARI", "FUNC", "STRG"};
    EXPECT_EQ(tags, expected);
}

TEST(DataFileStrings, ReferencePointsAtTextAndTableEntryAtItsLengthWord)
{
    const auto bytes = DataFile_Build(SmallGame());
    ImageView image(bytes);
    // The ROOM payload starts with a count, so the first room record's address is at +4. That
    // record holds the name reference at +0 and the caption reference at +4.
    const size_t room = image.U32(image.Payload("ROOM") + 4);
    const uint32_t name = image.U32(room + 0);
    EXPECT_EQ(image.Text(name), "rm_first");
    EXPECT_EQ(image.U32(name - 4), 8u) << "a text is preceded by its length in bytes";
    EXPECT_EQ(image.U32(room + 4), name) << "one text, written once, referenced twice";

    // STRG is a count followed by entry addresses. Each entry is a length word followed by the
    // text, so a reference equals its entry address plus 4.
    const size_t strg = image.Payload("STRG");
    const uint32_t count = image.U32(strg);
    int entriesForName = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t entry = image.U32(strg + 4 + 4 * i);
        EXPECT_EQ(image.Text(entry + 4).size(), image.U32(entry)) << "entry " << i;
        // Exactly one table entry may match the name, which shows the shared text is not written
        // twice.
        entriesForName += entry + 4 == name;
    }
    EXPECT_EQ(entriesForName, 1);
}

TEST(DataFileStrings, LeadingStringsTakeTheFirstIndexes)
{
    DataFileDesc desc = SmallGame();
    // Leading strings take table indexes 0 and 1 in order. "rm_first", already listed there, is
    // reused by the room instead of being written again.
    desc.leadingStrings = {"hello", "rm_first"};
    const auto bytes = DataFile_Build(desc);
    ImageView image(bytes);
    const size_t strg = image.Payload("STRG");
    EXPECT_EQ(image.Text(image.U32(strg + 4) + 4), "hello");
    EXPECT_EQ(image.Text(image.U32(strg + 8) + 4), "rm_first");
    const size_t room = image.U32(image.Payload("ROOM") + 4);
    EXPECT_EQ(image.U32(room), image.U32(strg + 8) + 4);
}

TEST(DataFileStrings, UnicodeTextLengthCountsBytes)
{
    DataFileDesc desc;
    desc.header.displayName = "Jeu d\xC3\xA9mo";  // 9 bytes, 8 characters
    const auto bytes = DataFile_Build(desc);
    ImageView image(bytes);
    // The display name reference sits at byte 100 of the GEN8 payload.
    const uint32_t text = image.U32(image.Payload("GEN8") + 100);
    EXPECT_EQ(image.Text(text), desc.header.displayName);
    EXPECT_EQ(image.U32(text - 4), 9u);
}
