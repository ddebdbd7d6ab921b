/*
 * Draws one frame of the current room. DrawRoom checks the window, keeps the application surface
 * in step (created, resized or freed) and hands over to DrawFrame. DrawFrame runs pre-draw, then
 * renders every enabled view into the application surface when it is in use, or into a view's own
 * surface. After that it runs post-draw, puts the application surface on the window and draws the
 * GUI and the cursor. Port scale factors set by the view update map view ports to
 * application-surface pixels and are also given out through the frame mapping. A small cache keeps
 * copies of 2-D cameras keyed by their view rectangle.
 */
#include "runner/graphics/RoomDraw.h"

#include "runner/core/Error.h"
#include "runner/core/GameInfo.h"
#include "runner/data/SpriteDraw.h"
#include "runner/data/SpriteTable.h"
#include "runner/graphics/Batcher.h"
#include "runner/graphics/Device.h"
#include "runner/graphics/D3DState.h"
#include "runner/graphics/DrawDepth.h"
#include "runner/graphics/RenderState.h"
#include "runner/graphics/Surface.h"
#include "runner/graphics/TextureQuads.h"
#include "runner/graphics/TextureTable.h"
#include "runner/graphics/Transform.h"
#include "runner/graphics/ViewDraw.h"
#include "runner/graphics/gl/GLDevice.h"
#include "runner/room/Camera.h"
#include "runner/room/CameraManager.h"
#include "runner/room/Layer.h"
#include "runner/room/Room.h"
#include "runner/core/FrameClock.h"
#include "runner/run/InputState.h"
#include "runner/core/MainState.h"
#include "runner/run/MouseMapping.h"
#include "runner/core/StepClock.h"
#include "runner/run/WindowFunctions.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

AppSurfaceState AppSurface;
GUIState GUI;
int32_t View_Current = 0;
// Microseconds spent resetting the application-surface target, added up frame after frame by
// DrawFrame.
int64_t Graphics_GPUWaitTotal = 0;

namespace {

// When all 16 entries are in use, the entry with the oldest stamp is overwritten.
constexpr int kCameraCacheSize = 16;
constexpr float kCacheTolerance = 1e-05f;
// GUI offset value meaning "no offset given"; Graphics_ResetGUISize stores this same value.
constexpr double kNoOffset = 2147483648.0;

struct CameraCacheEntry {
    CCamera copy;
    // Otherwise the frame count at which the entry was last stored or matched.
    int64_t stamp = -1;  // -1: free
};
CameraCacheEntry g_cameraCache[kCameraCacheSize];
// Scale from view-port units to application-surface pixels: ports spanning 0..640 with a 1280-wide
// surface give 2.0.
float g_portScaleX = 1.0f, g_portScaleY = 1.0f;

struct WindowSizeValue {
    int32_t width, height;
};

WindowSizeValue WindowSize()
{
    WindowSizeValue w{0, 0};
    if (GLDevice_Get() != nullptr)
        w = {GLDevice_Get()->WindowWidth(), GLDevice_Get()->WindowHeight()};
    else
        Graphics_GetScreenSize(&w.width, &w.height);
    return w;
}

// The frame-rate display's frame count stamps the camera cache.
int64_t FrameCounter() { return Frame.framesRun; }

bool NewModel() { return Game_NewObjectModel(); }

int64_t MicrosecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
}

void ClearWindow()
{
    // The top byte is forced to opaque and only the low 24 bits of the game's window colour are
    // kept.
    Graphics_Clear(0xFF000000u | (Options_Game.windowColour & 0xFFFFFF), 1.0f, 0, Clear_Colour);
}

bool Near(float a, float b) { return std::fabs(a - b) < kCacheTolerance; }

CameraCacheEntry* CameraCache_Find(float x, float y, float w, float h, float angle)
{
    for (CameraCacheEntry& e : g_cameraCache) {
        const CCamera& c = e.copy;
        if (e.stamp >= 0 && Near(c.viewX, x) && Near(c.viewY, y) && Near(c.viewWidth, w) && Near(c.viewHeight, h) &&
            Near(c.angle, angle)) {
            // A hit refreshes the stamp, so rectangles used every frame are not the ones evicted.
            e.stamp = FrameCounter();
            return &e;
        }
    }
    return nullptr;
}

