#pragma once
// A camera: what one view of a room looks through (newer object model). It
// owns a view and a projection matrix with their product and the three
// inverses (row vectors, left-handed, depth 0..1), the rectangle of the room
// it shows, and the rules by which it follows an instance. Cameras live in
// the camera manager (CameraManager.h) and are addressed by their slot there.
// Main thread only.

#include <cstdint>

#include "runner/graphics/Matrix.h"

class IBuffer;

// The view rectangle of what is being drawn: written by `CCamera::Apply`,
// read by the drawing code and the surface stack.
struct CameraViewRect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    float angle = 0.0f;
};
extern CameraViewRect Camera_ViewRect;

class CCamera {
public:
    // Every matrix identity except view x projection and its inverse (which
    // nothing reads before the first matrix is set); rectangle, speeds,
    // borders and angle 0; target, id and scripts -1; 2-D on.
    CCamera();

    // Store the matrix and its inverse, recompute view x projection with its
    // inverse and the 2-D flag.
    void SetViewMat(const float matrix[16]);
    void SetProjMat(const float matrix[16]);
    // View looking at (cx, cy) from z -16000, turned by the angle, with an
    // orthographic projection of the view size (depth 1..32000).
    void Build2DView(float cx, float cy);
    // The same from z -width with a perspective projection.
    void BuildPerspectiveView(float cx, float cy);
    // At the rectangle's centre, perspective when projection element 11 is
    // not 0, else 2-D.
    void BuildMatrices();
    // Rebuilds when dirty, sets the view-rectangle globals and the view
    // bounds, and hands view and (y-flipped) projection to the renderer.
    void Apply();
    // Once per frame per enabled view before drawing: the update script, or
    // following the target within borders, room and speed limits.
    void Update();
    void RunScript(int32_t script);
    void RunBeginScript() { RunScript(beginScript); }
    void RunEndScript() { RunScript(endScript); }
    // The six matrices and the view rectangle and angle.
    void CopyFrom(const CCamera* source);

    int32_t GetID() const { return id; }
    float GetViewX() const { return viewX; }
    float GetViewY() const { return viewY; }
    float GetViewWidth() const { return viewWidth; }
    float GetViewHeight() const { return viewHeight; }
    float GetViewAngle() const { return angle; }
    bool Is2D() const { return is2D; }
    bool IsDirty() const { return dirty; }
    void GetProjMat(float out[16]) const;
    void GetViewMat(float out[16]) const;
    void GetViewProjMat(float out[16]) const;
    void GetInvViewProjMat(float out[16]) const;
    void SetViewX(float v) { viewX = v; }
    void SetViewY(float v) { viewY = v; }
    void SetViewWidth(float v) { viewWidth = v; }
    void SetViewHeight(float v) { viewHeight = v; }
    void SetViewAngle(float v) { angle = v; }

    // The camera's part of a saved game state. Reading is outside input: a
    // short state answers false and leaves the camera as it was.
    bool WriteState(IBuffer* buffer) const;
    bool ReadState(IBuffer* buffer);

    // Fields, in record order.
    Matrix4x4 projMat;
    Matrix4x4 viewMat;
    Matrix4x4 viewProjMat;
    Matrix4x4 invProjMat;
    Matrix4x4 invViewMat;
    Matrix4x4 invViewProjMat;
    float viewX = 0.0f;
    float viewY = 0.0f;
    float viewWidth = 0.0f;
    float viewHeight = 0.0f;
    float speedX = 0.0f;   // below 0: unlimited
    float speedY = 0.0f;
    float borderX = 0.0f;
    float borderY = 0.0f;
    float angle = 0.0f;    // degrees
    int32_t target = -1;   // instance id above 99999, else object index
    int32_t id = -1;
    int32_t beginScript = -1;
    int32_t endScript = -1;
    int32_t updateScript = -1;
    bool is2D = true;
    bool dirty = false;
    bool temporary = false;  // a room copy's: deleted at room end
    bool keep = false;       // a temporary camera that survives room end

private:
    void RecomputeProducts();
    void Follow();
};
