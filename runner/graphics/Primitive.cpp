/*
 * Turns shape calls into vertices written straight into the shared vertex batch: each shape
 * reserves its vertices and then fills them in place, in either a 16-byte plain or a 24-byte
 * textured layout, at the current draw depth. Colours come either from the current draw colour or
 * from the caller's colours passed through `Colour_WithDrawAlpha`. Coordinates are shifted by the
 * primitive offsets, though some shapes shift only some edges. When a reservation returns null the
 * shape, or that part of it, is skipped. Clearing flushes the batch before it clears, so that
 * shapes already queued land under the clear's result in call order.
 */
#include "runner/graphics/Primitive.h"

#include "runner/graphics/Batcher.h"
#include "runner/graphics/Colour.h"
#include "runner/graphics/Device.h"
#include "runner/graphics/DrawDepth.h"
#include "runner/graphics/DrawState.h"
#include "runner/graphics/TextureQuads.h"
#include "runner/graphics/TextureTable.h"

#include <algorithm>
#include <cmath>
#include <utility>

// The reservation passes `sizeof(Vertex)` as the stride, so these sizes must stay equal to the
// layouts the batch draws; changing either struct stops the build here rather than garbling draws.
static_assert(sizeof(PlainVertex) == 16, "the batch's 16-byte layout");
static_assert(sizeof(TexturedVertex) == 24, "the batch's 24-byte layout");

namespace {

// Short names for the offsets added to shape coordinates; not every shape applies them to every
// edge (see the filled `Draw_Rectangle`).
constexpr float kOffsetX = Draw_PrimitiveOffsetX;
constexpr float kOffsetY = Draw_PrimitiveOffsetY;

// Every shape reserves its vertices on the white texture, so that shapes
// and untinted sprites of the same layout can share one draw.
template <typename Vertex>
Vertex* ReserveShape(int primitive, uint32_t count)
{
    GraphicsTexture* white = Texture_GetObject(Graphics_GetWhiteTexture());
    // The count is in vertices and the stride in bytes; every caller checks for null and then
    // draws nothing, or only the parts it could reserve.
    return static_cast<Vertex*>(VertexBatchReserve(primitive, white, int32_t(sizeof(Vertex)), count));
}

PlainVertex PlainAt(float x, float y, float z, uint32_t colour) { return PlainVertex{x, y, z, colour}; }

// Texture coordinates stay at 0,0, so textured shapes sample a single texel of the white texture
// and show only the vertex colour.
TexturedVertex TexturedAt(float x, float y, float z, uint32_t colour) { return TexturedVertex{0.0f, 0.0f, colour, x, y, z}; }

// A far edge on a whole number moves just past it, so that the pixel row
// or column it names is covered.
float PastWholeEdge(float edge) { return std::floor(edge) == edge ? edge + 0.01f : edge; }

// Reorders each pair independently so (x1,y1) is the top-left and (x2,y2) the bottom-right:
// (10,5)-(2,8) becomes (2,5)-(10,8).
void SortCorners(float& x1, float& y1, float& x2, float& y2)
{
    if (x2 < x1)
        std::swap(x1, x2);
    if (y2 < y1)
        std::swap(y1, y2);
}

// The quad of a wide line: `colours` at the (start, end, end, start) corners.
void WideLine(float x1, float y1, float x2, float y2, float width, const uint32_t colours[4])
{
    const float dx = x2 - x1;
    const float dy = y2 - y1;
    const float length = float(std::sqrt(double(dx) * dx + double(dy) * dy));
    // A zero-length line has no direction to widen across, and the divisions below would be by
    // zero, so nothing is drawn.
    if (length == 0.0f)
        return;
    const float half = width * 0.5f;
    // (-px, +py) is the half-width step along the line's normal: from (0,0) to (10,0) with width
    // 4, px = 0 and py = 2, giving corners (0,2), (10,2), (10,-2), (0,-2). The four corners form a
    // two-triangle fan.
    const float px = dy * half / length;
    const float py = dx * half / length;
    PlainVertex* v = ReserveShape<PlainVertex>(Primitive_TriangleFan, 4);
    if (v == nullptr)
        return;
    const float z = Graphics_GetDrawDepth();
    v[0] = PlainAt(x1 + kOffsetX - px, y1 + kOffsetY + py, z, colours[0]);
    v[1] = PlainAt(x2 + kOffsetX - px, y2 + kOffsetY + py, z, colours[1]);
    v[2] = PlainAt(x2 + kOffsetX + px, y2 + kOffsetY - py, z, colours[2]);
    v[3] = PlainAt(x1 + kOffsetX + px, y1 + kOffsetY - py, z, colours[3]);
}

void TwoPointLine(float x1, float y1, float x2, float y2, uint32_t colour1, uint32_t colour2)
{
    // One segment per call; the batch interpolates the two colours along it.
    PlainVertex* v = ReserveShape<PlainVertex>(Primitive_LineList, 2);
    if (v == nullptr)
        return;
    const float z = Graphics_GetDrawDepth();
    v[0] = PlainAt(x1 + kOffsetX, y1 + kOffsetY, z, colour1);
    v[1] = PlainAt(x2 + kOffsetX, y2 + kOffsetY, z, colour2);
}

void TriangleShape(float x1, float y1, float x2, float y2, float x3, float y3, uint32_t colour1, uint32_t colour2,
              uint32_t colour3, bool outline)
{
    // An outline is a closed strip of four vertices, the last repeating the first; a fill is one
    // triangle of three.
    TexturedVertex* v = ReserveShape<TexturedVertex>(outline ? Primitive_LineStrip : Primitive_TriangleList,
                                                outline ? 4 : 3);
    if (v == nullptr)
        return;
    const float z = Graphics_GetDrawDepth();
    v[0] = TexturedAt(x1 + kOffsetX, y1 + kOffsetY, z, colour1);
    v[1] = TexturedAt(x2 + kOffsetX, y2 + kOffsetY, z, colour2);
    v[2] = TexturedAt(x3 + kOffsetX, y3 + kOffsetY, z, colour3);
    if (outline)
        v[3] = v[0];
}

}  // namespace


