/*
 * Draws and measures text in the current font with the current alignments. Text is decoded into a
 * zero-ended list of code points and cut into lines in place: a negative width splits only at line
 * breaks, any other width also wraps at spaces, and each line is a start index into the list that
 * runs up to a zero. Drawing lifts the block for the vertical alignment, steps lines by a
 * separation and shifts each line for the horizontal alignment; transformed drawing steps along
 * the rotated axes. A missing font falls back to a default font made once on demand.
 */
#include "runner/data/Text.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <string>

#include "runner/core/NoDestructor.h"
#include "runner/core/SupportVarious.h"
#include "runner/data/BuiltinFont.h"
#include "runner/data/Font.h"
#include "runner/data/FontTable.h"
#include "runner/core/GameInfo.h"
#include "runner/core/Utf8.h"
#include "runner/graphics/DrawState.h"
#include "runner/graphics/EmbeddedImage.h"
#include "runner/graphics/EmbeddedImageData.h"
#include "runner/graphics/OverlayText.h"
#include "runner/graphics/TextureTable.h"

namespace text_draw {
namespace {

constexpr uint32_t kLineFeed = 10;
constexpr uint32_t kCarriageReturn = 13;
constexpr uint32_t kSpace = 32;
// The "debug" font's characters.
constexpr int32_t kDebugFirst = 32;
constexpr int32_t kDebugLast = 136;

// font is -1 while the default font is in use; halign and valign only ever hold 0, 1 or 2, kept so
// by the setters and the reset.
struct TextState {
    int32_t font = -1;
    int32_t halign = 0;
    int32_t valign = 0;
    std::unique_ptr<CFontKW> defaultFont;
};
// Freed by Text_Free in the shut-down, never at exit: the default font frees
// its texture into the texture table.
NoDestructor<TextState> g_textStorage;
TextState& g_text = *g_textStorage;

// An index that names no font falls back to the default font, which is created on first use.
CFontKW* CurrentFont()
{
    CFontKW* font = Font_Get(g_text.font);
    return font != nullptr ? font : Text_CreateDefaultFont();
}

// Hash newlines are expanded by Support_ExpandHashNewlines on a copy, so the caller's text is left
// as it was. Decoding stops at the first zero code point, and a single 0 always ends the list, so
// empty text gives {0}.
std::vector<uint32_t> Decode(const char* text)
{
    std::string copy(text);
    Support_ExpandHashNewlines(copy.data());
    std::vector<uint32_t> out;
    out.reserve(copy.size() + 1);
    for (const char* p = copy.c_str(); *p != '\0';) {
        const uint32_t c = UTF8_ReadChar(&p);
        if (c == 0)
            break;
        out.push_back(c);
    }
    out.push_back(0);
    return out;
}

// Line breaks only: CR, LF, and the pairs CR LF and LF CR, each one break.
void SplitAtBreaks(TextLineList* lines)
{
    // Example: "a\r\nb" gives starts 0 and 3: the CR after "a" becomes 0, the LF after it is
    // skipped as the rest of the pair, and "b" runs to the end. Two LFs in a row give an empty
    // line between them, and a break at the very end adds no empty last line.
    std::vector<uint32_t>& cp = lines->codePoints;
    uint32_t previousBreak = 0;
    for (size_t pos = 0; cp[pos] != 0;) {
        const size_t start = pos;
        if ((cp[start] == kLineFeed && previousBreak == kCarriageReturn) ||
            (cp[start] == kCarriageReturn && previousBreak == kLineFeed)) {
            previousBreak = 0;
            ++pos;
            continue;
        }
        size_t end = start;
        while (cp[end] != 0 && cp[end] != kLineFeed && cp[end] != kCarriageReturn)
            ++end;
        // The break character is recorded before it is overwritten with 0, so the next pass can
        // tell whether it starts a pair.
        previousBreak = cp[end];
        lines->starts.push_back(uint32_t(start));
        if (cp[end] == 0)
            break;
        cp[end] = 0;
        pos = end + 1;
    }
}

// The line starting at `start` ends at a space before the break, or, for a
// word too long for the width, at the first space after it, a line feed or
// the end (a line feed inside the word still breaks the line).
size_t WordBreak(const std::vector<uint32_t>& cp, size_t start, size_t split)
{
    // The search stops above start, so a space at the line's first position is never chosen and a
    // line never breaks before its first character. Example: in "ab cd" with split at 4, it goes
    // back to the space at 2.
    for (size_t back = split; back > start + 1;) {
        --back;
        if (cp[back] == kSpace)
            return back;
    }
    while (cp[split] != 0 && cp[split] != kSpace && cp[split] != kLineFeed)
        ++split;
    return split;
}

// Characters are measured with GetCharShift until the sum reaches the width, the last one is given
// back when the sum passes it, and the line then breaks at a space, a line feed or the end.
// Trailing spaces are trimmed by writing the line's 0 after the last non-space.
void SplitToWidth(CFontKW* font, int32_t width, TextLineList* lines)
{
    std::vector<uint32_t>& cp = lines->codePoints;
    for (size_t pos = 0; cp[pos] != 0;) {
        const size_t start = pos;
        size_t split = start;
        // Leading spaces are skipped only for measuring; they stay part of the line, which still
        // starts at start.
        while (cp[split] == kSpace)
            ++split;
        int64_t sum = 0;
        // Example: width 10 and characters 4 wide give sums 4, 8, 12; 12 > 10 gives back the
        // third, leaving two on the line. A sum exactly equal to the width keeps its last
        // character.
        while (cp[split] != 0 && cp[split] != kLineFeed && sum < width)
            sum += font->GetCharShift(cp[split++]);
        if (sum > width)
            --split;
        // Only a line feed ends a line early in this mode; a carriage return is measured like any
        // other character.
        if (cp[split] == kLineFeed) {
            lines->starts.push_back(uint32_t(start));
            cp[split] = 0;
            pos = split + 1;
            continue;
        }
        // Not even one character fits: neither this line nor the rest is drawn.
        if (split == start)
            return;
        // A split that lands on a non-space character lies inside a word, so WordBreak moves it to
        // a space.
        if (cp[split] != 0 && cp[split] != kSpace)
            split = WordBreak(cp, start, split);
        size_t end = split;
        while (end > start && cp[end - 1] == kSpace)
            --end;
        // A line of nothing but spaces gets no entry and is dropped.
        if (end > start)
            lines->starts.push_back(uint32_t(start));
        // Tested before the zeros are written, since cp[split] may itself be the terminator of the
        // whole text.
        const bool last = cp[split] == 0;
        cp[end] = 0;
        cp[split] = 0;
        if (last)
            return;
        pos = split + 1;
    }
}

// A negative separation uses the height of "M" in the font as the line step.
int32_t Separation(CFontKW* font, int32_t separation)
{
    static const uint32_t kM[] = {'M', 0};
    return separation < 0 ? font->GetTextHeight(kM) : separation;
}

// Centring halves the width with integer division first: a 7-pixel line at x 100 starts at 97.
float AlignedX(float x, int32_t lineWidth)
{
    switch (g_text.halign) {
    case 1: return x - float(lineWidth / 2);
    case 2: return x - float(lineWidth);
    default: return x;
    }
}

// The lines of a text placed with the alignments; `draw` gets each
// non-empty line with its top-left corner.
// The font to draw in and the text cut into its lines; null when there
// is no text or no font.
CFontKW* SplitForDrawing(const char* text, int32_t width, TextLineList* lines)
{
    CFontKW* font = text != nullptr ? CurrentFont() : nullptr;
    if (font != nullptr)
        Text_SplitLines(font, text, width, lines);
    return font;
}

template <typename DrawLine>
void PlaceLines(float x, float y, const char* text, int32_t separation, int32_t width, DrawLine draw)
{
    TextLineList lines;
    CFontKW* font = SplitForDrawing(text, width, &lines);
    if (font == nullptr)
        return;
    // A script's separation times the line count may pass 32 bits.
    const int64_t s = Separation(font, separation);
    const int64_t n = lines.Count();
    if (g_text.valign == 1)
        y -= float((n * s) / 2);
    else if (g_text.valign == 2)
        y -= float(n * s);
    for (int32_t i = 0; i < lines.Count(); ++i) {
        const uint32_t* line = lines.Line(i);
        if (*line != 0)
            draw(font, AlignedX(x, font->GetTextWidth(line)), y + float(i * s), line);
    }
}

// Lines step along the rotated down axis, (sin, cos) times yscale times the separation; vertical
// alignment backs the start up by all or half the line count in those steps, and horizontal
// alignment moves each line back along the rotated line by its scaled width. The font's own scale
// is multiplied into the scales passed to draw.
template <typename DrawLine>
void PlaceTurnedLines(float x, float y, const char* text, int32_t separation, int32_t width, float xscale,
                      float yscale, float angle, DrawLine draw)
{
    TextLineList lines;
    CFontKW* font = SplitForDrawing(text, width, &lines);
    if (font == nullptr)
        return;
    // The angle arrives in degrees and is turned into radians for cos and sin.
    const float a = angle * 3.1415927f / 180.0f;
    const float c = std::cos(a), sn = std::sin(a);
    const float s = float(Separation(font, separation));
    const float stepX = sn * yscale * s, stepY = c * yscale * s;
    const int32_t n = lines.Count();
    const float back = g_text.valign == 1 ? float(n) * 0.5f : g_text.valign == 2 ? float(n) : 0.0f;
    x -= back * stepX;
    y -= back * stepY;
    const float fx = xscale * font->GetXScale(), fy = yscale * font->GetYScale();
    for (int32_t i = 0; i < n; ++i) {
        const uint32_t* line = lines.Line(i);
        if (*line != 0) {
            const float lineWidth = float(font->GetTextWidth(line));
            const float h = g_text.halign == 1 ? -xscale * lineWidth * 0.5f
                            : g_text.halign == 2 ? -xscale * lineWidth
                                                 : 0.0f;
            draw(font, x + h * c, y - h * sn, fx, fy, line);
        }
        x += stepX;
        y += stepY;
    }
}

// Builds one 4-byte cell (u, v, advance, height) per character 32 to 136, 105 cells or 420 bytes,
// from DebugFont_GlyphOf, and hands the table with the debug texture to InitFromGlyphTable.
void MakeDebugFont(CFontKW* font)
{
    const int32_t texture = Text_DebugFontTexture();
    uint8_t table[4 * (kDebugLast - kDebugFirst + 1)];
    for (int32_t c = kDebugFirst; c <= kDebugLast; ++c) {
        const DebugFontGlyph glyph = DebugFont_GlyphOf(uint8_t(c));
        uint8_t* cell = table + 4 * (c - kDebugFirst);
        cell[0] = glyph.u;
        cell[1] = glyph.v;
        cell[2] = glyph.advance;
        cell[3] = glyph.height;
    }
    font->InitFromGlyphTable(table, kDebugFirst, kDebugLast, texture);
}

}  // namespace
}  // namespace text_draw

