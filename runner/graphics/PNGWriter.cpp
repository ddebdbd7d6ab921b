// PNG writing through libpng into memory, and the file forms on top of it.
// As in the reader, libpng errors jump back into a guarded section whose
// state lives in a caller-owned record.

#include "runner/graphics/Image.h"

#include "runner/core/Console.h"
#include "runner/core/MemoryManager.h"
#include "runner/graphics/ImageError.h"
#include "runner/support/FileSystem.h"
#include "runner/support/SaveSandbox.h"
#include "runner/support/SupportAbsent.h"

#include <png.h>

#include <sys/stat.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace {

// The steps of writing, each with the line that reports its failure.
enum class PngWriteStep { InitIo, Header, Bytes, End };

constexpr const char* kStepFailures[] = {
    "[write_png_file] Error during init_io\n",
    "[write_png_file] Error during writing header\n",
    "[write_png_file] Error during writing bytes\n",
    "[write_png_file] Error during end of write\n",
};

struct PngEncode {
    png_structp png = nullptr;
    png_infop info = nullptr;
    const uint8_t* pixels = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
    png_bytep* rows = nullptr;  // memory-manager block of row pointers
    uint8_t* out = nullptr;     // memory-manager block, grown as libpng writes
    uint32_t outSize = 0;
    uint32_t outCapacity = 0;
    PngWriteStep step = PngWriteStep::InitIo;
    char error[200] = "";
};

void PngWriteFail(png_structp png, png_const_charp message)
{
    auto* encode = static_cast<PngEncode*>(png_get_error_ptr(png));
    std::snprintf(encode->error, sizeof encode->error, "%s", message != nullptr ? message : "unknown error");
    png_longjmp(png, 1);
}

void PngWriteIgnoreWarning(png_structp, png_const_charp) {}

void PngWriteToMemory(png_structp png, png_bytep data, size_t count)
{
    auto* e = static_cast<PngEncode*>(png_get_io_ptr(png));
    if (count > UINT32_MAX / 2 - e->outSize)
        png_error(png, "encoded image too large");
    uint32_t needed = e->outSize + static_cast<uint32_t>(count);
    if (needed > e->outCapacity) {
        uint32_t capacity = e->outCapacity < 4096 ? 4096 : e->outCapacity;
        while (capacity < needed)
            capacity *= 2;
        void* grown = MemoryManager_Realloc(e->out, capacity, __FILE__, __LINE__);
        if (grown == nullptr)
            png_error(png, "out of memory");
        e->out = static_cast<uint8_t*>(grown);
        e->outCapacity = capacity;
    }
    std::memcpy(e->out + e->outSize, data, count);
    e->outSize = needed;
}

void PngFlushNothing(png_structp) {}

