#include <gtest/gtest.h>

#include "ChunkSupport.h"
#include "RoomSupport.h"
#include "SpriteTableSupport.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "runner/core/CodeLink.h"
#include "runner/core/StackTrace.h"
#include "runner/data/Sprite.h"
#include "runner/data/WadImage.h"
#include "runner/object/Collision.h"
#include "runner/object/EventDispatch.h"
#include "runner/object/EventTable.h"
#include "runner/object/Instance.h"
#include "runner/object/InstanceList.h"
#include "runner/object/Object.h"
#include "runner/object/RTree.h"
#include "runner/run/Step.h"
#include "tools/datafile/DataFileDesc.h"
#include "tools/datafile/DataFileWriter.h"

namespace {

// ---- sprites ------------------------------------------------------------------
// Sprites live in the real sprite table, loaded from a writer-made file.

TestSpriteTable g_sprites;

constexpr TestSpriteKind KIND_BOX = SPRITE_KIND_BOX;
constexpr TestSpriteKind KIND_PRECISE = SPRITE_KIND_PRECISE;
constexpr TestSpriteKind KIND_ROTATED = SPRITE_KIND_ROTATED;

// A one-frame sprite whose mask rows are '#' solid and '.' empty, origin
// (ox, oy), bounding box the whole frame. Its index is returned.
int32_t AddSprite(const std::vector<std::string>& rows, TestSpriteKind kind, int32_t ox = 0, int32_t oy = 0)
{
    const int32_t index = g_sprites.Add(rows, kind, ox, oy);
    EXPECT_TRUE(g_sprites.Loaded()) << Wad_LoadError();
    return index;
}

std::vector<std::string> Solid(int32_t width, int32_t height) { return TestSpriteTable::Solid(width, height); }

// ---- objects and events ----------------------------------------------------------

// Objects: 0 o_A and 1 o_B, each with a collision event with the other;
// 2 o_Plain without collision events.
enum : int32_t { O_A, O_B, O_PLAIN };

struct Call {
    std::string what;
    int32_t self;
    int32_t other;
};
std::vector<Call> g_calls;

// When set, each A-meets-B event makes a new o_B instance on top of self.
bool g_spawnOnMeet = false;
std::vector<CInstance*> g_spawned;

void kwl_Object_o_A_Collision_o_B(CInstance* self, CInstance* other)
{
    g_calls.push_back({"A meets B", self->id, other->id});
    if (g_spawnOnMeet) {
        auto* spawned = new CInstance(self->x, self->y, 200000 + static_cast<int32_t>(g_spawned.size()), O_B, true);
        spawned->sprite_index = self->sprite_index;
        spawned->mask_index = -1;
        spawned->flags |= INSTANCE_BBOX_DIRTY;
        g_spawned.push_back(spawned);
    }
}
void kwl_Object_o_B_Collision_o_A(CInstance* self, CInstance* other) { g_calls.push_back({"B meets A", self->id, other->id}); }

const CompiledFunctionPair kPairs[] = {
    {"kwl_Object_o_A_Collision_o_B", kwl_Object_o_A_Collision_o_B},
    {"kwl_Object_o_B_Collision_o_A", kwl_Object_o_B_Collision_o_A},
};

datafile::DataFileDesc GameDesc()
{
    datafile::DataFileDesc desc;
    datafile::ObjectDesc a;
    a.name = "o_A";
    a.events = {{4, O_B, 0}};
    datafile::ObjectDesc b;
    b.name = "o_B";
    b.events = {{4, O_A, 1}};
    datafile::ObjectDesc plain;
    plain.name = "o_Plain";
    desc.objects = {a, b, plain};
    return desc;
}

CRoom* g_room = nullptr;

class CollisionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        link.codeCount = static_cast<int32_t>(std::size(kPairs));
        link.functions = kPairs;
        link.stackTraceHead = &StackTraceFrame_Head;
        CodeLink_Current = &link;