void CameraCache_Insert(const CCamera* camera)
{
    CameraCacheEntry* slot = nullptr;
    // The first free entry wins at once; otherwise the entry with the smallest stamp is taken,
    // e.g. stamps 5, 3, 9 pick the one with 3.
    for (CameraCacheEntry& e : g_cameraCache) {
        if (e.stamp < 0) {
            slot = &e;
            break;
        }
        if (slot == nullptr || e.stamp < slot->stamp)
            slot = &e;
    }
    slot->copy.CopyFrom(camera);
    slot->stamp = FrameCounter();
}

void SetPerspectiveViewRect(float x, float y, float w, float h, float angle, CCamera* camera)
{
    // The angle arrives in degrees and is negated before the conversion to radians.
    const float r = -angle * 3.1415927f / 180.0f;
    // The eye sits the view's width back from the rectangle's centre, looking at the centre on z =
    // 0, with the up vector turned by the angle.
    const float eye[3] = {x + w / 2, y + h / 2, -w}, target[3] = {x + w / 2, y + h / 2, 0},
                up[3] = {std::sin(r), std::cos(r), 0};
    Matrix4x4 view, projection;
    Matrix_BuildLookAt(view, eye, target, up);
    Matrix_BuildPerspective(projection, 1.0f, -(h / w), 1.0f, 32000.0f);
    camera->SetViewMat(view.m);
    camera->SetProjMat(projection.m);
    camera->Apply();
    Camera_ViewRect = CameraViewRect{x, y, w, h, angle};
    Graphics_SetViewBounds(x, y, w, h, angle);
}

// Letterboxing of a surface inside a rectangle with keep aspect.
void FitRect(int32_t surface, float& x, float& y, float& width, float& height, bool keepAspect)
{
    const int32_t sw = Surface_GetWidth(surface), sh = Surface_GetHeight(surface);
    // Without keep aspect, or with any size not positive, the rectangle is left as given.
    if (!keepAspect || sw <= 0 || sh <= 0 || width <= 0 || height <= 0)
        return;
    const float a = float(sw) / float(sh);
    // E.g. a 320x240 surface in 800x400: width/a is 600, which is more than 400, so width becomes
    // 533.3 and x moves right by 133.3. An exact fit changes nothing.
    if (height > width / a) {
        const float h = width * float(sh) / float(sw);
        y += (height - h) / 2;
        height = h;
    } else if (height < width / a) {
        const float w = height * a;
        x += (width - w) / 2;
        width = w;
    }
}

// Where the application surface is shown in the window, in whole pixels
// as the mouse mapping has it: the letterbox bars are truncated, so a
// fractional bar makes the shown area a pixel smaller than the exact fit.
GraphicsRect AppSurfaceRect(const WindowSizeValue& window)
{
    GraphicsRect r{0, 0, window.width, window.height};
    const int32_t app = Surface_GetApplicationSurface();
    const int32_t sw = Surface_GetWidth(app), sh = Surface_GetHeight(app);
    if (!AppSurface.keepAspect || !AppSurface.enabled || !Surface_Exists(app) || sw <= 0 || sh <= 0)
        return r;
    const float a = float(sw) / float(sh);
    const float w = float(window.width), h = float(window.height);
    // E.g. a 1000x600 window and a 320x240 surface: bars at the sides, left 100, right 900. A
    // 1001-wide window gives left int(100.5) = 100 and still right 900.
    if (h > w / a) {
        r.top = int32_t((h - w / a) * 0.5f);
        r.bottom = int32_t(float(r.top) + w / a);
    } else {
        r.left = int32_t((w - h * a) * 0.5f);
        r.right = int32_t(float(r.left) + h * a);
    }
    return r;
}

bool AppSurfaceInUse() { return AppSurface.enabled && Surface_Exists(Surface_GetApplicationSurface()); }

