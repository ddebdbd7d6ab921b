// Surface built-ins on the headless GL device: sizes refused at creation
// and at resizing, pixels read back as scripts see them, a target that is
// not freed, and copies that replace the destination's pixels.
#include "DeviceColours.h"
#include "ScriptCall.h"
#include "TextureTestSupport.h"

#include "runner/functions/SurfaceBuiltins.h"
#include "runner/graphics/AppSurface.h"
#include "runner/graphics/Surface.h"

namespace {

class SurfaceBuiltinsTest : public TextureDeviceTest {
protected:
    // The viewport and view are set to the whole device, so surface coordinates map one to one
    // unless a test moves the view.
    void SetUp() override
    {
        TextureDeviceTest::SetUp();
        Surface_RegisterBuiltins();
        Graphics_SetViewport(0, 0, kWidth, kHeight);
        Graphics_SetView(0, 0, kWidth, kHeight, 0);
    }
    void TearDown() override
    {
        // Targets are popped first, because a surface still on the stack cannot be freed;
        // AppSurface is then reset so a pending resize does not carry over into the next test.
        while (Surface_StackDepth() > 0)
            Surface_ResetTarget();
        Surface_SetApplicationSurface(-1);
        Surface_FreeAll();
        AppSurface = AppSurfaceState{};
        TextureDeviceTest::TearDown();
    }

    RValue Call(const char* name, std::vector<double> numbers)
    {
        std::vector<RValue> args;
        for (double x : numbers)
            args.push_back(Real(x));
        return calls.Call(name, args);
    }
    double N(const char* name, std::vector<double> numbers = {})
    {
        RValue r = Call(name, numbers);
        // -12345 marks a result that is not a number; the result is always released.
        const double x = Value_Kind(&r) == VALUE_NUMBER ? r.val : -12345.0;
        Value_Release(&r);
        return x;
    }

    // A surface of one colour.
    int32_t Filled(int32_t w, int32_t h, uint32_t colour)
    {
        // The surface is cleared to one colour while it is the target, then the target is reset,
        // so the stack is empty again when this returns.
        const int32_t id = int32_t(N("surface_create", {double(w), double(h)}));
        EXPECT_TRUE(Surface_SetTarget(id));
        Graphics_Clear(colour, 1.0f, 0, Clear_Colour);
        EXPECT_TRUE(Surface_ResetTarget());
        return id;
    }

