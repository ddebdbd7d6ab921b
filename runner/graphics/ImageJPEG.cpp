// JPEG decoding through libjpeg. The library's standard error handler would
// end the process; here its error exit jumps back into a guarded section
// instead, and a premature end of the data, which libjpeg only warns about
// (it pads the image with grey), is treated as an error too: both the end
// of the bytes and a marker met inside a scan's coded data. Padding would
// let a few bytes claim a picture of hundreds of millions of pixels.

#include "runner/graphics/Image.h"

#include "runner/core/Console.h"
#include "runner/core/MemoryManager.h"
#include "runner/graphics/ImageError.h"

#include <cstddef>
#include <cstdio>
// jpeglib.h needs FILE and size_t declared first.
#include <jerror.h>
#include <jpeglib.h>

#include <csetjmp>

namespace {

struct JpegDecode {
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    std::jmp_buf jump;
    uint8_t* pixels = nullptr;  // memory-manager block, width x height x 4
    uint8_t* row = nullptr;     // one decoded scanline
    uint32_t width = 0;
    uint32_t height = 0;
    char error[JMSG_LENGTH_MAX] = "";
};

JpegDecode* DecodeOf(j_common_ptr info) { return static_cast<JpegDecode*>(info->client_data); }

[[noreturn]] void JpegFail(j_common_ptr info)
{
    JpegDecode* d = DecodeOf(info);
    info->err->format_message(info, d->error);
    std::longjmp(d->jump, 1);
}

void JpegMessage(j_common_ptr info, int level)
{
    const int code = info->err->msg_code;
    if (level == -1 && (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER))
        JpegFail(info);
}

void ExpandRow(const uint8_t* in, uint8_t* out, uint32_t width, int components)
{
    for (uint32_t x = 0; x < width; ++x, out += 4) {
        if (components == 1) {
            out[0] = out[1] = out[2] = in[x];
            out[3] = 0xFF;
        } else if (components == 3) {
            out[0] = in[3 * x];
            out[1] = in[3 * x + 1];
            out[2] = in[3 * x + 2];
            out[3] = 0xFF;
        } else {
            for (int c = 0; c < 4; ++c)
                out[c] = in[4 * x + c];
        }
    }
}

bool DecodeGuarded(JpegDecode* d, const uint8_t* data, uint32_t size)
{
    if (setjmp(d->jump))
        return false;
    jpeg_create_decompress(&d->info);
    d->info.client_data = d;
    jpeg_mem_src(&d->info, data, size);
    jpeg_read_header(&d->info, TRUE);
    if (!Image_SizeIsSane(d->info.image_width, d->info.image_height)) {
        std::snprintf(d->error, sizeof d->error, "image size %u x %u too large", d->info.image_width,
                      d->info.image_height);
        return false;
    }
    jpeg_start_decompress(&d->info);
    int components = d->info.output_components;
    if (components != 1 && components != 3 && components != 4) {
        std::snprintf(d->error, sizeof d->error, "unsupported component count %d", components);
        return false;
    }
    d->width = d->info.output_width;
    d->height = d->info.output_height;
    d->pixels = static_cast<uint8_t*>(MemoryManager_Alloc(d->width * d->height * 4, __FILE__, __LINE__, false));
    d->row = static_cast<uint8_t*>(MemoryManager_Alloc(d->width * components, __FILE__, __LINE__, false));
    if (d->pixels == nullptr || d->row == nullptr) {
        std::snprintf(d->error, sizeof d->error, "out of memory");
        return false;
    }
    while (d->info.output_scanline < d->height) {
        uint32_t y = d->info.output_scanline;
        JSAMPROW rows[1] = {d->row};
        if (jpeg_read_scanlines(&d->info, rows, 1) != 1) {
            std::snprintf(d->error, sizeof d->error, "the data ends inside the image (truncated)");
            return false;
        }
        ExpandRow(d->row, d->pixels + size_t{y} * d->width * 4, d->width, components);
    }
    jpeg_finish_decompress(&d->info);
    return true;
}

}  // namespace

uint8_t* Image_DecodeJPEG(const uint8_t* data, uint32_t size, int32_t* width, int32_t* height)
{
    *width = *height = -1;
    if (data == nullptr || size == 0) {
        Image_SetLastError("JPEG: no data");
        return nullptr;
    }
    auto* d = new JpegDecode{};
    d->info.err = jpeg_std_error(&d->errors);
    d->info.client_data = d;
    d->errors.error_exit = JpegFail;
    d->errors.emit_message = JpegMessage;
    bool ok = DecodeGuarded(d, data, size);
    jpeg_destroy_decompress(&d->info);
    MemoryManager_Free(d->row);
    uint8_t* pixels = d->pixels;
    if (ok) {
        *width = static_cast<int32_t>(d->width);
        *height = static_cast<int32_t>(d->height);
    } else {
        Image_SetLastError("JPEG: %s", d->error);
        MainConsole->Output("JPEG decode failed: %s\n", d->error);
        MemoryManager_Free(pixels);
        pixels = nullptr;
    }
    delete d;
    return pixels;
}