void AppSurfaceUpkeep(const WindowSizeValue& window)
{
    int32_t id = Surface_GetApplicationSurface();
    // A disabled surface follows the window size and is freed, leaving no application surface
    // (-1).
    if (!AppSurface.enabled) {
        AppSurface.width = window.width;
        AppSurface.height = window.height;
        if (Surface_Exists(id))
            Surface_Free(id, true);
        Surface_SetApplicationSurface(-1);
        return;
    }
    // Coming back from disabled, the size kept by AppSurface_SetEnabled is restored.
    if (!AppSurface.enabledLastFrame && AppSurface.keptWidth > 0 && AppSurface.keptHeight > 0) {
        AppSurface.width = AppSurface.keptWidth;
        AppSurface.height = AppSurface.keptHeight;
    }
    // The surface starts at the game's window size from its header, which
    // a window made full-screen no longer has.
    if (AppSurface.width <= 0 || AppSurface.height <= 0) {
        const bool fromHeader = GameHeader.windowWidth > 0 && GameHeader.windowHeight > 0;
        AppSurface.width = fromHeader ? int32_t(GameHeader.windowWidth) : window.width;
        AppSurface.height = fromHeader ? int32_t(GameHeader.windowHeight) : window.height;
    }
    if (!Surface_Exists(id)) {
        id = Surface_Create(AppSurface.width, AppSurface.height, -1);
        Surface_SetApplicationSurface(id);
        // The window's base size is set only when creation gives a valid id.
        if (id >= 0)
            Window_SetBaseSize(AppSurface.width, AppSurface.height);
    }
    if (AppSurface.resizePending) {
        // The request is consumed even when the resize fails, and the stored size changes only on
        // success.
        AppSurface.resizePending = false;
        if (Surface_Exists(id) && Surface_Resize(id, AppSurface.pendingWidth, AppSurface.pendingHeight)) {
            AppSurface.width = AppSurface.pendingWidth;
            AppSurface.height = AppSurface.pendingHeight;
        }
    }
}

void ApplicationSize(const WindowSizeValue& window, int32_t* width, int32_t* height)
{
    // Without an application surface the window size stands in for it.
    const int32_t id = Surface_GetApplicationSurface();
    *width = Surface_Exists(id) ? Surface_GetWidth(id) : window.width;
    *height = Surface_Exists(id) ? Surface_GetHeight(id) : window.height;
}

// The legacy view follows its object as a camera follows its target.
void FollowLegacy(RoomView& view)
{
    if (view.followObject < 0)
        return;
    // A temporary camera carries the view's position, borders and speeds, and only the moved
    // position is copied back.
    CCamera follower;
    follower.viewX = view.viewX;
    follower.viewY = view.viewY;
    follower.viewWidth = view.viewW;
    follower.viewHeight = view.viewH;
    follower.borderX = float(view.borderX);
    follower.borderY = float(view.borderY);
    follower.speedX = float(view.speedX);
    follower.speedY = float(view.speedY);
    follower.target = view.followObject;
    follower.Update();
    view.viewX = follower.viewX;
    view.viewY = follower.viewY;
}

void Views_Update(CRoom* room, const WindowSizeValue& window)
{
    // With views off, every view port is cleared and the scales keep their last values.
    if (!room->enableViews) {
        for (int32_t i = 0; i < ROOM_VIEW_COUNT; ++i)
            Window_ClearViewPort(i);
        return;
    }
    for (int32_t i = 0; i < ROOM_VIEW_COUNT; ++i) {
        RoomView& v = room->views[i];
        if (!v.enabled)
            continue;
        if (NewModel()) {
            // View_Current is set before each camera update, so the camera sees the index of the
            // view it belongs to.
            View_Current = i;
            if (CCamera* camera = CameraManager.GetCamera(v.cameraId))
                camera->Update();
        } else {
            FollowLegacy(v);
        }
    }
    // Extremes start inverted so the first enabled view sets them. With no enabled view, right
    // stays below left and neither scale changes.
    int32_t left = 0x7FFFFFFF, top = 0x7FFFFFFF, right = -0x7FFFFFFF, bottom = -0x7FFFFFFF;
    for (int32_t i = 0; i < ROOM_VIEW_COUNT; ++i) {
        const RoomView& v = room->views[i];
        Window_ClearViewPort(i);
        if (!v.enabled)
            continue;
        Window_SetViewPort(i, float(v.portX), float(v.portY), float(v.portW), float(v.portH), v.viewX, v.viewY, v.viewW,
                           v.viewH, v.angle, v.surfaceId, v.cameraId);
        left = std::min(left, v.portX);
        top = std::min(top, v.portY);
        right = std::max(right, v.portX + v.portW);
        bottom = std::max(bottom, v.portY + v.portH);
    }
    int32_t appWidth = 0, appHeight = 0;
    ApplicationSize(window, &appWidth, &appHeight);
    // A union without extent keeps the previous scale instead of dividing
    // by zero.
    if (right > left)
        g_portScaleX = float(appWidth) / float(right - left);
    if (bottom > top)
        g_portScaleY = float(appHeight) / float(bottom - top);
}

