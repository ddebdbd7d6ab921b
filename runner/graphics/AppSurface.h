#pragma once
// The application surface: the surface every view of a room draws into,
// then drawn (or copied) into the window. Its state, its place in the
// window and the mapping of window positions into it live here, below the
// room drawing that fills it each frame. Main thread only.

#include "runner/graphics/Transform.h"

#include <cstdint>

// The application surface (its id is the surface layer's
// `Surface_GetApplicationSurface`).
struct AppSurfaceState {
    bool enabled = true;
    bool enabledLastFrame = true;
    bool drawEnabled = true;
    int32_t width = -1, height = -1;            // current size; -1: the window size
    int32_t keptWidth = -1, keptHeight = -1;    // restored when enabled again
    bool resizePending = false;
    int32_t pendingWidth = 0, pendingHeight = 0;
    bool keepAspect = false;  // letterboxed: the game's window flag, read each frame
};
extern AppSurfaceState AppSurface;

// `application_surface_enable`: while enabled, disabling keeps the size
// for when it is enabled again.
void AppSurface_SetEnabled(bool on);
// `surface_resize` of the application surface: applied at the next frame.
void AppSurface_RequestResize(int32_t width, int32_t height);
// Draws the surface into the window's rectangle, letterboxed with keep
// aspect; with `resetStates` the states that would spoil the copy are off
// for it and the whole render-state cache is sent again afterwards.
void AppSurface_DrawToWindow(int32_t surface, float x, float y, float width, float height, bool keepAspect,
                             bool resetStates);

struct WindowSizeValue {
    int32_t width, height;
};
// The window's client size: the device's, else the frame size.
WindowSizeValue AppSurface_WindowSize();
// Enabled and made.
bool AppSurface_InUse();
// The application surface's size, or the window's while there is none.
void AppSurface_Size(const WindowSizeValue& window, int32_t* width, int32_t* height);
// Where the application surface is shown in the window, in whole pixels as
// the mouse mapping has it.
GraphicsRect AppSurface_ShownRect(const WindowSizeValue& window);

// The scale from the views' port union to the application surface: the
// room drawing sets it each frame, the frame mapping reads it.
extern float AppSurface_PortScaleX, AppSurface_PortScaleY;

// How the last frame showed the application surface in the window, for
// mapping window positions into the room: the window's client size, the
// surface's size (the window's without a surface), the letterbox of the
// surface in whole window pixels, and the scale from the views' port union
// to the surface.
struct FrameMapping {
    int32_t windowWidth, windowHeight;
    int32_t surfaceWidth, surfaceHeight;
    int32_t left, top, right, bottom;
    float portScaleX, portScaleY;
};
FrameMapping Graphics_GetFrameMapping();
