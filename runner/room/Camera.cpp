/*
 * Builds, applies and updates one camera's view and projection matrices, and moves the camera to
 * follow an instance. Each matrix setter stores the matrix and its inverse, then recomputes the
 * view x projection product, that product's inverse and the 2-D flag. The two builders derive both
 * matrices from the rectangle's centre and the angle, then clear the dirty flag. `BuildMatrices`
 * and `Follow` choose between the builders by projection element 11. `Apply` rebuilds when dirty,
 * derives the shown rectangle into `Camera_ViewRect` and the renderer's view bounds, and hands the
 * matrices over. `Update` runs the update script or follows the target, then rebuilds if still
 * dirty.
 */
#include "runner/room/Camera.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "runner/core/Script.h"
#include "runner/core/Value.h"
#include "runner/data/DataFile.h"
#include "runner/data/GameHeader.h"
#include "runner/graphics/Transform.h"
#include "runner/object/Collision.h"
#include "runner/object/EventDispatch.h"
#include "runner/object/Instance.h"
#include "runner/object/InstanceList.h"
#include "runner/object/Object.h"
#include "runner/room/CameraManager.h"
#include "runner/room/Room.h"

// Overwritten by every `Apply`; `SetPerspectiveViewRect` in the camera manager also overwrites it
// with the rectangle it was asked for.
CameraViewRect Camera_ViewRect;

namespace {

// The 2-D eye sits 16000 in front of the z = 0 plane, which puts that plane between the near (1)
// and far (32000) depths.
constexpr float kTwoDEye = -16000.0f;
constexpr float kNear = 1.0f;
constexpr float kFar = 32000.0f;
// Converts the radians from `acos` in `Apply` back into degrees.
constexpr float kPi = 3.14159265f;
// Header info flag: scripts run with the global instance as self.
constexpr uint32_t kScriptObjectsFlag = 0x8000;
// Targets above this value are instance ids. Targets at or below it are object indices.
constexpr int32_t kInstanceIdBase = 99999;

// Inverts a copy, so `in` is left unchanged even when it aliases a stored matrix.
void Inverse(Matrix4x4& out, const Matrix4x4& in)
{
    out = in;
    Matrix_Invert(out);
}

// An exact comparison: -0.0 also counts as zero, but any tiny rounding residue does not.
bool Zero(float v)
{
    return v == 0.0f;  // NaN counts as non-zero
}

float Length3(const float v[3])
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// Maps the clip-space points (u, v, 0) and (-u, -v, 0) through `m` and subtracts them. With the
// inverse view x projection and u = 1, v = 0, the result spans clip x from -1 to 1, so its length
// is the world width the view shows.
void Difference(const Matrix4x4& m, float u, float v, float out[3])
{
    const float plus[3] = {u, v, 0.0f};
    const float minus[3] = {-u, -v, 0.0f};
    float a[3], b[3];
    Matrix_TransformPoint(m, plus, a);
    Matrix_TransformPoint(m, minus, b);
    for (int i = 0; i < 3; ++i)
        out[i] = a[i] - b[i];
}

// The instance a target names: an instance id above 99999, else the first
// live instance of the object.
CInstance* FindTarget(int32_t target)
{
    // Destroyed and deactivated instances are skipped on both paths.
    const uint32_t gone = INSTANCE_DESTROYED | INSTANCE_DEACTIVATED;
    if (target > kInstanceIdBase) {
        CInstance* i = Instance_FindById(target);
        return i != nullptr && (i->flags & gone) == 0 ? i : nullptr;
    }
    // A negative target, such as the default -1, finds nothing, so the camera stays where it is.
    if (target < 0)
        return nullptr;
    CObject* object = Object_FindByIndex(target);
    if (object == nullptr)
        return nullptr;
    // Returns the first live node in list order, so with several instances the camera follows that
    // one.
    for (ObjectInstanceNode* n = object->instances.first; n != nullptr; n = n->next)
        if (n->instance != nullptr && (n->instance->flags & gone) == 0)
            return n->instance;
    return nullptr;
}

// One axis of following: keep the target `border` away from the edges (or
// centred when the view is too small for both borders), inside the room,
// moving at most `speed`.
float FollowAxis(float view, float size, float border, float speed, float target, bool hasRoom, float roomSize)
{
    float x;
    // Example: size 30 and border 20 give 30 <= 40, so the view is centred and x = target - 15.
    if (size <= 2.0f * border)
        x = target - size / 2.0f;
    else if (view > target - border)
        x = target - border;
    else if (target + border > view + size)
        x = target + border - size;
    else
        x = view;
    // The room clamp runs after the zero clamp. For a room 50 wide and a view 100 wide, x becomes
    // -50, so the room's far edge wins.
    if (hasRoom) {
        x = std::max(0.0f, x);
        if (x + size > roomSize)
            x = roomSize - size;
    }
    // A negative speed means no limit. A speed of 0 keeps x at `view`, so the camera never moves.
    // Example: view 0, wanted x 30 and speed 8 give x = 8.
    if (speed >= 0.0f && std::fabs(x - view) > speed)
        x = x > view ? view + speed : view - speed;
    return x;
}

}  // namespace