void DrawOneView(CRoom* room, int32_t index)
{
    const RoomView& v = room->views[index];
    View_Current = index;
    // A surface id that no longer exists falls back to drawing into the port.
    const bool toSurface = v.surfaceId != -1 && Surface_Exists(v.surfaceId);
    bool pushed = false;
    if (!toSurface) {
        // The port is scaled into application-surface pixels by the factors from Views_Update.
        Graphics_SetViewArea(int(float(v.portX) * g_portScaleX), int(float(v.portY) * g_portScaleY),
                             int(float(v.portW) * g_portScaleX), int(float(v.portH) * g_portScaleY));
    } else {
        VertexBatchFlush();
        if (NewModel())
            CameraManager.SetActiveCamera(v.cameraId);
        // The result records whether this call pushed a target, so the reset below undoes only its
        // own push.
        pushed = Surface_SetTargetExt(0, v.surfaceId);
        Graphics_SetViewArea(0, 0, Surface_GetWidth(v.surfaceId), Surface_GetHeight(v.surfaceId));
    }
    if (NewModel()) {
        if (CCamera* camera = CameraManager.SetActiveCamera(v.cameraId)) {
            camera->RunBeginScript();
            camera->Apply();
        }
    } else {
        // The legacy model sets the view straight from the view's rectangle and angle.
        Graphics_SetView(v.viewX, v.viewY, v.viewW, v.viewH, v.angle);
    }
    const GraphicsRect bounds = Graphics_GetViewBounds();
    DrawTheRoom(bounds);
    // The target is reset before the camera's end script runs, so that script draws to the
    // previous target.
    if (pushed)
        Surface_ResetTarget();
    if (NewModel()) {
        if (CCamera* active = CameraManager.GetActiveCamera())
            active->RunEndScript();
        // The active camera is cleared so later drawing does not go through this view's camera.
        CameraManager.SetActiveCamera(-1);
    }
}

void DrawViews(CRoom* room, const WindowSizeValue& window)
{
    if (room->enableViews) {
        // The screen is cleared only with views enabled and the room asking for it; without views,
        // nothing is cleared here.
        if (room->viewsClearScreen)
            ClearWindow();
        for (int32_t i = 0; i < ROOM_VIEW_COUNT; ++i)
            if (room->views[i].enabled)
                DrawOneView(room, i);
        View_Current = 0;
        VertexBatchFlush();
        return;
    }
    View_Current = 0;
    VertexBatchFlush();
    int32_t appWidth = 0, appHeight = 0;
    ApplicationSize(window, &appWidth, &appHeight);
    // Without views, the whole room is drawn into an area the size of the application surface.
    Graphics_SetViewArea(0, 0, appWidth, appHeight);
    if (NewModel())
        Camera_SetDefaultViewRect(0, 0, float(room->width), float(room->height), 0);
    else
        Graphics_SetView(0, 0, float(room->width), float(room->height), 0);
    const GraphicsRect bounds = Graphics_GetViewBounds();
    DrawTheRoom(bounds);
}

