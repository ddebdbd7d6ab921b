/*
 * Builds the GUI layer's projection and view from the window size, the application surface's shown
 * rectangle and the shared GUI record. It then stores the view, its inverse and the room-unit
 * bounds that the window covers.
 */
#include "runner/graphics/GuiView.h"

#include "runner/graphics/AppSurface.h"
#include "runner/graphics/Matrix.h"
#include "runner/graphics/Transform.h"

#include <cmath>
#include <cstring>

GUIState GUI;

namespace {

constexpr double kNoOffset = 2147483648.0;

}  // namespace

void Graphics_ResetGUISize()
{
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
    const WindowSizeValue window = AppSurface_WindowSize();
    Graphics_SetViewArea(0, 0, window.width, window.height);
    Matrix4x4 projection;
    // An orthographic projection of the window's size with a depth range of 1..32000; the view
    // below moves z by 16000, which lies inside that range.
    Matrix_BuildOrtho(projection, float(window.width), -float(window.height), 1.0f, 32000.0f);
    Graphics_SetMatrix(GraphicsMatrix_Projection, projection.m);
    Graphics_SetGUIView();
}

void Graphics_SetGUIView()
{
    const WindowSizeValue window = AppSurface_WindowSize();
    const float ww = float(window.width), wh = float(window.height);
    float sx = 1, sy = 1, ox = 0, oy = 0;
    // When maximised, the GUI's own scales apply, with the origin at the window centre shifted by
    // any offset that is set. For example, a 1280 x 720 window with no offsets gives ox = -640 and
    // oy = -360.
    if (GUI.maximise) {
        sx = GUI.xscale;
        sy = GUI.yscale;
        ox = -std::floor(ww / 2) + (GUI.xoffset != kNoOffset ? float(GUI.xoffset) : 0.0f);
        oy = -std::floor(wh / 2) + (GUI.yoffset != kNoOffset ? float(GUI.yoffset) : 0.0f);
    } else {
        int32_t appWidth = 0, appHeight = 0;
        AppSurface_Size(window, &appWidth, &appHeight);
        // A GUI size of -1 falls back to the application surface's size. A GUI 640 wide shown
        // across 1280 pixels gives sx = 2.
        const float guiW = float(GUI.width >= 0 ? GUI.width : appWidth);
        const float guiH = float(GUI.height >= 0 ? GUI.height : appHeight);
        const GraphicsRect shown = AppSurface_ShownRect(window);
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
    // The inverse of the view scales by 1/sx and 1/sy and undoes the offset from the window
    // centre, so device positions can be mapped back to GUI positions.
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
    // The bounds are the GUI-unit rectangle that the window covers, widened outward by floor and
    // ceil. With ww = 1280, ox = -640 and sx = 2, they run from 0 to 640.
    View_SetBounds(GraphicsRect{int32_t(std::floor((-ww / 2 - ox) / sx)), int32_t(std::floor((-wh / 2 - oy) / sy)),
                                int32_t(std::ceil((ww / 2 - ox) / sx)), int32_t(std::ceil((wh / 2 - oy) / sy))});
}

void View_SetBounds(const GraphicsRect& view)
{
    // The transforms keep one bounds record and offer no setter for a
    // finished rectangle; it is written in place and culling is redone.
    GraphicsRect& bounds = const_cast<GraphicsRect&>(Graphics_GetViewBounds());
    // An unchanged rectangle returns early, so culling is not redone.
    if (bounds.left == view.left && bounds.top == view.top && bounds.right == view.right &&
        bounds.bottom == view.bottom)
        return;
    bounds = view;
    Graphics_InvalidateCullBounds();
}