// Every matrix starts as identity. Its element 11 is 0, which matches the header's default `is2D`
// of true, so a first `BuildMatrices` builds 2-D.
CCamera::CCamera()
{
    Matrix_SetIdentity(projMat);
    Matrix_SetIdentity(viewMat);
    Matrix_SetIdentity(invProjMat);
    Matrix_SetIdentity(invViewMat);
    Matrix_SetIdentity(viewProjMat);
    Matrix_SetIdentity(invViewProjMat);
}

void CCamera::RecomputeProducts()
{
    // The view comes first and then the projection, as row vectors require.
    Matrix_Multiply(viewProjMat, viewMat, projMat);
    Inverse(invViewProjMat, viewProjMat);
    const float* p = projMat.m;
    const float* v = viewMat.m;
    // True only when all nine listed elements are exactly 0. A perspective projection (element 11
    // non-zero) or a view that feeds x or y into depth (view elements 2 and 6) clears it.
    is2D = Zero(p[11]) && Zero(p[4]) && Zero(p[8]) && Zero(p[1]) && Zero(p[9]) && Zero(p[2]) && Zero(p[6]) &&
           Zero(v[2]) && Zero(v[6]);
}

void CCamera::SetViewMat(const float matrix[16])
{
    // Copies 16 floats. The rectangle fields are not touched, so they can disagree with the matrix
    // until the next build.
    std::memcpy(viewMat.m, matrix, sizeof viewMat.m);
    // The inverse is stored before `RecomputeProducts`, and the products are recomputed from the
    // new matrix.
    Inverse(invViewMat, viewMat);
    RecomputeProducts();
}

void CCamera::SetProjMat(const float matrix[16])
{
    std::memcpy(projMat.m, matrix, sizeof projMat.m);
    Inverse(invProjMat, projMat);
    RecomputeProducts();
}

void CCamera::Build2DView(float cx, float cy)
{
    const float a = angle * Matrix_DegToRad;
    const float eye[3] = {cx, cy, kTwoDEye};
    const float at[3] = {cx, cy, 0.0f};
    // The up vector turns with the angle: an angle of 0 gives (0, 1).
    const float up[3] = {std::sin(-a), std::cos(-a), 0.0f};
    Matrix4x4 view, projection;
    Matrix_BuildLookAt(view, eye, at, up);
    Matrix_BuildOrtho(projection, viewWidth, viewHeight, kNear, kFar);
    SetViewMat(view.m);
    SetProjMat(projection.m);
    // Cleared only after both setters ran, so `Apply` and `Update` do not rebuild again.
    dirty = false;
}

void CCamera::BuildPerspectiveView(float cx, float cy)
{
    const float a = angle * Matrix_DegToRad;
    // The eye is as far from the plane as the view is wide. For example, a width of 640 puts it at
    // z -640.
    const float eye[3] = {cx, cy, -viewWidth};
    const float at[3] = {cx, cy, 0.0f};
    const float up[3] = {std::sin(-a), std::cos(-a), 0.0f};
    Matrix4x4 view, projection;
    Matrix_BuildLookAt(view, eye, at, up);
    Matrix_BuildPerspective(projection, 1.0f, -(viewHeight / viewWidth), kNear, kFar);
    SetViewMat(view.m);
    SetProjMat(projection.m);
    dirty = false;
}

void CCamera::BuildMatrices()
{
    const float cx = viewX + viewWidth / 2.0f;
    const float cy = viewY + viewHeight / 2.0f;
    // The current projection decides the mode, so a perspective camera stays perspective across
    // rebuilds.
    if (!Zero(projMat.m[11]))
        BuildPerspectiveView(cx, cy);
    else
        Build2DView(cx, cy);
}

