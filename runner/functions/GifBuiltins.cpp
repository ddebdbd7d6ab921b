#include "runner/functions/GifBuiltins.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "runner/core/Arguments.h"
#include "runner/core/Console.h"
#include "runner/core/Error.h"
#include "runner/core/Value.h"
#include "runner/core/BuiltinResult.h"
#include "runner/functions/GifQuantizer.h"
#include "runner/graphics/Surface.h"
#include "runner/support/BufferManager.h"
#include "runner/support/IBuffer.h"

namespace gif_builtins {
namespace {

// A GIF holds 16-bit sizes; beyond this many pixels a frame's raster and
// work area are not attempted.
constexpr int32_t kLargestSide = 65535;
constexpr int64_t kMostPixels = int64_t(1) << 26;
constexpr int32_t kBufferStart = 16384;
constexpr int32_t kQuantiserSampling = 30;
constexpr int32_t kPaletteSize = 256;

// One frame as it will be written: its palette, its pixels as palette
// indexes, and its delay in hundredths of a second.
struct Frame {
    GifColorType palette[kPaletteSize];
    std::vector<GifByteType> raster;
    int32_t delay = 0;
};

// An open recording: giflib's writer on the recording's buffer (nothing is
// written until the end) and the frames so far.
struct Recording {
    GifFileType* file = nullptr;
    int32_t buffer = -1;
    int32_t width = 0, height = 0;
    int32_t background = 0;
    std::vector<Frame> frames;
};

std::vector<Recording>& Recordings()
{
    static std::vector<Recording> table;
    return table;
}

// The first empty slot; a full table doubles (to 1 from empty).
int32_t AllocSlot()
{
    std::vector<Recording>& table = Recordings();
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i].file == nullptr)
            return int32_t(i);
    const size_t count = table.size();
    table.resize(count == 0 ? 1 : count * 2);
    return int32_t(count);
}

Recording* RecordingOf(int32_t id)
{
    std::vector<Recording>& table = Recordings();
    if (id < 0 || size_t(id) >= table.size() || table[size_t(id)].file == nullptr)
        return nullptr;
    return &table[size_t(id)];
}

// giflib's output: the bytes go to the recording's buffer. A buffer that
// is gone takes nothing.
int WriteToBuffer(GifFileType* file, const GifByteType* bytes, int count)
{
    const int32_t buffer = int32_t(reinterpret_cast<intptr_t>(file->UserData));
    if (Buffer_GetByIndex(buffer) != nullptr)
        Buffer_WriteBytes(buffer, bytes, count);
    return count;
}

// Entry 32 r + 4 g + b: red and green at the middles of eight levels, blue
// of four.
void FixedPalette(GifColorType* colours)
{
    for (int32_t r = 0; r < 8; ++r) {
        for (int32_t g = 0; g < 8; ++g) {
            for (int32_t b = 0; b < 4; ++b) {
                GifColorType& c = colours[32 * r + 4 * g + b];
                c.Red = GifByteType((r * 2 + 1) * 255 / 16);
                c.Green = GifByteType((g * 2 + 1) * 255 / 16);
                c.Blue = GifByteType((b * 2 + 1) * 255 / 8);
            }
        }
    }
}

// What a frame is made from: the surface's pixels placed at the offset
// over a frame of the recording's size.
struct FrameSource {
    const uint32_t* pixels;  // the surface, red in the low byte
    int32_t surfaceWidth, surfaceHeight;
    int32_t xOffset, yOffset;
    int32_t width, height;

    // The surface pixel under frame pixel (x, y); false outside it.
    bool At(int32_t x, int32_t y, uint32_t* pixel) const
    {
        const int64_t sx = int64_t(x) + xOffset, sy = int64_t(y) + yOffset;
        if (sx < 0 || sy < 0 || sx >= surfaceWidth || sy >= surfaceHeight)
            return false;
        *pixel = pixels[size_t(sy * surfaceWidth + sx)];
        return true;
    }
};

void FillFixed(const FrameSource& source, Frame& frame)
{
    FixedPalette(frame.palette);
    for (int32_t y = 0; y < source.height; ++y) {
        for (int32_t x = 0; x < source.width; ++x) {
            uint32_t v;
            if (source.At(x, y, &v))
                frame.raster[size_t(y) * size_t(source.width) + size_t(x)] =
                    GifByteType(Gif_PaletteIndex(v & 255, (v >> 8) & 255, (v >> 16) & 255));
        }
    }
}

