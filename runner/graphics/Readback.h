#pragma once
// Pixels of textures, surfaces and the frame on the CPU and back: the
// rectangle reads behind draw_getpixel, screen_save and surfaces read into
// buffers, and the rectangle write of a pixel block into a texture. Pixel
// blocks are 4 bytes a pixel, R, G, B, A, rows top to bottom. Every read
// and write flushes the vertex batch first. Main thread only.

#include <cstdint>

struct GraphicsTexture;

// The largest block a grab hands out (bytes); larger requests give null.
inline constexpr uint64_t Readback_MaxBytes = 0x7FFFF000u;

// A new memory-manager block of width x height pixels (the caller frees
// it) holding the texture's rectangle at (x, y). Parts of the rectangle off
// the texture are 0: a negative x or y leaves the first |x| columns or |y|
// rows 0. Null when nothing of it lies on the texture, the size is not
// positive or too large, or there is no GPU copy to read. Surfaces' own
// textures are read the same way.
uint8_t* Graphics_GrabTextureRect(GraphicsTexture* texture, int32_t x, int32_t y, int32_t width, int32_t height);

// Writes a width x height block into the texture at (x, y), clipped like
// the grab (the block's first columns and rows are skipped for a negative x
// or y). A block that covers the texture exactly from (0, 0) goes in one
// update, any other one row at a time. False when nothing was written.
bool Graphics_PutTextureRect(const uint8_t* pixels, GraphicsTexture* texture, int32_t x, int32_t y, int32_t width,
                             int32_t height);

// A rectangle of the picture drawing goes to now (the surface set as
// target 0, or else the frame target), as `Graphics_GrabTextureRect` answers it.
uint8_t* Graphics_GrabScreenRect(int32_t x, int32_t y, int32_t width, int32_t height);
// One pixel of that picture as a word (R in the low byte, A in the top
// one); 0 when it cannot be read.
uint32_t Graphics_GetPixel(int32_t x, int32_t y);
// A rectangle of the frame target (the window's picture, as the last
// frame left it) whatever target drawing goes to, as
// `Graphics_GrabTextureRect` answers it.
uint8_t* Graphics_GrabFrameRect(int32_t x, int32_t y, int32_t width, int32_t height);
// A rectangle in window pixels of the picture the window shows: read from
// the application surface the views drew into (where the window shows it,
// scaled to the surface's pixels when the window scales it), or from the
// frame target when there is no application surface. The block's size is
// stored in `width` and `height` (the surface's pixels); null when nothing
// of the rectangle lies on the picture.
uint8_t* Graphics_GrabShownRect(int32_t x, int32_t y, int32_t* width, int32_t* height);

// Sets the alpha byte of every pixel to 255.
void Pixels_SetOpaque(uint8_t* pixels, int32_t width, int32_t height);
// Exchanges the red and blue bytes of every pixel.
void Pixels_SwapRedBlue(uint8_t* pixels, int32_t width, int32_t height);
