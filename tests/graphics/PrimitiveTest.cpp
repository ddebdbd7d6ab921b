// The 2-D shapes and custom primitives as the batch receives them: kinds,
// vertex counts, positions and colours captured without GL, and which
// shapes share one draw call.
#include "DeviceColours.h"
#include "DeviceTestSupport.h"
#include "ScriptCall.h"

#include "runner/functions/PrimitiveBuiltins.h"
#include "runner/graphics/Colour.h"
#include "runner/graphics/CustomPrimitive.h"
#include "runner/graphics/DrawState.h"
#include "runner/graphics/Primitive.h"
#include "runner/graphics/TextureQuads.h"
#include "runner/graphics/TextureTable.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// Captures the vertices that each 2-D shape and custom primitive hands to the batch, recorded by a
// device in place of GL, and checks kinds, counts, positions and colours. Vertices decodes a
// recorded draw by its stride: 16 bytes as PlainVertex, anything else as TexturedVertex, giving V
// values that compare with ==. Flush empties the batch and returns only the draws since the
// previous flush, so each check starts fresh. SetUp draws in opaque green, which the expectations
// call kGreen.
struct V {
    float x, y;
    uint32_t colour;
    bool operator==(const V&) const = default;
};

std::ostream& operator<<(std::ostream& out, const V& v)
{
    return out << "(" << v.x << ", " << v.y << " #" << std::hex << v.colour << std::dec << ")";
}

// The positions and colours of a draw in either built-in layout.
std::vector<V> Vertices(const RecordingDevice::Draw& draw)
{
    std::vector<V> out;
    for (uint32_t i = 0; i < draw.count; ++i) {
        // Vertex i starts i x stride bytes into the recorded block.
        const uint8_t* at = draw.bytes.data() + size_t(i) * draw.stride;
        if (draw.stride == 16) {
            PlainVertex p;
            // memcpy copies the bytes into an aligned struct rather than casting the pointer.
            std::memcpy(&p, at, sizeof p);
            out.push_back({p.x, p.y, p.colour});
        } else {
            TexturedVertex t;
            std::memcpy(&t, at, sizeof t);
            out.push_back({t.x, t.y, t.colour});
        }
    }
    return out;
}

class PrimitiveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Draw_ResetToBlack();
        Draw_SetColour(0x00FF00);
        Draw_SetAlpha(1.0f);
        Draw_ResetCirclePrecision();
    }
    void TearDown() override
    {
        Draw_ResetToBlack();
        Draw_ResetCirclePrecision();
        Texture_FreeAll();
        Graphics_FreeWhiteTexture();
    }

    // Flushes and answers the draws since the last call.
    std::vector<RecordingDevice::Draw> Flush()
    {
        VertexBatchFlush();
        std::vector<RecordingDevice::Draw> draws = std::move(scope.device.draws);
        // Forget resets the device's record, including the events list that the batching test
        // reads after an earlier flush.
        scope.device.Forget();
        return draws;
    }

    RecordingDeviceScope scope;
};

TEST_F(PrimitiveTest, AFilledRectangleCoversItsFarRowAndColumnWhicheverCornerComesFirst)
{
    // Two triangles whose far row and column are pushed to 11, so the pixels at 10 are covered;
    // swapping the corners gives the same six vertices.
    const std::vector<V> expected = {{0, 0, kGreen}, {11, 0, kGreen}, {11, 11, kGreen},
                                     {11, 11, kGreen}, {0, 11, kGreen}, {0, 0, kGreen}};
    for (const auto& [x1, y1, x2, y2] : {std::array<float, 4>{10, 10, 0, 0}, std::array<float, 4>{0, 0, 10, 10}}) {
        Draw_Rectangle(x1, y1, x2, y2, false);
        const auto draws = Flush();
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0].primitive, Primitive_TriangleList);
        EXPECT_EQ(draws[0].stride, 24u);
        EXPECT_EQ(Vertices(draws[0]), expected) << x1;
        // Filled shapes use the 24-byte textured layout with the white texture bound.
        EXPECT_EQ(draws[0].texture, Texture_GetObject(Graphics_GetWhiteTexture()));
    }
}

