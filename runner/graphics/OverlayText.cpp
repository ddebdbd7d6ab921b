// The debug overlay's drawing: shapes and text in the debug font, in window
// pixels, for the overlay and the views other subsystems draw into it.
#include "runner/graphics/OverlayText.h"

#include <cstdarg>
#include <cstdio>

#include "runner/graphics/Batcher.h"
#include "runner/graphics/Device.h"
#include "runner/graphics/EmbeddedImage.h"
#include "runner/graphics/EmbeddedImageData.h"
#include "runner/graphics/TextureQuads.h"
#include "runner/graphics/TextureTable.h"

namespace {

// The depth at which rectangles and text are drawn; DrawBar callers pass their own.
constexpr float kOverlayTextDepth = 0.7f;

// Texture-table id of the debug font, -1 until made or after it is freed.
int32_t g_debugFontTexture = -1;

// 0xAARRGGBB to the vertex colour's byte order (0xAABBGGRR).
uint32_t OverlayVertexColour(uint32_t argb)
{
    // Keeps alpha and green and swaps the red and blue bytes: 0xFF112233 becomes 0xFF332211.
    return (argb & 0xFF00FF00u) | (argb >> 16 & 0xFFu) | (argb & 0xFFu) << 16;
}

// Two triangles from (x0, y0) to (x1, y1) with texture corners (u0, v0)
// and (u1, v1).
TexturedVertex* OverlayQuad(TexturedVertex* v, float x0, float y0, float x1, float y1, float u0, float v0, float u1,
                            float v1, uint32_t colour, float z)
{
    *v++ = TexturedVertex{u0, v0, colour, x0, y0, z};
    *v++ = TexturedVertex{u1, v0, colour, x1, y0, z};
    *v++ = TexturedVertex{u1, v1, colour, x1, y1, z};
    *v++ = TexturedVertex{u1, v1, colour, x1, y1, z};
    *v++ = TexturedVertex{u0, v1, colour, x0, y1, z};
    *v++ = TexturedVertex{u0, v0, colour, x0, y0, z};
    // Returns the pointer just past the six vertices written.
    return v;
}

// Whether a glyph of `code` is drawn (a blank or a code past the font only
// moves the pen).
bool OverlayDrawsGlyph(uint8_t code) { return code != ' ' && code <= 136; }

}  // namespace

int32_t Text_DebugFontTexture()
{
    // The cached id is reused only while the texture table still holds it; otherwise the font
    // image is made again.
    if (g_debugFontTexture >= 0 && Texture_Exists(g_debugFontTexture))
        return g_debugFontTexture;
    EmbeddedImages_Install();
    GraphicsTexture* texture = Graphics_CreateEmbeddedTexture(EmbeddedTable_DebugFont);
    // With no texture made the id stays -1, and the next call tries again.
    g_debugFontTexture =
        texture != nullptr ? Texture_Register(texture, DebugFont_ImageWidth, DebugFont_ImageHeight) : -1;
    return g_debugFontTexture;
}

void Text_FreeDebugFontTexture()
{
    if (g_debugFontTexture >= 0 && Texture_Exists(g_debugFontTexture))
        Texture_Free(g_debugFontTexture);
    g_debugFontTexture = -1;
}

void DebugOverlay_DrawBar(float x0, float y0, float x1, float y1, uint32_t argb, float z)
{
    // All texture coordinates of the bar are 0, so the whole box takes one texel of the white
    // texture times the colour.
    GraphicsTexture* white = Texture_GetObject(Graphics_GetWhiteTexture());
    auto* v = static_cast<TexturedVertex*>(
        VertexBatchReserve(Primitive_TriangleList, white, int32_t(sizeof(TexturedVertex)), 6));
    // When the batch cannot reserve six vertices the bar is skipped.
    if (v != nullptr)
        OverlayQuad(v, x0, y0, x1, y1, 0, 0, 0, 0, OverlayVertexColour(argb), z);
}

void DebugOverlay_DrawRect(float x, float y, float width, float height, uint32_t colour)
{
    DebugOverlay_DrawBar(x, y, x + width, y + height, colour, kOverlayTextDepth);
}

float DebugOverlay_TextWidth(const char* text, int32_t length)
{
    float width = 0;
    // Stops at `length` characters or the first NUL, whichever comes first, and sums glyph
    // advances.
    for (int32_t i = 0; i < length && text[i] != '\0'; ++i)
        width += float(DebugFont_GlyphOf(uint8_t(text[i])).advance);
    return width;
}

float DebugOverlay_DrawText(float x, float y, uint32_t colour, const char* text)
{
    const float start = x;
    GraphicsTexture* font = Texture_GetObject(Text_DebugFontTexture());
    const uint32_t vertexColour = OverlayVertexColour(colour);
    for (const char* c = text; *c != '\0'; ++c) {
        const uint8_t code = uint8_t(*c);
        if (code == '\t') {
            // A tab moves the pen to the next multiple of 64: from x 70 to 128, and from 64 to
            // 128.
            x = float((int32_t(x) / 64 + 1) * 64);
            continue;
        }
        const DebugFontGlyph glyph = DebugFont_GlyphOf(code);
        // A blank, a code past 136 or a glyph with no advance gives no quad, but the pen still
        // moves by the advance below.
        if (OverlayDrawsGlyph(code) && glyph.advance > 0) {
            auto* v = static_cast<TexturedVertex*>(
                VertexBatchReserve(Primitive_TriangleList, font, int32_t(sizeof(TexturedVertex)), 6));
            if (v != nullptr) {
                // Texture coordinates are the glyph's pixel cell divided by the image size, the
                // cell being advance wide and height tall.
                const float u0 = float(glyph.u) / float(DebugFont_ImageWidth);
                const float v0 = float(glyph.v) / float(DebugFont_ImageHeight);
                const float u1 = float(glyph.u + glyph.advance) / float(DebugFont_ImageWidth);
                const float v1 = float(glyph.v + glyph.height) / float(DebugFont_ImageHeight);
                OverlayQuad(v, x, y, x + glyph.advance, y + glyph.height, u0, v0, u1, v1, vertexColour,
                            kOverlayTextDepth);
            }
        }
        x += float(glyph.advance);
    }
    // The width covered, tabs included.
    return x - start;
}

void DebugOverlay_Print(float x, float y, uint32_t colour, const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    // Text longer than 1023 characters is cut off by vsnprintf.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    DebugOverlay_DrawText(x, y, colour, text);
}

void DebugOverlay_PrintCentred(float y, float width, uint32_t colour, const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // Passing the buffer size as the length is bounded by the NUL that vsnprintf writes.
    const float textWidth = DebugOverlay_TextWidth(text, int32_t(sizeof text));
    // The left edge is (width + 1 - textWidth) / 2 in integer steps: width 640 and text 100 wide
    // give 541 / 2 = 270.
    DebugOverlay_DrawText(float(int32_t(width + 1 - textWidth) / 2), y, colour, text);
}

float DebugOverlay_Printf(float x, float y, uint32_t outline, uint32_t colour, const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // Draws the outline at the four diagonal one-pixel offsets before the main text goes on top.
    for (const float dx : {-1.0f, 1.0f})
        for (const float dy : {-1.0f, 1.0f})
            DebugOverlay_DrawText(x + dx, y + dy, outline, text);
    // Adds 2 for the outline's extra pixel on each side.
    return DebugOverlay_DrawText(x, y, colour, text) + 2;
}
