// A frame one texel wide tiled across the view (the screen filter's lines)
// is sent as one quad a row instead of one a column: the row covers exactly
// the columns' extent with the same texture rows and colours, so point
// sampling gives every pixel the same texel. Interpolation, a shader,
// colours that change across, or a frame with room beside its texel keep
// the quad a column.
#include "runner/data/TexturePage.h"
#include "runner/graphics/Batcher.h"
#include "runner/graphics/DrawState.h"
#include "runner/graphics/RenderState.h"
#include "runner/graphics/TextureObject.h"
#include "runner/graphics/TextureQuads.h"
#include "runner/graphics/TextureTable.h"
#include "runner/graphics/Transform.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class TiledRowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        VertexBatch_Release();
        const std::vector<uint32_t> white(16 * 64, 0xFFFFFFFFu);
        m_page = Texture_CreateFromData(16, 64, reinterpret_cast<const uint8_t*>(white.data()), 16 * 64 * 4);
        Graphics_SetViewBounds(0, 0, 569, 320, 0);
    }
    void TearDown() override
    {
        VertexBatch_Release();
        Draw_CornerIds = false;
        RenderState_SetInterpolation(false);
        Texture_FreeAll();
    }

    static std::vector<TexturedVertex> Vertices()
    {
        const auto* v = reinterpret_cast<const TexturedVertex*>(g_VertexBatch.staging);
        return std::vector<TexturedVertex>(v, v + g_VertexBatch.count);
    }

    // A 1 x 40 frame at (3, 5) on the page, nothing cropped.
    TexturePageEntry Line() const { return TexturePageEntry{3, 5, 1, 40, 0, 0, 1, 40, 1, 40, int16_t(m_page)}; }

    size_t Draw(TexturePageEntry e, float scale)
    {
        VertexBatch_Release();
        EXPECT_TRUE(PageEntry_DrawTiled(&e, 0, 0, 0, 0, scale, scale, true, true, 0, 0, 0, 0, 0, 0.25f));
        return Vertices().size() / 6;
    }

    int32_t m_page = -1;
};

TEST_F(TiledRowTest, OneTexelColumnsOfARowBecomeOneQuadOverTheSameExtent)
{
    const struct {
        float scale;
        size_t columns, rows;
    } cases[] = {{1, 571, 10}, {2, 287, 6}};
    for (const auto& c : cases) {
        ASSERT_EQ(Draw(Line(), c.scale), c.rows) << "scale " << c.scale;
        const std::vector<TexturedVertex> v = Vertices();
        const float cw = c.scale, ch = 40 * c.scale;
        for (size_t row = 0; row < c.rows; ++row) {
            const TexturedVertex* q = &v[row * 6];
            EXPECT_FLOAT_EQ(q[0].x, -cw) << "starts where the first column did";
            EXPECT_FLOAT_EQ(q[1].x, -cw + float(c.columns) * cw) << "ends where the last column did";
            EXPECT_FLOAT_EQ(q[0].y, -ch + float(row) * ch);
            EXPECT_FLOAT_EQ(q[4].y - q[0].y, ch);
            EXPECT_FLOAT_EQ(q[0].u, 3.0f / 16) << "the texel's left edge";
            EXPECT_FLOAT_EQ(q[1].u, 4.0f / 16) << "to its right edge, stretched over the row";
            EXPECT_FLOAT_EQ(q[0].v, 5.0f / 64);
            EXPECT_FLOAT_EQ(q[4].v, 45.0f / 64);
            EXPECT_EQ(q[0].colour, q[1].colour);
            EXPECT_EQ(q[0].colour, q[2].colour);
        }
    }
}

TEST_F(TiledRowTest, SamplingShadingOrRoomBesideTheTexelKeepsAQuadAColumn)
{
    // A view small enough for one batch: 202 columns of 1, 4 rows of 40.
    Graphics_SetViewBounds(0, 0, 200, 80, 0);
    const size_t perColumn = 202 * 4;
    RenderState_SetInterpolation(true);
    EXPECT_EQ(Draw(Line(), 1), perColumn) << "interpolation reads the texels beside";
    RenderState_SetInterpolation(false);

    Draw_CornerIds = true;
    EXPECT_EQ(Draw(Line(), 1), perColumn) << "colours change across each column";
    Draw_CornerIds = false;

    TexturePageEntry padded = Line();
    padded.boundingWidth = 2;
    EXPECT_EQ(Draw(padded, 1), 102u * 4) << "columns with a gap between them";
    TexturePageEntry wide = Line();
    wide.sourceWidth = wide.targetWidth = wide.boundingWidth = 2;
    EXPECT_EQ(Draw(wide, 1), 102u * 4);
}

}  // namespace