TEST_F(PrimitiveTest, AnOutlinedRectangleIsAClosedStripAndItsCornerPoints)
{
    Draw_Rectangle(2, 3, 5, 7, true);
    const auto draws = Flush();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].primitive, Primitive_LineStrip);
    // Drawn from (2, 3) to (5, 7), the outline arrives offset by one to (3, 4)-(6, 8) and closes
    // on its first vertex; a separate 4-point list then fills the corners.
    EXPECT_EQ(Vertices(draws[0]), (std::vector<V>{{3, 4, kGreen}, {6, 4, kGreen}, {6, 8, kGreen}, {3, 8, kGreen},
                                                  {3, 4, kGreen}}));
    EXPECT_EQ(draws[1].primitive, Primitive_PointList);
    EXPECT_EQ(draws[1].count, 4u);
}

TEST_F(PrimitiveTest, ColouredRectanglesMoveAWholeFarEdgeJustPastIt)
{
    Draw_SetAlpha(0.5f);
    Draw_RectangleColour(0, 0, 10, 10, 0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF, false);
    const auto draws = Flush();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].primitive, Primitive_TriangleFan);
    const std::vector<V> v = Vertices(draws[0]);
    ASSERT_EQ(v.size(), 5u);
    // Alpha 0.5 becomes 0x7F in the top byte. The far corner moves a whole 1.01 past the edge: 10
    // + 1.01 = 11.01. The fifth vertex closes the fan.
    EXPECT_EQ(v[0], (V{0, 0, 0x7F0000FFu}));
    EXPECT_EQ(v[2], (V{11.01f, 11.01f, 0x7FFF0000u}));
    EXPECT_EQ(v[4], v[0]);
}

TEST_F(PrimitiveTest, CirclesEllipsesAndRoundRectanglesFollowThePrecision)
{
    struct Case {
        const char* name;
        int32_t precision;
        void (*draw)();
        int primitive;
        uint32_t count;
    };
    // Round rectangles give precision + 6 fan vertices (24 gives 30, 4 gives 10). A filled ellipse
    // is a triangle list with three vertices per segment (64 x 3 = 192), and an outlined circle
    // repeats its first point (24 + 1 = 25).
    const Case cases[] = {
        {"round rectangle", 24, [] { Draw_RoundRect(0, 0, 40, 30, 10, 10, false); }, Primitive_TriangleFan, 30},
        {"round rectangle, precision 4", 4, [] { Draw_RoundRect(0, 0, 40, 30, 10, 10, false); },
         Primitive_TriangleFan, 10},
        {"outlined round rectangle", 24, [] { Draw_RoundRect(0, 0, 40, 30, 10, 10, true); }, Primitive_LineStrip, 30},
        {"filled ellipse, precision 64", 64, [] { Draw_Ellipse(0, 0, 40, 20, false); }, Primitive_TriangleList, 192},
        {"outlined circle", 24, [] { Draw_Circle(100, 100, 10, true); }, Primitive_LineStrip, 25},
    };
    for (const Case& c : cases) {
        Draw_SetCirclePrecision(c.precision);
        c.draw();
        const auto draws = Flush();
        ASSERT_EQ(draws.size(), 1u) << c.name;
        EXPECT_EQ(draws[0].primitive, c.primitive) << c.name;
        EXPECT_EQ(draws[0].count, c.count) << c.name;
    }
}

