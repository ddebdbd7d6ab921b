// Motion and the path follower of instances. Every formula keeps to single
// precision where the stored fields are floats: pi is the float 3.1415927,
// degree-to-radian conversions are float products, while sin, cos and atan2
// run in double precision and their results are narrowed when stored. Saved
// trajectories and replays depend on these roundings, so none of them may
// be "improved".

#include <cmath>

#include "runner/data/Path.h"
#include "runner/object/Collision.h"
#include "runner/object/Instance.h"

namespace {

float Radians(float degrees) { return degrees * INSTANCE_PI / 180.0f; }

// A recomputed speed or direction within 1e-4 of a whole number becomes
// that number (ties to even), so that motion set in whole units stays whole.
float SnapToWhole(float value)
{
    const double whole = std::nearbyint(static_cast<double>(value));
    if (std::fabs(static_cast<double>(value) - whole) < 1e-4)
        return static_cast<float>(whole);
    return value;
}

float Clamp01(float value)
{
    if (!(value >= 0.0f))
        return 0.0f;
    return value > 1.0f ? 1.0f : value;
}

// The path's point at a position, as an offset from its first point.
struct PathPoint {
    float x;
    float y;
    float speed;
};

PathPoint PointAt(CPath* path, float position)
{
    PathPoint point{};
    Path_GetPosition(path, position, &point.x, &point.y, &point.speed);
    return point;
}

// Rotates an offset by the orientation and scales it by the path scale.
void Orient(const CPathTimelineState* state, float dx, float dy, float* outX, float* outY)
{
    const double a = Radians(state->path_orientation);
    *outX = static_cast<float>((std::sin(a) * dy + std::cos(a) * dx) * state->path_scale);
    *outY = static_cast<float>((std::cos(a) * dy - std::sin(a) * dx) * state->path_scale);
}

}  // namespace

void CInstance::SetPosition(float newX, float newY)
{
    // An instance with a skeleton is marked even when it does not move: its
    // bounds follow the animation.
    if (GetSkeletonInstance() == nullptr && x == newX && y == newY)
        return;
    flags |= INSTANCE_BBOX_DIRTY;
    x = newX;
    y = newY;
    Collision_MarkDirty(this);
}

void CInstance::SetHSpeed(float value)
{
    if (value == hspeed)
        return;
    hspeed = value;
    ComputeSpeedFromHV();
}

void CInstance::SetVSpeed(float value)
{
    if (value == vspeed)
        return;
    vspeed = value;
    ComputeSpeedFromHV();
}

void CInstance::SetSpeed(float value)
{
    if (value == speed)
        return;
    speed = value;
    ComputeHVFromSpeed();
}

void CInstance::SetDirection(float value)
{
    direction = static_cast<float>(std::fmod(static_cast<double>(value), 360.0));
    ComputeHVFromSpeed();
}

void CInstance::ComputeHVFromSpeed()
{
    const double a = Radians(direction);
    hspeed = SnapToWhole(static_cast<float>(std::cos(a) * speed));
    vspeed = SnapToWhole(static_cast<float>(-(std::sin(a) * speed)));
    MarkDirty();
}

void CInstance::ComputeSpeedFromHV()
{
    if (hspeed == 0.0f) {
        direction = vspeed > 0.0f ? 270.0f : (vspeed < 0.0f ? 90.0f : 0.0f);
    } else {
        float d = static_cast<float>(std::atan2(static_cast<double>(vspeed), static_cast<double>(hspeed)));
        d = d * 180.0f / INSTANCE_PI;
        direction = SnapToWhole(d <= 0.0f ? -d : 360.0f - d);
        direction = static_cast<float>(std::fmod(static_cast<double>(direction), 360.0));
    }
    const float squares = vspeed * vspeed + hspeed * hspeed;
    speed = SnapToWhole(static_cast<float>(std::sqrt(static_cast<double>(squares))));
    MarkDirty();
}

void CInstance::AddMotion(float dir, float amount)
{
    const double a = Radians(dir);
    hspeed += std::cos(a) * amount;
    vspeed -= std::sin(a) * amount;
    ComputeSpeedFromHV();
}

void CInstance::ApplyFrictionGravity()
{
    if (friction != 0.0f) {
        const float n = speed > 0.0f ? speed - friction : speed + friction;
        // Friction brings the instance to rest; it never turns it round.
        if ((speed > 0.0f && n < 0.0f) || (speed < 0.0f && n > 0.0f)) {
            speed = 0.0f;
            ComputeHVFromSpeed();
        } else if (speed != 0.0f && n != speed) {
            speed = n;
            ComputeHVFromSpeed();
        }
    }
    if (gravity != 0.0f) {
        const double a = Radians(gravity_direction);
        hspeed += std::cos(a) * gravity;
        vspeed -= std::sin(a) * gravity;
        ComputeSpeedFromHV();
    }
}

CPathTimelineState* CInstance::PathTimeline()
{
    if (pathTimeline == nullptr)
        pathTimeline = new CPathTimelineState();
    return pathTimeline;
}

