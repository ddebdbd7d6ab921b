// Surfaces on the headless GL device: drawn into and read back, drawn into
// the frame, the target stack restoring targets, viewports and views, the
// stack's limits and misuse reports, reads outside the surface, and
// multisampled surfaces resolved before they are read.
#include "DeviceColours.h"
#include "TextureTestSupport.h"

#include "common/ErrorsReturn.h"
#include "runner/core/Error.h"
#include "runner/core/RefString.h"
#include "runner/graphics/Bitmap32.h"
#include "runner/graphics/RenderState.h"
#include "runner/graphics/AppSurface.h"
#include "runner/graphics/TextureObject.h"
#include "runner/graphics/TextureQuads.h"
#include "runner/graphics/gl/GLTexture.h"

#include <gmock/gmock.h>

#include <cstring>
#include <string>

namespace {

using ::testing::HasSubstr;

// Fills the rectangle from (x0, y0) up to but not including (x1, y1) with one colour, as two
// triangles pushed into the vertex batch. Drawing happens when the batch is flushed, so the colour
// shows only after a flush, a read or a target change. For example, FillRect(0, 0, 4, 2) covers
// pixels x 0..3 and y 0..1.
void FillRect(float x0, float y0, float x1, float y1, uint32_t colour)
{
    // The two triangles share the diagonal from (x1, y0) to (x0, y1), so together they cover the
    // whole rectangle with no gap along that edge.
    const Vertex16 v[6] = {{x0, y0, 0, colour}, {x1, y0, 0, colour}, {x0, y1, 0, colour},
                           {x1, y0, 0, colour}, {x1, y1, 0, colour}, {x0, y1, 0, colour}};
    void* out = VertexBatchReserve(Primitive_TriangleList, nullptr, 16, 6);
    // A failed ASSERT here only returns from this helper; the calling test keeps running and fails
    // at its own pixel checks.
    ASSERT_NE(out, nullptr);
    // Copies all six vertices at once, so the batch must have given room for exactly the six
    // reserved above.
    std::memcpy(out, v, sizeof v);
}

class SurfaceTest : public TextureDeviceTest {
protected:
    // Each test starts with an empty report list and with the viewport and view covering the whole
    // frame, because the surface tests compare against those frame-sized values after the stack is
    // emptied.
    void SetUp() override
    {
        TextureDeviceTest::SetUp();
        s_reports.clear();
        Graphics_SetViewport(0, 0, kWidth, kHeight);
        Graphics_SetView(0, 0, kWidth, kHeight, 0);
    }
    // Pops every entry still on the stack before freeing surfaces, so no surface is freed while it
    // is a target. Also turns antialiasing off again after the multisample test sets it to 4.
    void TearDown() override
    {
        while (Surface_StackDepth() > 0)
            Surface_ResetTarget();
        Surface_FreeAll();
        Display_SetAntialias(0);
        TextureDeviceTest::TearDown();
        Error_FatalShown = false;
    }

    // Reads a single pixel back as RGBA bytes. The buffer starts at zero, so a failed read gives a
    // zero pixel as well as the failed expectation.
    static TexturePixel SurfacePixel(int32_t id, int x, int y)
    {
        uint8_t p[4] = {};
        EXPECT_TRUE(Surface_ReadPixels(id, x, y, 1, 1, p));
        return {p[0], p[1], p[2], p[3]};
    }

    // The report of the last raised error: each one ended the game and came
    // back here.
    static std::string LastReport()
    {
        // Moves a newly raised error into the list once and clears the flag. A later call with no
        // new error returns the same report again.
        if (Error_FatalShown) {
            s_reports.push_back(Error_Last != nullptr ? Error_Last->text : "");
            Error_FatalShown = false;
        }
        return s_reports.empty() ? "" : s_reports.back();
    }

