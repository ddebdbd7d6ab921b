#pragma once
// The older 3-D drawing state: the 3-D mode switch, the camera projections
// the 3-D built-ins build, the world transform composed step by step and its
// 51-entry stack. The state lives for the whole run and is not reset between
// rooms. Main thread only.

#include "runner/graphics/Matrix.h"

// When the mode changes: flushes the batch, sets the 3-D mode flag and the
// perspective and hidden-surface flags with it (depth testing follows).
// Nothing when the mode is already the one asked for.
void Graphics_Set3DMode(bool on);

// The camera: a look-at view only; the same with a field-of-view projection
// (degrees); an orthographic or perspective look at a rectangle turned by
// `angle` degrees, y growing downwards. Each stores the matrices and marks
// the culling bounds stale; the orthographic form switches off-view sprite
// culling off, the perspective forms switch it back on.
void Graphics_SetProjection(const float from[3], const float to[3], const float up[3]);
void Graphics_SetProjectionExt(const float from[3], const float to[3], const float up[3], float angle, float aspect,
                               float znear, float zfar);
void Graphics_SetProjectionOrtho(float x, float y, float width, float height, float angle);
void Graphics_SetProjectionPerspective(float x, float y, float width, float height, float angle);

// The world matrix becomes `t` (set) or world x `t` (add: `t` acts after
// what the world matrix already holds).
void D3D_TransformSet(const Matrix4x4& t);
void D3D_TransformAdd(const Matrix4x4& t);
// The point (w = 1) through the current world matrix.
void D3D_TransformVertex(const float in[3], float out[3]);

// The world-matrix stack: copies of the world matrix, at most 51. Each
// answers whether it acted.
inline constexpr int D3DTransformStack_MaxTop = 50;
void D3DTransformStack_Clear();
bool D3DTransformStack_Empty();
bool D3DTransformStack_Push();
// The world matrix becomes the top entry, which is then dropped.
bool D3DTransformStack_Pop();
// The world matrix becomes the top entry, which stays.
bool D3DTransformStack_Top();
bool D3DTransformStack_Discard();
