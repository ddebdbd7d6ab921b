#pragma once
// Checks that keep values the physics library would refuse (by aborting)
// away from it. Each answers true when the library can take the value.

#include <box2d/b2_math.h>

#include <cstdint>

bool Physics_Finite(float value);
bool Physics_Finite(double value);
// A convex polygon of 3 to 8 points after the library's welding of close
// points, with a positive area.
bool Physics_PolygonUsable(const b2Vec2* points, int32_t count);
// A chain: at least 2 points (3 for a loop), each apart from the next by
// more than the library's smallest distance.
bool Physics_ChainUsable(const b2Vec2* points, int32_t count, bool loop);
