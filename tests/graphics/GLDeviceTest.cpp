// The OpenGL device on a headless context: what clears, batches, blend
// modes, culling and the 2-D view put into the frame target, read back
// pixel by pixel, and what the present step puts into the window.
#include "DeviceColours.h"

#include "runner/core/MemoryManager.h"
#include "runner/graphics/Batcher.h"
#include "runner/graphics/VertexFormat.h"
#include "runner/graphics/Device.h"
#include "runner/graphics/Image.h"
#include "runner/graphics/RenderState.h"
#include "runner/graphics/SplashImage.h"
#include "runner/graphics/Surface.h"
#include "runner/graphics/TextureTable.h"
#include "runner/graphics/Transform.h"
#include "runner/graphics/gl/GLCheck.h"
#include "runner/graphics/gl/GLDevice.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace {

using Pixel = std::array<int, 4>;

// Window and frame size; the buffer-ring check covers all 64 * 32 = 2048 pixels.
constexpr int kWidth = 64;
constexpr int kHeight = 32;

// Splits a device colour into R, G, B, A, the byte order glReadPixels returns for GL_RGBA:
// 0x800000FF becomes {255, 0, 0, 128}.
Pixel PixelOf(uint32_t colour)
{
    return {int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF), int(colour >> 24)};
}

class GLDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Video and the GL library stay loaded for the whole program: once
        // the driver is unloaded, leak reports about its own allocations can
        // no longer name the driver they belong to.
        static const bool videoUp = SDL_Init(SDL_INIT_VIDEO) == 0 && SDL_GL_LoadLibrary(nullptr) == 0;
        ASSERT_TRUE(videoUp) << SDL_GetError();
        // A hidden OpenGL window of the same size that Graphics_Init is given.
        m_window = SDL_CreateWindow("device", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        ASSERT_NE(m_window, nullptr) << SDL_GetError();
        ASSERT_TRUE(Graphics_Init(m_window, kWidth, kHeight, 0));
        m_device = GLDevice_Get();
        ASSERT_NE(m_device, nullptr);
        // Each test starts inside a frame, so it can draw and read at once.
        ASSERT_TRUE(Start_Frame());
    }

    void TearDown() override
    {
        // The table keeps freed entries for reuse until it is emptied.
        Texture_FreeAll();
        Graphics_Shutdown();
        if (m_window)
            SDL_DestroyWindow(m_window);
    }

    // A pixel of the frame target; y counts rows from the top of the picture.
    Pixel Read(int x, int y)
    {
        // Batched vertices still pending are flushed first, so the read sees every draw made so
        // far.
        VertexBatchFlush();
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_device->FrameReadFramebuffer());
        return ReadBound(x, y);
    }

    // Reads one pixel of whichever framebuffer is bound for reading, in GL coordinates.
    static Pixel ReadBound(int x, int y)
    {
        unsigned char p[4] = {};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return {p[0], p[1], p[2], p[3]};
    }

    // Passes 16 as the format, the value used for the Vertex16 layout, with no texture. Reserve
    // returns room for count vertices, which the caller fills in.
    static void Triangles(const Vertex16* vertices, uint32_t count, int primitive = Primitive_TriangleList)
    {
        void* out = VertexBatchReserve(primitive, nullptr, 16, count);
        ASSERT_NE(out, nullptr);
        // ASSERT_NE in a void helper returns only from the helper, not from the test.
        std::memcpy(out, vertices, sizeof(Vertex16) * count);
    }

    static void Quad(float x0, float y0, float x1, float y1, uint32_t colour)
    {
        // Two triangles that share the diagonal, both wound clockwise on the picture like the
        // clockwise case of the culling test.
        const Vertex16 v[6] = {{x0, y0, 0, colour}, {x1, y0, 0, colour}, {x0, y1, 0, colour},
                               {x1, y0, 0, colour}, {x1, y1, 0, colour}, {x0, y1, 0, colour}};
        Triangles(v, 6);
    }

    SDL_Window* m_window = nullptr;
    GLDevice* m_device = nullptr;
};

struct PixelCase {
    int x, y;
    uint32_t colour;
};

void ExpectPixels(GLDeviceTest*, const PixelCase* cases, size_t count, Pixel (*read)(int, int))
{
    // Compares each case's pixel through the given reader and names the coordinates in any
    // failure.
    for (size_t i = 0; i < count; ++i)
        EXPECT_EQ(read(cases[i].x, cases[i].y), PixelOf(cases[i].colour)) << "at " << cases[i].x << ", " << cases[i].y;
}

TEST_F(GLDeviceTest, ClearColourReadsBack)
{
    // 0xC0204080 reads back as R 0x80, G 0x40, B 0x20, A 0xC0, which shows the ABGR packing.
    Graphics_Clear(0xC0204080u, 1.0f, 0, Clear_Colour | Clear_Depth);
    for (auto [x, y] : {std::pair{0, 0}, {kWidth - 1, kHeight - 1}, {17, 9}})
        EXPECT_EQ(Read(x, y), (Pixel{0x80, 0x40, 0x20, 0xC0})) << x << ", " << y;
}

TEST_F(GLDeviceTest, ClearReachesOnlyTheViewportAndIgnoresWriteMasks)
{
    Graphics_Clear(kBlack, 1.0f, 0, Clear_Colour);
    // Colour writes are switched off and sent to the device before the clear; the clear still
    // paints, so write masks do not reach it.
    RenderState_SetColourWrite(false, false, false, false);
    Graphics_Flush();
    // The viewport covers pixels 8..23 by 4..11, and the four reads probe it from inside and
    // outside.
    Graphics_SetViewport(8, 4, 16, 8);
    Graphics_Clear(kRed, 1.0f, 0, Clear_Colour);
    EXPECT_EQ(Read(8, 4), PixelOf(kRed));
    EXPECT_EQ(Read(23, 11), PixelOf(kRed));
    EXPECT_EQ(Read(24, 11), PixelOf(kBlack));
    EXPECT_EQ(Read(8, 3), PixelOf(kBlack));
}

