/*
 * Keeps a copy of a frame and saves it as a PNG, or hands it out as raw pixels or a bitmap. The
 * frame end can store the window's frame in `g_shownFrame`, and a display reset can store the
 * application surface's last picture in `g_lostFrame`, but only while `g_screenshotWanted` is set.
 * `Graphics_SaveScreenshot` uses them in that order and uses each copy only once. Otherwise it
 * reads the live application surface. Every read first flushes the vertex batch, so drawing still
 * held in the batch reaches the pixels.
 */
#include "runner/graphics/Screenshot.h"

#include "runner/core/Console.h"
#include "runner/core/MemoryManager.h"
#include "runner/graphics/Batcher.h"
#include "runner/graphics/Bitmap.h"
#include "runner/graphics/Image.h"
#include "runner/graphics/Surface.h"
#include "runner/graphics/gl/GLDevice.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

// The frame kept by `Graphics_CaptureShownFrame`; empty when none is.
struct ShownFrameCapture {
    // Four bytes per pixel, rows of `width * 4` bytes; the sizes are 0 when nothing is kept.
    std::vector<uint8_t> pixels;
    int32_t width = 0, height = 0;
};
ShownFrameCapture g_shownFrame;
// The application surface's last picture, kept when the surface went; empty
// when none was kept.
ShownFrameCapture g_lostFrame;
// Gates `Graphics_KeepFrameBeforeSurfaceLoss`; set through `Graphics_SetScreenshotWanted`.
bool g_screenshotWanted = false;

// Takes the pixels by non-const reference because it forces alpha in place. Starting at byte 3 and
// stepping by 4 touches each pixel's fourth byte; a 2 x 1 frame has bytes 3 and 7 set.
bool WriteScreenshotPixels(const char* path, std::vector<uint8_t>& pixels, int32_t width, int32_t height)
{
    // The frame is shown opaque whatever alpha the drawing left behind.
    for (size_t i = 3; i < pixels.size(); i += 4)
        pixels[i] = 0xFF;
    if (!Image_WritePNGFile(path, pixels.data(), width, height)) {
        MainConsole->Output("Screenshot: %s could not be written: %s\n", path, Image_LastError());
        return false;
    }
    return true;
}

}  // namespace

void Graphics_CaptureShownFrame()
{
    GLDevice* device = GLDevice_Get();
    if (device == nullptr || device->WindowWidth() <= 0 || device->WindowHeight() <= 0)
        return;
    VertexBatchFlush();
    g_shownFrame.width = device->WindowWidth();
    g_shownFrame.height = device->WindowHeight();
    // The size is computed in size_t so large windows cannot overflow int32; 1920 x 1080 gives
    // 8,294,400 bytes.
    g_shownFrame.pixels.assign(size_t(g_shownFrame.width) * size_t(g_shownFrame.height) * 4, 0);
    device->ReadFrame(g_shownFrame.pixels.data());
}

void Graphics_ForgetShownFrame()
{
    // An empty pixel vector is how `Graphics_SaveScreenshot` tells that no frame is kept.
    g_shownFrame = ShownFrameCapture{};
}

void Graphics_SetScreenshotWanted(bool wanted)
{
    g_screenshotWanted = wanted;
    // Turning the request on or off drops any copy kept for an earlier request.
    g_lostFrame = ShownFrameCapture{};
}

void Graphics_KeepFrameBeforeSurfaceLoss()
{
    const int32_t surface = Surface_GetApplicationSurface();
    if (!g_screenshotWanted || !Surface_Exists(surface))
        return;
    const int32_t width = Surface_GetWidth(surface), height = Surface_GetHeight(surface);
    if (width <= 0 || height <= 0)
        return;
    VertexBatchFlush();
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    if (!Surface_ReadPixels(surface, 0, 0, width, height, pixels.data()))
        return;
    // Replaced only after a successful read, so a failed read leaves any earlier copy in place.
    g_lostFrame.pixels = std::move(pixels);
    g_lostFrame.width = width;
    g_lostFrame.height = height;
}

