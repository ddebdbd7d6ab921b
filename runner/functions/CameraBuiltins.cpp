/*
 * Script built-ins for cameras and for the current room's views, registered from one table. Camera
 * functions find their camera through CameraManager by the first argument and check the argument
 * count against a message of their own. Most of them leave the result at -1. Setters that move the
 * position, size or angle mark the camera dirty, and the matrix getters and setters rebuild dirty
 * matrices before they touch them. View functions index the current room's view array, round their
 * value argument to an integer, and make the cull bounds be worked out anew after port changes.
 */
#include "runner/functions/CameraBuiltins.h"

#include <cmath>
#include <string>

#include "runner/core/Arguments.h"
#include "runner/core/BuiltinTable.h"
#include "runner/core/Error.h"
#include "runner/core/Value.h"
#include "runner/core/BuiltinResult.h"
#include "runner/graphics/Matrix.h"
#include "runner/graphics/ScriptMatrix.h"
#include "runner/graphics/Transform.h"
#include "runner/room/Camera.h"
#include "runner/room/CameraManager.h"
#include "runner/room/Room.h"

namespace camera_builtins {
namespace {

using Args = RValue*;

// The count check shared by the camera rows: a wrong count is reported with
// the row's own text and the call goes no further.
bool CountIs(int argc, int expected, const char* message)
{
    if (argc == expected)
        return true;
    Error_Show(message, false);
    return false;
}

// Null when CameraManager knows no camera with that id.
CCamera* CameraArg(const RValue* args) { return CameraManager.GetCamera(VXGI32(args, 0)); }

// The camera named by the first argument after the count check; null (and
// the result left at -1) otherwise.
CCamera* Checked(RValue& result, int argc, const RValue* args, int expected, const char* message)
{
    // The -1 is set before the count check, so every failure path returns -1. Callers that find a
    // camera keep it as well unless they overwrite it.
    Builtin_SetNumber(result, -1.0);
    if (!CountIs(argc, expected, message))
        return nullptr;
    return CameraArg(args);
}

// A camera is created only when no arguments were passed.
void F_CameraCreate(RValue& result, CInstance*, CInstance*, int argc, Args)
{
    Builtin_SetNumber(result, -1.0);
    if (CountIs(argc, 0, "camera_create() - doesn't take any arguments"))
        Builtin_SetNumber(result, CameraManager.CreateCamera()->GetID());
}

// Arguments beyond the fourth are optional, each with its own default. With six arguments, for
// example, the angle and target come from arguments 4 and 5, both speeds are -1 and both borders
// are 0.
void F_CameraCreateView(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    Builtin_SetNumber(result, -1.0);
    if (argc < 4) {
        Error_Show("camera_create_view() - must have at least 4 arguments", false);
        return;
    }
    CCamera* camera = CameraManager.CreateCamera();
    camera->viewX = VXGF(args, 0);
    camera->viewY = VXGF(args, 1);
    camera->viewWidth = VXGF(args, 2);
    camera->viewHeight = VXGF(args, 3);
    camera->angle = argc > 4 ? VXGF(args, 4) : 0.0f;
    camera->target = argc > 5 ? VXGI32(args, 5) : -1;
    camera->speedX = argc > 6 ? VXGF(args, 6) : -1.0f;
    camera->speedY = argc > 7 ? VXGF(args, 7) : -1.0f;
    camera->borderX = argc > 8 ? VXGF(args, 8) : 0.0f;
    camera->borderY = argc > 9 ? VXGF(args, 9) : 0.0f;
    // The 2D view is built around the view's centre. A view at (100, 50) sized 320 by 240 is built
    // around (260, 170).
    camera->Build2DView(camera->viewX + camera->viewWidth / 2.0f, camera->viewY + camera->viewHeight / 2.0f);
    Builtin_SetNumber(result, camera->GetID());
}

void F_CameraDestroy(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    // Only a camera that exists is destroyed; the result stays -1 either way.
    if (Checked(result, argc, args, 1, "camera_destroy() - wrong number of arguments") != nullptr)
        CameraManager.DestroyCamera(VXGI32(args, 0));
}

void F_CameraApply(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    if (CCamera* camera = Checked(result, argc, args, 1, "camera_apply() - wrong number of arguments"))
        camera->Apply();
}

void F_CameraGetActive(RValue& result, CInstance*, CInstance*, int, Args)
{
    const CCamera* active = CameraManager.GetActiveCamera();
    // -1 when no camera is active.
    Builtin_SetNumber(result, active != nullptr ? active->GetID() : -1);
}

void F_CameraGetDefault(RValue& result, CInstance*, CInstance*, int, Args)
{
    // The default id is reported only while a camera with that id exists; otherwise -1.
    Builtin_SetNumber(result, CameraManager.GetCamera(Camera_DefaultId) != nullptr ? Camera_DefaultId : -1);
}

// Takes no count check. An unknown id leaves the default unchanged, and the result is -1 in every
// case.
void F_CameraSetDefault(RValue& result, CInstance*, CInstance*, int, Args args)
{
    Builtin_SetNumber(result, -1.0);
    if (CCamera* camera = CameraArg(args))
        Camera_DefaultId = camera->GetID();
}

// The 16 entries of the matrix argument; false (after the report) when it
// is no array of exactly 16 in its first row.
bool MatrixArg(const RValue* value, const char* name, Matrix4x4& out)
{
    // Each failure shows its own message, built from the built-in's name, and the matrix is then
    // not stored.
    if (!Value_IsArrayValue(value)) {
        Error_Show((std::string(name) + "() - array invalid (has it been created properly?)").c_str(), false);
        return false;
    }
    if (!Value_ReadMatrix(value, out)) {
        Error_Show((std::string(name) + "() - must be 16 entries in array").c_str(), false);
        return false;
    }
    return true;
}

// Used before a matrix is read or replaced, so a pending rebuild runs before the new matrix is
// stored rather than after it.
void RebuildWhenDirty(CCamera* camera)
{
    if (camera->IsDirty())
        camera->BuildMatrices();
}

void F_CameraSetViewMat(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    CCamera* camera = Checked(result, argc, args, 2, "camera_set_view_mat() - wrong number of arguments");
    Matrix4x4 m;
    if (camera == nullptr || !MatrixArg(&args[1], "camera_set_view_mat", m))
        return;
    RebuildWhenDirty(camera);
    camera->SetViewMat(m.m);
}

void F_CameraSetProjMat(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    CCamera* camera = Checked(result, argc, args, 2, "camera_set_proj_mat() - wrong number of arguments");
    Matrix4x4 m;
    if (camera == nullptr || !MatrixArg(&args[1], "camera_set_proj_mat", m))
        return;
    RebuildWhenDirty(camera);
    camera->SetProjMat(m.m);
}

void F_CameraGetViewMat(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    CCamera* camera = Checked(result, argc, args, 1, "camera_get_view_mat() - wrong number of arguments");
    if (camera == nullptr)
        return;
    RebuildWhenDirty(camera);
    Value_SetFloatArray(&result, camera->viewMat.m, 16);
}

// What the renderer receives: the projection with y flipped.
void F_CameraGetProjMat(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    // m[5] is the second diagonal entry, so the identity with it negated scales y by -1. The
    // camera's stored projection is left unchanged.
    CCamera* camera = Checked(result, argc, args, 1, "camera_get_proj_mat() - wrong number of arguments");
    if (camera == nullptr)
        return;
    RebuildWhenDirty(camera);
    Matrix4x4 flip, flipped;
    Matrix_SetIdentity(flip);
    flip.m[5] = -1.0f;
    Matrix_Multiply(flipped, camera->projMat, flip);
    Value_SetFloatArray(&result, flipped.m, 16);
}

// Setters of one or two fields and getters of one, each with its count
// text; `dirty` rows make the matrices be rebuilt at the next use.
template <typename Set>
void SetterRow(RValue& result, int argc, Args args, int expected, const char* message, Set set, bool dirty)
{
    if (CCamera* camera = Checked(result, argc, args, expected, message)) {
        set(camera, args);
        if (dirty)
            camera->dirty = true;
    }
}

template <typename Get>
void GetterRow(RValue& result, int argc, Args args, const char* message, Get get)
{
    if (const CCamera* camera = Checked(result, argc, args, 1, message))
        Builtin_SetNumber(result, get(camera));
}

// The body sees the camera as c and the arguments as a. The count message is the built-in's name
// joined to a fixed suffix at compile time.
#define CAMERA_SET(fn, name, argc, dirty, body)                                              \
    void fn(RValue& result, CInstance*, CInstance*, int count, Args args)                    \
    {                                                                                        \
        SetterRow(result, count, args, argc, name "() - wrong number of arguments",          \
                  [](CCamera* c, const RValue* a) { body; }, dirty);                         \
    }
#define CAMERA_GET(fn, name, expr)                                                           \
    void fn(RValue& result, CInstance*, CInstance*, int count, Args args)                    \
    {                                                                                        \
        GetterRow(result, count, args, name "() - wrong number of arguments",                \
                  [](const CCamera* c) -> double { return expr; });                          \
    }

// Only the position, size and angle setters pass true for dirty. Scripts, speeds, borders and
// target change no matrix here.
CAMERA_SET(F_CameraSetUpdateScript, "camera_set_update_script", 2, false, c->updateScript = VXGI32(a, 1))
CAMERA_SET(F_CameraSetBeginScript, "camera_set_begin_script", 2, false, c->beginScript = VXGI32(a, 1))
CAMERA_SET(F_CameraSetEndScript, "camera_set_end_script", 2, false, c->endScript = VXGI32(a, 1))
CAMERA_SET(F_CameraSetViewPos, "camera_set_view_pos", 3, true, c->viewX = VXGF(a, 1); c->viewY = VXGF(a, 2))
CAMERA_SET(F_CameraSetViewSize, "camera_set_view_size", 3, true,
           c->viewWidth = VXGF(a, 1); c->viewHeight = VXGF(a, 2))
CAMERA_SET(F_CameraSetViewSpeed, "camera_set_view_speed", 3, false, c->speedX = VXGF(a, 1); c->speedY = VXGF(a, 2))
CAMERA_SET(F_CameraSetViewBorder, "camera_set_view_border", 3, false,
           c->borderX = VXGF(a, 1); c->borderY = VXGF(a, 2))
CAMERA_SET(F_CameraSetViewAngle, "camera_set_view_angle", 2, true, c->angle = VXGF(a, 1))
CAMERA_SET(F_CameraSetViewTarget, "camera_set_view_target", 2, false, c->target = VXGI32(a, 1))

CAMERA_GET(F_CameraGetUpdateScript, "camera_get_update_script", c->updateScript)
CAMERA_GET(F_CameraGetBeginScript, "camera_get_begin_script", c->beginScript)
CAMERA_GET(F_CameraGetEndScript, "camera_get_end_script", c->endScript)
CAMERA_GET(F_CameraGetViewX, "camera_get_view_x", c->viewX)
CAMERA_GET(F_CameraGetViewY, "camera_get_view_y", c->viewY)
CAMERA_GET(F_CameraGetViewWidth, "camera_get_view_width", c->viewWidth)
CAMERA_GET(F_CameraGetViewHeight, "camera_get_view_height", c->viewHeight)
CAMERA_GET(F_CameraGetViewSpeedX, "camera_get_view_speed_x", c->speedX)
CAMERA_GET(F_CameraGetViewSpeedY, "camera_get_view_speed_y", c->speedY)
CAMERA_GET(F_CameraGetViewBorderX, "camera_get_view_border_x", c->borderX)
CAMERA_GET(F_CameraGetViewBorderY, "camera_get_view_border_y", c->borderY)
CAMERA_GET(F_CameraGetViewAngle, "camera_get_view_angle", c->angle)
CAMERA_GET(F_CameraGetViewTarget, "camera_get_view_target", c->target)

#undef CAMERA_SET
#undef CAMERA_GET

// Views: an index outside 0-7 addresses view 0; without a current room the
// getters read 0 and the setters change nothing.
RoomView* ViewArg(const RValue* args)
{
    CRoom* room = Room_GetCurrent();
    if (room == nullptr)
        return nullptr;
    const int32_t index = VXGI32(args, 0);
    return &room->views[index >= 0 && index < ROOM_VIEW_COUNT ? index : 0];
}

int32_t NearestArg(const RValue* args, int index) { return int32_t(std::nearbyint(VXGR(args, index))); }

template <typename Get>
void ViewGetter(RValue& result, Args args, Get get)
{
    const RoomView* view = ViewArg(args);
    Builtin_SetNumber(result, view != nullptr ? get(view) : 0.0);
}

// Port changes move what is on screen: the view bounds are worked out anew.
template <typename Set>
void ViewSetter(RValue& result, Args args, Set set, bool portChange)
{
    // The result is always 0. Without a current room nothing is set and the cull bounds stay as
    // they are.
    Builtin_SetNumber(result, 0.0);
    if (RoomView* view = ViewArg(args)) {
        set(view, NearestArg(args, 1));
        if (portChange)
            Graphics_InvalidateCullBounds();
    }
}

#define VIEW_GET(fn, field)                                                                   \
    void fn(RValue& result, CInstance*, CInstance*, int, Args args)                           \
    {                                                                                         \
        ViewGetter(result, args, [](const RoomView* v) -> double { return double(v->field); }); \
    }
// conv is an expression in the rounded argument x, so visible becomes true only for values that
// round to 1 or more.
#define VIEW_SET(fn, field, conv, port)                                                       \
    void fn(RValue& result, CInstance*, CInstance*, int, Args args)                           \
    {                                                                                         \
        ViewSetter(result, args, [](RoomView* v, int32_t x) { v->field = conv; }, port);      \
    }

VIEW_GET(F_ViewGetCamera, cameraId)
VIEW_GET(F_ViewGetVisible, enabled)
VIEW_GET(F_ViewGetXport, portX)
VIEW_GET(F_ViewGetYport, portY)
VIEW_GET(F_ViewGetWport, portW)
VIEW_GET(F_ViewGetHport, portH)
VIEW_GET(F_ViewGetSurfaceId, surfaceId)
VIEW_SET(F_ViewSetCamera, cameraId, x, false)
VIEW_SET(F_ViewSetVisible, enabled, x > 0, false)
VIEW_SET(F_ViewSetXport, portX, x, true)
VIEW_SET(F_ViewSetYport, portY, x, true)
VIEW_SET(F_ViewSetWport, portW, x, true)
VIEW_SET(F_ViewSetHport, portH, x, true)
VIEW_SET(F_ViewSetSurfaceId, surfaceId, x, false)

#undef VIEW_GET
#undef VIEW_SET

struct Row {
    const char* name;
    BuiltinFunctionPtr function;
    int32_t argc;
};

// Each count is the one registered for the built-in. camera_create_view registers 4 but reads up
// to ten arguments.
const Row kRows[] = {
    {"camera_create", F_CameraCreate, 0},
    {"camera_create_view", F_CameraCreateView, 4},
    {"camera_destroy", F_CameraDestroy, 1},
    {"camera_apply", F_CameraApply, 1},
    {"camera_get_active", F_CameraGetActive, 0},
    {"camera_get_default", F_CameraGetDefault, 0},
    {"camera_set_default", F_CameraSetDefault, 1},
    {"camera_set_view_mat", F_CameraSetViewMat, 2},
    {"camera_set_proj_mat", F_CameraSetProjMat, 2},
    {"camera_set_update_script", F_CameraSetUpdateScript, 2},
    {"camera_set_begin_script", F_CameraSetBeginScript, 2},
    {"camera_set_end_script", F_CameraSetEndScript, 2},
    {"camera_set_view_pos", F_CameraSetViewPos, 3},
    {"camera_set_view_size", F_CameraSetViewSize, 3},
    {"camera_set_view_speed", F_CameraSetViewSpeed, 3},
    {"camera_set_view_border", F_CameraSetViewBorder, 3},
    {"camera_set_view_angle", F_CameraSetViewAngle, 2},
    {"camera_set_view_target", F_CameraSetViewTarget, 2},
    {"camera_get_view_mat", F_CameraGetViewMat, 1},
    {"camera_get_proj_mat", F_CameraGetProjMat, 1},
    {"camera_get_update_script", F_CameraGetUpdateScript, 1},
    {"camera_get_begin_script", F_CameraGetBeginScript, 1},
    {"camera_get_end_script", F_CameraGetEndScript, 1},
    {"camera_get_view_x", F_CameraGetViewX, 1},
    {"camera_get_view_y", F_CameraGetViewY, 1},
    {"camera_get_view_width", F_CameraGetViewWidth, 1},
    {"camera_get_view_height", F_CameraGetViewHeight, 1},
    {"camera_get_view_speed_x", F_CameraGetViewSpeedX, 1},
    {"camera_get_view_speed_y", F_CameraGetViewSpeedY, 1},
    {"camera_get_view_border_x", F_CameraGetViewBorderX, 1},
    {"camera_get_view_border_y", F_CameraGetViewBorderY, 1},
    {"camera_get_view_angle", F_CameraGetViewAngle, 1},
    {"camera_get_view_target", F_CameraGetViewTarget, 1},
    {"view_get_camera", F_ViewGetCamera, 1},
    {"view_get_visible", F_ViewGetVisible, 1},
    {"view_get_xport", F_ViewGetXport, 1},
    {"view_get_yport", F_ViewGetYport, 1},
    {"view_get_wport", F_ViewGetWport, 1},
    {"view_get_hport", F_ViewGetHport, 1},
    {"view_get_surface_id", F_ViewGetSurfaceId, 1},
    {"view_set_camera", F_ViewSetCamera, 2},
    {"view_set_visible", F_ViewSetVisible, 2},
    {"view_set_xport", F_ViewSetXport, 2},
    {"view_set_yport", F_ViewSetYport, 2},
    {"view_set_wport", F_ViewSetWport, 2},
    {"view_set_hport", F_ViewSetHport, 2},
    {"view_set_surface_id", F_ViewSetSurfaceId, 2},
};

}  // namespace
}  // namespace camera_builtins

void Camera_RegisterBuiltins()
{
    // Every row of kRows is registered once, in table order.
    for (const camera_builtins::Row& row : camera_builtins::kRows)
        Function_Register(row.name, row.function, row.argc);
}
