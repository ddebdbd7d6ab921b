/*
 * Maps window positions to room positions and back through the views the room drawing last
 * recorded. Each Window_SetViewPort call stores one view's port rectangle, view rectangle, angle,
 * target surface and camera in a fixed slot table. The mapping functions read those slots together
 * with the graphics layer's frame mapping. A window position is first taken into the surface's
 * port coordinates, then through either the slot's camera matrices (new object model) or its view
 * rectangle and angle. The room-wide search tries the current room's views from the highest index
 * down and keeps the first one that holds the point.
 */
#include "runner/run/MouseMapping.h"

#include <cmath>

#include "runner/data/GameHeader.h"
#include "runner/graphics/AppSurface.h"
#include "runner/room/Camera.h"
#include "runner/room/CameraManager.h"
#include "runner/room/Room.h"
#include "runner/run/InputState.h"

namespace {

// One recorded view: its port and view rectangles, its angle in degrees, the surface it draws to
// (-1 for the screen) and the camera id that the new object model maps through.
struct ViewPortSlot {
    bool active = false;
    float viewX = 0, viewY = 0, viewW = 0, viewH = 0;
    float portX = 0, portY = 0, portW = 0, portH = 0;
    float angle = 0;
    int32_t surface = -1;
    int32_t camera = -1;
};

ViewPortSlot g_slots[VIEW_PORT_SLOT_COUNT];

int32_t Nearest(float value) { return int32_t(std::nearbyint(value)); }

// The window position in the surface's port coordinates, before the port's
// own offset: the letterbox taken off and the port union's scale undone.
void WindowToPort(const FrameMapping& m, int32_t windowX, int32_t windowY, int32_t* px, int32_t* py)
{
    // Example: a 1000 x 600 window with left 100 and top 0 shows 800 x 600. For a 400 x 300
    // surface at port scale 1, window x 500 maps to 400 / 800 * (500 - 100) = 200. A zero shown
    // size gives 0 instead of dividing by zero.
    const float shownW = float(m.windowWidth - 2 * m.left), shownH = float(m.windowHeight - 2 * m.top);
    *px = shownW != 0.0f ? int32_t(float(m.surfaceWidth) / shownW / m.portScaleX * float(windowX - m.left)) : 0;
    *py = shownH != 0.0f ? int32_t(float(m.surfaceHeight) / shownH / m.portScaleY * float(windowY - m.top)) : 0;
}

bool CameraToRoom(const ViewPortSlot& s, int32_t px, int32_t py, int32_t* roomX, int32_t* roomY)
{
    CCamera* camera = CameraManager.GetCamera(s.camera);
    if (camera == nullptr)
        return false;
    // A camera changed since its last build has a stale inverse matrix, so it is rebuilt before
    // use.
    if (camera->IsDirty())
        camera->BuildMatrices();
    const float* m = camera->invViewProjMat.m;
    // The port position becomes normalized device coordinates, -1 at the port's left or top edge
    // and 1 at its right or bottom. Only the x, y and translation columns are used (z taken as 0,
    // no divide by w), and adding 0.5 before truncating rounds non-negative results to the nearest
    // integer. The port centre gives u = 0, so room x is m[12] rounded.
    const float u = 2.0f * float(px) / s.portW - 1.0f;
    const float v = 2.0f * float(py) / s.portH - 1.0f;
    *roomX = int32_t(m[0] * u + m[4] * v + m[12] + 0.5f);
    *roomY = int32_t(m[1] * u + m[5] * v + m[13] + 0.5f);
    return true;
}

void LegacyToRoom(const ViewPortSlot& s, int32_t px, int32_t py, int32_t* roomX, int32_t* roomY)
{
    // The port position is scaled into view units. A 640-wide view in a 320-wide port doubles it:
    // px 100 becomes 200, and with view x 50 and no angle, room x is 250.
    const float sx = float(px) * s.viewW / s.portW;
    const float sy = float(py) * s.viewH / s.portH;
    if (std::fabs(s.angle) < 0.0001f) {
        *roomX = Nearest(s.viewX + sx);
        *roomY = Nearest(s.viewY + sy);
        return;
    }
    // A rotated view is undone by turning the scaled position about the view's centre by the
    // negated angle, in radians.
    const float a = -s.angle * 3.1415927f / 180.0f;
    const float hw = s.viewW / 2.0f, hh = s.viewH / 2.0f;
    *roomX = Nearest(s.viewX + hw + std::cos(a) * (sx - hw) + std::sin(a) * (sy - hh));
    *roomY = Nearest(s.viewY + hh - std::sin(a) * (sx - hw) + std::cos(a) * (sy - hh));
}

bool MapThrough(const FrameMapping& m, int32_t slot, int32_t windowX, int32_t windowY, int32_t* roomX,
                int32_t* roomY)
{
    // An out-of-range slot, an inactive slot or a zero-size port returns false before any output
    // is written, so the outputs keep whatever an earlier slot wrote.
    if (slot < 0 || slot >= VIEW_PORT_SLOT_COUNT)
        return false;
    const ViewPortSlot& s = g_slots[slot];
    if (!s.active || s.portW == 0.0f || s.portH == 0.0f)
        return false;
    int32_t px = 0, py = 0;
    WindowToPort(m, windowX, windowY, &px, &py);
    // The port's offset is taken off here, so both mappings work from the port's top-left corner.
    px -= int32_t(s.portX);
    py -= int32_t(s.portY);
    if (GameHeader.newObjectModel)
        return CameraToRoom(s, px, py, roomX, roomY);
    LegacyToRoom(s, px, py, roomX, roomY);
    return true;
}

// Views 0..7 of the room whose slot is active and that draw to the screen.
bool Qualifies(const CRoom* room, int32_t slot)
{
    // The slot index serves both the slot table and the room's own view list, so a view counts
    // only if the drawing recorded it and the room has it enabled.
    return g_slots[slot].active && room->views[slot].enabled && g_slots[slot].surface == -1;
}

bool Holds(const FrameMapping& m, const ViewPortSlot& s, int32_t windowX, int32_t windowY, int32_t roomX,
           int32_t roomY)
{
    // Legacy games test the mapped room position against the view rectangle. The new object model
    // instead tests the scaled window position against the port rectangle.
    if (!GameHeader.newObjectModel)
        return float(roomX) >= s.viewX && float(roomX) < s.viewX + s.viewW && float(roomY) >= s.viewY &&
               float(roomY) < s.viewY + s.viewH;
    // The letterbox offset is not taken off for this test.
    const float shownW = float(m.windowWidth - 2 * m.left), shownH = float(m.windowHeight - 2 * m.top);
    const float x = shownW != 0.0f ? float(int32_t(float(m.surfaceWidth) / shownW / m.portScaleX * float(windowX))) : 0;
    const float y = shownH != 0.0f ? float(int32_t(float(m.surfaceHeight) / shownH / m.portScaleY * float(windowY))) : 0;
    return x >= s.portX && x < s.portX + s.portW && y >= s.portY && y < s.portY + s.portH;
}

}  // namespace