        Collision_SetOptions(true, true);
        g_room = TestRoom_Enter();
        g_calls.clear();
    }

    void TearDown() override
    {
        // Instances leave the tree and the lists as they go.
        for (CInstance* instance : instances)
            delete instance;
        instances.clear();
        for (CInstance* instance : g_spawned)
            delete instance;
        g_spawned.clear();
        g_spawnOnMeet = false;
        TestRoom_Leave(g_room);
        Collision_ResetTree();
        Collision_AllInstancesInTree = false;
        ObjectLists_Free();
        Object_FreeAll();
        g_sprites.Clear();
        CodeLink_Current = nullptr;
        Collision_SetOptions(false, false);
    }

    // Loads o_A, o_B and o_Plain; the pairs are built for the tree option
    // as it is set now.
    void LoadObjects()
    {
        image = datafile::DataFile_Build(GameDesc());
        const ChunkPlace objt = FindChunk(image, "OBJT");
        ASSERT_TRUE(Object_Load(image.data(), image.size(), objt.offset, objt.size, ObjectLoadInputs{}));
        ObjectLists_Rebuild();
    }

    // An instance of the object (-1: none) with the mask sprite, in the
    // room list, entered into the tree as a room would.
    CInstance* Make(int32_t objectIndex, int32_t sprite, float x, float y)
    {
        auto* instance = new CInstance(x, y, 100001 + static_cast<int32_t>(instances.size()), objectIndex,
                                       objectIndex >= 0);
        instance->sprite_index = sprite;
        instance->mask_index = -1;
        instance->xprevious = x;
        instance->yprevious = y;
        instance->flags |= INSTANCE_BBOX_DIRTY;
        instances.push_back(instance);
        g_room->active.Insert(instance);
        Collision_AddInstance(instance);
        return instance;
    }

    // Moves as the motion stage does: previous position kept, then moved.
    static void Move(CInstance* instance, float x, float y)
    {
        instance->xprevious = instance->x;
        instance->yprevious = instance->y;
        instance->SetPosition(x, y);
    }

    std::vector<std::string> Calls() const
    {
        std::vector<std::string> out;
        for (const Call& c : g_calls)
            out.push_back(c.what + " " + std::to_string(c.self) + "/" + std::to_string(c.other));
        return out;
    }

    CompiledCodeLink link{};
    std::vector<uint8_t> image;
    std::vector<CInstance*> instances;
};

// ---- whole pixels and bounding boxes ---------------------------------------------

TEST_F(CollisionTest, CoordinatesBecomeWholePixelsByTheOptions)
{
    struct Case {
        bool tree, round;
        float value;
        int32_t expected;
    };
    const Case cases[] = {
        {true, false, 101.5f, 101},  {true, false, -1.5f, -1},   {true, false, 7.99f, 7},
        {true, true, 101.5f, 102},   {true, true, 100.5f, 100},  {true, true, -1.5f, -2},
        {false, false, 100.5f, 100}, {false, false, 2.5f, 2},    {false, false, 3.5f, 4},
        {true, false, NAN, 0},       {true, true, 1e20f, INT32_MAX}, {true, true, -1e20f, INT32_MIN},
    };
    for (const Case& c : cases) {
        Collision_SetOptions(c.tree, c.round);
        EXPECT_EQ(Collision_ToPixel(c.value), c.expected) << c.tree << c.round << " " << c.value;
    }
}