void CCamera::Apply()
{
    if (dirty)
        BuildMatrices();
    CameraViewRect r;
    if (!Zero(projMat.m[11])) {
        const CRoom* room = Room_GetCurrent();
        // A perspective camera reports the room's size (1 x 1 with no room), with x, y and angle
        // left at 0.
        r.width = room != nullptr ? static_cast<float>(room->width) : 1.0f;
        r.height = room != nullptr ? static_cast<float>(room->height) : 1.0f;
    } else {
        float across[3], down[3];
        Difference(invViewProjMat, 1.0f, 0.0f, across);
        Difference(invViewProjMat, 0.0f, 1.0f, down);
        // The lengths of the clip-space spans mapped back to the world give the shown width and
        // height.
        r.width = Length3(across);
        r.height = Length3(down);
        // The inverse view's translation is the camera's world position (the centre of the view),
        // so half the size is taken off it.
        r.x = invViewMat.m[12] - r.width / 2.0f;
        r.y = invViewMat.m[13] - r.height / 2.0f;
        const float nx = r.height != 0.0f ? down[0] / r.height : 0.0f;
        // With a zero height the angle falls back to 0 instead of dividing by zero.
        const float ny = r.height != 0.0f ? down[1] / r.height : 1.0f;
        // The clamp keeps rounding just beyond ±1 from turning `acos` into NaN.
        const float a = std::acos(std::clamp(ny, -1.0f, 1.0f));
        // Example: a normalised down vector of (0, 1) gives 0 degrees, and (-1, 0) gives acos 0 =
        // π/2, reflected to 3π/2, which is 270 degrees.
        r.angle = (nx < 0.0f ? 2.0f * kPi - a : a) / (2.0f * kPi) * 360.0f;
    }
    Camera_ViewRect = r;
    Graphics_SetViewBounds(r.x, r.y, r.width, r.height, r.angle);
    Matrix4x4 flip, flipped;
    Matrix_SetIdentity(flip);
    flip.m[5] = -1.0f;
    // The renderer receives the projection with y negated. The stored `projMat` is unchanged.
    Matrix_Multiply(flipped, projMat, flip);
    Graphics_SetMatrices(nullptr, &viewMat, &flipped);
}

void CCamera::Follow()
{
    CInstance* instance = FindTarget(target);
    if (instance == nullptr)
        return;
    if ((instance->flags & INSTANCE_BBOX_DIRTY) != 0)
        Instance_ComputeBoundingBox(instance, true);
    // Flooring puts the view on whole units, so following does not drift by fractions.
    const float ix = std::floor(instance->x);
    const float iy = std::floor(instance->y);
    const CRoom* room = Room_GetCurrent();
    const bool hasRoom = room != nullptr;
    // Without a room, `hasRoom` is false and the room sizes are never used.
    const float roomW = hasRoom ? static_cast<float>(room->width) : 0.0f;
    const float roomH = hasRoom ? static_cast<float>(room->height) : 0.0f;
    viewX = FollowAxis(viewX, viewWidth, borderX, speedX, ix, hasRoom, roomW);
    viewY = FollowAxis(viewY, viewHeight, borderY, speedY, iy, hasRoom, roomH);
    const float cx = viewX + viewWidth / 2.0f;
    const float cy = viewY + viewHeight / 2.0f;
    // Rebuilds right away, so the moved rectangle takes effect in the same frame.
    if (!Zero(projMat.m[11]))
        BuildPerspectiveView(cx, cy);
    else
        Build2DView(cx, cy);
}

void CCamera::Update()
{
    // A script replaces following completely. The target, borders and speeds are then ignored.
    if (updateScript != -1)
        RunScript(updateScript);
    else
        Follow();
    // Matters when the script changed the camera and set `dirty`, or when `Follow` returned early
    // because no target was found.
    if (dirty)
        BuildMatrices();
}

void CCamera::RunScript(int32_t script)
{
    if (script == -1)
        return;
    // The header flag selects the global object as self; otherwise the manager's script instance
    // is used. With neither present, no script runs.
    CInstance* self = (GameHeader.infoFlags & kScriptObjectsFlag) != 0 ? Wad_GlobalObject : CameraManager.scriptInstance;
    if (self == nullptr)
        return;
    const int32_t saved = CurrentEvent_Object;
    // Code run by the script sees the camera's id as the current event object. The previous value
    // is restored afterwards, so nested calls unwind correctly.
    CurrentEvent_Object = id;
    RValue result;
    Script_Perform(script, self, self, 0, &result, nullptr);
    // The script's result is not used, only released.
    Value_Release(&result);
    CurrentEvent_Object = saved;
}

// Copies the six matrices as they are, with no recomputation, plus the rectangle and angle. The
// id, scripts, follow settings, `is2D` and `dirty` stay the destination's own.
void CCamera::CopyFrom(const CCamera* source)
{
    if (source == nullptr)
        return;
    projMat = source->projMat;
    viewMat = source->viewMat;
    viewProjMat = source->viewProjMat;
    invProjMat = source->invProjMat;
    invViewMat = source->invViewMat;
    invViewProjMat = source->invViewProjMat;
    viewX = source->viewX;
    viewY = source->viewY;
    viewWidth = source->viewWidth;
    viewHeight = source->viewHeight;
    angle = source->angle;
}

void CCamera::GetProjMat(float out[16]) const
{
    // Each getter writes 16 floats, so `out` must hold at least 16.
    std::memcpy(out, projMat.m, sizeof projMat.m);
}

void CCamera::GetViewMat(float out[16]) const
{
    std::memcpy(out, viewMat.m, sizeof viewMat.m);
}

void CCamera::GetViewProjMat(float out[16]) const
{
    std::memcpy(out, viewProjMat.m, sizeof viewProjMat.m);
}

void CCamera::GetInvViewProjMat(float out[16]) const
{
    std::memcpy(out, invViewProjMat.m, sizeof invViewProjMat.m);
}
