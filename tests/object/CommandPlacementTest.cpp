#include <gtest/gtest.h>

#include "ChunkSupport.h"
#include "SpriteTableSupport.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "runner/object/Collision.h"
#include "runner/object/CommandCollision.h"
#include "runner/room/CommandInstance.h"
#include "runner/motion/CommandMotion.h"
#include "runner/object/EventTable.h"
#include "runner/object/Instance.h"
#include "runner/object/InstanceList.h"
#include "runner/object/InstanceTargets.h"
#include "runner/object/Object.h"
#include "runner/room/Room.h"
#include "runner/room/RoomTable.h"
#include "runner/support/DSList.h"
#include "tools/datafile/DataFileDesc.h"
#include "tools/datafile/DataFileWriter.h"

namespace {

// Objects: 0 o_Wall (solid), 1 o_Crate (solid, child of o_Wall), 2 o_Ball,
// 3 o_Marker (neither solid nor related); walls and crates have the big
// sprite, balls and markers the small one.
enum : int32_t { O_WALL, O_CRATE, O_BALL, O_MARKER };

// Box sprites (no pixel masks), origin at the top left: 0 is 16 x 16, 1 is
// 8 x 8, 2 is 16 x 4, in the real sprite table.
struct BoxSprite {
    int32_t width, height;
};
constexpr BoxSprite kSprites[] = {{16, 16}, {8, 8}, {16, 4}};
enum : int32_t { S_BIG, S_SMALL, S_FLAT };
TestSpriteTable g_sprites;

datafile::DataFileDesc GameDesc()
{
    datafile::DataFileDesc desc;
    datafile::ObjectDesc wall;
    wall.name = "o_Wall";
    wall.solid = 1;
    wall.sprite = S_BIG;
    datafile::ObjectDesc crate;
    crate.name = "o_Crate";
    crate.solid = 1;
    crate.parent = O_WALL;
    crate.sprite = S_BIG;
    datafile::ObjectDesc ball;
    ball.name = "o_Ball";
    ball.sprite = S_SMALL;
    datafile::ObjectDesc marker;
    marker.name = "o_Marker";
    marker.sprite = S_SMALL;
    desc.objects = {wall, crate, ball, marker};
    return desc;
}

// Every test runs with the collision tree off (room scans) and on (tree
// searches where they can answer): the answers must agree.
class CommandPlacementTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        Collision_SetOptions(TreeMode(), true);
        image = datafile::DataFile_Build(GameDesc());
        const ChunkPlace objt = FindChunk(image, "OBJT");
        ASSERT_TRUE(Object_Load(image.data(), image.size(), objt.offset, objt.size, ObjectLoadInputs{}));
        ObjectLists_Rebuild();
        Collision_ResetTree();
        for (const BoxSprite& sprite : kSprites)
            g_sprites.AddBox(sprite.width, sprite.height);
        ASSERT_TRUE(g_sprites.Loaded()) << Wad_LoadError();
        // The current room is 320 x 240.
        room.width = 320;
        room.height = 240;
        Room_SetCurrent(&room);
    }

    void TearDown() override
    {
        for (CInstance* instance : instances) {
            InstanceIdHash.Delete(instance->id);
            delete instance;
        }
        instances.clear();
        room.active.first = room.active.last = nullptr;
        room.active.count = 0;
        Room_SetCurrent(nullptr);
        Collision_ResetTree();
        Collision_AllInstancesInTree = false;
        ObjectLists_Free();
        Object_FreeAll();
        for (int32_t list : lists)
            DsList_DestroySlot(list);
        g_sprites.Clear();
        Collision_SetOptions(false, false);
        Instance_Destroyed = InstanceDestroyRecord{};
    }

    static bool TreeMode() { return GetParam(); }

    // An instance placed in the room as a room places one: in its list, the
    // id map and the collision tree.
    CInstance* Make(int32_t objectIndex, int32_t sprite, float x, float y)
    {
        auto* instance = new CInstance(x, y, 100001 + static_cast<int32_t>(instances.size()), objectIndex, true);
        instance->sprite_index = sprite;
        instance->mask_index = -1;
        instance->flags |= INSTANCE_BBOX_DIRTY;
        instances.push_back(instance);
        room.active.Insert(instance);
        InstanceIdHash.Insert(instance->id, instance);
        Collision_AddInstance(instance);
        return instance;
    }

    static int32_t Id(const CInstance* instance) { return instance != nullptr ? instance->id : -1; }

    // A new ds list, destroyed after the test.
    int32_t NewList()
    {
        lists.push_back(DsList_Create());
        return lists.back();
    }

    // The ids of the instances appended to the list; sorted in tree mode,
    // where the tree decides the order.
    static std::vector<int32_t> Appended(int32_t list)
    {
        std::vector<int32_t> ids;
        const CDS_List* items = DsList_GetChecked(list);
        for (int32_t i = 0; items != nullptr && i < items->GetSize(); ++i) {
            const RValue* item = items->GetItem(i);
            EXPECT_EQ(item->kind, VALUE_PTR);
            ids.push_back(static_cast<const CInstance*>(item->ptr)->id);
        }
        if (TreeMode())
            std::sort(ids.begin(), ids.end());
        return ids;
    }

    std::vector<uint8_t> image;
    std::vector<int32_t> lists;
    CRoom room;
    std::vector<CInstance*> instances;
};