void Window_SetViewPort(int32_t slot, float portX, float portY, float portW, float portH, float viewX, float viewY,
                        float viewW, float viewH, float angle, int32_t surface, int32_t camera)
{
    if (slot < 0 || slot >= VIEW_PORT_SLOT_COUNT)
        return;
    // Overwrites the whole slot, so nothing from an earlier view in this slot survives.
    g_slots[slot] = ViewPortSlot{true, viewX, viewY, viewW, viewH, portX, portY, portW, portH, angle, surface, camera};
}

void Window_ClearViewPort(int32_t slot)
{
    // Only the active mark is cleared; the stored rectangles stay until the slot is set again.
    if (slot >= 0 && slot < VIEW_PORT_SLOT_COUNT)
        g_slots[slot].active = false;
}

void Window_ResetViewPorts()
{
    for (ViewPortSlot& slot : g_slots)
        slot = ViewPortSlot{};
}

bool Window_WindowToView(int32_t slot, int32_t windowX, int32_t windowY, int32_t* roomX, int32_t* roomY)
{
    return MapThrough(Graphics_GetFrameMapping(), slot, windowX, windowY, roomX, roomY);
}

namespace {

// The topmost qualifying view holding the window position, or -1; `mapped`
// tells whether any view mapped it (the outputs then hold the mapping
// through the last one tried).
int32_t TopmostHolding(const FrameMapping& m, const CRoom* room, int32_t windowX, int32_t windowY, int32_t* roomX,
                       int32_t* roomY, bool* mapped)
{
    *mapped = false;
    // Searching from the highest view index down lets the topmost view win where ports overlap. A
    // null room skips the loop and gives -1.
    for (int32_t slot = ROOM_VIEW_COUNT - 1; room != nullptr && slot >= 0; --slot) {
        if (!Qualifies(room, slot) || !MapThrough(m, slot, windowX, windowY, roomX, roomY))
            continue;
        *mapped = true;
        // Each view that maps overwrites the outputs, so when no view holds the point they hold
        // the mapping through the lowest-index view that mapped.
        if (Holds(m, g_slots[slot], windowX, windowY, *roomX, *roomY))
            return slot;
    }
    return -1;
}

}  // namespace