    // Shared by all tests and cleared in SetUp, so a report never carries over from one test into
    // the next.
    static inline std::vector<std::string> s_reports;
    ErrorsReturn m_errorsReturn;
};

TEST_F(SurfaceTest, DrawnIntoReadBackAndDrawnIntoTheFrame)
{
    // An id of -1 lets the id be chosen; an explicit id is only taken when a record for it exists.
    const int32_t id = Surface_Create(16, 8, -1);
    ASSERT_GE(id, 0);
    ASSERT_TRUE(Surface_SetTarget(id));
    Graphics_Clear(kRed, 1.0f, 0, Clear_Colour);
    // After the red clear, only surface pixels x 0..3 and y 0..1 are green.
    FillRect(0, 0, 4, 2, kGreen);  // top-left corner of the surface
    ASSERT_TRUE(Surface_ResetTarget());
    EXPECT_EQ(SurfacePixel(id, 0, 0), TexturePixelOf(kGreen));
    EXPECT_EQ(SurfacePixel(id, 3, 1), TexturePixelOf(kGreen));
    // (4, 1) is the first pixel right of the green block, so it keeps the red clear.
    EXPECT_EQ(SurfacePixel(id, 4, 1), TexturePixelOf(kRed));
    EXPECT_EQ(SurfacePixel(id, 15, 7), TexturePixelOf(kRed));
    // While the surface was the target, the frame kept the black from the fixture's setup.
    EXPECT_EQ(Read(0, 0), TexturePixelOf(kBlack)) << "the frame was not drawn into";

    // The 16x8 surface placed at (8, 4) covers frame pixels x 8..23 and y 4..11. Its green corner
    // lands on x 8..11, y 4..5, and (24, 11) is the first frame pixel past the surface.
    ASSERT_TRUE(Surface_DrawSimple(id, 8, 4));
    EXPECT_EQ(Read(8, 4), TexturePixelOf(kGreen));
    EXPECT_EQ(Read(12, 5), TexturePixelOf(kRed));
    EXPECT_EQ(Read(23, 11), TexturePixelOf(kRed));
    EXPECT_EQ(Read(24, 11), TexturePixelOf(kBlack));

    // Asks for a 4x2 block starting at surface (2, 0). Element 0 is surface (2, 0), inside the
    // green, and element 2 is surface (4, 0), in the red. The caller owns the returned bitmap.
    CBitmap32* bitmap = Surface_GetPixels(id, 2, 0, 4, 2);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->Pixels()[0], 0xFF00FF00u) << "0xAARRGGBB";
    EXPECT_EQ(bitmap->Pixels()[2], 0xFFFF0000u);
    delete bitmap;
}

TEST_F(SurfaceTest, StackRestoresThePreviousTargetViewportAndView)
{
    // The two surfaces have different sizes, so the viewport width shows which target's settings
    // are in force.
    const int32_t outer = Surface_Create(16, 8, -1), inner = Surface_Create(4, 4, -1);
    ASSERT_TRUE(Surface_SetTarget(outer));
    // Setting a target makes the viewport and view match the surface's own 16x8 size.
    EXPECT_EQ(Graphics_GetViewport().width, 16);
    EXPECT_EQ(Graphics_GetViewArea().height, 8.0f);
    Graphics_Clear(kRed, 1.0f, 0, Clear_Colour);
    ASSERT_TRUE(Surface_SetTarget(inner));
    EXPECT_EQ(Surface_GetTarget(), inner);
    Graphics_Clear(kBlue, 1.0f, 0, Clear_Colour);
    ASSERT_TRUE(Surface_ResetTarget());
    // Popping the inner surface makes the outer surface the target again and brings back its
    // viewport.
    EXPECT_EQ(Surface_GetTarget(), outer);
    EXPECT_EQ(Graphics_GetViewport().width, 16);
    FillRect(0, 0, 1, 1, kGreen);  // lands in the outer surface again
    ASSERT_TRUE(Surface_ResetTarget());
    // -1 stands for the frame once the stack is empty.
    EXPECT_EQ(Surface_GetTarget(), -1);
    EXPECT_EQ(Graphics_GetViewport().width, kWidth);
    EXPECT_EQ(Graphics_GetViewArea().width, float(kWidth));
    EXPECT_EQ(SurfacePixel(outer, 0, 0), TexturePixelOf(kGreen));
    EXPECT_EQ(SurfacePixel(outer, 5, 5), TexturePixelOf(kRed));
    EXPECT_EQ(SurfacePixel(inner, 1, 1), TexturePixelOf(kBlue));

    // The same surface twice: two entries, and the inner reset restores nothing.
    ASSERT_TRUE(Surface_SetTarget(outer));
    // Pushing the surface that is already the target adds a stack entry but no new device level,
    // so depth is 2 while the device level is 1.
    ASSERT_TRUE(Surface_SetTarget(outer));
    EXPECT_EQ(Surface_StackDepth(), 2);
    EXPECT_EQ(Graphics_TargetLevel(), 1) << "bound once";
    // Popping the upper of two entries for the same surface leaves it bound, and its viewport
    // stays in place.
    ASSERT_TRUE(Surface_ResetTarget());
    EXPECT_EQ(Surface_GetTarget(), outer);
    EXPECT_EQ(Graphics_GetViewport().width, 16);
    ASSERT_TRUE(Surface_ResetTarget());
    EXPECT_EQ(Graphics_TargetLevel(), 0);
    EXPECT_EQ(Graphics_GetViewport().width, kWidth);
}

