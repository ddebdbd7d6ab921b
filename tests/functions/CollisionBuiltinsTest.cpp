// The collision, place and position built-ins and the motion built-ins,
// each collision case run with the collision tree on and off: the answers
// must not depend on it (the truncated point of position_meeting aside).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "functions/GameRoomSupport.h"
#include "runner/data/GameHeader.h"
#include "runner/functions/GameGroup.h"
#include "runner/functions/MotionBuiltins.h"
#include "runner/support/DSList.h"
#include "runner/support/DataStructures.h"

namespace {

using game_room::Num;

// Sprites: 0 a 16 x 16 box, 1 a 2 x 8 precise mask whose right column is
// empty. Objects: 0 o_Box, 1 o_Wall (solid), 2 o_Half (the precise mask),
// 3 o_Child (child of o_Box).
enum : int32_t { O_BOX, O_WALL, O_HALF, O_CHILD };

datafile::DataFileDesc CollisionGame()
{
    datafile::DataFileDesc desc;
    datafile::SpriteDesc half = game_room::BoxSprite("spr_half", 2, 8);
    half.collisionKind = 1;
    half.masks = {std::vector<std::string>(8, "#.")};
    desc.sprites = {game_room::BoxSprite("spr_box", 16, 16), half};
    using Object = datafile::ObjectDesc;
    desc.objects = {Object{.name = "o_Box", .sprite = 0}, Object{.name = "o_Wall", .sprite = 0, .solid = 1},
                    Object{.name = "o_Half", .sprite = 1}, Object{.name = "o_Child", .sprite = 0, .parent = O_BOX}};
    return desc;
}

const CompiledFunctionPair kCollisionPairs[] = {{"", CompiledCodeFn(nullptr)}};

class CollisionBuiltins : public game_room::GameRoom, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override { Open(Function_Game_Register, CollisionGame(), kCollisionPairs, 0, GetParam()); }
    void TearDown() override
    {
        Ds_FreeAll();
        GameRoom::TearDown();
    }

    // The numbers of a list, sorted unless `keepOrder`.
    static std::vector<double> ListNumbers(int32_t list, bool keepOrder = false)
    {
        std::vector<double> out;
        CDS_List* l = DsList_GetChecked(list);
        for (int32_t i = 0; l != nullptr && i < l->GetSize(); ++i)
            out.push_back(l->GetItem(i)->val);
        if (!keepOrder)
            std::sort(out.begin(), out.end());
        return out;
    }
};

INSTANTIATE_TEST_SUITE_P(TreeOnAndOff, CollisionBuiltins, ::testing::Bool());

TEST_P(CollisionBuiltins, ShapeQueriesFindTheMasksTheyTouch)
{
    CInstance* me = Make(O_BOX, 0, 0);     // box 0..15
    CInstance* wall = Make(O_WALL, 40, 0);  // box 40..55
    EXPECT_EQ(Number("collision_point", me, {Num(55.5), Num(3), Num(-3), Num(0), Num(0)}), wall->id);
    EXPECT_EQ(Number("collision_point", me, {Num(56), Num(3), Num(-3), Num(0), Num(0)}), -4);
    EXPECT_EQ(Number("collision_rectangle", me, {Num(10), Num(0), Num(45), Num(5), Num(-3), Num(0), Num(1)}),
              wall->id);
    EXPECT_EQ(Number("collision_rectangle", me, {Num(0), Num(0), Num(5), Num(5), Num(me->id), Num(0), Num(1)}), -4);
    EXPECT_EQ(Number("collision_rectangle", me, {Num(0), Num(0), Num(5), Num(5), Num(me->id), Num(0), Num(0)}),
              me->id);
    EXPECT_EQ(Number("collision_circle", me, {Num(35), Num(8), Num(5.5), Num(O_WALL), Num(0), Num(0)}), wall->id);
    EXPECT_EQ(Number("collision_circle", me, {Num(33), Num(8), Num(5.5), Num(O_WALL), Num(0), Num(0)}), -4);
    EXPECT_EQ(Number("collision_ellipse", me, {Num(30), Num(0), Num(41), Num(16), Num(-3), Num(0), Num(1)}),
              wall->id);
    EXPECT_EQ(Number("collision_line", me, {Num(20), Num(8), Num(60), Num(8), Num(-3), Num(0), Num(1)}), wall->id);
    EXPECT_EQ(Number("collision_line", me, {Num(20), Num(30), Num(60), Num(30), Num(-3), Num(0), Num(1)}), -4);
    // -1 and -2 name no object in these queries.
    EXPECT_EQ(Number("collision_point", me, {Num(3), Num(3), Num(-1), Num(0), Num(0)}), -4);
    // A destroyed instance is not found.
    Command_InstanceDestroy(wall);
    EXPECT_EQ(Number("collision_point", me, {Num(45), Num(3), Num(-3), Num(0), Num(0)}), -4);
}