using namespace text_draw;

// An index that names no font selects the default font, stored as -1, and makes sure that font
// exists.
void Text_SetFont(int32_t font)
{
    if (Font_Exists(font)) {
        g_text.font = font;
        return;
    }
    Text_CreateDefaultFont();
    g_text.font = -1;
}

int32_t Text_GetFont() { return g_text.font; }

// Any alignment other than 1 or 2 is stored as 0.
void Text_SetHAlign(int32_t align) { g_text.halign = align == 1 || align == 2 ? align : 0; }
void Text_SetVAlign(int32_t align) { g_text.valign = align == 1 || align == 2 ? align : 0; }
int32_t Text_GetHAlign() { return g_text.halign; }
int32_t Text_GetVAlign() { return g_text.valign; }

void Draw_SetFont(int32_t font) { Text_SetFont(font); }
void Draw_SetHAlign(int32_t align) { Text_SetHAlign(align); }
void Draw_SetVAlign(int32_t align) { Text_SetVAlign(align); }

// Null text splits as empty text and gives no lines. A null font cannot measure, so it only splits
// at breaks, whatever the width.
void Text_SplitLines(CFontKW* font, const char* text, int32_t width, TextLineList* lines)
{
    lines->codePoints = Decode(text != nullptr ? text : "");
    lines->starts.clear();
    if (width < 0 || font == nullptr)
        SplitAtBreaks(lines);
    else
        SplitToWidth(font, width, lines);
}

