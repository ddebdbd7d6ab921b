// The 2-D shapes and the surface built-ins in headless GL: which pixels a
// shape covers, and a surface drawn into with shapes and then drawn into
// the frame keeps its top row at the top.
#include "ScriptCall.h"
#include "TextureTestSupport.h"

#include "runner/functions/PrimitiveBuiltins.h"
#include "runner/functions/SpriteDrawBuiltins.h"
#include "runner/graphics/DrawState.h"
#include "runner/graphics/Primitive.h"
#include "runner/graphics/Surface.h"

namespace {

// Draws shapes into the headless GL frame, both directly and through script built-ins, then reads
// pixels back to check coverage, clears, surface orientation and error reports. The fixture maps
// the viewport and view one to one onto the kWidth by kHeight frame, so shape coordinates are
// pixel coordinates. Colours given to Draw_SetColour have red in the low byte, so 0x0000FF reads
// back red.
const TexturePixel kBlackPixel{0, 0, 0, 255};
const TexturePixel kRedPixel{255, 0, 0, 255};
const TexturePixel kBluePixel{0, 0, 255, 255};

class PrimitivePixelTest : public TextureDeviceTest {
protected:
    void SetUp() override
    {
        TextureDeviceTest::SetUp();
        Graphics_SetViewport(0, 0, kWidth, kHeight);
        Graphics_SetView(0, 0, kWidth, kHeight, 0);
        Draw_ResetToBlack();
        Draw_ResetCirclePrecision();
    }
    void TearDown() override
    {
        // Draws into the frame until the surface target stack is empty, so a test that stops early
        // cannot leave the next test drawing into a surface.
        while (Surface_StackDepth() > 0)
            Surface_ResetTarget();
        Surface_FreeAll();
        Draw_ResetToBlack();
        TextureDeviceTest::TearDown();
    }
};

TEST_F(PrimitivePixelTest, AFilledRectangleCoversItsCornersAndNothingBeyond)
{
    Draw_SetColour(0x0000FF);
    // A filled rectangle from (2, 2) to (5, 4) includes both corner pixels; each probe that should
    // stay black lies one pixel beyond a side.
    Draw_Rectangle(2, 2, 5, 4, false);
    const struct {
        int x, y;
        TexturePixel expected;
    } probes[] = {
        {2, 2, kRedPixel}, {5, 2, kRedPixel}, {5, 4, kRedPixel}, {2, 4, kRedPixel},
        {1, 2, kBlackPixel}, {6, 3, kBlackPixel}, {3, 1, kBlackPixel}, {3, 5, kBlackPixel},
    };
    for (const auto& p : probes)
        EXPECT_EQ(Read(p.x, p.y), p.expected) << p.x << ", " << p.y;
}

TEST_F(PrimitivePixelTest, AnOutlinedRectangleLeavesItsInsideAndKeepsItsCorners)
{
    Draw_SetColour(0xFF0000);
    Draw_Rectangle(10, 2, 16, 8, true);
    for (const auto& [x, y] : {std::pair{10, 2}, std::pair{16, 2}, std::pair{16, 8}, std::pair{10, 8}})
        EXPECT_EQ(Read(x, y), kBluePixel) << x << ", " << y;
    // The middle of the top edge is drawn; the inside (13, 5) and just past the right edge (17, 5)
    // stay black.
    EXPECT_EQ(Read(13, 2), kBluePixel);
    EXPECT_EQ(Read(13, 5), kBlackPixel);
    EXPECT_EQ(Read(17, 5), kBlackPixel);
}

TEST_F(PrimitivePixelTest, AFilledCircleCoversItsCentreButNotItsBoxCorners)
{
    Draw_SetColour(0x0000FF);
    Draw_Circle(40, 16, 8, false);
    EXPECT_EQ(Read(40, 16), kRedPixel);
    // (33, 16) is 7 left of the centre, inside radius 8. The box corners (33, 9) and (47, 23) are
    // about 9.9 away and stay black.
    EXPECT_EQ(Read(33, 16), kRedPixel);
    EXPECT_EQ(Read(33, 9), kBlackPixel);
    EXPECT_EQ(Read(47, 23), kBlackPixel);
}

TEST_F(PrimitivePixelTest, ClearAlphaClearsToTransparentAndClearIsAlwaysOpaque)
{
    Draw_SetAlpha(0.25f);
    // Clears to alpha 0 despite the draw alpha of 0.25; draw_clear then gives an opaque pixel.
    Draw_ClearAlpha(0, 0);
    EXPECT_EQ(Read(5, 5), (TexturePixel{0, 0, 0, 0}));
    ScriptCalls calls;
    Primitive_RegisterBuiltins();
    calls.Call("draw_clear", {Real(0x0000FF)});
    EXPECT_EQ(Read(5, 5), kRedPixel);
}

TEST_F(PrimitivePixelTest, ASurfaceDrawnWithShapesKeepsItsTopRowAtTheTopInTheFrame)
{
    ScriptCalls calls;
    Primitive_RegisterBuiltins();
    SpriteDraw_RegisterBuiltins();
    const int32_t id = Surface_Create(16, 8, -1);
    ASSERT_TRUE(Surface_SetTarget(id));
    Draw_Clear(0xFFFF0000u);               // blue
    Draw_SetColour(0x0000FF);
    // Covers pixels (0..3, 0..1) of the 16 x 8 surface.
    Draw_Rectangle(0, 0, 3, 1, false);     // red in the top-left corner only
    ASSERT_TRUE(Surface_ResetTarget());

    calls.Call("draw_surface", {Real(id), Real(8), Real(4)});
    EXPECT_TRUE(calls.reports.empty());
    // Drawn at (8, 4), the red block appears at (8..11, 4..5), so the surface is not flipped; (24,
    // 11) lies one past the surface's right edge.
    EXPECT_EQ(Read(8, 4), kRedPixel);
    EXPECT_EQ(Read(11, 5), kRedPixel);
    EXPECT_EQ(Read(12, 5), kBluePixel);
    EXPECT_EQ(Read(8, 11), kBluePixel);
    EXPECT_EQ(Read(23, 11), kBluePixel);
    EXPECT_EQ(Read(24, 11), kBlackPixel);

    // Stretched to nothing: nothing drawn and nothing reported.
    Draw_ClearAlpha(0, 1);
    calls.Call("draw_surface_stretched", {Real(id), Real(0), Real(0), Real(0), Real(0)});
    EXPECT_TRUE(calls.reports.empty());
    EXPECT_EQ(Read(0, 0), kBlackPixel);

    // id + 50 was never created.
    calls.Call("draw_surface", {Real(id + 50), Real(0), Real(0)});
    EXPECT_TRUE(calls.OnlyReport("Trying to use non-existing surface.", false));
    calls.Call("draw_surface_part", {Real(id + 50), Real(0), Real(0), Real(1), Real(1), Real(0), Real(0)});
    EXPECT_TRUE(calls.OnlyReport("Trying to use non-existing surface.", false));
}

}  // namespace