TEST_F(CollisionTest, BoundingBoxesFollowPositionScaleAndAngle)
{
    const int32_t sprite = AddSprite(Solid(16, 8), KIND_BOX, 4, 2);
    struct Case {
        bool round;
        float x, y, xscale, yscale, angle;
        CollisionRect expected;
    };
    const Case cases[] = {
        {true, 100, 50, 1, 1, 0, {96, 48, 111, 55}},
        // Truncation and rounding part on a half pixel.
        {false, 100.5f, 50.7f, 1, 1, 0, {96, 48, 111, 55}},
        {true, 100.5f, 50.7f, 1, 1, 0, {96, 49, 111, 56}},
        // Mirrored: the frame turns over about the instance's column.
        {true, 100, 50, -1, 1, 0, {88, 48, 103, 55}},
        {true, 100, 50, 2, -1, 0, {92, 44, 123, 51}},
        // A quarter turn swaps the extents.
        {true, 100, 50, 1, 1, 90, {98, 38, 105, 53}},
    };
    for (const Case& c : cases) {
        Collision_SetOptions(true, c.round);
        CInstance* i = Make(-1, sprite, c.x, c.y);
        i->image_xscale = c.xscale;
        i->image_yscale = c.yscale;
        i->image_angle = c.angle;
        Instance_ComputeBoundingBox(i, false);
        EXPECT_EQ(i->bbox_left, c.expected.left) << c.x << " " << c.xscale << " " << c.angle;
        EXPECT_EQ(i->bbox_top, c.expected.top) << c.x << " " << c.xscale << " " << c.angle;
        EXPECT_EQ(i->bbox_right, c.expected.right) << c.x << " " << c.xscale << " " << c.angle;
        EXPECT_EQ(i->bbox_bottom, c.expected.bottom) << c.x << " " << c.xscale << " " << c.angle;
        EXPECT_EQ(i->flags & INSTANCE_BBOX_DIRTY, 0u);
    }
}

TEST_F(CollisionTest, AnInstanceWithoutASpriteHasAOnePixelBoxAndMeetsNothing)
{
    CInstance* none = Make(-1, -1, 10.7f, -3.7f);
    CInstance* box = Make(-1, AddSprite(Solid(30, 30), KIND_BOX), 0, -10);
    Instance_ComputeBoundingBox(none, false);
    EXPECT_EQ(none->bbox_left, 10);
    EXPECT_EQ(none->bbox_right, 10);
    EXPECT_EQ(none->bbox_top, -3);
    EXPECT_EQ(none->bbox_bottom, -3);
    EXPECT_FALSE(Instance_CollisionPoint(none, 10.0f, -3.0f, false));
    EXPECT_FALSE(Instance_CollisionInstance(none, box, false));
    EXPECT_FALSE(Instance_CollisionInstance(box, none, false));
}

// ---- shapes against the box ----------------------------------------------------------

TEST_F(CollisionTest, ShapeTestsCountRightAndBottomInclusive)
{
    // Box 100..109 x 200..209.
    CInstance* i = Make(-1, AddSprite(Solid(10, 10), KIND_BOX), 100, 200);
    struct PointCase {
        float x, y;
        bool hit;
    };
    const PointCase points[] = {
        {109, 205, true}, {109.9f, 209.9f, true}, {110, 205, false}, {99.9f, 205, false},
        {100, 200, true}, {105, 210, false},      {105, 199.9f, false},
    };
    for (const PointCase& p : points)
        EXPECT_EQ(Instance_CollisionPoint(i, p.x, p.y, true), p.hit) << p.x << "," << p.y;

    struct ShapeCase {
        float x1, y1, x2, y2;
        bool rectangle, ellipse, line;
    };
    const ShapeCase shapes[] = {
        {110, 190, 120, 220, false, false, false},  // wholly right of the box
        {120, 190, 109, 220, true, true, false},    // corners in any order; the line's far end clips away
        {90, 190, 100, 200, true, false, true},     // the ellipse's corner region misses the box
        {0, 205, 300, 205, true, true, true},       // flat: the ellipse is its rectangle
        {95, 215, 115, 195, true, true, true},
    };
    for (const ShapeCase& s : shapes) {
        EXPECT_EQ(Instance_CollisionRectangle(i, s.x1, s.y1, s.x2, s.y2, true), s.rectangle) << s.x1 << "," << s.y1;
        EXPECT_EQ(Instance_CollisionEllipse(i, s.x1, s.y1, s.x2, s.y2, true), s.ellipse) << s.x1 << "," << s.y1;
        EXPECT_EQ(Instance_CollisionLine(i, s.x1, s.y1, s.x2, s.y2, true), s.line) << s.x1 << "," << s.y1;
    }

    i->flags |= INSTANCE_DESTROYED;
    EXPECT_FALSE(Instance_CollisionPoint(i, 105, 205, false));
}

