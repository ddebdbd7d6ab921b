#pragma once
// What texture pages and sprites need of the graphics layer, as one table
// of calls. The graphics subsystem stores its functions into
// `TextureServices` when its device starts; until then every entry is null
// and the callers behave as an engine without a device: no page becomes a
// texture (its id is -1), run-time frames get no textures, and nothing can
// be read back from a page.

#include <cstdint>

class CBitmap32;

struct TextureServiceTable {
    // Takes a free texture slot and makes a texture from a page image (PNG
    // data or a "RAW " block) of at most `sizeBound` bytes; `keep` is bit 0
    // of the page record's flags. Answers the texture id.
    int32_t (*CreateFromPage)(const uint8_t* image, uint32_t sizeBound, bool keep);
    // Sets flag 0x10 on the texture and records the page record's extra word.
    void (*SetPageExtra)(int32_t textureId, uint32_t extra);
    // Replaces the page indexes of the texture groups by texture ids.
    void (*ResolveGroupPages)();
    // A texture of a run-time frame; -1 when none could be made.
    int32_t (*CreateFromBitmap)(const CBitmap32& bitmap);
    void (*Free)(int32_t textureId);
    void (*Preload)(int32_t textureId);
    // A new memory-manager block of width x height RGBA pixels read back
    // from a rectangle of a texture; null when it cannot be read.
    uint8_t* (*GrabRect)(int32_t textureId, int32_t x, int32_t y, int32_t width, int32_t height);
};

extern TextureServiceTable TextureServices;

// Every entry back to null (tests).
void TextureServices_Reset();
