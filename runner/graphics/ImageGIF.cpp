// GIF decoding through giflib: only the first image is read, record by
// record, so its size is checked before anything is allocated for it.

#include "runner/graphics/Image.h"

#include "runner/core/Console.h"
#include "runner/core/MemoryManager.h"
#include "runner/graphics/ImageError.h"

#include <gif_lib.h>

#include <cstring>

namespace {

struct GifSource {
    const uint8_t* data;
    uint32_t size;
    uint32_t position;
};

// Copies at most the bytes that are left, so position never passes size. A negative count reads
// nothing, and a short return marks the end of the data.
int ReadFromMemory(GifFileType* gif, GifByteType* out, int count)
{
    auto* source = static_cast<GifSource*>(gif->UserData);
    uint32_t left = source->size - source->position;
    uint32_t n = count < 0 ? 0 : (static_cast<uint32_t>(count) < left ? static_cast<uint32_t>(count) : left);
    if (n > 0)
        std::memcpy(out, source->data + source->position, n);
    source->position += n;
    return static_cast<int>(n);
}

struct FirstImage {
    int transparentIndex = -1;  // from the graphic control extension before it
    GifByteType* indices = nullptr;  // memory-manager block, width x height
};

// Some of giflib's read failures leave no error code.
const char* ErrorText(int code)
{
    // A code of 0, or a code that giflib has no text for, falls back to the generic message.
    const char* text = code != 0 ? GifErrorString(code) : nullptr;
    return text != nullptr ? text : "the data ends early or is damaged";
}

// Reads one extension; a graphic control extension with its transparency
// flag set gives the transparent index.
bool ReadExtension(GifFileType* gif, FirstImage& image)
{
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &code, &block) != GIF_OK)
        return false;
    // block[0] is the block's length, which is 4 for a graphic control extension. Bit 0 of
    // block[1] is the transparency flag, and block[4] holds the transparent index.
    if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] == 4 && (block[1] & 0x01) != 0)
        image.transparentIndex = block[4];
    // The remaining sub-blocks are read through to the end, so the next record read starts at a
    // record boundary.
    while (block != nullptr) {
        if (DGifGetExtensionNext(gif, &block) != GIF_OK)
            return false;
    }
    return true;
}

// Interlaced images store rows in four passes.
bool ReadIndices(GifFileType* gif, GifByteType* indices, int width, int height, bool interlaced)
{
    static constexpr int kStart[] = {0, 4, 2, 1};
    static constexpr int kStep[] = {8, 8, 4, 2};
    // Interlaced passes start at rows 0, 4, 2 and 1 with steps of 8, 8, 4 and 2. For a height of
    // 10 they read rows 0 and 8, then 4, then 2 and 6, then 1, 3, 5, 7 and 9, each row landing at
    // offset y x width.
    int passes = interlaced ? 4 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        int start = interlaced ? kStart[pass] : 0;
        int step = interlaced ? kStep[pass] : 1;
        for (int y = start; y < height; y += step) {
            if (DGifGetLine(gif, indices + size_t(y) * width, width) != GIF_OK)
                return false;
        }
    }
    return true;
}

bool ReadFirstImage(GifFileType* gif, FirstImage& image, const char** error)
{
    // Extensions before the image are read for the transparent index, and other record types are
    // skipped. The loop returns at the first image descriptor, so nothing after it is read.
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) != GIF_OK)
            return false;
        if (type == TERMINATE_RECORD_TYPE) {
            *error = "no image in the data";
            return false;
        }
        if (type == EXTENSION_RECORD_TYPE) {
            if (!ReadExtension(gif, image))
                return false;
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE)
            continue;
        if (DGifGetImageDesc(gif) != GIF_OK)
            return false;
        const GifImageDesc& desc = gif->Image;
        // The size is checked before anything is allocated. Within the limit, width x height is at
        // most 2^28, so it fits the u32 allocation size.
        if (!Image_SizeIsSane(desc.Width, desc.Height)) {
            *error = "image size too large";
            return false;
        }
        image.indices = static_cast<GifByteType*>(
            MemoryManager_Alloc(static_cast<uint32_t>(desc.Width * desc.Height), __FILE__, __LINE__, false));
        return image.indices != nullptr && ReadIndices(gif, image.indices, desc.Width, desc.Height, desc.Interlace);
    }
}

// Places the first image's colours on a transparent screen-sized block. The
// image's own colour map, when it has one, replaces the global one for it.
// Indices outside the colour map, or without any map, are opaque black.
void Compose(const GifFileType* gif, const FirstImage& image, uint8_t* screen)
{
    const ColorMapObject* map = gif->Image.ColorMap != nullptr ? gif->Image.ColorMap : gif->SColorMap;
    const GifImageDesc& desc = gif->Image;
    for (int y = 0; y < desc.Height; ++y) {
        int screenY = desc.Top + y;
        // Image rows and columns that a negative or too-large position puts outside the logical
        // screen are skipped.
        if (screenY < 0 || screenY >= gif->SHeight)
            continue;
        for (int x = 0; x < desc.Width; ++x) {
            int screenX = desc.Left + x;
            if (screenX < 0 || screenX >= gif->SWidth)
                continue;
            int index = image.indices[size_t(y) * desc.Width + x];
            uint8_t* out = screen + (size_t(screenY) * gif->SWidth + screenX) * 4;
            // An index beyond the map leaves the colour bytes as allocated but still gets alpha
            // 0xFF. A transparent index of -1 matches no pixel, so then every pixel is opaque.
            if (map != nullptr && map->Colors != nullptr && index < map->ColorCount) {
                out[0] = map->Colors[index].Red;
                out[1] = map->Colors[index].Green;
                out[2] = map->Colors[index].Blue;
            }
            out[3] = index == image.transparentIndex ? 0x00 : 0xFF;
        }
    }
}

}  // namespace

uint8_t* Image_DecodeGIF(const uint8_t* data, uint32_t size, int32_t* width, int32_t* height)
{
    *width = *height = -1;
    // Null data is read as empty, so ReadFromMemory copies nothing.
    GifSource source = {data, data != nullptr ? size : 0, 0};
    int code = 0;
    GifFileType* gif = DGifOpen(&source, ReadFromMemory, &code);
    const char* error = nullptr;
    uint8_t* screen = nullptr;
    FirstImage image;
    // Each failure branch leaves the screen null and the sizes at -1. The message comes from the
    // library's error code when ReadFirstImage set no message of its own.
    if (gif == nullptr) {
        error = ErrorText(code);
    } else if (!Image_SizeIsSane(gif->SWidth, gif->SHeight)) {
        error = "screen size too large";
    } else if (!ReadFirstImage(gif, image, &error)) {
        if (error == nullptr)
            error = ErrorText(gif->Error);
    } else {
        // At most 2^28 pixels times 4 bytes, which fits in a u32.
        uint32_t bytes = static_cast<uint32_t>(gif->SWidth * gif->SHeight * 4);
        screen = static_cast<uint8_t*>(MemoryManager_Alloc(bytes, __FILE__, __LINE__, true));
        if (screen != nullptr) {
            Compose(gif, image, screen);
            *width = gif->SWidth;
            *height = gif->SHeight;
        }
    }
    // The index block and the giflib handle are released here, whichever branch ran.
    MemoryManager_Free(image.indices);
    if (gif != nullptr)
        DGifCloseFile(gif, &code);
    // A failure is recorded for Image_LastError and also logged on the main console.
    if (error != nullptr) {
        Image_SetLastError("GIF: %s", error);
        MainConsole->Output("GIF decode failed: %s\n", error);
    }
    return screen;
}