TEST_F(CollisionTest, InstanceBoxesMeetWhenTheyShareAPixel)
{
    const int32_t sprite = AddSprite(Solid(10, 10), KIND_BOX);
    CInstance* a = Make(-1, sprite, 0, 0);
    struct Case {
        float x, y;
        bool hit;
    };
    const Case cases[] = {{9, 9, true}, {10, 0, false}, {0, 10, false}, {-9, -9, true}, {-10, 0, false}};
    for (const Case& c : cases) {
        CInstance* b = Make(-1, sprite, c.x, c.y);
        EXPECT_EQ(Instance_CollisionInstance(a, b, false), c.hit) << c.x << "," << c.y;
        EXPECT_EQ(Instance_CollisionInstance(b, a, false), c.hit) << c.x << "," << c.y;
    }
    EXPECT_FALSE(Instance_CollisionInstance(a, a, false));
}

// ---- rotated boxes ----------------------------------------------------------------

TEST_F(CollisionTest, OrientedBoxesThatOnlyTouchAreApart)
{
    // A diamond around the origin and copies moved along its diagonal.
    const OrientedBox diamond{{0, 1, 0, -1}, {-1, 0, 1, 0}};
    struct Case {
        double dx, dy;
        bool overlaps;
    };
    const Case cases[] = {{1, 1, false}, {0.9, 0.9, true}, {2, 0, false}, {1.5, 0, true}, {0, 0, true}};
    for (const Case& c : cases) {
        OrientedBox moved = diamond;
        for (int k = 0; k < 4; ++k) {
            moved.x[k] += c.dx;
            moved.y[k] += c.dy;
        }
        EXPECT_EQ(OrientedBox_Overlaps(diamond, moved), c.overlaps) << c.dx << "," << c.dy;
    }
    const OrientedBox square{{0, 10, 10, 0}, {0, 0, 10, 10}};
    EXPECT_TRUE(OrientedBox_ContainsPoint(square, 5, 5));
    EXPECT_FALSE(OrientedBox_ContainsPoint(square, 10, 5));  // on the edge: outside
    EXPECT_TRUE(OrientedBox_OverlapsSegment(square, -5, -5, 5, 5));
    EXPECT_FALSE(OrientedBox_OverlapsSegment(square, 10, -5, 10, 15));  // along the edge
    EXPECT_FALSE(OrientedBox_OverlapsSegment(square, 11, -5, 20, 3));
    EXPECT_TRUE(OrientedBox_OverlapsEllipse(square, 15, 5, 6, 2));
    EXPECT_FALSE(OrientedBox_OverlapsEllipse(square, 15, 5, 5, 2));  // touches the right edge
}

TEST_F(CollisionTest, RotatedBoxSpritesCollideByTheirTurnedBoxes)
{
    // 10x10 boxes turned by 45 degrees about their centres: diamonds whose
    // bounding boxes overlap well before the diamonds do.
    const int32_t turned = AddSprite(Solid(10, 10), KIND_ROTATED, 5, 5);
    CInstance* a = Make(-1, turned, 0, 0);
    a->image_angle = 45;
    struct Case {
        float offset;
        bool hit;
    };
    const Case cases[] = {{12, false}, {9, false}, {6, true}};
    for (const Case& c : cases) {
        CInstance* b = Make(-1, turned, c.offset, c.offset);
        b->image_angle = 45;
        Instance_ComputeBoundingBox(a, false);
        Instance_ComputeBoundingBox(b, false);
        ASSERT_TRUE(b->bbox_left <= a->bbox_right && b->bbox_top <= a->bbox_bottom) << "boxes must overlap";
        EXPECT_EQ(Instance_CollisionInstance(a, b, false), c.hit) << c.offset;
    }
    // The box corner (7, 0) lies outside the diamond's edge.
    EXPECT_TRUE(Instance_CollisionPoint(a, 0, 6, false));
    EXPECT_FALSE(Instance_CollisionPoint(a, 6, 6, false));
}