void Text_Draw(float x, float y, const char* text, int32_t separation, int32_t width)
{
    // The colour's top byte is masked off; alpha comes separately from Draw_GetAlpha.
    const uint32_t colour = Draw_GetColour() & 0xFFFFFFu;
    const float alpha = Draw_GetAlpha();
    PlaceLines(x, y, text, separation, width, [&](CFontKW* font, float lx, float ly, const uint32_t* line) {
        font->Draw(lx, ly, line, colour, alpha);
    });
}

void Text_DrawColour(float x, float y, const char* text, int32_t separation, int32_t width, uint32_t colour1,
                     uint32_t colour2, uint32_t colour3, uint32_t colour4, float alpha)
{
    PlaceLines(x, y, text, separation, width, [&](CFontKW* font, float lx, float ly, const uint32_t* line) {
        font->DrawColour(lx, ly, line, colour1, colour2, colour3, colour4, alpha);
    });
}

void Text_DrawTransformed(float x, float y, const char* text, int32_t separation, int32_t width, float xscale,
                          float yscale, float angle)
{
    const uint32_t colour = Draw_GetColour() & 0xFFFFFFu;
    const float alpha = Draw_GetAlpha();
    PlaceTurnedLines(x, y, text, separation, width, xscale, yscale, angle,
                     [&](CFontKW* font, float lx, float ly, float sx, float sy, const uint32_t* line) {
                         font->DrawTransformed(lx, ly, line, sx, sy, angle, colour, alpha);
                     });
}