TEST_F(SurfaceTest, ExtraTargetSlotsAreDrawnIntoTogetherAndResetWithSlotZero)
{
    const int32_t a = Surface_Create(8, 8, -1), b = Surface_Create(8, 8, -1);
    ASSERT_TRUE(Surface_SetTarget(a));
    // Slot 1 is bound next to slot 0 at the same level, so a single clear reaches both surfaces.
    ASSERT_TRUE(Surface_SetTargetExt(1, b));
    EXPECT_EQ(Surface_GetTargetExt(1), b);
    EXPECT_TRUE(Surface_IsOnStack(b));
    Graphics_Clear(kGreen, 1.0f, 0, Clear_Colour);  // every bound target
    // Resetting slot 0 also unbinds slot 1, which then reads back as -1.
    ASSERT_TRUE(Surface_ResetTarget());
    EXPECT_EQ(Surface_GetTargetExt(1), -1);
    EXPECT_EQ(Graphics_TargetLevel(), 0);
    EXPECT_EQ(SurfacePixel(a, 4, 4), TexturePixelOf(kGreen));
    EXPECT_EQ(SurfacePixel(b, 4, 4), TexturePixelOf(kGreen));
    EXPECT_EQ(Read(4, 4), TexturePixelOf(kBlack));
    // Slots run 0..3, so slot 4 is refused.
    EXPECT_FALSE(Surface_SetTargetExt(4, a)) << "four slots";
}

TEST_F(SurfaceTest, ASurfaceWithoutAGpuCopyIsNotMadeTheTarget)
{
    // The record is made (a valid id comes back), but with no GPU copy the surface cannot be made
    // the target.
    const int32_t huge = Surface_Create(17000, 2, -1);
    ASSERT_GE(huge, 0);
    // The refused push leaves the stack, the target and the device level untouched, so drawing
    // keeps going to the frame.
    EXPECT_FALSE(Surface_SetTarget(huge));
    EXPECT_EQ(Surface_StackDepth(), 0);
    EXPECT_EQ(Surface_GetTarget(), -1);
    EXPECT_EQ(Graphics_TargetLevel(), 0);
    Graphics_Clear(kRed, 1.0f, 0, Clear_Colour);
    EXPECT_EQ(Read(0, 0), TexturePixelOf(kRed)) << "drawing still reaches the frame";
}

TEST_F(SurfaceTest, StackLimitsAndMisuseAreReported)
{
    // Resetting with an empty stack fails and is reported rather than going below zero.
    EXPECT_FALSE(Surface_ResetTarget());
    EXPECT_THAT(LastReport(), HasSubstr("Unbalanced surface stack."));
    EXPECT_FALSE(Surface_SetTarget(12345));
    EXPECT_THAT(LastReport(), HasSubstr("Trying to set a surface target that does not exist."));

    // Nine different surfaces: the device's eight levels give out first.
    std::vector<int32_t> ids;
    // Creates nine separate surfaces so that every push needs a new device level.
    for (int i = 0; i < 9; ++i)
        ids.push_back(Surface_Create(2, 2, -1));
    for (int i = 0; i < 8; ++i)
        ASSERT_TRUE(Surface_SetTarget(ids[size_t(i)])) << i;
    // The ninth distinct surface would need a ninth device level. It is refused with the level
    // message while the stack still has free entries.
    EXPECT_FALSE(Surface_SetTarget(ids[8]));
    EXPECT_THAT(LastReport(), HasSubstr("surface stack is full"));
    EXPECT_EQ(Surface_StackDepth(), 8);
    EXPECT_EQ(Graphics_TargetLevel(), 8);
    // Pushing levels directly is also refused at level 8, and the level stays 8.
    EXPECT_FALSE(Graphics_PushTargets()) << "level 8 is the last";
    EXPECT_EQ(Graphics_TargetLevel(), 8);
    // A surface on the stack cannot be resized.
    EXPECT_FALSE(Surface_Resize(ids[0], 4, 4));
    EXPECT_THAT(LastReport(), HasSubstr("Surface in use via surface_set_target()."));

    // The same surface again fills the 17 entries without new levels.
    for (int i = 8; i < Surface_StackSize; ++i)
        ASSERT_TRUE(Surface_SetTarget(ids[7])) << i;
    EXPECT_FALSE(Surface_SetTarget(ids[7]));
    EXPECT_THAT(LastReport(), HasSubstr("Surface stack is full - ensure surface_reset_target()"));
    // Clearing the list makes the next check prove a new report was raised; otherwise the
    // identical earlier report would also match.
    s_reports.clear();
    // A push into slot 1 is refused too once the stack is full, and slot 1 stays unbound.
    EXPECT_FALSE(Surface_SetTargetExt(1, ids[0])) << "the other slots meet the full stack too";
    EXPECT_THAT(LastReport(), HasSubstr("Surface stack is full - ensure surface_reset_target()"));
    EXPECT_EQ(Surface_GetTargetExt(1), -1);
    // Popping every entry returns the device to level 0, after which ids[0] is no longer in use
    // and can be resized.
    while (Surface_StackDepth() > 0)
        ASSERT_TRUE(Surface_ResetTarget());
    EXPECT_EQ(Graphics_TargetLevel(), 0);
    EXPECT_TRUE(Surface_Resize(ids[0], 4, 4));
    EXPECT_EQ(Surface_GetWidth(ids[0]), 4);
}

