// The 3-D primitive builder and the graphics recorder without a device:
// long primitives handed over in parts join into the same triangles, lines
// and points as one whole primitive; the shapes' step limits; recolouring
// touches only vertices that follow the draw colour; a model keeps one
// recording per texture.
#include <gtest/gtest.h>


#include "runner/data/TexturePage.h"
#include "runner/graphics/TexturePageHandles.h"
#include "runner/graphics/D3DPrimitive.h"
#include "runner/graphics/D3DShapes.h"
#include "runner/graphics/Device.h"
#include "runner/graphics/DrawState.h"
#include "runner/graphics/GraphicsRecorder.h"
#include "runner/graphics/Model3D.h"
#include "runner/graphics/RenderState.h"
#include "runner/graphics/TextureTable.h"

namespace {

// The colour field carries the index i and the position is (i, -i, 0), so every recorded vertex
// can be traced back to its place in the input.
D3DVertex NumberedVertex(uint32_t i)
{
    const float f = static_cast<float>(i);
    return D3DVertex{f, -f, 0, 0, 0, 0, i, 0, 0};
}

// The vertices' numbers, list by list.
std::vector<uint32_t> RecordedNumbers(const std::vector<D3DVertex>& list)
{
    // Each vertex's colour field is taken, and NumberedVertex stores the vertex index there.
    std::vector<uint32_t> numbers;
    for (const D3DVertex& v : list)
        numbers.push_back(v.colour);
    return numbers;
}

// Records what the builder hands over while it is given `count` numbered
// vertices of `kind`.
void BuildRecorded(GraphicsRecorder& recording, int32_t kind, uint32_t count)
{
    // The builder hands its vertices to whichever recorder is active. Clearing it afterwards keeps
    // later draws out of this recording.
    GraphicsRecorder_SetActive(&recording);
    D3DPrimitive_Begin(kind, -1);
    for (uint32_t i = 0; i < count; ++i) {
        const D3DVertex v = NumberedVertex(i);
        D3DPrimitive_Vertex(v.x, v.y, v.z, 0, 0, 0, v.colour, 0, 0);
    }
    D3DPrimitive_End();
    GraphicsRecorder_SetActive(nullptr);
}

// Triangles are stored as a flat list, three vertices each.
size_t RecordedTriangles(const GraphicsRecorder& r) { return r.triangles.vertices.size() / 3; }

class D3DRecorderTest : public ::testing::Test {
protected:
    // The active recorder, the models and the draw colour are shared state, so each test resets
    // them and cannot affect the next.
    void TearDown() override
    {
        GraphicsRecorder_SetActive(nullptr);
        Model_FreeAll();
        Draw_ResetToBlack();
    }
};

TEST_F(D3DRecorderTest, StripsAndFansBecomeListsWithTheWindingOfTheirFirstTriangle)
{
    std::vector<D3DVertex> five;
    for (uint32_t i = 0; i < 5; ++i)
        five.push_back(NumberedVertex(i));
    struct Case {
        int32_t kind;
        uint32_t count;
        std::vector<uint32_t> triangles, lines;
    };
    // A strip's second triangle (1, 2, 3) is stored as 3, 2, 1 so that every triangle winds like
    // the first, and a fan keeps vertex 0 in each triangle. A strip or fan of two vertices records
    // nothing, and so does a line strip of one.
    const Case cases[] = {
        {Primitive_TriangleStrip, 5, {0, 1, 2, 3, 2, 1, 2, 3, 4}, {}},
        {Primitive_TriangleFan, 5, {0, 1, 2, 0, 2, 3, 0, 3, 4}, {}},
        {Primitive_LineStrip, 4, {}, {0, 1, 1, 2, 2, 3}},
        {Primitive_TriangleStrip, 2, {}, {}},
        {Primitive_TriangleFan, 2, {}, {}},
        {Primitive_LineStrip, 1, {}, {}},
    };
    for (const Case& c : cases) {
        GraphicsRecorder recording;
        GraphicsRecorder_Record(recording, c.kind, c.count, five.data());
        EXPECT_EQ(RecordedNumbers(recording.triangles.vertices), c.triangles) << c.kind << " of " << c.count;
        EXPECT_EQ(RecordedNumbers(recording.lines.vertices), c.lines) << c.kind << " of " << c.count;
    }
}

// Strips and fans depend on vertices from before any point where the builder hands over a part.
// Comparing against the whole primitive recorded at once catches a lost or repeated triangle at
// any such boundary.
TEST_F(D3DRecorderTest, APrimitiveLongerThanTheBuilderJoinsWithoutAGap)
{
    struct Case {
        int32_t kind;
        uint32_t count;
    };
    for (const Case& c : {Case{Primitive_TriangleList, 1500}, Case{Primitive_TriangleStrip, 1500},
                          Case{Primitive_TriangleStrip, 2999}, Case{Primitive_TriangleFan, 1001},
                          Case{Primitive_LineStrip, 1500}, Case{Primitive_LineList, 2002},
                          Case{Primitive_PointList, 1001}}) {
        std::vector<D3DVertex> whole;
        for (uint32_t i = 0; i < c.count; ++i)
            whole.push_back(NumberedVertex(i));
        GraphicsRecorder expected, built;
        GraphicsRecorder_Record(expected, c.kind, c.count, whole.data());
        BuildRecorded(built, c.kind, c.count);
        EXPECT_EQ(RecordedNumbers(built.triangles.vertices), RecordedNumbers(expected.triangles.vertices)) << c.kind << " " << c.count;
        EXPECT_EQ(RecordedNumbers(built.lines.vertices), RecordedNumbers(expected.lines.vertices)) << c.kind << " " << c.count;
        EXPECT_EQ(RecordedNumbers(built.points.vertices), RecordedNumbers(expected.points.vertices)) << c.kind << " " << c.count;
    }
}

TEST_F(D3DRecorderTest, ShapesLimitTheirStepsAndAZeroWallLeavesRepeatAsItWas)
{
    const D3DShapeBox box{0, 0, 0, 10, 10, 10};
    // Each draw goes into a fresh recorder, and the result is the number of triangles it holds.
    auto record = [](auto draw) {
        GraphicsRecorder recording;
        GraphicsRecorder_SetActive(&recording);
        draw();
        GraphicsRecorder_SetActive(nullptr);
        return RecordedTriangles(recording);
    };
    // Closed: top fan, side strip and bottom fan of `steps` triangles each
    // (the side two per step).
    EXPECT_EQ(record([&] { D3DShape_Cylinder(box, -1, 1, 1, true, 2); }), 4u * 3u);
    // Steps are raised to at least 3 (so 2 steps give 4 × 3) and lowered to at most 128 (so 500
    // steps give 4 × 128).
    EXPECT_EQ(record([&] { D3DShape_Cylinder(box, -1, 1, 1, true, 500); }), 4u * 128u);
    // An open cone has only its side, two triangles per step: 7 steps give 14.
    EXPECT_EQ(record([&] { D3DShape_Cone(box, -1, 1, 1, false, 7); }), 2u * 7u);
    // (steps + 1) / 2 bands of two triangles per step.
    EXPECT_EQ(record([&] { D3DShape_Ellipsoid(box, -1, 1, 1, 3); }), 2u * 2u * 3u);
    // With 24 steps there are 12 bands: 12 × 2 × 24 = 576 triangles.
    EXPECT_EQ(record([&] { D3DShape_Ellipsoid(box, -1, 1, 1, 24); }), 12u * 2u * 24u);
    // A block is six faces of two triangles each.
    EXPECT_EQ(record([&] { D3DShape_Block(box, -1, 1, 1); }), 12u);
    // The repeat setting is tried both ways to show that degenerate shapes return without changing
    // it.
    for (bool repeat : {false, true}) {
        RenderState_SetRepeat(repeat);
        // A wall whose x ends and y ends both match has no area, and a floor whose x ends match
        // has none either, so neither records a triangle.
        EXPECT_EQ(record([&] { D3DShape_Wall(D3DShapeBox{5, 5, 0, 5, 5, 10}, -1, 1, 1); }), 0u);
        EXPECT_EQ(record([&] { D3DShape_Floor(D3DShapeBox{5, 0, 3, 5, 9, 3}, -1, 1, 1); }), 0u);
        EXPECT_EQ(record([&] { D3DShape_Wall(D3DShapeBox{0, 0, 0, 5, 5, 10}, -1, 1, 1); }), 2u);
        EXPECT_EQ(RenderState_GetRepeat(), repeat);
    }
}

TEST_F(D3DRecorderTest, RecolouringChangesOnlyVerticesThatFollowTheDrawColour)
{
    Draw_SetColour(0x000000);
    // A vertex that follows the draw colour stores it with full alpha and the lowest bit clear.
    EXPECT_EQ(D3DPrimitive_DrawColour(), 0xFF000000u);
    // Own colours set the lowest bit, so an own black (0xFF000001) never equals the following
    // black (0xFF000000). An alpha of 0.5 gives 0x7F, from 127.5 truncated.
    EXPECT_EQ(D3DPrimitive_OwnColour(0x000000, 1.0f), 0xFF000001u);
    EXPECT_EQ(D3DPrimitive_OwnColour(0x123456, 0.5f), 0x7F123457u);

    GraphicsRecorder recording;
    // The key is what vertices that follow the draw colour hold at the time of recording.
    recording.colourKey = D3DPrimitive_DrawColour();
    const D3DVertex follows{0, 0, 0, 0, 0, 0, D3DPrimitive_DrawColour(), 0, 0};
    const D3DVertex own{0, 0, 0, 0, 0, 0, D3DPrimitive_OwnColour(0x000000, 1.0f), 0, 0};
    const D3DVertex list[3] = {follows, own, follows};
    GraphicsRecorder_Record(recording, Primitive_TriangleList, 3, list);
    GraphicsRecorder_Record(recording, Primitive_PointList, 1, &follows);
    // Every vertex equal to the key, in every list, takes the new colour with its lowest bit
    // cleared (0xFF00FF01 becomes 0xFF00FF00). The key moves to that value, while own-coloured
    // vertices stay as they were.
    GraphicsRecorder_Recolour(recording, 0xFF00FF01u);
    EXPECT_EQ(recording.colourKey, 0xFF00FF00u);
    EXPECT_EQ(RecordedNumbers(recording.triangles.vertices), (std::vector<uint32_t>{0xFF00FF00u, 0xFF000001u, 0xFF00FF00u}));
    EXPECT_EQ(RecordedNumbers(recording.points.vertices), (std::vector<uint32_t>{0xFF00FF00u}));
}

TEST_F(D3DRecorderTest, TextureCoordinatesAreMappedOntoAPageEntrysPartOfItsPage)
{
    const std::vector<uint8_t> pixels(256 * 256 * 4, 255);
    const int32_t page = Texture_CreateFromData(256, 256, pixels.data(), uint32_t(pixels.size()));
    ASSERT_GE(page, 0);
    // The page is 256 pixels square, and the entry covers 16 × 16 pixels at (32, 64). So u = 1
    // maps to (32 + 16) / 256 = 0.1875, and v = 1 maps to (64 + 16) / 256 = 0.3125.
    TexturePageEntry entry{32, 64, 16, 16, 0, 0, 16, 16, 16, 16, int16_t(page)};
    const int32_t handle = TexturePage_GetHandle(&entry);
    struct Case {
        int32_t texture;
        float u, v;
    };
    // A bare page number, -1, and a handle that names no entry each leave the coordinates as
    // given.
    for (const Case& c : {Case{handle, 0.1875f, 0.3125f}, Case{page, 1.0f, 1.0f}, Case{-1, 1.0f, 1.0f},
                          Case{handle + 999, 1.0f, 1.0f}}) {
        GraphicsRecorder recording;
        GraphicsRecorder_SetActive(&recording);
        D3DPrimitive_Begin(Primitive_PointList, c.texture);
        D3DPrimitive_Vertex(0, 0, 0, 0, 0, 0, 0, 1.0f, 1.0f);
        D3DPrimitive_End();
        GraphicsRecorder_SetActive(nullptr);
        ASSERT_EQ(recording.points.vertices.size(), 1u);
        EXPECT_EQ(recording.points.vertices[0].u, c.u) << c.texture;
        EXPECT_EQ(recording.points.vertices[0].v, c.v) << c.texture;
    }
    // The handle and the page are released so that later tests start without them.
    TexturePage_ReleaseHandle(&entry);
    Texture_Free(page);
}

TEST_F(D3DRecorderTest, AModelKeepsOneRecordingPerTextureItIsDrawnWith)
{
    const int32_t id = Model_Create();
    ModelCommand block;
    block.type = 10;
    for (int slot = 3; slot < 8; ++slot)
        block.values[slot].f = 1;
    Model_AddCommand(id, block);
    // A second draw at another position and in another colour, but with the same texture, reuses
    // this recording.
    Model_Draw(id, 0, 0, 0, -1);
    Draw_SetColour(0x00FF00);
    Model_Draw(id, 5, 0, 0, -1);
    EXPECT_EQ(Model_RecordingCount(id), 1);
    // A different texture value adds a second recording.
    Model_Draw(id, 0, 0, 0, 0x40000000);
    EXPECT_EQ(Model_RecordingCount(id), 2);
    // Clearing drops every recording the model holds.
    Model_Clear(id);
    EXPECT_EQ(Model_RecordingCount(id), 0);
    // Ids that name no model are ignored.
    Model_Destroy(id);
    // Drawing a destroyed id, or adding a command to an id that was never created, has no effect.
    Model_Draw(id, 0, 0, 0, -1);
    Model_AddCommand(id + 7, block);
    EXPECT_FALSE(Model_Exists(id));
    EXPECT_EQ(Model_Create(), id) << "the first empty slot is reused";
}

}  // namespace