bool Graphics_SaveScreenshot(const char* path)
{
    if (path != nullptr && !g_shownFrame.pixels.empty()) {
        // Moved out and reset so the kept frame is written once; a second save falls back to the
        // surface.
        ShownFrameCapture shown = std::move(g_shownFrame);
        g_shownFrame = ShownFrameCapture{};
        return WriteScreenshotPixels(path, shown.pixels, shown.width, shown.height);
    }
    const int32_t surface = Surface_GetApplicationSurface();
    const int32_t width = Surface_GetWidth(surface), height = Surface_GetHeight(surface);
    // A surface made again after the loss has been drawn since: it is newer.
    if (path != nullptr && !Surface_Exists(surface) && !g_lostFrame.pixels.empty()) {
        ShownFrameCapture lost = std::move(g_lostFrame);
        g_lostFrame = ShownFrameCapture{};
        return WriteScreenshotPixels(path, lost.pixels, lost.width, lost.height);
    }
    // A null path lands here too, with the same message.
    if (path == nullptr || !Surface_Exists(surface) || width <= 0 || height <= 0) {
        MainConsole->Output("Screenshot: there is no frame to save (no frame was drawn)\n");
        return false;
    }
    VertexBatchFlush();
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    if (!Surface_ReadPixels(surface, 0, 0, width, height, pixels.data())) {
        MainConsole->Output("Screenshot: the frame could not be read back\n");
        return false;
    }
    return WriteScreenshotPixels(path, pixels, width, height);
}

// The outputs are zeroed first so that every null return reports 0 x 0.
uint8_t* Graphics_GrabScreen(int32_t* width, int32_t* height)
{
    *width = 0;
    *height = 0;
    const int32_t surface = Surface_GetApplicationSurface();
    if (!Surface_Exists(surface))
        return nullptr;
    const int32_t w = Surface_GetWidth(surface), h = Surface_GetHeight(surface);
    if (w <= 0 || h <= 0)
        return nullptr;
    VertexBatchFlush();
    const uint32_t size = uint32_t(w) * uint32_t(h) * 4;
    // The block is freed by the caller through the memory manager.
    auto* pixels = static_cast<uint8_t*>(MemoryManager_Alloc(size, __FILE__, __LINE__, true));
    if (pixels == nullptr || !Surface_ReadPixels(surface, 0, 0, w, h, pixels)) {
        MemoryManager_Free(pixels);
        return nullptr;
    }
    // The surface reads red first; the grab is blue first.
    for (uint32_t i = 0; i < size; i += 4) {
        const uint8_t red = pixels[i];
        pixels[i] = pixels[i + 2];
        pixels[i + 2] = red;
    }
    *width = w;
    *height = h;
    return pixels;
}

TBitmap* Graphics_GrabScreenBitmap(int32_t x, int32_t y, int32_t width, int32_t height)
{
    const int32_t surface = Surface_GetApplicationSurface();
    if (!Surface_Exists(surface))
        return nullptr;
    // Clipping uses int64 so `x + width` cannot overflow. For x = -10, width = 50 on a
    // 30-pixel-wide surface: left 0, right min(40, 30) = 30, so w = 30.
    const int64_t left = std::max<int64_t>(x, 0), top = std::max<int64_t>(y, 0);
    const int64_t right = std::min<int64_t>(int64_t(x) + width, Surface_GetWidth(surface));
    const int64_t bottom = std::min<int64_t>(int64_t(y) + height, Surface_GetHeight(surface));
    // Also catches a zero or negative width or height and rectangles wholly off the surface.
    if (right <= left || bottom <= top)
        return nullptr;
    const int32_t w = int32_t(right - left), h = int32_t(bottom - top);
    std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4);
    VertexBatchFlush();
    if (!Surface_ReadPixels(surface, int32_t(left), int32_t(top), w, h, rgba.data()))
        return nullptr;
    TBitmap* bitmap = TBitmap_Create();
    bitmap->SetFormat(BitmapFormat_32Bit);
    bitmap->SetWidth(w);
    bitmap->SetHeight(h);
    int32_t pitch = 0;
    // Bitmap rows may be wider than `w * 4`, so each output row starts at `row * pitch`.
    uint8_t* pixels = bitmap->Lock(0, nullptr, &pitch);
    if (pixels == nullptr) {
        delete bitmap;
        return nullptr;
    }
    for (int32_t row = 0; row < h; ++row)
        for (int32_t col = 0; col < w; ++col) {
            const uint8_t* in = &rgba[(size_t(row) * size_t(w) + size_t(col)) * 4];
            uint8_t* out = pixels + size_t(row) * size_t(pitch) + size_t(col) * 4;
            // Red and blue change places, giving the same blue-first order as
            // `Graphics_GrabScreen`.
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
            out[3] = in[3];
        }
    bitmap->Unlock();
    return bitmap;
}
