/*
 * DrawRoom checks that the window has area, brings the application surface in line with the
 * AppSurface settings, and passes the current room to DrawFrame. DrawFrame switches between window
 * coordinates and the application surface. Around each stage it saves and restores Graphics_3DMode
 * and AppSurface_PortScaleX and AppSurface_PortScaleY. Views_Update positions every view and sets
 * the port-to-surface scale, and DrawViews then uses that scale for the viewport rectangles.
 * Whether a view is positioned by a camera or by a temporary follower, and whether it is set
 * through the camera calls or Graphics_SetView, depends on the object model.
 */
#include "runner/run/RoomDraw.h"

#include "runner/core/Error.h"
#include "runner/core/GameInfo.h"
#include "runner/data/SpriteDraw.h"
#include "runner/data/SpriteTable.h"
#include "runner/graphics/AppSurface.h"
#include "runner/graphics/Batcher.h"
#include "runner/graphics/Device.h"
#include "runner/graphics/D3DState.h"
#include "runner/graphics/DrawDepth.h"
#include "runner/graphics/GuiView.h"
#include "runner/graphics/RenderState.h"
#include "runner/graphics/Surface.h"
#include "runner/graphics/TextureQuads.h"
#include "runner/graphics/TextureTable.h"
#include "runner/graphics/Transform.h"
#include "runner/run/ViewDraw.h"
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

int32_t View_Current = 0;
int64_t Graphics_GPUWaitTotal = 0;

namespace {

bool NewModel() { return Game_NewObjectModel(); }

int64_t MicrosecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
}

void ClearWindow()
{
    // The window colour's low 24 bits are used with the alpha byte forced to 0xFF, so 0x12345678
    // clears to 0xFF345678.
    Graphics_Clear(0xFF000000u | (Options_Game.windowColour & 0xFFFFFF), 1.0f, 0, Clear_Colour);
}

// A disabled surface is freed, its id is set to -1 and its size follows the window. An enabled
// surface gets restored or default sizes, is created when missing, and takes any pending resize.
void AppSurfaceUpkeep(const WindowSizeValue& window)
{
    int32_t id = Surface_GetApplicationSurface();
    if (!AppSurface.enabled) {
        AppSurface.width = window.width;
        AppSurface.height = window.height;
        if (Surface_Exists(id))
            Surface_Free(id, true);
        Surface_SetApplicationSurface(-1);
        return;
    }
    // This applies only on the first enabled frame after a disabled one, and only when a kept size
    // exists.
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
    // Window_SetBaseSize follows only a creation that returned a non-negative id.
    if (!Surface_Exists(id)) {
        id = Surface_Create(AppSurface.width, AppSurface.height, -1);
        Surface_SetApplicationSurface(id);
        if (id >= 0)
            Window_SetBaseSize(AppSurface.width, AppSurface.height);
    }
    if (AppSurface.resizePending) {
        // The flag is cleared before the attempt, so a resize that fails or finds no surface is
        // dropped rather than retried, and the size stays as it was.
        AppSurface.resizePending = false;
        if (Surface_Exists(id) && Surface_Resize(id, AppSurface.pendingWidth, AppSurface.pendingHeight)) {
            AppSurface.width = AppSurface.pendingWidth;
            AppSurface.height = AppSurface.pendingHeight;
        }
    }
}

// The legacy view follows its object as a camera follows its target.
void FollowLegacy(RoomView& view)
{
    if (view.followObject < 0)
        return;
    // A temporary camera carries the view's rectangle, border and speed so that its Update can
    // compute the new position. Only viewX and viewY are written back.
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
    // With views off, every viewport is cleared and the port scale stays as the caller set it.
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
            View_Current = i;
            if (CCamera* camera = CameraManager.GetCamera(v.cameraId))
                camera->Update();
        } else {
            FollowLegacy(v);
        }
    }
    // The union starts inverted. With no enabled view, right stays below left and neither scale
    // changes.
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
    // The scale maps port units to application surface pixels. For example, ports spanning x 0 to
    // 640 on a 1280-wide surface give AppSurface_PortScaleX 2.0.
    int32_t appWidth = 0, appHeight = 0;
    AppSurface_Size(window, &appWidth, &appHeight);
    // A union without extent keeps the previous scale instead of dividing
    // by zero.
    if (right > left)
        AppSurface_PortScaleX = float(appWidth) / float(right - left);
    if (bottom > top)
        AppSurface_PortScaleY = float(appHeight) / float(bottom - top);
}