    ScriptCalls calls;
};

TEST_F(SurfaceBuiltinsTest, SizesOfZeroOrLessAreRefusedWithTheRunTimeError)
{
    // Each of the four bad sizes goes through both create forms, and each must produce the same
    // single report.
    for (const std::vector<double>& size : {std::vector<double>{0, 10}, {10, 0}, {-5, 10}, {10, -1}}) {
        EXPECT_EQ(N("surface_create", size), -1);
        EXPECT_TRUE(calls.OnlyReport("Can't create a surface with either a width or height of 0", true));
        EXPECT_EQ(N("surface_create_special", {size[0], size[1], 1}), -1);
        EXPECT_TRUE(calls.OnlyReport("Can't create a surface with either a width or height of 0", true));
    }
    // surface_create_ext is refused even with a valid size.
    EXPECT_EQ(N("surface_create_ext", {4, 4, 0}), -1);
    EXPECT_TRUE(calls.OnlyReport("surface_create_ext() not supported", false));

    const double id = N("surface_create", {5, 3});
    ASSERT_GE(id, 0);
    EXPECT_EQ(N("surface_get_width", {id}), 5);
    EXPECT_EQ(N("surface_get_height", {id}), 3);
    EXPECT_EQ(N("surface_exists", {id}), 1);
    // id + 1 was never created, so the width lookup returns -1.
    EXPECT_EQ(N("surface_get_width", {id + 1}), -1);
    RValue texture = Call("surface_get_texture", {id});
    EXPECT_EQ(Value_Kind(&texture), uint32_t(VALUE_PTR));
    // The texture comes back as a pointer value that holds the texture id.
    EXPECT_EQ(intptr_t(texture.ptr), Surface_GetTexture(int32_t(id)));
    EXPECT_TRUE(calls.reports.empty());
}

TEST_F(SurfaceBuiltinsTest, ResizingChecksTheSizeAndTheSurface)
{
    const double id = N("surface_create", {4, 4});
    EXPECT_EQ(N("surface_resize", {id, 0, 4}), 0);
    EXPECT_TRUE(calls.OnlyReport("Invalid surface dimensions", false));
    // 8193 is refused as too wide, with the same report as zero.
    EXPECT_EQ(N("surface_resize", {id, 8193, 4}), 0);
    EXPECT_TRUE(calls.OnlyReport("Invalid surface dimensions", false));
    // A missing surface returns 0 and its own report.
    EXPECT_EQ(N("surface_resize", {id + 7, 4, 4}), 0);
    EXPECT_TRUE(calls.OnlyReport("Surface does not exist", false));
    EXPECT_EQ(N("surface_resize", {id, 9, 6}), 1);
    EXPECT_EQ(N("surface_get_width", {id}), 9);
    EXPECT_EQ(N("surface_get_height", {id}), 6);

    // The application surface's new size waits for the next frame.
    const double app = N("surface_create", {16, 16});
    Surface_SetApplicationSurface(int32_t(app));
    EXPECT_EQ(N("surface_resize", {app, 32, 24}), 1);
    // The application surface reports success but keeps 16 until the next frame; the new width
    // waits in pendingWidth.
    EXPECT_EQ(N("surface_get_width", {app}), 16);
    EXPECT_TRUE(AppSurface.resizePending);
    EXPECT_EQ(AppSurface.pendingWidth, 32);
    EXPECT_TRUE(calls.reports.empty());
}

TEST_F(SurfaceBuiltinsTest, PixelsReadBackAsAlphaBlueGreenRed)
{
    const double id = Filled(4, 4, kRed);
    // The result is alpha, blue, green, red from the top byte down: kRed reads as 0xFF0000FF, and
    // surface_getpixel drops the alpha to give 255.
    EXPECT_EQ(N("surface_getpixel_ext", {id, 1, 2}), double(0xFF0000FFu));
    EXPECT_EQ(N("surface_getpixel", {id, 1, 2}), 255);
    // x = 4 lies just outside a 4-wide surface, so 0 comes back.
    EXPECT_EQ(N("surface_getpixel_ext", {id, 4, 0}), 0) << "outside the surface";
    EXPECT_EQ(N("surface_getpixel_ext", {id, -1, 1000000}), 0);

    RValue missing = Call("surface_getpixel", {id + 3, 0, 0});
    EXPECT_TRUE(calls.OnlyReport("Trying to use non-existing surface.", false));
    // A missing surface gives a result that is not a number, along with the report.
    EXPECT_NE(Value_Kind(&missing), uint32_t(VALUE_NUMBER));
    Value_Release(&missing);
}

TEST_F(SurfaceBuiltinsTest, ASurfaceOnTheStackIsNotFreed)
{
    const double id = N("surface_create", {4, 4});
    EXPECT_EQ(N("surface_set_target", {id}), 1);
    EXPECT_EQ(N("surface_get_target"), id);
    // Freeing the current target is refused with a report, and the surface is still there
    // afterwards.
    N("surface_free", {id});
    EXPECT_TRUE(calls.OnlyReport("Surface in use via surface_set_target(). It can not be freed until it has been "
                                 "removed from the surface stack.",
                                 false));
    EXPECT_EQ(N("surface_exists", {id}), 1);
    EXPECT_EQ(N("surface_reset_target"), 1);
    EXPECT_EQ(N("surface_get_target"), -1);
    // With the stack empty, slot 7 also gives -1.
    EXPECT_EQ(N("surface_get_target_ext", {7}), -1);
    N("surface_free", {id});
    EXPECT_EQ(N("surface_exists", {id}), 0);
    // Freeing -1 is ignored without any report.
    N("surface_free", {-1});
    EXPECT_TRUE(calls.reports.empty());

    N("surface_depth_disable", {1});
    EXPECT_EQ(N("surface_get_depth_disable"), 1);
    N("surface_depth_disable", {0});
    EXPECT_EQ(N("surface_get_depth_disable"), 0);
}

TEST_F(SurfaceBuiltinsTest, CopiesReplaceTheDestinationsPixelsWhateverTheCamera)
{
    const uint32_t halfGreen = 0x8000FF00u;
    const double source = Filled(4, 4, halfGreen);
    const double destination = Filled(8, 8, kBlue);
    // A scrolled view must not move the copy.
    Graphics_SetView(100, 50, kWidth, kHeight, 0);
    // A 2 x 2 block from source (1, 1) lands at destination (2, 3), covering x 2..3 and y 3..4;
    // (4, 4) and (1, 3) lie outside it and stay blue.
    N("surface_copy_part", {destination, 2, 3, source, 1, 1, 2, 2});
    EXPECT_TRUE(calls.reports.empty());
    // The half-alpha green is read back unchanged, so the copy replaced the blue rather than
    // blending over it.
    EXPECT_EQ(N("surface_getpixel_ext", {destination, 2, 3}), double(halfGreen));
    EXPECT_EQ(N("surface_getpixel_ext", {destination, 3, 4}), double(halfGreen));
    EXPECT_EQ(N("surface_getpixel_ext", {destination, 4, 4}), double(kBlue));
    EXPECT_EQ(N("surface_getpixel_ext", {destination, 1, 3}), double(kBlue));
    // The copy pushes no target that it leaves behind.
    EXPECT_EQ(Surface_StackDepth(), 0);

    // The whole 4 x 4 source placed at (4, 4) covers 4..7 on both axes, so (7, 7) is green and (3,
    // 7) stays blue.
    N("surface_copy", {destination, 4, 4, source});
    EXPECT_EQ(N("surface_getpixel_ext", {destination, 7, 7}), double(halfGreen));
    EXPECT_EQ(N("surface_getpixel_ext", {destination, 3, 7}), double(kBlue));

    // source + 9 does not exist, so the copy gives the non-existing surface report.
    N("surface_copy", {destination, 0, 0, source + 9});
    EXPECT_TRUE(calls.OnlyReport("Trying to use non-existing surface.", false));
}

}  // namespace