// ---- precise masks ------------------------------------------------------------

TEST_F(CollisionTest, PreciseMasksDecideWhereBoxesOverlap)
{
    // Two solid columns on the left of a 4x4 frame.
    const int32_t half = AddSprite({"##..", "##..", "##..", "##.."}, KIND_PRECISE);
    CInstance* a = Make(-1, half, 0, 0);
    struct Case {
        float bx;
        float aScale;
        bool precise, box;
    };
    const Case cases[] = {
        {1, 1, true, true},    // solid columns share column 1
        {2, 1, false, true},   // solid columns touch: 0-1 and 2-3
        {3, 1, false, true},   // one empty column between them
        {4, 1, false, false},
        // Mirrored, a's solid columns move to 2-3.
        {2, -1, true, true},
        {0, -1, false, true},
        {4, -1, false, false},
    };
    for (const Case& c : cases) {
        a->image_xscale = c.aScale;
        a->SetPosition(c.aScale < 0 ? 4.0f : 0.0f, 0.0f);
        CInstance* b = Make(-1, half, c.bx, 0);
        EXPECT_EQ(Instance_CollisionInstance(a, b, true), c.precise) << c.bx << " scale " << c.aScale;
        EXPECT_EQ(Instance_CollisionInstance(b, a, true), c.precise) << c.bx << " scale " << c.aScale;
        EXPECT_EQ(Instance_CollisionInstance(a, b, false), c.box) << c.bx << " scale " << c.aScale;
    }
}

TEST_F(CollisionTest, ATurnedPreciseMaskIsTestedTurned)
{
    // An 8x8 frame whose top two rows are solid; turned a quarter, those
    // rows stand upright in columns 20 and 21 above the instance.
    std::vector<std::string> rows = Solid(8, 8);
    for (size_t y = 2; y < rows.size(); ++y)
        rows[y] = "........";
    CInstance* a = Make(-1, AddSprite(rows, KIND_PRECISE), 20, 20);
    const int32_t dot = AddSprite({"#"}, KIND_PRECISE);
    struct Case {
        float angle, x, y;
        bool hit;
    };
    const Case cases[] = {
        {90, 20, 16, true}, {90, 21, 16, true}, {90, 22, 16, false}, {90, 22, 21, false},
        {0, 22, 21, true},  {0, 20, 16, false},
    };
    for (const Case& c : cases) {
        a->SetImageAngle(c.angle);
        CInstance* probe = Make(-1, dot, c.x, c.y);
        EXPECT_EQ(Instance_CollisionInstance(a, probe, true), c.hit) << c.angle << " " << c.x << "," << c.y;
        EXPECT_EQ(Instance_CollisionPoint(a, c.x + 0.25f, c.y + 0.25f, true), c.hit)
            << c.angle << " " << c.x << "," << c.y;
    }
}

TEST_F(CollisionTest, PreciseShapeTestsReadTheMask)
{
    // A ring: solid border, empty middle.
    const int32_t ring = AddSprite({"######", "#....#", "#....#", "#....#", "#....#", "######"}, KIND_PRECISE);
    CInstance* i = Make(-1, ring, 10, 10);
    EXPECT_TRUE(Instance_CollisionPoint(i, 10, 12, true));
    EXPECT_FALSE(Instance_CollisionPoint(i, 12, 12, true));
    EXPECT_TRUE(Instance_CollisionPoint(i, 12, 12, false));
    EXPECT_FALSE(Instance_CollisionRectangle(i, 11, 11, 14, 14, true));
    EXPECT_TRUE(Instance_CollisionRectangle(i, 11, 11, 15, 14, true));
    EXPECT_FALSE(Instance_CollisionLine(i, 11, 12, 14, 13, true));
    EXPECT_TRUE(Instance_CollisionLine(i, 11, 12, 20, 13, true));
    EXPECT_FALSE(Instance_CollisionEllipse(i, 11, 11, 14, 14, true));
}