TEST_F(GLDeviceTest, DepthOnlyClearLeavesColour)
{
    Graphics_Clear(kGreen, 1.0f, 0, Clear_Colour);
    // A depth-only clear ignores its colour argument.
    Graphics_Clear(kRed, 1.0f, 0, Clear_Depth);
    EXPECT_EQ(Read(5, 5), PixelOf(kGreen));
}

TEST_F(GLDeviceTest, BatchedTriangleAndQuadLandOnExactPixels)
{
    Graphics_Clear(kBlack, 1.0f, 0, Clear_Colour);
    // The quad and triangle share a format and have no texture, so both leave in one draw call, as
    // checked at the end.
    const uint64_t drawsBefore = m_device->DrawCalls();
    Quad(10, 5, 20, 15, kGreen);
    const Vertex16 triangle[3] = {{40, 0, 0, kBlue}, {60, 0, 0, kBlue}, {40, 20, 0, kBlue}};
    Triangles(triangle, 3);
    // The quad covers pixels 10..19 by 5..14, and its far edges at 20 and 15 lie outside. The
    // triangle holds pixels whose centres satisfy x + y < 60: (57, 1) gives 59 and is inside,
    // while (58, 18) gives 77 and is outside.
    const PixelCase cases[] = {
        {10, 5, kGreen}, {19, 14, kGreen}, {9, 5, kBlack},  {20, 10, kBlack}, {15, 4, kBlack},
        {15, 15, kBlack}, {40, 0, kBlue},  {41, 17, kBlue}, {57, 1, kBlue},  {58, 18, kBlack},
        {39, 5, kBlack},
    };
    // Flushed once here; the reader then binds FrameFramebuffer itself instead of going through
    // Read.
    VertexBatchFlush();
    ExpectPixels(this, cases, std::size(cases), [](int x, int y) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, GLDevice_Get()->FrameFramebuffer());
        return ReadBound(x, y);
    });
    EXPECT_EQ(m_device->DrawCalls() - drawsBefore, 1u);
}

TEST_F(GLDeviceTest, TriangleFanOfFiveVerticesCoversItsThreeTriangles)
{
    Graphics_Clear(kBlack, 1.0f, 0, Clear_Colour);
    // A pentagon-like fan around (10, 10); its last triangle is (0, 3, 4).
    const Vertex16 fan[5] = {{10, 10, 0, kRed}, {10, 0, 0, kRed}, {20, 10, 0, kRed}, {10, 20, 0, kRed}, {0, 10, 0, kRed}};
    // Five fan vertices give 5 - 2 = 3 triangles: (0, 1, 2), (0, 2, 3) and (0, 3, 4).
    Triangles(fan, 5, Primitive_TriangleFan);
    EXPECT_EQ(Read(12, 4), PixelOf(kRed));
    EXPECT_EQ(Read(12, 15), PixelOf(kRed));
    EXPECT_EQ(Read(5, 12), PixelOf(kRed));
    EXPECT_EQ(Read(5, 5), PixelOf(kBlack));  // the gap between vertices 4 and 1
}

TEST_F(GLDeviceTest, BlendModesProduceExpectedPixels)
{
    struct Case {
        const char* name;
        int mode;
        Pixel expected;
    };
    // Half-transparent red (alpha 128) drawn over opaque blue (0, 0, 255, 255).
    const Case cases[] = {
        {"normal", 0, {128, 0, 127, 191}},
        {"add", 1, {128, 0, 255, 255}},
        {"max", 2, {128, 0, 255, 191}},
        {"subtract", 3, {0, 0, 255, 127}},
    };
    // Normal: red is 255 * 128/255 = 128, blue is 255 * 127/255 = 127, and alpha is about 128 *
    // 128/255 + 255 * 127/255 = 191. Add keeps blue at 255 and saturates alpha. Subtract removes
    // red from red and halves alpha.
    for (const Case& c : cases) {
        Graphics_Clear(kBlue, 1.0f, 0, Clear_Colour);
        RenderState_SetBlendMode(c.mode);
        Quad(0, 0, 8, 8, 0x800000FFu);
        const Pixel p = Read(4, 4);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(p[i], c.expected[i], 1) << c.name << " channel " << i;
    }
}

TEST_F(GLDeviceTest, AlphaTestKeepsOnlyPixelsAboveTheReference)
{
    struct Case {
        uint32_t alpha;
        bool drawn;
    };
    // Only 0x81 passes: the reference 0x80 itself is rejected, so the comparison is strictly
    // greater.
    const Case cases[] = {{0x40, false}, {0x80, false}, {0x81, true}};
    RenderState_SetBlendModeExt(2, 1);  // one, zero: the source replaces
    RenderState_SetAlphaTest(true);
    RenderState_SetAlphaRef(0x80);
    for (const Case& c : cases) {
        Graphics_Clear(kBlack, 1.0f, 0, Clear_Colour);
        // Red 0xFF with the case's alpha on top. Since the source replaces the destination, red
        // 255 at (1, 1) means the pixel passed the alpha test.
        Quad(0, 0, 4, 4, (c.alpha << 24) | 0xFF);
        EXPECT_EQ(Read(1, 1)[0], c.drawn ? 255 : 0) << "alpha " << c.alpha;
    }
}

