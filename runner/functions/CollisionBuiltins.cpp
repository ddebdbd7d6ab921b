// The collision and position built-ins over the collision commands, and
// the geometry tests.

#include "runner/functions/CollisionBuiltins.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "runner/core/Arguments.h"
#include "runner/core/BuiltinTable.h"
#include "runner/core/Value.h"
#include "runner/core/BuiltinResult.h"
#include "runner/object/Collision.h"
#include "runner/object/CommandCollision.h"
#include "runner/room/CommandInstance.h"
#include "runner/object/Instance.h"
#include "runner/object/InstanceTargets.h"
#include "runner/object/Object.h"
#include "runner/object/RTree.h"
#include "runner/support/DSList.h"

namespace collision_builtins {
namespace {

using Args = RValue*;

// Passed as the list argument by the single-answer forms, which use the instance the command
// returns; the list forms pass the id of a temporary list in its place.
constexpr int32_t kNoList = -1;

// Gives scripts a number in every case: the found instance's id, or TARGET_NOONE when the command
// returned null.
void SetIdOrNoone(RValue& result, CInstance* instance)
{
    Builtin_SetNumber(result, instance != nullptr ? double(instance->id) : double(TARGET_NOONE));
}

// Script truth values are the numbers 1 and 0.
void SetTruth(RValue& result, bool truth) { Builtin_SetNumber(result, truth ? 1.0 : 0.0); }

// ---- list forms -------------------------------------------------------------

struct Found {
    CInstance* instance;
    // The squared distance, never rooted: squares sort in the same order as distances, so the root
    // would add cost and change nothing.
    float distance;
};

// The instances a search left in the temporary list, appended to the
// script's list as ids: in search order, or nearest first from the
// reference point (equal distances in no fixed order).
void Collision_FillList(int32_t tempList, int32_t list, bool ordered, float refX, float refY)
{
    // Both lists are looked up by id; if either id names no list, nothing is appended.
    CDS_List* from = DsList_GetChecked(tempList);
    CDS_List* to = DsList_GetChecked(list);
    if (from == nullptr || to == nullptr)
        return;
    std::vector<Found> found;
    found.reserve(size_t(from->GetSize()));
    for (int32_t i = 0; i < from->GetSize(); ++i) {
        // The temporary list holds instance pointers in each entry's ptr, not ids; ids are read
        // only when the results are appended below.
        CInstance* instance = static_cast<CInstance*>(from->GetItem(i)->ptr);
        const float dx = instance->x - refX;
        const float dy = instance->y - refY;
        // An instance at (3, 4) with the reference point at (0, 0) gets 3*3 + 4*4 = 25.
        found.push_back({instance, dx * dx + dy * dy});
    }
    if (ordered)
        std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.distance < b.distance; });
    for (const Found& f : found) {
        // Each id is built by hand as a plain number value with no flags before it is added.
        RValue id;
        id.val = double(f.instance->id);
        id.flags = 0;
        id.kind = VALUE_NUMBER;
        to->Add(&id);
    }
}

// Runs `search` with a temporary list and answers how many it found; no
// result at all for a list id that names no list.
template <typename Search>
void ListQuery(RValue& result, int32_t list, bool ordered, float refX, float refY, Search search)
{
    // Checked first, so a bad list id skips the search entirely and leaves result as it was.
    if (DsList_GetChecked(list) == nullptr)
        return;
    // The search writes into a fresh temporary list, never into the script's list; the temporary
    // list is destroyed before returning.
    const int32_t temp = DsList_Create();
    search(temp);
    const CDS_List* made = DsList_GetChecked(temp);
    // The count is taken from the temporary list, so a failed lookup of the list just made answers
    // 0.
    const int32_t count = made != nullptr ? made->GetSize() : 0;
    Collision_FillList(temp, list, ordered, refX, refY);
    DsList_DestroySlot(temp);
    Builtin_SetNumber(result, double(count));
}

// ---- the collision family ---------------------------------------------------