// ---- the tree ------------------------------------------------------------------

TEST_F(CollisionTest, TreeEntriesFollowMovesLazily)
{
    LoadObjects();
    const int32_t sprite = AddSprite(Solid(10, 10), KIND_BOX);
    CInstance* a = Make(O_A, sprite, 0, 0);
    CInstance* plain = Make(O_PLAIN, sprite, 50, 50);
    ASSERT_NE(Collision_Tree(), nullptr);
    // Objects with collision pairs are kept in the tree; others are not
    // until a query asks for them.
    EXPECT_NE(a->flags & INSTANCE_IN_TREE, 0u);
    EXPECT_EQ(plain->flags & INSTANCE_IN_TREE, 0u);

    Move(a, 300, 300);
    EXPECT_TRUE(Collision_IsDirtyQueued(a));
    EXPECT_NE(a->flags & INSTANCE_BBOX_DIRTY, 0u);
    Collision_UpdateDirty();
    EXPECT_FALSE(Collision_IsDirtyQueued(a));
    std::vector<CInstance*> found;
    int32_t hits = 0;
    auto collect = [](CInstance* instance, void* out) {
        static_cast<std::vector<CInstance*>*>(out)->push_back(instance);
        return true;
    };
    Collision_Tree()->Search(RTreeRect{300, 300, 300, 300}, &hits, collect, &found);
    EXPECT_EQ(found, std::vector<CInstance*>{a});

    // A query over all instances puts every instance into the tree.
    EXPECT_EQ(Collision_PrepareQuery(-3, nullptr), 1);
    EXPECT_TRUE(Collision_AllInstancesInTree);
    EXPECT_NE(plain->flags & INSTANCE_IN_TREE, 0u);

    // A rebuild puts them back into a new tree.
    Collision_RebuildTree(false);
    EXPECT_NE(a->flags & INSTANCE_IN_TREE, 0u);
    EXPECT_NE(plain->flags & INSTANCE_IN_TREE, 0u);

    delete a;
    instances.erase(instances.begin());
    g_room->active.first = nullptr;  // the list is not walked again
    found.clear();
    Collision_Tree()->Search(RTreeRect{-1000, -1000, 1000, 1000}, &hits, collect, &found);
    EXPECT_EQ(found, std::vector<CInstance*>{plain});
}

TEST_F(CollisionTest, ANewTreeForgetsTheOldEntries)
{
    LoadObjects();
    CInstance* a = Make(O_A, AddSprite(Solid(10, 10), KIND_BOX), 0, 0);
    ASSERT_NE(a->flags & INSTANCE_IN_TREE, 0u);
    Collision_ResetTree();
    EXPECT_EQ(a->flags & INSTANCE_IN_TREE, 0u);
    EXPECT_FALSE(Collision_IsObjectQueued(a));
    // Entering the new room with the same box puts it into the new tree.
    Collision_AddInstance(a);
    int32_t hits = 0;
    auto any = [](CInstance*, void*) { return true; };
    Collision_Tree()->Search(RTreeRect{0, 0, 0, 0}, &hits, any, nullptr);
    EXPECT_EQ(hits, 1);
}

TEST_F(CollisionTest, ACopyEntersTheTreeThoughItCarriesItsSourcesMark)
{
    LoadObjects();
    CInstance* source = Make(O_A, AddSprite(Solid(10, 10), KIND_BOX), 0, 0);
    ASSERT_NE(source->flags & INSTANCE_IN_TREE, 0u);
    auto* copy = new CInstance(0, 0, 100099, O_A, true);
    instances.push_back(copy);
    copy->CopyFrom(source, true);
    Collision_AddInstance(copy);
    int32_t hits = 0;
    auto any = [](CInstance*, void*) { return true; };
    Collision_Tree()->Search(RTreeRect{0, 0, 0, 0}, &hits, any, nullptr);
    EXPECT_EQ(hits, 2);
}