TEST_P(CollisionBuiltins, ListFormsAppendAndOrderByDistance)
{
    CInstance* me = Make(O_BOX, 0, 0);
    CInstance* far = Make(O_BOX, 60, 0);
    CInstance* near = Make(O_CHILD, 20, 0);
    const int32_t list = DsList_Create();
    const double count =
        Number("collision_rectangle_list", me,
               {Num(0), Num(0), Num(100), Num(10), Num(O_BOX), Num(0), Num(1), Num(list), Num(1)});
    EXPECT_EQ(count, 2);
    // Reference point (50, 5): o_Box at 60 is nearer than o_Child at 20.
    EXPECT_EQ(ListNumbers(list, true), (std::vector<double>{double(far->id), double(near->id)}));
    // A second call appends.
    EXPECT_EQ(Number("collision_line_list", me,
                     {Num(0), Num(5), Num(100), Num(5), Num(-3), Num(0), Num(1), Num(list), Num(1)}),
              2);
    EXPECT_EQ(ListNumbers(list, true),
              (std::vector<double>{double(far->id), double(near->id), double(near->id), double(far->id)}));
    const int32_t placed = DsList_Create();
    EXPECT_EQ(Number("instance_place_list", me, {Num(10), Num(0), Num(-3), Num(placed), Num(0)}), 1);
    EXPECT_EQ(ListNumbers(placed), (std::vector<double>{double(near->id)}));
    const int32_t points = DsList_Create();
    EXPECT_EQ(Number("collision_point_list", me, {Num(21), Num(1), Num(-3), Num(0), Num(0), Num(points), Num(0)}),
              1);
    EXPECT_EQ(Number("instance_position_list", me, {Num(5), Num(5), Num(-3), Num(points), Num(0)}), 1);
    EXPECT_EQ(Number("collision_circle_list", me, {Num(65), Num(5), Num(3), Num(-3), Num(0), Num(0), Num(points), Num(1)}),
              1);
    EXPECT_EQ(Number("collision_ellipse_list", me,
                     {Num(0), Num(0), Num(100), Num(16), Num(O_CHILD), Num(0), Num(0), Num(points), Num(1)}),
              1);
    // Sorted here: the point hits o_Child at 20, the position the caller,
    // the circle o_Box at 60, the ellipse o_Child only.
    EXPECT_EQ(ListNumbers(points), (std::vector<double>{double(me->id), double(far->id), double(near->id),
                                                        double(near->id)}));
    // A list id that names no list: the report, and no result at all.
    RValue r = Call("instance_place_list", me, {Num(10), Num(0), Num(-3), Num(999), Num(0)});
    EXPECT_EQ(Value_Kind(&r), VALUE_UNDEFINED);
    EXPECT_NE(LastError().find("Data structure with index does not exist."), std::string::npos);
}

TEST_P(CollisionBuiltins, PlaceQueries)
{
    CInstance* me = Make(O_BOX, 0, 0);
    CInstance* box = Make(O_BOX, 40, 0);
    Make(O_WALL, 0, 40);
    EXPECT_EQ(Number("instance_place", me, {Num(30), Num(0), Num(-3)}), box->id);
    EXPECT_EQ(Number("instance_place", me, {Num(0), Num(0), Num(-3)}), -4);  // never the caller
    EXPECT_EQ(me->x, 0.0f);
    // place_free asks for solid instances only; place_empty for all, or
    // for its target.
    EXPECT_EQ(Number("place_free", me, {Num(30), Num(0)}), 1);
    EXPECT_EQ(Number("place_empty", me, {Num(30), Num(0)}), 0);
    EXPECT_EQ(Number("place_empty", me, {Num(30), Num(0), Num(O_WALL)}), 1);
    EXPECT_EQ(Number("place_free", me, {Num(0), Num(30)}), 0);
    // place_meeting resolves -1 and -2 to ids first.
    EXPECT_EQ(Number("place_meeting", me, {Num(30), Num(0), Num(-2)}, box), 1);
    EXPECT_EQ(Number("place_meeting", me, {Num(30), Num(0), Num(-4)}, box), 0);
    EXPECT_EQ(Number("place_meeting", box, {Num(10), Num(0), Num(-2)}, me), 1);
    EXPECT_EQ(Number("place_meeting", box, {Num(100), Num(0), Num(-2)}, me), 0);
    me->SetPosition(24, 16);
    EXPECT_EQ(Number("place_snapped", me, {Num(8), Num(16)}), 1);
    EXPECT_EQ(Number("place_snapped", me, {Num(16), Num(0)}), 0);
    me->SetPosition(32, 17);
    EXPECT_EQ(Number("place_snapped", me, {Num(16), Num(0)}), 1);
}

