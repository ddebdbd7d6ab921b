/*
 * Places the application surface in the window and keeps its state. The window size comes from the
 * GL device or the frame, and the shown rectangle letterboxes the surface when keep aspect is on.
 * The frame mapping gathers both, with the port scale, for mapping window positions. Enabling and
 * resizing only change `AppSurface`; `AppSurface_DrawToWindow` is the step that touches the
 * device, and it flushes the vertex batch both before and after its own draw.
 */
#include "runner/graphics/AppSurface.h"

#include "runner/graphics/Batcher.h"
#include "runner/graphics/Device.h"
#include "runner/graphics/RenderState.h"
#include "runner/graphics/Surface.h"
#include "runner/graphics/TextureTable.h"
#include "runner/graphics/gl/GLDevice.h"

AppSurfaceState AppSurface;
float AppSurface_PortScaleX = 1.0f, AppSurface_PortScaleY = 1.0f;

namespace {

// Letterboxing of a surface inside a rectangle with keep aspect.
void FitRect(int32_t surface, float& x, float& y, float& width, float& height, bool keepAspect)
{
    const int32_t sw = Surface_GetWidth(surface), sh = Surface_GetHeight(surface);
    // Without keep aspect, or when the surface or rectangle is empty, the rectangle is used as
    // given and the surface is stretched.
    if (!keepAspect || sw <= 0 || sh <= 0 || width <= 0 || height <= 0)
        return;
    const float a = float(sw) / float(sh);
    // A rectangle taller than the surface's shape gets bars above and below; a wider one gets them
    // left and right. A 320x240 surface in 800x800: 800 exceeds 800/1.333 = 600, so the height
    // becomes 600 and y moves down by 100.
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

}  // namespace

WindowSizeValue AppSurface_WindowSize()
{
    WindowSizeValue w{0, 0};
    if (GLDevice_Get() != nullptr)
        w = {GLDevice_Get()->WindowWidth(), GLDevice_Get()->WindowHeight()};
    else
        Graphics_GetScreenSize(&w.width, &w.height);
    return w;
}

// A fractional letterbox bar is truncated, so the shown area can be a
// pixel smaller than the exact fit.
GraphicsRect AppSurface_ShownRect(const WindowSizeValue& window)
{
    GraphicsRect r{0, 0, window.width, window.height};
    const int32_t app = Surface_GetApplicationSurface();
    const int32_t sw = Surface_GetWidth(app), sh = Surface_GetHeight(app);
    // In each of these cases the surface fills the whole window.
    if (!AppSurface.keepAspect || !AppSurface.enabled || !Surface_Exists(app) || sw <= 0 || sh <= 0)
        return r;
    const float a = float(sw) / float(sh);
    const float w = float(window.width), h = float(window.height);
    // An exact fit takes the second branch with zero bars. For 320x240 in a 1000x600 window, 600
    // is not above 750, so left = (1000 - 800) / 2 = 100 and right = 900.
    if (h > w / a) {
        r.top = int32_t((h - w / a) * 0.5f);
        r.bottom = int32_t(float(r.top) + w / a);
    } else {
        r.left = int32_t((w - h * a) * 0.5f);
        r.right = int32_t(float(r.left) + h * a);
    }
    return r;
}

bool AppSurface_InUse() { return AppSurface.enabled && Surface_Exists(Surface_GetApplicationSurface()); }

void AppSurface_Size(const WindowSizeValue& window, int32_t* width, int32_t* height)
{
    const int32_t id = Surface_GetApplicationSurface();
    *width = Surface_Exists(id) ? Surface_GetWidth(id) : window.width;
    *height = Surface_Exists(id) ? Surface_GetHeight(id) : window.height;
}

void AppSurface_SetEnabled(bool on)
{
    // The size is kept only while the surface is still enabled, so a second disable does not
    // overwrite the kept size.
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
    // Vertices already batched are drawn under their own states before any state is switched off
    // below.
    VertexBatchFlush();
    if (Surface_GetTexture(surface) < 0)
        return;
    IGraphicsDevice* device = Graphics_Device();
    static constexpr int kCopySpoilers[] = {RS_CullMode, RS_ZEnable, RS_Lighting, RS_FogEnable,
                                            RS_BlendEnable, RS_AlphaTestEnable, RS_StencilEnable};
    if (resetStates && device != nullptr)
        for (int id : kCopySpoilers)
            device->StateManager_SetRenderState(id, 0);
    // The one-to-one test below runs on the rectangle after letterboxing, not on the one passed
    // in.
    FitRect(surface, x, y, width, height, keepAspect);
    // Shown 1:1 over the whole frame, the surface is copied rather than
    // drawn: the device can then present it without a pass of its own.
    const TextureEntry* entry = Texture_GetEntry(Surface_GetTexture(surface));
    const bool oneToOne = resetStates && x == 0 && y == 0 && width == float(Surface_GetWidth(surface)) &&
                          height == float(Surface_GetHeight(surface));
    // The copy is tried only when every condition holds. A missing device or texture entry, or a
    // copy the device refuses, falls back to drawing the surface stretched in white at full alpha.
    if (!oneToOne || device == nullptr || entry == nullptr || !device->CopyToFrame(entry->texture))
        Surface_DrawStretched(surface, x, y, width, height, 0xFFFFFF, 1.0f);
    // The stretched draw stays in the batch until this flush, which must come before the
    // render-state cache is sent again.
    VertexBatchFlush();
    if (resetStates)
        RenderState_ForceApply();
}

FrameMapping Graphics_GetFrameMapping()
{
    const WindowSizeValue window = AppSurface_WindowSize();
    FrameMapping m{};
    m.windowWidth = window.width;
    m.windowHeight = window.height;
    AppSurface_Size(window, &m.surfaceWidth, &m.surfaceHeight);
    const GraphicsRect shown = AppSurface_ShownRect(window);
    m.left = shown.left;
    m.top = shown.top;
    m.right = shown.right;
    m.bottom = shown.bottom;
    m.portScaleX = AppSurface_PortScaleX;
    m.portScaleY = AppSurface_PortScaleY;
    return m;
}