TEST_F(GLDeviceTest, CullingKeepsClockwiseFacesOfThePicture)
{
    struct Case {
        const char* name;
        int cullMode;
        bool clockwise;
        bool drawn;
    };
    // Cull mode 0 keeps both windings, 2 removes counter-clockwise triangles and 1 removes
    // clockwise ones, as seen on the picture.
    const Case cases[] = {
        {"none cw", 0, true, true},     {"none ccw", 0, false, true}, {"ccw culled", 2, false, false},
        {"cw kept", 2, true, true},     {"cw culled", 1, true, false}, {"ccw kept", 1, false, true},
    };
    for (const Case& c : cases) {
        Graphics_Clear(kBlack, 1.0f, 0, Clear_Colour);
        RenderState_Set(RS_CullMode, c.cullMode);
        // Clockwise as seen on the picture, whose y grows downwards.
        const Vertex16 cw[3] = {{0, 0, 0, kRed}, {16, 0, 0, kRed}, {0, 16, 0, kRed}};
        // Swapping the last two vertices reverses the winding.
        const Vertex16 ccw[3] = {cw[0], cw[2], cw[1]};
        Triangles(c.clockwise ? cw : ccw, 3);
        EXPECT_EQ(Read(2, 2) == PixelOf(kRed), c.drawn) << c.name;
    }
}

TEST_F(GLDeviceTest, CameraViewLandsOnPixelsAndPresentTurnsThePictureOver)
{
    Graphics_Clear(kBlack, 1.0f, 0, Clear_Colour);
    // The view starts at world (100, 50) and has the frame's size, so world (100, 50) lands on
    // pixel (0, 0) one to one.
    Graphics_SetView(100, 50, kWidth, kHeight, 0);
    Quad(100, 50, 110, 55, kRed);
    EXPECT_EQ(Read(0, 0), PixelOf(kRed));  // row 0 is the top of the picture
    EXPECT_EQ(Read(9, 4), PixelOf(kRed));
    // The quad spans world x 100..109 and y 50..54, so column 10 and row 5 of the picture stay
    // black.
    EXPECT_EQ(Read(10, 0), PixelOf(kBlack));
    EXPECT_EQ(Read(0, 5), PixelOf(kBlack));

    // A frame with a display reset due is blitted but not swapped, so the
    // window's back buffer can be read; its row 0 is the bottom.
    DisplayFrameTiming timing;
    timing.resetCountdown = 1;
    Display_SetFrameTiming(timing);
    ASSERT_TRUE(End_Frame(true));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // Frame row y is window row kHeight - 1 - y, so frame row 4 is read at kHeight - 5.
    EXPECT_EQ(ReadBound(0, kHeight - 1), PixelOf(kRed));
    EXPECT_EQ(ReadBound(9, kHeight - 5), PixelOf(kRed));
    EXPECT_EQ(ReadBound(0, 0), PixelOf(kBlack));
    // Timing is put back so that later frames are swapped again.
    Display_SetFrameTiming(DisplayFrameTiming{});
}

TEST_F(GLDeviceTest, UnchangedStateIsNotSentAgain)
{
    Graphics_Clear(kBlack, 1.0f, 0, Clear_Colour);
    Quad(0, 0, 4, 4, kRed);
    VertexBatchFlush();
    GLStateManager& state = m_device->StateManager();
    // Counts after one draw; an identical draw in another colour must add neither state calls nor
    // constant uploads.
    const uint64_t calls = state.StateCalls();
    const uint64_t uploads = state.ConstantUploads();
    Quad(0, 0, 4, 4, kGreen);
    VertexBatchFlush();
    EXPECT_EQ(state.StateCalls(), calls);
    EXPECT_EQ(state.ConstantUploads(), uploads);

    // Fog colour lives in the pixel constants only: one upload, no state object.
    RenderState_Set(RS_FogColour, 0xFF102030u);
    Quad(0, 0, 4, 4, kGreen);
    VertexBatchFlush();
    EXPECT_EQ(state.StateCalls(), calls);
    EXPECT_EQ(state.ConstantUploads(), uploads + 1);
}

TEST_F(GLDeviceTest, TenThousandQuadsDrawInAFewCallsAcrossTheBufferRing)
{
    Graphics_Clear(kBlack, 1.0f, 0, Clear_Colour);
    // Three frames use the vertex-buffer ring across End_Frame and Start_Frame.
    for (int frame = 0; frame < 3; ++frame) {
        const uint64_t before = m_device->DrawCalls();
        // Every pixel's last quad comes from a different batch, in a colour
        // that changes per frame: a batch whose vertices were overwritten
        // before they were drawn leaves a wrong pixel.
        auto colour = [frame](int i) { return 0xFF000000u | uint32_t(i * 2654435761u + uint32_t(frame)) >> 8; };
        for (int i = 0; i < 10000; ++i) {
            // Quad i covers pixel (i * 7) mod 2048. Because 7 and 2048 share no factor, any 2048
            // consecutive quads cover every pixel once, so quads 7952..9999 are each the last on
            // their pixel.
            const int at = (i * 7) % (kWidth * kHeight);
            Quad(float(at % kWidth), float(at / kWidth), float(at % kWidth) + 1, float(at / kWidth) + 1, colour(i));
        }
        // Only those last 2048 quads are checked, since each one's colour is what its pixel must
        // show.
        for (int i = 10000 - kWidth * kHeight; i < 10000; ++i) {
            const int at = (i * 7) % (kWidth * kHeight);
            ASSERT_EQ(Read(at % kWidth, at / kWidth), PixelOf(colour(i))) << "frame " << frame << ", quad " << i;
        }
        // 10,000 quads of 96 bytes each must leave in at most five draw calls.
        EXPECT_LE(m_device->DrawCalls() - before, 5u) << "frame " << frame;
        End_Frame(false);
        Start_Frame();
    }
    // Buffers are reused from the start only in a later frame, so three
    // frames of the same scene need no more buffers than the first.
    EXPECT_LE(m_device->VertexBufferCount(), 3u);
}

