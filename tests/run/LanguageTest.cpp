// The language table of the LANG chunk.
#include <gmock/gmock.h>

#include <cstring>

#include "runner/core/CodeLink.h"
#include "runner/data/DataFile.h"
#include "runner/run/ChunkTable.h"
#include "runner/data/GameHeader.h"
#include "runner/data/WadImage.h"
#include "runner/startup/GameLoad.h"
#include "runner/run/Language.h"
#include "runner/run/Options.h"
#include "tools/datafile/DataFileDesc.h"
#include "tools/datafile/DataFileWriter.h"

using ::testing::HasSubstr;

namespace {

// Clean runs in both SetUp and TearDown because the image, chunk table, header, code link and
// language table are globals that would otherwise carry over between tests.
class LanguageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Clean();
    }
    void TearDown() override { Clean(); }
    static void Clean()
    {
        Wad_Free();
        Wad_ClearLoadError();
        ChunkTable_Restore();
        GameHeader_Reset();
        CodeLink_Current = nullptr;
        Language_Free();
    }
    // The bytes are kept in image_ because loaded texts point into the image, as
    // TextsPointIntoTheImage checks with Wad_Contains. LoadGameData runs only if the prescan
    // succeeds.
    bool Load(const std::vector<uint8_t>& bytes)
    {
        image_ = bytes;
        return Wad_PrescanChunks(image_.data(), uint32_t(image_.size())) && LoadGameData();
    }
    std::vector<uint8_t> image_;
};

datafile::DataFileDesc TwoLanguages()
{
    datafile::DataFileDesc desc;
    desc.languages.entryIds = {"hello", "bye", "menu"};
    // The German "bye" is absent: it is written as offset 0 and reads back as null.
    desc.languages.languages = {{"English", "GB", {"Hello", "Bye", "Menu"}},
                                {"Deutsch", "DE", {"Hallo", std::nullopt, "Menü"}}};
    return desc;
}

TEST_F(LanguageTest, TextsPointIntoTheImage)
{
    ASSERT_TRUE(Load(datafile::DataFile_Build(TwoLanguages()))) << Wad_LoadError();
    // A loaded table gives marker 0. Out-of-range language (2), entry (3) or negative indices give
    // null.
    EXPECT_EQ(Language_Marker(), 0);
    ASSERT_EQ(Language_Count(), 2);
    ASSERT_EQ(Language_EntryCount(), 3);
    EXPECT_STREQ(Language_EntryId(1), "bye");
    EXPECT_STREQ(Language_Name(1), "Deutsch");
    EXPECT_STREQ(Language_Region(0), "GB");
    EXPECT_STREQ(Language_Text(0, 2), "Menu");
    EXPECT_STREQ(Language_Text(1, 2), "Menü");
    EXPECT_EQ(Language_Text(1, 1), nullptr);  // offset 0: no text
    EXPECT_TRUE(Wad_Contains(Language_Text(1, 0)));
    EXPECT_EQ(Language_Text(2, 0), nullptr);
    EXPECT_EQ(Language_Text(0, 3), nullptr);
    EXPECT_EQ(Language_EntryId(-1), nullptr);
}

TEST_F(LanguageTest, NoLanguagesOrNoEntriesLeaveAnEmptyTable)
{
    datafile::DataFileDesc noEntries = TwoLanguages();
    noEntries.languages.entryIds.clear();
    datafile::DataFileDesc noLanguages = TwoLanguages();
    noLanguages.languages.languages.clear();
    // Each case first loads the full table, then the reduced one with no Clean between, so the
    // reload must itself drop the old table and set marker -1.
    for (const datafile::DataFileDesc& desc : {noEntries, noLanguages}) {
        Clean();
        ASSERT_TRUE(Load(datafile::DataFile_Build(TwoLanguages())));
        ASSERT_EQ(Language_Marker(), 0);
        ASSERT_TRUE(Load(datafile::DataFile_Build(desc))) << Wad_LoadError();
        EXPECT_EQ(Language_Marker(), -1);
        EXPECT_EQ(Language_Count(), 0);
        EXPECT_EQ(Language_EntryCount(), 0);
    }
}

TEST_F(LanguageTest, DamagedTablesAreRefused)
{
    struct Case {
        uint32_t word;   // payload word to change
        uint32_t value;
        const char* message;
        bool bothCounts = false;  // the value goes into both counts
    };
    // Words 1 and 2 of the payload are the two counts that bothCounts writes together. The other
    // cases put offsets or sizes out of reach, and each must be refused with its message and the
    // chunk's name.
    const Case cases[] = {
        {1, 0x40000000, "do not fit"},
        {2, 0x3FFFFFFF, "do not fit"},
        {1, 0x7FFFFFFF, "do not fit", true},
        {3, 0xFFFFFFF0, "outside the file"},
        {8, 0x7FFFFFFF, "outside the file"},
    };
    const std::vector<uint8_t> good = datafile::DataFile_Build(TwoLanguages());
    uint32_t payload = 0;
    // The walk starts past the file's first 8 bytes. Each chunk is a 4-byte tag, a 4-byte size in
    // host order and then its payload, and `payload` keeps the LANG chunk's first payload byte.
    for (size_t at = 8; at + 8 <= good.size();) {
        uint32_t size;
        memcpy(&size, good.data() + at + 4, 4);
        if (memcmp(good.data() + at, "LANG", 4) == 0)
            payload = uint32_t(at + 8);
        at += 8 + size;
    }
    ASSERT_NE(payload, 0u);
    for (const Case& c : cases) {
        Clean();
        std::vector<uint8_t> bytes = good;
        memcpy(bytes.data() + payload + 4 * c.word, &c.value, 4);
        if (c.bothCounts)
            memcpy(bytes.data() + payload + 8, &c.value, 4);
        EXPECT_FALSE(Load(bytes)) << c.word;
        EXPECT_THAT(Wad_LoadError(), HasSubstr(c.message)) << c.word;
        EXPECT_THAT(Wad_LoadError(), HasSubstr("LANG")) << c.word;
        // A refused table leaves the marker at -1, as if none were loaded.
        EXPECT_EQ(Language_Marker(), -1);
    }
}

}  // namespace