void Text_DrawTransformedColour(float x, float y, const char* text, int32_t separation, int32_t width, float xscale,
                                float yscale, float angle, uint32_t colour1, uint32_t colour2, uint32_t colour3,
                                uint32_t colour4, float alpha)
{
    PlaceTurnedLines(x, y, text, separation, width, xscale, yscale, angle,
                     [&](CFontKW* font, float lx, float ly, float sx, float sy, const uint32_t* line) {
                         font->DrawTransformedColour(lx, ly, line, sx, sy, angle, colour1, colour2, colour3,
                                                     colour4, alpha);
                     });
}

// The widest of the split lines as measured by GetTextWidth; 0 for null text or when no font can
// be had.
int32_t Text_GetWidth(const char* text, int32_t, int32_t width)
{
    if (text == nullptr)
        return 0;
    CFontKW* font = CurrentFont();
    if (font == nullptr)
        return 0;
    TextLineList lines;
    Text_SplitLines(font, text, width, &lines);
    int32_t widest = 0;
    for (int32_t i = 0; i < lines.Count(); ++i)
        widest = std::max(widest, font->GetTextWidth(lines.Line(i)));
    return widest;
}

// One "M" height for the first line plus one separation for each further line, clamped to 32 bits:
// 3 lines with an "M" 16 high and separation 20 give 16 + 2 * 20 = 56. Text with no lines gives 0.
int32_t Text_GetHeight(const char* text, int32_t separation, int32_t width)
{
    if (text == nullptr)
        return 0;
    CFontKW* font = CurrentFont();
    if (font == nullptr)
        return 0;
    TextLineList lines;
    Text_SplitLines(font, text, width, &lines);
    if (lines.Count() == 0)
        return 0;
    static const uint32_t kM[] = {'M', 0};
    const int64_t height =
        int64_t(font->GetTextHeight(kM)) + int64_t(Separation(font, separation)) * (lines.Count() - 1);
    return int32_t(std::clamp<int64_t>(height, INT32_MIN, INT32_MAX));
}

// Made once and kept until Text_Free: the new object model uses the built-in font record,
// otherwise the debug glyph table.
CFontKW* Text_CreateDefaultFont()
{
    if (g_text.defaultFont == nullptr) {
        g_text.defaultFont = std::make_unique<CFontKW>();
        if (Game_NewObjectModel())
            g_text.defaultFont->InitFromBuiltin(Builtin_FontRecord);
        else
            MakeDebugFont(g_text.defaultFont.get());
    }
    return g_text.defaultFont.get();
}

// Goes back to the default font and to left and top alignment, which add no shift, then calls
// Draw_ResetToBlack.
void Text_ResetState()
{
    g_text.font = -1;
    g_text.halign = 0;
    g_text.valign = 0;
    Draw_ResetToBlack();
}

// After this the default font is gone, and the next call that needs it creates a new one.
void Text_Free()
{
    g_text.defaultFont.reset();
    Text_FreeDebugFontTexture();
    Text_ResetState();
}
