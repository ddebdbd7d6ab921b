#pragma once
// What the linear and potential planners share: the direction between two
// points, the obstacle rule of a place, and the path they write.
//
// Directions are degrees, 0 to the right and counter-clockwise on screen
// (y grows downward). An obstacle target is -3 for every instance (with
// `checkAll` any instance blocks, without it only solid ones) or an object
// index or instance id whose instances block. Main thread only.

#include <cstdint>
#include <vector>

class CInstance;
class CPath;
struct PathControlPoint;

// The direction from (x1, y1) to (x2, y2): atan2 in double precision, the
// rest in single; 0 for the same point.
float Motion_PointDirection(float x1, float y1, float x2, float y2);

// True when the instance placed at (x, y) meets no obstacle.
bool Motion_PlaceFree(CInstance* instance, float x, float y, int32_t target, bool checkAll);

// The most points a planner's path may gather: a goal that keeps the
// instance creeping without ever arriving fails there instead of growing
// the path without end.
constexpr int32_t MOTION_PATH_MAX_POINTS = 1 << 20;

// The points a planner gathers for a path (straight, open, speed 100 each)
// with the path's length as it grows, and the instance state it puts back.
class PlannedPath {
public:
    // Remembers the instance's position and direction and starts the
    // points at its position.
    explicit PlannedPath(CInstance* instance);
    // Writes the points into `path` and puts the instance back.
    void Finish(CPath* path);

    // False when the path is full.
    bool Add(float x, float y);
    // The length of the straight line through the points so far, summed
    // in single precision as a path computes it.
    float Length() const { return length_; }

private:
    CInstance* instance_;
    float x_, y_, direction_;
    std::vector<PathControlPoint> points_;
    float length_ = 0.0f;
};