void DrawOneView(CRoom* room, int32_t index)
{
    const RoomView& v = room->views[index];
    View_Current = index;
    // A view draws into its own surface only when that surface exists. Otherwise it draws into its
    // port scaled by the port scale, so port x 100 at scale 2.0 becomes pixel 200.
    const bool toSurface = v.surfaceId != -1 && Surface_Exists(v.surfaceId);
    bool pushed = false;
    if (!toSurface) {
        Graphics_SetViewArea(int(float(v.portX) * AppSurface_PortScaleX), int(float(v.portY) * AppSurface_PortScaleY),
                             int(float(v.portW) * AppSurface_PortScaleX), int(float(v.portH) * AppSurface_PortScaleY));
    } else {
        // Pending vertices are flushed before the target changes, so they land on the previous
        // target.
        VertexBatchFlush();
        if (NewModel())
            CameraManager.SetActiveCamera(v.cameraId);
        // pushed records whether a target was actually pushed, so the pop after drawing matches
        // it.
        pushed = Surface_SetTargetExt(0, v.surfaceId);
        Graphics_SetViewArea(0, 0, Surface_GetWidth(v.surfaceId), Surface_GetHeight(v.surfaceId));
    }
    if (NewModel()) {
        // The camera is made active before its begin script and Apply. Its end script runs after
        // the room is drawn, and then no camera is left active.
        if (CCamera* camera = CameraManager.SetActiveCamera(v.cameraId)) {
            camera->RunBeginScript();
            camera->Apply();
        }
    } else {
        Graphics_SetView(v.viewX, v.viewY, v.viewW, v.viewH, v.angle);
    }
    const GraphicsRect bounds = Graphics_GetViewBounds();
    DrawTheRoom(bounds);
    if (pushed)
        Surface_ResetTarget();
    if (NewModel()) {
        if (CCamera* active = CameraManager.GetActiveCamera())
            active->RunEndScript();
        CameraManager.SetActiveCamera(-1);
    }
}

void DrawViews(CRoom* room, const WindowSizeValue& window)
{
    if (room->enableViews) {
        if (room->viewsClearScreen)
            ClearWindow();
        for (int32_t i = 0; i < ROOM_VIEW_COUNT; ++i)
            if (room->views[i].enabled)
                DrawOneView(room, i);
        // In both branches, View_Current returns to 0 and the batch is flushed once drawing is
        // done.
        View_Current = 0;
        VertexBatchFlush();
        return;
    }
    View_Current = 0;
    VertexBatchFlush();
    int32_t appWidth = 0, appHeight = 0;
    AppSurface_Size(window, &appWidth, &appHeight);
    Graphics_SetViewArea(0, 0, appWidth, appHeight);
    if (NewModel())
        Camera_SetDefaultViewRect(0, 0, float(room->width), float(room->height), 0);
    else
        Graphics_SetView(0, 0, float(room->width), float(room->height), 0);
    const GraphicsRect bounds = Graphics_GetViewBounds();
    DrawTheRoom(bounds);
}

// Returns true when any tile has a greater depth than the tile before it. Depths 100, 50, 50 pass;
// 50, 100 do not.
bool LegacyTilesUnsorted(const CRoom* room)
{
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
    // Pops until the stack is empty or a pop fails, so a failing pop cannot loop forever.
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
    Matrix_BuildTranslation(view, -float(window.width) / 2, -float(window.height) / 2, 16000.0f);
    Graphics_SetMatrix(GraphicsMatrix_View, view.m);
    const bool bypass = Surface_CullingBypass;
    // Culling is bypassed for this one draw only, and the previous setting is restored afterwards.
    Surface_CullingBypass = true;
    SpriteDraw(sprite, float(Step_Counter), float(IO_Step.mouseX), float(IO_Step.mouseY), 1, 1, 0, 0xFFFFFF, 1);
    Surface_CullingBypass = bypass;
}

