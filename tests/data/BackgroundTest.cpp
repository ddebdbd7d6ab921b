// Backgrounds: the BGND reader over writer-made files (tile sets only with
// the newer object model and version 2, damaged records refused), and the
// background built-ins over files, colours, gradients and copies.
#include <gmock/gmock.h>

#include <cstring>

#include "common/CallBuiltin.h"
#include "common/ErrorsReturn.h"
#include "runner/core/Error.h"
#include "runner/core/Value.h"
#include "runner/core/MemoryManager.h"
#include "runner/data/Background.h"
#include "runner/data/TexturePage.h"
#include "runner/functions/ResourceBuiltins.h"
#include "runner/graphics/Bitmap32.h"
#include "runner/graphics/Image.h"
#include "support/SandboxFixture.h"
#include "tests/data/LoaderTestSupport.h"

using namespace loader_test;

namespace backgroundtest {
namespace {

using ::testing::HasSubstr;

// Builds a data file with three background slots: a tiled background, an empty slot and a bare
// record. The caller picks the object model, because the reader keeps tile sets only under model
// 2.
datafile::DataFileDesc TwoBackgrounds(int32_t objectModel)
{
    datafile::DataFileDesc desc = SampleDesc();
    desc.header.objectModel = objectModel;
    datafile::BackgroundDesc tiles;
    tiles.name = "bg_tiles";
    tiles.width = 32;
    tiles.height = 16;
    tiles.colour = 0x0000FF;
    tiles.transparent = 1;
    tiles.tileWidth = 8;
    tiles.tileHeight = 8;
    tiles.borderX = 1;
    tiles.columns = 4;
    tiles.framesPerTile = 2;
    tiles.tileCount = 3;
    // The high word is set so that the check on the read tile set proves the full 64-bit frame
    // time survives, not only its low 32 bits.
    tiles.frameTime = 0x100000002ull;
    // Six ids: framesPerTile 2 times tileCount 3. The reader test finds the sixth id, 5, at byte
    // offset 4 * 5 = 20.
    tiles.tileIds = {0, 1, 2, 3, 4, 5};
    datafile::BackgroundDesc bare;
    bare.name = "bg_bare";
    // With no page entry and tile set version 1, this record loads with no tile set and a size of
    // 0 x 0.
    bare.pageEntry = false;
    bare.tileSetVersion = 1;
    // The nullopt leaves slot 1 empty, so the count is still 3 but Background_Exists(1) is false.
    desc.backgrounds = {tiles, std::nullopt, bare};
    return desc;
}

class BackgroundTest : public LoaderTest {
protected:
    // Frees every background, including ones made at run time by built-ins, before the loader's
    // own teardown, so no slot carries into the next test.
    void TearDown() override
    {
        Background_FreeAll();
        LoaderTest::TearDown();
    }
};

TEST_F(BackgroundTest, RecordsGiveSizesFlagsAndTileSetsOnlyWhereTheyBelong)
{
    ASSERT_TRUE(Load(datafile::DataFile_Build(TwoBackgrounds(2)))) << Wad_LoadError();
    ASSERT_EQ(Background_Count(), 3);
    EXPECT_FALSE(Background_Exists(1));
    EXPECT_EQ(Background_FindByName("bg_bare"), 2);
    EXPECT_EQ(Background_FindByName("bg_Bare"), -1) << "names match exactly";
    const CBackground* tiles = Background_Get(0);
    EXPECT_EQ(tiles->GetWidth(), 32);
    EXPECT_EQ(tiles->GetHeight(), 16);
    EXPECT_TRUE(tiles->GetTransparent());
    EXPECT_FALSE(tiles->OwnsPageEntry());
    const BackgroundTileSet& set = tiles->GetTileSet();
    EXPECT_EQ(set.tileWidth, 8);
    EXPECT_EQ(set.borderX, 1);
    EXPECT_EQ(set.framesPerTile, 2);
    EXPECT_EQ(set.frameTime, int64_t(0x100000002));
    ASSERT_NE(set.tileIds, nullptr);
    // tileIds points at raw 32-bit entries, so entry 5 sits 4 * 5 bytes from the start.
    EXPECT_EQ(Wad_U32At(set.tileIds + 4 * 5), 5u);
    int32_t frames = 0;
    int64_t time = 0;
    EXPECT_TRUE(Tileset_GetAnimation(0, &frames, &time));
    EXPECT_EQ(frames, 2);
    // Version 1, and no page entry: no tile set, size 0 x 0.
    EXPECT_EQ(Background_Get(2)->GetTileSet().tileIds, nullptr);
    EXPECT_EQ(Background_Get(2)->GetWidth(), 0);

    // Loading again replaces the earlier set. Under model 1 the width is still read, but the tile
    // set is skipped.
    ASSERT_TRUE(Load(datafile::DataFile_Build(TwoBackgrounds(1)))) << Wad_LoadError();
    EXPECT_EQ(Background_Get(0)->GetTileSet().tileIds, nullptr) << "the older object model has no tile sets";
    EXPECT_EQ(Background_Get(0)->GetWidth(), 32);
}

TEST_F(BackgroundTest, DamagedRecordsEndTheLoadWithTheirReason)
{
    const std::vector<uint8_t> good = datafile::DataFile_Build(TwoBackgrounds(2));
    const ChunkPlace bgnd = FindChunk(good, "BGND");
    // The chunk payload starts with the record count and then the record offsets, so the word at
    // payload + 4 is the first record's offset. The cases below patch fields relative to it.
    const uint32_t record = U32(good, bgnd.payload + 4);
    const struct {
        const char* what;
        size_t at;
        uint32_t value;
        const char* message;
    } cases[] = {
        {"count", bgnd.payload, 0x40000000, "background offsets do not fit"},
        {"record offset", bgnd.payload + 4, uint32_t(good.size()), "does not lie inside the chunk"},
        {"name", record, 0xFFFFFF0, "name offset"},
        {"page entry", record + 16, 0xFFFFFF0, "page entry offset"},
        {"tile count", record + 48, 0x7FFFFFFF, "tile set"},
        {"frames per tile", record + 44, uint32_t(-1), "tile set"},
    };
    // Each case damages a fresh copy of the good file, so exactly one field is wrong per load.
    // Fresh() resets the loader before the next case.
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes = good;
        PutU32(bytes, c.at, c.value);
        EXPECT_FALSE(Load(bytes)) << c.what;
        EXPECT_THAT(Wad_LoadError(), HasSubstr(c.message)) << c.what;
        Fresh();
    }
}

// SetUp loads the three-slot file before entering the sandbox folders, and TearDown leaves them in
// the reverse order.
class BackgroundBuiltinsTest : public BackgroundTest, public SandboxFolders {
protected:
    void SetUp() override
    {
        BackgroundTest::SetUp();
        ASSERT_TRUE(Load(datafile::DataFile_Build(TwoBackgrounds(2)))) << Wad_LoadError();
        Enter();
    }
    void TearDown() override
    {
        Leave();
        BackgroundTest::TearDown();
    }
    // Only inspects the last raised error without clearing it, so a test that expects a new
    // message must reset Error_Last first.
    static bool Reported(const char* text)
    {
        return Error_Last != nullptr && Error_Last->text != nullptr && strstr(Error_Last->text, text) != nullptr;
    }
    // While it is alive, raised errors return to the test instead of ending the run, so built-ins
    // that report errors can be checked.
    ErrorsReturn errorsReturn;
};

TEST_F(BackgroundBuiltinsTest, FilesColoursAndGradientsMakeNewBackgrounds)
{
    // A 3 x 2 RGBA picture with byte i = i * 11, so pixel 1 holds the bytes 44, 55, 66 and 77.
    uint8_t rgba[3 * 2 * 4];
    for (size_t i = 0; i < sizeof rgba; ++i)
        rgba[i] = uint8_t(i * 11);
    uint8_t* png = nullptr;
    uint32_t size = 0;
    ASSERT_TRUE(Image_EncodePNG(rgba, 3, 2, &png, &size));
    Write(game + "/b.png", std::string(reinterpret_cast<char*>(png), size));
    MemoryManager_Free(png);
    Write(game + "/junk.png", "not an image");

    // A missing file and a URL-like name both return -1 and take no slot, so the count stays 3.
    EXPECT_EQ(BuiltinNumber("background_add", {TextArg("missing.png"), NumberArg(0), NumberArg(0)}), -1);
    EXPECT_EQ(BuiltinNumber("background_add", {TextArg("HTTP://127.0.0.1/b.png"), NumberArg(0), NumberArg(0)}), -1) << "a file name";
    EXPECT_EQ(Background_Count(), 3);
    const double added = BuiltinNumber("background_add", {TextArg("b.png"), NumberArg(0), NumberArg(0)});
    // New backgrounds append after the three loaded slots, so the first one is 3.
    ASSERT_EQ(added, 3);
    EXPECT_EQ(BuiltinNumber("background_get_width", {NumberArg(3)}), 3);
    EXPECT_EQ(BuiltinNumber("background_get_preload", {NumberArg(3)}), 1);
    RValue name = CallBuiltin("background_get_name", {NumberArg(3)});
    EXPECT_STREQ(Value_GetCString(&name), "__newbackground3");
    Value_Release(&name);
    // Pixel 1 is stored with alpha in the top byte, then 44, 55 and 66, so the PNG's alpha of 77
    // is kept.
    EXPECT_EQ(Background_Get(3)->GetBitmap()->Pixels()[1], 77u << 24 | 44u << 16 | 55u << 8 | 66u) << "alpha kept";

    // An undecodable file keeps its new, empty slot and is logged.
    EXPECT_EQ(BuiltinNumber("background_add", {TextArg("junk.png"), NumberArg(0), NumberArg(0)}), 4);
    // The undecodable file got slot 4 but has no picture, so its width reads 0.
    EXPECT_EQ(BuiltinNumber("background_get_width", {NumberArg(4)}), 0);
    EXPECT_THAT(DebugText(), HasSubstr("Failed to decode background data in"));

    EXPECT_EQ(BuiltinNumber("background_create_gradient", {NumberArg(64), NumberArg(32), NumberArg(0x000000), NumberArg(0xFFFFFF), NumberArg(1)}), 5);
    EXPECT_EQ(Background_Count(), 6) << "one background, not two";
    const CBitmap32* gradient = Background_Get(5)->GetBitmap();
    ASSERT_NE(gradient, nullptr);
    // Pixel 64 * 31 is the first pixel of the last of the 32 rows. Comparing its low byte with the
    // top-left pixel shows the black-to-white gradient runs downward.
    EXPECT_LT(gradient->Pixels()[0] & 0xFF, gradient->Pixels()[64 * 31] & 0xFF) << "top to bottom";
    EXPECT_EQ(BuiltinNumber("background_create_colour", {NumberArg(4), NumberArg(4), NumberArg(0x0000FF)}), 6);
    // In the layout seen above, colour 0x0000FF becomes an opaque pixel whose top colour byte is
    // FF.
    EXPECT_EQ(Background_Get(6)->GetBitmap()->Pixels()[0], 0xFFFF0000u);

    // Id 40 is past every slot, so the queries return -1 and 0 rather than failing.
    EXPECT_EQ(BuiltinNumber("background_get_preload", {NumberArg(40)}), -1);
    EXPECT_EQ(BuiltinNumber("background_exists", {NumberArg(40)}), 0);
}

TEST_F(BackgroundBuiltinsTest, CopiesOwnTheirPicturesAndDeletionsLeaveEmptySlots)
{
    const double copy = BuiltinNumber("background_duplicate", {NumberArg(0)});
    ASSERT_EQ(copy, 3);
    // Without a graphics device the page cannot be read back: the copy
    // keeps drawing from the shared page entry at the same size.
    const CBackground* duplicate = Background_Get(3);
    EXPECT_EQ(duplicate->GetBitmap(), nullptr);
    EXPECT_EQ(duplicate->GetPageEntry(), Background_Get(0)->GetPageEntry());
    EXPECT_FALSE(duplicate->OwnsPageEntry());
    EXPECT_EQ(duplicate->GetWidth(), 32);
    // A run-time background's copy has a bitmap, texture and entry of its own.
    const double colour = BuiltinNumber("background_create_colour", {NumberArg(4), NumberArg(2), NumberArg(0x00FF00)});
    const double colourCopy = BuiltinNumber("background_duplicate", {NumberArg(colour)});
    const CBackground* second = Background_Get(int32_t(colourCopy));
    ASSERT_NE(second->GetBitmap(), nullptr);
    EXPECT_NE(second->GetBitmap(), Background_Get(int32_t(colour))->GetBitmap());
    // The 4 x 2 colour background has eight pixels, and index 7 is the last one, still opaque
    // green in the copy.
    EXPECT_EQ(second->GetBitmap()->Pixels()[7], 0xFF00FF00u);
    EXPECT_TRUE(second->OwnsPageEntry());
    EXPECT_NE(second->GetTextureId(), Background_Get(int32_t(colour))->GetTextureId());

    // Slot 1 was left empty by the file, so duplicating it fails with a report.
    EXPECT_EQ(BuiltinNumber("background_duplicate", {NumberArg(1)}), -1);
    EXPECT_TRUE(Reported("Trying to duplicate non-existing background."));
    CallBuiltin("background_assign", {NumberArg(1), NumberArg(3)});
    EXPECT_TRUE(Background_Exists(1)) << "an empty destination slot is filled";
    EXPECT_EQ(Background_Get(1)->GetWidth(), 32);
    // Clears the earlier report so that the next check can only match an error raised by this
    // assign.
    Error_Last = nullptr;
    CallBuiltin("background_assign", {NumberArg(0), NumberArg(40)});
    EXPECT_TRUE(Reported("Error assigning a background."));

    // Deleting returns 1 the first time and 0 once the slot is empty.
    EXPECT_EQ(BuiltinNumber("background_delete", {NumberArg(3)}), 1);
    EXPECT_FALSE(Background_Exists(3));
    EXPECT_EQ(BuiltinNumber("background_delete", {NumberArg(3)}), 0);
    EXPECT_TRUE(Reported("Trying to delete non-existing background."));
    EXPECT_EQ(BuiltinNumber("background_replace", {NumberArg(3), TextArg("x.png"), NumberArg(0), NumberArg(0)}), 0);
    EXPECT_TRUE(Reported("Trying to replace non-existing background."));

    // Background 0 comes from the file, and 1 was assigned from a copy of it, so the call only
    // logs that both need duplicating.
    CallBuiltin("background_set_alpha_from_background", {NumberArg(0), NumberArg(1)});
    EXPECT_THAT(DebugText(), HasSubstr("Both bitmaps need to be duplicated first\n"));
    // An unknown id makes the flush return 0 and log a line naming the built-in and the id.
    EXPECT_EQ(BuiltinNumber("background_flush", {NumberArg(9)}), 0);
    EXPECT_THAT(Logged(), HasSubstr("background_flush: Background id 9 not found\n"));
    EXPECT_EQ(BuiltinNumber("background_prefetch", {NumberArg(0)}), 0);
}

}  // namespace
}  // namespace backgroundtest
