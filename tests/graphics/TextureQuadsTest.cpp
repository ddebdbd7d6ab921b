// The textured-quad emitters, read straight from the batch: geometry,
// texture coordinates, alpha packings, rotation thresholds, crops and the
// corner order of tiled page entries.
#include "runner/data/TexturePage.h"
#include "runner/graphics/Batcher.h"
#include "runner/graphics/DrawState.h"
#include "runner/graphics/TextureObject.h"
#include "runner/graphics/TextureQuads.h"
#include "runner/graphics/TextureTable.h"
#include "runner/graphics/Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

class TextureQuadsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        VertexBatch_Release();
        const std::vector<uint32_t> white(64 * 32, 0xFFFFFFFFu);
        m_page = Texture_CreateFromData(64, 32, reinterpret_cast<const uint8_t*>(white.data()), 64 * 32 * 4);
    }
    void TearDown() override
    {
        VertexBatch_Release();
        Draw_CornerIds = false;
        Draw_SetAlpha(1);
        Texture_FreeAll();
    }

    static std::vector<TexturedVertex> Vertices()
    {
        const auto* v = reinterpret_cast<const TexturedVertex*>(g_VertexBatch.staging);
        return std::vector<TexturedVertex>(v, v + g_VertexBatch.count);
    }

    // A 10 x 8 frame cropped to 6 x 4 at (2, 3), at (16, 8) on the page.
    TexturePageEntry Entry() const
    {
        return TexturePageEntry{16, 8, 6, 4, 2, 3, 6, 4, 10, 8, int16_t(m_page)};
    }

    int32_t m_page = -1;
};