void F_CollisionPoint(RValue& result, CInstance* self, CInstance*, int, Args a)
{
    // Arguments in order: x, y, target, precise, notme; the same target, precise, notme order
    // follows the shape in the other forms.
    SetIdOrNoone(result, Command_CollisionPoint(self, VXGF(a, 0), VXGF(a, 1), VXGI32(a, 2), VXGB(a, 3), VXGB(a, 4),
                                                kNoList));
}

void F_CollisionRectangle(RValue& result, CInstance* self, CInstance*, int, Args a)
{
    SetIdOrNoone(result, Command_CollisionRectangle(self, VXGF(a, 0), VXGF(a, 1), VXGF(a, 2), VXGF(a, 3),
                                                    VXGI32(a, 4), VXGB(a, 5), VXGB(a, 6), kNoList));
}

void F_CollisionCircle(RValue& result, CInstance* self, CInstance*, int, Args a)
{
    // A circle is passed as its bounding box to the ellipse command: centre (10, 20) with radius 5
    // becomes the box (5, 15) to (15, 25).
    const float x = VXGF(a, 0), y = VXGF(a, 1), r = VXGF(a, 2);
    SetIdOrNoone(result,
                 Command_CollisionEllipse(self, x - r, y - r, x + r, y + r, VXGI32(a, 3), VXGB(a, 4), VXGB(a, 5), kNoList));
}

void F_CollisionEllipse(RValue& result, CInstance* self, CInstance*, int, Args a)
{
    SetIdOrNoone(result, Command_CollisionEllipse(self, VXGF(a, 0), VXGF(a, 1), VXGF(a, 2), VXGF(a, 3), VXGI32(a, 4),
                                                  VXGB(a, 5), VXGB(a, 6), kNoList));
}

void F_CollisionLine(RValue& result, CInstance* self, CInstance*, int, Args a)
{
    SetIdOrNoone(result, Command_CollisionLine(self, VXGF(a, 0), VXGF(a, 1), VXGF(a, 2), VXGF(a, 3), VXGI32(a, 4),
                                               VXGB(a, 5), VXGB(a, 6), kNoList));
}

void F_CollisionPointList(RValue& result, CInstance* self, CInstance*, int, Args a)
{
    const float x = VXGF(a, 0), y = VXGF(a, 1);
    const int32_t target = VXGI32(a, 2);
    const bool precise = VXGB(a, 3), notMe = VXGB(a, 4);
    // The query point is the reference for nearest-first ordering; argument 5 is the list id and
    // argument 6 the ordered flag.
    ListQuery(result, VXGI32(a, 5), VXGB(a, 6), x, y,
              [&](int32_t temp) { Command_CollisionPoint(self, x, y, target, precise, notMe, temp); });
}

void F_CollisionRectangleList(RValue& result, CInstance* self, CInstance*, int, Args a)
{
    const float x1 = VXGF(a, 0), y1 = VXGF(a, 1), x2 = VXGF(a, 2), y2 = VXGF(a, 3);
    const int32_t target = VXGI32(a, 4);
    const bool precise = VXGB(a, 5), notMe = VXGB(a, 6);
    // A rectangle is ordered from its centre: (0, 0) to (10, 20) gives the reference point (5,
    // 10).
    ListQuery(result, VXGI32(a, 7), VXGB(a, 8), (x1 + x2) / 2.0f, (y1 + y2) / 2.0f, [&](int32_t temp) {
        Command_CollisionRectangle(self, x1, y1, x2, y2, target, precise, notMe, temp);
    });
}

void F_CollisionCircleList(RValue& result, CInstance* self, CInstance*, int, Args a)
{
    const float x = VXGF(a, 0), y = VXGF(a, 1), r = VXGF(a, 2);
    const int32_t target = VXGI32(a, 3);
    const bool precise = VXGB(a, 4), notMe = VXGB(a, 5);
    // A circle is ordered from its centre and searched as the bounding box of the ellipse command.
    ListQuery(result, VXGI32(a, 6), VXGB(a, 7), x, y, [&](int32_t temp) {
        Command_CollisionEllipse(self, x - r, y - r, x + r, y + r, target, precise, notMe, temp);
    });
}