TEST_F(GLDeviceTest, FailedCallIsReportedWithCallLineAndFile)
{
    const int before = Display_CheckResultCount();
    // 0xFFFF is no capability glEnable accepts, so GL_CHECK reports one failure;
    // glEnable(GL_BLEND) then adds none.
    GL_CHECK(glEnable(0xFFFF));
    EXPECT_EQ(Display_CheckResultCount(), before + 1);
    GL_CHECK(glEnable(GL_BLEND));
    EXPECT_EQ(Display_CheckResultCount(), before + 1);

    // A lost context is reported once; reports stay silent until the device
    // is made again.
    Display_CheckResult(GL_CONTEXT_LOST, "glDrawArrays()", __FILE__, __LINE__);
    Display_CheckResult(GL_INVALID_VALUE, "glDrawArrays()", __FILE__, __LINE__);
    EXPECT_TRUE(Display_IsDeviceLost());
    // Two reports after the loss raise the count by one, because the second stays silent.
    EXPECT_EQ(Display_CheckResultCount(), before + 2);
    // Clears the lost state that the reports above set.
    Display_ClearDeviceLost();

    char text[256];
    // The text shows the error in hex and keeps only the file name after the last slash, with its
    // slash: /src/runner/gl/GLDevice.cpp becomes /GLDevice.cpp.
    Display_FormatCheckResult(text, sizeof text, 0x500, "glEnable(x)", 12, "/src/runner/gl/GLDevice.cpp");
    EXPECT_STREQ(text, "OpenGL function failed: error: 0x500\n\nCall: glEnable(x) at line 12 in file /GLDevice.cpp");
}

TEST_F(GLDeviceTest, FullFogTurnsPixelsToTheFogColour)
{
    Graphics_Clear(kBlack, 1.0f, 0, Clear_Colour);
    // A 2-D vertex lies 16,000 units in front of the eye: far past the fog end.
    RenderState_SetFog(true, 0x00FF00, 0, 100);
    Quad(0, 0, 4, 4, kRed);
    EXPECT_EQ(Read(1, 1), PixelOf(kGreen));
    // With fog off again, the quad's own red must come back.
    RenderState_SetFog(false, 0, 0, 0);
    Quad(0, 0, 4, 4, kRed);
    EXPECT_EQ(Read(1, 1), PixelOf(kRed));
}

TEST_F(GLDeviceTest, UserFormatDrawsThroughTheMatchingBuiltInShader)
{
    // Colour is declared before position, a 16-byte layout in another order than Vertex16, which
    // must still find the built-in shader that matches its usages.
    ASSERT_TRUE(VertexFormat_Begin());
    VertexFormat_Add(VertexType_Colour, VertexUsage_Colour);
    VertexFormat_Add(VertexType_Float3, VertexUsage_Position);
    const int32_t id = VertexFormat_End();
    struct Vertex {
        uint32_t colour;
        float x, y, z;
    };
    const Vertex v[3] = {{kBlue, 0, 0, 0}, {kBlue, 8, 0, 0}, {kBlue, 0, 8, 0}};
    Graphics_Clear(kBlack, 1.0f, 0, Clear_Colour);
    void* out = VertexBatchReserve(Primitive_TriangleList, nullptr, id, 3);
    ASSERT_NE(out, nullptr);
    std::memcpy(out, v, sizeof v);
    EXPECT_EQ(Read(1, 1), PixelOf(kBlue));
    // The user format is deleted before the test ends.
    VertexFormat_Delete(id);
}

TEST_F(GLDeviceTest, MatricesAreStoredOnlyWhileTheDeviceExists)
{
    Matrix4x4 world;
    Matrix_BuildTranslation(world, 7, 0, 0);
    // The translation sits in element 12, so a translation of 7 reads back there.
    Graphics_SetMatrix(GraphicsMatrix_World, world.m);
    float out[16];
    Graphics_GetMatrix(GraphicsMatrix_World, out);
    EXPECT_EQ(out[12], 7.0f);
    Graphics_Shutdown();
    Matrix_BuildTranslation(world, 9, 0, 0);
    Graphics_SetMatrix(GraphicsMatrix_World, world.m);
    Graphics_GetMatrix(GraphicsMatrix_World, out);
    EXPECT_EQ(out[12], 7.0f);  // no device: nothing is stored
}

TEST_F(GLDeviceTest, DisplayResetAppliesAPendingWindowSize)
{
    // The surface exists before the reset, so the check below shows that the reset destroys it.
    const int32_t surface = Surface_Create(8, 8, -1);
    ASSERT_TRUE(Surface_Exists(surface));
    // The reset applies the pending 48 x 24 to the window width, frame height and screen size
    // together.
    Display_SetPendingWindowSize(48, 24);
    ASSERT_TRUE(Graphics_ResetDisplay());
    EXPECT_FALSE(Surface_Exists(surface)) << "surfaces do not survive a display reset";
    EXPECT_EQ(m_device->WindowWidth(), 48);
    EXPECT_EQ(Display_GetFrameMaxHeight(), 24);
    int w = 0, h = 0;
    Graphics_GetScreenSize(&w, &h);
    EXPECT_EQ(w, 48);
    EXPECT_EQ(h, 24);
    // The 2-D view now spans the new frame: its bottom-right pixel is drawable.
    Quad(40, 20, 48, 24, kRed);
    EXPECT_EQ(Read(47, 23), PixelOf(kRed));
    EXPECT_EQ(Read(39, 23), PixelOf(kBlack));
}

// A window manager may refuse a size the game asked for, or change the
// window's size on its own: the next frame is drawn for the size the
// window really has, not the one asked for.
TEST_F(GLDeviceTest, AFrameFollowsTheWindowsRealSizeWhenItChangesBehindTheDevice)
{
    // The frame is ended first, so the resize happens between frames.
    ASSERT_TRUE(End_Frame(false));
    SDL_SetWindowSize(m_window, 96, 40);
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(m_window, &w, &h);
    // Some drivers keep the window size; the checks below only make sense once the drawable really
    // is 96 x 40.
    if (w != 96 || h != 40)
        GTEST_SKIP() << "the video driver kept the window at " << w << " x " << h;
    // Start_Frame must take up the new drawable size with no reset call.
    ASSERT_TRUE(Start_Frame());
    EXPECT_EQ(m_device->WindowWidth(), 96);
    Graphics_GetScreenSize(&w, &h);
    EXPECT_EQ(w, 96);
    EXPECT_EQ(h, 40);
    Graphics_Clear(kBlack, 1.0f, 0, Clear_Colour);
    // A quad over the last 8 x 4 pixels shows that the 2-D view spans the whole new frame.
    Quad(88, 36, 96, 40, kRed);
    EXPECT_EQ(Read(95, 39), PixelOf(kRed));
    EXPECT_EQ(Read(87, 39), PixelOf(kBlack));
    EXPECT_EQ(Read(95, 35), PixelOf(kBlack));
}

