// The options chunk in both layouts and the language table.
#include <gtest/gtest.h>

#include "datafile/ImageView.h"
#include "tools/datafile/DataFileDesc.h"
#include "tools/datafile/DataFileWriter.h"

using datafile::DataFile_Build;
using datafile::DataFileDesc;
using datafile_test::ImageView;

namespace {

// Builds the same options twice, once in each layout, and checks them by offset: in the flagged
// layout most switches are packed as bits of one word, and in the word layout each setting has a
// word of its own. The language test checks the LANG chunk, which holds the entry ids, then one
// block per language holding its name, its region and one text offset per entry.
DataFileDesc WithOptions(bool flagged)
{
    DataFileDesc desc;
    auto& o = desc.options;
    o.flaggedLayout = flagged;
    o.fullScreen = 1;
    o.showCursor = 0;
    o.scale = 50;
    o.windowColour = 0x00FF00;
    o.altEnterFullScreen = 1;
    o.keyFlag1 = o.keyFlag2 = o.keyFlag3 = o.keyFlag4 = o.keyFlag5 = 0;
    o.progressFlag = 0;
    o.freezeWhenInactive = 1;
    o.errorsFatal = 1;
    o.collisionTree = 1;
    o.priority = 2;
    o.constants = {{"@@SleepMargin", "10"}, {"VersionMajor", "1"}};
    return desc;
}

}  // namespace

// The flagged layout is marked by a negative first word, and the switches packed in the word at
// +8.
TEST(DataFileOptions, FlaggedLayout)
{
    const auto bytes = DataFile_Build(WithOptions(true));
    ImageView image(bytes);
    const size_t p = image.Payload("OPTN");
    EXPECT_LT(image.S32(p + 0), 0) << "a negative first word marks the flagged layout";
    EXPECT_EQ(image.U32(p + 4), 2u);
    // full screen (0), Alt+Enter (9), freeze (15), every error fatal (21),
    // collision tree (26); show cursor (4) and the key flags (10-14) clear.
    EXPECT_EQ(image.U32(p + 8), (1u << 0) | (1u << 9) | (1u << 15) | (1u << 21) | (1u << 26));
    EXPECT_EQ(image.U32(p + 16), 50u) << "scale";
    EXPECT_EQ(image.U32(p + 20), 0x00FF00u) << "window colour";
    EXPECT_EQ(image.U32(p + 40), 2u) << "priority";
    // The constants are a count at +60 and then a name offset and a value offset for each
    // constant.
    EXPECT_EQ(image.U32(p + 60), 2u) << "constant count";
    // The pair's name is at +64 and its value at +68, so the second name is at +72.
    EXPECT_EQ(image.Text(image.U32(p + 64)), "@@SleepMargin");
    EXPECT_EQ(image.Text(image.U32(p + 68)), "10");
    EXPECT_EQ(image.Text(image.U32(p + 72)), "VersionMajor");
}

// Each pair is an offset into the payload and the word expected there; only the scale (50 at +20)
// and the window colour (at +32) carry values set in WithOptions that differ from the other flags.
TEST(DataFileOptions, WordLayout)
{
    const auto bytes = DataFile_Build(WithOptions(false));
    ImageView image(bytes);
    const size_t p = image.Payload("OPTN");
    // An offset missing from this table is not checked.
    const uint32_t words[][2] = {{0, 1}, {16, 0}, {20, 50}, {32, 0x00FF00}, {60, 1}, {64, 0},
                                 {84, 2}, {88, 1}, {92, 0}, {128, 1}, {140, 2}};
    for (const auto& w : words)
        EXPECT_EQ(image.U32(p + w[0]), w[1]) << "+" << w[0];
    // Constant pairs are 8 bytes apart, a name and then a value, so the second name is at +152.
    EXPECT_EQ(image.Text(image.U32(p + 144)), "@@SleepMargin");
    EXPECT_EQ(image.Text(image.U32(p + 152)), "VersionMajor");
}

// Two entries, with French giving a text for only the first, to show how a missing text is
// written.
TEST(DataFileLanguages, BlocksOfNamesRegionsAndTexts)
{
    DataFileDesc desc;
    auto& l = desc.languages;
    l.entryIds = {"hello", "bye"};
    // French has one text for two entry ids.
    l.languages = {{"English", "en", {"Hello", "Bye"}}, {"French", "fr", {"Bonjour"}}};
    const auto bytes = DataFile_Build(desc);
    ImageView image(bytes);
    const size_t p = image.Payload("LANG");
    EXPECT_EQ(image.U32(p + 4), 2u) << "languages";
    EXPECT_EQ(image.U32(p + 8), 2u) << "entries";
    EXPECT_EQ(image.Text(image.U32(p + 12)), "hello");
    EXPECT_EQ(image.Text(image.U32(p + 16)), "bye");
    // A language block is 4 * (name + region + 2 texts) = 16 bytes, so French starts 16 bytes
    // after English at +20.
    const size_t french = p + 20 + 4 * (2 + 2);
    EXPECT_EQ(image.Text(image.U32(p + 20)), "English");
    EXPECT_EQ(image.Text(image.U32(p + 32)), "Bye");
    EXPECT_EQ(image.Text(image.U32(french)), "French");
    EXPECT_EQ(image.Text(image.U32(french + 4)), "fr");
    EXPECT_EQ(image.Text(image.U32(french + 8)), "Bonjour");
    EXPECT_EQ(image.U32(french + 12), 0u) << "a missing text has offset 0";
    // 12 bytes of header words, 8 bytes of entry ids and two 16-byte language blocks make 52
    // bytes.
    EXPECT_EQ(image.PayloadSize("LANG"), 12u + 8 + 2 * 16);
}