void F_CollisionEllipseList(RValue& result, CInstance* self, CInstance*, int, Args a)
{
    const float x1 = VXGF(a, 0), y1 = VXGF(a, 1), x2 = VXGF(a, 2), y2 = VXGF(a, 3);
    const int32_t target = VXGI32(a, 4);
    const bool precise = VXGB(a, 5), notMe = VXGB(a, 6);
    ListQuery(result, VXGI32(a, 7), VXGB(a, 8), (x1 + x2) / 2.0f, (y1 + y2) / 2.0f, [&](int32_t temp) {
        Command_CollisionEllipse(self, x1, y1, x2, y2, target, precise, notMe, temp);
    });
}

void F_CollisionLineList(RValue& result, CInstance* self, CInstance*, int, Args a)
{
    const float x1 = VXGF(a, 0), y1 = VXGF(a, 1), x2 = VXGF(a, 2), y2 = VXGF(a, 3);
    const int32_t target = VXGI32(a, 4);
    const bool precise = VXGB(a, 5), notMe = VXGB(a, 6);
    // A line is ordered from its first endpoint, not its midpoint.
    ListQuery(result, VXGI32(a, 7), VXGB(a, 8), x1, y1, [&](int32_t temp) {
        Command_CollisionLine(self, x1, y1, x2, y2, target, precise, notMe, temp);
    });
}

// ---- place and position -------------------------------------------------------

void F_InstancePlace(RValue& result, CInstance* self, CInstance*, int, Args a)
{
    // Tests the caller's mask as if placed at (x, y) against the target.
    SetIdOrNoone(result, Command_InstancePlace(self, VXGF(a, 0), VXGF(a, 1), VXGI32(a, 2), kNoList));
}

void F_InstancePlaceList(RValue& result, CInstance* self, CInstance*, int, Args a)
{
    const float x = VXGF(a, 0), y = VXGF(a, 1);
    const int32_t target = VXGI32(a, 2);
    // Argument 3 is the list id and argument 4 the ordered flag; the query point is the ordering
    // reference.
    ListQuery(result, VXGI32(a, 3), VXGB(a, 4), x, y,
              [&](int32_t temp) { Command_InstancePlace(self, x, y, target, temp); });
}

void F_InstancePosition(RValue& result, CInstance*, CInstance*, int, Args a)
{
    // Has no caller mask: self is ignored and only the point is tested against the target.
    SetIdOrNoone(result, Command_InstancePosition(VXGF(a, 0), VXGF(a, 1), VXGI32(a, 2), kNoList));
}

void F_InstancePositionList(RValue& result, CInstance*, CInstance*, int, Args a)
{
    const float x = VXGF(a, 0), y = VXGF(a, 1);
    const int32_t target = VXGI32(a, 2);
    ListQuery(result, VXGI32(a, 3), VXGB(a, 4), x, y,
              [&](int32_t temp) { Command_InstancePosition(x, y, target, temp); });
}

void F_PlaceFree(RValue& result, CInstance* self, CInstance*, int, Args a)
{
    SetTruth(result, Command_PlaceFree(self, VXGF(a, 0), VXGF(a, 1)));
}

void F_PlaceEmpty(RValue& result, CInstance* self, CInstance*, int argc, Args a)
{
    // Registered with a count of 2, but a third argument, when given, names the target; without it
    // every instance counts.
    const int32_t target = argc > 2 ? VXGI32(a, 2) : TARGET_ALL;
    SetTruth(result, Command_PlaceEmpty(self, VXGF(a, 0), VXGF(a, 1), target));
}

// -1 and -2 name the caller and the other instance by id; with neither
// there the target names nothing.
int32_t ResolveSelfOther(int32_t target, CInstance* self, CInstance* other)
{
    if (target == TARGET_SELF)
        return self != nullptr ? self->id : TARGET_NOONE;
    if (target == TARGET_OTHER)
        return other != nullptr ? other->id : TARGET_NOONE;
    return target;
}

