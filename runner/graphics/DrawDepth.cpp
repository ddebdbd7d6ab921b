#include "runner/graphics/DrawDepth.h"

#include <algorithm>
#include <cmath>

#include "runner/core/GameInfo.h"
#include "runner/graphics/Transform.h"

namespace {

// The 2-D view looks from z -16000 towards +z with its far plane 32000
// away: the depths it can show.
constexpr float kDrawDepthLimit = 16000.0f;

float g_drawDepth = 0.0f;

}  // namespace

// Only layered rooms and 3-D drawing order vertices by depth; the older
// 2-D drawing keeps every vertex at 0.
void Graphics_SetDrawDepth(float depth)
{
    const bool layered = Game_NewObjectModel() || Graphics_3DMode;
    g_drawDepth = layered && !std::isnan(depth) ? std::clamp(depth, -kDrawDepthLimit, kDrawDepthLimit) : 0.0f;
}

void Graphics_WriteDrawDepth(float depth) { g_drawDepth = depth; }

float Graphics_GetDrawDepth() { return g_drawDepth; }