TEST_F(GLDeviceTest, AntialiasLevelIsKeptOnlyWhenSupported)
{
    // A level the display does not offer is refused, leaving 0.
    Display_SetAntialias(0x40);
    EXPECT_EQ(Display_GetAntialias(), 0);
    // The levels word is a bit set in which the value 4 marks 4x support.
    if (Display_GetAntialiasLevels() & 4) {
        Display_SetAntialias(4);
        EXPECT_EQ(Display_GetAntialias(), 4);
    }
}

TEST_F(GLDeviceTest, MultisampledFrameTargetDrawsAnAntialiasedEdgeAndResolvesForPresent)
{
    if ((Display_GetAntialiasLevels() & 4) == 0)
        GTEST_SKIP() << "no 4x multisampling";
    Display_SetAntialias(4);
    // The new level takes effect only at a display reset, which rebuilds the frame target with 4
    // samples.
    ASSERT_TRUE(Graphics_ResetDisplay());
    EXPECT_EQ(m_device->FrameSamples(), 4);
    Graphics_Clear(kBlack, 1.0f, 0, Clear_Colour | Clear_Depth);
    // The long edge x + y = 32 runs through the centres of the pixels
    // (i, 31 - i): half their samples are covered.
    const Vertex16 v[3] = {{0, 0, 0, 0xFFFFFFFFu}, {32, 0, 0, 0xFFFFFFFFu}, {0, 32, 0, 0xFFFFFFFFu}};
    Triangles(v, 3);
    // (2, 2) lies well inside the triangle x + y < 32 and (30, 30) well outside. (15, 16) has its
    // centre at 15.5 + 16.5 = 32, right on the edge.
    EXPECT_EQ(Read(2, 2), PixelOf(0xFFFFFFFFu));
    EXPECT_EQ(Read(30, 30), PixelOf(kBlack));
    const Pixel edge = Read(15, 16);
    EXPECT_GT(edge[0], 0);
    EXPECT_LT(edge[0], 255) << "an edge pixel mixes its samples";

    // The present step shows the resolved picture, turned the window's way up.
    DisplayFrameTiming timing;
    timing.resetCountdown = 1;
    Display_SetFrameTiming(timing);
    // Present resolves the samples and shows frame row y at window row kHeight - 1 - y.
    ASSERT_TRUE(End_Frame(true));
    Display_SetFrameTiming(DisplayFrameTiming{});
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    EXPECT_EQ(ReadBound(2, kHeight - 1 - 2), PixelOf(0xFFFFFFFFu));
    // The window pixel must equal the mixed edge value read from the frame.
    EXPECT_EQ(ReadBound(15, kHeight - 1 - 16), edge);

    // Back to one sample at the next reset: edges are hard again.
    Display_SetAntialias(0);
    ASSERT_TRUE(Graphics_ResetDisplay());
    EXPECT_EQ(m_device->FrameSamples(), 0);
    // End_Frame closed the frame above, so a new one is started before drawing.
    ASSERT_TRUE(Start_Frame());
    Graphics_Clear(kBlack, 1.0f, 0, Clear_Colour);
    Triangles(v, 3);
    const int hard = Read(15, 16)[0];
    // With one sample the edge pixel is either fully covered or not covered at all.
    EXPECT_TRUE(hard == 0 || hard == 255) << hard;
}

TEST_F(GLDeviceTest, WhiteTextureIsMadeOnceAndAgainAfterTheTableWasEmptied)
{
    // The white texture is made on first request, and the same index comes back after that; it is
    // 1 texel wide.
    const int32_t white = Graphics_GetWhiteTexture();
    ASSERT_GE(white, 0);
    EXPECT_EQ(Graphics_GetWhiteTexture(), white);
    EXPECT_EQ(Texture_GetEntry(white)->width, 1);
    // Emptying the table drops it, so the next request must make a new one with a live object.
    Texture_FreeAll();
    const int32_t again = Graphics_GetWhiteTexture();
    ASSERT_GE(again, 0);
    EXPECT_NE(Texture_GetObject(again), nullptr);
    // After shutdown the texture is gone from the table and no new one can be made.
    Graphics_Shutdown();
    EXPECT_FALSE(Texture_Exists(again));
    EXPECT_EQ(Graphics_GetWhiteTexture(), -1) << "no device";
}

TEST_F(GLDeviceTest, ClearedVertexBufferDrawsAndTakesUpdatesNoMore)
{
    const Vertex16 triangle[3] = {{0, 0, 0, kGreen}, {8, 0, 0, kGreen}, {0, 8, 0, kGreen}};
    // A dynamic buffer of three 16-byte vertices.
    GpuVertexBuffer* buffer = GpuVertexBuffer_Create(16, 3, GpuVertexBuffer_Dynamic);
    ASSERT_NE(buffer, nullptr);
    GpuVertexBuffer_Update(buffer, triangle, sizeof triangle);
    // After a clear, a later update is ignored, so drawing the buffer adds no draw call and leaves
    // the frame black.
    GpuVertexBuffer_Clear(buffer);
    const uint64_t draws = m_device->DrawCalls();
    GpuVertexBuffer_Update(buffer, triangle, sizeof triangle);
    Graphics_Clear(kBlack, 1.0f, 0, Clear_Colour);
    Graphics_DrawVertexBuffer(Primitive_TriangleList, 3, 0, 16, nullptr, buffer);
    EXPECT_EQ(m_device->DrawCalls(), draws);
    EXPECT_EQ(Read(1, 1), PixelOf(kBlack));
    GpuVertexBuffer_Clear(buffer);  // twice is harmless
    GpuVertexBuffer_Release(buffer);
}

