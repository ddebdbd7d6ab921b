/*
 * Sends the other events that depend on where an instance stands: outside room, intersect
 * boundary, and, for each shown view, outside view and view boundary. Each check walks only the
 * instances listed for that event number through Event_WalkListed, taking a new dispatch serial
 * per walk. Each instance is tested by its bounding box, refreshed first when dirty, or by its
 * position as a point when it has no sprite or mask. Turned views are tested against their four
 * corner edges as well as their rectangle. Outside room fires once per exit, tracked by
 * INSTANCE_OUTSIDE_SENT; the other events fire on every step their condition holds.
 */
#include "runner/room/OutsideEvents.h"

#include "runner/data/SpriteTable.h"
#include "runner/object/Collision.h"
#include "runner/object/EventDispatch.h"
#include "runner/object/EventWalk.h"
#include "runner/object/ProfilerMarker.h"
#include "runner/room/Room.h"
#include "runner/room/ViewRegion.h"

namespace {

// Profiler id given to the marker that spans HandleOther.
constexpr int32_t PROFILE_HANDLE_OTHER = 10;

struct Box {
    float left, top, right, bottom;
};

// An instance with a sprite or a mask is tested by its bounding box, any
// other by its position.
bool HasShape(const CInstance* instance)
{
    return Sprite_GetFrameCount(instance->sprite_index) >= 0 ||
           Sprite_GetFrameCount(instance->mask_index) >= 0;
}

// Without a sprite or mask, a zero-size box at (x, y); otherwise the bounding box, recomputed
// first when flagged dirty so the tests never read a stale box. hasShape tells the caller which
// case applied.
Box ShapeOf(CInstance* instance, bool* hasShape)
{
    *hasShape = HasShape(instance);
    if (!*hasShape)
        return Box{instance->x, instance->y, instance->x, instance->y};
    if ((instance->flags & INSTANCE_BBOX_DIRTY) != 0)
        Instance_ComputeBoundingBox(instance, true);
    return Box{static_cast<float>(instance->bbox_left), static_cast<float>(instance->bbox_top),
               static_cast<float>(instance->bbox_right), static_cast<float>(instance->bbox_bottom)};
}

void OutsideRoomEvents(float width, float height)
{
    Event_WalkListed(EVENT_OTHER, EVENT_OTHER_OUTSIDE, Event_TakeDispatchSerial(), [width, height](CInstance* instance) {
        bool hasShape = false;
        const Box b = ShapeOf(instance, &hasShape);
        // Touching counts as inside: with width 640, a box with left 640 is inside, but one with
        // left 650 is outside.
        const bool inside = b.right >= 0 && b.left <= width && b.bottom >= 0 && b.top <= height;
        if (inside) {
            instance->flags &= ~INSTANCE_OUTSIDE_SENT;
            return;
        }
        // Once on leaving, and again only after coming back in.
        if ((instance->flags & INSTANCE_OUTSIDE_SENT) == 0)
            PerformEventInstance(instance, instance, EVENT_OTHER, EVENT_OTHER_OUTSIDE);
        // Set on every outside step, so later steps skip the event until an inside step clears the
        // flag.
        instance->flags |= INSTANCE_OUTSIDE_SENT;
    });
}

void BoundaryEvents(float width, float height)
{
    Event_WalkListed(EVENT_OTHER, EVENT_OTHER_BOUNDARY, Event_TakeDispatchSerial(), [width, height](CInstance* instance) {
        bool hasShape = false;
        const Box b = ShapeOf(instance, &hasShape);
        // Fires on every step that any side lies past the room, including when the instance is
        // wholly outside it; a left of -1 fires, a left of 0 does not.
        if (b.left < 0 || b.right > width || b.top < 0 || b.bottom > height)
            PerformEventInstance(instance, instance, EVENT_OTHER, EVENT_OTHER_BOUNDARY);
    });
}

// d(p) of edge i of a turned region; inside points are negative for all.
float EdgeSide(const ViewRegion& r, int32_t i, float px, float py)
{
    // Wraps corner 3 back to corner 0, so edge 3 closes the quadrilateral.
    const int32_t j = (i + 1) & 3;
    const float ex = r.cornerX[j] - r.cornerX[i];
    const float ey = r.cornerY[j] - r.cornerY[i];
    return ex * (py - r.cornerY[i]) - ey * (px - r.cornerX[i]);
}

bool BoxOutsideRectangle(const Box& b, const ViewRegion& r)
{
    // Strict comparisons: a box that only touches the rectangle is not outside it.
    return b.right < r.left || b.left > r.right || b.bottom < r.top || b.top > r.bottom;
}

// Some edge has all four corners of the box on or beyond it.
bool BoxBeyondAnEdge(const Box& b, const ViewRegion& r)
{
    // Corners top-left, top-right, bottom-right, bottom-left.
    const float xs[4] = {b.left, b.right, b.right, b.left};
    const float ys[4] = {b.top, b.top, b.bottom, b.bottom};
    // All four corners on the far side of a single edge prove that the box cannot overlap the
    // turned region.
    for (int32_t edge = 0; edge < 4; ++edge) {
        bool allBeyond = true;
        for (int32_t c = 0; c < 4 && allBeyond; ++c)
            allBeyond = EdgeSide(r, edge, xs[c], ys[c]) >= 0;
        if (allBeyond)
            return true;
    }
    return false;
}

bool BoxWithinEveryEdge(const Box& b, const ViewRegion& r)
{
    const float xs[4] = {b.left, b.right, b.right, b.left};
    const float ys[4] = {b.top, b.top, b.bottom, b.bottom};
    for (int32_t edge = 0; edge < 4; ++edge) {
        for (int32_t c = 0; c < 4; ++c) {
            // A corner exactly on an edge (zero) still counts as within it.
            if (EdgeSide(r, edge, xs[c], ys[c]) > 0)
                return false;
        }
    }
    return true;
}

// A box is outside when it clears the rectangle or, in a turned view, lies wholly beyond one edge.
bool OutsideView(CInstance* instance, const ViewRegion& r)
{
    bool hasShape = false;
    const Box b = ShapeOf(instance, &hasShape);
    if (hasShape)
        return BoxOutsideRectangle(b, r) || (r.turned && BoxBeyondAnEdge(b, r));
    const float x = instance->x, y = instance->y;
    if (x < r.left || x > r.right || y < r.top || y > r.bottom)
        return true;
    if (!r.turned)
        return false;
    // A point exactly on a turned edge counts as outside, whereas a point on an unturned edge
    // counts as inside.
    for (int32_t edge = 0; edge < 4; ++edge) {
        if (EdgeSide(r, edge, x, y) >= 0)
            return true;
    }
    return false;
}

// Point-only instances never cross a view boundary, and neither does a box that is clear of the
// rectangle.
bool CrossesViewBoundary(CInstance* instance, const ViewRegion& r)
{
    bool hasShape = false;
    const Box b = ShapeOf(instance, &hasShape);
    if (!hasShape || BoxOutsideRectangle(b, r))
        return false;
    if (!r.turned)
        return !(b.left > r.left && b.right < r.right && b.top > r.top && b.bottom < r.bottom);
    // Turned: the box crosses when it is neither wholly beyond one edge nor wholly within every
    // edge.
    return !BoxBeyondAnEdge(b, r) && !BoxWithinEveryEdge(b, r);
}

void ViewEvents()
{
    ViewRegion regions[8];
    bool shown[8];
    bool any = false;
    for (int32_t view = 0; view < 8; ++view) {
        // Only views for which Room_ViewRegion answers true are walked.
        shown[view] = Room_ViewRegion(view, &regions[view]);
        any = any || shown[view];
    }
    // With no shown view, no serial is taken and nothing is walked.
    if (!any)
        return;
    // One serial is shared by all the outside-view walks, and a second by the boundary walks.
    uint64_t serial = Event_TakeDispatchSerial();
    for (int32_t view = 0; view < 8; ++view) {
        if (!shown[view])
            continue;
        const ViewRegion& region = regions[view];
        // For example, view 3 uses EVENT_OTHER_OUTSIDE_VIEW0 + 3.
        const int32_t number = EVENT_OTHER_OUTSIDE_VIEW0 + view;
        Event_WalkListed(EVENT_OTHER, number, serial, [&region, number](CInstance* instance) {
            if (OutsideView(instance, region))
                PerformEventInstance(instance, instance, EVENT_OTHER, number);
        });
    }
    serial = Event_TakeDispatchSerial();
    for (int32_t view = 0; view < 8; ++view) {
        if (!shown[view])
            continue;
        const ViewRegion& region = regions[view];
        const int32_t number = EVENT_OTHER_BOUNDARY_VIEW0 + view;
        Event_WalkListed(EVENT_OTHER, number, serial, [&region, number](CInstance* instance) {
            if (CrossesViewBoundary(instance, region))
                PerformEventInstance(instance, instance, EVENT_OTHER, number);
        });
    }
}

}  // namespace

void HandleOther()
{
    // The marker lives until the function returns, so it spans all three passes.
    ProfilerMarker marker(PROFILE_HANDLE_OTHER);
    const CRoom* room = Room_GetCurrent();
    // Without a current room no event is sent.
    if (room == nullptr)
        return;
    OutsideRoomEvents(static_cast<float>(room->width), static_cast<float>(room->height));
    BoundaryEvents(static_cast<float>(room->width), static_cast<float>(room->height));
    ViewEvents();
}