bool LegacyTilesUnsorted(const CRoom* room)
{
    // Tiles are kept in descending depth: depths 10, 5, 7 report unsorted because 7 > 5.
    for (int32_t i = 1; i < room->tileCount; ++i)
        if (room->tiles[i].depth > room->tiles[i - 1].depth)
            return true;
    return false;
}

// An unbalanced stack is reported once and unwound, so that the next frame
// starts drawing into the window again instead of into a game's surface
// (and the stack cannot overflow frame after frame).
bool SurfaceStackBalanced()
{
    if (Surface_StackDepth() == 0)
        return true;
    Error_Show("Unbalanced surface stack. You MUST use surface_reset_target() for each set.", false);
    // The loop stops if a reset fails, so a stack that cannot shrink does not loop forever.
    while (Surface_StackDepth() > 0)
        if (!Surface_ResetTarget())
            break;
    return false;
}

void DrawCursor(const WindowSizeValue& window)
{
    CSprite* sprite = Sprite_Get(Run_CursorSprite);
    if (sprite == nullptr)
        return;
    Matrix4x4 view;
    // The translation by half the window moves the origin to the window's top-left, at the same z
    // of 16000 as the GUI view.
    Matrix_BuildTranslation(view, -float(window.width) / 2, -float(window.height) / 2, 16000.0f);
    Graphics_SetMatrix(GraphicsMatrix_View, view.m);
    const bool bypass = Surface_CullingBypass;
    // Culling is bypassed for the cursor and the previous value is put back afterwards.
    Surface_CullingBypass = true;
    SpriteDraw(sprite, float(Step_Counter), float(IO_Step.mouseX), float(IO_Step.mouseY), 1, 1, 0, 0xFFFFFF, 1);
    Surface_CullingBypass = bypass;
}

void DrawGUI(const WindowSizeValue&)
{
    // The flag is raised around the three GUI events, which run in the order begin, main, end.
    GUI.inGUI = true;
    Graphics_SetDefaultGUIView();
    const GraphicsRect bounds = Graphics_GetViewBounds();
    Room_DispatchDrawEvent(bounds, DrawEvent_Type, DrawEvent_GUIBegin);
    Room_DispatchDrawEvent(bounds, DrawEvent_Type, DrawEvent_GUI);
    Room_DispatchDrawEvent(bounds, DrawEvent_Type, DrawEvent_GUIEnd);
    GUI.inGUI = false;
}