TEST_F(SurfaceTest, ATargetIsNotFreedWhileDrawnInto)
{
    // A raw render-target texture, bound directly to slot 0 of a new level without any surface
    // record.
    GraphicsTexture* target = GraphicsTexture_Create(4, 4, 0, TextureCreate_RenderTarget, TextureFormat_RGBA8);
    ASSERT_TRUE(Graphics_PushTargets());
    ASSERT_TRUE(Graphics_SetRenderTarget(0, target));
    // Drops and clears the previous error so that the check below can only see an error raised by
    // this free.
    RefString_Drop(Error_Last);
    Error_Last = nullptr;
    EXPECT_FALSE(Graphics_FreeTexture(target));
    ASSERT_NE(Error_Last, nullptr);
    EXPECT_THAT(std::string(Error_Last->text), HasSubstr("Cannot free this surface"));
    // Once its level is popped the texture is no longer bound and the free succeeds.
    Graphics_PopTargets();
    EXPECT_TRUE(Graphics_FreeTexture(target));

    // A surface freed while it is the target is reset first, then freed.
    const int32_t id = Surface_Create(4, 4, -1);
    ASSERT_TRUE(Surface_SetTarget(id));
    // Freeing the current target pops it first; afterwards the stack is empty and the device is
    // back at level 0.
    Surface_Free(id, false);
    EXPECT_FALSE(Surface_Exists(id));
    EXPECT_EQ(Surface_StackDepth(), 0);
    EXPECT_EQ(Graphics_TargetLevel(), 0);

    // The application surface stays unless forced.
    const int32_t app = Surface_Create(8, 8, -1);
    Surface_SetApplicationSurface(app);
    // Without the force flag, the application surface survives a free.
    Surface_Free(app, false);
    EXPECT_TRUE(Surface_Exists(app));
    // Releasing its texture keeps the record, which then reports a width of 1. A resize still
    // works on that record.
    EXPECT_TRUE(Surface_ReleaseTexture(app));
    EXPECT_EQ(Surface_GetWidth(app), 1) << "the application surface without a texture";
    EXPECT_TRUE(Surface_Resize(app, 6, 5));
    EXPECT_EQ(Surface_GetHeight(app), 5);
    Surface_Free(app, true);
    EXPECT_FALSE(Surface_Exists(app));
}

TEST_F(SurfaceTest, IdsSkipThoseInUseAndReadsOutsideAreZero)
{
    const int32_t first = Surface_Create(4, 4, -1);
    // Asking for an id that has no record fails, and that id is not used up.
    EXPECT_EQ(Surface_Create(4, 4, first + 1), -1) << "an id without a record is not made";
    // The next chosen id is first + 1, the id that the failed request above did not take.
    EXPECT_EQ(Surface_Create(4, 4, -1), first + 1);
    ASSERT_TRUE(Surface_SetTarget(first));
    Graphics_Clear(kRed, 1.0f, 0, Clear_Colour);
    ASSERT_TRUE(Surface_ResetTarget());
    uint8_t block[4 * 4 * 4];
    // Pre-fills with 0xEE so that zeros in the result can only come from the read.
    std::memset(block, 0xEE, sizeof block);
    // The 4x4 block starts at surface (2, -2), so block (bx, by) is surface (2 + bx, by - 2). Only
    // block pixels with bx 0..1 and by 2..3 fall inside the 4x4 surface.
    ASSERT_TRUE(Surface_ReadPixels(first, 2, -2, 4, 4, block));
    // Rows of the block are 4 pixels of 4 bytes each.
    auto at = [&](int x, int y) {
        const uint8_t* p = block + (y * 4 + x) * 4;
        return TexturePixel{p[0], p[1], p[2], p[3]};
    };
    // Block (0, 2) is surface (2, 0), and block (1, 3) below is surface (3, 1); both are inside
    // and red.
    EXPECT_EQ(at(0, 2), TexturePixelOf(kRed)) << "inside: surface (2, 0)";
    EXPECT_EQ(at(1, 3), TexturePixelOf(kRed));
    // Block (2, 2) is surface (4, 0), one past the right edge. Block (0, 1) below is surface (2,
    // -1), one row above the top.
    EXPECT_EQ(at(2, 2), TexturePixelOf(0)) << "right of the surface";
    EXPECT_EQ(at(0, 1), TexturePixelOf(0)) << "above the surface";

    // A size below 1 is taken as given: a surface that never becomes a target.
    const int32_t odd = Surface_Create(-5, 10, -1);
    ASSERT_GE(odd, 0);
    EXPECT_EQ(Surface_GetWidth(odd), -5);
    // With a negative width the record exists, but the push is refused and nothing is stacked.
    EXPECT_FALSE(Surface_SetTarget(odd));
    EXPECT_EQ(Surface_StackDepth(), 0);
}

