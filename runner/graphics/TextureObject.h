#pragma once
// Texture objects: every image the renderer draws with or into (texture
// pages, run-time textures, surfaces, the blank texture). An object keeps
// what it needs to build its GPU copy again at any time (its source image
// data or a CPU copy of its pixels); the GPU copy is made lazily, on first
// use, and may be dropped whenever the device is reset or a flush asks for
// it. All objects are chained in one list, newest first.
//
// Pixels are bytes R, G, B, A, rows top to bottom, as the image decoders
// give them; row 0 of every texture and render target is the top row.

#include <cstdint>

struct GpuTexture;
struct PageDecodeJob;

// Object flags.
enum GraphicsTextureFlag : uint32_t {
    TextureFlag_Depth = 0x9,          // wants a depth buffer (0x1 and 0x8 always together)
    TextureFlag_NoDownscale = 0x2,    // never downscale the source image
    TextureFlag_MipMarked = 0x10,     // marked for mip-maps
    TextureFlag_Reported = 0x80,      // its GPU copy has been made once
    TextureFlag_Keep = 0x100,         // kept by a partial flush
};

// Creation flags of `GraphicsTexture_Create`.
enum GraphicsTextureCreate : uint32_t {
    TextureCreate_RenderTarget = 0x2,
    TextureCreate_Depth = 0x4,
    TextureCreate_MipMarked = 0x20,
    TextureCreate_Keep = 0x40,
};

// Format codes.
enum GraphicsTextureFormat : int32_t {
    TextureFormat_RGBA8 = 6,
    TextureFormat_R16F = 9,
    TextureFormat_R32F = 10,
    TextureFormat_RGB565 = 11,
    TextureFormat_RGBA16F = 12,
    TextureFormat_RGBA32F = 13,
};

struct GraphicsTexture {
    int32_t format = TextureFormat_RGBA8;
    int32_t width = 0;
    int32_t height = 0;
    int32_t mipLimit = 0;  // 0: the full chain
    int32_t tableId = -1;  // texture-table id, -1 when none
    uint32_t flags = 0;
    uint32_t pageExtra = 0;  // the page record's extra word
    GpuTexture* gpu = nullptr;
    uint8_t* pixels = nullptr;  // width x height x 4 bytes, or null
    const uint8_t* source = nullptr;  // "RAW " block or PNG data, or null
    uint32_t sourceSize = 0;
    bool ownsSource = false;  // the source is freed with the object
    PageDecodeJob* decode = nullptr;  // the source decoded ahead of use (PageDecode.h)
    bool renderTarget = false;
    GraphicsTexture* next = nullptr;
};

inline constexpr int GraphicsTexture_Stages = 8;

// The head of the list of all objects (newest first).
GraphicsTexture* GraphicsTexture_First();

// A new object at the head of the list. Width or height 0 gives an empty
// 0 x 0 object. A render target keeps its exact size and has no CPU
// pixels; any other object is rounded up to powers of two (capped at the
// maximum texture size) and gets zeroed CPU pixels.
GraphicsTexture* GraphicsTexture_Create(int32_t width, int32_t height, int32_t mipLimit, uint32_t createFlags,
                                        int32_t format);

// Copies an image into the top-left of the CPU pixels; the column right of
// the image and the row below it repeat its last column and row, so that
// filtering at the image's edge never reads the zeroed rest. With a GPU
// copy the whole texture is sent again. True for objects with pixels.
bool GraphicsTexture_SetPixels(GraphicsTexture* texture, int32_t width, int32_t height, const uint8_t* rgba);

// A power-of-two object of format 6 filled with the image.
GraphicsTexture* Graphics_CreateTextureFromPixels(const uint8_t* rgba, int32_t width, int32_t height);

// An object that refers to (does not copy) a "RAW " block or PNG data of
// `size` bytes, sized from the block or the PNG header; null for anything
// else or a block that does not fit `size`. Without `allowDownscale` the
// object is never downscaled. With `ownsData` the object frees the data
// (a `new[]` block) when it is freed.
GraphicsTexture* Graphics_CreateTextureFromData(const uint8_t* data, uint32_t size, bool allowDownscale,
                                                bool ownsData = false);

// Sends a rectangle of the CPU pixels (clipped to the texture) to the GPU
// copy. True also when there is nothing to do; false without CPU pixels.
bool Graphics_UpdateTextureRegion(GraphicsTexture* texture, int32_t x, int32_t y, int32_t width, int32_t height);

// Mip modes: -1 none asked, 0 off, 1 on, 2 only for objects marked 0x10.
// Makes the GPU copy when missing, rebuilds it when it does not fit the
// mode, and with `resolve` resolves newer multisampled contents.
void Graphics_PrepareTexture(GraphicsTexture* texture, bool resolve, int mipMode);
// Prepares with the current "mipenable" of stage 0.
void Graphics_PrefetchTexture(GraphicsTexture* texture);
// Releases the GPU copy; the next use makes it again.
void Graphics_DropGpuCopy(GraphicsTexture* texture);
// The batch, the binding levels and the stages forget the object, then
// its GPU copy is dropped.
void Graphics_FlushTexture(GraphicsTexture* texture);
// Frees the object. Refused, with a non-fatal report, while it is a colour
// target of any binding level up to the current one. True when freed.
bool Graphics_FreeTexture(GraphicsTexture* texture);

// Hooks that do nothing on this platform.
void Graphics_PreloadTexture(GraphicsTexture* texture);
void Graphics_SetTexturePriority(GraphicsTexture* texture, int priority);

// The largest texture side; 2,048 until a device sets it.
void Graphics_SetMaxTextureSize(int32_t size);
int32_t Graphics_GetMaxTextureSize();
// Smallest power of two >= size, capped at the maximum.
int32_t Graphics_RoundTextureSize(int32_t size);

// Texture stages 0..7. `skipChecks` binds even a current render target.
// A render target of the current binding level (above level 0) is never
// bound as a texture: the attempt is logged and nothing is bound.
void Graphics_BindTexture(int stage, GraphicsTexture* texture, bool skipChecks);
void Graphics_SetTexture(int stage, GraphicsTexture* texture);
GraphicsTexture* Graphics_GetBoundTexture(int stage);
void Graphics_UnbindAllTextures();

// Every GPU copy is forgotten without releasing device objects (the
// device that held them is gone).
void GraphicsTexture_ForgetAllGpuCopies();
// Drops the GPU copy of every object (or only of those not kept).
void GraphicsTexture_FlushAll(bool all);