void F_PlaceMeeting(RValue& result, CInstance* self, CInstance* other, int, Args a)
{
    const float x = VXGF(a, 0), y = VXGF(a, 1);
    const int32_t target = ResolveSelfOther(VXGI32(a, 2), self, other);
    // The && stops Command_PlaceMeeting from running when the target resolved to TARGET_NOONE, for
    // example "other" with no other instance; the answer is then false.
    SetTruth(result, target != TARGET_NOONE && Command_PlaceMeeting(self, target, x, y));
}

bool SnappedAxis(double coordinate, double snap)
{
    // Written as a negated comparison so a NaN step also passes, as a step of 0 or less does.
    if (!(snap > 0.0))
        return true;
    // Distance to the nearest multiple: x = 32.0005 with step 16 rounds 2.00003 to 2, leaves
    // 0.0005 and passes; x = 33 leaves 1 and fails.
    return std::fabs(coordinate - double(std::lrint(coordinate / snap)) * snap) < 0.001;
}

void F_PlaceSnapped(RValue& result, CInstance* self, CInstance*, int, Args a)
{
    // Read in double precision, unlike the float coordinates of the other built-ins.
    const double hsnap = VXGR(a, 0), vsnap = VXGR(a, 1);
    SetTruth(result, Place_Snapped(self, hsnap, vsnap));
}

void F_PositionEmpty(RValue& result, CInstance*, CInstance*, int, Args a)
{
    // position_empty is the negation of a point meeting against every instance.
    SetTruth(result, !Command_PositionMeeting(VXGF(a, 0), VXGF(a, 1), TARGET_ALL));
}

// A coordinate truncated toward zero for a tree search; NaN gives 0 and
// values beyond the 32-bit range saturate.
int32_t Truncated(float value)
{
    // NaN is the one value that is not equal to itself.
    if (!(value == value))
        return 0;
    if (value <= -2147483648.0f)
        return INT32_MIN;
    // 2147483647.0f rounds to 2^31 in float, so this also catches 2^31 itself, whose cast would
    // overflow; the next float below, 2147483520, casts exactly.
    if (value >= 2147483647.0f)
        return INT32_MAX;
    // The cast truncates toward zero: -1.7 gives -1, 1.7 gives 1.
    return static_cast<int32_t>(value);
}

// Carries the target and the truncated point into the tree callback and brings the hit flag back
// out.
struct PointMeeting {
    int32_t target;
    int32_t x, y;
    bool met;
};

bool MatchesTarget(const CInstance* candidate, int32_t target)
{
    if (target == TARGET_ALL)
        return true;
    // Values at or above TARGET_INSTANCE_ID_BASE are instance ids; smaller values are object
    // indices, matched by the object itself or any object that descends from it.
    if (target >= TARGET_INSTANCE_ID_BASE)
        return candidate->id == target;
    return candidate->object_index == target ||
           (candidate->object != nullptr && candidate->object->IsDescendantOf(target));
}

bool PointMeetingCallback(CInstance* candidate, void* userData)
{
    auto* query = static_cast<PointMeeting*>(userData);
    // Instances that are not live or do not match are passed over with true; only a hit returns
    // false, after setting met.
    if (!candidate->IsLive() || !MatchesTarget(candidate, query->target))
        return true;
    // The mask is tested at the truncated point converted back to float, so x = 10.9 is tested at
    // 10.
    if (!Instance_CollisionPoint(candidate, float(query->x), float(query->y), true))
        return true;
    query->met = true;
    return false;
}

