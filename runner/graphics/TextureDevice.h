#pragma once
// What texture objects and render targets need of the GPU device. The
// OpenGL device implements these (runner/graphics/gl/GLTexture.cpp); while
// no GL device exists `TextureDevice_Available` is false and nothing else
// may be called.

#include <cstdint>

struct GraphicsTexture;

bool TextureDevice_Available();

// Makes the GPU copy of an object in a mip mode (-1, 0, 1, 2); false, with
// a report, when none can be made (too large, unknown format).
bool TextureDevice_Setup(GraphicsTexture* texture, int mipMode);
// Releases the GPU copy.
void TextureDevice_Release(GraphicsTexture* texture);
// Whether the GPU copy has mip levels; whether its texels are 4 bytes.
bool TextureDevice_HasMips(const GraphicsTexture* texture);
bool TextureDevice_MipCapable(const GraphicsTexture* texture);
// Multisampled render targets: contents drawn since the last resolve are
// copied into the texture that is sampled and read.
void TextureDevice_MarkDrawn(GraphicsTexture* texture);
void TextureDevice_Resolve(GraphicsTexture* texture);
bool TextureDevice_IsMultisampled(const GraphicsTexture* texture);
// Sends a rectangle of the CPU pixels, already clipped, to level 0 (the
// whole chain again when the copy has mip levels).
void TextureDevice_Upload(GraphicsTexture* texture, int32_t x, int32_t y, int32_t width, int32_t height);
// Reads a rectangle, already clipped, of level 0 as RGBA rows top first.
bool TextureDevice_ReadRect(GraphicsTexture* texture, int32_t x, int32_t y, int32_t width, int32_t height,
                            uint8_t* out);
// Draws into the four colour targets and the depth target; with no colour
// and no depth target, into the frame target.
void TextureDevice_ApplyTargets(GraphicsTexture* const colour[4], GraphicsTexture* depth);
// Binds an object's GPU copy (or the blank texture for null) on a stage.
void TextureDevice_BindStage(int stage, GraphicsTexture* texture);
// Stage binds since the program started (the debug overlay's per-frame count).
uint64_t TextureDevice_BindCount();