void CInstance::SetPathIndex(int32_t value) { PathTimeline()->path_index = value; }
void CInstance::SetPathPosition(float value) { PathTimeline()->path_position = Clamp01(value); }
void CInstance::SetPathPositionPrevious(float value)
{
    PathTimeline()->path_positionprevious = Clamp01(value);
}
void CInstance::SetPathSpeed(float value) { PathTimeline()->path_speed = value; }
void CInstance::SetPathScale(float value) { PathTimeline()->path_scale = value; }
void CInstance::SetPathOrientation(float value) { PathTimeline()->path_orientation = value; }
void CInstance::SetPathEndAction(int32_t value) { PathTimeline()->path_endaction = value; }
void CInstance::SetPathAnchorX(float value) { PathTimeline()->pathAnchorX = value; }
void CInstance::SetPathAnchorY(float value) { PathTimeline()->pathAnchorY = value; }
void CInstance::SetTimelineIndex(int32_t value) { PathTimeline()->timeline_index = value; }

float CInstance::GetPathPositionPrevious() const
{
    return pathTimeline != nullptr ? pathTimeline->path_positionprevious : 0.0f;
}

void CInstance::StartPath(int32_t path, float pathSpeed, float scale, float orientation, bool relative,
                          int32_t endAction)
{
    CPathTimelineState* state = PathTimeline();
    state->path_index = path;
    if (path < 0)
        return;
    CPath* resource = Path_Get(path);
    if (resource == nullptr || !(Path_GetLength(resource) > 0.0f)) {
        state->path_index = -1;
        return;
    }
    state->path_speed = pathSpeed;
    state->path_position = pathSpeed >= 0.0f ? 0.0f : 1.0f;
    state->path_positionprevious = state->path_position;
    state->path_scale = scale;
    if (scale < 0.0f) {
        state->path_index = -1;
        return;
    }
    state->path_orientation = orientation;
    state->path_endaction = endAction;
    if (relative) {
        state->pathAnchorX = x;
        state->pathAnchorY = y;
        return;
    }
    const PathPoint from = PointAt(resource, state->path_speed < 0.0f ? 1.0f : 0.0f);
    SetPosition(from.x, from.y);
    const PathPoint origin = PointAt(resource, 0.0f);
    state->pathAnchorX = origin.x;
    state->pathAnchorY = origin.y;
}

bool CInstance::AdvancePath()
{
    CPathTimelineState* state = pathTimeline;
    if (state == nullptr || state->path_index < 0)
        return false;
    CPath* path = Path_Get(state->path_index);
    if (path == nullptr)
        return false;
    const float length = Path_GetLength(path);
    if (!(length > 0.0f))
        return false;

    const PathPoint here = PointAt(path, state->path_position);
    const float advanced =
        state->path_position + state->path_speed * (here.speed / (state->path_scale * 100.0f)) / length;
    // A zero scale with a zero speed gives no number: the instance stays put
    // rather than carry a NaN position for the rest of its path.
    if (!std::isnan(advanced))
        state->path_position = Clamp01(advanced);

    bool reachedEnd = false;
    float& position = state->path_position;
    if (position >= 1.0f || position <= 0.0f) {
        reachedEnd = state->path_speed != 0.0f;
        const bool atStart = position == 0.0f && state->path_speed < 0.0f;
        const bool atEnd = position == 1.0f && state->path_speed > 0.0f;
        switch (state->path_endaction) {
        case 0:
            if (atStart || atEnd)
                state->path_index = -1;
            break;
        case 1:
            if (atStart)
                position += 1.0f;
            else if (atEnd)
                position -= 1.0f;
            break;
        case 2:
            if (atStart || atEnd) {
                const PathPoint first = PointAt(path, 0.0f);
                const PathPoint last = PointAt(path, 1.0f);
                float shiftX = 0.0f;
                float shiftY = 0.0f;
                Orient(state, last.x - first.x, last.y - first.y, &shiftX, &shiftY);
                const float sign = atStart ? -1.0f : 1.0f;
                position -= sign;
                state->pathAnchorX += sign * shiftX;
                state->pathAnchorY += sign * shiftY;
            }
            break;
        case 3:
            if (atStart) {
                position = -position;
                state->path_speed = std::fabs(state->path_speed);
            } else if (atEnd) {
                position = 2.0f - position;
                state->path_speed = -std::fabs(state->path_speed);
            }
            break;
        default:
            position = 1.0f;
            state->path_index = -1;
            break;
        }
    }

    const PathPoint first = PointAt(path, 0.0f);
    const PathPoint point = PointAt(path, position);
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    Orient(state, point.x - first.x, point.y - first.y, &offsetX, &offsetY);
    const float nx = offsetX + state->pathAnchorX;
    const float ny = offsetY + state->pathAnchorY;

    // The direction follows the path, while speed, hspeed and vspeed end at
    // 0: the path, not the motion, moves the instance.
    if (hspeed != nx - x) {
        hspeed = nx - x;
        ComputeSpeedFromHV();
    }
    if (vspeed != ny - y) {
        vspeed = ny - y;
        ComputeSpeedFromHV();
    }
    if (speed != 0.0f) {
        speed = 0.0f;
        ComputeHVFromSpeed();
    }
    SetPosition(nx, ny);
    return reachedEnd;
}