void DrawGUI(const WindowSizeValue&)
{
    // inGUI is true only while the three GUI draw events run against the default GUI view.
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
    // New-model games run Pre-Draw with 3-D off and the view set to window pixels. The game's 3-D
    // mode returns before the views are drawn.
    const bool newModel = NewModel();
    const bool saved3D = Graphics_3DMode;
    if (newModel)
        Graphics_3DMode = false;
    Graphics_SetViewArea(0, 0, window.width, window.height);
    if (newModel)
        Camera_SetDefaultViewRect(0, 0, float(window.width), float(window.height), 0);
    else
        Graphics_SetView(0, 0, float(window.width), float(window.height), 0);
    // Scale 1 is also what Views_Update leaves in place when the ports have no extent.
    AppSurface_PortScaleX = AppSurface_PortScaleY = 1.0f;

    const GraphicsRect windowRect{0, 0, window.width, window.height};
    // The room clear is handed to Pre-Draw as a callback. When Room_DispatchPreDraw returns false,
    // the window is cleared later instead, just before Post-Draw.
    bool clearPending = room->clearDisplay && AppSurface.enabled;
    if (Room_DispatchPreDraw(windowRect, DrawEvent_Type, DrawEvent_PreDraw, clearPending ? ClearWindow : nullptr))
        clearPending = false;

    Graphics_3DMode = saved3D;
    // toApp is true only when the application surface is in use and actually became the target.
    // Only then is the target popped after the views.
    const bool toApp = AppSurface_InUse() && Surface_SetTargetExt(0, Surface_GetApplicationSurface());
    Views_Update(room, window);
    // Legacy tiles are sorted only when the room has no layer set, or an empty one, and only when
    // they are out of order.
    if (Layer_RoomSetIfAny(room) == nullptr || Layer_RoomSetIfAny(room)->count == 0) {
        if (LegacyTilesUnsorted(room))
            room->SortTiles();
    }
    DrawViews(room, window);
    if (toApp) {
        const auto start = std::chrono::steady_clock::now();
        Surface_ResetTarget();
        Graphics_GPUWaitTotal += MicrosecondsSince(start);
    }

    const bool saved3DPost = Graphics_3DMode;
    Graphics_3DMode = false;
    Graphics_SetViewArea(0, 0, window.width, window.height);
    Graphics_SetView(0, 0, float(window.width), float(window.height), 0);
    // The scales set by Views_Update are saved around Post-Draw, which runs at scale 1, and
    // restored only if the frame goes on.
    const float savedSX = AppSurface_PortScaleX, savedSY = AppSurface_PortScaleY;
    AppSurface_PortScaleX = AppSurface_PortScaleY = 1.0f;
    if (clearPending)
        ClearWindow();
    Room_DispatchDrawEvent(windowRect, DrawEvent_Type, DrawEvent_PostDraw);
    if (!SurfaceStackBalanced()) {
        // The frame ends early, but the game's 3-D mode is kept rather than
        // lost to an unrelated error.
        Graphics_3DMode = saved3DPost;
        return false;
    }

    AppSurface_PortScaleX = savedSX;
    AppSurface_PortScaleY = savedSY;
    if (newModel)
        Graphics_SetDrawDepth(0);
    // The application surface is stretched over the whole window, honouring the keepAspect value
    // read from the header in DrawRoom.
    if (AppSurface_InUse() && AppSurface.drawEnabled)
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

void DrawRoom()
{
    const WindowSizeValue window = AppSurface_WindowSize();
    // A window without area (minimised) has nothing to draw into, and its
    // views would divide by zero sizes.
    if (window.width <= 0 || window.height <= 0)
        return;
    AppSurface.keepAspect = (GameHeader.infoFlags & DisplayFlag_KeepAspect) != 0;
    AppSurfaceUpkeep(window);
    // This is recorded after the upkeep, so the next frame's upkeep can tell a re-enable from a
    // surface that stayed enabled.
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
    // Without views, the room size is used. With views, the largest right and bottom port edges
    // are used, at least 8, so ports ending at 640 and 480 give 640 by 480.
    int32_t width = room->width, height = room->height;
    if (room->enableViews) {
        width = height = 8;
        for (const RoomView& v : room->views)
            if (v.enabled) {
                width = std::max(width, v.portX + v.portW);
                height = std::max(height, v.portY + v.portH);
            }
    }
    // A positive display maximum caps each side, so 640 capped by 500 gives 500. Zero or a
    // negative maximum means no cap.
    const int maxW = Display_GetFrameMaxWidth(), maxH = Display_GetFrameMaxHeight();
    if (maxW > 0)
        width = std::min(width, maxW);
    if (maxH > 0)
        height = std::min(height, maxH);
    int current[2] = {0, 0};
    Graphics_GetScreenSize(&current[0], &current[1]);
    // The screen size is set only when it differs, so repeated calls with unchanged ports do
    // nothing.
    if (current[0] != width || current[1] != height)
        Graphics_SetScreenSize(width, height);
}
