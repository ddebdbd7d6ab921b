/*
 * Moves an instance toward a goal one step per call. Candidate directions fan out from the goal
 * line, and the step takes the first whose turn from the current heading is small enough and whose
 * look-ahead and step places are free. The path builder repeats steps and records each place in a
 * PlannedPath until arrival, a full path, an over-long path or a long stall; PlannedPath then puts
 * the instance back. Both read the one settings record the setter fills.
 */
#include "runner/motion/PotentialMotion.h"

#include <cmath>

#include "runner/data/Path.h"
#include "runner/motion/MotionPlace.h"
#include "runner/object/Instance.h"

namespace potential_motion {
namespace {

constexpr float kTurnPi = 3.14159274f;
constexpr int32_t kMostStepsWithoutProgress = 100;
// Beyond this a direction is brought near the circle with fmod first, so
// that the turns of 360 below stay few (and end).
constexpr float kFarAngle = 1.0e6f;

PotentialSettings g_settings;

// Brought into [0, 360) by turns of 360, adding while the angle is at most
// 0 (`zeroTurns`: 0 becomes 360, then 0 again) or below 0. Infinities and
// NaN give NaN, which no turn limit accepts.
float Normalised(float angle, bool zeroTurns)
{
    if (!std::isfinite(angle))
        return NAN;
    if (std::fabs(angle) > kFarAngle)
        angle = float(std::fmod(double(angle), 360.0));
    while (zeroTurns ? angle <= 0.0f : angle < 0.0f)
        angle += 360.0f;
    while (angle >= 360.0f)
        angle -= 360.0f;
    return angle;
}

float AtLeastOne(float v) { return v >= 1.0f ? v : 1.0f; }

// Moves a step in direction `a` when the turn from the current direction
// is within the largest turn and the look-ahead and step places are free.
bool TryDirection(CInstance* instance, float a, float stepSize, int32_t target, bool checkAll)
{
    const float f = Normalised(a, true);
    const float r = Normalised(instance->direction, false);
    // The turn is the shorter way round: a heading of 350 and a candidate of 10 differ by 340,
    // folded to 20.
    float turn = std::fabs(r - f);
    if (turn > 180.0f)
        turn = 360.0f - turn;
    // Negated so that a NaN turn is refused as well.
    if (!(turn <= g_settings.maxRotation))
        return false;
    const float radians = a * kTurnPi / 180.0f;
    const float c = float(std::cos(double(radians))), s = float(std::sin(double(radians)));
    const float x = instance->x, y = instance->y;
    const float ahead = g_settings.lookAhead * stepSize;
    // y subtracts the sine because screen y grows downward; with lookAhead 3 and step 4, the place
    // 12 ahead is tested before the place 4 ahead.
    if (!Motion_PlaceFree(instance, x + c * ahead, y - s * ahead, target, checkAll))
        return false;
    const float stepX = x + c * stepSize, stepY = y - s * stepSize;
    if (!Motion_PlaceFree(instance, stepX, stepY, target, checkAll))
        return false;
    instance->SetDirection(a);
    instance->SetPosition(stepX, stepY);
    return true;
}

}  // namespace
}  // namespace potential_motion

using namespace potential_motion;

void Motion_SetPotentialSettings(float maxRotation, float rotationStep, float lookAhead, bool rotateOnSpot)
{
    g_settings.maxRotation = AtLeastOne(maxRotation);
    g_settings.rotationStep = AtLeastOne(rotationStep);
    g_settings.lookAhead = AtLeastOne(lookAhead);
    g_settings.rotateOnSpot = rotateOnSpot;
}

const PotentialSettings& Motion_GetPotentialSettings() { return g_settings; }

bool Motion_PotentialStep(CInstance* instance, float goalX, float goalY, float stepSize, int32_t target,
                          bool checkAll)
{
    if (instance == nullptr)
        return false;
    const float x = instance->x, y = instance->y;
    if (x == goalX && y == goalY)
        return true;
    const float d = std::sqrt((x - goalX) * (x - goalX) + (y - goalY) * (y - goalY));
    // A goal within one step answers true even when its place is blocked; the instance then stays
    // where it was.
    if (stepSize >= d) {
        if (Motion_PlaceFree(instance, goalX, goalY, target, checkAll)) {
            instance->SetDirection(Motion_PointDirection(x, y, goalX, goalY));
            instance->SetPosition(goalX, goalY);
        }
        return true;
    }
    const float direction = instance->direction;
    const float g = Motion_PointDirection(x, y, goalX, goalY);
    // The setter raises rotationStep to at least 1, so at most 180 offsets are tried; offset 0
    // tries the goal line twice.
    for (float o = 0.0f; o < 180.0f; o += g_settings.rotationStep) {
        if (TryDirection(instance, g - o, stepSize, target, checkAll) ||
            TryDirection(instance, g + o, stepSize, target, checkAll))
            return false;
    }
    if (g_settings.rotateOnSpot)
        instance->SetDirection(direction + g_settings.maxRotation);
    return false;
}

bool Motion_PotentialPath(CInstance* instance, CPath* path, float goalX, float goalY, float stepSize, float factor,
                          int32_t target, bool checkAll)
{
    if (instance == nullptr || path == nullptr || !(factor >= 1.0f) || !(stepSize > 0.0f))
        return false;
    const float dx = goalX - instance->x, dy = goalY - instance->y;
    const float limit = std::sqrt(dx * dx + dy * dy) * factor;
    PlannedPath planned(instance);
    int32_t stalled = 0;
    float lastLength = 0.0f;
    bool arrived = false;
    for (;;) {
        if (Motion_PotentialStep(instance, goalX, goalY, stepSize, target, checkAll)) {
            // Arrival appends the goal; on a full path that append fails and the answer is false.
            arrived = planned.Add(goalX, goalY);
            break;
        }
        if (!planned.Add(instance->x, instance->y))
            break;
        const float length = planned.Length();
        if (length > limit)
            break;
        // An unchanged length means the step covered no distance (blocked, or only turned); more
        // than 100 in a row give up.
        if (length == lastLength) {
            if (++stalled > kMostStepsWithoutProgress)
                break;
        } else {
            stalled = 0;
        }
        lastLength = length;
    }
    // Every loop exit reaches this, so the path keeps the points gathered so far and the instance
    // returns to its start.
    planned.Finish(path);
    return arrived;
}
