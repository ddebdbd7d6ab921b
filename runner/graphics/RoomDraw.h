#pragma once
// The drawing of one frame of the current room (`DrawRoom`): Pre-Draw into
// the window, every enabled view (or the whole room once) into the
// application surface, Post-Draw, the application surface scaled into the
// window, then the GUI events on top. The game step's draw stage calls it
// once per frame. Main thread only.

#include <cstdint>

class CCamera;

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

// The GUI layer (`display_set_gui_size`, `display_set_gui_maximise`).
struct GUIState {
    int32_t width = -1, height = -1;  // -1: none
    bool maximise = false;
    float xscale = 1.0f, yscale = 1.0f;
    double xoffset = 2147483648.0, yoffset = 2147483648.0;  // 2147483648: none
    bool inGUI = false;
    float inverseView[16] = {};  // for mapping device positions to the GUI
};
extern GUIState GUI;
void Graphics_SetDefaultGUIView();
// The GUI size settings back to their start values (no size, no maximise,
// scales 1, no offsets), as before a data file's rooms are loaded.
void Graphics_ResetGUISize();
void Graphics_SetGUIView();

// The index of the view being drawn or updated (`view_current`); 0 at other
// times.
extern int32_t View_Current;
// Microseconds spent in view clears and in releasing the application
// surface target since the frame-rate display last read it.
extern int64_t Graphics_GPUWaitTotal;

// One frame of the current room.
void DrawRoom();
// At room start and after a loaded game: the frame size from the enabled
// views' ports (or the room size).
void Graphics_UpdateScreenSize();

// Points a camera at a rectangle (2-D cameras reuse a cached copy of the
// same rectangle) and applies it; nothing for a null camera.
void Camera_SetViewRect(float x, float y, float width, float height, float angle, CCamera* camera);
// The same on the default camera, which becomes active.
void Camera_SetDefaultViewRect(float x, float y, float width, float height, float angle);
// Empties the 16-entry camera cache (display reset, tests).
void CameraCache_Clear();
// True while no camera is active or the active camera is 2-D; tiling and
// culling of sprites only make sense through a flat view.
bool Camera_ActiveIs2D();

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
