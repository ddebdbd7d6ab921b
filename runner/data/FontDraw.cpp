// Drawing one line of text with a font. Sprite fonts draw a sprite frame
// per glyph; every other font writes its quads straight into the vertex
// batch (all glyphs of a font share one texture, so a line is one batch),
// or, for the gradient forms, hands each glyph to the general quad emitter.
#include "runner/data/Font.h"

#include <algorithm>
#include <cmath>

#include "runner/data/Sprite.h"
#include "runner/data/SpriteDraw.h"
#include "runner/data/SpriteTable.h"
#include "runner/data/TexturePage.h"
#include "runner/graphics/Batcher.h"
#include "runner/graphics/Colour.h"
#include "runner/graphics/Device.h"
#include "runner/graphics/DrawDepth.h"
#include "runner/graphics/DrawState.h"
#include "runner/graphics/TextureQuads.h"
#include "runner/graphics/TextureTable.h"

namespace font_draw {
namespace {

// Pi divided by 180.
constexpr float kDegreesToRadians = 0.017453292f;
// Angles smaller than this in magnitude draw unturned and skip the cosine and sine.
constexpr float kTurnThreshold = 0.001f;
// Sprite fonts advance over this character without drawing a frame.
constexpr uint32_t kSpaceGlyph = 32;

// A line's direction: the pen moves along (c, -s), a glyph's height runs
// along (s, c).
struct Turn {
    // The default is angle 0: the pen moves along +x and glyph height runs along +y.
    float c = 1.0f, s = 0.0f;
};

Turn TurnOf(float degrees)
{
    const float radians = degrees * kDegreesToRadians;
    return Turn{std::cos(radians), std::sin(radians)};
}

// The gradient fraction of an advance along a line of width `total`; a
// line of width 0 takes the left colours.
float Fraction(float advance, int32_t total)
{
    // For example, an advance of 10 on a line of width 40 gives 0.25.
    return total != 0 ? advance / float(total) : 0.0f;
}

}  // namespace
}  // namespace font_draw

using namespace font_draw;

void CFontKW::Draw(float x, float y, const uint32_t* text, uint32_t colour, float alpha)
{
    // Uses the font's own scales and no rotation.
    DrawTransformed(x, y, text, m_xscale, m_yscale, 0.0f, colour, alpha);
}

void CFontKW::DrawTransformed(float x, float y, const uint32_t* text, float xscale, float yscale, float angle,
                              uint32_t colour, float alpha)
{
    // Sprite fonts draw frames; every other font writes quads.
    if (m_sprite >= 0) {
        const uint32_t colours[4] = {colour, colour, colour, colour};
        DrawSprite(x, y, text, xscale, yscale, angle, colours, alpha, false);
        return;
    }
    DrawGlyphQuads(x, y, text, xscale, yscale, angle, colour, alpha);
}

void CFontKW::DrawSprite(float x, float y, const uint32_t* text, float xscale, float yscale, float angle,
                         const uint32_t colours[4], float alpha, bool general)
{
    CSprite* sprite = Sprite_Get(m_sprite);
    if (sprite == nullptr || text == nullptr)
        return;
    const Turn turn = TurnOf(angle);
    // Here the ascender offset moves the pen along screen y only, scaled by yscale and not turned
    // with the line.
    float penX = x, penY = y - float(m_ascenderOffset) * yscale;
    for (const uint32_t* c = text; *c != 0; ++c) {
        const FontGlyph* glyph = GetGlyph(*c);
        if (glyph == nullptr)
            continue;
        if (glyph->character != kSpaceGlyph) {
            const float gx = penX + float(glyph->offset) * xscale * turn.c;
            const float gy = penY - float(glyph->offset) * xscale * turn.s;
            // The general form draws the whole frame, with the frame index from width, using four
            // corner colours.
            if (general)
                Sprite_DrawGeneral(sprite, glyph->width, 0, 0, float(sprite->width), float(sprite->height), gx, gy,
                                   xscale, yscale, angle, colours[0], colours[1], colours[2], colours[3], alpha);
            else
                SpriteDraw(sprite, float(glyph->width), gx, gy, xscale, yscale, angle, colours[0], alpha);
        }
        // At 90 degrees, c is about 0 and s is 1, so the pen moves up the screen by shift times
        // xscale.
        penX += float(glyph->shift) * xscale * turn.c;
        penY -= float(glyph->shift) * xscale * turn.s;
    }
}

