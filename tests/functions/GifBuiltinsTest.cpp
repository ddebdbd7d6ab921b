// GIF recordings from surfaces on the headless GL device, read back with
// giflib: slots, the background index, frames with their delays and the
// loop extension, the fixed palette and quantised palettes, frames offset
// over a narrower surface, and the answers to bad arguments.

#include <gif_lib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "functions/BuiltinCalls.h"
#include "graphics/DeviceColours.h"
#include "graphics/TextureTestSupport.h"
#include "runner/functions/DebugBuiltins.h"
#include "runner/functions/GifBuiltins.h"
#include "runner/functions/GifQuantizer.h"
#include "runner/support/BufferManager.h"

namespace gif_builtins_test {

// Cursor over the bytes of a buffer for giflib's read callback; `at` counts the bytes already
// handed out and never passes `size`.
struct GifBytes {
    const uint8_t* data;
    size_t size;
    size_t at;
};

// Copies at most what is left, so at the end of the data it returns a short count (0 once
// exhausted); giflib treats a short read as a failed read.
int ReadGifBytes(GifFileType* file, GifByteType* out, int count)
{
    auto* bytes = static_cast<GifBytes*>(file->UserData);
    const size_t n = std::min(size_t(count), bytes->size - bytes->at);
    std::memcpy(out, bytes->data + bytes->at, n);
    bytes->at += n;
    return int(n);
}

// Deleter for the unique_ptr; passing nullptr as the error pointer discards the close status.
struct CloseGif {
    void operator()(GifFileType* file) const { DGifCloseFile(file, nullptr); }
};
using Gif = std::unique_ptr<GifFileType, CloseGif>;

// The GIF a buffer holds, read by giflib (with `frames`, every frame too:
// giflib refuses to read a file of no frames whole); null when it cannot
// read it.
Gif ReadBack(int32_t buffer, bool frames = true)
{
    uint32_t size = 0;
    const uint8_t* data = Buffer_Bytes(buffer, &size);
    if (data == nullptr)
        return nullptr;
    GifBytes bytes{data, size, 0};
    int error = 0;
    // On failure giflib leaves the reason in `error`, which is not inspected; a null handle is
    // enough for the callers.
    Gif gif(DGifOpen(&bytes, ReadGifBytes, &error));
    // Without `frames` only the header, screen descriptor and global colour map are read, which is
    // how a recording of no frames can still be checked.
    if (gif == nullptr || (frames && DGifSlurp(gif.get()) != GIF_OK))
        return nullptr;
    // `bytes` lives on this function's stack, so the pointer giflib keeps to it would dangle once
    // ReadBack returns; clearing it keeps any later read from touching it.
    gif->UserData = nullptr;
    return gif;
}

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

// The colour of frame pixel (x, y) through the frame's own palette.
Rgb PixelOf(const GifFileType* gif, int frame, int x, int y)
{
    const SavedImage& image = gif->SavedImages[frame];
    // Raster bits are row-major with one byte per pixel, so in a 64-wide frame pixel (30, 20) is
    // index 20 * 64 + 30 = 1310.
    const GifByteType index = image.RasterBits[y * image.ImageDesc.Width + x];
    // A frame without its own colour map falls back on the global one, as the fixed-palette frames
    // may.
    const ColorMapObject* map = image.ImageDesc.ColorMap != nullptr ? image.ImageDesc.ColorMap : gif->SColorMap;
    const GifColorType& c = map->Colors[index];
    return {c.Red, c.Green, c.Blue};
}

// Sum of the channel differences; the tests allow 12 for quantised colours, which may drift from
// the drawn ones.
int Distance(Rgb a, Rgb b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }

class GifRecording : public TextureDeviceTest {
protected:
    void SetUp() override
    {
        TextureDeviceTest::SetUp();
        // Registers the misc group, where the gif_ built-ins live, into a fresh built-in table for
        // each test.
        calls = std::make_unique<BuiltinCalls>(Function_Misc_Register);
    }
    void TearDown() override
    {
        // Recordings go before the buffers and surfaces they were filled from.
        Gif_FreeAll();
        calls.reset();
        Buffer_FreeAll();
        // Pops every surface target a failed test may have left pushed, so the next test starts
        // drawing to the screen.
        while (Surface_StackDepth() > 0)
            Surface_ResetTarget();
        Surface_FreeAll();
        TextureDeviceTest::TearDown();
    }

