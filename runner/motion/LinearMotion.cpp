/*
 * Motion_LinearStep moves an instance by one step at most. Motion_LinearPath repeats it and hands
 * each place reached to a PlannedPath, which writes the path in Finish.
 */
#include "runner/motion/LinearMotion.h"

#include <cmath>

#include "runner/data/Path.h"
#include "runner/motion/MotionPlace.h"
#include "runner/object/Instance.h"

bool Motion_LinearStep(CInstance* instance, float goalX, float goalY, float stepSize, int32_t target,
                       bool checkAll)
{
    if (instance == nullptr)
        return false;
    const float x = instance->x, y = instance->y;
    if (x == goalX && y == goalY)
        return true;
    const float d = std::sqrt((x - goalX) * (x - goalX) + (y - goalY) * (y - goalY));
    // Example: from (0, 0) toward (6, 8), d is 10, so a step of 4 lands at (2.4, 3.2), and a step
    // of 10 or more lands on the goal.
    const bool reached = stepSize >= d;
    float newX = goalX, newY = goalY;
    if (!reached) {
        newX = x + (goalX - x) * stepSize / d;
        newY = y + (goalY - y) * stepSize / d;
    }
    if (Motion_PlaceFree(instance, newX, newY, target, checkAll)) {
        instance->SetDirection(Motion_PointDirection(x, y, newX, newY));
        instance->SetPosition(newX, newY);
    }
    return reached;
}

bool Motion_LinearPath(CInstance* instance, CPath* path, float goalX, float goalY, float stepSize, int32_t target,
                       bool checkAll)
{
    if (instance == nullptr || path == nullptr || !(stepSize > 0.0f))
        return false;
    PlannedPath planned(instance);
    bool arrived = false;
    for (;;) {
        const float x = instance->x, y = instance->y;
        if (Motion_LinearStep(instance, goalX, goalY, stepSize, target, checkAll)) {
            arrived = planned.Add(goalX, goalY);
            break;
        }
        // A blocked step leaves the instance where it was, which ends the loop instead of
        // repeating it forever.
        if (instance->x == x && instance->y == y)
            break;
        if (!planned.Add(instance->x, instance->y))
            break;
    }
    planned.Finish(path);
    return arrived;
}
