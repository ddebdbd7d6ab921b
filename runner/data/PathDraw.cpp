// Drawing a path: a line strip through points sampled along its length.
#include "runner/data/Path.h"

#include "runner/graphics/Batcher.h"
#include "runner/graphics/Device.h"
#include "runner/graphics/DrawDepth.h"
#include "runner/graphics/DrawState.h"
#include "runner/graphics/Primitive.h"
#include "runner/graphics/TextureTable.h"

#include <cmath>

namespace {

// One point every 4 units; past this a length is damage, not a path.
constexpr double kMaxSegments = VertexBatch_MaxVertices - 1;

}  // namespace


void CPath::Draw(float x, float y, bool absolute) const
{
    float startX = 0, startY = 0, speed = 0;
    GetPosition(0.0f, &startX, &startY, &speed);
    const float dx = absolute ? 0.0f : x - startX;
    const float dy = absolute ? 0.0f : y - startY;
    const double segments = std::nearbyint(double(GetLength()) * 0.25);
    if (!(segments >= 1.0))
        return;
    const uint32_t steps = uint32_t(std::fmin(segments, kMaxSegments));
    // A closed path takes one more point, at its end, which is its start.
    const uint32_t count = GetClosed() ? steps + 1 : steps;
    GraphicsTexture* white = Texture_GetObject(Graphics_GetWhiteTexture());
    auto* v = static_cast<PlainVertex*>(VertexBatchReserve(Primitive_LineStrip, white, 16, count));
    if (v == nullptr)
        return;
    const float z = Graphics_GetDrawDepth();
    const uint32_t colour = Draw_GetColour();
    for (uint32_t i = 0; i < count; ++i) {
        float px = 0, py = 0;
        GetPosition(float(i) / float(steps), &px, &py, &speed);
        v[i] = PlainVertex{px + dx, py + dy, z, colour};
    }
}
