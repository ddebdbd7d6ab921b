#include "runner/graphics/Device.h"

#include "runner/graphics/Batcher.h"
#include "runner/graphics/ShaderProgram.h"
#include "runner/graphics/TextureTable.h"

namespace {

IGraphicsDevice* g_device = nullptr;
uint64_t g_clearCount = 0;
int32_t g_whiteTexture = -1;
GraphicsTexture* g_whiteObject = nullptr;

// The table may have been emptied under the entry (shut-down frees every
// texture): only the object this module made counts as the white texture.
bool WhiteTextureHeld()
{
    return g_whiteTexture >= 0 && g_whiteObject != nullptr && Texture_GetObject(g_whiteTexture) == g_whiteObject;
}

}  // namespace

IGraphicsDevice* Graphics_Device() { return g_device; }

bool IGraphicsDevice::Program_Create(ShaderProgram& program, const char*, const char*)
{
    program.log = "This device runs no shaders of the game";
    program.logStage = 0;
    return false;
}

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

int32_t Graphics_GetWhiteTexture()
{
    if (WhiteTextureHeld())
        return g_whiteTexture;
    if (g_device == nullptr)
        return -1;
    const uint32_t white = 0xFFFFFFFFu;
    g_whiteTexture = Texture_CreateFromData(1, 1, reinterpret_cast<const uint8_t*>(&white), sizeof white);
    g_whiteObject = Texture_GetObject(g_whiteTexture);
    return g_whiteTexture;
}

void Graphics_FreeWhiteTexture()
{
    if (WhiteTextureHeld())
        Texture_Free(g_whiteTexture);
    g_whiteTexture = -1;
    g_whiteObject = nullptr;
}

bool Graphics_ShadersSupported() { return true; }

void Graphics_PreDialog() {}
void Graphics_PostInit() {}
void Graphics_PreShutdown() {}
