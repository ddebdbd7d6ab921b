#pragma once
// The region of the room that a view of the current room shows, for the
// outside-view and view-boundary events. Main thread only.

#include <cstdint>

// Four corners in order and the bounding rectangle in whole numbers. For a
// turned region, edge i runs from corner i to corner i + 1 (edge 3 back to
// corner 0) and points inside lie on the negative side of every edge.
struct ViewRegion {
    float cornerX[4];
    float cornerY[4];
    int32_t left, top, right, bottom;
    bool turned;
};

// The region of view 0..7 of the current room; false when there is no
// current room, its views are off or the view is not visible. In the newer
// object model the region is what the view's camera shows (a view without
// a camera shows nothing), otherwise the view rectangle turned by its angle.
bool Room_ViewRegion(int32_t view, ViewRegion* out);