// The frame's palette trained on its pixels (uncovered ones black); false
// when the quantiser refused the frame (a fatal report was made).
bool FillQuantised(const FrameSource& source, Frame& frame)
{
    const size_t count = size_t(source.width) * size_t(source.height);
    std::vector<uint32_t> work(count, 0);
    for (int32_t y = 0; y < source.height; ++y)
        for (int32_t x = 0; x < source.width; ++x)
            source.At(x, y, &work[size_t(y) * size_t(source.width) + size_t(x)]);
    GifQuantizer quantizer(kQuantiserSampling);
    if (!quantizer.SetPixels(work.data(), source.width, source.height))
        return false;
    quantizer.Process();
    for (int32_t i = 0; i < kPaletteSize; ++i) {
        GifColorType& c = frame.palette[i];
        quantizer.Colour(i, &c.Red, &c.Green, &c.Blue);
    }
    // Runs of one colour are the rule in a game's frame: a run looks its
    // colour up once.
    uint32_t last = work.empty() ? 0 : ~work[0];
    GifByteType lastIndex = 0;
    for (size_t i = 0; i < count; ++i) {
        const uint32_t v = work[i];
        if (v != last) {
            lastIndex =
                GifByteType(quantizer.Lookup(int32_t((v >> 16) & 255), int32_t((v >> 8) & 255), int32_t(v & 255)));
            last = v;
        }
        frame.raster[i] = lastIndex;
    }
    return true;
}

// Adds one frame to the recording; false, adding nothing, when the
// quantiser refused it.
bool AddFrame(Recording& recording, const FrameSource& source, int32_t delay, bool quantise)
{
    Frame frame;
    frame.delay = delay;
    frame.raster.assign(size_t(source.width) * size_t(source.height), GifByteType(recording.background));
    if (quantise) {
        if (!FillQuantised(source, frame))
            return false;
    } else {
        FillFixed(source, frame);
    }
    recording.frames.push_back(std::move(frame));
    return true;
}

