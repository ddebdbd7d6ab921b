/*
 * Keeps one splash texture in file-local state. The first draw decodes the file bytes into a
 * texture, and later draws reuse it. The free call releases the texture and resets the state, so
 * the next draw decodes again.
 */
#include "runner/graphics/SplashImage.h"

#include "runner/graphics/Batcher.h"
#include "runner/graphics/TextureQuads.h"
#include "runner/graphics/TextureTable.h"
#include "runner/graphics/Transform.h"

namespace {

struct SplashTexture {
    int32_t id = -1;
    bool made = false;  // tried, whether or not the image decoded
};

SplashTexture g_splashTexture;

}  // namespace

void Splash_DrawImage(const uint8_t* file, uint32_t size, int32_t windowWidth, int32_t windowHeight, float left,
                      float top, float right, float bottom)
{
    // The flag is set before decoding, so a null file or a failed decode (id -1) is not retried
    // every frame; the draw then returns at the null texture check.
    if (!g_splashTexture.made) {
        g_splashTexture.made = true;
        g_splashTexture.id = file != nullptr ? Texture_CreateFromImageData(file, size) : -1;
    }
    GraphicsTexture* texture = Texture_GetObject(g_splashTexture.id);
    if (texture == nullptr || windowWidth <= 0 || windowHeight <= 0)
        return;
    Graphics_SetView(0.0f, 0.0f, float(windowWidth), float(windowHeight), 0.0f);
    const uint32_t white = TextureQuad_PackPlain(0xFFFFFF, 1.0f);
    Texture_DrawQuad(texture, left, top, right, top, right, bottom, left, bottom, 0.0f, 0.0f,
                     Texture_GetUExtent(g_splashTexture.id), Texture_GetVExtent(g_splashTexture.id), white, white,
                     white, white);
    // Flushed here so the quad reaches the device before the caller goes on, since it may free the
    // texture or end the splash.
    VertexBatchFlush();
}

void Splash_FreeImage()
{
    if (g_splashTexture.id >= 0)
        Texture_Free(g_splashTexture.id);
    g_splashTexture = SplashTexture{};
}
