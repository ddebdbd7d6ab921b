/*
 * Builds small PNG, JPEG and GIF files in memory by calling libpng, libjpeg and giflib directly,
 * and returns each file as a Bytes vector. Each encoder writes through a callback or a memory
 * destination that appends to that vector. Both PNG fixtures go through one writer, which takes
 * the IHDR fields, the row stride and an optional hook that adds chunks before the header is
 * written. The palette variant passes its colours and transparent index to that hook through a
 * context struct. GIF colour maps are padded to a power of two and freed once the file is closed.
 */
#include "graphics/ImageFixtures.h"

#include <png.h>

#include <cstdio>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

#include <gif_lib.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace image_fixtures {

namespace {

// libpng write callback: appends each block libpng emits to the Bytes vector registered as the io
// pointer in WritePNG.
void AppendToBytes(png_structp png, png_bytep data, size_t count)
{
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + count);
}

// Writes rows of `rowBytes` bytes with the header already chosen; libpng's
// default error handling aborts, which is right for a broken fixture.
Bytes WritePNG(int width, int height, int bitDepth, int colourType, const Bytes& data, size_t rowBytes,
               void (*extra)(png_structp, png_infop, const void*), const void* context)
{
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // The flush callback is null because the output is a vector with nothing to flush.
    png_set_write_fn(png, &out, AppendToBytes, nullptr);
    png_set_IHDR(png, info, width, height, bitDepth, colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // The hook runs after IHDR and before png_write_info, so chunks it sets, such as PLTE and
    // tRNS, are in the info struct when the header chunks are written.
    if (extra != nullptr)
        extra(png, info, context);
    png_write_info(png, info);
    // `data` must hold height * rowBytes bytes: rowBytes is width for 8-bit palette indices and
    // width * 2 for 16-bit grey.
    for (int y = 0; y < height; ++y)
        png_write_row(png, data.data() + y * rowBytes);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Carries the palette and transparent index through the void* context of WritePNG's hook; a
// negative transparentIndex means no tRNS chunk.
struct PaletteContext {
    const std::vector<uint32_t>* palette;
    int transparentIndex;
};

void SetPalette(png_structp png, png_infop info, const void* context)
{
    const auto* c = static_cast<const PaletteContext*>(context);
    std::vector<png_color> colours;
    for (uint32_t rgb : *c->palette)
        colours.push_back({png_byte(rgb >> 16), png_byte(rgb >> 8), png_byte(rgb)});
    png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
    if (c->transparentIndex >= 0) {
        // tRNS lists alpha for palette entries from 0 upward, and entries past its end count as
        // opaque, so it only has to reach the transparent entry: index 2 gives {0xFF, 0xFF, 0}.
        std::vector<png_byte> alpha(c->transparentIndex + 1, 0xFF);
        alpha[c->transparentIndex] = 0;
        png_set_tRNS(png, info, alpha.data(), static_cast<int>(alpha.size()), nullptr);
    }
}

// A colour map of the next power-of-two size holding the 0xRRGGBB colours.
ColorMapObject* MakeMap(const std::vector<uint32_t>& rgb)
{
    // Smallest power of two, at least 2, that holds every colour: 4 colours give 4, 10 give 16,
    // and 0 or 1 give 2. Unused slots stay black.
    int mapSize = 2;
    while (mapSize < int(rgb.size()))
        mapSize *= 2;
    std::vector<GifColorType> colours(mapSize, GifColorType{0, 0, 0});
    for (size_t i = 0; i < rgb.size(); ++i)
        colours[i] = {GifByteType(rgb[i] >> 16), GifByteType(rgb[i] >> 8), GifByteType(rgb[i])};
    return GifMakeMapObject(mapSize, colours.data());
}

// giflib output callback; returning count reports that the whole block was written.
int AppendGif(GifFileType* gif, const GifByteType* data, int count)
{
    auto* out = static_cast<Bytes*>(gif->UserData);
    out->insert(out->end(), data, data + count);
    return count;
}

}  // namespace

Bytes PatternPixels(int width, int height)
{
    Bytes pixels(size_t(width) * height * 4);
    // Consecutive bytes differ by 37 or 38, never a multiple of 256, so neighbours always differ:
    // bytes 0 to 4 are 0, 37, 74, 111 and 149.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint8_t>(i * 37 + i / 4);
    return pixels;
}

Bytes PalettePNG(int width, int height, const Bytes& indices, const std::vector<uint32_t>& paletteRGB,
                 int transparentIndex)
{
    PaletteContext context = {&paletteRGB, transparentIndex};
    return WritePNG(width, height, 8, PNG_COLOR_TYPE_PALETTE, indices, width, SetPalette, &context);
}

Bytes Grey16PNG(int width, int height, const Bytes& samples)
{
    Bytes wide;
    for (uint8_t s : samples) {
        wide.push_back(s);  // big-endian 16-bit: s * 257
        wide.push_back(s);
    }
    return WritePNG(width, height, 16, PNG_COLOR_TYPE_GRAY, wide, size_t(width) * 2, nullptr, nullptr);
}

Bytes EncodeJPEG(int width, int height, int components, const Bytes& samples)
{
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = components;
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // in_color_space must be set before jpeg_set_defaults, which picks its defaults from it.
    jpeg_set_defaults(&info);
    // TRUE limits the quantisation tables to baseline-compatible values.
    jpeg_set_quality(&info, 100, TRUE);
    jpeg_start_compress(&info, TRUE);
    // Rows are fed one at a time from the packed samples; each row is width * components bytes.
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(samples.data() + size_t(info.next_scanline) * width * components);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // The memory destination hands its malloc'd buffer to the caller, so it is copied out and then
    // released with std::free.
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

Bytes EncodeGIF(const GifPicture& picture)
{
    Bytes out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, AppendGif, &error);
    EXPECT_NE(gif, nullptr);
    ColorMapObject* map = MakeMap(picture.paletteRGB);
    ColorMapObject* localMap = picture.localPaletteRGB.empty() ? nullptr : MakeMap(picture.localPaletteRGB);
    // GIF89a is needed because a graphic control extension may follow.
    EGifSetGifVersion(gif, true);
    // Colour resolution 8 and background index 0; the global map is the palette for any image
    // without its own.
    EGifPutScreenDesc(gif, picture.screenWidth, picture.screenHeight, 8, 0, map);
    if (picture.transparentIndex >= 0) {
        // Graphic control extension: a packed byte with only the transparent-colour flag set, a
        // zero two-byte delay, then the transparent index. It has to come before the image
        // descriptor it applies to.
        GifByteType gce[4] = {0x01, 0, 0, GifByteType(picture.transparentIndex)};
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, gce);
    }
    EGifPutImageDesc(gif, picture.left, picture.top, picture.width, picture.height, picture.interlaced, localMap);
    // Interlaced images are written in pass order.
    std::vector<int> rows;
    // A 10-row interlaced image is written as rows 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
    if (picture.interlaced) {
        const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (int y = start[pass]; y < picture.height; y += step[pass])
                rows.push_back(y);
    } else {
        for (int y = 0; y < picture.height; ++y)
            rows.push_back(y);
    }
    // indices is packed at width bytes per row with no padding.
    for (int y : rows)
        EGifPutLine(gif, const_cast<GifPixelType*>(picture.indices.data() + size_t(y) * picture.width), picture.width);
    // Closing writes the trailer through AppendGif; the maps are freed only after that.
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    GifFreeMapObject(localMap);
    return out;
}

}  // namespace image_fixtures