// ---- queries ------------------------------------------------------------------------

TEST_P(CommandPlacementTest, ShapeQueriesFindTheFirstMatchOfTheTarget)
{
    CInstance* wall = Make(O_WALL, S_BIG, 0, 0);       // 100001: [0, 15] x [0, 15]
    CInstance* crate = Make(O_CRATE, S_BIG, 32, 0);    // 100002: [32, 47] x [0, 15]
    CInstance* ball = Make(O_BALL, S_SMALL, 100, 100);  // 100003: [100, 107] x [100, 107]
    Make(O_MARKER, S_SMALL, 40, 40)->flags |= INSTANCE_DEACTIVATED;  // 100004: never found
    enum Shape { POINT, RECTANGLE, ELLIPSE, LINE };
    struct Case {
        Shape shape;
        float x1, y1, x2, y2;
        int32_t target;
        bool notMe;  // self is the wall
        int32_t expected;
    } cases[] = {
        {POINT, 15, 15, 0, 0, TARGET_ALL, false, Id(wall)},
        {POINT, 16, 15, 0, 0, TARGET_ALL, false, -1},        // right edge is inclusive at 15
        {POINT, 40, 5, 0, 0, O_WALL, false, Id(crate)},      // descendants count
        {POINT, 40, 5, 0, 0, O_CRATE, false, Id(crate)},
        {POINT, 5, 5, 0, 0, O_CRATE, false, -1},             // ancestors do not
        {POINT, 5, 5, 0, 0, TARGET_ALL, true, -1},           // not me
        {POINT, 42, 42, 0, 0, TARGET_ALL, false, -1},        // deactivated
        {RECTANGLE, 20, 20, 10, 10, TARGET_ALL, false, Id(wall)},  // corners in any order
        {RECTANGLE, 10, 2, 40, 4, TARGET_ALL, true, Id(crate)},
        {RECTANGLE, 16, 0, 31, 50, TARGET_ALL, false, -1},
        {RECTANGLE, 0, 0, 200, 200, Id(ball), false, Id(ball)},
        {RECTANGLE, 0, 0, 200, 200, O_MARKER, false, -1},
        {ELLIPSE, 96, 96, 106, 106, TARGET_ALL, false, Id(ball)},
        {ELLIPSE, 16, 16, 31, 31, TARGET_ALL, false, -1},
        {LINE, -10, 8, 60, 8, O_WALL, false, Id(wall)},
        {LINE, -10, 8, 60, 8, O_WALL, true, Id(crate)},
        {LINE, 0, 50, 200, 50, TARGET_ALL, false, -1},
        {LINE, 90, 90, 120, 120, TARGET_ALL, false, Id(ball)},
    };
    for (const Case& c : cases) {
        CInstance* found = nullptr;
        switch (c.shape) {
        case POINT:
            found = Command_CollisionPoint(wall, c.x1, c.y1, c.target, false, c.notMe, -1);
            break;
        case RECTANGLE:
            found = Command_CollisionRectangle(wall, c.x1, c.y1, c.x2, c.y2, c.target, false, c.notMe, -1);
            break;
        case ELLIPSE:
            found = Command_CollisionEllipse(wall, c.x1, c.y1, c.x2, c.y2, c.target, false, c.notMe, -1);
            break;
        case LINE:
            found = Command_CollisionLine(wall, c.x1, c.y1, c.x2, c.y2, c.target, false, c.notMe, -1);
            break;
        }
        EXPECT_EQ(Id(found), c.expected) << "case " << (&c - cases) << " shape " << c.shape << " at " << c.x1 << "," << c.y1 << " target "
                                         << c.target << (c.notMe ? " not me" : "");
    }
}

