// The shape built-ins read positions as numbers, colours as 32-bit
// integers and outline flags as booleans, and set no result. The `_ext`
// round rectangles are registered with the seven and nine values their
// shapes take, so that none reads past what it was given.
#include "runner/functions/PrimitiveBuiltins.h"

#include "runner/core/Arguments.h"
#include "runner/core/BuiltinTable.h"
#include "runner/graphics/Colour.h"
#include "runner/graphics/CustomPrimitive.h"
#include "runner/graphics/Primitive.h"

namespace primitive_builtins {
namespace {

using Args = RValue*;

// Short readers: `F` gives a float, `C` an unsigned 32-bit colour and `B` a boolean, each from
// argument `i`.
float F(Args args, int i) { return VXGF(args, i); }
uint32_t C(Args args, int i) { return VXGU32(args, i); }
bool B(Args args, int i) { return VXGB(args, i); }
// Flags that count as true above 0 rather than above 0.5.
bool Positive(Args args, int i) { return VXGF(args, i) > 0.0f; }

// The plain round rectangles use this radius on both axes; only the `_ext` forms take radii from
// the script.
constexpr float kRoundRadius = 10.0f;

// Positions come first in every handler, x before y, and a colour follows them as argument 2.
void F_Point(RValue&, CInstance*, CInstance*, int, Args a) { Draw_Point(F(a, 0), F(a, 1)); }
void F_PointColour(RValue&, CInstance*, CInstance*, int, Args a) { Draw_PointColour(F(a, 0), F(a, 1), C(a, 2)); }
void F_Line(RValue&, CInstance*, CInstance*, int, Args a) { Draw_Line(F(a, 0), F(a, 1), F(a, 2), F(a, 3)); }

void F_LineColour(RValue&, CInstance*, CInstance*, int, Args a)
{
    // The two colours sit at indices 4 and 5, after the two end points, so the line is registered
    // with 6.
    Draw_LineColour(F(a, 0), F(a, 1), F(a, 2), F(a, 3), C(a, 4), C(a, 5));
}

void F_LineWidth(RValue&, CInstance*, CInstance*, int, Args a)
{
    // The fifth value is read as a float, as positions are.
    Draw_LineWidth(F(a, 0), F(a, 1), F(a, 2), F(a, 3), F(a, 4));
}

void F_LineWidthColour(RValue&, CInstance*, CInstance*, int, Args a)
{
    Draw_LineWidthColour(F(a, 0), F(a, 1), F(a, 2), F(a, 3), F(a, 4), C(a, 5), C(a, 6));
}

void F_Arrow(RValue&, CInstance*, CInstance*, int, Args a) { Draw_Arrow(F(a, 0), F(a, 1), F(a, 2), F(a, 3), F(a, 4)); }

void F_Rectangle(RValue&, CInstance*, CInstance*, int, Args a)
{
    Draw_Rectangle(F(a, 0), F(a, 1), F(a, 2), F(a, 3), B(a, 4));
}

void F_RectangleColour(RValue&, CInstance*, CInstance*, int, Args a)
{
    // Four colours at 4 to 7, then the outline flag at 8, nine values in all.
    Draw_RectangleColour(F(a, 0), F(a, 1), F(a, 2), F(a, 3), C(a, 4), C(a, 5), C(a, 6), C(a, 7), B(a, 8));
}

void F_RoundRect(RValue&, CInstance*, CInstance*, int, Args a)
{
    // Both radii are fixed at 10, so only the box and the flag at index 4 come from the script.
    Draw_RoundRect(F(a, 0), F(a, 1), F(a, 2), F(a, 3), kRoundRadius, kRoundRadius, B(a, 4));
}

void F_RoundRectColour(RValue&, CInstance*, CInstance*, int, Args a)
{
    Draw_RoundRectColour(F(a, 0), F(a, 1), F(a, 2), F(a, 3), kRoundRadius, kRoundRadius, C(a, 4), C(a, 5), B(a, 6));
}

void F_RoundRectExt(RValue&, CInstance*, CInstance*, int, Args a)
{
    // Radii come from indices 4 and 5; the flag goes through `Positive`, so a value of 0.25 counts
    // as true here but would be false through `B`.
    Draw_RoundRect(F(a, 0), F(a, 1), F(a, 2), F(a, 3), F(a, 4), F(a, 5), Positive(a, 6));
}

void F_RoundRectColourExt(RValue&, CInstance*, CInstance*, int, Args a)
{
    // Unlike the plain `_ext` form, this one reads its flag with `B` at index 8, after colours at
    // 6 and 7.
    Draw_RoundRectColour(F(a, 0), F(a, 1), F(a, 2), F(a, 3), F(a, 4), F(a, 5), C(a, 6), C(a, 7), B(a, 8));
}

void F_Ellipse(RValue&, CInstance*, CInstance*, int, Args a) { Draw_Ellipse(F(a, 0), F(a, 1), F(a, 2), F(a, 3), B(a, 4)); }

void F_EllipseColour(RValue&, CInstance*, CInstance*, int, Args a)
{
    Draw_EllipseColour(F(a, 0), F(a, 1), F(a, 2), F(a, 3), C(a, 4), C(a, 5), B(a, 6));
}

void F_Circle(RValue&, CInstance*, CInstance*, int, Args a) { Draw_Circle(F(a, 0), F(a, 1), F(a, 2), B(a, 3)); }

void F_CircleColour(RValue&, CInstance*, CInstance*, int, Args a)
{
    Draw_CircleColour(F(a, 0), F(a, 1), F(a, 2), C(a, 3), C(a, 4), B(a, 5));
}

void F_Triangle(RValue&, CInstance*, CInstance*, int, Args a)
{
    // The three corners take six floats and the flag at 6 goes through `Positive`, while the
    // coloured triangle below reads its flag at 9 with `B`.
    Draw_Triangle(F(a, 0), F(a, 1), F(a, 2), F(a, 3), F(a, 4), F(a, 5), Positive(a, 6));
}

void F_TriangleColour(RValue&, CInstance*, CInstance*, int, Args a)
{
    Draw_TriangleColour(F(a, 0), F(a, 1), F(a, 2), F(a, 3), F(a, 4), F(a, 5), C(a, 6), C(a, 7), C(a, 8), B(a, 9));
}

void F_Button(RValue&, CInstance*, CInstance*, int, Args a) { Draw_Button(F(a, 0), F(a, 1), F(a, 2), F(a, 3), B(a, 4)); }

void F_Healthbar(RValue&, CInstance*, CInstance*, int, Args a)
{
    // Only two colours are given; the middle colour passed to `Draw_Healthbar` is their even blend
    // from `Colour_Merge` at 0.5, so indices 6 and 7 feed three colour slots.
    const uint32_t minColour = C(a, 6);
    const uint32_t maxColour = C(a, 7);
    // Index 8 is read as an integer and indices 9 and 10 as booleans, which makes eleven values,
    // matching the registration.
    Draw_Healthbar(F(a, 0), F(a, 1), F(a, 2), F(a, 3), F(a, 4), C(a, 5), minColour,
                   Colour_Merge(minColour, maxColour, 0.5f), maxColour, VXGI32(a, 8), B(a, 9), B(a, 10));
}

// The OR forces the top 8 bits on whatever the script passes, e.g. 0x00123456 is cleared as
// 0xFF123456.
void F_Clear(RValue&, CInstance*, CInstance*, int, Args a) { Draw_Clear(C(a, 0) | 0xFF000000u); }
// Here the colour goes through unchanged, with a separate float as the second value.
void F_ClearAlpha(RValue&, CInstance*, CInstance*, int, Args a) { Draw_ClearAlpha(C(a, 0), F(a, 1)); }

// -1 is passed in the texture slot when the script gives none.
void F_PrimitiveBegin(RValue&, CInstance*, CInstance*, int, Args a) { Draw_PrimitiveBegin(VXGI32(a, 0), -1); }

void F_PrimitiveBeginTexture(RValue&, CInstance*, CInstance*, int, Args a)
{
    // The texture argument is read as either a pointer or a number, whichever the value holds.
    Draw_PrimitiveBegin(VXGI32(a, 0), VXGPtrOrNumber(a, 1));
}

void F_Vertex(RValue&, CInstance*, CInstance*, int, Args a) { Draw_Vertex(F(a, 0), F(a, 1)); }

// The fourth value is read as a float after the colour at index 2.
void F_VertexColour(RValue&, CInstance*, CInstance*, int, Args a)
{
    Draw_VertexColour(F(a, 0), F(a, 1), C(a, 2), F(a, 3));
}

void F_VertexTexture(RValue&, CInstance*, CInstance*, int, Args a)
{
    // Four floats: the position, then two more values at indices 2 and 3.
    Draw_VertexTexture(F(a, 0), F(a, 1), F(a, 2), F(a, 3));
}

void F_VertexTextureColour(RValue&, CInstance*, CInstance*, int, Args a)
{
    // Four floats, a colour at index 4 and a float at index 5, six values in all.
    Draw_VertexTextureColour(F(a, 0), F(a, 1), F(a, 2), F(a, 3), C(a, 4), F(a, 5));
}

// No argument is read, matching a registration count of 0.
void F_PrimitiveEnd(RValue&, CInstance*, CInstance*, int, Args) { Draw_PrimitiveEnd(); }

}  // namespace
}  // namespace primitive_builtins