void Draw_Point(float x, float y)
{
    // Uses the draw colour as it is, while `Draw_PointColour` applies the draw alpha to its given
    // colour.
    if (PlainVertex* v = ReserveShape<PlainVertex>(Primitive_PointList, 1))
        v[0] = PlainAt(x + kOffsetX, y + kOffsetY, Graphics_GetDrawDepth(), Draw_GetColour());
}

void Draw_PointColour(float x, float y, uint32_t colour)
{
    if (PlainVertex* v = ReserveShape<PlainVertex>(Primitive_PointList, 1))
        v[0] = PlainAt(x + kOffsetX, y + kOffsetY, Graphics_GetDrawDepth(), Colour_WithDrawAlpha(colour));
}

void Draw_Line(float x1, float y1, float x2, float y2)
{
    TwoPointLine(x1, y1, x2, y2, Draw_GetColour(), Draw_GetColour());
}

void Draw_LineColour(float x1, float y1, float x2, float y2, uint32_t colour1, uint32_t colour2)
{
    TwoPointLine(x1, y1, x2, y2, Colour_WithDrawAlpha(colour1), Colour_WithDrawAlpha(colour2));
}

void Draw_LineWidth(float x1, float y1, float x2, float y2, float width)
{
    const uint32_t c = Draw_GetColour();
    const uint32_t colours[4] = {c, c, c, c};
    WideLine(x1, y1, x2, y2, width, colours);
}

void Draw_LineWidthColour(float x1, float y1, float x2, float y2, float width, uint32_t colour1, uint32_t colour2)
{
    const uint32_t a = Colour_WithDrawAlpha(colour1);
    const uint32_t b = Colour_WithDrawAlpha(colour2);
    // Matches WideLine's (start, end, end, start) corner order, so colour1 fades into colour2
    // along the line's length.
    const uint32_t colours[4] = {a, b, b, a};
    WideLine(x1, y1, x2, y2, width, colours);
}

void Draw_Arrow(float x1, float y1, float x2, float y2, float headSize)
{
    const float dx = x2 - x1;
    const float dy = y2 - y1;
    const float length = float(std::sqrt(double(dx) * dx + double(dy) * dy));
    if (length == 0.0f)
        return;
    // The head is never longer than the line itself. (ux,uy) points from the tip back along the
    // line with length m.
    const float m = std::min(length, headSize);
    const float ux = dx * m / length;
    const float uy = dy * m / length;
    const uint32_t c = Draw_GetColour();
    // The shaft is queued before the head is reserved, so if that reservation fails the arrow is
    // drawn without a head.
    TwoPointLine(x1, y1, x2, y2, c, c);
    TexturedVertex* v = ReserveShape<TexturedVertex>(Primitive_TriangleList, 3);
    if (v == nullptr)
        return;
    const float z = Graphics_GetDrawDepth();
    // The base corners are tip − u ± u/3 rotated a quarter turn. From (0,0) to (10,0) with
    // headSize 3 this gives (7,1), (10,0), (7,-1): a head 3 long and 2 wide.
    v[0] = TexturedAt(x2 - ux - uy / 3.0f + kOffsetX, y2 - uy + ux / 3.0f + kOffsetY, z, c);
    v[1] = TexturedAt(x2 + kOffsetX, y2 + kOffsetY, z, c);
    v[2] = TexturedAt(x2 - ux + uy / 3.0f + kOffsetX, y2 - uy - ux / 3.0f + kOffsetY, z, c);
}

