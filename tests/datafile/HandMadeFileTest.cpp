// The writer against a data file laid out by hand from the offset tables.
#include <gtest/gtest.h>

#include <iterator>

#include "datafile/HandMadeDataFile.h"
#include "datafile/ImageView.h"
#include "tools/datafile/DataFileDesc.h"
#include "tools/datafile/DataFileWriter.h"

using namespace datafile_test;

namespace {

// Only the values that differ from a default description are set here; the fixture's other fields,
// such as byte-code version 17, the options chunk and game speed 60, come from the description's
// defaults.
datafile::DataFileDesc HandMadeDesc()
{
    datafile::DataFileDesc desc;
    auto& h = desc.header;
    // All four names share one text, and so does the script's name at 201; the fixture has a
    // single "fix" entry at 0x37C that every one of these fields points at.
    h.gameName = h.configName = h.projectName = h.displayName = "fix";
    h.lastInstanceId = 100001;
    h.windowWidth = 640;
    h.windowHeight = 480;
    h.roomOrder = {0};
    desc.scripts = {datafile::ScriptDesc{"fix", 0}};
    datafile::ObjectDesc o;
    o.name = "o";
    // Type 3 is the step list: in the fixture the fourth list offset, 0x1FC, holds the one event,
    // while the lists for types 0 to 2 stay empty.
    o.events = {{.type = 3, .subNumber = 0, .codeIndex = 0}};
    desc.objects = {o};
    datafile::RoomDesc r;
    r.name = r.caption = "r";
    r.width = 640;
    r.height = 480;
    // The instance id matches lastInstanceId above, as 100001 does in both the header and the
    // instance record.
    r.instances = {{.x = 16, .y = 32, .object = 0, .id = 100001}};
    desc.rooms = {r};
    // With no byte code given, the fixture's code record stores offset 8 at +12, pointing at 0x324
    // + 12 + 8 = 0x338, which is just past the record.
    desc.code = {{.name = "k"}};
    return desc;
}

}  // namespace

TEST(DataFileHandMade, WriterProducesTheHandMadeBytes)
{
    const std::vector<uint8_t> expected(std::begin(kHandMadeDataFile), std::end(kHandMadeDataFile));
    const std::vector<uint8_t> written = datafile::DataFile_Build(HandMadeDesc());
    // Sizes are asserted first so that the byte loop never reads past the shorter vector; the loop
    // then stops at the first mismatch and reports its offset in hex.
    ASSERT_EQ(written.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(written[i], expected[i]) << "first difference at file offset 0x" << std::hex << i;
}

// The fixture read through its offsets, so that a slip in laying it out by
// hand shows here rather than as a disagreement with the writer.
TEST(DataFileHandMade, FixtureIsConsistentWithItsOffsetTables)
{
    const std::vector<uint8_t> bytes(std::begin(kHandMadeDataFile), std::end(kHandMadeDataFile));
    ImageView image(bytes);
    // The FORM size word counts everything after its 8-byte tag and size: 0x390 + 8 = 0x398.
    EXPECT_EQ(image.U32(4) + 8, image.Size());
    EXPECT_EQ(image.Payload("GEN8"), kHandMadeHeaderPayload);
    EXPECT_EQ(image.Text(image.U32(kHandMadeHeaderPayload + 4)), "fix");
    // Text fields point at the text itself, and its length word sits 4 bytes before it.
    EXPECT_EQ(image.U32(kHandMadeTextFix - 4), 3u);
    EXPECT_EQ(image.U32(image.Payload("OBJT") + 4), kHandMadeObjectRecord);
    EXPECT_EQ(image.Text(image.U32(kHandMadeObjectRecord)), "o");
    // 80 bytes of fixed object fields, then the 4-byte type count, then the list offsets; index 3
    // is at 0x160 + 96 = 0x1C0, which holds 0x1FC.
    const size_t stepList = image.U32(kHandMadeObjectRecord + 80 + 4 + 4 * 3);
    EXPECT_EQ(image.U32(stepList + 4), kHandMadeStepEvent);
    // The event's +8 word is its first action's offset, 0x210, and that action's code index is 32
    // bytes in, at 0x230.
    EXPECT_EQ(image.U32(kHandMadeStepEvent + 8) + 32, kHandMadeStepActionCodeIndex);
    EXPECT_EQ(image.U32(image.Payload("ROOM") + 4), kHandMadeRoomRecord);
    // Room +48 holds the instance list 0x2D4, whose +4 word is the first instance, 0x2DC.
    EXPECT_EQ(image.U32(image.U32(kHandMadeRoomRecord + 48) + 4), kHandMadeInstance);
    EXPECT_EQ(image.U32(image.Payload("CODE") + 4), kHandMadeCodeRecord);
    EXPECT_EQ(image.Text(image.U32(kHandMadeCodeRecord)), "k");
    const size_t strg = image.Payload("STRG");
    const uint32_t texts[] = {kHandMadeTextFix, kHandMadeTextO, kHandMadeTextR, kHandMadeTextK};
    // STRG entries start after the count at +4, and each points at a length word, so adding 4
    // reaches the text.
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(image.U32(strg + 4 + 4 * i) + 4, texts[i]) << "entry " << i;
}