// The frame of a room, after the upkeep; false when it ended early.
bool DrawFrame(CRoom* room, const WindowSizeValue& window)
{
    const bool newModel = NewModel();
    const bool saved3D = Graphics_3DMode;
    // Under the new model, pre-draw runs with 3-D mode off, over the whole window.
    if (newModel)
        Graphics_3DMode = false;
    Graphics_SetViewArea(0, 0, window.width, window.height);
    if (newModel)
        Camera_SetDefaultViewRect(0, 0, float(window.width), float(window.height), 0);
    else
        Graphics_SetView(0, 0, float(window.width), float(window.height), 0);
    g_portScaleX = g_portScaleY = 1.0f;

    const GraphicsRect windowRect{0, 0, window.width, window.height};
    // The clear is offered to the pre-draw dispatch; if it returns true, the window is not cleared
    // again after the views.
    bool clearPending = room->clearDisplay && AppSurface.enabled;
    if (Room_DispatchPreDraw(windowRect, DrawEvent_Type, DrawEvent_PreDraw, clearPending ? ClearWindow : nullptr))
        clearPending = false;

    Graphics_3DMode = saved3D;
    const bool toApp = AppSurfaceInUse() && Surface_SetTargetExt(0, Surface_GetApplicationSurface());
    Views_Update(room, window);
    // Legacy tiles are sorted only when the room has no layers, or none with content.
    if (Layer_RoomSetIfAny(room) == nullptr || Layer_RoomSetIfAny(room)->count == 0) {
        if (LegacyTilesUnsorted(room))
            room->SortTiles();
    }
    DrawViews(room, window);
    if (toApp) {
        // The time taken by the reset is added to Graphics_GPUWaitTotal.
        const auto start = std::chrono::steady_clock::now();
        Surface_ResetTarget();
        Graphics_GPUWaitTotal += MicrosecondsSince(start);
    }

    const bool saved3DPost = Graphics_3DMode;
    Graphics_3DMode = false;
    Graphics_SetViewArea(0, 0, window.width, window.height);
    Graphics_SetView(0, 0, float(window.width), float(window.height), 0);
    // Post-draw works in window pixels with scale 1. The view scales are put back afterwards so
    // the frame mapping still reports them.
    const float savedSX = g_portScaleX, savedSY = g_portScaleY;
    g_portScaleX = g_portScaleY = 1.0f;
    if (clearPending)
        ClearWindow();
    Room_DispatchDrawEvent(windowRect, DrawEvent_Type, DrawEvent_PostDraw);
    // An unbalanced stack ends the frame before the application surface, the GUI and the cursor
    // are drawn.
    if (!SurfaceStackBalanced()) {
        // The frame ends early, but the game's 3-D mode is kept rather than
        // lost to an unrelated error.
        Graphics_3DMode = saved3DPost;
        return false;
    }

    g_portScaleX = savedSX;
    g_portScaleY = savedSY;
    if (newModel)
        Graphics_SetDrawDepth(0);
    if (AppSurfaceInUse() && AppSurface.drawEnabled)
        AppSurface_DrawToWindow(Surface_GetApplicationSurface(), 0, 0, float(window.width), float(window.height),
                                AppSurface.keepAspect, true);
    // The GUI and the cursor are drawn with 3-D drawing switched off
    // properly (depth testing too), and the game's 3-D mode comes back
    // with its perspective choice afterwards.
    const bool savedPerspective = g_RenderStateCache.perspective;
    Graphics_3DMode = saved3DPost;
    Graphics_Set3DMode(false);
    if (!newModel)
        Graphics_SetDrawDepth(0);
    DrawGUI(window);
    DrawCursor(window);
    Graphics_Set3DMode(saved3DPost);
    RenderState_SetPerspective(savedPerspective);
    return true;
}

}  // namespace

// The size is kept only when switching away from enabled, and AppSurfaceUpkeep restores it when
// the surface is enabled again.
void AppSurface_SetEnabled(bool on)
{
    if (AppSurface.enabled) {
        AppSurface.keptWidth = AppSurface.width;
        AppSurface.keptHeight = AppSurface.height;
    }
    AppSurface.enabled = on;
}

void AppSurface_RequestResize(int32_t width, int32_t height)
{
    // A size the surface cannot take is refused here rather than freeing
    // the surface at the next frame.
    if (width <= 0 || height <= 0)
        return;
    AppSurface.resizePending = true;
    AppSurface.pendingWidth = width;
    AppSurface.pendingHeight = height;
}

void AppSurface_DrawToWindow(int32_t surface, float x, float y, float width, float height, bool keepAspect,
                             bool resetStates)
{
    VertexBatchFlush();
    // A surface without a texture draws nothing, though the batch has already been flushed.
    if (Surface_GetTexture(surface) < 0)
        return;
    IGraphicsDevice* device = Graphics_Device();
    // These states are zeroed so culling, depth, lighting, fog, blending, alpha test and stencil
    // do not alter the copy.
    static constexpr int kCopySpoilers[] = {RS_CullMode, RS_ZEnable, RS_Lighting, RS_FogEnable,
                                            RS_BlendEnable, RS_AlphaTestEnable, RS_StencilEnable};
    if (resetStates && device != nullptr)
        for (int id : kCopySpoilers)
            device->StateManager_SetRenderState(id, 0);
    FitRect(surface, x, y, width, height, keepAspect);
    // Shown 1:1 over the whole frame, the surface is copied rather than
    // drawn: the device can then present it without a pass of its own.
    const TextureEntry* entry = Texture_GetEntry(Surface_GetTexture(surface));
    // 1:1 means an exact float match of position and size after letterboxing. Any other placement,
    // or a failed device copy, falls back to a stretched draw.
    const bool oneToOne = resetStates && x == 0 && y == 0 && width == float(Surface_GetWidth(surface)) &&
                          height == float(Surface_GetHeight(surface));
    if (!oneToOne || device == nullptr || entry == nullptr || !device->CopyToFrame(entry->texture))
        Surface_DrawStretched(surface, x, y, width, height, 0xFFFFFF, 1.0f);
    VertexBatchFlush();
    // After the states were zeroed, the cached render state is forced back onto the device.
    if (resetStates)
        RenderState_ForceApply();
}

