#pragma once
// Image decoding and PNG writing.
//
// Images come from outside (data files, save files, downloads), so every
// decoder checks sizes before it allocates and turns every library error,
// corrupt or truncated data included, into a null result; none of them ever
// ends the process. After a failure `Image_LastError` says what was wrong,
// and the decoders also log a line on the main console. Callers report
// their own errors.
//
// Decoded pixels are bytes R, G, B, A, rows top to bottom, 4 x width bytes
// per row.

#include <cstddef>
#include <cstdint>

// The largest image accepted: each side at most this many pixels ...
inline constexpr int32_t Image_MaxSide = 32768;
// ... and at most this many pixels in all (1 GiB of RGBA).
inline constexpr int64_t Image_MaxPixels = int64_t{1} << 28;

// True when width x height is a size the engine will allocate.
bool Image_SizeIsSane(int64_t width, int64_t height);

// What went wrong in the last failed decode or write on this thread; "" when
// nothing has failed yet.
const char* Image_LastError();

// The global texture scale (`texture_global_scale`): texture pages that
// allow it are decoded at 1 / scale of their size. A power of two; 1 at
// start.
extern int32_t Texture_GlobalScale;

// Decodes PNG data into the shared decode state and answers its pixels, or
// null with width and height -1. Only one decode is held at a time: a new
// decode releases the one held before, so the pixels stay valid until the
// next decode or `Image_FreeDecoded`. With `downscale` the image is halved
// (2 x 2 averaging) once per factor of two of the global texture scale,
// while both sides are at least 2.
uint8_t* Image_DecodePNG(const uint8_t* data, uint32_t size, int32_t* width, int32_t* height, bool downscale);

// Releases the shared PNG decode state.
void Image_FreeDecoded();

// The result of a re-entrant PNG decode: pixels in a new memory-manager
// block that the receiver frees, or null with sizes -1 and the reason.
struct DecodedPNG {
    uint8_t* pixels = nullptr;
    int32_t width = -1;
    int32_t height = -1;
    bool notPng = false;  // the data does not start with the PNG signature
    char error[200] = "";
};

// Decodes PNG data as `Image_DecodePNG` does, halving the image once per
// factor of two of `scale` (1 keeps its size), but into pixels of its own:
// it touches no shared state, logs nothing and leaves `Image_LastError`
// alone, so any thread may call it. True when `out` holds pixels.
bool Image_DecodePNGOwned(const uint8_t* data, uint32_t size, int32_t scale, DecodedPNG* out);
// The same, but the pixels go into the caller's memory-manager block when
// the image at full size fits in `capacity` bytes (then `out->pixels` is
// `buffer`); otherwise into a block of their own. `buffer` stays the
// caller's whatever the outcome: it is never freed here.
bool Image_DecodePNGInto(const uint8_t* data, uint32_t size, int32_t scale, uint8_t* buffer, size_t capacity,
                         DecodedPNG* out);

// Reads only the PNG header: false, with -1 sizes, when it is not a usable
// PNG header.
bool Image_ReadPNGSize(const uint8_t* data, uint32_t size, int32_t* width, int32_t* height);

// Decodes JPEG data into a new memory-manager block that the caller frees,
// or null. Grey becomes (g, g, g, 0xFF), colour (r, g, b, 0xFF), and
// four-component data keeps its four bytes. Data that ends early is refused.
uint8_t* Image_DecodeJPEG(const uint8_t* data, uint32_t size, int32_t* width, int32_t* height);

// Decodes the first image of GIF data into a new memory-manager block of
// the logical screen's size that the caller frees, or null. The image is
// placed at its own position on the screen; screen pixels it does not cover
// are (0, 0, 0, 0), and its transparent index keeps its colour with alpha 0.
uint8_t* Image_DecodeGIF(const uint8_t* data, uint32_t size, int32_t* width, int32_t* height);

// Encodes RGBA pixels as an 8-bit RGBA PNG into a new memory-manager block
// (`*outData`, `*outSize`) that the caller frees. False on failure.
bool Image_EncodePNG(const uint8_t* pixels, int32_t width, int32_t height, uint8_t** outData,
                     uint32_t* outSize);

// Writes RGBA pixels as a PNG file at an already resolved path. The file is
// written beside its final name and renamed over it, so a failure never
// leaves a half-written image. The folder must exist.
bool Image_WritePNGFile(const char* path, const uint8_t* pixels, int32_t width, int32_t height);

// Writes RGBA pixels as a PNG file under the save-area form of `name` (the
// file subsystem's `ResolveSavePath`; nothing is written without a save area).
// Each failed step is reported on the main console; false on failure.
bool write_png_file(const char* name, const uint8_t* pixels, int32_t width, int32_t height);
