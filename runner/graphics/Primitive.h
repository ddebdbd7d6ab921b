#pragma once
// The untextured 2-D shapes of scripts and of engine drawing: points,
// lines, arrows, rectangles, rounded rectangles, ellipses, triangles, the
// bevelled button and the health bar, and clearing the render target.
// Each shape turns its arguments into vertices of the batch (nothing is
// drawn at once), on the white texture at the current draw depth. Colours
// are 0xBBGGRR; "with the draw alpha" puts the current draw alpha byte
// above them, and the draw colour is the whole colour word. Shapes that say
// so are moved by the primitive offset onto the pixel centres. Main thread
// only.

#include <cstdint>

// The 16-byte vertex of untextured drawing.
struct PlainVertex {
    float x, y, z;
    uint32_t colour;  // 0xAABBGGRR
};

void Draw_Point(float x, float y);
void Draw_PointColour(float x, float y, uint32_t colour);
void Draw_Line(float x1, float y1, float x2, float y2);
void Draw_LineColour(float x1, float y1, float x2, float y2, uint32_t colour1, uint32_t colour2);
// A quad of the given width around the line; nothing for a zero length.
void Draw_LineWidth(float x1, float y1, float x2, float y2, float width);
void Draw_LineWidthColour(float x1, float y1, float x2, float y2, float width, uint32_t colour1, uint32_t colour2);
// The line and a head at (x2, y2) at most as long as the line.
void Draw_Arrow(float x1, float y1, float x2, float y2, float headSize);

// A filled rectangle covers its far row and column of pixels.
void Draw_Rectangle(float x1, float y1, float x2, float y2, bool outline);
// Corner colours top-left, top-right, bottom-right, bottom-left.
void Draw_RectangleColour(float x1, float y1, float x2, float y2, uint32_t colour1, uint32_t colour2,
                          uint32_t colour3, uint32_t colour4, bool outline);
// The radii are the width and height of the corner's ellipse.
void Draw_RoundRect(float x1, float y1, float x2, float y2, float xradius, float yradius, bool outline);
void Draw_RoundRectColour(float x1, float y1, float x2, float y2, float xradius, float yradius, uint32_t colour1,
                          uint32_t colour2, bool outline);
// Centre and edge words are whole colour words.
void Draw_RoundRectTwoColour(float x1, float y1, float x2, float y2, float cornerWidth, float cornerHeight,
                             uint32_t centre, uint32_t edge, bool outline);

void Draw_Ellipse(float x1, float y1, float x2, float y2, bool outline);
void Draw_EllipseColour(float x1, float y1, float x2, float y2, uint32_t colour1, uint32_t colour2, bool outline);
void Draw_Circle(float x, float y, float radius, bool outline);
void Draw_CircleColour(float x, float y, float radius, uint32_t colour1, uint32_t colour2, bool outline);
void Draw_EllipseTwoColour(float x1, float y1, float x2, float y2, uint32_t centre, uint32_t edge, bool outline);

void Draw_Triangle(float x1, float y1, float x2, float y2, float x3, float y3, bool outline);
void Draw_TriangleColour(float x1, float y1, float x2, float y2, float x3, float y3, uint32_t colour1,
                         uint32_t colour2, uint32_t colour3, bool outline);

// Light upper-left and dark lower-right bevels (swapped when not up) and a
// face in the draw colour.
void Draw_Button(float x1, float y1, float x2, float y2, bool up);
// Direction 0 grows from the left, 1 from the right, 2 from the top, 3 from
// the bottom; the amount is a percentage.
void Draw_Healthbar(float x1, float y1, float x2, float y2, float amount, uint32_t backColour, uint32_t minColour,
                    uint32_t midColour, uint32_t maxColour, int32_t direction, bool showBack, bool showBorder);

// Flushes the batch and clears colour, depth and stencil of the current
// target to the whole word.
void Draw_Clear(uint32_t word);
// The colour with the alpha (clamped to 0..1) as its alpha byte.
void Draw_ClearAlpha(uint32_t colour, float alpha);