void Graphics_ResetGUISize()
{
    // A size of -1 makes Graphics_SetGUIView use the application surface's size.
    GUI.width = -1;
    GUI.height = -1;
    GUI.maximise = false;
    GUI.xscale = 1.0f;
    GUI.yscale = 1.0f;
    GUI.xoffset = 2147483648.0;
    GUI.yoffset = 2147483648.0;
}

void Graphics_SetDefaultGUIView()
{
    const WindowSizeValue window = WindowSize();
    Graphics_SetViewArea(0, 0, window.width, window.height);
    Matrix4x4 projection;
    // The orthographic projection covers the whole window and flips y through the negated height.
    Matrix_BuildOrtho(projection, float(window.width), -float(window.height), 1.0f, 32000.0f);
    Graphics_SetMatrix(GraphicsMatrix_Projection, projection.m);
    Graphics_SetGUIView();
}

void Graphics_SetGUIView()
{
    const WindowSizeValue window = WindowSize();
    const float ww = float(window.width), wh = float(window.height);
    float sx = 1, sy = 1, ox = 0, oy = 0;
    // Maximised, the GUI uses its own scale and offsets around the window centre, with an unset
    // offset counting as 0.
    if (GUI.maximise) {
        sx = GUI.xscale;
        sy = GUI.yscale;
        ox = -std::floor(ww / 2) + (GUI.xoffset != kNoOffset ? float(GUI.xoffset) : 0.0f);
        oy = -std::floor(wh / 2) + (GUI.yoffset != kNoOffset ? float(GUI.yoffset) : 0.0f);
    } else {
        int32_t appWidth = 0, appHeight = 0;
        ApplicationSize(window, &appWidth, &appHeight);
        const float guiW = float(GUI.width >= 0 ? GUI.width : appWidth);
        const float guiH = float(GUI.height >= 0 ? GUI.height : appHeight);
        const GraphicsRect shown = AppSurfaceRect(window);
        // E.g. a 1000x600 window showing a 320x240 surface at 100..900: a default GUI gets scales
        // of 2.5, ox = -400 and oy = -300, so GUI x 0 lands on window x 100.
        const float w = float(shown.right - shown.left), h = float(shown.bottom - shown.top);
        // A GUI of no size is drawn unscaled rather than through an
        // infinite scale.
        sx = guiW > 0 ? w / guiW : 1.0f;
        sy = guiH > 0 ? h / guiH : 1.0f;
        ox = -std::floor(w / 2);
        oy = -std::floor(h / 2);
    }
    Matrix4x4 view;
    Matrix_SetIdentity(view);
    view.m[0] = sx;
    view.m[5] = sy;
    view.m[12] = ox;
    view.m[13] = oy;
    view.m[14] = 16000.0f;
    // The inverse maps window pixels back to GUI units. In the example, inv[12] is -40, so window
    // x 100 gives GUI x 0.
    float* inv = GUI.inverseView;
    std::memset(inv, 0, sizeof GUI.inverseView);
    inv[0] = 1 / sx;
    inv[5] = 1 / sy;
    inv[10] = 1;
    inv[12] = -(ww / 2 + ox) / sx;
    inv[13] = -(wh / 2 + oy) / sy;
    inv[14] = -1;
    inv[15] = 1;
    Graphics_SetMatrix(GraphicsMatrix_View, view.m);
    // The bounds cover the whole window in GUI units, bars included: the example gives x from -40
    // to 360.
    View_SetBounds(GraphicsRect{int32_t(std::floor((-ww / 2 - ox) / sx)), int32_t(std::floor((-wh / 2 - oy) / sy)),
                                int32_t(std::ceil((ww / 2 - ox) / sx)), int32_t(std::ceil((wh / 2 - oy) / sy))});
}