bool WriteGuarded(PngEncode* e)
{
    if (setjmp(png_jmpbuf(e->png)))
        return false;
    e->step = PngWriteStep::InitIo;
    png_set_write_fn(e->png, e, PngWriteToMemory, PngFlushNothing);
    e->step = PngWriteStep::Header;
    png_set_IHDR(e->png, e->info, e->width, e->height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(e->png, e->info);
    e->step = PngWriteStep::Bytes;
    e->rows = static_cast<png_bytep*>(
        MemoryManager_Alloc(static_cast<uint32_t>(sizeof(png_bytep) * e->height), __FILE__, __LINE__, false));
    if (e->rows == nullptr)
        png_error(e->png, "out of memory");
    for (uint32_t y = 0; y < e->height; ++y)
        e->rows[y] = const_cast<png_bytep>(e->pixels + size_t{y} * e->width * 4);
    png_write_image(e->png, e->rows);
    e->step = PngWriteStep::End;
    png_write_end(e->png, nullptr);
    return true;
}

bool RunEncode(PngEncode* e)
{
    e->png = png_create_write_struct(PNG_LIBPNG_VER_STRING, e, PngWriteFail, PngWriteIgnoreWarning);
    if (e->png == nullptr) {
        MainConsole->Output("[write_png_file] png_create_write_struct failed\n");
        std::snprintf(e->error, sizeof e->error, "cannot create the PNG writer");
        return false;
    }
    e->info = png_create_info_struct(e->png);
    if (e->info == nullptr) {
        MainConsole->Output("[write_png_file] png_create_info_struct failed\n");
        std::snprintf(e->error, sizeof e->error, "cannot create the PNG writer");
        png_destroy_write_struct(&e->png, nullptr);
        return false;
    }
    bool ok = WriteGuarded(e);
    if (!ok)
        MainConsole->Output("%s", kStepFailures[static_cast<int>(e->step)]);
    png_destroy_write_struct(&e->png, &e->info);
    MemoryManager_Free(e->rows);
    e->rows = nullptr;
    return ok;
}

// Every step of a write counts: a full disk shows up only at the flush or
// the close.
bool WriteAndClose(std::FILE* file, const uint8_t* data, uint32_t size)
{
    bool written = std::fwrite(data, 1, size, file) == size;
    written = std::fflush(file) == 0 && written;
    return std::fclose(file) == 0 && written;
}

// A device or a pipe the user named outside the sandbox's folders
// (/dev/stdout, a FIFO) is written in place: renaming a temporary file over
// it would replace the node. Inside those folders nothing is opened by name
// and whatever stands at the name is replaced.
bool IsSpecialFileOutside(const char* path)
{
    struct stat info;
    return SaveSandbox_AnchorOf(path).empty() && stat(path, &info) == 0 && !S_ISREG(info.st_mode);
}

bool WriteInPlace(const char* path, const uint8_t* data, uint32_t size)
{
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr || !WriteAndClose(file, data, size)) {
        Image_SetLastError("PNG: cannot write %s", path);
        return false;
    }
    return true;
}

bool WriteWholeFile(const char* path, const uint8_t* data, uint32_t size)
{
    if (IsSpecialFileOutside(path))
        return WriteInPlace(path, data, size);
    // The folders are the caller's to make: a missing one fails the write.
    AtomicFile file;
    if (!file.Open(path, false) || !file.Write(data, size) || !file.Commit()) {
        Image_SetLastError("PNG: cannot write %s", path);
        return false;
    }
    return true;
}

}  // namespace

bool Image_EncodePNG(const uint8_t* pixels, int32_t width, int32_t height, uint8_t** outData, uint32_t* outSize)
{
    *outData = nullptr;
    *outSize = 0;
    if (pixels == nullptr || !Image_SizeIsSane(width, height)) {
        Image_SetLastError("PNG: no pixels or a bad size (%d x %d)", width, height);
        return false;
    }
    PngEncode encode;
    encode.pixels = pixels;
    encode.width = static_cast<uint32_t>(width);
    encode.height = static_cast<uint32_t>(height);
    if (!RunEncode(&encode)) {
        Image_SetLastError("PNG: %s", encode.error);
        MemoryManager_Free(encode.out);
        return false;
    }
    *outData = encode.out;
    *outSize = encode.outSize;
    return true;
}

bool Image_WritePNGFile(const char* path, const uint8_t* pixels, int32_t width, int32_t height)
{
    uint8_t* data = nullptr;
    uint32_t size = 0;
    if (path == nullptr || !Image_EncodePNG(pixels, width, height, &data, &size))
        return false;
    bool ok = WriteWholeFile(path, data, size);
    MemoryManager_Free(data);
    return ok;
}

bool write_png_file(const char* name, const uint8_t* pixels, int32_t width, int32_t height)
{
    char path[2048];
    if (name == nullptr || !ResolveSavePath(path, sizeof path, name)) {
        Image_SetLastError("PNG: %s cannot be written in the save area", name != nullptr ? name : "(null)");
        MainConsole->Output("[write_png_file] File %s could not be opened for writing\n",
                            name != nullptr ? name : "(null)");
        return false;
    }
    return Image_WritePNGFile(path, pixels, width, height);
}
