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

// Touches every decoded byte so a short allocation shows under ASan.
uint32_t Sum(const uint8_t* pixels, int32_t width, int32_t height)
{
    uint32_t sum = 0;
    size_t count = size_t(width) * size_t(height) * 4;
    for (size_t i = 0; i < count; ++i)
        sum += pixels[i];
    return sum;
}

void DecodePNG(const uint8_t* data, uint32_t size)
{
    int32_t width = 0, height = 0;
    if (uint8_t* pixels = Image_DecodePNG(data, size, &width, &height, false))
        Sum(pixels, width, height);
    Image_FreeDecoded();
    Image_ReadPNGSize(data, size, &width, &height);
}

void DecodeJPEG(const uint8_t* data, uint32_t size)
{
    int32_t width = 0, height = 0;
    if (uint8_t* pixels = Image_DecodeJPEG(data, size, &width, &height)) {
        Sum(pixels, width, height);
        MemoryManager_Free(pixels);
    }
}

void DecodeGIF(const uint8_t* data, uint32_t size)
{
    int32_t width = 0, height = 0;
    if (uint8_t* pixels = Image_DecodeGIF(data, size, &width, &height)) {
        Sum(pixels, width, height);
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
        Sum(row, pitch / 4, 1);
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