TEST_F(GLDeviceTest, RestoringTheWindowSizeKeepsItsCornerAndSetsTheScreenSize)
{
    SDL_SetWindowPosition(m_window, 20, 10);
    int x0 = 0, y0 = 0;
    SDL_GetWindowPosition(m_window, &x0, &y0);
    // Nothing is pending, so the window keeps 64 x 32.
    Display_RestoreWindowSize();  // nothing pending: nothing changes
    int w = 0, h = 0;
    SDL_GetWindowSize(m_window, &w, &h);
    EXPECT_EQ(w, kWidth);

    Display_SetPendingWindowSize(48, 24);
    // Applies the pending 48 x 24 to the window and screen size and keeps the window's top-left
    // corner, without recreating the display.
    Display_RestoreWindowSize();
    SDL_GetWindowSize(m_window, &w, &h);
    EXPECT_EQ(w, 48);
    EXPECT_EQ(h, 24);
    int x = 0, y = 0;
    SDL_GetWindowPosition(m_window, &x, &y);
    EXPECT_EQ(x, x0);
    EXPECT_EQ(y, y0);
    Graphics_GetScreenSize(&w, &h);
    EXPECT_EQ(w, 48);
    EXPECT_EQ(h, 24);
    EXPECT_FALSE(Display_IsBeingRecreated());
    // The display itself changes only at the reset.
    EXPECT_EQ(m_device->WindowWidth(), kWidth);
}

TEST_F(GLDeviceTest, FullScreenTakesTheScreenAndLeavingItRestoresTheWindowedSize)
{
    // Full screen takes effect at the reset and sizes the frame to the display; leaving it at the
    // next reset brings back 64 x 32.
    Display_SetFullScreen(true);
    ASSERT_TRUE(Graphics_ResetDisplay());
    EXPECT_EQ(m_device->WindowWidth(), Display_GetWidth());
    EXPECT_EQ(Display_GetFrameMaxHeight(), Display_GetHeight());
    Display_SetFullScreen(false);
    ASSERT_TRUE(Graphics_ResetDisplay());
    EXPECT_FALSE(Display_IsFullScreen());
    EXPECT_EQ(m_device->WindowWidth(), kWidth);
    EXPECT_EQ(m_device->WindowHeight(), kHeight);
    int w = 0, h = 0;
    SDL_GetWindowSize(m_window, &w, &h);
    EXPECT_EQ(w, kWidth);
    EXPECT_EQ(h, kHeight);
}

TEST_F(GLDeviceTest, DisplayModesAreCheckedAgainstTheModesTheDisplayLists)
{
    const int width = Display_GetWidth(), height = Display_GetHeight();
    ASSERT_GT(width, 0);
    struct Case {
        int width, height, frequency, bits;
        bool accepted;
    };
    const Case cases[] = {
        {0, 0, 0, 0, true},           // every field kept
        {width, height, 0, 0, true},  // the desktop's own size
        {12345, 7, 0, 0, false},
        {0, 0, 12345, 0, false},
        {0, 0, 0, 7, false},
    };
    for (const Case& c : cases) {
        // Each mode is both tested and changed, and the two answers must agree.
        EXPECT_EQ(Display_TestMode(c.width, c.height, c.frequency, c.bits), c.accepted)
            << c.width << " x " << c.height << " @ " << c.frequency << ", " << c.bits;
        EXPECT_EQ(Display_ChangeMode(c.width, c.height, c.frequency, c.bits), c.accepted);
    }
    // The single-field setters refuse the same impossible values.
    EXPECT_FALSE(Display_SetSize(12345, 7));
    EXPECT_FALSE(Display_SetFrequency(12345));
    EXPECT_FALSE(Display_SetColourDepth(7));
    EXPECT_EQ(Display_GetWidth(), width) << "the desktop size stays as read at start";
}

TEST_F(GLDeviceTest, VertexBufferDrawsDirectlyAndRefusesRangesOutsideIt)
{
    const Vertex16 fan[4] = {{0, 0, 0, kGreen}, {8, 0, 0, kGreen}, {8, 8, 0, kGreen}, {0, 8, 0, kGreen}};
    GpuVertexBuffer* buffer = GpuVertexBuffer_Create(16, 4, 0);
    ASSERT_NE(buffer, nullptr);
    GpuVertexBuffer_Update(buffer, fan, sizeof fan);
    Graphics_Clear(kBlack, 1.0f, 0, Clear_Colour);
    // The four-vertex fan draws the whole 8 x 8 square; (6, 1) lies in its first triangle and (1,
    // 6) in its second.
    Graphics_DrawVertexBuffer(Primitive_TriangleFan, 4, 0, 16, nullptr, buffer);
    EXPECT_EQ(Read(1, 6), PixelOf(kGreen));
    EXPECT_EQ(Read(6, 1), PixelOf(kGreen));

    const uint64_t draws = m_device->DrawCalls();
    Graphics_DrawVertexBuffer(Primitive_TriangleList, 3, 32, 16, nullptr, buffer);  // one vertex past the end
    // 0x40000000 vertices of 16 bytes make 2^34 bytes, beyond 32 bits; this draw too must add
    // nothing.
    Graphics_DrawVertexBuffer(Primitive_TriangleList, 0x40000000, 0, 16, nullptr, buffer);
    EXPECT_EQ(m_device->DrawCalls(), draws);

    // A buffer kept past the device draws nothing and can still be released.
    Graphics_Shutdown();
    Graphics_DrawVertexBuffer(Primitive_TriangleFan, 4, 0, 16, nullptr, buffer);
    GpuVertexBuffer_Release(buffer);
}

