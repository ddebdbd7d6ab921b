#pragma once
// Text drawing: the text state (font, horizontal and vertical alignment),
// cutting a text into lines (line breaks, '#' in older games, wrapping to a
// width), placing the lines, and the measures behind `string_width` and
// `string_height`. The glyphs themselves are drawn and measured by the
// font (CFontKW), which gets whole lines as code-point texts.
//
// Separations below 0 stand for the height of "M" in the font; widths
// below 0 mean no wrapping. A font that does not exist falls back on the
// default font, made on first use. Main thread only.

#include <cstddef>
#include <cstdint>
#include <vector>

class CFontKW;

// The code points of one text (0 after the last) and where each line
// starts in them; every line ends at a 0 written over the character where
// it was cut.
struct TextLineList {
    std::vector<uint32_t> codePoints;
    std::vector<uint32_t> starts;

    int32_t Count() const { return int32_t(starts.size()); }
    const uint32_t* Line(int32_t i) const { return codePoints.data() + starts[size_t(i)]; }
};

// The font becomes current when it exists; otherwise the current font is
// -1 (the default font, made now if needed).
void Text_SetFont(int32_t font);
int32_t Text_GetFont();
// 1 centre, 2 right, anything else left (0).
void Text_SetHAlign(int32_t align);
// 1 middle, 2 bottom, anything else top (0).
void Text_SetVAlign(int32_t align);
int32_t Text_GetHAlign();
int32_t Text_GetVAlign();

// The same, as compiled game code calls them.
void Draw_SetFont(int32_t font);
void Draw_SetHAlign(int32_t align);
void Draw_SetVAlign(int32_t align);

// In the draw colour and draw alpha.
void Text_Draw(float x, float y, const char* text, int32_t separation, int32_t width);
// Corner colours 0xBBGGRR: top-left, top-right, bottom-right, bottom-left.
void Text_DrawColour(float x, float y, const char* text, int32_t separation, int32_t width, uint32_t colour1,
                     uint32_t colour2, uint32_t colour3, uint32_t colour4, float alpha);
// Angles in degrees, counter-clockwise on the screen.
void Text_DrawTransformed(float x, float y, const char* text, int32_t separation, int32_t width, float xscale,
                          float yscale, float angle);
void Text_DrawTransformedColour(float x, float y, const char* text, int32_t separation, int32_t width, float xscale,
                                float yscale, float angle, uint32_t colour1, uint32_t colour2, uint32_t colour3,
                                uint32_t colour4, float alpha);

// The widest line; 0 for a text without lines.
int32_t Text_GetWidth(const char* text, int32_t separation, int32_t width);
// The height of "M" plus the separation for every further line; 0 for a
// text without lines.
int32_t Text_GetHeight(const char* text, int32_t separation, int32_t width);

// Cuts the text into lines, measuring with `font` when wrapping to
// `width` (>= 0). In games of the older object model '#' is a line break
// and "\#" a '#'.
void Text_SplitLines(CFontKW* font, const char* text, int32_t width, TextLineList* lines);

// The font text falls back on: the "builtin" font in games of the newer
// object model, the "debug" font (the debug overlay's glyphs) otherwise.
// Made on the first call.
CFontKW* Text_CreateDefaultFont();
// Game end: font -1, both alignments 0, the draw colour black and opaque.
void Text_ResetState();
// Shut-down: the default font and its texture go, then the state resets.
void Text_Free();