TEST_P(CommandPlacementTest, NotMeWithSelfsOwnIdFindsNothing)
{
    CInstance* wall = Make(O_WALL, S_BIG, 0, 0);
    EXPECT_EQ(Command_CollisionRectangle(wall, 0, 0, 20, 20, wall->id, false, true, -1), nullptr);
    EXPECT_EQ(Command_CollisionLine(wall, 0, 0, 20, 20, wall->id, false, true, -1), nullptr);
    EXPECT_EQ(Command_CollisionRectangle(wall, 0, 0, 20, 20, wall->id, false, false, -1), wall);
}

TEST_P(CommandPlacementTest, ListFormsAppendEveryMatchAndAnswerNull)
{
    CInstance* self = Make(O_BALL, S_BIG, 0, 0);
    Make(O_MARKER, S_SMALL, 30, 0);  // 100002
    Make(O_WALL, S_SMALL, 20, 0);    // 100003
    Make(O_BALL, S_SMALL, 90, 0);    // 100004: out of reach
    Make(O_CRATE, S_SMALL, 25, 4);   // 100005
    const int32_t place = NewList(), rectangle = NewList(), position = NewList(), point = NewList();
    // Self at x = 20 covers [20, 35] x [0, 15].
    EXPECT_EQ(Command_InstancePlace(self, 20, 0, TARGET_ALL, place), nullptr);
    EXPECT_EQ(Appended(place), (std::vector<int32_t>{100002, 100003, 100005}));
    EXPECT_EQ(Command_CollisionRectangle(self, 0, 0, 40, 10, O_WALL, false, true, rectangle), nullptr);
    EXPECT_EQ(Appended(rectangle), (std::vector<int32_t>{100003, 100005}));
    EXPECT_EQ(Command_InstancePosition(26, 5, TARGET_ALL, position), nullptr);
    EXPECT_EQ(Appended(position), (std::vector<int32_t>{100003, 100005}));
    EXPECT_EQ(Command_CollisionPoint(self, 5, 5, TARGET_ALL, false, false, point), nullptr);
    EXPECT_EQ(Appended(point), (std::vector<int32_t>{100001}));
}

TEST_P(CommandPlacementTest, ListFormsKeepRoomOrderWithoutTheTree)
{
    if (TreeMode())
        GTEST_SKIP() << "the tree decides the order";
    CInstance* self = Make(O_BALL, S_SMALL, 0, 0);
    CInstance* deep = Make(O_MARKER, S_SMALL, 0, 0);
    CInstance* shallow = Make(O_MARKER, S_SMALL, 0, 0);
    room.active.Remove(shallow);
    shallow->depth = -10.0f;
    room.active.Insert(shallow);
    const int32_t list = NewList();
    Command_InstancePlace(self, 0, 0, TARGET_ALL, list);
    EXPECT_EQ(Appended(list), (std::vector<int32_t>{shallow->id, deep->id}));
}