    // A surface of one colour with a green 4 x 2 block at its top left.
    static int32_t Surface(int32_t width, int32_t height, uint32_t colour)
    {
        const int32_t id = Surface_Create(width, height, -1);
        EXPECT_GE(id, 0);
        EXPECT_TRUE(Surface_SetTarget(id));
        Graphics_Clear(colour, 1.0f, 0, Clear_Colour);
        // Two triangles, (0,0)-(4,0)-(0,2) and (4,0)-(4,2)-(0,2), covering the 4 x 2 block; the
        // reserve below asks for 6 vertices of 16 bytes each.
        const Vertex16 block[6] = {{0, 0, 0, kGreen}, {4, 0, 0, kGreen}, {0, 2, 0, kGreen},
                                   {4, 0, 0, kGreen}, {4, 2, 0, kGreen}, {0, 2, 0, kGreen}};
        void* out = VertexBatchReserve(Primitive_TriangleList, nullptr, 16, 6);
        EXPECT_NE(out, nullptr);
        // A failed reserve has already been recorded as a test failure; skipping the copy avoids
        // writing through null.
        if (out != nullptr)
            std::memcpy(out, block, sizeof block);
        EXPECT_TRUE(Surface_ResetTarget());
        return id;
    }

    double Open(std::vector<double> args) { return calls->Number("gif_open", args); }