void Primitive_RegisterBuiltins()
{
    using namespace primitive_builtins;
    // Each count equals the values its handler reads, and each `_colour` and `_color` pair shares
    // one handler, e.g. both triangle spellings read indices 0 to 9 and are registered with 10.
    Function_Register("draw_point", F_Point, 2);
    Function_Register("draw_point_colour", F_PointColour, 3);
    Function_Register("draw_point_color", F_PointColour, 3);
    Function_Register("draw_line", F_Line, 4);
    Function_Register("draw_line_colour", F_LineColour, 6);
    Function_Register("draw_line_color", F_LineColour, 6);
    Function_Register("draw_line_width", F_LineWidth, 5);
    Function_Register("draw_line_width_colour", F_LineWidthColour, 7);
    Function_Register("draw_line_width_color", F_LineWidthColour, 7);
    Function_Register("draw_arrow", F_Arrow, 5);
    Function_Register("draw_rectangle", F_Rectangle, 5);
    Function_Register("draw_rectangle_colour", F_RectangleColour, 9);
    Function_Register("draw_rectangle_color", F_RectangleColour, 9);
    Function_Register("draw_roundrect", F_RoundRect, 5);
    Function_Register("draw_roundrect_colour", F_RoundRectColour, 7);
    Function_Register("draw_roundrect_color", F_RoundRectColour, 7);
    Function_Register("draw_roundrect_ext", F_RoundRectExt, 7);
    Function_Register("draw_roundrect_colour_ext", F_RoundRectColourExt, 9);
    Function_Register("draw_roundrect_color_ext", F_RoundRectColourExt, 9);
    Function_Register("draw_ellipse", F_Ellipse, 5);
    Function_Register("draw_ellipse_colour", F_EllipseColour, 7);
    Function_Register("draw_ellipse_color", F_EllipseColour, 7);
    Function_Register("draw_circle", F_Circle, 4);
    Function_Register("draw_circle_colour", F_CircleColour, 6);
    Function_Register("draw_circle_color", F_CircleColour, 6);
    Function_Register("draw_triangle", F_Triangle, 7);
    Function_Register("draw_triangle_colour", F_TriangleColour, 10);
    Function_Register("draw_triangle_color", F_TriangleColour, 10);
    Function_Register("draw_button", F_Button, 5);
    // `draw_healthbar` reads indices 0 to 10, hence 11.
    Function_Register("draw_healthbar", F_Healthbar, 11);
    Function_Register("draw_clear", F_Clear, 1);
    Function_Register("draw_clear_alpha", F_ClearAlpha, 2);
    Function_Register("draw_primitive_begin", F_PrimitiveBegin, 1);
    Function_Register("draw_primitive_begin_texture", F_PrimitiveBeginTexture, 2);
    Function_Register("draw_vertex", F_Vertex, 2);
    Function_Register("draw_vertex_colour", F_VertexColour, 4);
    Function_Register("draw_vertex_color", F_VertexColour, 4);
    Function_Register("draw_vertex_texture", F_VertexTexture, 4);
    Function_Register("draw_vertex_texture_colour", F_VertexTextureColour, 6);
    Function_Register("draw_vertex_texture_color", F_VertexTextureColour, 6);
    Function_Register("draw_primitive_end", F_PrimitiveEnd, 0);
}
