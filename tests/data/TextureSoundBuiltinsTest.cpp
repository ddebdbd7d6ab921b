// The texture, texture-group and legacy sound built-ins over a loaded game
// with one texture group, and the texture log's two levels.
#include <gmock/gmock.h>

#include "common/CallBuiltin.h"
#include "common/ErrorsReturn.h"
#include "runner/core/Error.h"
#include "runner/core/Value.h"
#include "runner/core/RefArray.h"
#include "runner/graphics/TextureLog.h"
#include "runner/graphics/TextureObject.h"
#include "runner/graphics/TextureTable.h"
#include "tests/data/LoaderTestSupport.h"

using namespace loader_test;

namespace texturesoundtest {
namespace {

using ::testing::HasSubstr;

class TextureSoundBuiltinsTest : public LoaderTest {
protected:
    void SetUp() override
    {
        LoaderTest::SetUp();
        datafile::DataFileDesc desc = SampleDesc();
        datafile::SpriteDesc a, b;
        a.name = "spr_a";
        b.name = "spr_b";
        desc.sprites = {a, b};
        // The group's lists, in the order the tests read them back, give sprites 1 and 0, no fonts
        // and tileset 7; sprite indices 0 and 1 are spr_a and spr_b above.
        desc.textureGroups = {{"grp", {0}, {1, 0}, {}, {}, {7}}};
        // A failed ASSERT here ends only SetUp, so the loader's own reason is streamed to explain
        // why every test of the fixture then fails.
        ASSERT_TRUE(Load(datafile::DataFile_Build(desc))) << Wad_LoadError();
    }
    void TearDown() override
    {
        // TextureDebugLevel is a global that tests set directly or through texture_debug_messages;
        // resetting it keeps a raised level from reaching the next test's log.
        TextureDebugLevel = 0;
        LoaderTest::TearDown();
    }
    // The one row of an array result; {-999} for anything else.
    std::vector<double> Row(const char* name, std::vector<RValue> args)
    {
        // Row takes ownership of the builtin's result and releases it below, after the numbers
        // have been copied out.
        RValue result = CallBuiltin(name, std::move(args));
        std::vector<double> row;
        // A result that is not an array, or has zero or several rows, becomes {-999}, so it can
        // never match an expected row, not even the empty one.
        if (Value_Kind(&result) != VALUE_ARRAY || result.pArray->rowCount != 1)
            row = {-999};
        else
            for (int32_t i = 0; i < result.pArray->rows[0].length; ++i)
                row.push_back(result.pArray->rows[0].items[i].val);
        Value_Release(&result);
        return row;
    }
    ErrorsReturn errorsReturn;
};

// An empty list and an unknown group both still give one row with no items; a second argument
// makes the builtin answer -1 and set Error_Last.
TEST_F(TextureSoundBuiltinsTest, GroupListsAreOneRowArraysEvenWhenEmpty)
{
    EXPECT_EQ(Row("texturegroup_get_sprites", {TextArg("grp")}), (std::vector<double>{1, 0}));
    EXPECT_EQ(Row("texturegroup_get_tilesets", {TextArg("grp")}), (std::vector<double>{7}));
    EXPECT_EQ(Row("texturegroup_get_fonts", {TextArg("grp")}), (std::vector<double>{}));
    EXPECT_EQ(Row("texturegroup_get_fonts", {TextArg("nope")}), (std::vector<double>{}));
    // Only the count is checked, since texture ids depend on how the loader numbered the pages.
    EXPECT_EQ(Row("texturegroup_get_textures", {TextArg("grp")}).size(), 1u);
    EXPECT_EQ(BuiltinNumber("texturegroup_get_sprites", {TextArg("grp"), NumberArg(1)}), -1);
    ASSERT_NE(Error_Last, nullptr);
    EXPECT_THAT(Error_Last->text, HasSubstr("texturegroup_get_sprites() - needs the name of the texture group"));
}

// For an unknown name texture_is_ready answers 0 and writes its reason to the main output.
// texture_flush answers -1 whether the group exists or not, and a numeric id of -5 is accepted
// without an error.
TEST_F(TextureSoundBuiltinsTest, TextureQueriesNameMissingGroupsAndFlushAlwaysAnswersMinusOne)
{
    EXPECT_EQ(BuiltinNumber("texture_is_ready", {TextArg("nope")}), 0);
    EXPECT_THAT(MainText(), HasSubstr("texture_is_ready(): Texture group nope not found\n"));
    EXPECT_EQ(BuiltinNumber("texture_flush", {TextArg("nope")}), -1);
    EXPECT_EQ(BuiltinNumber("texture_flush", {TextArg("grp")}), -1);
    EXPECT_EQ(BuiltinNumber("texture_prefetch", {NumberArg(-5)}), -1);
    EXPECT_EQ(BuiltinNumber("texture_is_ready", {NumberArg(-5)}), 0);
    EXPECT_EQ(BuiltinNumber("texture_debug_messages", {NumberArg(2)}), -1);
    EXPECT_EQ(TextureDebugLevel, 2);
}

// Table id 9999 belongs to no group. At level 1 the flush line is left out, and at level 2 it is
// written with "Group: None".
TEST_F(TextureSoundBuiltinsTest, TheLogNamesGroupsAndOnlyAtLevelTwoTexturesOfNone)
{
    GraphicsTexture loose;
    loose.tableId = 9999;
    loose.width = 4;
    loose.height = 2;
    TextureDebugLevel = 1;
    Texture_LogFlushed(&loose);
    EXPECT_EQ(DebugText().find("Texture flushed"), std::string::npos);
    TextureDebugLevel = 2;
    Texture_LogFlushed(&loose);
    EXPECT_THAT(DebugText(), HasSubstr("Texture flushed - Group: None, Texture ID: 9999, Width: 4, Height 2\n"));
    const std::vector<double> ids = Row("texturegroup_get_textures", {TextArg("grp")});
    GraphicsTexture grouped;
    // The group's first texture id makes this texture one that the log can name by its group even
    // at level 1.
    grouped.tableId = int32_t(ids.at(0));
    TextureDebugLevel = 1;
    Texture_LogUnpacked(&grouped);
    EXPECT_THAT(DebugText(), HasSubstr("Texture unpacked - Group: \"grp\", Texture ID: "));
    // With id -1 an unpack at level 1 adds nothing at all, which the unchanged debug text shows.
    loose.tableId = -1;
    const std::string before = DebugText();
    Texture_LogUnpacked(&loose);
    EXPECT_EQ(DebugText(), before);
}

// Id 40 is past every sound of the sample game. The numeric queries answer -1 or 0, and both name
// queries answer "<undefined>" as a string.
TEST_F(TextureSoundBuiltinsTest, LegacySoundQueriesAnswerForMissingSounds)
{
    EXPECT_EQ(BuiltinNumber("sound_get_kind", {NumberArg(40)}), -1);
    EXPECT_EQ(BuiltinNumber("sound_get_preload", {NumberArg(40)}), 0);
    EXPECT_EQ(BuiltinNumber("sound_exists", {NumberArg(40)}), 0);
    RValue a = CallBuiltin("sound_name", {NumberArg(40)});
    RValue b = CallBuiltin("sound_get_name", {NumberArg(40)});
    EXPECT_STREQ(Value_GetCString(&a), "<undefined>");
    EXPECT_STREQ(Value_GetCString(&b), "<undefined>");
    Value_Release(&a);
    Value_Release(&b);
}

}  // namespace
}  // namespace texturesoundtest