TEST_P(CollisionBuiltins, PositionQueries)
{
    CInstance* a = Make(O_BOX, 0, 0);
    Make(O_CHILD, 100, 0);
    EXPECT_EQ(Number("instance_position", nullptr, {Num(5), Num(5), Num(-3)}), a->id);
    EXPECT_EQ(Number("position_empty", nullptr, {Num(5), Num(5)}), 0);
    EXPECT_EQ(Number("position_empty", nullptr, {Num(50), Num(5)}), 1);
    for (double x : {5.0, 50.0, 105.0}) {
        RValue met = Call("position_meeting", a, {Num(x), Num(5), Num(-3)});
        EXPECT_EQ(Value_Kind(&met), VALUE_BOOL);
        EXPECT_EQ(met.val, x != 50.0 ? 1.0 : 0.0) << x;
        EXPECT_EQ(Number("position_empty", nullptr, {Num(x), Num(5)}), x == 50.0 ? 1 : 0);
    }
    RValue self = Call("position_meeting", a, {Num(5), Num(5), Num(-1)});
    EXPECT_EQ(self.val, 1.0);
    RValue child = Call("position_meeting", a, {Num(105), Num(5), Num(O_BOX)});
    EXPECT_EQ(child.val, 1.0);
    RValue nothing = Call("position_meeting", a, {Num(105), Num(5), Num(O_WALL)});
    EXPECT_EQ(nothing.val, 0.0);
}

TEST_P(CollisionBuiltins, PositionMeetingTruncatesThePointWithTheTree)
{
    // The mask's right pixel is empty: (10, 4) is solid, (11, 4) is not.
    Make(O_HALF, 10, 0);
    RValue met = Call("position_meeting", nullptr, {Num(10.6), Num(4.2), Num(-3)});
    EXPECT_EQ(met.v64 != 0, GetParam());
}

TEST_P(CollisionBuiltins, PositionDestroyAndChange)
{
    CInstance* a = Make(O_BOX, 0, 0);
    CInstance* b = Make(O_BOX, 100, 0);
    RValue r = Call("position_change", nullptr, {Num(105), Num(5), Num(O_WALL), Num(0)});
    Value_Release(&r);
    EXPECT_EQ(b->object_index, O_WALL);
    r = Call("position_change", nullptr, {Num(5), Num(5), Num(77), Num(0)});
    Value_Release(&r);
    EXPECT_NE(LastError().find("Asking to change into non-existing object: 77"), std::string::npos);
    EXPECT_EQ(a->object_index, O_BOX);
    r = Call("position_destroy", nullptr, {Num(5), Num(5)});
    Value_Release(&r);
    EXPECT_NE(a->flags & INSTANCE_DESTROYED, 0u);
    EXPECT_EQ(b->flags & INSTANCE_DESTROYED, 0u);
}

// ---- motion --------------------------------------------------------------------

TEST_P(CollisionBuiltins, ContactAndOutsideWalkUnitSteps)
{
    CInstance* me = Make(O_BOX, 0, 0);
    Make(O_WALL, 40, 0);
    // At most lrint(2.5) = 2 steps.
    RValue r = Call("move_contact_solid", me, {Num(0), Num(2.5)});
    Value_Release(&r);
    EXPECT_EQ(me->x, 2.0f);
    // Up to contact: box right at 39, touching the wall at 40.
    r = Call("move_contact_solid", me, {Num(0), Num(0)});
    Value_Release(&r);
    EXPECT_EQ(me->x, 24.0f);
    // Blocked where it stands: nothing moves.
    me->SetPosition(30, 0);
    r = Call("move_contact_all", me, {Num(180), Num(-1)});
    Value_Release(&r);
    EXPECT_EQ(me->x, 30.0f);
    r = Call("move_outside_all", me, {Num(180), Num(100)});
    Value_Release(&r);
    EXPECT_EQ(me->x, 24.0f);
    // move_contact: free, so towards contact.
    me->SetPosition(0, 0);
    r = Call("move_contact", me, {Num(0)});
    Value_Release(&r);
    EXPECT_EQ(me->x, 24.0f);
}

