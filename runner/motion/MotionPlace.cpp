/*
 * Holds what both planners share: a screen-direction helper, a place test that picks its collision
 * query by target, and PlannedPath. PlannedPath records points while a planner moves the instance,
 * and its Finish puts the instance back. Construct it before the first step and call Finish after
 * the last.
 */
#include "runner/motion/MotionPlace.h"

#include <cmath>

#include "runner/data/Path.h"
#include "runner/object/CommandCollision.h"
#include "runner/object/Instance.h"
#include "runner/object/InstanceTargets.h"

namespace motion_place {
namespace {

constexpr float kDirectionPi = 3.14159274f;
constexpr float kPlannedSpeed = 100.0f;

}  // namespace
}  // namespace motion_place

using namespace motion_place;

float Motion_PointDirection(float x1, float y1, float x2, float y2)
{
    const float dx = x2 - x1, dy = y2 - y1;
    if (dx == 0.0f) {
        if (dy > 0.0f)
            return 270.0f;
        return dy < 0.0f ? 90.0f : 0.0f;
    }
    const float a = float(std::atan2(double(dy), double(dx))) * 180.0f / kDirectionPi;
    // atan2 runs clockwise on screen because y points down, so the angle is flipped: (1, -1) gives
    // -45 and answers 45; (1, 1) gives 45 and answers 315.
    return a <= 0.0f ? -a : 360.0f - a;
}

bool Motion_PlaceFree(CInstance* instance, float x, float y, int32_t target, bool checkAll)
{
    if (target == TARGET_ALL)
        return checkAll ? Command_PlaceEmpty(instance, x, y, TARGET_ALL) : Command_PlaceFree(instance, x, y);
    return !Command_PlaceMeeting(instance, target, x, y);
}

PlannedPath::PlannedPath(CInstance* instance)
    : instance_(instance), x_(instance->x), y_(instance->y), direction_(instance->direction)
{
    points_.push_back(PathControlPoint{x_, y_, kPlannedSpeed});
}

bool PlannedPath::Add(float x, float y)
{
    // The cap is checked first, so a full path refuses the point and its length stays unchanged.
    if (int32_t(points_.size()) >= MOTION_PATH_MAX_POINTS)
        return false;
    const PathControlPoint& last = points_.back();
    const float dx = x - last.x, dy = y - last.y;
    length_ += std::sqrt(dx * dx + dy * dy);
    points_.push_back(PathControlPoint{x, y, kPlannedSpeed});
    return true;
}

void PlannedPath::Finish(CPath* path)
{
    path->SetPoints(0, false, points_.data(), int32_t(points_.size()));
    instance_->SetPosition(x_, y_);
    instance_->SetDirection(direction_);
}
