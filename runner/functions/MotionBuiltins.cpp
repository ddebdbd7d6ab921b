// The motion built-ins over the instance's motion setters and the stepwise
// motion commands.

#include "runner/functions/MotionBuiltins.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "runner/core/Arguments.h"
#include "runner/core/BuiltinTable.h"
#include "runner/core/Random.h"
#include "runner/core/Value.h"
#include "runner/data/SpriteTable.h"
#include "runner/core/BuiltinResult.h"
#include "runner/functions/MotionPlanningBuiltins.h"
#include "runner/object/Collision.h"
#include "runner/object/CommandCollision.h"
#include "runner/motion/CommandMotion.h"
#include "runner/object/Instance.h"
#include "runner/object/InstanceTargets.h"
#include "runner/room/Room.h"

namespace motion_builtins {
namespace {

using Args = RValue*;

// The number of placements move_random tries before giving up.
constexpr int kRandomAttempts = 100;
// What distance_to_object reports when no other live instance is found.
constexpr double kFarAway = 1000000.0;

// With no current room, the width and height are 0.
int32_t RoomWidth()
{
    const CRoom* room = Room_GetCurrent();
    return room != nullptr ? room->width : 0;
}

int32_t RoomHeight()
{
    const CRoom* room = Room_GetCurrent();
    return room != nullptr ? room->height : 0;
}

void RefreshBox(CInstance* i)
{
    // The box is recomputed only when it is marked dirty. Every reader of bbox_* calls this first.
    if ((i->flags & INSTANCE_BBOX_DIRTY) != 0)
        Instance_ComputeBoundingBox(i, true);
}

// A 64-bit value narrowed to 32 bits with saturation.
int32_t Saturate(int64_t v)
{
    // Example: 5e9 becomes INT32_MAX, and -5e9 becomes INT32_MIN.
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// A draw in [low, high) (or (high, low]); an empty range is its low end.
int64_t Draw(int64_t low, int64_t high)
{
    const int64_t span = high - low;
    if (span == 0)
        return low;
    // A negative span, where high is below low, draws toward the low end from above. A span beyond
    // 32 bits is clipped by Saturate, so the far part of the range is never reached.
    return low + int64_t(Random_Int(Saturate(span)));
}

int64_t SnapDown(int64_t v, int snap)
{
    if (snap < 1)
        return v;
    // Floor division snaps negatives downward too: v = -3 with snap = 16 gives floor(-0.1875) =
    // -1, which is -16. A snap below 1 leaves v unchanged.
    return int64_t(std::floor(double(v) / double(snap))) * snap;
}

void F_MoveRandom(RValue&, CInstance* self, CInstance*, int, Args a)
{
    const int hsnap = VXGI32(a, 0), vsnap = VXGI32(a, 1);
    if (self != nullptr)
        Motion_MoveRandom(self, hsnap, vsnap, kRandomAttempts);
}

void F_MoveSnap(RValue&, CInstance* self, CInstance*, int, Args a)
{
    Command_MoveSnap(self, VXGF(a, 0), VXGF(a, 1));
}

void F_MoveTowardsPoint(RValue&, CInstance* self, CInstance*, int, Args a)
{
    Command_MoveTowardsPoint(self, VXGF(a, 0), VXGF(a, 1), VXGF(a, 2));
}

void F_MoveContact(RValue&, CInstance* self, CInstance*, int, Args a)
{
    const float direction = VXGF(a, 0);
    if (self == nullptr)
        return;
    // From a free place the instance moves until it touches something. From a blocked place it
    // moves out instead. Both get -1 as the distance argument.
    if (Command_PlaceFree(self, self->x, self->y))
        Command_MoveContact(self, direction, -1.0f, false);
    else
        Command_MoveOutside(self, direction, -1.0f, false);
}

template <bool All>
void F_MoveContactKind(RValue&, CInstance* self, CInstance*, int, Args a)
{
    Command_MoveContact(self, VXGF(a, 0), VXGF(a, 1), All);
}

template <bool All>
void F_MoveOutsideKind(RValue&, CInstance* self, CInstance*, int, Args a)
{
    Command_MoveOutside(self, VXGF(a, 0), VXGF(a, 1), All);
}

template <bool All>
void F_MoveBounceKind(RValue&, CInstance* self, CInstance*, int, Args a)
{
    Command_MoveBounce(self, VXGB(a, 0), All);
}

// Comparisons are strict: an instance exactly on the edge stays.
float Wrapped(float v, float size, float margin)
{
    // Example with size 640 and margin 0: -5 becomes 635 and 645 becomes 5. With margin 10, -11
    // becomes 649.
    if (v < -margin)
        v = v + size + 2.0f * margin;
    if (v > size + margin)
        v = v - size - 2.0f * margin;
    return v;
}

void F_MoveWrap(RValue&, CInstance* self, CInstance*, int, Args a)
{
    const bool horizontal = VXGB(a, 0), vertical = VXGB(a, 1);
    const float margin = VXGF(a, 2);
    if (self == nullptr)
        return;
    if (horizontal) {
        const float x = Wrapped(self->x, float(RoomWidth()), margin);
        // Each axis is wrapped separately and written only when it changed. The vertical step
        // reads the x that the horizontal step may just have set.
        if (x != self->x)
            self->SetPosition(x, self->y);
    }
    if (vertical) {
        const float y = Wrapped(self->y, float(RoomHeight()), margin);
        if (y != self->y)
            self->SetPosition(self->x, y);
    }
}

void F_MotionSet(RValue&, CInstance* self, CInstance*, int, Args a)
{
    const float direction = VXGF(a, 0), speed = VXGF(a, 1);
    if (self == nullptr)
        return;
    self->SetDirection(direction);
    self->SetSpeed(speed);
}

void F_MotionAdd(RValue&, CInstance* self, CInstance*, int, Args a)
{
    const float direction = VXGF(a, 0), speed = VXGF(a, 1);
    if (self != nullptr)
        self->AddMotion(direction, speed);
}

// The distance from a value to the closed span [low, high] (0 inside).
double Outside(double v, double low, double high)
{
    // The result is signed, below low or above high. Callers square it, so the sign does not
    // matter.
    if (v > high)
        return v - high;
    if (v < low)
        return v - low;
    return 0.0;
}

void F_DistanceToPoint(RValue& result, CInstance* self, CInstance*, int, Args a)
{
    const double x = VXGR(a, 0), y = VXGR(a, 1);
    if (self == nullptr) {
        Builtin_SetNumber(result, 0.0);
        return;
    }
    RefreshBox(self);
    // The distance is measured from the bounding box, not from the origin, and is 0 inside it.
    // Example: a box from 0 to 10 on both axes and the point (13, 14) give dx = 3, dy = 4, so the
    // result is 5.
    const double dx = Outside(x, self->bbox_left, self->bbox_right);
    const double dy = Outside(y, self->bbox_top, self->bbox_bottom);
    Builtin_SetNumber(result, std::sqrt(dx * dx + dy * dy));
}

// The gap between two integer spans, 0 when they touch or overlap.
int64_t Gap(int64_t selfLow, int64_t selfHigh, int64_t otherLow, int64_t otherHigh)
{
    // Example: self spans 0..10 and other spans 15..20, so the gap is 5. A span to the left gives
    // a negative gap.
    if (otherLow > selfHigh)
        return otherLow - selfHigh;
    if (otherHigh < selfLow)
        return otherHigh - selfLow;
    return 0;
}

void F_DistanceToObject(RValue& result, CInstance* self, CInstance* other, int, Args a)
{
    const int32_t target = VXGI32(a, 0);
    double best = kFarAway;
    if (self != nullptr) {
        RefreshBox(self);
        CInstanceIterator it;
        // The iterator visits the target's instances. Dead instances and self are skipped, and the
        // smallest distance seen is kept.
        for (it.Begin(target, self, other, false); CInstance* i = it.Current(); it.Next()) {
            if (!i->IsLive() || i == self)
                continue;
            RefreshBox(i);
            const double dx = double(Gap(self->bbox_left, self->bbox_right, i->bbox_left, i->bbox_right));
            const double dy = double(Gap(self->bbox_top, self->bbox_bottom, i->bbox_top, i->bbox_bottom));
            // The squares of gaps across the whole 32-bit range do not fit
            // 64-bit integers.
            const float distance = std::sqrt(float(dx * dx + dy * dy));
            best = std::min(best, double(distance));
        }
    }
    Builtin_SetNumber(result, best);
}


// One registration row: the script-visible name, its body, and its argument count.
struct Row {
    const char* name;
    BuiltinFunctionPtr function;
    int32_t argc;
};

// move_bounce and move_bounce_solid share a body, and both bounce against solids only.
const Row kRows[] = {
    {"move_random", F_MoveRandom, 2},
    {"move_snap", F_MoveSnap, 2},
    {"move_towards_point", F_MoveTowardsPoint, 3},
    {"move_contact", F_MoveContact, 1},
    {"move_contact_solid", F_MoveContactKind<false>, 2},
    {"move_contact_all", F_MoveContactKind<true>, 2},
    {"move_outside_solid", F_MoveOutsideKind<false>, 2},
    {"move_outside_all", F_MoveOutsideKind<true>, 2},
    {"move_bounce", F_MoveBounceKind<false>, 1},
    {"move_bounce_solid", F_MoveBounceKind<false>, 1},
    {"move_bounce_all", F_MoveBounceKind<true>, 1},
    {"move_wrap", F_MoveWrap, 3},
    {"motion_set", F_MotionSet, 2},
    {"motion_add", F_MotionAdd, 2},
    {"distance_to_point", F_DistanceToPoint, 2},
    {"distance_to_object", F_DistanceToObject, 1},
    {"path_start", Motion_PathStart, 4},
    {"path_end", Motion_PathEnd, 0},
};

}  // namespace
}  // namespace motion_builtins

void Motion_PathStart(RValue&, CInstance* self, CInstance*, int, RValue* a)
{
    const int32_t path = VXGI32(a, 0);
    const float speed = VXGF(a, 1);
    const int32_t endAction = VXGI32(a, 2);
    const bool absolute = VXGB(a, 3);
    // The script's absolute flag is inverted to give the relative flag that StartPath takes.
    if (self != nullptr)
        self->StartPath(path, speed, 1.0f, 0.0f, !absolute, endAction);
}

void Motion_PathEnd(RValue&, CInstance* self, CInstance*, int, RValue*)
{
    // The path is ended by starting path index -1 at speed 0.
    if (self != nullptr)
        self->StartPath(-1, 0.0f, 1.0f, 0.0f, false, 0);
}

bool Motion_MoveRandom(CInstance* self, int hsnap, int vsnap, int attempts)
{
    using namespace motion_builtins;
    const int64_t width = RoomWidth(), height = RoomHeight();
    int64_t xmin = 0, xmax = width, ymin = 0, ymax = height;
    // Without a sprite or a mask, the draw covers the whole room. With one, the range is shifted
    // by the box offsets so the box stays inside the room. Example: x = 100, bbox_left = 90,
    // bbox_right = 110 and width 640 give xmin = 10 and xmax = 630.
    if (Sprite_Exists(self->sprite_index) || Sprite_Exists(self->mask_index)) {
        RefreshBox(self);
        xmin = Saturate(std::lrint(self->x - float(self->bbox_left)));
        xmax = Saturate(std::lrint(self->x + float(width) - float(self->bbox_right)));
        ymin = Saturate(std::lrint(self->y - float(self->bbox_top)));
        ymax = Saturate(std::lrint(self->y + float(height) - float(self->bbox_bottom)));
    }
    for (int attempt = 0; attempt < attempts; ++attempt) {
        const int64_t x = SnapDown(Draw(xmin, xmax), hsnap);
        const int64_t y = SnapDown(Draw(ymin, ymax), vsnap);
        // The first free snapped place is taken, and the function returns true. If every attempt
        // fails, it returns false with the position unchanged.
        if (Command_PlaceFree(self, float(x), float(y))) {
            self->SetPosition(float(x), float(y));
            return true;
        }
    }
    return false;
}

void MotionBuiltins_Register()
{
    using namespace motion_builtins;
    for (const Row& row : kRows)
        Function_Register(row.name, row.function, row.argc, true);
    // The path-planning built-ins are registered after this file's rows.
    MotionPlanningBuiltins_Register();
}
