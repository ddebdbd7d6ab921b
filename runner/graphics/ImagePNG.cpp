// PNG decoding through libpng, with every library error turned into a
// failed decode: the library's error callback jumps back into the guarded
// section, which keeps all of its state in a record owned by the caller, so
// nothing is lost or leaked across the jump and no C++ object is skipped.

#include "runner/graphics/Image.h"

#include "runner/core/Console.h"
#include "runner/core/MemoryManager.h"
#include "runner/graphics/ImageError.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

int32_t Texture_GlobalScale = 1;

namespace {

struct PngDecode {
    png_structp png = nullptr;
    png_infop info = nullptr;
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t position = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint8_t* pixels = nullptr;  // memory-manager block, width x height x 4
    uint8_t* given = nullptr;   // the caller's block for the pixels, if any
    size_t givenCapacity = 0;
    png_bytep* rows = nullptr;  // memory-manager block of row pointers
    bool notPng = false;
    char error[200] = "";
};

// The one decode that is held between `Image_DecodePNG` and
// `Image_FreeDecoded`.
struct HeldDecode {
    uint8_t* pixels = nullptr;
    int32_t width = -1;
    int32_t height = -1;
};
HeldDecode g_held;

void PngFail(png_structp png, png_const_charp message)
{
    auto* decode = static_cast<PngDecode*>(png_get_error_ptr(png));
    std::snprintf(decode->error, sizeof decode->error, "%s", message != nullptr ? message : "unknown error");
    png_longjmp(png, 1);
}

void PngIgnoreWarning(png_structp, png_const_charp) {}

void PngReadFromMemory(png_structp png, png_bytep out, size_t count)
{
    auto* decode = static_cast<PngDecode*>(png_get_io_ptr(png));
    if (count > decode->size - decode->position)
        png_error(png, "the data ends inside the image (truncated)");
    std::memcpy(out, decode->data + decode->position, count);
    decode->position += count;
}

// Every image becomes 8-bit RGBA: palettes and grey expanded, transparency
// made alpha, 16-bit channels reduced, an opaque alpha added where missing.
void SetRgbaTransforms(png_structp png, png_infop info, int bitDepth, int colourType)
{
    bool hasTransparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (bitDepth == 16)
        png_set_strip_16(png);
    if (colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (hasTransparency)
        png_set_tRNS_to_alpha(png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    if ((colourType & PNG_COLOR_MASK_ALPHA) == 0 && !hasTransparency)
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
}

void ReadPixels(PngDecode* d)
{
    png_read_update_info(d->png, d->info);
    if (png_get_rowbytes(d->png, d->info) != size_t{d->width} * 4)
        png_error(d->png, "unsupported pixel layout");
    uint32_t pitch = d->width * 4;
    const size_t bytes = size_t{pitch} * d->height;
    d->pixels = d->given != nullptr && bytes <= d->givenCapacity
                  ? d->given
                  : static_cast<uint8_t*>(MemoryManager_Alloc(pitch * d->height, __FILE__, __LINE__, false));
    d->rows = static_cast<png_bytep*>(
        MemoryManager_Alloc(static_cast<uint32_t>(sizeof(png_bytep) * d->height), __FILE__, __LINE__, false));
    if (d->pixels == nullptr || d->rows == nullptr)
        png_error(d->png, "out of memory");
    for (uint32_t y = 0; y < d->height; ++y)
        d->rows[y] = d->pixels + size_t{y} * pitch;
    png_read_image(d->png, d->rows);
    png_read_end(d->png, nullptr);
}

// The guarded section: returns false when libpng reported an error.
bool ReadGuarded(PngDecode* d)
{
    if (setjmp(png_jmpbuf(d->png)))
        return false;
    png_set_read_fn(d->png, d, PngReadFromMemory);
    png_set_sig_bytes(d->png, 8);
    png_set_user_limits(d->png, Image_MaxSide, Image_MaxSide);
    png_read_info(d->png, d->info);
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colourType = 0;
    png_get_IHDR(d->png, d->info, &width, &height, &bitDepth, &colourType, nullptr, nullptr, nullptr);
    if (!Image_SizeIsSane(width, height))
        png_error(d->png, "image size too large");
    d->width = width;
    d->height = height;
    SetRgbaTransforms(d->png, d->info, bitDepth, colourType);
    ReadPixels(d);
    return true;
}

// Runs a decode into `d`; on failure everything it allocated is freed.
bool RunDecode(PngDecode* d)
{
    if (d->size < 8 || png_sig_cmp(d->data, 0, 8) != 0) {
        std::snprintf(d->error, sizeof d->error, "not a PNG");
        d->notPng = true;
        return false;
    }
    d->position = 8;
    d->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, d, PngFail, PngIgnoreWarning);
    if (d->png != nullptr)
        d->info = png_create_info_struct(d->png);
    bool ok = d->png != nullptr && d->info != nullptr && ReadGuarded(d);
    if (d->png == nullptr || d->info == nullptr)
        std::snprintf(d->error, sizeof d->error, "cannot create the PNG reader");
    png_destroy_read_struct(&d->png, &d->info, nullptr);
    MemoryManager_Free(d->rows);
    d->rows = nullptr;
    if (!ok) {
        if (d->pixels != d->given)
            MemoryManager_Free(d->pixels);
        d->pixels = nullptr;
    }
    return ok;
}

// Halves the image in place, averaging each 2 x 2 block per channel.
void HalveInPlace(uint8_t* pixels, int32_t& width, int32_t& height)
{
    int32_t halfWidth = width / 2, halfHeight = height / 2;
    size_t pitch = size_t(width) * 4;
    for (int32_t y = 0; y < halfHeight; ++y) {
        for (int32_t x = 0; x < halfWidth; ++x) {
            const uint8_t* top = pixels + size_t(2 * y) * pitch + size_t(2 * x) * 4;
            const uint8_t* bottom = top + pitch;
            uint8_t* out = pixels + (size_t(y) * halfWidth + x) * 4;
            for (int c = 0; c < 4; ++c)
                out[c] = static_cast<uint8_t>((top[c] + top[4 + c] + bottom[c] + bottom[4 + c]) / 4);
        }
    }
    width = halfWidth;
    height = halfHeight;
}

void Downscale(uint8_t* pixels, int32_t& width, int32_t& height, int32_t scale)
{
    for (int32_t factor = scale; factor >= 2 && width >= 2 && height >= 2; factor /= 2)
        HalveInPlace(pixels, width, height);
}

}  // namespace

bool Image_DecodePNGOwned(const uint8_t* data, uint32_t size, int32_t scale, DecodedPNG* out)
{
    return Image_DecodePNGInto(data, size, scale, nullptr, 0, out);
}

bool Image_DecodePNGInto(const uint8_t* data, uint32_t size, int32_t scale, uint8_t* buffer, size_t capacity,
                         DecodedPNG* out)
{
    *out = DecodedPNG{};
    PngDecode decode;
    decode.given = buffer;
    decode.givenCapacity = buffer != nullptr ? capacity : 0;
    decode.data = data;
    decode.size = data != nullptr ? size : 0;
    if (!RunDecode(&decode)) {
        out->notPng = decode.notPng;
        std::snprintf(out->error, sizeof out->error, "%s", decode.error);
        return false;
    }
    out->pixels = decode.pixels;
    out->width = static_cast<int32_t>(decode.width);
    out->height = static_cast<int32_t>(decode.height);
    Downscale(out->pixels, out->width, out->height, scale);
    return true;
}

uint8_t* Image_DecodePNG(const uint8_t* data, uint32_t size, int32_t* width, int32_t* height, bool downscale)
{
    // A decode left held by a caller is released rather than handed out
    // again for different data.
    Image_FreeDecoded();
    DecodedPNG decoded;
    if (!Image_DecodePNGOwned(data, size, downscale ? Texture_GlobalScale : 1, &decoded)) {
        if (decoded.notPng)
            MainConsole->Output("Not a PNG\n");
        Image_SetLastError("PNG: %s", decoded.error);
        MainConsole->Output("ReadPNG :: a PNG error occured\n");
        *width = *height = -1;
        return nullptr;
    }
    g_held = {decoded.pixels, decoded.width, decoded.height};
    *width = g_held.width;
    *height = g_held.height;
    return g_held.pixels;
}

void Image_FreeDecoded()
{
    MemoryManager_Free(g_held.pixels);
    g_held = HeldDecode{};
}

bool Image_ReadPNGSize(const uint8_t* data, uint32_t size, int32_t* width, int32_t* height)
{
    // Signature, then the IHDR chunk: length 13, type, width, height, five
    // more bytes and the CRC over type and data.
    *width = *height = -1;
    constexpr uint32_t kHeaderEnd = 8 + 4 + 4 + 13 + 4;
    if (data == nullptr || size < kHeaderEnd || png_sig_cmp(data, 0, 8) != 0) {
        Image_SetLastError("PNG: not a PNG header");
        return false;
    }
    auto u32 = [&](uint32_t at) {
        return uint32_t{data[at]} << 24 | uint32_t{data[at + 1]} << 16 | uint32_t{data[at + 2]} << 8 | data[at + 3];
    };
    bool isHeader = u32(8) == 13 && std::memcmp(data + 12, "IHDR", 4) == 0
                 && u32(29) == static_cast<uint32_t>(crc32(0, data + 12, 17));
    if (!isHeader) {
        Image_SetLastError("PNG: damaged header");
        return false;
    }
    if (!Image_SizeIsSane(u32(16), u32(20))) {
        Image_SetLastError("PNG: image size too large");
        return false;
    }
    *width = static_cast<int32_t>(u32(16));
    *height = static_cast<int32_t>(u32(20));
    return true;
}