TEST_F(GLDeviceTest, LitVerticesTakeTheLightColour)
{
    struct Vertex36 {
        float x, y, z, nx, ny, nz;
        uint32_t colour;
        float u, v;
    };
    const float direction[4] = {0, 0, 1, 0};  // into the screen, onto faces that look at the eye
    const float grey[4] = {0.5f, 0.5f, 0.5f, 1};
    const float none[4] = {0, 0, 0, 0};
    // Light 0 is grey at half strength with no ambient light. The normals (0, 0, -1) face straight
    // against the light direction (0, 0, 1), so lit red becomes 255 * 0.5, about 128.
    m_device->StateManager().SetLight(0, true, false, direction, grey);
    m_device->StateManager().SetAmbient(none);
    for (bool lit : {true, false}) {
        Graphics_Clear(kBlack, 1.0f, 0, Clear_Colour);
        RenderState_SetLighting(lit);
        void* out = VertexBatchReserve(Primitive_TriangleList, nullptr, 36, 3);
        ASSERT_NE(out, nullptr);
        const Vertex36 v[3] = {{0, 0, 0, 0, 0, -1, kRed, 0, 0}, {8, 0, 0, 0, 0, -1, kRed, 1, 0}, {0, 8, 0, 0, 0, -1, kRed, 0, 1}};
        std::memcpy(out, v, sizeof v);
        EXPECT_NEAR(Read(1, 1)[0], lit ? 128 : 255, 1) << (lit ? "lit" : "unlit");
    }
}

// A 2 x 1 texture, red then blue, handed to the device as a texture object.
class GLTexturedTest : public GLDeviceTest {
protected:
    void SetUp() override
    {
        GLDeviceTest::SetUp();
        const uint32_t texels[2] = {kRed, kBlue};
        // A single-level 2 x 1 RGBA8 texture; GL_TEXTURE_MAX_LEVEL 0 makes it complete without
        // mipmaps.
        glGenTextures(1, &s_name);
        glBindTexture(GL_TEXTURE_2D, s_name);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
        GLDevice_SetTextureResolver([](GraphicsTexture* t) { return t == Texture() ? s_name : 0u; });
    }
    void TearDown() override
    {
        GLDevice_SetTextureResolver(nullptr);
        glDeleteTextures(1, &s_name);
        GLDeviceTest::TearDown();
    }
    // The address of s_name serves as a distinct GraphicsTexture pointer for the resolver to
    // compare.
    static GraphicsTexture* Texture() { return reinterpret_cast<GraphicsTexture*>(&s_name); }

    // A 16 x 8 quad at the top left with u running 0..uMax.
    static void TexturedQuad(float uMax)
    {
        struct Vertex24 {
            float u, v;
            uint32_t colour;
            float x, y, z;
        };
        // Format 24 matches Vertex24's size; u runs from 0 to uMax left to right and v from 0 to 1
        // top to bottom.
        const Vertex24 v[6] = {{0, 0, 0xFFFFFFFF, 0, 0, 0},     {uMax, 0, 0xFFFFFFFF, 16, 0, 0},
                               {0, 1, 0xFFFFFFFF, 0, 8, 0},     {uMax, 0, 0xFFFFFFFF, 16, 0, 0},
                               {uMax, 1, 0xFFFFFFFF, 16, 8, 0}, {0, 1, 0xFFFFFFFF, 0, 8, 0}};
        void* out = VertexBatchReserve(Primitive_TriangleList, Texture(), 24, 6);
        ASSERT_NE(out, nullptr);
        std::memcpy(out, v, sizeof v);
    }

    static inline GLuint s_name = 0;
};

TEST_F(GLTexturedTest, SamplerStatesChooseFilterAndAddressMode)
{
    RenderState_SetInterpolation(false);
    RenderState_SetRepeat(true);
    TexturedQuad(1);
    // With point sampling and u over 0..1, the left 8 pixels take texel 0 (red) and the right 8
    // take texel 1 (blue).
    EXPECT_EQ(Read(3, 4), PixelOf(kRed));
    EXPECT_EQ(Read(12, 4), PixelOf(kBlue));

    TexturedQuad(2);  // repeat: the texture twice across the quad
    // With u over 0..2 each texel covers 4 pixels: red at 0..3, blue at 4..7, then red again from
    // 8.
    EXPECT_EQ(Read(2, 4), PixelOf(kRed));
    EXPECT_EQ(Read(6, 4), PixelOf(kBlue));
    EXPECT_EQ(Read(10, 4), PixelOf(kRed));

    RenderState_SetRepeat(false);  // clamp: the right half stays blue
    TexturedQuad(2);
    EXPECT_EQ(Read(10, 4), PixelOf(kBlue));
    EXPECT_EQ(Read(2, 4), PixelOf(kRed));

    RenderState_SetInterpolation(true);  // linear: the middle is a blend
    TexturedQuad(1);
    // Pixel 8 has u = 8.5 / 16, about 0.53, between the texel centres at 0.25 and 0.75, so linear
    // filtering gives roughly 44 percent red and 56 percent blue.
    const Pixel middle = Read(8, 4);
    EXPECT_GT(middle[0], 60);
    EXPECT_GT(middle[2], 60);
}

TEST_F(GLTexturedTest, ProgramAndTextureSwitchesCountOnlyChangesBetweenDraws)
{
    // A first untextured draw is flushed, so the steps start from a known program and texture.
    Quad(0, 0, 4, 4, kRed);
    VertexBatchFlush();
    struct Step {
        bool textured;
        uint64_t programSwitches, textureSwitches;
    };
    // Each draw is flushed alone: only a change from the draw before counts.
    const Step steps[] = {{false, 0, 0}, {true, 1, 1}, {true, 0, 0}, {false, 1, 1}};
    for (size_t i = 0; i < std::size(steps); ++i) {
        const uint64_t programs = m_device->ProgramSwitches();
        const uint64_t textures = m_device->TextureSwitches();
        const uint64_t draws = m_device->DrawCalls();
        if (steps[i].textured)
            TexturedQuad(1);
        else
            Quad(0, 0, 4, 4, kGreen);
        VertexBatchFlush();
        EXPECT_EQ(m_device->DrawCalls() - draws, 1u) << "step " << i;
        EXPECT_EQ(m_device->ProgramSwitches() - programs, steps[i].programSwitches) << "step " << i;
        EXPECT_EQ(m_device->TextureSwitches() - textures, steps[i].textureSwitches) << "step " << i;
    }
}

