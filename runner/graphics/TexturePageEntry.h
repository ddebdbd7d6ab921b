#pragma once
// Where a packed picture lies on a texture page and how it sits in its
// frame. The data file holds one per picture (sprite frames, backgrounds,
// glyph sheets; data/TexturePage.h reads them in place); everything that
// draws a picture from a page reads it.

#include <cstdint>

// Eleven signed 16-bit fields, exactly as in the data image.
struct TexturePageEntry {
    int16_t sourceX;         // the picture's rectangle on its page
    int16_t sourceY;
    int16_t sourceWidth;
    int16_t sourceHeight;
    int16_t targetX;         // where the picture sits inside its frame
    int16_t targetY;
    int16_t targetWidth;     // drawn size in frame pixels
    int16_t targetHeight;
    int16_t boundingWidth;   // the whole frame
    int16_t boundingHeight;
    int16_t texturePage;     // page index in the file; the page's texture id once bound
};
static_assert(sizeof(TexturePageEntry) == 22, "entries are read in place from the data image");
