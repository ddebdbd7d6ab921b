/*
 * Holds the decoders' size-limit check and a per-thread buffer for the last error message.
 */
#include "runner/graphics/Image.h"

#include "runner/graphics/ImageError.h"

#include <cstdarg>
#include <cstdio>

namespace {

thread_local char t_lastError[256] = "";

}  // namespace

bool Image_SizeIsSane(int64_t width, int64_t height)
{
    // The 64-bit arguments keep the product from overflowing. A 32768 x 32768 image passes each
    // side check but fails the 2^28 pixel limit.
    return width >= 1 && height >= 1 && width <= Image_MaxSide && height <= Image_MaxSide
        && width * height <= Image_MaxPixels;
}

const char* Image_LastError() { return t_lastError; }

void Image_SetLastError(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vsnprintf(t_lastError, sizeof t_lastError, format, args);
    va_end(args);
}