void F_PositionMeeting(RValue& result, CInstance* self, CInstance* other, int, Args a)
{
    const float x = VXGF(a, 0), y = VXGF(a, 1);
    const int32_t target = ResolveSelfOther(VXGI32(a, 2), self, other);
    bool met = false;
    // 1 takes the tree search and 2 falls back to Command_PositionMeeting with the untruncated
    // point; any other answer, including the -1 used for TARGET_NOONE, leaves met false.
    const int32_t how = target == TARGET_NOONE ? -1 : Collision_PrepareQuery(target, nullptr);
    if (how == 1) {
        // The tree holds whole pixels: the point is truncated first.
        PointMeeting query{target, Truncated(x), Truncated(y), false};
        // Called before the tree is fetched and searched.
        Collision_UpdateDirty();
        if (RTree* tree = Collision_Tree()) {
            int32_t hits = 0;
            // The search area is one pixel, a rectangle whose corners coincide; the hit count is
            // not read afterwards.
            tree->Search(RTreeRect{query.x, query.y, query.x, query.y}, &hits, PointMeetingCallback, &query);
        }
        met = query.met;
    } else if (how == 2) {
        met = Command_PositionMeeting(x, y, target);
    }
    // Set through Value_SetBool rather than SetTruth, unlike the other truth answers here.
    Value_SetBool(&result, met);
}

void F_PositionDestroy(RValue&, CInstance*, CInstance*, int, Args a)
{
    // Sets no result; the command's effect is all.
    Command_PositionDestroy(VXGF(a, 0), VXGF(a, 1));
}

void F_PositionChange(RValue&, CInstance*, CInstance*, int, Args a)
{
    Command_PositionChange(VXGF(a, 0), VXGF(a, 1), VXGI32(a, 2), VXGB(a, 3));
}

// ---- geometry -----------------------------------------------------------------

void F_PointInRectangle(RValue& result, CInstance*, CInstance*, int, Args a)
{
    // Arguments: the point, then the rectangle's two corners.
    SetTruth(result, Point_InRectangle(VXGF(a, 0), VXGF(a, 1), VXGF(a, 2), VXGF(a, 3), VXGF(a, 4), VXGF(a, 5)));
}

void F_PointInTriangle(RValue& result, CInstance*, CInstance*, int, Args a)
{
    SetTruth(result, Point_InTriangle(VXGF(a, 0), VXGF(a, 1), VXGF(a, 2), VXGF(a, 3), VXGF(a, 4), VXGF(a, 5),
                                      VXGF(a, 6), VXGF(a, 7)));
}

void F_PointInCircle(RValue& result, CInstance*, CInstance*, int, Args a)
{
    SetTruth(result, Point_InCircle(VXGF(a, 0), VXGF(a, 1), VXGF(a, 2), VXGF(a, 3), VXGF(a, 4)));
}

void F_RectangleInRectangle(RValue& result, CInstance*, CInstance*, int, Args a)
{
    // The 0, 1 or 2 code of the rectangle tests is returned to scripts as a number.
    Builtin_SetNumber(result, Rectangle_InRectangle(VXGF(a, 0), VXGF(a, 1), VXGF(a, 2), VXGF(a, 3), VXGF(a, 4),
                                                    VXGF(a, 5), VXGF(a, 6), VXGF(a, 7)));
}

void F_RectangleInTriangle(RValue& result, CInstance*, CInstance*, int, Args a)
{
    Builtin_SetNumber(result, Rectangle_InTriangle(VXGF(a, 0), VXGF(a, 1), VXGF(a, 2), VXGF(a, 3), VXGF(a, 4),
                                                   VXGF(a, 5), VXGF(a, 6), VXGF(a, 7), VXGF(a, 8), VXGF(a, 9)));
}

void F_RectangleInCircle(RValue& result, CInstance*, CInstance*, int, Args a)
{
    Builtin_SetNumber(result, Rectangle_InCircle(VXGF(a, 0), VXGF(a, 1), VXGF(a, 2), VXGF(a, 3), VXGF(a, 4),
                                                 VXGF(a, 5), VXGF(a, 6)));
}

// The interval of four or three projections on an axis.
struct Interval {
    float low, high;
};

// n must be at least 1: the first vertex seeds both ends of the interval before the rest widen it.
Interval Project(const float* xs, const float* ys, int n, float ax, float ay)
{
    Interval out{xs[0] * ax + ys[0] * ay, xs[0] * ax + ys[0] * ay};
    for (int i = 1; i < n; ++i) {
        const float p = xs[i] * ax + ys[i] * ay;
        out.low = std::min(out.low, p);
        out.high = std::max(out.high, p);
    }
    return out;
}