TEST_P(CommandPlacementTest, PlaceTestsStandSelfAtThePositionAndPutItBack)
{
    CInstance* ball = Make(O_BALL, S_SMALL, 0, 0);
    CInstance* wall = Make(O_WALL, S_BIG, 50, 0);     // [50, 65] x [0, 15]
    CInstance* marker = Make(O_MARKER, S_BIG, 0, 50);  // [0, 15] x [50, 65]
    struct Case {
        float x, y;
        bool meetsWall, meetsMarker, freeOfSolids, empty;
    } cases[] = {
        {0, 0, false, false, true, true},
        {43, 0, true, false, false, false},   // [43, 50] touches the wall's first column
        {42, 0, false, false, true, true},
        {0, 58, false, true, true, false},     // only the marker: free, yet not empty
        {58, 8, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "at " << c.x << "," << c.y);
        EXPECT_EQ(Command_InstancePlace(ball, c.x, c.y, O_WALL, -1), c.meetsWall ? wall : nullptr);
        EXPECT_EQ(Command_PlaceMeeting(ball, O_MARKER, c.x, c.y), c.meetsMarker);
        EXPECT_EQ(Command_PlaceMeeting(ball, marker->id, c.x, c.y), c.meetsMarker);
        EXPECT_EQ(Command_PlaceFree(ball, c.x, c.y), c.freeOfSolids);
        EXPECT_EQ(Command_PlaceEmpty(ball, c.x, c.y, TARGET_ALL), c.empty);
        EXPECT_EQ(ball->x, 0.0f);
        EXPECT_EQ(ball->y, 0.0f);
    }
    // instance_place also puts the old box back.
    Instance_ComputeBoundingBox(ball, false);
    const CollisionRect before{ball->bbox_left, ball->bbox_top, ball->bbox_right, ball->bbox_bottom};
    Command_InstancePlace(ball, 58, 8, TARGET_ALL, -1);
    EXPECT_EQ(ball->bbox_left, before.left);
    EXPECT_EQ(ball->bbox_top, before.top);
    EXPECT_EQ(ball->bbox_right, before.right);
    EXPECT_EQ(ball->bbox_bottom, before.bottom);
    // Self never meets itself, and an object that does not exist leaves
    // every place empty.
    EXPECT_EQ(Command_InstancePlace(ball, 0, 0, O_BALL, -1), nullptr);
    EXPECT_TRUE(Command_PlaceEmpty(ball, 58, 8, 99));
}

// A platform moves its tiles, then tests its first tile against the ceiling
// where it stands: the tile must be found at its new place afterwards, in
// the tree as in the scans.
TEST_P(CommandPlacementTest, APlaceTestWhereAMovedInstanceStandsLeavesItFoundThere)
{
    CInstance* ball = Make(O_BALL, S_SMALL, 100, 100);
    CInstance* wall = Make(O_WALL, S_BIG, 0, 0);
    ASSERT_EQ(Command_InstancePlace(ball, 4, 4, O_WALL, -1), wall);
    for (const float x : {50.0f, 60.0f}) {
        SCOPED_TRACE(testing::Message() << "moved to " << x);
        wall->SetPosition(x, 0);
        EXPECT_FALSE(Command_PlaceMeeting(wall, O_MARKER, x, 0));
        EXPECT_EQ(Command_InstancePlace(ball, x + 4, 4, O_WALL, -1), wall);
        EXPECT_EQ(Command_InstancePlace(ball, 4, 4, O_WALL, -1), nullptr) << "nor where it stood";
    }
}

