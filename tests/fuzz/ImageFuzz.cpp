// libFuzzer target: the image readers over arbitrary bytes. The first byte
// picks the reader (PNG decode, PNG header, JPEG, GIF, bitmap file), the
// rest is the image. A damaged image must only give a null result.
#include <cstdint>

#include "runner/core/Console.h"
#include "runner/core/MemoryManager.h"
#include "runner/graphics/Bitmap.h"
#include "runner/graphics/Image.h"

namespace {

DummyConsole g_quiet;

bool Install()
{
    MainConsole = &g_quiet;
    DebugConsole = &g_quiet;
    return true;
}

// Touches the first and last byte of every decoded row, so a short
// allocation shows under ASan without reading a whole large image.
volatile uint32_t g_touched = 0;

void Touch(const uint8_t* pixels, int32_t width, int32_t height)
{
    uint32_t sum = 0;
    size_t rowBytes = size_t(width) * 4;
    for (int32_t y = 0; y < height && rowBytes > 0; ++y)
        sum += pixels[size_t(y) * rowBytes] + pixels[size_t(y) * rowBytes + rowBytes - 1];
    g_touched = sum;
}

void DecodePNG(const uint8_t* data, uint32_t size)
{
    int32_t width = 0, height = 0;
    if (uint8_t* pixels = Image_DecodePNG(data, size, &width, &height, false))
        Touch(pixels, width, height);
    Image_FreeDecoded();
    Image_ReadPNGSize(data, size, &width, &height);
}

void DecodeJPEG(const uint8_t* data, uint32_t size)
{
    int32_t width = 0, height = 0;
    if (uint8_t* pixels = Image_DecodeJPEG(data, size, &width, &height)) {
        Touch(pixels, width, height);
        MemoryManager_Free(pixels);
    }
}

void DecodeGIF(const uint8_t* data, uint32_t size)
{
    int32_t width = 0, height = 0;
    if (uint8_t* pixels = Image_DecodeGIF(data, size, &width, &height)) {
        Touch(pixels, width, height);
        MemoryManager_Free(pixels);
    }
}

void ReadBitmap(const uint8_t* data, uint32_t size)
{
    TBitmap bitmap;
    if (!bitmap.LoadFromStream(data, size))
        return;
    uint8_t* row = nullptr;
    int32_t pitch = 0;
    for (int32_t y = 0; y < bitmap.GetHeight(); ++y) {
        if (bitmap.Lock(y, &row, &pitch) == nullptr)
            return;
        Touch(row, pitch / 4, 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool installed = Install();
    (void)installed;
    if (size < 1 || size > (1u << 22))
        return 0;
    const uint8_t* image = data + 1;
    uint32_t length = uint32_t(size - 1);
    switch (data[0] % 4) {
    case 0: DecodePNG(image, length); break;
    case 1: DecodeJPEG(image, length); break;
    case 2: DecodeGIF(image, length); break;
    default: ReadBitmap(image, length); break;
    }
    return 0;
}
