#pragma once
// Clipping of drawn triangles by a clipping attachment's polygon (taken as
// convex, in either winding): each triangle is cut to the polygon and the
// pieces come out as a flat triangle list, texture coordinates carried
// along the cut edges.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace skel {

// `xy` and `uv` hold 2 floats per vertex; `indices` `count` corners of
// whole triangles. The clipped triangles' corners are appended, 2 floats
// each, to `outXY` and `outUV` (cleared first).
void Clip_Triangles(const std::vector<float>& polygon, const float* xy, const float* uv, const uint16_t* indices,
                    uint32_t count, std::vector<float>* outXY, std::vector<float>* outUV);

}  // namespace skel
