#include "runner/graphics/Device.h"

#include "runner/graphics/Batcher.h"

namespace {

IGraphicsDevice* g_device = nullptr;

}  // namespace

IGraphicsDevice* Graphics_Device() { return g_device; }

void Graphics_SetDevice(IGraphicsDevice* device) { g_device = device; }

void Graphics_Clear(uint32_t colour, float depth, int stencil, int mask)
{
    if (g_device == nullptr || mask == 0)
        return;
    // Vertices batched before the clear belong under it, not on top.
    VertexBatchFlush();
    g_device->Clear(colour, depth, stencil, mask);
}

bool Graphics_ShadersSupported() { return true; }