TEST_F(TextureQuadsTest, AlphaPackings)
{
    struct Case {
        float alpha;
        uint32_t plain, rounded;
    } cases[] = {{1.5f, 255, 255}, {-0.2f, 0, 0}, {0.999f, 254, 255}, {0.5f, 127, 128}, {0.0f, 0, 0},
                 {1e10f, 255, 255}, {-1e10f, 0, 0}, {std::nanf(""), 0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(TextureQuad_PackPlain(0x123456, c.alpha), c.plain << 24 | 0x123456u) << c.alpha;
        EXPECT_EQ(TextureQuad_PackRounded(0xAB123456, c.alpha), c.rounded << 24 | 0x123456u) << c.alpha;
        EXPECT_EQ(Colour_WithAlpha(0xAB123456, c.alpha), c.plain << 24 | 0x123456u) << c.alpha;
    }
}

TEST_F(TextureQuadsTest, ExtDrawsTheEntrySizeWithOriginAndScale)
{
    ASSERT_TRUE(Texture_DrawExt(m_page, 4, 2, 100, 50, 2, 1, 0.0005f, 0x0000FF, 1.0f));
    const std::vector<TexturedVertex> v = Vertices();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_FLOAT_EQ(v[0].x, 92);   // 100 - 4 x 2, the small angle not applied
    EXPECT_FLOAT_EQ(v[0].y, 48);
    EXPECT_FLOAT_EQ(v[2].x, 92 + 128);
    EXPECT_FLOAT_EQ(v[2].y, 48 + 32);
    EXPECT_FLOAT_EQ(v[2].u, 1.0f);
    EXPECT_EQ(v[0].colour, 0xFF0000FFu);
    EXPECT_FALSE(Texture_DrawExt(99, 0, 0, 0, 0, 1, 1, 0, 0, 1)) << "no such texture";

    // The General emitters do turn by that angle.
    VertexBatch_Release();
    ASSERT_TRUE(Texture_DrawGeneral(m_page, 0, 0, 10, 10, 0, 0, 1, 1, 0.0005f, 0, 0, 0, 0, 1));
    EXPECT_NE(Vertices()[1].y, 0.0f);
}

TEST_F(TextureQuadsTest, EmptyEntryDrawsAsEightByEightAndStaysSo)
{
    const int32_t id = Texture_Register(GraphicsTexture_Create(0, 0, 0, 0, TextureFormat_RGBA8), 0, 0);
    ASSERT_TRUE(Texture_DrawExt(id, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1));
    EXPECT_FLOAT_EQ(Vertices()[2].x, 8);
    EXPECT_FLOAT_EQ(Vertices()[2].u, 1.0f);
    EXPECT_EQ(Texture_GetEntry(id)->width, 8);
    EXPECT_FLOAT_EQ(Texture_GetEntry(id)->texelWidth, 0.125f);
}

TEST_F(TextureQuadsTest, PageEntryTakesItsCropAndSourceRectangle)
{
    TexturePageEntry e = Entry();
    ASSERT_TRUE(PageEntry_DrawSimple(&e, 10, 20));
    std::vector<TexturedVertex> v = Vertices();
    EXPECT_FLOAT_EQ(v[0].x, 12);
    EXPECT_FLOAT_EQ(v[0].y, 23);
    EXPECT_FLOAT_EQ(v[2].x, 18);
    EXPECT_FLOAT_EQ(v[0].u, 16.0f / 64);
    EXPECT_FLOAT_EQ(v[2].v, 12.0f / 32);
    EXPECT_EQ(v[0].colour, 0xFFFFFFFFu);

    Draw_SetAlpha(0.5f);  // kept as the alpha byte 127
    VertexBatch_Release();
    ASSERT_TRUE(PageEntry_DrawSimple(&e, 10, 20));
    EXPECT_EQ(Vertices()[0].colour, 0x7FFFFFFFu) << "white at the draw alpha";

    // A target width of 0 draws one unit wide and is written back as 1.
    e.targetWidth = 0;
    VertexBatch_Release();
    ASSERT_TRUE(PageEntry_DrawExt(&e, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1));
    EXPECT_EQ(e.targetWidth, 1);
    EXPECT_FLOAT_EQ(Vertices()[2].x - Vertices()[0].x, 1);
    EXPECT_FALSE(PageEntry_DrawExt(nullptr, 0, 0, 0, 0, 1, 1, 0, 0, 1));
}

TEST_F(TextureQuadsTest, PartsAreClippedToTheCrop)
{
    TexturePageEntry e = Entry();
    // Wholly in the transparent margin left of the crop: nothing, but true.
    ASSERT_TRUE(PageEntry_DrawPart(&e, 0, 0, 2, 8, 0, 0, 1, 1, 0, 0xFFFFFF, 1));
    EXPECT_EQ(g_VertexBatch.count, 0u);
    // From (1, 1) of the frame: the anchor moves by the clipped margin.
    ASSERT_TRUE(PageEntry_DrawPart(&e, 1, 1, 4, 4, 50, 60, 1, 1, 0, 0xFFFFFF, 1));
    const std::vector<TexturedVertex> v = Vertices();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_FLOAT_EQ(v[0].x, 51);
    EXPECT_FLOAT_EQ(v[0].y, 62);
    EXPECT_FLOAT_EQ(v[1].x, 51 + 3) << "width 4 less the margin of 1";
    EXPECT_FLOAT_EQ(v[2].y, 62 + 2) << "third vertex is the bottom-left";
    EXPECT_FLOAT_EQ(v[0].u, 16.0f / 64);
}

TEST_F(TextureQuadsTest, TiledPageEntryCoversTheViewWithTiledCornerOrder)
{
    Draw_CornerIds = true;
    uint32_t corner[4];
    std::copy_n(Colour_CornerColours(0xFFFFFF, 1), 4, corner);
    EXPECT_EQ(corner[0] & 0x10001u, 0u) << "corner 1 carries neither id bit";
    EXPECT_EQ(corner[3] & 0x10001u, 0x10001u) << "corner 4 both";
    Graphics_SetViewBounds(0, 0, 30, 16, 0);  // bounds (0, 0)..(30, 16)
    TexturePageEntry e = Entry();
    ASSERT_TRUE(PageEntry_DrawTiled(&e, 0, 0, 3, 2, 1, 1, true, true, 0, 0, 0, 0, 0xFFFFFF, 1));
    const std::vector<TexturedVertex> v = Vertices();
    ASSERT_FALSE(v.empty());
    ASSERT_EQ(v.size() % 6, 0u);
    // Columns of 10: trunc((30 + 9) / 10 + 2) = 5; rows of 8: trunc((16 + 7) / 8 + 2) = 4.
    EXPECT_EQ(v.size(), 6u * 5 * 4);
    EXPECT_EQ(v[0].colour, corner[1]) << "top-left carries corner 2";
    EXPECT_EQ(v[1].colour, corner[2]) << "top-right corner 3";
    EXPECT_EQ(v[2].colour, corner[3]) << "bottom-right corner 4";
    EXPECT_EQ(v[4].colour, corner[0]) << "bottom-left corner 1";
    // First column: fmod(3 - 0, 10) + 0 - 10 = -7, plus the crop offset 2.
    EXPECT_FLOAT_EQ(v[0].x, -5);

    // Only the Ext and Simple emitters write a target width of 0 back as 1.
    TexturePageEntry thin = Entry();
    thin.targetWidth = 0;
    VertexBatch_Release();
    ASSERT_TRUE(PageEntry_DrawTiled(&thin, 0, 0, 3, 2, 1, 1, true, true, 0, 0, 0, 0, 0xFFFFFF, 1));
    EXPECT_EQ(thin.targetWidth, 0);
    EXPECT_FLOAT_EQ(Vertices()[1].x, Vertices()[0].x);

    TexturePageEntry flat = Entry();
    flat.boundingWidth = 0;
    EXPECT_FALSE(PageEntry_DrawTiled(&flat, 0, 0, 0, 0, 1, 1, true, false, 0, 0, 0, 0, 0, 1))
        << "a frame of no width would tile without end";
}

TEST_F(TextureQuadsTest, TiledTextureStepsByTheTruncatedTileSize)
{
    // A 64 x 32 entry at scale 0.25: tiles of 16 x 8 over a 40 x 10 view.
    const uint64_t before = g_VertexBatch.reserveCalls;
    ASSERT_TRUE(Texture_DrawTiled(m_page, 0, 0, 5, 3, 0.25f, 0.25f, true, true, 0, 0, 40, 10, 0xFFFFFF, 1));
    // Columns at -11, 5, 21, 37 and rows at -5, 3: one fan of four vertices each.
    EXPECT_EQ(g_VertexBatch.reserveCalls - before, 8u);
    const std::vector<TexturedVertex> last = Vertices();
    ASSERT_EQ(last.size(), 4u);
    EXPECT_FLOAT_EQ(last[0].x, 37);
    EXPECT_FLOAT_EQ(last[0].y, 3);
    EXPECT_FLOAT_EQ(last[2].x, 37 + 16);
    // x 2.5 is taken as 2 (ties to even): columns at -14 and 2 over a 10-wide view.
    ASSERT_TRUE(Texture_DrawTiled(m_page, 0, 0, 2.5f, 3, 0.25f, 0.25f, true, false, 0, 0, 10, 10, 0xFFFFFF, 1));
    EXPECT_FLOAT_EQ(Vertices()[0].x, 2);
    EXPECT_FALSE(Texture_DrawTiled(m_page, 0, 0, 0, 0, 0.001f, 1, true, true, 0, 0, 10, 10, 0, 1))
        << "a tile narrower than a unit is refused";
}

}  // namespace