TEST_F(CollisionTest, AnimatedPreciseInstancesSearchAgainWithoutMoving)
{
    LoadObjects();
    const int32_t still = AddSprite(Solid(4, 4), KIND_PRECISE);
    const int32_t animated = g_sprites.Add(Solid(4, 4), KIND_PRECISE, 0, 0, 2);  // one mask serves both frames
    CInstance* s = Make(O_A, still, 0, 0);
    CInstance* m = Make(O_A, animated, 50, 0);
    HandleCollision();
    EXPECT_FALSE(Collision_IsObjectQueued(s));
    EXPECT_TRUE(Collision_IsObjectQueued(m));
}

TEST_F(CollisionTest, QueriesAreOnlyPreparedWhereTheTreeCanAnswer)
{
    LoadObjects();
    const int32_t sprite = AddSprite(Solid(4, 4), KIND_BOX);
    Make(O_A, sprite, 0, 0);
    CObject* object = nullptr;
    EXPECT_EQ(Collision_PrepareQuery(100001, &object), 2);
    EXPECT_EQ(Collision_PrepareQuery(O_B, &object), -1);  // no instances
    EXPECT_EQ(Collision_PrepareQuery(77, &object), -1);   // no object
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(Collision_PrepareQuery(O_A, &object), 1);
    EXPECT_EQ(object, Object_FindByIndex(O_A));
    Collision_SetOptions(false, false);
    EXPECT_EQ(Collision_PrepareQuery(O_A, &object), 2);
}

TEST_F(CollisionTest, QueryCallbacksFilterTheTargetAndStopAtTheFirstHit)
{
    LoadObjects();
    const int32_t sprite = AddSprite(Solid(10, 10), KIND_BOX);
    CInstance* a = Make(O_A, sprite, 0, 0);
    CInstance* b = Make(O_B, sprite, 5, 5);
    CInstance* solid = Make(O_PLAIN, sprite, 8, 0);
    solid->flags |= INSTANCE_SOLID;

    Collision_Query = CollisionQuery{};
    Collision_Query.target = O_B;
    EXPECT_TRUE(Collision_QueryInstanceCallback(solid, a));  // not the target: go on
    EXPECT_FALSE(Collision_QueryInstanceCallback(b, a));
    EXPECT_EQ(Collision_Query.found, b);

    Collision_Query = CollisionQuery{};
    Collision_Query.target = -3;
    EXPECT_FALSE(Collision_QuerySolidCallback(solid, a));
    EXPECT_FALSE(Collision_Query.placeFree);
    Collision_Query.placeFree = true;
    EXPECT_TRUE(Collision_QuerySolidCallback(b, a));  // not solid
    EXPECT_TRUE(Collision_Query.placeFree);

    CollisionShapeQuery line{a, -5, 2, 30, 2, false, true};
    Collision_Query = CollisionQuery{};
    EXPECT_TRUE(Collision_QueryLineCallback(a, &line));  // not me
    EXPECT_FALSE(Collision_QueryLineCallback(solid, &line));
    EXPECT_EQ(Collision_Query.found, solid);
    EXPECT_STREQ(Message_AppendNumber("instance ", -12), "instance -12");
}

// ---- the collision stage ------------------------------------------------------------

TEST_F(CollisionTest, TreeStageRunsBothEventsOncePerPairAndKeepsMeetingWhileOverlapping)
{
    LoadObjects();
    const int32_t sprite = AddSprite(Solid(10, 10), KIND_BOX);
    CInstance* a = Make(O_A, sprite, 0, 0);   // 100001
    Make(O_B, sprite, 5, 0);                  // 100002
    Make(O_B, sprite, 100, 0);                // 100003, far away
    Make(O_PLAIN, sprite, 2, 2);              // 100004, no events

    HandleCollision();
    // The last instance added searches first and records the pair.
    std::vector<std::string> expected = {"B meets A 100002/100001", "A meets B 100001/100002"};
    EXPECT_EQ(Calls(), expected);
    EXPECT_EQ(Collision_PassStats().collisions, 1);

    // Nothing moved, but the other of the pair was queued by the hit and
    // now searches first.
    g_calls.clear();
    HandleCollision();
    expected = {"A meets B 100001/100002", "B meets A 100002/100001"};
    EXPECT_EQ(Calls(), expected);

    // Apart: no more events, and nothing searches once nothing moves.
    Move(a, -50, 0);
    g_calls.clear();
    HandleCollision();
    HandleCollision();
    EXPECT_TRUE(g_calls.empty());
    EXPECT_FALSE(Collision_IsObjectQueued(a));
}