TEST_F(PrimitiveTest, AnOutlinedCircleStartsAndEndsOnTheRimRightOfItsCentre)
{
    Draw_Circle(100, 100, 10, true);
    const std::vector<V> v = Vertices(Flush().at(0));
    ASSERT_EQ(v.size(), 25u);
    // Radius 10 to the right of (100, 100), plus the one-pixel offset; v[6] is 6 of 24 segments, a
    // quarter turn.
    EXPECT_EQ(v.front(), (V{111, 101, kGreen}));
    EXPECT_NEAR(v.back().x, 111.0f, 1e-4f);
    EXPECT_NEAR(v.back().y, 101.0f, 1e-4f);
    EXPECT_NEAR(v[6].x, 101.0f, 1e-4f);  // a quarter turn: straight below (y grows downwards)
    EXPECT_NEAR(v[6].y, 111.0f, 1e-4f);
}

TEST_F(PrimitiveTest, ARoundRectangleHasItsCentreColourOnlyWhenFilled)
{
    Draw_SetCirclePrecision(4);
    Draw_RoundRectColour(0, 0, 40, 20, 10, 10, 0x0000FF, 0xFF0000, false);
    Draw_RoundRectColour(0, 0, 40, 20, 10, 10, 0x0000FF, 0xFF0000, true);
    const auto draws = Flush();
    ASSERT_EQ(draws.size(), 2u);
    const std::vector<V> filled = Vertices(draws[0]);
    const std::vector<V> outline = Vertices(draws[1]);
    // Corners 41.01 wide and 21.01 high from (1, 1); corner arcs of radius 5.
    EXPECT_NEAR(filled[0].x, 21.005f, 1e-4f);
    EXPECT_NEAR(filled[0].y, 11.005f, 1e-4f);
    EXPECT_EQ(filled[0].colour, 0xFF0000FFu);
    // The right arc starts on the right edge, at the bottom of its straight part.
    EXPECT_NEAR(filled[1].x, 41.01f, 1e-4f);
    EXPECT_NEAR(filled[1].y, 16.01f, 1e-4f);
    EXPECT_EQ(filled[1].colour, 0xFFFF0000u);
    // The fan closes on its first rim vertex.
    EXPECT_EQ(filled.back(), filled[1]);
    // With no centre in the outline, its first two vertices coincide.
    EXPECT_EQ(outline[0], outline[1]);
}

TEST_F(PrimitiveTest, AnArrowHeadIsNeverLongerThanItsLine)
{
    // The requested head size of 30 is cut to the line's length of 6, so the head's base lands on
    // the line's start at x = 1; the line and the head are separate draws of different kinds.
    Draw_Arrow(0, 0, 6, 0, 30);
    const auto draws = Flush();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].primitive, Primitive_LineList);
    EXPECT_EQ(Vertices(draws[0]), (std::vector<V>{{1, 1, kGreen}, {7, 1, kGreen}}));
    EXPECT_EQ(draws[1].primitive, Primitive_TriangleList);
    EXPECT_EQ(Vertices(draws[1]), (std::vector<V>{{1, 3, kGreen}, {7, 1, kGreen}, {1, -1, kGreen}}));
}

TEST_F(PrimitiveTest, ZeroLengthWideLinesAndArrowsDrawNothingButDegenerateShapesStillSubmit)
{
    // A zero-length line has no direction to build its quad from, so neither call submits
    // anything; the zero-size rectangle still sends its 6 vertices.
    Draw_LineWidth(5, 5, 5, 5, 3);
    Draw_Arrow(5, 5, 5, 5, 3);
    EXPECT_TRUE(Flush().empty());
    Draw_Rectangle(5, 5, 5, 5, false);
    EXPECT_EQ(Flush().at(0).count, 6u);
}

TEST_F(PrimitiveTest, AWideLineIsAQuadAroundTheLineWithColoursAtItsEnds)
{
    // Width 4 puts the edges 2 either side of y = 0; with the one-pixel offset that gives y = 3
    // and y = -1 and x from 1 to 11, and each end takes its own colour.
    Draw_LineWidthColour(0, 0, 10, 0, 4, 0x0000FF, 0xFF0000);
    const std::vector<V> v = Vertices(Flush().at(0));
    EXPECT_EQ(v, (std::vector<V>{{1, 3, 0xFF0000FFu}, {11, 3, 0xFFFF0000u}, {11, -1, 0xFFFF0000u},
                                 {1, -1, 0xFF0000FFu}}));
}