// A deactivated instance still on the lists is passed over by the tree and
// by every query, but the place tests' scans leave the choice to the
// instance test, which only refuses destroyed instances.
TEST_P(CommandPlacementTest, DestroyedInstancesNeverBlockDeactivatedOnlyInTheScans)
{
    CInstance* ball = Make(O_BALL, S_SMALL, 0, 0);
    CInstance* wall = Make(O_WALL, S_BIG, 0, 20);
    CInstance* crate = Make(O_CRATE, S_BIG, 0, 40);
    wall->flags |= INSTANCE_DESTROYED;
    crate->flags |= INSTANCE_DEACTIVATED;
    EXPECT_TRUE(Command_PlaceFree(ball, 0, 20));
    EXPECT_TRUE(Command_PlaceEmpty(ball, 0, 20, TARGET_ALL));
    EXPECT_EQ(Command_PlaceFree(ball, 0, 40), TreeMode());
    EXPECT_EQ(Command_PlaceEmpty(ball, 0, 40, O_WALL), TreeMode());
    EXPECT_EQ(Command_PlaceEmpty(ball, 0, 40, TARGET_ALL), TreeMode());
    EXPECT_TRUE(Command_PlaceEmpty(ball, 0, 40, crate->id)) << "an id names only a live instance";
    EXPECT_FALSE(Command_PlaceMeeting(ball, TARGET_ALL, 0, 20));
    EXPECT_FALSE(Command_PositionMeeting(5, 45, TARGET_ALL));
}

TEST_P(CommandPlacementTest, PositionQueriesAndCommandsActOnEveryInstanceAtThePoint)
{
    CInstance* a = Make(O_MARKER, S_BIG, 0, 0);
    CInstance* b = Make(O_BALL, S_SMALL, 4, 4);
    CInstance* c = Make(O_BALL, S_SMALL, 40, 40);
    EXPECT_EQ(Command_InstancePosition(6, 6, O_BALL, -1), b);
    EXPECT_TRUE(Command_PositionMeeting(6, 6, O_MARKER));
    EXPECT_FALSE(Command_PositionMeeting(20, 20, TARGET_ALL));

    Command_PositionChange(6, 6, O_WALL, false);
    EXPECT_EQ(a->object_index, O_WALL);
    EXPECT_EQ(b->object_index, O_WALL);
    EXPECT_EQ(c->object_index, O_BALL);

    Command_PositionDestroy(6, 6);
    EXPECT_NE(a->flags & INSTANCE_DESTROYED, 0u);
    EXPECT_NE(b->flags & INSTANCE_DESTROYED, 0u);
    EXPECT_EQ(c->flags & INSTANCE_DESTROY_DONE, 0u);
    EXPECT_EQ(Instance_TakeDestroyedCount(), 2);
}

// ---- motion -------------------------------------------------------------------------

TEST_P(CommandPlacementTest, MoveContactStopsBeforeTheSolidOrAtTheLimit)
{
    struct Case {
        float wallX;
        float maxDistance;
        float expectedX;
    } cases[] = {
        {500, 0, 492},    // the ball's right edge (x + 7) stops beside the wall
        {2000, 0, 1000},  // no maximum: at most 1000 pixels
        {2000, -3, 1000},
        {500, 5, 5},
        {500, 4.5f, 4},   // the maximum rounds to even
    };
    for (const Case& c : cases) {
        CInstance* ball = Make(O_BALL, S_SMALL, 0, 100);
        CInstance* wall = Make(O_WALL, S_BIG, c.wallX, 96);
        Command_MoveContact(ball, 0, c.maxDistance, false);
        EXPECT_EQ(ball->x, c.expectedX) << "wall at " << c.wallX << ", maximum " << c.maxDistance;
        EXPECT_EQ(ball->y, 100.0f);
        ball->flags |= INSTANCE_DESTROYED;
        wall->flags |= INSTANCE_DESTROYED;
    }
}