struct Row {
    const char* name;
    BuiltinFunctionPtr function;
    int32_t argc;
};

// The argc of each row must match the arguments its function reads, except for place_empty, whose
// optional third argument is checked against argc.
const Row kRows[] = {
    {"collision_point", F_CollisionPoint, 5},
    {"collision_rectangle", F_CollisionRectangle, 7},
    {"collision_circle", F_CollisionCircle, 6},
    {"collision_ellipse", F_CollisionEllipse, 7},
    {"collision_line", F_CollisionLine, 7},
    {"collision_point_list", F_CollisionPointList, 7},
    {"collision_rectangle_list", F_CollisionRectangleList, 9},
    {"collision_circle_list", F_CollisionCircleList, 8},
    {"collision_ellipse_list", F_CollisionEllipseList, 9},
    {"collision_line_list", F_CollisionLineList, 9},
    {"instance_place", F_InstancePlace, 3},
    {"instance_place_list", F_InstancePlaceList, 5},
    {"instance_position", F_InstancePosition, 3},
    {"instance_position_list", F_InstancePositionList, 5},
    {"place_free", F_PlaceFree, 2},
    {"place_empty", F_PlaceEmpty, 2},
    {"place_meeting", F_PlaceMeeting, 3},
    {"place_snapped", F_PlaceSnapped, 2},
    {"position_empty", F_PositionEmpty, 2},
    {"position_meeting", F_PositionMeeting, 3},
    {"position_destroy", F_PositionDestroy, 2},
    {"position_change", F_PositionChange, 4},
    {"point_in_rectangle", F_PointInRectangle, 6},
    {"point_in_triangle", F_PointInTriangle, 8},
    {"point_in_circle", F_PointInCircle, 5},
    {"rectangle_in_rectangle", F_RectangleInRectangle, 8},
    {"rectangle_in_triangle", F_RectangleInTriangle, 10},
    {"rectangle_in_circle", F_RectangleInCircle, 7},
};

}  // namespace
}  // namespace collision_builtins

bool Point_InRectangle(float px, float py, float x1, float y1, float x2, float y2)
{
    // Inclusive bounds taken as given, not normalised: with x1 > x2 no point is inside.
    return x1 <= px && px <= x2 && y1 <= py && py <= y2;
}

bool Point_InCircle(float px, float py, float cx, float cy, float r)
{
    const float dx = px - cx;
    const float dy = py - cy;
    // Points exactly on the circle are inside; a negative radius holds no point.
    return std::sqrt(dx * dx + dy * dy) <= r;
}

bool Point_InTriangle(float px, float py, float x1, float y1, float x2, float y2, float x3, float y3)
{
    // Solves for the point as q = u*e0 + v*e1 from dot products. Triangle (0,0), (1,0), (0,1) with
    // point (0.25, 0.25): a = d = 1, b = 0, c = e = 0.25, so u = v = 0.25, and u + v = 0.5 < 1 is
    // inside.
    const float e0x = x2 - x1, e0y = y2 - y1;
    const float e1x = x3 - x1, e1y = y3 - y1;
    const float qx = px - x1, qy = py - y1;
    const float a = e0x * e0x + e0y * e0y;
    const float b = e0x * e1x + e0y * e1y;
    const float c = e0x * qx + e0y * qy;
    const float d = e1x * e1x + e1y * e1y;
    const float e = e1x * qx + e1y * qy;
    const float inverse = 1.0f / (a * d - b * b);
    const float v = (a * e - b * c) * inverse;
    const float u = (d * c - b * e) * inverse;
    // A degenerate triangle divides by zero: the comparisons with NaN or an
    // infinite sum all fail.
    return v >= 0.0f && u >= 0.0f && u + v < 1.0f;
}