TEST_F(SurfaceTest, MultisampledSurfaceIsResolvedBeforeItIsRead)
{
    // Bit 4 of the returned levels marks 4x support; without it the test is skipped.
    if ((Display_GetAntialiasLevels() & 4) == 0)
        GTEST_SKIP() << "no 4x multisampling";
    // Set before the surface is created, so the new surface's texture is made with 4 samples.
    Display_SetAntialias(4);
    const int32_t id = Surface_Create(8, 8, -1);
    ASSERT_TRUE(Surface_SetTarget(id));
    GraphicsTexture* texture = Texture_GetObject(Surface_GetTexture(id));
    ASSERT_NE(texture->gpu, nullptr);
    EXPECT_EQ(texture->gpu->samples, 4);
    Graphics_Clear(kBlack, 1.0f, 0, Clear_Colour);
    // A triangle whose long edge crosses pixels: multisampled edge pixels
    // come out between the two colours once resolved.
    const Vertex16 v[3] = {{0, 0, 0, 0xFFFFFFFFu}, {8, 0, 0, 0xFFFFFFFFu}, {0, 8, 0, 0xFFFFFFFFu}};
    void* out = VertexBatchReserve(Primitive_TriangleList, nullptr, 16, 3);
    ASSERT_NE(out, nullptr);
    std::memcpy(out, v, sizeof v);
    ASSERT_TRUE(Surface_ResetTarget());
    // Pixel (1, 1) lies wholly inside the triangle and (7, 7) wholly outside. The centre of (3, 4)
    // is (3.5, 4.5), right on the edge, so only part of its samples are white.
    EXPECT_EQ(SurfacePixel(id, 1, 1), TexturePixelOf(0xFFFFFFFFu));
    EXPECT_EQ(SurfacePixel(id, 7, 7), TexturePixelOf(kBlack));
    const TexturePixel edge = SurfacePixel(id, 3, 4);
    EXPECT_GT(edge[0], 0);
    EXPECT_LT(edge[0], 255) << "an edge pixel mixes its samples";
}

}  // namespace

namespace {

// A surface of the window's size shown 1:1 is copied into the frame, not
// drawn; the copy may wait for the present, so what comes between (drawing
// over the frame, drawing into the surface, reading the frame) must see the
// frame exactly as the drawn copy would have left it.
class WholeFrameCopyTest : public SurfaceTest {
protected:
    // Leaves a window-sized surface that is red with a green 4x4 top-left corner, and a black
    // frame, with the surface no longer the target.
    void SetUp() override
    {
        SurfaceTest::SetUp();
        m_surface = Surface_Create(kWidth, kHeight, -1);
        ASSERT_GE(m_surface, 0);
        ASSERT_TRUE(Surface_SetTarget(m_surface));
        Graphics_Clear(kRed, 1.0f, 0, Clear_Colour);
        FillRect(0, 0, 4, 4, kGreen);
        ASSERT_TRUE(Surface_ResetTarget());
        Graphics_Clear(kBlack, 1.0f, 0, Clear_Colour);
    }

