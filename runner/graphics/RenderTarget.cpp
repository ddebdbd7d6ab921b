/*
 * Keeps a stack of render-target bindings in file-local state: nine levels, each with four colour
 * slots and one depth slot, of which only the current level reaches the device. Setting a slot
 * flushes the batch, edits the current level and reapplies it. Pushing copies the current level
 * upward without touching the device, and popping empties the abandoned level and reapplies the
 * one below. Applying gives each target a GPU copy on demand and unbinds it from every texture
 * stage. Queries look at the current level or at all levels up to it.
 */
#include "runner/graphics/RenderTarget.h"

#include "runner/graphics/Batcher.h"
#include "runner/graphics/TextureDevice.h"
#include "runner/graphics/TextureObject.h"

namespace {

struct TargetLevel {
    GraphicsTexture* colour[RenderTarget_Slots];
    GraphicsTexture* depth;
};

TargetLevel g_levels[RenderTarget_Levels] = {};
int g_level = 0;

}  // namespace

bool Graphics_SetRenderTarget(int slot, GraphicsTexture* texture)
{
    // The flush comes before the slot check, so vertices already batched go to the old targets
    // even when the call fails.
    VertexBatchFlush();
    if (slot < 0 || slot >= RenderTarget_Slots)
        return false;
    TargetLevel& level = g_levels[g_level];
    // Both old values are held so a texture left without a GPU copy can be rolled back, and the
    // old binding is then applied again.
    GraphicsTexture* const previous = level.colour[slot];
    GraphicsTexture* const previousDepth = level.depth;
    level.colour[slot] = texture;
    if (slot == 0)
        level.depth = texture;
    Graphics_ApplyTargets();
    // A target without a GPU copy (too large, no device format) would leave
    // drawing going somewhere else unnoticed: the slot keeps what it had.
    if (texture != nullptr && TextureDevice_Available() && texture->gpu == nullptr) {
        level.colour[slot] = previous;
        level.depth = previousDepth;
        Graphics_ApplyTargets();
        return false;
    }
    return true;
}

bool Graphics_PushTargets()
{
    if (g_level >= RenderTarget_Levels - 1)
        return false;
    // The new level starts as a copy, so a surface that binds only slot 0 keeps the other slots of
    // the level below.
    g_levels[g_level + 1] = g_levels[g_level];
    ++g_level;
    return true;
}

void Graphics_PopTargets()
{
    VertexBatchFlush();
    if (g_level > 0) {
        // The level being left is emptied, so no pointer to a surface stays above the current
        // level.
        g_levels[g_level] = TargetLevel{};
        --g_level;
    }
    Graphics_ApplyTargets();
}

void Graphics_ApplyTargets()
{
    if (!TextureDevice_Available())
        return;
    const TargetLevel& level = g_levels[g_level];
    for (GraphicsTexture* target : level.colour) {
        if (target == nullptr)
            continue;
        if (target->gpu == nullptr)
            TextureDevice_Setup(target, -1);
        TextureDevice_MarkDrawn(target);
        // A target still bound for sampling on any stage is unbound, so it is not read while it is
        // being drawn into.
        for (int stage = 0; stage < GraphicsTexture_Stages; ++stage)
            if (Graphics_GetBoundTexture(stage) == target)
                Graphics_BindTexture(stage, nullptr, true);
    }
    GraphicsTexture* depth = level.depth != nullptr && (level.depth->flags & TextureFlag_Depth) ? level.depth : nullptr;
    TextureDevice_ApplyTargets(level.colour, depth);
}

void Graphics_ForgetTarget(const GraphicsTexture* texture)
{
    if (texture == nullptr)
        return;
    // Levels above the current one are already emptied by the pop, so only levels 0 to g_level are
    // searched.
    for (int i = 0; i <= g_level; ++i) {
        for (GraphicsTexture*& slot : g_levels[i].colour)
            if (slot == texture)
                slot = nullptr;
        if (g_levels[i].depth == texture)
            g_levels[i].depth = nullptr;
    }
}

int Graphics_TargetLevel() { return g_level; }

GraphicsTexture* Graphics_GetTarget(int slot)
{
    return slot >= 0 && slot < RenderTarget_Slots ? g_levels[g_level].colour[slot] : nullptr;
}

bool Graphics_IsColourTarget(const GraphicsTexture* texture)
{
    for (int i = 0; i <= g_level; ++i)
        for (const GraphicsTexture* slot : g_levels[i].colour)
            if (slot == texture)
                return true;
    return false;
}

bool Graphics_IsCurrentColourTarget(const GraphicsTexture* texture)
{
    for (const GraphicsTexture* slot : g_levels[g_level].colour)
        if (slot == texture)
            return true;
    return false;
}

bool Graphics_IsCurrentDepthTarget(const GraphicsTexture* texture) { return g_levels[g_level].depth == texture; }

void Graphics_ResetTargets()
{
    for (TargetLevel& level : g_levels)
        level = TargetLevel{};
    g_level = 0;
    Graphics_ApplyTargets();
}