void CFontKW::DrawGlyphQuads(float x, float y, const uint32_t* text, float xscale, float yscale, float angle,
                             uint32_t colour, float alpha)
{
    // Fonts with a page entry draw from its texture page; file fonts draw from their own texture.
    const int32_t textureId = m_entry != nullptr ? m_entry->texturePage : m_textureId;
    if (text == nullptr || Texture_GetEntry(textureId) == nullptr)
        return;
    const bool turned = std::fabs(angle) >= kTurnThreshold;
    const Turn turn = turned ? TurnOf(angle) : Turn{};
    const float inset = m_texelInset;
    // The ascender offset moves the pen against the glyph height direction (s, c), so unlike in
    // sprite drawing it turns with the line.
    float penX = x - turn.s * yscale * float(m_ascenderOffset);
    float penY = y - turn.c * yscale * float(m_ascenderOffset);
    const uint32_t* corners = Colour_CornerColours(colour, alpha);
    // Every glyph of the line uses these four corner colours.
    const uint32_t k[4] = {corners[0], corners[1], corners[2], corners[3]};
    const float sourceX = m_entry != nullptr ? float(m_entry->sourceX) : 0.0f;
    const float sourceY = m_entry != nullptr ? float(m_entry->sourceY) : 0.0f;
    const float depth = Graphics_GetDrawDepth();
    for (const uint32_t* c = text; *c != 0; ++c) {
        // A glyph of a font file may be rendered (and the batch flushed)
        // here, so the texture is looked up after it.
        const FontGlyph* glyph = GetGlyph(*c);
        if (glyph == nullptr)
            continue;
        const TextureEntry* t = Texture_GetEntry(textureId);
        // Room for one glyph's two triangles is reserved in the batch, using the texture looked up
        // after GetGlyph.
        auto* v = t != nullptr ? static_cast<TexturedVertex*>(
                                     VertexBatchReserve(Primitive_TriangleList, t->texture, 24, 6))
                               : nullptr;
        // A failed reservation ends the line, and the glyphs already written stay in the batch.
        if (v == nullptr)
            return;
        const float w = float(glyph->width) * xscale, h = float(glyph->height) * yscale;
        const float ox = penX + float(glyph->offset) * xscale * turn.c;
        const float oy = penY - float(glyph->offset) * xscale * turn.s;
        // Top-left, top-right, bottom-right, bottom-left.
        const float px[4] = {ox - inset, ox + w * turn.c - inset, ox + w * turn.c + h * turn.s + inset,
                             ox + h * turn.s + inset};
        const float py[4] = {oy - inset, oy - w * turn.s - inset, oy - w * turn.s + h * turn.c + inset,
                             oy + h * turn.c + inset};
        // Texture coordinates are the page entry's source origin plus the glyph rectangle, times
        // the texel size.
        const float u0 = (sourceX + float(glyph->x) - inset) * t->texelWidth;
        const float u1 = (sourceX + float(glyph->x) + float(glyph->width) + inset) * t->texelWidth;
        const float v0 = (sourceY + float(glyph->y) - inset) * t->texelHeight;
        const float v1 = (sourceY + float(glyph->y) + float(glyph->height) + inset) * t->texelHeight;
        v[0] = TexturedVertex{u0, v0, k[0], px[0], py[0], depth};
        v[1] = TexturedVertex{u1, v0, k[1], px[1], py[1], depth};
        v[2] = TexturedVertex{u1, v1, k[2], px[2], py[2], depth};
        // The two triangles, 0-1-2 and 2-3-0, share the diagonal from top left to bottom right.
        v[3] = v[2];
        v[4] = TexturedVertex{u0, v1, k[3], px[3], py[3], depth};
        v[5] = v[0];
        penX += float(glyph->shift) * xscale * turn.c;
        penY -= float(glyph->shift) * xscale * turn.s;
    }
}

void CFontKW::DrawColour(float x, float y, const uint32_t* text, uint32_t colour1, uint32_t colour2,
                         uint32_t colour3, uint32_t colour4, float alpha)
{
    DrawTransformedColour(x, y, text, m_xscale, m_yscale, 0.0f, colour1, colour2, colour3, colour4, alpha);
}

void CFontKW::DrawTransformedColour(float x, float y, const uint32_t* text, float xscale, float yscale, float angle,
                                    uint32_t colour1, uint32_t colour2, uint32_t colour3, uint32_t colour4,
                                    float alpha)
{
    if (m_sprite >= 0) {
        const uint32_t colours[4] = {colour1, colour2, colour3, colour4};
        DrawSprite(x, y, text, xscale, yscale, angle, colours, alpha, true);
        return;
    }
    if (text == nullptr || (m_entry == nullptr && m_textureId < 0))
        return;
    const Turn turn = TurnOf(angle);
    // The general emitters take the angle in radians.
    const float radians = angle * kDegreesToRadians;
    // The total and each step both use the font's own x scale, so the fraction reaches 1 at the
    // line's end whatever xscale the caller passes; with shifts of 10 and 10 the total is 20, and
    // the first glyph spans fractions 0 to 0.5.
    const int32_t total = GetTextWidth(text);
    float penX = x, penY = y - float(m_ascenderOffset) * yscale;
    float advance = 0.0f;
    for (const uint32_t* c = text; *c != 0; ++c) {
        const FontGlyph* glyph = GetGlyph(*c);
        if (glyph == nullptr)
            continue;
        const float step = float(glyph->shift) * m_xscale;
        // The top edge blends colour1 into colour2 and the bottom edge blends colour4 into
        // colour3, matching the corner numbering of Draw.
        const uint32_t topLeft = Colour_Merge(colour1, colour2, Fraction(advance, total));
        const uint32_t topRight = Colour_Merge(colour1, colour2, Fraction(advance + step, total));
        const uint32_t bottomRight = Colour_Merge(colour4, colour3, Fraction(advance + step, total));
        const uint32_t bottomLeft = Colour_Merge(colour4, colour3, Fraction(advance, total));
        const float gx = penX + float(glyph->offset) * xscale * turn.c;
        const float gy = penY - float(glyph->offset) * xscale * turn.s;
        // Fonts with a page entry draw relative to it; others draw from their own texture by id.
        if (m_entry != nullptr)
            PageEntry_DrawGeneral(m_entry, glyph->x, glyph->y, glyph->width, glyph->height, gx, gy, xscale, yscale,
                                  radians, topLeft, topRight, bottomRight, bottomLeft, alpha);
        else
            Texture_DrawGeneral(m_textureId, glyph->x, glyph->y, glyph->width, glyph->height, gx, gy, xscale, yscale,
                                radians, topLeft, topRight, bottomRight, bottomLeft, alpha);
        advance += step;
        penX += float(glyph->shift) * xscale * turn.c;
        penY -= float(glyph->shift) * xscale * turn.s;
    }
}