TEST_P(CollisionBuiltins, BouncesReverseTheBlockedAxis)
{
    CInstance* me = Make(O_BOX, 20, 0);
    Make(O_WALL, 40, 0);
    me->SetHSpeed(5);
    me->SetVSpeed(2);
    RValue r = Call("move_bounce_solid", me, {Num(0)});
    Value_Release(&r);
    EXPECT_EQ(me->hspeed, -5.0f);
    EXPECT_EQ(me->vspeed, 2.0f);
    // In open space the advanced bounce changes nothing.
    CInstance* free = Make(O_BOX, 200, 200);
    free->SetHSpeed(3);
    r = Call("move_bounce_all", free, {Num(1)});
    Value_Release(&r);
    EXPECT_EQ(free->hspeed, 3.0f);
    EXPECT_EQ(free->direction, 0.0f);
}

TEST_P(CollisionBuiltins, RandomPlacementSnapsAndStaysOnAnEmptyRange)
{
    CInstance* me = Make(O_BOX, 0, 0);
    for (int i = 0; i < 20; ++i) {
        RValue r = Call("move_random", me, {Num(32), Num(1)});
        Value_Release(&r);
        EXPECT_EQ(std::fmod(me->x, 32.0f), 0.0f);
        EXPECT_GE(me->x, 0.0f);
        EXPECT_LE(me->x + 16, float(room.width));
    }
    // A box exactly as wide and tall as the room: the range is empty, and
    // the instance goes to its lower end instead of dividing by zero.
    room.width = 15;
    room.height = 15;
    me->SetPosition(0, 0);
    RValue r = Call("move_random", me, {Num(0), Num(0)});
    Value_Release(&r);
    EXPECT_EQ(me->x, 0.0f);
    EXPECT_EQ(me->y, 0.0f);
}

TEST_P(CollisionBuiltins, SnapWrapDistancesAndMotion)
{
    CInstance* me = Make(O_BOX, 24, 8);
    // Ties go to even: 24 / 16 = 1.5 gives 32, 8 / 16 = 0.5 gives 0.
    RValue r = Call("move_snap", me, {Num(16), Num(16)});
    Value_Release(&r);
    EXPECT_EQ(me->x, 32.0f);
    EXPECT_EQ(me->y, 0.0f);
    // Wrapping tests strictly: on the edge the instance stays.
    struct Wrap {
        float x, margin, expected;
    } wraps[] = {{-0.5f, 0, 319.5f}, {320, 0, 320}, {320.5f, 0, 0.5f}, {-10, 8, 326}, {-8, 8, -8}};
    for (const Wrap& w : wraps) {
        me->SetPosition(w.x, 0);
        r = Call("move_wrap", me, {Num(1), Num(0), Num(w.margin)});
        Value_Release(&r);
        EXPECT_EQ(me->x, w.expected) << w.x << " margin " << w.margin;
    }
    me->SetPosition(0, -1);
    r = Call("move_wrap", me, {Num(0), Num(1), Num(0)});
    Value_Release(&r);
    EXPECT_EQ(me->y, 239.0f);
    // Distances from the box (0..15 on both axes).
    me->SetPosition(0, 0);
    EXPECT_EQ(Number("distance_to_point", me, {Num(5), Num(5)}), 0);
    EXPECT_EQ(Number("distance_to_point", me, {Num(18), Num(19)}), 5);
    EXPECT_EQ(Number("distance_to_point", me, {Num(-3), Num(0)}), 3);
    EXPECT_EQ(Number("distance_to_object", me, {Num(O_BOX)}), 1000000);
    Make(O_CHILD, 31, 0);  // box 31..46: 16 pixels to the right
    EXPECT_EQ(Number("distance_to_object", me, {Num(O_BOX)}), 16);
    Make(O_WALL, 18, 19);  // 3 right and 4 down
    EXPECT_EQ(Number("distance_to_object", me, {Num(-3)}), 5);
    // Boxes at the far ends of the 32-bit range: their gap squared does not
    // fit 64-bit integers.
    CInstance* west = Make(O_WALL, -2.0e9f, 0);
    Make(O_WALL, 2.0e9f, 0);
    EXPECT_EQ(Number("distance_to_object", west, {Num(O_WALL)}), 1000000);
    // Motion.
    r = Call("motion_set", me, {Num(450), Num(2)});
    Value_Release(&r);
    EXPECT_EQ(me->direction, 90.0f);
    EXPECT_EQ(me->vspeed, -2.0f);
    r = Call("motion_add", me, {Num(0), Num(2)});
    Value_Release(&r);
    EXPECT_EQ(me->hspeed, 2.0f);
    EXPECT_EQ(me->direction, 45.0f);
    r = Call("move_towards_point", me, {Num(0), Num(10), Num(3)});
    Value_Release(&r);
    EXPECT_EQ(me->direction, 270.0f);
    EXPECT_EQ(me->speed, 3.0f);
    r = Call("path_end", me);
    Value_Release(&r);
    EXPECT_EQ(me->PathTimeline()->path_index, -1);
}

}  // namespace