void Window_WindowToRoom(int32_t windowX, int32_t windowY, int32_t* roomX, int32_t* roomY)
{
    const FrameMapping m = Graphics_GetFrameMapping();
    const CRoom* room = Room_GetCurrent();
    bool mapped = false;
    // A holding view supplies the result, or failing that any view that mapped. Only when no view
    // mapped is the whole shown window scaled onto the room.
    if (TopmostHolding(m, room, windowX, windowY, roomX, roomY, &mapped) >= 0 || mapped)
        return;
    const float shownW = float(m.windowWidth - 2 * m.left), shownH = float(m.windowHeight - 2 * m.top);
    // Example: a 1280-wide room shown 640 wide with no letterbox maps window x 100 to 200. Without
    // a room both factors are 1, which leaves the window position minus the letterbox.
    const float f = room != nullptr && shownW != 0.0f ? float(room->width) / shownW : 1.0f;
    const float g = room != nullptr && shownH != 0.0f ? float(room->height) / shownH : 1.0f;
    *roomX = int32_t(float(windowX - m.left) * f);
    *roomY = int32_t(float(windowY - m.top) * g);
}

void Device_MouseRoomXY(int32_t* x, int32_t* y, int32_t device)
{
    *x = 0;
    *y = 0;
    // Only devices 0 to IO_DEVICE_COUNT - 1 have step positions; any other device keeps (0, 0).
    if (device < 0 || device >= IO_DEVICE_COUNT)
        return;
    const int32_t windowX = IO_Step.windowX[device], windowY = IO_Step.windowY[device];
    // With no current room the window position is returned as it is, without even the letterbox
    // taken off.
    if (Room_GetCurrent() == nullptr) {
        *x = windowX;
        *y = windowY;
        return;
    }
    Window_WindowToRoom(windowX, windowY, x, y);
}

int32_t Device_MouseRoomX(int32_t device)
{
    int32_t x = 0, y = 0;
    Device_MouseRoomXY(&x, &y, device);
    return x;
}

int32_t Device_MouseRoomY(int32_t device)
{
    int32_t x = 0, y = 0;
    Device_MouseRoomXY(&x, &y, device);
    return y;
}

int32_t Window_ViewAtPoint(int32_t windowX, int32_t windowY)
{
    int32_t roomX = 0, roomY = 0;
    bool mapped = false;
    // Only the slot is wanted; the mapped positions are discarded.
    return TopmostHolding(Graphics_GetFrameMapping(), Room_GetCurrent(), windowX, windowY, &roomX, &roomY, &mapped);
}

void Window_RoomToWindowPos(int32_t slot, float roomX, float roomY, int32_t* windowX, int32_t* windowY)
{
    *windowX = Nearest(roomX);
    *windowY = Nearest(roomY);
    if (slot < 0 || slot >= VIEW_PORT_SLOT_COUNT)
        return;
    const ViewPortSlot& s = g_slots[slot];
    // On every early return the rounded room position has already been written as the result.
    if (!s.active || s.viewW == 0.0f || s.viewH == 0.0f)
        return;
    const float x = roomX, y = roomY;
    // The new object model projects through the camera's view-projection matrix, divides by w, and
    // turns the -1..1 result into port pixels plus the port offset. A missing camera keeps the
    // rounded room position.
    if (GameHeader.newObjectModel) {
        CCamera* camera = CameraManager.GetCamera(s.camera);
        if (camera == nullptr)
            return;
        if (camera->IsDirty())
            camera->BuildMatrices();
        const float* v = camera->viewProjMat.m;
        const float w = v[3] * x + v[7] * y + v[15];
        *windowX = int32_t(((v[0] * x + v[4] * y + v[12]) / w * 0.5f + 0.5f) * s.portW + s.portX);
        *windowY = int32_t(((v[1] * x + v[5] * y + v[13]) / w * 0.5f + 0.5f) * s.portH + s.portY);
        return;
    }
    // Legacy views scale the view-relative position into port units and, when rotated, turn it
    // about the port's centre by the angle, the reverse of LegacyToRoom.
    const float sx = (x - s.viewX) * s.portW / s.viewW, sy = (y - s.viewY) * s.portH / s.viewH;
    if (std::fabs(s.angle) < 0.01f) {
        *windowX = Nearest(s.portX + sx);
        *windowY = Nearest(s.portY + sy);
        return;
    }
    const float a = s.angle * 3.1415927f / 180.0f;
    const float hw = s.portW / 2.0f, hh = s.portH / 2.0f;
    *windowX = Nearest(s.portX + hw + std::cos(a) * (sx - hw) + std::sin(a) * (sy - hh));
    *windowY = Nearest(s.portY + hh - std::sin(a) * (sx - hw) + std::cos(a) * (sy - hh));
}

int32_t Window_ViewMouseX(int32_t slot)
{
    int32_t x = 0, y = 0;
    // This uses device 0's window position; when the slot does not map, x and y stay 0.
    Window_WindowToView(slot, IO_Step.windowX[0], IO_Step.windowY[0], &x, &y);
    return x;
}

int32_t Window_ViewMouseY(int32_t slot)
{
    int32_t x = 0, y = 0;
    Window_WindowToView(slot, IO_Step.windowX[0], IO_Step.windowY[0], &x, &y);
    return y;
}
