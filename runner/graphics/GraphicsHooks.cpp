/*
 * Keeps one copy of the hook table. Each install starts again from the device-less table and
 * copies over only the non-null members, so a partial table is accepted and every member stays
 * callable.
 */
#include "runner/graphics/GraphicsHooks.h"

#include <cstring>

namespace {

void NoBatch() {}
void ZeroMatrix(int, float out[16]) { std::memset(out, 0, 16 * sizeof(float)); }
void NoStore(int, const float*) {}
int ScaleOne() { return 1; }

constexpr GraphicsHooks kWithoutDevice = {NoBatch, ZeroMatrix, NoStore, ScaleOne};

GraphicsHooks g_hooks = kWithoutDevice;

}  // namespace

void Graphics_InstallHooks(const GraphicsHooks* hooks)
{
    // Resetting first keeps members from an earlier install from surviving a later, partial one.
    g_hooks = kWithoutDevice;
    if (hooks == nullptr)
        return;
    if (hooks->flushBatch)
        g_hooks.flushBatch = hooks->flushBatch;
    if (hooks->getMatrix)
        g_hooks.getMatrix = hooks->getMatrix;
    if (hooks->setMatrix)
        g_hooks.setMatrix = hooks->setMatrix;
    if (hooks->textureGlobalScale)
        g_hooks.textureGlobalScale = hooks->textureGlobalScale;
}

const GraphicsHooks& Graphics_Hooks() { return g_hooks; }
