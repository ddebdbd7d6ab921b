// The texture and UV built-ins over texture-page entries and texture-table
// entries made by hand: where a picture lies on its page, what a plain
// texture id answers, and the reports for missing assets.
#include "ScriptCall.h"

#include "runner/data/TexturePage.h"
#include "runner/graphics/TexturePageHandles.h"
#include "runner/functions/TextureUVBuiltins.h"
#include "runner/graphics/Image.h"
#include "runner/graphics/TextureTable.h"

#include <gtest/gtest.h>

#include <vector>

namespace texture_uv_test {
namespace {

// Each test starts with the built-ins registered and a 256 x 256 white texture whose table id is
// `page`, so every UV below is measured against 256 pixels.
class TextureUV : public ::testing::Test {
protected:
    void SetUp() override
    {
        TextureUV_RegisterBuiltins();
        const std::vector<uint8_t> pixels(256 * 256 * 4, 0xFF);
        page = Texture_CreateFromData(256, 256, pixels.data(), uint32_t(pixels.size()));
        ASSERT_GE(page, 0);
    }
    // Handles go before the table is emptied, and the global scale goes back to 1 because
    // GlobalScaleTakesOnlyPowersOfTwo leaves it at 4.
    void TearDown() override
    {
        TexturePage_ResetHandles();
        Texture_FreeAll();
        Texture_GlobalScale = 1;
    }

    // Collects the first row of an array result as doubles; any other result, or an empty array,
    // gives an empty vector, so a missing answer fails the comparison.
    std::vector<double> Uvs(const char* name, std::vector<RValue> args)
    {
        RValue r = calls.Call(name, std::move(args));
        std::vector<double> out;
        if (Value_Kind(&r) == VALUE_ARRAY && r.pArray != nullptr && r.pArray->rowCount > 0)
            for (int32_t i = 0; i < r.pArray->rows[0].length; ++i)
                out.push_back(r.pArray->rows[0].items[i].val);
        Value_Release(&r);
        return out;
    }

    // A result that is not a number comes back as -999, which no expected value here matches.
    double Number(const char* name, std::vector<RValue> args)
    {
        RValue r = calls.Call(name, std::move(args));
        const double x = Value_Kind(&r) == VALUE_NUMBER ? r.val : -999;
        Value_Release(&r);
        return x;
    }

    ScriptCalls calls;
    int32_t page = -1;
};

TEST_F(TextureUV, PageEntriesGiveTheirRectangleCropAndScale)
{
    // Each entry is expected to give eight values: four page UVs, the crop offset, then kept size
    // over original size. For the first case, 64/256 = 0.25 and (64 + 32)/256 = 0.375. For the
    // second, (128 + 16)/256 = 0.5625, then the offset (8, 4) and 32/64 = 0.5, 16/64 = 0.25.
    const int16_t p = int16_t(page);
    struct Case {
        const char* what;
        TexturePageEntry entry;
        std::vector<double> uvs;
    } cases[] = {
        {"a whole 32 x 32 frame at (64, 0)", {64, 0, 32, 32, 0, 0, 32, 32, 32, 32, p},
         {0.25, 0, 0.375, 0.125, 0, 0, 1, 1}},
        {"a 64 x 64 image cropped to 32 x 16 at (8, 4)", {0, 128, 32, 16, 8, 4, 32, 16, 64, 64, p},
         {0, 0.5, 0.125, 0.5625, 8, 4, 0.5, 0.25}},
    };
    for (Case& c : cases) {
        // A handle is taken for each entry and released afterwards, so no handle carries over to
        // the next case.
        const int32_t handle = TexturePage_GetHandle(&c.entry);
        EXPECT_EQ(Uvs("texture_get_uvs", {Real(handle)}), c.uvs) << c.what;
        TexturePage_ReleaseHandle(&c.entry);
    }
    // Anything that is not a live handle answers the whole texture: -1, a plain table id, or a
    // number shaped like a handle that was never issued.
    const std::vector<double> plain{0, 0, 1, 1, 0, 0, 1, 1};
    EXPECT_EQ(Uvs("texture_get_uvs", {Real(-1)}), plain);
    EXPECT_EQ(Uvs("texture_get_uvs", {Real(page)}), plain);
    EXPECT_EQ(Uvs("texture_get_uvs", {Real(0x40000123)}), plain) << "a handle never handed out";
}

TEST_F(TextureUV, WidthsAreTheRegisteredPartOfTheTextureObject)
{
    const std::vector<uint8_t> pixels(128 * 4, 0xFF);
    const int32_t id = Texture_CreateFromData(128, 1, pixels.data(), uint32_t(pixels.size()));
    // Only the registered width counts: 100/128 = 0.78125, while the height stays 1/1.
    Texture_GetEntry(id)->width = 100;  // a 100-pixel image in a 128-pixel object
    EXPECT_EQ(Number("texture_get_width", {Real(id)}), 0.78125);
    EXPECT_EQ(Number("texture_get_height", {Real(id)}), 1);
    // Ids with no texture, including one just freed, answer 1 and make no report.
    EXPECT_EQ(Number("texture_get_width", {Real(-1)}), 1);
    EXPECT_EQ(Number("texture_get_height", {Real(99)}), 1);
    EXPECT_EQ(Number("texture_exists", {Real(id)}), 1);
    Texture_Free(id);
    EXPECT_EQ(Number("texture_exists", {Real(id)}), 0);
    EXPECT_EQ(Number("texture_get_width", {Real(id)}), 1);
    EXPECT_TRUE(calls.reports.empty());
}

TEST_F(TextureUV, GlobalScaleTakesOnlyPowersOfTwo)
{
    // 4 is stored; 3 is not a power of two, and 0 and -2 are not positive, so each is refused and
    // 4 stays.
    calls.Call("texture_global_scale", {Real(4)});
    EXPECT_TRUE(calls.reports.empty());
    EXPECT_EQ(Texture_GlobalScale, 4);
    for (double bad : {3.0, 0.0, -2.0}) {
        calls.Call("texture_global_scale", {Real(bad)});
        EXPECT_TRUE(calls.OnlyReport("texture global scale needs to be a positive power of 2 integer", true)) << bad;
        EXPECT_EQ(Texture_GlobalScale, 4) << "an invalid scale stores nothing";
    }
}

TEST_F(TextureUV, MissingAssetsReport)
{
    const struct {
        const char* name;
        const char* message;
    } cases[] = {
        {"sprite_get_uvs", "Trying to get texture from non-existing sprite."},
        {"sprite_get_texture", "Trying to get texture from non-existing sprite."},
        {"background_get_uvs", "Trying to get texture from non-existing background."},
        {"background_get_texture", "Trying to get texture from non-existing background."},
        {"font_get_uvs", "trying to get texture from non-existing font"},
        {"font_get_texture", "trying to get texture from non-existing font"},
    };
    for (const auto& c : cases) {
        RValue r = calls.Call(c.name, {Real(7), Real(0)});
        Value_Release(&r);
        EXPECT_TRUE(calls.OnlyReport(c.message, false)) << c.name;
    }
}

}  // namespace
}  // namespace texture_uv_test