void Draw_Rectangle(float x1, float y1, float x2, float y2, bool outline)
{
    SortCorners(x1, y1, x2, y2);
    const float z = Graphics_GetDrawDepth();
    const uint32_t c = Draw_GetColour();
    if (outline) {
        // The outline is a closed five-vertex strip, with all four corners offset.
        const TexturedVertex corners[4] = {TexturedAt(x1 + kOffsetX, y1 + kOffsetY, z, c), TexturedAt(x2 + kOffsetX, y1 + kOffsetY, z, c),
                                           TexturedAt(x2 + kOffsetX, y2 + kOffsetY, z, c), TexturedAt(x1 + kOffsetX, y2 + kOffsetY, z, c)};
        if (TexturedVertex* v = ReserveShape<TexturedVertex>(Primitive_LineStrip, 5)) {
            std::copy(corners, corners + 4, v);
            v[4] = corners[0];
        }
        // A line strip may leave corner pixels out; the points fill them.
        if (TexturedVertex* v = ReserveShape<TexturedVertex>(Primitive_PointList, 4))
            std::copy(corners, corners + 4, v);
        return;
    }
    TexturedVertex* v = ReserveShape<TexturedVertex>(Primitive_TriangleList, 6);
    if (v == nullptr)
        return;
    // A filled rectangle is two triangles; only the far edges take the offsets, while x1 and y1
    // are used as given.
    v[0] = TexturedAt(x1, y1, z, c);
    v[1] = TexturedAt(x2 + kOffsetX, y1, z, c);
    v[2] = TexturedAt(x2 + kOffsetX, y2 + kOffsetY, z, c);
    v[3] = v[2];
    v[4] = TexturedAt(x1, y2 + kOffsetY, z, c);
    v[5] = v[0];
}

void Draw_RectangleColour(float x1, float y1, float x2, float y2, uint32_t colour1, uint32_t colour2,
                          uint32_t colour3, uint32_t colour4, bool outline)
{
    // The offsets go on the second corner before sorting, then the far edges are pushed past whole
    // numbers, so 10.0 becomes 10.01.
    x2 += kOffsetX;
    y2 += kOffsetY;
    SortCorners(x1, y1, x2, y2);
    x2 = PastWholeEdge(x2);
    y2 = PastWholeEdge(y2);
    TexturedVertex* v = ReserveShape<TexturedVertex>(outline ? Primitive_LineStrip : Primitive_TriangleFan, 5);
    if (v == nullptr)
        return;
    const float z = Graphics_GetDrawDepth();
    // The corners run top-left, top-right, bottom-right, bottom-left (colour1 to colour4). The
    // fifth vertex closes the outline strip; in the fan it only adds a degenerate triangle.
    v[0] = TexturedAt(x1, y1, z, Colour_WithDrawAlpha(colour1));
    v[1] = TexturedAt(x2, y1, z, Colour_WithDrawAlpha(colour2));
    v[2] = TexturedAt(x2, y2, z, Colour_WithDrawAlpha(colour3));
    v[3] = TexturedAt(x1, y2, z, Colour_WithDrawAlpha(colour4));
    v[4] = v[0];
}

void Draw_RoundRect(float x1, float y1, float x2, float y2, float xradius, float yradius, bool outline)
{
    SortCorners(x1, y1, x2, y2);
    // Edges are sorted and pushed past whole numbers here; `Draw_RoundRectTwoColour` then adds the
    // offsets to all four edges.
    Draw_RoundRectTwoColour(x1, y1, PastWholeEdge(x2), PastWholeEdge(y2), xradius, yradius, Draw_GetColour(),
                            Draw_GetColour(), outline);
}

void Draw_RoundRectColour(float x1, float y1, float x2, float y2, float xradius, float yradius, uint32_t colour1,
                          uint32_t colour2, bool outline)
{
    SortCorners(x1, y1, x2, y2);
    Draw_RoundRectTwoColour(x1, y1, PastWholeEdge(x2), PastWholeEdge(y2), xradius, yradius,
                            Colour_WithDrawAlpha(colour1), Colour_WithDrawAlpha(colour2), outline);
}