// Every frame carries the loop extension (loop count 0: for ever), then
// its graphics control block: no disposal, no user input, its delay, no
// transparent colour.
bool PutFrameExtensions(GifFileType* file, int32_t delay)
{
    unsigned char application[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    unsigned char loop[] = {1, 0, 0};
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSAL_UNSPECIFIED;
    control.UserInputFlag = false;
    control.DelayTime = delay;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType controlBytes[4];
    const size_t controlLength = EGifGCBToExtension(&control, controlBytes);
    return EGifPutExtensionLeader(file, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
           EGifPutExtensionBlock(file, sizeof application, application) == GIF_OK &&
           EGifPutExtensionBlock(file, sizeof loop, loop) == GIF_OK && EGifPutExtensionTrailer(file) == GIF_OK &&
           EGifPutExtension(file, GRAPHICS_EXT_FUNC_CODE, int(controlLength), controlBytes) == GIF_OK;
}

// The screen descriptor with the fixed palette as the global colour map,
// then each frame with its extensions and its own colour map.
bool PutFile(const Recording& recording)
{
    GifFileType* file = recording.file;
    EGifSetGifVersion(file, true);
    GifColorType colours[kPaletteSize];
    FixedPalette(colours);
    ColorMapObject* global = GifMakeMapObject(kPaletteSize, colours);
    bool written = global != nullptr && EGifPutScreenDesc(file, recording.width, recording.height, 8,
                                                          recording.background, global) == GIF_OK;
    GifFreeMapObject(global);
    for (const Frame& frame : recording.frames) {
        if (!written)
            break;
        ColorMapObject* local = GifMakeMapObject(kPaletteSize, frame.palette);
        written = local != nullptr && PutFrameExtensions(file, frame.delay) &&
                  EGifPutImageDesc(file, 0, 0, recording.width, recording.height, false, local) == GIF_OK &&
                  EGifPutLine(file, const_cast<GifByteType*>(frame.raster.data()), int(frame.raster.size())) == GIF_OK;
        GifFreeMapObject(local);
    }
    return written;
}

// Writes the whole animation into the recording's buffer, closes giflib's
// writer and empties the slot; the buffer's id, or -1 (the buffer freed)
// when giflib failed.
int32_t Finish(int32_t id)
{
    Recording& slot = Recordings()[size_t(id)];
    Recording recording = std::move(slot);
    slot = Recording{};
    const bool written = PutFile(recording);
    const bool closed = EGifCloseFile(recording.file, nullptr) == GIF_OK;
    if (!written || !closed) {
        Buffer_Free(recording.buffer);
        return -1;
    }
    return recording.buffer;
}

}  // namespace

void F_GifOpen(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    Builtin_SetNumber(result, -1);
    if (argc < 2) {
        Error_Show("gif_open: must specify dimensions for gif", false);
        return;
    }
    const int32_t width = VXGI32(args, 0), height = VXGI32(args, 1);
    if (width <= 0 || height <= 0 || width > kLargestSide || height > kLargestSide ||
        int64_t(width) * height > kMostPixels)
        return;
    const int32_t id = AllocSlot();
    const int32_t buffer = Buffer_Create(kBufferStart, BUFFER_KIND_GROW, 1);
    int error = 0;
    GifFileType* file = EGifOpen(reinterpret_cast<void*>(intptr_t(buffer)), WriteToBuffer, &error);
    if (file == nullptr) {
        Buffer_Free(buffer);
        return;
    }
    Recording& recording = Recordings()[size_t(id)];
    recording = Recording{};
    recording.file = file;
    recording.buffer = buffer;
    recording.width = width;
    recording.height = height;
    if (argc >= 3) {
        const uint32_t colour = uint32_t(VXGI32(args, 2));
        recording.background = Gif_PaletteIndex(colour & 255, (colour >> 8) & 255, (colour >> 16) & 255);
    }
    Builtin_SetNumber(result, id);
}

void F_GifAddSurface(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    Builtin_SetNumber(result, -1);
    const int32_t id = VXGI32(args, 0), surface = VXGI32(args, 1), delay = VXGI32(args, 2);
    int32_t xOffset = 0, yOffset = 0;
    if (argc > 4) {
        xOffset = VXGI32(args, 3);
        yOffset = VXGI32(args, 4);
    }
    const bool quantise = argc < 6 || VXGI32(args, 5) != 0;
    Recording* recording = RecordingOf(id);
    if (recording == nullptr || !Surface_Exists(surface))
        return;
    const int32_t surfaceWidth = Surface_GetWidth(surface), surfaceHeight = Surface_GetHeight(surface);
    std::vector<uint32_t> pixels(size_t(std::max(surfaceWidth, 0)) * size_t(std::max(surfaceHeight, 0)));
    if (!pixels.empty() && !Surface_ReadPixels(surface, 0, 0, surfaceWidth, surfaceHeight,
                                               reinterpret_cast<uint8_t*>(pixels.data())))
        return;
    const FrameSource source{pixels.data(), surfaceWidth, surfaceHeight, xOffset, yOffset,
                             recording->width, recording->height};
    if (AddFrame(*recording, source, delay, quantise))
        Builtin_SetNumber(result, 0);
}

void F_GifSave(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    Builtin_SetNumber(result, -1);
    const int32_t id = VXGI32(args, 0);
    const char* name = VXGS(args, 1);
    if (RecordingOf(id) == nullptr)
        return;
    const int32_t buffer = Finish(id);
    if (buffer < 0)
        return;
    if (!Buffer_GetByIndex(buffer)->Save(name, 0, -1))
        MainConsole->Output("ERROR!!! :: Failed to save buffer to file: %s\n", name != nullptr ? name : "");
    Buffer_Free(buffer);
    Builtin_SetNumber(result, 0);
}

void F_GifSaveBuffer(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    Builtin_SetNumber(result, -1);
    const int32_t id = VXGI32(args, 0);
    if (RecordingOf(id) != nullptr)
        Builtin_SetNumber(result, Finish(id));
}

}  // namespace gif_builtins

int32_t Gif_PaletteIndex(uint32_t red, uint32_t green, uint32_t blue)
{
    return int32_t((red >> 5) * 32 + (green >> 5) * 4 + (blue >> 6));
}

int32_t Gif_CountOpen()
{
    int32_t open = 0;
    for (const gif_builtins::Recording& r : gif_builtins::Recordings())
        open += r.file != nullptr ? 1 : 0;
    return open;
}

void Gif_FreeAll()
{
    for (gif_builtins::Recording& r : gif_builtins::Recordings()) {
        if (r.file == nullptr)
            continue;
        EGifCloseFile(r.file, nullptr);
        Buffer_Free(r.buffer);
    }
    std::vector<gif_builtins::Recording>().swap(gif_builtins::Recordings());
}
