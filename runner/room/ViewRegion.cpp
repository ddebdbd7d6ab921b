/*
 * Works out which part of the room a view of the current room shows, as four corners and an
 * integer bounding box. Room_ViewRegion checks the room and the view, then takes one of two paths:
 * the camera path maps the clip-space corners back through the camera's inverse view-projection
 * matrix, and the legacy path turns the view rectangle by its angle about its centre. Both paths
 * zero the output first, so a view whose camera is missing still answers true with an all-zero
 * region. Both turned paths set `turned` and take their bounds from BoundCorners.
 */
#include "runner/room/ViewRegion.h"

#include <algorithm>
#include <cmath>

#include "runner/data/GameHeader.h"
#include "runner/room/Camera.h"
#include "runner/room/CameraManager.h"
#include "runner/room/Room.h"

namespace {

void BoundCorners(ViewRegion* r)
{
    // The bounds are the extremes of the four corners, cut to int32 toward zero: a corner at -0.5
    // gives 0 and one at 10.9 gives 10.
    const auto [minX, maxX] = std::minmax_element(r->cornerX, r->cornerX + 4);
    const auto [minY, maxY] = std::minmax_element(r->cornerY, r->cornerY + 4);
    r->left = int32_t(*minX);
    r->top = int32_t(*minY);
    r->right = int32_t(*maxX);
    r->bottom = int32_t(*maxY);
}

// What the camera shows: the clip-space corners taken back through the
// inverse of view x projection (row vectors).
void CameraRegion(int32_t cameraId, ViewRegion* r)
{
    *r = ViewRegion{};
    CCamera* camera = CameraManager.GetCamera(cameraId);
    if (camera == nullptr)
        return;
    // The matrices are rebuilt before the inverse is read, so a camera changed this step does not
    // give last step's region.
    if (camera->IsDirty())
        camera->BuildMatrices();
    const float* m = camera->invViewProjMat.m;
    // Clip-space corners in the order (-1, 1), (1, 1), (1, -1), (-1, -1).
    const float clipX[4] = {-1.0f, 1.0f, 1.0f, -1.0f};
    const float clipY[4] = {1.0f, 1.0f, -1.0f, -1.0f};
    for (int32_t i = 0; i < 4; ++i) {
        // A row vector (x, y, 0, 1) times the inverse matrix; only the x and y columns are read
        // and no division by w is done.
        r->cornerX[i] = clipX[i] * m[0] + clipY[i] * m[4] + m[12];
        r->cornerY[i] = clipX[i] * m[1] + clipY[i] * m[5] + m[13];
    }
    BoundCorners(r);
    r->turned = true;
}

void LegacyRegion(const RoomView& v, ViewRegion* r)
{
    *r = ViewRegion{};
    // Angles of 1e-4 degrees or less take the unturned path, where `turned` stays false and the
    // bounds are rounded to the nearest whole number.
    if (v.angle <= 1e-4f) {
        r->left = int32_t(std::nearbyint(v.viewX));
        r->top = int32_t(std::nearbyint(v.viewY));
        r->right = int32_t(std::nearbyint(v.viewX + v.viewW));
        r->bottom = int32_t(std::nearbyint(v.viewY + v.viewH));
        const float xs[4] = {v.viewX, v.viewX + v.viewW, v.viewX + v.viewW, v.viewX};
        const float ys[4] = {v.viewY, v.viewY, v.viewY + v.viewH, v.viewY + v.viewH};
        std::copy(xs, xs + 4, r->cornerX);
        std::copy(ys, ys + 4, r->cornerY);
        return;
    }
    // Degrees to radians, negated: an angle of 90 gives a = -pi/2, so c = 0 and s = -1, and corner
    // 0 becomes (cx - hh, cy - hw).
    const float a = -v.angle * 3.1415927f / 180.0f;
    const float c = std::cos(a), s = std::sin(a);
    const float hw = v.viewW / 2.0f, hh = v.viewH / 2.0f;
    const float cx = v.viewX + hw, cy = v.viewY + hh;
    // The offsets (plus or minus hw, plus or minus hh) turned about the centre; at a = 0 the
    // corners are (cx-hw, cy+hh), (cx+hw, cy+hh), (cx+hw, cy-hh), (cx-hw, cy-hh).
    const float xs[4] = {cx - hw * c + hh * s, cx + hw * c + hh * s, cx + hw * c - hh * s, cx - hw * c - hh * s};
    const float ys[4] = {cy + hw * s + hh * c, cy - hw * s + hh * c, cy - hw * s - hh * c, cy + hw * s - hh * c};
    std::copy(xs, xs + 4, r->cornerX);
    std::copy(ys, ys + 4, r->cornerY);
    BoundCorners(r);
    r->turned = true;
}

}  // namespace

bool Room_ViewRegion(int32_t view, ViewRegion* out)
{
    const CRoom* room = Room_GetCurrent();
    // A view number outside 0 to ROOM_VIEW_COUNT - 1 is refused before the views array is indexed.
    if (room == nullptr || !room->enableViews || view < 0 || view >= ROOM_VIEW_COUNT || !room->views[view].enabled)
        return false;
    if (GameHeader.newObjectModel)
        CameraRegion(room->views[view].cameraId, out);
    else
        LegacyRegion(room->views[view], out);
    return true;
}