TEST_P(CommandPlacementTest, MoveContactAllStopsAtAnyInstanceAndNotWhenStuck)
{
    CInstance* ball = Make(O_BALL, S_SMALL, 0, 0);
    Make(O_MARKER, S_SMALL, 20, 0);
    Command_MoveContact(ball, 0, 0, false);
    EXPECT_EQ(ball->x, 1000.0f);
    ball->SetPosition(0, 0);
    Command_MoveContact(ball, 0, 0, true);
    EXPECT_EQ(ball->x, 12.0f);
    // Already touching: it stays.
    ball->SetPosition(16, 0);
    Command_MoveContact(ball, 180, 0, true);
    EXPECT_EQ(ball->x, 16.0f);
}

TEST_P(CommandPlacementTest, MoveOutsideStepsUntilFree)
{
    CInstance* ball = Make(O_BALL, S_SMALL, 10, 0);
    Make(O_WALL, S_BIG, 0, 0);  // [0, 15]
    EXPECT_FALSE(Command_MoveOutside(ball, 0, 3, false));
    EXPECT_EQ(ball->x, 13.0f);
    EXPECT_TRUE(Command_MoveOutside(ball, 0, 0, false));
    EXPECT_EQ(ball->x, 16.0f);
    EXPECT_TRUE(Command_MoveOutside(ball, 0, 0, false));
    EXPECT_EQ(ball->x, 16.0f);
}

TEST_P(CommandPlacementTest, BouncingWithoutPrecisionNegatesTheBlockedComponents)
{
    // The ball at (100, 100) covers [100, 107]; it moves by (2, 2).
    struct Wall {
        float x, y;
    };
    struct Case {
        const char* what;
        std::vector<Wall> walls;
        float hspeed, vspeed;
    } cases[] = {
        {"open", {}, 2, 2},
        {"wall to the right", {{108, 92}}, -2, 2},
        {"floor below", {{92, 108}}, 2, -2},
        {"corner", {{108, 92}, {92, 108}}, -2, -2},
        {"only the diagonal", {{108, 108}}, -2, -2},
    };
    for (const Case& c : cases) {
        CInstance* ball = Make(O_BALL, S_SMALL, 100, 100);
        ball->hspeed = 2;
        ball->vspeed = 2;
        ball->ComputeSpeedFromHV();
        std::vector<CInstance*> walls;
        for (const Wall& w : c.walls)
            walls.push_back(Make(O_WALL, S_BIG, w.x, w.y));
        Command_MoveBounce(ball, false, false);
        EXPECT_EQ(ball->hspeed, c.hspeed) << c.what;
        EXPECT_EQ(ball->vspeed, c.vspeed) << c.what;
        ball->flags |= INSTANCE_DESTROYED;
        for (CInstance* wall : walls)
            wall->flags |= INSTANCE_DESTROYED;
    }
}

TEST_P(CommandPlacementTest, BouncingStuckMovesBackToThePreviousPosition)
{
    CInstance* ball = Make(O_BALL, S_SMALL, 10, 0);
    ball->xprevious = 30;
    ball->yprevious = 0;
    ball->hspeed = 2;
    ball->ComputeSpeedFromHV();
    Make(O_WALL, S_BIG, 0, 0);
    Command_MoveBounce(ball, false, false);
    EXPECT_EQ(ball->x, 30.0f);
}

TEST_P(CommandPlacementTest, PreciseBouncingReflectsOffAWallAndLeavesFreeMotionAlone)
{
    CInstance* ball = Make(O_BALL, S_SMALL, 100, 100);
    ball->speed = 4;
    ball->SetDirection(0);
    // Nothing in the way: the first free direction on each side, no change.
    Command_MoveBounce(ball, true, false);
    EXPECT_EQ(ball->direction, 0.0f);
    EXPECT_EQ(ball->hspeed, 4.0f);

    // A wall whose face is at x = 110: the ball's right edge may reach 109,
    // so directions within 50 degrees of the wall are blocked on both sides.
    Make(O_WALL, S_FLAT, 110, 60)->SetImageYScale(20);  // [110, 125] x [60, 139]
    Command_MoveBounce(ball, true, false);
    EXPECT_EQ(ball->direction, 180.0f);
    EXPECT_EQ(ball->hspeed, -4.0f);

    // A direction written straight into the field, far outside a turn or
    // not a number, is searched from 0 instead of overflowing the angles.
    for (float odd : {std::numeric_limits<float>::quiet_NaN(), 5.0e9f}) {
        ball->direction = odd;
        Command_MoveBounce(ball, true, false);
    }
}

