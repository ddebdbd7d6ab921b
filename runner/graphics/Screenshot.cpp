#include "runner/graphics/Screenshot.h"

#include "runner/core/Console.h"
#include "runner/graphics/Batcher.h"
#include "runner/graphics/Image.h"
#include "runner/graphics/Surface.h"

#include <cstdint>
#include <vector>

bool Graphics_SaveScreenshot(const char* path)
{
    const int32_t surface = Surface_GetApplicationSurface();
    const int32_t width = Surface_GetWidth(surface), height = Surface_GetHeight(surface);
    if (path == nullptr || !Surface_Exists(surface) || width <= 0 || height <= 0) {
        MainConsole->Output("Screenshot: there is no frame to save\n");
        return false;
    }
    VertexBatchFlush();
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    if (!Surface_ReadPixels(surface, 0, 0, width, height, pixels.data())) {
        MainConsole->Output("Screenshot: the frame could not be read back\n");
        return false;
    }
    // The frame is shown opaque whatever alpha the drawing left behind.
    for (size_t i = 3; i < pixels.size(); i += 4)
        pixels[i] = 0xFF;
    if (!Image_WritePNGFile(path, pixels.data(), width, height)) {
        MainConsole->Output("Screenshot: %s could not be written\n", path);
        return false;
    }
    return true;
}
