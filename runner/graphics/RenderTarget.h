#pragma once
// Render-target binding levels: nine levels (0..8), each holding four
// colour targets and one depth target. Level 0 with no targets draws into
// the frame target. Surfaces push a level before they bind themselves and
// pop it when they are reset.

struct GraphicsTexture;

inline constexpr int RenderTarget_Levels = 9;
inline constexpr int RenderTarget_Slots = 4;

// Flushes the batch and stores the object in a slot of the current level
// (slot 0 is also the level's depth target), then applies the level.
// False for a slot above 3.
bool Graphics_SetRenderTarget(int slot, GraphicsTexture* texture);
// Copies the current level to the next one, which becomes current; false
// when level 8 is current.
bool Graphics_PushTargets();
// Flushes, goes back one level (never below 0) and applies it.
void Graphics_PopTargets();
// Makes the device draw into the current level's targets.
void Graphics_ApplyTargets();
// Clears the object from every slot of the levels up to the current one.
void Graphics_ForgetTarget(const GraphicsTexture* texture);

int Graphics_TargetLevel();
GraphicsTexture* Graphics_GetTarget(int slot);
// Whether the object is a colour target of a level up to the current one.
bool Graphics_IsColourTarget(const GraphicsTexture* texture);
// Whether the object is a colour or the depth target of the current level.
bool Graphics_IsCurrentColourTarget(const GraphicsTexture* texture);
bool Graphics_IsCurrentDepthTarget(const GraphicsTexture* texture);

// Back to level 0 with no targets (start of a frame, display reset).
void Graphics_ResetTargets();