TEST_P(CommandPlacementTest, MoveTowardsPointAimsWithTheSpeed)
{
    CInstance* ball = Make(O_BALL, S_SMALL, 0, 0);
    Command_MoveTowardsPoint(ball, 30, -40, 5);
    EXPECT_FLOAT_EQ(ball->hspeed, 3.0f);
    EXPECT_FLOAT_EQ(ball->vspeed, -4.0f);
    EXPECT_EQ(ball->speed, 5.0f);
    EXPECT_NEAR(ball->direction, 53.130102f, 1e-3);

    // Aimed at its own position while at rest with a direction (as a path
    // leaves it): no component changes, so the direction stays.
    CInstance* still = Make(O_BALL, S_SMALL, 50, 50);
    still->direction = 90.0f;
    Command_MoveTowardsPoint(still, 50, 50, 2);
    EXPECT_EQ(still->direction, 90.0f);
    EXPECT_EQ(still->hspeed, 0.0f);
    EXPECT_EQ(still->vspeed, -2.0f);
}

TEST_P(CommandPlacementTest, MoveSnapRoundsToTheGridTiesToEven)
{
    struct Case {
        float x, y, hsnap, vsnap, expectedX, expectedY;
    } cases[] = {
        {17, 33, 16, 16, 16, 32},
        {24, 40, 16, 16, 32, 32},   // 1.5 and 2.5 cells: ties go to the even cell
        {-9, 7, 16, 0, -16, 7},     // no vertical snap
        {13, 13, 0, -5, 13, 13},
    };
    for (const Case& c : cases) {
        CInstance* ball = Make(O_BALL, S_SMALL, c.x, c.y);
        Command_MoveSnap(ball, c.hsnap, c.vsnap);
        EXPECT_EQ(ball->x, c.expectedX) << c.x << "," << c.y;
        EXPECT_EQ(ball->y, c.expectedY) << c.x << "," << c.y;
    }
}

TEST_P(CommandPlacementTest, MoveWrapCarriesSelfAroundTheRoomInItsDirection)
{
    // The room is 320 x 240; the ball's sprite is 8 x 8, scaled by 2 across.
    struct Case {
        float x, y, hspeed, vspeed;
        bool horizontal, vertical;
        float expectedX, expectedY;
    } cases[] = {
        {-5, 10, -1, 0, true, true, 331, 10},   // 320 + -5 + 16
        {320, 10, 1, 0, true, true, -16, 10},   // 320 - 320 - 16
        {-5, 10, 1, 0, true, true, -5, 10},     // moving back in: stays
        {-5, 10, -1, 0, false, true, -5, 10},   // not asked
        {10, 250, 0, 2, true, true, 10, 2},     // 250 - 240 - 8
        {10, -1, 0, -2, false, true, 10, 247},  // 240 + -1 + 8
    };
    for (const Case& c : cases) {
        CInstance* ball = Make(O_BALL, S_SMALL, c.x, c.y);
        ball->image_xscale = 2;
        ball->hspeed = c.hspeed;
        ball->vspeed = c.vspeed;
        Command_MoveWrap(ball, c.horizontal, c.vertical);
        EXPECT_EQ(ball->x, c.expectedX) << c.x << "," << c.y;
        EXPECT_EQ(ball->y, c.expectedY) << c.x << "," << c.y;
    }
}

INSTANTIATE_TEST_SUITE_P(TreeOffAndOn, CommandPlacementTest, ::testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Tree" : "RoomScan"; });

}  // namespace