TEST_F(PrimitiveTest, HealthBarsClampTheAmountAndBlendTheirColours)
{
    constexpr uint32_t kBack = 0x404040, kMin = 0x0000FF, kMid = 0x00FFFF, kMax = 0x00FF00;
    struct Case {
        const char* name;
        float amount;
        int32_t direction;
        size_t draws;       // back, border, bar, bar border
        V barFar;           // the bar's far corner (vertex 2)
        uint32_t barColour;
    };
    // The amount is clamped to 100. At 25 the colour is halfway from min to mid, and the bar's far
    // x is 25 + 1.01 = 26.01. Direction 1 fills from the right, so that bar starts at x = 75. An
    // amount of 0 draws no bar.
    const Case cases[] = {
        {"over 100 is full, in the max colour", 150, 0, 4, {101.01f, 11.01f, 0}, 0xFF00FF00u},
        {"a quarter from the left, halfway from min to mid", 25, 0, 4, {26.01f, 11.01f, 0},
         0xFF000000u | Colour_Merge(kMin, kMid, 0.5f)},
        {"a quarter from the right", 25, 1, 4, {101.01f, 11.01f, 0}, 0xFF000000u | Colour_Merge(kMin, kMid, 0.5f)},
        {"nothing: only the back and its border", 0, 0, 2, {}, 0},
    };
    for (const Case& c : cases) {
        Draw_Healthbar(0, 0, 100, 10, c.amount, kBack, kMin, kMid, kMax, c.direction, true, true);
        const auto draws = Flush();
        ASSERT_EQ(draws.size(), c.draws) << c.name;
        EXPECT_EQ(draws[0].primitive, Primitive_TriangleFan) << c.name;
        // The border is black whatever colours are passed.
        EXPECT_EQ(Vertices(draws[1])[0].colour, 0xFF000000u) << c.name;  // black border
        if (c.draws < 4)
            continue;
        const std::vector<V> bar = Vertices(draws[2]);
        EXPECT_EQ(bar[2].x, c.barFar.x) << c.name;
        EXPECT_EQ(bar[2].y, c.barFar.y) << c.name;
        EXPECT_EQ(bar[0].colour, c.barColour) << c.name;
        if (c.direction == 1) {
            EXPECT_EQ(bar[0].x, 75.0f) << c.name;
        }
    }
}

TEST_F(PrimitiveTest, ConsecutiveShapesOfOneKindShareADrawCallAndAStateChangeSplitsThem)
{
    // Both rectangles and the filled triangle are triangle lists with the same texture and state,
    // so all three merge into one draw.
    Draw_Rectangle(0, 0, 4, 4, false);
    Draw_Triangle(0, 0, 4, 0, 0, 4, false);
    Draw_Rectangle(8, 0, 12, 4, false);
    EXPECT_EQ(Flush().size(), 1u);

    Draw_Rectangle(0, 0, 4, 4, false);
    // Changing render state sends the pending draw before the change, which is why the event list
    // shows draw, state, draw.
    RenderState_SetAlphaTest(true);
    Draw_Rectangle(8, 0, 12, 4, false);
    VertexBatchFlush();
    const std::vector<std::string> expected = {"draw 6", "rs 5=1", "draw 6"};
    EXPECT_EQ(scope.device.events, expected);
}

TEST_F(PrimitiveTest, ClearingFlushesFirstAndIgnoresTheDrawAlpha)
{
    Draw_Rectangle(0, 0, 4, 4, false);
    // The clear sends the pending rectangle first.
    Draw_Clear(0xFF0000FFu);
    const std::vector<std::string> expected = {"draw 6", "clear 7"};
    EXPECT_EQ(scope.device.events, expected);
}