int32_t Rectangle_InRectangle(float sx1, float sy1, float sx2, float sy2, float dx1, float dy1, float dx2, float dy2)
{
    // Corners are normalised, so the rectangles may be given in any corner order.
    const float sl = std::min(sx1, sx2), sr = std::max(sx1, sx2);
    const float st = std::min(sy1, sy2), sb = std::max(sy1, sy2);
    const float dl = std::min(dx1, dx2), dr = std::max(dx1, dx2);
    const float dt = std::min(dy1, dy2), db = std::max(dy1, dy2);
    // 1 when the source lies wholly within the destination, edges included.
    if (sl >= dl && sr <= dr && st >= dt && sb <= db)
        return 1;
    // Closed rectangles that share a point: a corner of one lies in the
    // other, or they cross.
    return sl <= dr && sr >= dl && st <= db && sb >= dt ? 2 : 0;
}

int32_t Rectangle_InCircle(float sx1, float sy1, float sx2, float sy2, float cx, float cy, float r)
{
    // Clamps the centre into the rectangle to get the nearest point; this clamp needs sx1 <= sx2
    // and sy1 <= sy2. Centre (15, 5) with rectangle (0,0)-(10,10) gives the nearest point (10, 5),
    // at squared distance 25.
    const float nx = std::min(sx2, std::max(sx1, cx)) - cx;
    const float ny = std::min(sy2, std::max(sy1, cy)) - cy;
    const float r2 = r * r;
    // Nearest point beyond the radius: no overlap at all. Exactly on the circle still counts as
    // touching.
    if (nx * nx + ny * ny > r2)
        return 0;
    const float xs[4] = {sx1, sx2, sx2, sx1};
    const float ys[4] = {sy1, sy1, sy2, sy2};
    for (int i = 0; i < 4; ++i) {
        const float dx = xs[i] - cx, dy = ys[i] - cy;
        // Any corner outside the circle means partly inside, so the answer is overlapping.
        if (dx * dx + dy * dy > r2)
            return 2;
    }
    return 1;
}

int32_t Rectangle_InTriangle(float sx1, float sy1, float sx2, float sy2, float x1, float y1, float x2, float y2,
                             float x3, float y3)
{
    using namespace collision_builtins;
    const float rx[4] = {sx1, sx2, sx2, sx1};
    const float ry[4] = {sy1, sy1, sy2, sy2};
    int inside = 0;
    // Corners on the triangle's second-to-third edge count as outside, through Point_InTriangle.
    for (int i = 0; i < 4; ++i)
        if (Point_InTriangle(rx[i], ry[i], x1, y1, x2, y2, x3, y3))
            ++inside;
    if (inside == 4)
        return 1;
    if (inside > 0)
        return 2;
    // With no corner inside, separating axes decide: the two rectangle axes and the three edge
    // normals of the triangle.
    const float tx[3] = {x1, x2, x3};
    const float ty[3] = {y1, y2, y3};
    const float axes[5][2] = {
        {0.0f, 1.0f}, {1.0f, 0.0f}, {-(y2 - y1), x2 - x1}, {-(y3 - y2), x3 - x2}, {-(y1 - y3), x1 - x3}};
    for (const auto& axis : axes) {
        const Interval rect = Project(rx, ry, 4, axis[0], axis[1]);
        const Interval tri = Project(tx, ty, 3, axis[0], axis[1]);
        // Intervals that only touch count as separated, so a rectangle that touches an edge gives
        // 0 here.
        if (rect.high <= tri.low || rect.low >= tri.high)
            return 0;
    }
    // No axis separates them, yet no corner is inside: the triangle pokes into the rectangle or
    // crosses it, so overlapping.
    return 2;
}

void CollisionBuiltins_Register()
{
    using namespace collision_builtins;
    // Every row is registered with the final flag set to true.
    for (const Row& row : kRows)
        Function_Register(row.name, row.function, row.argc, true);
}

bool Place_Snapped(const CInstance* self, double hsnap, double vsnap)
{
    using namespace collision_builtins;
    // A null instance is never snapped.
    return self != nullptr && SnappedAxis(self->x, hsnap) && SnappedAxis(self->y, vsnap);
}