TEST_F(GLDeviceTest, DepthTestKeepsTheNearerQuadWhateverTheOrder)
{
    // Depth testing is on and the source replaces the destination, so depth alone decides which
    // colour stays.
    RenderState_Set(RS_ZEnable, 1);
    RenderState_SetBlendModeExt(2, 1);
    struct Case {
        float firstZ, secondZ;
        uint32_t expected;  // the first quad is red, the second green
    };
    // Larger z lies further from the eye in the 2-D view.
    const Case cases[] = {{100, 200, kRed}, {200, 100, kGreen}};
    for (const Case& c : cases) {
        Graphics_Clear(kBlack, 1.0f, 0, Clear_Colour | Clear_Depth);
        const Vertex16 first[3] = {{0, 0, c.firstZ, kRed}, {8, 0, c.firstZ, kRed}, {0, 8, c.firstZ, kRed}};
        const Vertex16 second[3] = {{0, 0, c.secondZ, kGreen}, {8, 0, c.secondZ, kGreen}, {0, 8, c.secondZ, kGreen}};
        Triangles(first, 3);
        Triangles(second, 3);
        EXPECT_EQ(Read(1, 1), PixelOf(c.expected)) << c.firstZ << " then " << c.secondZ;
    }
}

TEST_F(GLDeviceTest, LostContextIsMadeAgainAtPresent)
{
    // A static local can be reached from the captureless lambda; it is reset to 0 at the start of
    // each run.
    static int s_lostCalls = 0;
    s_lostCalls = 0;
    GLDevice_SetDeviceLostHandler([] { ++s_lostCalls; });
    GpuVertexBuffer* buffer = GpuVertexBuffer_Create(16, 3, 0);
    // Add blending is set before the loss, so it can be checked on the new context.
    RenderState_SetBlendMode(1);
    // Reporting a lost context marks the device lost; End_Frame then remakes it and calls the
    // handler once.
    Display_CheckResult(GL_CONTEXT_LOST, "glDrawArrays()", __FILE__, __LINE__);
    ASSERT_TRUE(End_Frame(true));
    EXPECT_FALSE(Display_IsDeviceLost());
    EXPECT_EQ(s_lostCalls, 1);
    GLDevice_SetDeviceLostHandler(nullptr);

    // The new context draws with the state the cache and manager kept.
    ASSERT_TRUE(Start_Frame());
    Graphics_Clear(kBlue, 1.0f, 0, Clear_Colour);
    Quad(0, 0, 4, 4, 0x800000FFu);
    const Pixel added = Read(1, 1);
    // Add mode survived: red 128 is added over blue, and blue stays 255.
    EXPECT_NEAR(added[0], 128, 1);
    EXPECT_EQ(added[2], 255);
    // Its old vertex buffer has no GL object any more and draws nothing.
    const uint64_t draws = m_device->DrawCalls();
    Graphics_DrawVertexBuffer(Primitive_TriangleList, 3, 0, 16, nullptr, buffer);
    EXPECT_EQ(m_device->DrawCalls(), draws);
    GpuVertexBuffer_Release(buffer);
}

TEST(GLDeviceWithout, EntryPointsDoNothingWithoutADevice)
{
    // With no device the frame calls return false, the clear does nothing, and init with a null
    // window fails and leaves no device.
    EXPECT_FALSE(Start_Frame());
    EXPECT_FALSE(End_Frame(true));
    Graphics_Clear(kRed, 1.0f, 0, Clear_Colour);
    EXPECT_EQ(Graphics_Device(), nullptr);
    EXPECT_FALSE(Graphics_Init(nullptr, 10, 10, 0));
    EXPECT_EQ(Graphics_Device(), nullptr);
}

}  // namespace

// The splash image covers its rectangle of the frame, left to right as in
// the file; data that is no image draws nothing.
TEST_F(GLDeviceTest, TheSplashImageCoversItsRectangle)
{
    // RGBA bytes of a red pixel followed by a blue one.
    const uint8_t pixels[8] = {255, 0, 0, 255, 0, 0, 255, 255};  // red, blue
    uint8_t* png = nullptr;
    uint32_t size = 0;
    ASSERT_TRUE(Image_EncodePNG(pixels, 2, 1, &png, &size));
    RenderState_SetInterpolation(false);
    Graphics_Clear(kBlack, 1.0f, 0, Clear_Colour);
    // The rectangle is (16, 8) to (48, 24) in a 64 x 32 frame. With point sampling, pixels 16..31
    // show red and 32..47 show blue, and rows 8..23 are covered.
    Splash_DrawImage(png, size, kWidth, kHeight, 16, 8, 48, 24);
    const struct {
        const char* what;
        int x, y;
        Pixel expected;
    } probes[] = {
        {"the image's left half", 20, 16, {255, 0, 0, 255}},
        {"the image's right half", 44, 16, {0, 0, 255, 255}},
        {"left of the image", 8, 16, {0, 0, 0, 255}},
        {"above the image", 20, 2, {0, 0, 0, 255}},
        {"below the image", 44, 30, {0, 0, 0, 255}},
    };
    for (const auto& p : probes)
        EXPECT_EQ(Read(p.x, p.y), p.expected) << p.what;
    Splash_FreeImage();
    // The encoded PNG is released with MemoryManager_Free.
    MemoryManager_Free(png);

    // Bytes with no image signature; the frame must stay black.
    const uint8_t notAnImage[32] = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
    Graphics_Clear(kBlack, 1.0f, 0, Clear_Colour);
    Splash_DrawImage(notAnImage, sizeof notAnImage, kWidth, kHeight, 16, 8, 48, 24);
    EXPECT_EQ(Read(20, 16), (Pixel{0, 0, 0, 255}));
    Splash_FreeImage();
}
