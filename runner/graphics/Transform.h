#pragma once
// The renderer's transforms: the stored world, view and projection matrices
// with their products, the frame size, the viewport, the bounds of the view
// being drawn and the culling rectangle that sprite drawing tests against.
//
// Every matrix change flushes the vertex batch first, so batched vertices are
// always drawn with the matrices that were current when they were reserved.

#include "runner/graphics/Matrix.h"

#include <cstdint>

enum GraphicsMatrixIndex : int {
    GraphicsMatrix_View = 0,
    GraphicsMatrix_Projection = 1,
    GraphicsMatrix_World = 2,
    GraphicsMatrix_WorldView = 3,
    GraphicsMatrix_WorldViewProjection = 4,
    GraphicsMatrix_Count = 5,
};

// In the order a user shader's `kw_Matrices` receives them.
extern Matrix4x4 GraphicsMatrices[GraphicsMatrix_Count];

// Whether 3-D drawing is on (the 3-D drawing state sets it).
extern bool Graphics_3DMode;

struct GraphicsRect {
    int32_t left, top, right, bottom;
};

struct GraphicsViewport {
    int x, y, width, height;
};

struct GraphicsViewArea {
    float x, y, width, height, angle;
};

struct GraphicsProjectionInfo {
    bool perspective;
    float znear, zfar;
};

// Any index 0..4; out of range gives the identity.
void Graphics_GetMatrix(int index, float out[16]);
// Stores the view (0), projection (1) or world (2) matrix and the products
// that follow; nothing without a device.
void Graphics_SetMatrix(int index, const float matrix[16]);
// Null arguments keep that matrix; nothing without a device.
void Graphics_SetMatrices(const Matrix4x4* world, const Matrix4x4* view, const Matrix4x4* projection);

// Inverse by cofactors; false and unchanged when the determinant is 0.
bool Matrix_Invert(Matrix4x4& m);

// The size of the drawing area, limited to the device's frame maximum.
void Graphics_SetScreenSize(int width, int height);
void Graphics_GetScreenSize(int* width, int* height);

// The device viewport and its scissor rectangle.
void Graphics_SetViewport(int x, int y, int width, int height);
const GraphicsViewport& Graphics_GetViewport();
// Flushes and sets the viewport (surfaces and room drawing).
void Graphics_SetViewArea(int x, int y, int width, int height);

// The default 2-D view and projection looking at the rectangle, turned by
// `angle` degrees; y grows downwards unless 3-D drawing is on.
void Graphics_SetView(float x, float y, float width, float height, float angle);
const GraphicsViewArea& Graphics_GetViewArea();
const GraphicsProjectionInfo& Graphics_GetProjectionInfo();

// The bounding box of the view rectangle turned about its centre.
void Graphics_SetViewBounds(float x, float y, float width, float height, float angle);
const GraphicsRect& Graphics_GetViewBounds();

// Culling: the view bounds mapped back through the world matrix.
void Graphics_InvalidateCullBounds();
void Graphics_UpdateCullBounds();
const GraphicsRect& Graphics_GetCullBounds();

// Clears every stored transform (device start).
void Graphics_ResetTransforms();