    std::unique_ptr<BuiltinCalls> calls;
};

TEST_F(GifRecording, SlotsAreReusedAndTheBackgroundComesFromTheFixedPalette)
{
    EXPECT_EQ(Open({64, 64}), 0);
    EXPECT_EQ(Open({64, 64}), 1);
    // Saving slot 0 closes it, so the next open takes slot 0 again while slot 1 is still held and
    // the one after that gets 2.
    const double saved = calls->Number("gif_save_buffer", {0});
    ASSERT_GE(saved, 0);
    EXPECT_EQ(Open({100, 50, 255}), 0);  // pure red
    EXPECT_EQ(Open({100, 50, 16711680}), 2);  // pure blue
    const struct {
        double id;
        int width, height, background;
    } cases[] = {{1, 64, 64, 0}, {0, 100, 50, 224}, {2, 100, 50, 3}};
    for (const auto& c : cases) {
        const int32_t buffer = int32_t(calls->Number("gif_save_buffer", {c.id}));
        Gif gif = ReadBack(buffer, false);
        ASSERT_NE(gif, nullptr);
        // Header, screen descriptor, global colour map and the trailer:
        // no frame.
        uint32_t size = 0;
        const uint8_t* bytes = Buffer_Bytes(buffer, &size);
        ASSERT_EQ(size, 6u + 7u + 768u + 1u);
        // 0x3B is the GIF trailer byte.
        EXPECT_EQ(bytes[size - 1], 0x3B);
        EXPECT_EQ(gif->SWidth, c.width);
        EXPECT_EQ(gif->SHeight, c.height);
        EXPECT_EQ(gif->SBackGroundColor, c.background);
        ASSERT_NE(gif->SColorMap, nullptr);
        ASSERT_EQ(gif->SColorMap->ColorCount, 256);
        // Entry 32 r + 4 g + b: red and green levels 15 ... 239, blue 31 ... 223.
        const GifColorType& top = gif->SColorMap->Colors[32 * 7 + 4 * 0 + 3];
        EXPECT_EQ((Rgb{top.Red, top.Green, top.Blue}), (Rgb{239, 15, 223}));
        const GifColorType& low = gif->SColorMap->Colors[32 * 1 + 4 * 6 + 1];
        EXPECT_EQ((Rgb{low.Red, low.Green, low.Blue}), (Rgb{47, 207, 95}));
    }
    // Each save closed its recording, so none is left open.
    EXPECT_EQ(Gif_CountOpen(), 0);
}

TEST_F(GifRecording, FramesKeepTheirDelaysLoopForEverAndShowTheSurface)
{
    const int32_t surface = Surface(64, 32, kRed);
    const double id = Open({64, 32});
    const double delays[] = {5, 10, 20};
    for (double delay : delays)
        EXPECT_EQ(calls->Number("gif_add_surface", {id, double(surface), delay}), 0);
    // Six arguments select the fixed palette: delay 7 with two zero offsets and a third zero.
    EXPECT_EQ(calls->Number("gif_add_surface", {id, double(surface), 7, 0, 0, 0}), 0);  // fixed palette
    Gif gif = ReadBack(int32_t(calls->Number("gif_save_buffer", {id})));
    ASSERT_NE(gif, nullptr);
    ASSERT_EQ(gif->ImageCount, 4);
    const int expectedDelays[] = {5, 10, 20, 7};
    for (int frame = 0; frame < 4; ++frame) {
        SCOPED_TRACE(frame);
        const SavedImage& image = gif->SavedImages[frame];
        EXPECT_EQ(image.ImageDesc.Width, 64);
        EXPECT_EQ(image.ImageDesc.Height, 32);
        GraphicsControlBlock control{};
        ASSERT_EQ(DGifSavedExtensionToGCB(gif.get(), frame, &control), GIF_OK);
        EXPECT_EQ(control.DelayTime, expectedDelays[frame]);
        EXPECT_EQ(control.TransparentColor, NO_TRANSPARENT_COLOR);
        // The application block with identifier NETSCAPE2.0 followed by the sub-block 1, 0, 0
        // carries a loop count of 0, meaning loop for ever; every frame is checked for it.
        bool loops = false;
        for (int k = 0; k + 1 < image.ExtensionBlockCount; ++k) {
            const ExtensionBlock& a = image.ExtensionBlocks[k];
            const ExtensionBlock& b = image.ExtensionBlocks[k + 1];
            loops = loops || (a.Function == APPLICATION_EXT_FUNC_CODE && a.ByteCount == 11 &&
                              std::memcmp(a.Bytes, "NETSCAPE2.0", 11) == 0 && b.Function == CONTINUE_EXT_FUNC_CODE &&
                              b.ByteCount == 3 && b.Bytes[0] == 1 && b.Bytes[1] == 0 && b.Bytes[2] == 0);
        }
        EXPECT_TRUE(loops);
    }
    // The quantised frames keep red and green close; the fixed palette
    // gives its nearest levels.
    EXPECT_LE(Distance(PixelOf(gif.get(), 0, 30, 20), Rgb{255, 0, 0}), 12);
    EXPECT_LE(Distance(PixelOf(gif.get(), 0, 1, 1), Rgb{0, 255, 0}), 12);
    EXPECT_EQ(PixelOf(gif.get(), 3, 30, 20), (Rgb{239, 15, 31}));
    EXPECT_EQ(PixelOf(gif.get(), 3, 1, 1), (Rgb{15, 239, 31}));
}

TEST_F(GifRecording, PixelsBeyondANarrowerSurfaceAreBackgroundOrNearestBlack)
{
    const int32_t surface = Surface(59, 32, kRed);
    // The arguments after the surface are delay 4, x offset 10, y offset 0, and the trailing 0 of
    // the first call selects the fixed palette.
    const double id = Open({64, 32, 0xFF0000});  // background: blue, index 3
    EXPECT_EQ(calls->Number("gif_add_surface", {id, double(surface), 4, 10, 0, 0}), 0);
    EXPECT_EQ(calls->Number("gif_add_surface", {id, double(surface), 4, 10, 0}), 0);  // quantised
    Gif gif = ReadBack(int32_t(calls->Number("gif_save_buffer", {id})));
    ASSERT_NE(gif, nullptr);
    ASSERT_EQ(gif->ImageCount, 2);
    const SavedImage& fixed = gif->SavedImages[0];
    // Frame column x shows surface column x + 10: columns 49 and on lie
    // past its 59.
    EXPECT_EQ(fixed.RasterBits[48], 224);
    // Column 48 shows surface column 58, the last red one, so it is 224; column 49 would be
    // surface column 59, past the edge, and takes the background 3.
    EXPECT_EQ(fixed.RasterBits[49], 3);
    // 31 * 64 + 63 = 2047 is the last pixel of the frame, also past the surface.
    EXPECT_EQ(fixed.RasterBits[31 * 64 + 63], 3);
    // In the quantised frame the uncovered pixels come out near black instead of the background
    // index.
    EXPECT_LE(Distance(PixelOf(gif.get(), 1, 63, 31), Rgb{0, 0, 0}), 12);
    EXPECT_LE(Distance(PixelOf(gif.get(), 1, 48, 31), Rgb{255, 0, 0}), 12);
}

TEST_F(GifRecording, BadArgumentsGiveMinusOneAndChangeNothing)
{
    const int32_t surface = Surface(32, 32, kRed);
    // Failed opens must not leave a buffer behind.
    const int32_t buffersBefore = Buffer_CountInUse();
    EXPECT_EQ(Open({}), -1);
    EXPECT_TRUE(calls->OnlyReport("gif_open: must specify dimensions for gif", false));
    EXPECT_EQ(Open({64}), -1);
    EXPECT_TRUE(calls->OnlyReport("gif_open: must specify dimensions for gif", false));
    // Sizes a GIF cannot hold.
    for (const std::vector<double>& size : {std::vector<double>{0, 10}, {10, -1}, {65536, 1}, {65535, 65535}})
        EXPECT_EQ(Open(size), -1) << size[0] << " x " << size[1];
    EXPECT_EQ(Buffer_CountInUse(), buffersBefore);
    const double id = Open({32, 32});
    const std::pair<const char*, std::vector<double>> refused[] = {
        {"gif_add_surface", {id + 1, double(surface), 5}},
        {"gif_add_surface", {-1, double(surface), 5}},
        {"gif_add_surface", {id, double(surface + 1), 5}},
        {"gif_save_buffer", {id + 1}},
        {"gif_save_buffer", {1e9}},
    };
    // Bad ids, negative ids, unknown surfaces and huge ids all answer -1 without a report.
    for (const auto& [name, args] : refused)
        EXPECT_EQ(calls->Number(name, args), -1) << name << " " << args[0];
    ArgList save;
    save.Adopt(Real(id + 1));
    save.Adopt(Text("never.gif"));
    EXPECT_EQ(calls->Number("gif_save", std::move(save)), -1);
    // None of the refused calls after the dimension errors reported anything.
    EXPECT_TRUE(calls->reports.empty());
    // Only the one valid recording is still open; the refused calls neither opened nor closed one.
    EXPECT_EQ(Gif_CountOpen(), 1);
}

TEST_F(GifRecording, AQuantisedFrameOfFewerThan503PixelsStopsTheGame)
{
    const int32_t surface = Surface(20, 20, kRed);
    const double small = Open({20, 20});
    // 20 x 20 = 400 pixels is under 503, so a quantised frame fails with a fatal report, while the
    // fixed-palette frame on the next line is accepted.
    EXPECT_EQ(calls->Number("gif_add_surface", {small, double(surface), 5}), -1);
    EXPECT_TRUE(calls->OnlyReport("Gif too small", true));
    EXPECT_EQ(calls->Number("gif_add_surface", {small, double(surface), 5, 0, 0, 0}), 0);
    Gif gif = ReadBack(int32_t(calls->Number("gif_save_buffer", {small})));
    ASSERT_NE(gif, nullptr);
    EXPECT_EQ(gif->ImageCount, 1);
    // 503 pixels are enough; fewer than 3000 give the schedule no interval.
    const double edge = Open({503, 1});
    // A 503 x 1 frame from a 20 x 20 surface is quantised without any report.
    EXPECT_EQ(calls->Number("gif_add_surface", {edge, double(surface), 5}), 0);
    EXPECT_TRUE(calls->reports.empty());
}

TEST(GifQuantizer, ThePaletteHoldsTheColoursOfTheFrame)
{
    // Four colour bands: the trained palette holds each nearly exactly and
    // every pixel looks up the entry of its own band.
    const uint32_t bands[] = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0xFF40C0E0u};
    std::vector<uint32_t> pixels(64 * 64);
    // Column i % 64 selects the band: columns 0-15 take the first colour, 16-31 the second, and so
    // on.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = bands[(i % 64) / 16];
    GifQuantizer quantizer(30);
    ASSERT_TRUE(quantizer.SetPixels(pixels.data(), 64, 64));
    quantizer.Process();
    for (uint32_t v : bands) {
        // The low byte of each pixel is red and bits 16-23 are blue; Lookup takes blue, green, red
        // in that order.
        const int32_t b = int32_t((v >> 16) & 255), g = int32_t((v >> 8) & 255), r = int32_t(v & 255);
        uint8_t red, green, blue;
        quantizer.Colour(quantizer.Lookup(b, g, r), &red, &green, &blue);
        EXPECT_LE(std::abs(red - r) + std::abs(green - g) + std::abs(blue - b), 6) << std::hex << v;
    }
    // Black and white stay reserved at the ends of the green order.
    uint8_t red, green, blue;
    quantizer.Colour(quantizer.Lookup(0, 0, 0), &red, &green, &blue);
    EXPECT_EQ(red + green + blue, 0);
    quantizer.Colour(quantizer.Lookup(255, 255, 255), &red, &green, &blue);
    EXPECT_EQ(red + green + blue, 3 * 255);
}

}  // namespace gif_builtins_test
