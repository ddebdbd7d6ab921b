#pragma once
// The texture table: every texture that 2-D drawing can use has a small
// integer id, its index in this table. A freed id keeps its entry record
// and is handed out again: a new texture takes the lowest free id, and the
// table grows by one entry only when none is free.

#include <cstdint>

struct GraphicsTexture;
class CBitmap32;

struct TextureEntry {
    GraphicsTexture* texture;  // owned while in use
    int16_t width, height;     // the size the texture was registered with
    float texelWidth, texelHeight;  // 1 / the object's pixel size
    uint8_t inUse;
};

int32_t Texture_AllocSlot();
// A new entry for an existing object, texel sizes 1 / width and 1 / height;
// the id is also stored in the object.
int32_t Texture_Register(GraphicsTexture* texture, int32_t width, int32_t height);
// Raw RGBA pixels when size = width x height x 4, else image data ("RAW "
// block or PNG), which is copied. -1 when no texture could be made.
int32_t Texture_CreateFromData(int32_t width, int32_t height, const uint8_t* data, uint32_t size);
// A bitmap's pixels (0xAARRGGBB words) as a texture; -1 for none.
int32_t Texture_CreateFromBitmap(const CBitmap32* bitmap);
// An empty texture; format kind 1 and 2 give formats 12 and 13, anything
// else 6. A render target gets a depth buffer while surface depth buffers
// are enabled.
int32_t Texture_CreateEmpty(int32_t width, int32_t height, bool renderTarget, bool special, int32_t formatKind);
// One texture page of the data file, referred to in place; `allowDownscale`
// is bit 0 of the page record's flags.
int32_t Texture_CreateFromPageData(const uint8_t* data, uint32_t size, bool allowDownscale);
int32_t Texture_CreateFromImageData(const uint8_t* data, uint32_t size);
// White pixels with the given alpha bytes; -1 when the upload fails.
int32_t Texture_CreateFromAlpha(int32_t width, int32_t height, const uint8_t* alpha);

bool Texture_Exists(int32_t id);
TextureEntry* Texture_GetEntry(int32_t id);
GraphicsTexture* Texture_GetObject(int32_t id);
// width x texel width and height x texel height; 1.0 for an invalid id.
float Texture_GetUExtent(int32_t id);
float Texture_GetVExtent(int32_t id);
int32_t Texture_Count();

void Texture_Free(int32_t id);
TextureEntry* Texture_Preload(int32_t id);
void Texture_SetPriority(int32_t id, int priority);
// Drops the GPU copy of every texture object (or of those not kept).
void Texture_FlushAll(bool all);
// Forgets the table without freeing texture objects (display reset).
void Texture_ClearTable();
// Frees every used entry's object, the table, and every surface record.
void Texture_FreeAll();

// `surface_depth_disable`: on at start.
void Texture_SetSurfaceDepthEnabled(bool on);
bool Texture_SurfaceDepthEnabled();
