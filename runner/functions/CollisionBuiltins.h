#pragma once
// The collision and position built-ins of the game group: shape queries
// against instance masks, tests of the caller at another place, point
// queries, their list forms, and six geometry tests that involve no
// instance. Main thread only.

#include <cstdint>

// The geometry tests, all in single precision: 1 or 0, or for the
// rectangle tests 1 (inside), 2 (overlapping) or 0 (apart).
bool Point_InRectangle(float px, float py, float x1, float y1, float x2, float y2);
bool Point_InCircle(float px, float py, float cx, float cy, float r);
// Points on the edge from the second vertex to the third are outside; a
// degenerate triangle holds no point.
bool Point_InTriangle(float px, float py, float x1, float y1, float x2, float y2, float x3, float y3);
int32_t Rectangle_InRectangle(float sx1, float sy1, float sx2, float sy2, float dx1, float dy1, float dx2,
                              float dy2);
// The source rectangle is taken as given (x1 <= x2, y1 <= y2 expected).
int32_t Rectangle_InCircle(float sx1, float sy1, float sx2, float sy2, float cx, float cy, float r);
int32_t Rectangle_InTriangle(float sx1, float sy1, float sx2, float sy2, float x1, float y1, float x2, float y2,
                             float x3, float y3);

// place_snapped: whether the instance's position lies on the grid (within
// 0.001 of a multiple); a step of 0 or less passes on its axis.
class CInstance;
bool Place_Snapped(const CInstance* self, double hsnap, double vsnap);

// Appends the rows in registration order.
void CollisionBuiltins_Register();