void Draw_RoundRectTwoColour(float x1, float y1, float x2, float y2, float cornerWidth, float cornerHeight,
                             uint32_t centre, uint32_t edge, bool outline)
{
    x1 += kOffsetX;
    x2 += kOffsetX;
    y1 += kOffsetY;
    y2 += kOffsetY;
    const float w = std::fabs(x2 - x1);
    const float h = std::fabs(y2 - y1);
    // The corner size is clamped to the rectangle. hw and hh place each corner arc's centre: a
    // 100×50 rectangle with 20×20 corners gives hw = 40 and hh = 15, with arcs of radius 10.
    const float rw = std::min(w, cornerWidth);
    const float rh = std::min(h, cornerHeight);
    const float cx = (x1 + x2) / 2.0f;
    const float cy = (y1 + y2) / 2.0f;
    const float hw = w / 2.0f - rw / 2.0f;
    const float hh = h / 2.0f - rh / 2.0f;
    const int32_t p = Draw_GetCirclePrecision();
    const float* cosines = Draw_CircleCos();
    const float* sines = Draw_CircleSin();

    // For any p, the four inclusive arcs hold p + 4 points in total, because their index ranges
    // telescope from 0 to p with each shared end counted twice. The centre and the closing point
    // make p + 6. Entries 0 through p of the tables are read.
    TexturedVertex* v = ReserveShape<TexturedVertex>(outline ? Primitive_LineStrip : Primitive_TriangleFan,
                                                uint32_t(p) + 6);
    if (v == nullptr)
        return;
    const float z = Graphics_GetDrawDepth();
    TexturedVertex* out = v;
    *out++ = TexturedAt(cx, cy, z, centre);
    // The corners in angle order: right-bottom, left-bottom, left-top,
    // right-top (y grows downwards); each arc includes both its ends.
    const float sideX[4] = {hw, -hw, -hw, hw};
    const float sideY[4] = {hh, hh, -hh, -hh};
    for (int corner = 0; corner < 4; ++corner) {
        for (int32_t i = corner * p / 4; i <= (corner + 1) * p / 4; ++i)
            *out++ = TexturedAt(cosines[i] * rw / 2.0f + cx + sideX[corner], sines[i] * rh / 2.0f + cy + sideY[corner],
                              z, edge);
    }
    *out = v[1];
    // An outline strip must not pass through the centre, so the centre vertex becomes the first
    // arc point. The strip then starts and ends there, with one zero-length segment at the start.
    if (outline)
        v[0] = v[1];
}

void Draw_EllipseTwoColour(float x1, float y1, float x2, float y2, uint32_t centre, uint32_t edge, bool outline)
{
    x1 += kOffsetX;
    x2 += kOffsetX;
    y1 += kOffsetY;
    y2 += kOffsetY;
    const float cx = (x1 + x2) / 2.0f;
    const float cy = (y1 + y2) / 2.0f;
    const float rx = std::fabs(x1 - x2) / 2.0f;
    const float ry = std::fabs(y1 - y2) / 2.0f;
    const int32_t p = Draw_GetCirclePrecision();
    const float* cosines = Draw_CircleCos();
    const float* sines = Draw_CircleSin();
    const float z = Graphics_GetDrawDepth();
    if (outline) {
        // Outline: p + 1 points, reading table entries 0 through p.
        PlainVertex* v = ReserveShape<PlainVertex>(Primitive_LineStrip, uint32_t(p) + 1);
        if (v == nullptr)
            return;
        for (int32_t i = 0; i <= p; ++i)
            v[i] = PlainAt(cosines[i] * rx + cx, sines[i] * ry + cy, z, edge);
        return;
    }
    // Filled: p separate triangles (centre, point i, point i+1) in a triangle list, 3p plain
    // vertices rather than a fan.
    PlainVertex* v = ReserveShape<PlainVertex>(Primitive_TriangleList, uint32_t(p) * 3);
    if (v == nullptr)
        return;
    for (int32_t i = 0; i < p; ++i) {
        *v++ = PlainAt(cx, cy, z, centre);
        *v++ = PlainAt(cosines[i] * rx + cx, sines[i] * ry + cy, z, edge);
        *v++ = PlainAt(cosines[i + 1] * rx + cx, sines[i + 1] * ry + cy, z, edge);
    }
}

void Draw_Ellipse(float x1, float y1, float x2, float y2, bool outline)
{
    Draw_EllipseTwoColour(x1, y1, x2, y2, Draw_GetColour(), Draw_GetColour(), outline);
}

