// Paths: the straight and smooth curves with their length, time and
// positions, the table, the PATH chunk as the loader reads it (and refuses
// it damaged), and the path built-ins.
#include <gmock/gmock.h>

#include "common/CallBuiltin.h"
#include "common/ErrorsReturn.h"
#include "runner/core/Error.h"
#include "runner/core/RefString.h"
#include "runner/core/Value.h"
#include "runner/data/Path.h"
#include "tests/data/LoaderTestSupport.h"

using namespace loader_test;

namespace pathtest {
namespace {

// Each curve test builds its path through LoadFromData, giving the kind (0 straight, 1 smooth in
// these tests), the closed flag, the precision and control points of x, y and speed.
CPath MakePath(int32_t kind, bool closed, int32_t precision, std::vector<PathControlPoint> points)
{
    CPath path;
    path.LoadFromData(kind, closed, precision, std::move(points));
    return path;
}

struct Position {
    float x, y, speed;
};

// GetPosition answers through three out-parameters; the zeroed Position means a field it leaves
// unwritten reads 0.
Position At(const CPath& path, float t)
{
    Position p{};
    path.GetPosition(t, &p.x, &p.y, &p.speed);
    return p;
}

TEST(PathCurveTest, AClosedStraightSquareReturnsToItsStart)
{
    // Four corners closed: the computed curve has five points, the first repeated to close the
    // square, so the length is 4 × 100 = 400.
    const CPath square = MakePath(0, true, 4, {{0, 0, 100}, {100, 0, 100}, {100, 100, 100}, {0, 100, 100}});
    EXPECT_EQ(square.Computed().size(), 5u);
    EXPECT_FLOAT_EQ(square.GetLength(), 400);
    EXPECT_FLOAT_EQ(square.GetTime(), 400) << "at full speed the time is the length";
    const struct {
        float t;
        Position expected;
    } rows[] = {{0, {0, 0, 100}}, {0.125f, {50, 0, 100}}, {0.5f, {100, 100, 100}}, {1, {0, 0, 100}},
                {-3, {0, 0, 100}}, {7, {0, 0, 100}}};
    for (const auto& row : rows) {
        const Position p = At(square, row.t);
        EXPECT_FLOAT_EQ(p.x, row.expected.x) << row.t;
        EXPECT_FLOAT_EQ(p.y, row.expected.y) << row.t;
    }
    // The speeds are halved and the length is unchanged, so the time goes from 400 to 800.
    const CPath slow = MakePath(0, true, 4, {{0, 0, 50}, {100, 0, 50}, {100, 100, 50}, {0, 100, 50}});
    EXPECT_FLOAT_EQ(slow.GetTime(), 800) << "half speed doubles the time";
}

TEST(PathCurveTest, EmptyPathsAndMissingPointsAnswerFixedValues)
{
    // A default path with no points: every answer below is a fixed fallback, not a computed value.
    CPath empty;
    const Position p = At(empty, 0.5f);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
    EXPECT_EQ(p.speed, 100);
    EXPECT_EQ(empty.GetPoint(3).speed, 1) << "a point past the end";
    EXPECT_EQ(empty.GetPoint(3).x, 0);
    empty.SetPrecision(20);
    // Precision 20 reads back as 8 and kind 2 leaves kind 0, so out-of-range settings are not kept
    // as given.
    EXPECT_EQ(empty.GetPrecision(), 8);
    empty.SetKind(2);
    EXPECT_EQ(empty.GetKind(), 0);
}

// Smooth curves, each position worked out by hand from the subdivision:
// an open path (0,0) (100,0) (100,100) has one corner at (100,0) between
// the midpoints (50,0) and (100,50).
TEST(PathCurveTest, SmoothCurvesFollowTheSubdivision)
{
    const CPath corner0 = MakePath(1, false, 0, {{0, 0, 100}, {100, 0, 100}, {100, 100, 100}});
    // With precision 0 only the two end points remain, so the length is the diagonal sqrt(100² +
    // 100²) ≈ 141.42.
    ASSERT_EQ(corner0.Computed().size(), 2u) << "precision 0: the corner adds nothing";
    EXPECT_FLOAT_EQ(corner0.GetLength(), std::sqrt(20000.0f));

    // Precision 1: the corner adds its middle (A + 2B + E) / 4 = (87.5, 12.5).
    const CPath corner1 = MakePath(1, false, 1, {{0, 0, 100}, {100, 0, 100}, {100, 100, 100}});
    ASSERT_EQ(corner1.Computed().size(), 3u);
    // With the corner's midpoints A = (50, 0) and E = (100, 50) and the corner B = (100, 0): (50 +
    // 200 + 100) / 4 = 87.5 and (0 + 0 + 50) / 4 = 12.5.
    EXPECT_FLOAT_EQ(corner1.Computed()[1].x, 87.5f);
    EXPECT_FLOAT_EQ(corner1.Computed()[1].y, 12.5f);
    // Two equal legs of sqrt(87.5² + 12.5²): t = 0.5 is the middle point,
    // and t = 0.25 halfway along the first leg.
    const struct {
        float t;
        float x, y;
    } rows[] = {{0.25f, 43.75f, 6.25f}, {0.5f, 87.5f, 12.5f}, {0.75f, 93.75f, 56.25f}};
    for (const auto& row : rows) {
        const Position p = At(corner1, row.t);
        EXPECT_NEAR(p.x, row.x, 1e-3) << row.t;
        EXPECT_NEAR(p.y, row.y, 1e-3) << row.t;
    }

    // Control points within 4 pixels add one middle point per corner.
    const CPath tight = MakePath(1, false, 5, {{0, 0, 100}, {2, 0, 100}, {2, 2, 100}, {4, 2, 100}});
    EXPECT_EQ(tight.Computed().size(), 4u);

    // A closed smooth path of precision 0: its curve is its first point.
    const CPath closed0 = MakePath(1, true, 0, {{5, 6, 100}, {100, 0, 100}, {100, 100, 100}});
    ASSERT_EQ(closed0.Computed().size(), 1u);
    EXPECT_FLOAT_EQ(At(closed0, 0.5f).x, 5);
}

TEST(PathCurveTest, TransformsWorkAboutTheCentreOfTheControlPoints)
{
    // The points span x 0..100 and y 0..50, and the expected numbers fit turns about the middle of
    // that box. Flip maps y 0 to 50. Mirror maps x 0 to 100. Rescale(2, 1) maps 100 to 50 + 2 × 50
    // = 150 and 0 to -50. Reverse puts the old last point first. Rotate(180) about x = 50 maps -50
    // to 150. Shift adds 1.
    CPath path = MakePath(0, false, 4, {{0, 0, 100}, {100, 0, 100}, {100, 50, 100}});
    path.Flip();
    EXPECT_EQ(path.GetPoint(0).y, 50);
    EXPECT_EQ(path.GetPoint(2).y, 0);
    path.Mirror();
    EXPECT_EQ(path.GetPoint(0).x, 100);
    path.Rescale(2, 1);
    EXPECT_EQ(path.GetPoint(0).x, 150);
    EXPECT_EQ(path.GetPoint(1).x, -50);
    path.Reverse();
    EXPECT_EQ(path.GetPoint(0).x, -50);
    path.Rotate(180);
    EXPECT_NEAR(path.GetPoint(0).x, 150, 1e-3);
    path.Shift(1, 2);
    EXPECT_NEAR(path.GetPoint(0).x, 151, 1e-3);
}

class PathLoadTest : public LoaderTest {
protected:
    // Clean does not free paths, so this TearDown frees them before the base fixture's clean-up.
    void TearDown() override
    {
        Path_FreeAll();
        LoaderTest::TearDown();
    }
    static datafile::DataFileDesc Desc()
    {
        datafile::DataFileDesc desc = SampleDesc();
        // Slot 0 is a closed straight path of three points whose last point has speed 50. The
        // nullopt slot stays empty. Slot 2 is a one-point smooth path.
        datafile::PathDesc square{"pth_square", 0, 1, 4, {{0, 0, 100}, {100, 0, 100}, {100, 100, 50}}};
        desc.paths = {square, std::nullopt, datafile::PathDesc{"pth_smooth", 1, 0, 3, {{0, 0, 100}}}};
        return desc;
    }
};

TEST_F(PathLoadTest, TheChunkFillsTheTableWithItsEmptySlots)
{
    ASSERT_TRUE(Load(datafile::DataFile_Build(Desc()))) << Wad_LoadError();
    // Path_Count counts the empty slot too, and Path_CountUsed does not.
    EXPECT_EQ(Path_Count(), 3);
    EXPECT_EQ(Path_CountUsed(), 2);
    EXPECT_EQ(Path_FindByName("pth_smooth"), 2);
    // The name lookup is case-sensitive.
    EXPECT_EQ(Path_FindByName("pth_Smooth"), -1);
    EXPECT_STREQ(Path_GetName(1), "<undefined>");
    CPath* square = Path_Get(0);
    ASSERT_NE(square, nullptr);
    EXPECT_EQ(square->GetCount(), 3);
    EXPECT_TRUE(square->GetClosed());
    EXPECT_EQ(square->GetPoint(2).speed, 50);

    // Made at run time: appended and named by index.
    EXPECT_EQ(Path_Duplicate(0), 3);
    EXPECT_STREQ(Path_GetName(3), "__newpath3");
    EXPECT_EQ(Path_Duplicate(1), -1);
    EXPECT_TRUE(Path_Assign(1, 0)) << "an empty slot is filled";
    EXPECT_EQ(Path_Get(1)->GetCount(), 3);
    // Deletion empties slot 0 without shifting later slots, so a second delete of it fails and the
    // count stays 4.
    EXPECT_TRUE(Path_Delete(0));
    EXPECT_FALSE(Path_Delete(0));
    EXPECT_EQ(Path_Count(), 4) << "slots never move";
}

TEST_F(PathLoadTest, DamagedChunksEndTheLoad)
{
    const std::vector<uint8_t> good = datafile::DataFile_Build(Desc());
    const uint32_t payload = FindChunk(good, "PATH").payload;
    // The first path offset, read from the word after the count, locates record 0. Its name offset
    // is at record + 0, and the rows show the point count at record + 16.
    const uint32_t record = U32(good, payload + 4);
    const struct {
        const char* what;
        uint32_t at;
        uint32_t value;
        const char* message;
    } rows[] = {
        {"count past the chunk", payload, 1000000, "its path offsets do not fit"},
        {"record outside", payload + 4, 3, "its record offset 3 lies outside the chunk"},
        {"points past the chunk", record + 16, 0x10000000, "points run past the chunk"},
        {"name outside the file", record, 0xFFFFFFF0u, "its name lies outside the file"},
    };
    for (const auto& row : rows) {
        // Each row starts from a clean loader and a fresh copy of the good file. It then checks
        // that a refused chunk leaves the path table empty.
        Fresh();
        std::vector<uint8_t> bad = good;
        PutU32(bad, row.at, row.value);
        EXPECT_FALSE(Load(bad)) << row.what;
        EXPECT_THAT(Wad_LoadError(), ::testing::HasSubstr(row.message)) << row.what;
        EXPECT_EQ(Path_Count(), 0) << row.what;
    }
}

TEST_F(PathLoadTest, BuiltinsAnswerForMissingPathsAndReport)
{
    ASSERT_TRUE(Load(datafile::DataFile_Build(Desc()))) << Wad_LoadError();
    ErrorsReturn errorsReturn;
    const struct {
        const char* name;
        std::vector<RValue> args;
        double result;
    } rows[] = {
        {"path_get_length", {NumberArg(0)}, 200 + std::sqrt(20000.0)},
        {"path_get_length", {NumberArg(1)}, -1},
        {"path_get_point_speed", {NumberArg(0), NumberArg(9)}, 1},
        {"path_get_closed", {NumberArg(1)}, 0},
        {"path_get_number", {NumberArg(2)}, 1},
        {"path_exists", {NumberArg(2)}, 1},
        {"path_exists", {NumberArg(-1)}, 0},
        {"path_duplicate", {NumberArg(1)}, -1},
        {"path_delete", {NumberArg(1)}, 0},
    };
    for (const auto& row : rows) {
        RValue result = CallBuiltin(row.name, row.args);
        ASSERT_EQ(Value_Kind(&result), uint32_t(VALUE_NUMBER)) << row.name;
        EXPECT_NEAR(result.val, row.result, 1e-3) << row.name;
    }
    // Assigning path 0 onto itself is refused with a report in Error_Last, not a numeric answer.
    CallBuiltin("path_assign", {NumberArg(0), NumberArg(0)});
    ASSERT_NE(Error_Last, nullptr);
    EXPECT_THAT(Error_Last->text, ::testing::HasSubstr("Error assigning a path."));
    // A slot past the end is named like an empty slot. The returned string is released afterwards.
    RValue name = CallBuiltin("path_get_name", {NumberArg(7)});
    EXPECT_STREQ(Value_GetCString(&name), "<undefined>");
    Value_Release(&name);
}

}  // namespace
}  // namespace pathtest
