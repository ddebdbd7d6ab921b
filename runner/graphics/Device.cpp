#include "runner/graphics/Device.h"

#include "runner/graphics/Batcher.h"

namespace {

IGraphicsDevice* g_device = nullptr;
uint64_t g_clearCount = 0;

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
    ++g_clearCount;
}

uint64_t Graphics_GetClearCount() { return g_clearCount; }

bool Graphics_ShadersSupported() { return true; }

void Graphics_PreDialog() {}
void Graphics_PostInit() {}
void Graphics_PreShutdown() {}