void Draw_EllipseColour(float x1, float y1, float x2, float y2, uint32_t colour1, uint32_t colour2, bool outline)
{
    Draw_EllipseTwoColour(x1, y1, x2, y2, Colour_WithDrawAlpha(colour1), Colour_WithDrawAlpha(colour2), outline);
}

void Draw_Circle(float x, float y, float radius, bool outline)
{
    Draw_EllipseTwoColour(x - radius, y - radius, x + radius, y + radius, Draw_GetColour(), Draw_GetColour(),
                          outline);
}

void Draw_CircleColour(float x, float y, float radius, uint32_t colour1, uint32_t colour2, bool outline)
{
    Draw_EllipseTwoColour(x - radius, y - radius, x + radius, y + radius, Colour_WithDrawAlpha(colour1),
                          Colour_WithDrawAlpha(colour2), outline);
}

void Draw_Triangle(float x1, float y1, float x2, float y2, float x3, float y3, bool outline)
{
    const uint32_t c = Draw_GetColour();
    TriangleShape(x1, y1, x2, y2, x3, y3, c, c, c, outline);
}

void Draw_TriangleColour(float x1, float y1, float x2, float y2, float x3, float y3, uint32_t colour1,
                         uint32_t colour2, uint32_t colour3, bool outline)
{
    TriangleShape(x1, y1, x2, y2, x3, y3, Colour_WithDrawAlpha(colour1), Colour_WithDrawAlpha(colour2),
             Colour_WithDrawAlpha(colour3), outline);
}

void Draw_Button(float x1, float y1, float x2, float y2, bool up)
{
    const uint32_t light = up ? 0xFFFFFFu : 0x808080u;
    const uint32_t dark = up ? 0x808080u : 0xFFFFFFu;
    // The diagonal from (x2,y1) to (x1,y2) splits the box: the upper-left triangle is light and
    // the lower-right one dark, swapped when not up. The inset rectangle in the draw colour then
    // covers the middle, leaving a 2-unit bevel.
    Draw_TriangleColour(x1, y1, x2, y1, x1, y2, light, light, light, false);
    Draw_TriangleColour(x1, y2, x2, y1, x2, y2, dark, dark, dark, false);
    Draw_Rectangle(x1 + 2.0f, y1 + 2.0f, x2 - 2.0f, y2 - 2.0f, false);
}

void Draw_Healthbar(float x1, float y1, float x2, float y2, float amount, uint32_t backColour, uint32_t minColour,
                    uint32_t midColour, uint32_t maxColour, int32_t direction, bool showBack, bool showBorder)
{
    if (showBack) {
        Draw_RectangleColour(x1, y1, x2, y2, backColour, backColour, backColour, backColour, false);
        if (showBorder)
            Draw_RectangleColour(x1, y1, x2, y2, 0, 0, 0, 0, true);
    }
    // NaN counts as nothing to show.
    amount = amount > 0.0f ? std::min(amount, 100.0f) : 0.0f;
    if (amount == 0.0f)
        return;
    const float f = amount / 100.0f;
    // Shrinks the bar toward its anchor: 1 keeps the right edge, 2 the top, 3 the bottom, and any
    // other value the left.
    switch (direction) {
    case 1: x1 = x2 - f * (x2 - x1); break;
    case 2: y2 = y1 + f * (y2 - y1); break;
    case 3: y1 = y2 - f * (y2 - y1); break;
    default: x2 = x1 + f * (x2 - x1); break;
    }
    // The colour blends min→mid over 0..50 and mid→max over 50..100: 25 is min and mid at 0.5, and
    // 75 is mid and max at 0.5.
    const uint32_t colour = amount > 50.0f ? Colour_Merge(midColour, maxColour, (amount - 50.0f) / 50.0f)
                                           : Colour_Merge(minColour, midColour, amount / 50.0f);
    Draw_RectangleColour(x1, y1, x2, y2, colour, colour, colour, colour, false);
    if (showBorder)
        Draw_RectangleColour(x1, y1, x2, y2, 0, 0, 0, 0, true);
}

void Draw_Clear(uint32_t word)
{
    // Without the flush, shapes queued before the clear would be drawn after it and survive it.
    // Depth is reset to 1.0 and stencil to 0.
    VertexBatchFlush();
    Graphics_Clear(word, 1.0f, 0, Clear_Colour | Clear_Depth | Clear_Stencil);
}

void Draw_ClearAlpha(uint32_t colour, float alpha)
{
    // Alpha becomes a byte in bits 24–31 of the clear word.
    Draw_Clear(colour | (uint32_t(Colour_FloatToByte(alpha)) << 24));
}