void DrawRoom()
{
    const WindowSizeValue window = WindowSize();
    // A window without area (minimised) has nothing to draw into, and its
    // views would divide by zero sizes.
    if (window.width <= 0 || window.height <= 0)
        return;
    // Keep aspect is read from the game's header flags on every frame.
    AppSurface.keepAspect = (GameHeader.infoFlags & DisplayFlag_KeepAspect) != 0;
    AppSurfaceUpkeep(window);
    // Stored after the upkeep, so the next frame's upkeep sees whether the surface was enabled in
    // this one.
    AppSurface.enabledLastFrame = AppSurface.enabled;
    CRoom* room = Room_GetCurrent();
    if (room == nullptr)
        return;
    DrawFrame(room, window);
    View_Current = 0;
}

void Graphics_UpdateScreenSize()
{
    const CRoom* room = Room_GetCurrent();
    if (room == nullptr)
        return;
    int32_t width = room->width, height = room->height;
    if (room->enableViews) {
        // With views, the size is the union of enabled ports' far edges, starting from a minimum
        // of 8.
        width = height = 8;
        for (const RoomView& v : room->views)
            if (v.enabled) {
                width = std::max(width, v.portX + v.portW);
                height = std::max(height, v.portY + v.portH);
            }
    }
    const int maxW = Display_GetFrameMaxWidth(), maxH = Display_GetFrameMaxHeight();
    // A maximum of zero or less means no limit.
    if (maxW > 0)
        width = std::min(width, maxW);
    if (maxH > 0)
        height = std::min(height, maxH);
    int current[2] = {0, 0};
    Graphics_GetScreenSize(&current[0], &current[1]);
    // The screen size is set only when it differs from the current one.
    if (current[0] != width || current[1] != height)
        Graphics_SetScreenSize(width, height);
}

void Camera_SetViewRect(float x, float y, float width, float height, float angle, CCamera* camera)
{
    if (camera == nullptr)
        return;
    // Cameras that are not 2-D get a perspective view and never use the cache.
    if (!camera->Is2D()) {
        SetPerspectiveViewRect(x, y, width, height, angle, camera);
        return;
    }
    // The cache is keyed only by rectangle and angle, so any 2-D camera given matching values
    // takes the stored copy whole.
    if (CameraCacheEntry* cached = CameraCache_Find(x, y, width, height, angle)) {
        camera->CopyFrom(&cached->copy);
        camera->Apply();
        return;
    }
    camera->SetViewX(x);
    camera->SetViewY(y);
    camera->SetViewWidth(width);
    camera->SetViewHeight(height);
    camera->SetViewAngle(angle);
    camera->Build2DView(x + width / 2, y + height / 2);
    camera->Apply();
    // The new state is cached after Apply, so a later hit restores the full built camera.
    CameraCache_Insert(camera);
}

void Camera_SetDefaultViewRect(float x, float y, float width, float height, float angle)
{
    Camera_SetViewRect(x, y, width, height, angle, CameraManager.GetCamera(Camera_DefaultId));
    CameraManager.SetActiveCamera(Camera_DefaultId);
}

void CameraCache_Clear()
{
    for (CameraCacheEntry& e : g_cameraCache)
        e.stamp = -1;
}

bool Camera_ActiveIs2D()
{
    const CCamera* c = CameraManager.GetActiveCamera();
    // With no active camera, the result counts as 2-D.
    return c == nullptr || c->Is2D();
}

FrameMapping Graphics_GetFrameMapping()
{
    const WindowSizeValue window = WindowSize();
    FrameMapping m{};
    m.windowWidth = window.width;
    m.windowHeight = window.height;
    ApplicationSize(window, &m.surfaceWidth, &m.surfaceHeight);
    const GraphicsRect shown = AppSurfaceRect(window);
    m.left = shown.left;
    m.top = shown.top;
    m.right = shown.right;
    m.bottom = shown.bottom;
    // The port scales are whatever the last Views_Update or DrawFrame left behind.
    m.portScaleX = g_portScaleX;
    m.portScaleY = g_portScaleY;
    return m;
}