    // The window's pixel after a present that puts the frame in the back
    // buffer without swapping; y counts from the top.
    static TexturePixel PresentedPixel(int x, int y)
    {
        // The timing is changed only for this one End_Frame and put back to the default right
        // after, so later frames run with the usual timing.
        DisplayFrameTiming timing;
        timing.resetCountdown = 1;
        Display_SetFrameTiming(timing);
        EXPECT_TRUE(End_Frame(true));
        Display_SetFrameTiming(DisplayFrameTiming{});
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        unsigned char p[4] = {};
        // GL counts rows from the bottom, so the top-based y is flipped: y 0 reads GL row kHeight
        // - 1.
        glReadPixels(x, kHeight - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return {p[0], p[1], p[2], p[3]};
    }

    void ShowOneToOne() { AppSurface_DrawToWindow(m_surface, 0, 0, float(kWidth), float(kHeight), false, true); }

    // -1 until SetUp creates the surface.
    int32_t m_surface = -1;
};

TEST_F(WholeFrameCopyTest, WhatComesBetweenTheCopyAndThePresentSeesTheCopy)
{
    struct Case {
        const char* what;
        // Runs after the surface is shown 1:1 and before the present; it gets the fixture's
        // surface id.
        void (*between)(int32_t surface);
        int x, y;
        uint32_t expected;
    };
    const Case cases[] = {
        {"nothing: the present shows the surface", [](int32_t) {}, 1, 1, kGreen},
        {"nothing: the surface's other pixels", [](int32_t) {}, 10, 10, kRed},
        {"a quad over the frame lands on the copy", [](int32_t) { FillRect(8, 8, 12, 12, kBlue); }, 10, 10, kBlue},
        {"beside that quad the copy stays", [](int32_t) { FillRect(8, 8, 12, 12, kBlue); }, 1, 1, kGreen},
        {"drawing into the surface afterwards does not reach this frame",
         [](int32_t surface) {
             ASSERT_TRUE(Surface_SetTarget(surface));
             Graphics_Clear(kBlue, 1.0f, 0, Clear_Colour);
             ASSERT_TRUE(Surface_ResetTarget());
         },
         10, 10, kRed},
        {"freeing the surface afterwards keeps the copy", [](int32_t surface) { Surface_Free(surface, true); }, 1, 1,
         kGreen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case rebuilds the whole fixture, so no case sees another case's surface, frame or
        // pending copy.
        TearDown();
        SetUp();
        ShowOneToOne();
        c.between(m_surface);
        EXPECT_EQ(PresentedPixel(c.x, c.y), TexturePixelOf(c.expected));
    }
}

TEST_F(WholeFrameCopyTest, AWholeFrameClearIsSeenUnlessACopyReplacesIt)
{
    // The window's colour clear may wait like the copy; everything after it
    // must see the frame as the clear left it.
    struct Case {
        const char* what;
        void (*after)(int32_t surface);
        int x, y;
        uint32_t expected;
    };
    const Case cases[] = {
        {"nothing: the present shows the clear", [](int32_t) {}, 10, 10, kBlue},
        {"a quad lands on the cleared frame", [](int32_t) { FillRect(8, 8, 12, 12, kGreen); }, 10, 10, kGreen},
        {"beside that quad the clear stays", [](int32_t) { FillRect(8, 8, 12, 12, kGreen); }, 1, 1, kBlue},
        {"drawing into a surface leaves the frame's clear",
         [](int32_t surface) {
             ASSERT_TRUE(Surface_SetTarget(surface));
             Graphics_Clear(kGreen, 1.0f, 0, Clear_Colour);
             ASSERT_TRUE(Surface_ResetTarget());
         },
         10, 10, kBlue},
        {"a later clear of part of the frame keeps the rest",
         [](int32_t) {
             Graphics_SetViewport(0, 0, 4, 4);
             Graphics_Clear(kGreen, 1.0f, 0, Clear_Colour);
             Graphics_SetViewport(0, 0, kWidth, kHeight);
         },
         10, 10, kBlue},
        {"the surface shown 1:1 replaces the clear", [](int32_t surface) {
             AppSurface_DrawToWindow(surface, 0, 0, float(kWidth), float(kHeight), false, true);
         },
         10, 10, kRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        Graphics_Clear(kBlue, 1.0f, 0, Clear_Colour);
        c.after(m_surface);
        EXPECT_EQ(PresentedPixel(c.x, c.y), TexturePixelOf(c.expected));
    }
    // A fresh fixture for a last check: reading the frame directly, with no present, must already
    // see the blue clear.
    TearDown();
    SetUp();
    Graphics_Clear(kBlue, 1.0f, 0, Clear_Colour);
    EXPECT_EQ(Read(10, 10), TexturePixelOf(kBlue)) << "reading the frame";
}

TEST_F(WholeFrameCopyTest, ReadingTheFrameBeforeThePresentSeesTheCopy)
{
    // An unchanged draw-call count shows the 1:1 show was done as a copy, not as a drawn quad.
    const uint64_t calls = m_device->DrawCalls();
    ShowOneToOne();
    EXPECT_EQ(m_device->DrawCalls(), calls) << "copied, not drawn";
    EXPECT_EQ(Read(1, 1), TexturePixelOf(kGreen));
    EXPECT_EQ(Read(10, 10), TexturePixelOf(kRed));
}

// Off screen the game's window can hold the picture of a surface shown 1:1:
// the next frame draws into the window and the surface's texture is brought
// up to date only when read. Each case runs twice, in the game's window and
// in a plain one (which cannot hold it), and every pixel of the window after
// the present (its colour), of the surface and of a second surface read
// after it must agree.
class WindowHeldSurfaceTest : public WholeFrameCopyTest {
protected:
    // held records whether the device's window held the surface at the first frame's target push.
    // The three buffers hold the whole window, the surface and the second surface, for
    // byte-for-byte comparison.
    struct Outcome {
        bool held = false;
        std::vector<uint8_t> window, surface, other;
    };
    using Step = void (*)(int32_t surface, int32_t other);

    // Runs one case end to end: two presents of the surface shown 1:1, with the steps run at set
    // points. drawn runs while the surface is the target in the second frame, between after it is
    // shown again, and after once the second frame is presented.
    Outcome Run(bool gameWindow, Step drawn, Step between, Step after)
    {
        // m_gameWindow is set between TearDown and SetUp, so the rebuilt fixture sees the new
        // value.
        TearDown();
        m_gameWindow = gameWindow;
        SetUp();
        Outcome out;
        // If SetUp hit a fatal assertion, an empty outcome is returned rather than working on a
        // half-built fixture.
        if (HasFatalFailure())
            return out;
        const int32_t other = Surface_Create(16, 16, -1);
        ShowOneToOne();
        Present();
        EXPECT_TRUE(Start_Frame());
        EXPECT_TRUE(Surface_SetTarget(m_surface));
        // Read right after the surface becomes the target, before any case step draws.
        out.held = m_device->WindowHolds(Texture_GetObject(Surface_GetTexture(m_surface))->gpu);
        drawn(m_surface, other);
        EXPECT_TRUE(Surface_ResetTarget());
        ShowOneToOne();
        between(m_surface, other);
        Present();
        out.window.resize(size_t(kWidth) * kHeight * 4);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        // The window is read in GL's bottom-up row order; since both runs read it the same way,
        // the comparison does not depend on that order.
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, out.window.data());
        // A plain window has no alpha to show.
        for (size_t i = 3; i < out.window.size(); i += 4)
            out.window[i] = 0xFF;
        after(m_surface, other);
        // After a case that frees the surface, its buffer stays empty in both runs, and the two
        // empty buffers compare equal.
        if (Surface_Exists(m_surface)) {
            out.surface.resize(size_t(kWidth) * kHeight * 4);
            EXPECT_TRUE(Surface_ReadPixels(m_surface, 0, 0, kWidth, kHeight, out.surface.data()));
        }
        out.other.resize(16 * 16 * 4);
        EXPECT_TRUE(Surface_ReadPixels(other, 0, 0, 16, 16, out.other.data()));
        return out;
    }

    // The same one-frame timing change as PresentedPixel, without the read.
    static void Present()
    {
        DisplayFrameTiming timing;
        timing.resetCountdown = 1;
        Display_SetFrameTiming(timing);
        EXPECT_TRUE(End_Frame(true));
        Display_SetFrameTiming(DisplayFrameTiming{});
    }
};

TEST_F(WindowHeldSurfaceTest, EveryPictureIsAsWhenDrawnIntoTheSurface)
{
    struct Case {
        const char* what;
        // Cases that give only a drawn step get no-op between and after steps.
        Step drawn, between = [](int32_t, int32_t) {}, after = [](int32_t, int32_t) {};
    };
    const Case cases[] = {
        {"a quad over the last frame's picture", [](int32_t, int32_t) { FillRect(8, 8, 12, 12, kBlue); }},
        {"a whole clear with alpha, then a quad",
         [](int32_t, int32_t) {
             // The clear colour's alpha is 0x80 and the quad's is 0x60, so the window's alpha,
             // forced to 0xFF on read, must not hide differences in the surface's alpha.
             Graphics_Clear(0x80FF8000u, 1.0f, 0, Clear_Colour);
             FillRect(8, 2, 12, 30, 0x60FFFFFFu);
         }},
        {"a clear of a corner away from the origin",
         [](int32_t, int32_t) {
             // A 5x4 viewport at (2, 3), so the partial clear starts away from the origin.
             Graphics_SetViewport(2, 3, 5, 4);
             Graphics_Clear(kBlue, 1.0f, 0, Clear_Colour);
             Graphics_SetViewport(0, 0, kWidth, kHeight);
         }},
        {"colour and depth cleared, then a depth-tested quad",
         [](int32_t, int32_t) {
             Graphics_Clear(kBlue, 0.0f, 0, Clear_Colour | Clear_Depth);
             RenderState_Set(RS_ZEnable, 1);
             FillRect(20, 4, 40, 20, kGreen);
             // Flushed so this quad is drawn while the depth test is on; the next quad goes into
             // the batch with the test off.
             VertexBatchFlush();
             RenderState_Set(RS_ZEnable, 0);
             FillRect(2, 20, 10, 28, kGreen);
         }},
        {"depth cleared twice, then a depth-tested quad",
         [](int32_t, int32_t) {
             Graphics_Clear(kBlue, 0.0f, 0, Clear_Colour | Clear_Depth);
             // The second clear changes only depth, back to 1.0, after the combined clear set it
             // to 0.
             Graphics_Clear(kBlue, 1.0f, 0, Clear_Depth);
             RenderState_Set(RS_ZEnable, 1);
             FillRect(20, 4, 40, 20, kGreen);
             VertexBatchFlush();
             RenderState_Set(RS_ZEnable, 0);
         }},
        {"depth cleared whole, then a part of it, then a depth-tested quad over both",
         [](int32_t, int32_t) {
             Graphics_Clear(kBlue, 0.0f, 0, Clear_Colour | Clear_Depth);
             Graphics_SetViewport(20, 4, 10, 16);
             // Only the 10x16 viewport at (20, 4) gets depth 1.0. The quad from x 16 to 40
             // therefore spans both the depth-0 area and the depth-1.0 area.
             Graphics_Clear(kBlue, 1.0f, 0, Clear_Depth);
             Graphics_SetViewport(0, 0, kWidth, kHeight);
             RenderState_Set(RS_ZEnable, 1);
             FillRect(16, 4, 40, 20, kGreen);
             VertexBatchFlush();
             RenderState_Set(RS_ZEnable, 0);
         }},
        {"depth cleared, another surface drawn into, then a depth-tested quad",
         [](int32_t surface, int32_t other) {
             // A depth-tested draw first takes the frame off the window and
             // leaves depth 0; setting the target again puts it back there.
             Graphics_Clear(kBlue, 0.0f, 0, Clear_Colour | Clear_Depth);
             RenderState_Set(RS_ZEnable, 1);
             FillRect(2, 2, 6, 6, kGreen);
             VertexBatchFlush();
             RenderState_Set(RS_ZEnable, 0);
             EXPECT_TRUE(Surface_ResetTarget());
             EXPECT_TRUE(Surface_SetTarget(surface));
             Graphics_Clear(kBlue, 1.0f, 0, Clear_Depth);
             // other is pushed over the surface, so the red quad lands in other and the stack
             // returns to the surface before the last quad.
             EXPECT_TRUE(Surface_SetTarget(other));
             FillRect(0, 0, 4, 4, kRed);
             EXPECT_TRUE(Surface_ResetTarget());
             RenderState_Set(RS_ZEnable, 1);
             FillRect(20, 4, 40, 20, kGreen);
             VertexBatchFlush();
             RenderState_Set(RS_ZEnable, 0);
         }},
        {"the surface read mid-frame, then drawn on",
         [](int32_t surface, int32_t) {
             FillRect(8, 8, 12, 12, kBlue);
             VertexBatchFlush();
             uint8_t p[4] = {};
             // Reads (9, 9), inside the blue quad drawn just before, while the surface is still
             // the target; more drawing follows the read.
             EXPECT_TRUE(Surface_ReadPixels(surface, 9, 9, 1, 1, p));
             FillRect(20, 2, 24, 6, kBlue);
         }},
        {"the surface drawn into another one mid-frame",
         [](int32_t surface, int32_t other) {
             Graphics_Clear(kGreen, 1.0f, 0, Clear_Colour);
             FillRect(1, 1, 3, 3, kBlue);
             EXPECT_TRUE(Surface_SetTarget(other));
             // other is pushed on top of the surface, so the surface is drawn into other while it
             // sits lower on the stack.
             EXPECT_TRUE(Surface_DrawSimple(surface, 0, 0));
             EXPECT_TRUE(Surface_ResetTarget());
             FillRect(4, 4, 6, 6, kRed);
         }},
        {"a quad over the frame after the copy",
         [](int32_t, int32_t) { FillRect(8, 8, 12, 12, kBlue); },
         [](int32_t, int32_t) { FillRect(30, 10, 34, 14, kGreen); }},
        {"the surface drawn into another one after the present",
         [](int32_t, int32_t) { FillRect(8, 8, 12, 12, kBlue); }, [](int32_t, int32_t) {},
         [](int32_t surface, int32_t other) {
             EXPECT_TRUE(Surface_SetTarget(other));
             // Drawn at (-6, -6), so other gets the surface shifted up and left by 6 pixels.
             EXPECT_TRUE(Surface_DrawSimple(surface, -6, -6));
             EXPECT_TRUE(Surface_ResetTarget());
         }},
        {"the surface freed after the present", [](int32_t, int32_t) { FillRect(8, 8, 12, 12, kBlue); },
         [](int32_t, int32_t) {}, [](int32_t surface, int32_t) { Surface_Free(surface, true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case runs first in the plain window and then in the game's window, and the results
        // must be identical.
        const Outcome plain = Run(false, c.drawn, c.between, c.after);
        const Outcome held = Run(true, c.drawn, c.between, c.after);
        EXPECT_FALSE(plain.held);
        EXPECT_TRUE(held.held) << "drawn straight into the game's window";
        EXPECT_TRUE(held.window == plain.window) << "the window";
        EXPECT_TRUE(held.surface == plain.surface) << "the surface";
        EXPECT_TRUE(held.other == plain.other) << "the other surface";
    }
}

}  // namespace