TEST_F(CollisionTest, ListStageWalksTheObjectPairs)
{
    Collision_SetOptions(false, false);
    LoadObjects();
    ASSERT_EQ(CollisionPairCount, 1);
    const int32_t sprite = AddSprite(Solid(10, 10), KIND_BOX);
    Make(O_B, sprite, 5, 0);                  // 100001
    Make(O_A, sprite, 0, 0);                  // 100002
    Make(O_A, sprite, 0, 9);                  // 100003
    Make(O_A, sprite, 0, 10)->flags |= INSTANCE_DEACTIVATED;
    for (CInstance* instance : instances)
        EXPECT_EQ(instance->flags & INSTANCE_IN_TREE, 0u) << "no tree is kept without the option";
    HandleCollision();
    const std::vector<std::string> expected = {
        "A meets B 100002/100001", "B meets A 100001/100002",
        "A meets B 100003/100001", "B meets A 100001/100003",
    };
    EXPECT_EQ(Calls(), expected);
}

TEST_F(CollisionTest, InstancesMadeDuringTheListStageWaitForTheNextStep)
{
    Collision_SetOptions(false, false);
    LoadObjects();
    const int32_t sprite = AddSprite(Solid(10, 10), KIND_BOX);
    Make(O_A, sprite, 0, 0);
    Make(O_B, sprite, 5, 0);
    g_spawnOnMeet = true;
    HandleCollision();
    // The o_B made by the event overlaps, but joins only the next stage.
    EXPECT_EQ(g_calls.size(), 2u);
    ASSERT_EQ(g_spawned.size(), 1u);
    g_spawnOnMeet = false;
    g_calls.clear();
    HandleCollision();
    EXPECT_EQ(g_calls.size(), 4u);
}

TEST_F(CollisionTest, SolidInstancesAreKeptApart)
{
    struct Case {
        bool tree;
        float hspeed;
        float expectedX;  // where the mover ends the stage
    };
    const Case cases[] = {
        // Moving on by its speed from the previous position would still
        // overlap: back to the previous position.
        {true, 4, 0},
        {false, 4, 0},
        // Moving by its speed clears the wall: it stays there.
        {true, 1, 1},
        {false, 1, 1},
    };
    for (const Case& c : cases) {
        Collision_SetOptions(c.tree, false);
        LoadObjects();
        const int32_t sprite = AddSprite(Solid(10, 10), KIND_BOX);
        CInstance* mover = Make(O_A, sprite, 0, 0);
        CInstance* wall = Make(O_B, sprite, 12, 0);
        wall->flags |= INSTANCE_SOLID;
        mover->SetHSpeed(c.hspeed);
        Move(mover, 3 * c.hspeed, 0);  // overlaps the wall from x 3 on
        g_calls.clear();
        HandleCollision();
        EXPECT_EQ(g_calls.size(), 2u) << c.tree << " " << c.hspeed;
        EXPECT_EQ(mover->x, c.expectedX) << c.tree << " " << c.hspeed;
        EXPECT_EQ(wall->x, 12.0f) << c.tree << " " << c.hspeed;

        for (CInstance* instance : instances)
            delete instance;
        instances.clear();
        TestRoom_Leave(g_room);
        g_room = TestRoom_Enter();
        Collision_ResetTree();
        ObjectLists_Free();
        Object_FreeAll();
    }
}

}  // namespace