TEST_F(PrimitiveTest, CustomPrimitivesSubmitTheWholeListWhenItMakesAnElement)
{
    struct Case {
        const char* name;
        int32_t kind;
        int vertices;
        uint32_t submitted;
    };
    // A list is sent only if it holds at least one whole element: three vertices for a triangle
    // list or strip, two for a line strip. Seven triangle-list vertices are sent whole, a kind
    // past the fan is dropped, and the list holds at most 1001 vertices.
    const Case cases[] = {
        {"seven triangle-list vertices", Primitive_TriangleList, 7, 7},
        {"two triangle-list vertices", Primitive_TriangleList, 2, 0},
        {"two strip vertices", Primitive_TriangleStrip, 2, 0},
        {"one line-strip vertex", Primitive_LineStrip, 1, 0},
        {"a kind beyond the fan", 7, 6, 0},
        {"the 1002nd vertex is dropped", Primitive_PointList, 1002, 1001},
    };
    for (const Case& c : cases) {
        Draw_PrimitiveBegin(c.kind, -1);
        for (int i = 0; i < c.vertices; ++i)
            Draw_Vertex(float(i), 2.0f);
        Draw_PrimitiveEnd();
        const auto draws = Flush();
        ASSERT_EQ(draws.size(), c.submitted ? 1u : 0u) << c.name;
        if (c.submitted == 0)
            continue;
        EXPECT_EQ(draws[0].count, c.submitted) << c.name;
        EXPECT_EQ(draws[0].texture, nullptr) << c.name;
        // Custom vertices keep their coordinates with no one-pixel offset, and texture -1 binds
        // none.
        EXPECT_EQ(Vertices(draws[0])[1], (V{1, 2, kGreen})) << c.name;  // no primitive offset
    }
}

TEST_F(PrimitiveTest, CustomVerticesTakeTheirColourAndAlphaAndVerticesAfterAnEndJoinTheOldList)
{
    Draw_PrimitiveBegin(Primitive_PointList, -1);
    // Alpha 0.5 gives 0x7F; alpha 7 is clamped to 0xFF.
    Draw_VertexColour(1, 1, 0x123456, 0.5f);
    Draw_VertexColour(1, 1, 0x123456, 7.0f);
    Draw_PrimitiveEnd();
    // With no new Begin, this vertex joins the ended list, and the second End sends all three
    // again.
    Draw_Vertex(3, 3);
    Draw_PrimitiveEnd();
    // Both submissions share one draw: 2 vertices, then the same 2 and the new one.
    const auto draws = Flush();
    ASSERT_EQ(draws.size(), 1u);
    const std::vector<V> v = Vertices(draws[0]);
    ASSERT_EQ(v.size(), 5u);
    EXPECT_EQ(v[0].colour, 0x7F123456u);
    EXPECT_EQ(v[1].colour, 0xFF123456u);
    EXPECT_EQ(v[4], (V{3, 3, kGreen}));
}

TEST_F(PrimitiveTest, ATextureIdThatIsNotInUseIsFatalAndKeepsTheBuilderEmpty)
{
    ScriptCalls calls;
    Primitive_RegisterBuiltins();
    calls.Call("draw_primitive_begin_texture", {Real(Primitive_TriangleList), Real(5)});
    // The report is fatal, and CustomPrimitive_Count stays 0 after both calls.
    EXPECT_TRUE(calls.OnlyReport("Illegal texture supplied.", true));
    // A texture-page handle that was never issued.
    calls.Call("draw_primitive_begin_texture", {Real(Primitive_TriangleList), Real(0x40000123)});
    EXPECT_TRUE(calls.OnlyReport("Illegal texture supplied.", true));
    EXPECT_EQ(CustomPrimitive_Count(), 0u);
}

}  // namespace
