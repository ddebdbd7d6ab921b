// The vertex batcher: which reservations share a draw call, and that every
// draw is made with the state current when its vertices were reserved.
#include "DeviceTestSupport.h"

#include "runner/graphics/VertexFormat.h"

#include <gtest/gtest.h>

namespace {

// Two distinct pointer values; the tests only compare them with the texture each recorded draw
// carries.
GraphicsTexture* const kTextureA = reinterpret_cast<GraphicsTexture*>(0x1000);
GraphicsTexture* const kTextureB = reinterpret_cast<GraphicsTexture*>(0x2000);

TEST(VertexBatcher, SameStateQuadsShareOneDrawCall)
{
    RecordingDeviceScope scope;
    // Both reservations share primitive, texture and a stride of 24, so the second joins the
    // first: one draw of 6 + 6 = 12 vertices.
    ASSERT_NE(VertexBatchReserve(Primitive_TriangleList, kTextureA, 24, 6), nullptr);
    ASSERT_NE(VertexBatchReserve(Primitive_TriangleList, kTextureA, 24, 6), nullptr);
    VertexBatchFlush();
    ASSERT_EQ(scope.device.draws.size(), 1u);
    EXPECT_EQ(scope.device.draws[0].count, 12u);
    EXPECT_EQ(scope.device.draws[0].stride, 24u);
    EXPECT_EQ(scope.device.draws[0].texture, kTextureA);
}

TEST(VertexBatcher, ChangesThatSplitABatch)
{
    struct Step {
        int primitive;
        GraphicsTexture* texture;
        int32_t format;
    };
    struct Case {
        const char* name;
        Step second;
        size_t draws;
    };
    const Step first{Primitive_TriangleList, kTextureA, 24};
    // Each case changes one of texture, primitive or format from `first`; any one change forces a
    // second draw, and only the unchanged case stays at one.
    const Case cases[] = {
        {"same", first, 1},
        {"texture", {Primitive_TriangleList, kTextureB, 24}, 2},
        {"primitive", {Primitive_LineList, kTextureA, 24}, 2},
        {"format", {Primitive_TriangleList, kTextureA, 16}, 2},
    };
    for (const Case& c : cases) {
        // A scope per case, so draws recorded in one case don't count toward the next.
        RecordingDeviceScope scope;
        VertexBatchReserve(first.primitive, first.texture, first.format, 6);
        VertexBatchReserve(c.second.primitive, c.second.texture, c.second.format, 6);
        VertexBatchFlush();
        EXPECT_EQ(scope.device.draws.size(), c.draws) << c.name;
    }
}

TEST(VertexBatcher, StateChangeBetweenQuadsDrawsTheFirstWithTheOldState)
{
    RecordingDeviceScope scope;
    VertexBatchReserve(Primitive_TriangleList, kTextureA, 24, 6);
    // The state change must not reach the first 6 vertices, so they are drawn before the
    // render-state event and the second 6 after it.
    RenderState_SetAlphaTest(true);
    VertexBatchReserve(Primitive_TriangleList, kTextureA, 24, 6);
    VertexBatchFlush();
    const std::vector<std::string> expected = {"draw 6", "rs 5=1", "draw 6"};
    EXPECT_EQ(scope.device.events, expected);
}

TEST(VertexBatcher, StripsAndFansAreNeverExtended)
{
    // Appending to a strip or fan would join two shapes into one, so each reservation of these
    // primitives gets its own draw.
    for (int primitive : {Primitive_TriangleStrip, Primitive_TriangleFan, Primitive_LineStrip}) {
        RecordingDeviceScope scope;
        VertexBatchReserve(primitive, nullptr, 16, 4);
        VertexBatchReserve(primitive, nullptr, 16, 4);
        VertexBatchFlush();
        EXPECT_EQ(scope.device.draws.size(), 2u) << "primitive " << primitive;
    }
}

TEST(VertexBatcher, TenThousandQuadsTakeFewDrawCalls)
{
    RecordingDeviceScope scope;
    auto drawFrame = [&] {
        // Called at the start of each frame so the draw count and the vertex sum below are read
        // for that frame alone.
        scope.device.Forget();
        for (int i = 0; i < 10000; ++i)
            EXPECT_NE(VertexBatchReserve(Primitive_TriangleList, kTextureA, 24, 6), nullptr);
        VertexBatchFlush();
        VertexBatch_EndFrame();
        uint64_t vertices = 0;
        for (const RecordingDevice::Draw& d : scope.device.draws)
            vertices += d.count;
        // 10000 quads × 6 vertices = 60000; the sum checks no vertices are lost across batch
        // splits.
        EXPECT_EQ(vertices, 60000u);
        return scope.device.draws.size();
    };
    // The first frame grows the staging memory as it goes; afterwards one
    // batch holds at least 0x4000 vertices.
    EXPECT_LE(drawFrame(), 5u);
    EXPECT_EQ(drawFrame(), 3u);
    // A 0x4000-vertex batch holds only whole 6-vertex quads: 2730 × 6 = 16380.
    EXPECT_GE(g_VertexBatch.largestBatch, 16380u);
}

TEST(VertexBatcher, UnreserveGivesBackAtMostWhatWasReserved)
{
    RecordingDeviceScope scope;
    VertexBatchReserve(Primitive_TriangleList, nullptr, 16, 6);
    VertexBatch_Unreserve(2);
    EXPECT_EQ(g_VertexBatch.count, 4u);
    // Asking back more than is held empties the batch instead of going below zero, so the flush
    // then draws nothing.
    VertexBatch_Unreserve(100);
    EXPECT_EQ(g_VertexBatch.count, 0u);
    VertexBatchFlush();
    EXPECT_TRUE(scope.device.draws.empty());
}

TEST(VertexBatcher, StrideComesFromTheFormat)
{
    RecordingDeviceScope scope;
    ASSERT_TRUE(VertexFormat_Begin());
    VertexFormat_Add(VertexType_Float3, VertexUsage_Position);
    VertexFormat_Add(VertexType_Colour, VertexUsage_Colour);
    const int32_t id = VertexFormat_End();
    // 12 bytes for three floats plus 4 for the colour gives 16; a number without the id bit (36)
    // is taken as the stride itself, and an unknown id or 0 falls back to 1.
    EXPECT_EQ(VertexBatch_StrideOf(id), 16u);
    EXPECT_EQ(VertexBatch_StrideOf(36), 36u);
    EXPECT_EQ(VertexBatch_StrideOf(VertexFormat_IdBit | 0x7FFF), 1u);  // unknown id: logged
    EXPECT_EQ(VertexBatch_StrideOf(0), 1u);
    VertexFormat_Delete(id);
}

TEST(VertexBatcher, EndFrameCountsTheFrameAndEmptiesTheBatch)
{
    RecordingDeviceScope scope;
    const uint64_t frame = g_VertexBatch.frameNumber;
    VertexBatchReserve(Primitive_TriangleList, nullptr, 16, 3);
    VertexBatchFlush();
    VertexBatch_EndFrame();
    EXPECT_EQ(g_VertexBatch.frameNumber, frame + 1);
    // A primitive of -1 matches no reservation, so the first one of the next frame starts a new
    // batch.
    EXPECT_EQ(g_VertexBatch.primitive, -1);
    // The 3 vertices of this frame are kept as the largest frame, while the running frame total
    // goes back to 0.
    EXPECT_EQ(g_VertexBatch.largestFrame, 3u);
    EXPECT_EQ(g_VertexBatch.frameVertices, 0u);
}

TEST(VertexBatcher, WithoutADeviceNothingIsDrawn)
{
    // No RecordingDeviceScope here, so there is no device: reserving still returns memory, and the
    // flush only empties the batch.
    VertexBatch_Release();
    RenderState_Init();
    ASSERT_NE(VertexBatchReserve(Primitive_TriangleList, nullptr, 16, 3), nullptr);
    VertexBatchFlush();
    EXPECT_EQ(g_VertexBatch.count, 0u);
    VertexBatch_Release();
}

TEST(VertexBatcher, ClearDrawsTheBatchFirstAndIsCounted)
{
    const uint64_t before = Graphics_GetClearCount();
    {
        RecordingDeviceScope scope;
        ASSERT_NE(VertexBatchReserve(Primitive_TriangleList, kTextureA, 24, 6), nullptr);
        // The pending 6 vertices are drawn before the clear; a clear with no flags records no
        // event and is not counted.
        Graphics_Clear(0xFF000000u, 1.0f, 0, Clear_Colour | Clear_Depth);
        Graphics_Clear(0xFF000000u, 1.0f, 0, 0);  // nothing to clear
        const std::vector<std::string> expected = {"draw 6", "clear 3"};
        EXPECT_EQ(scope.device.events, expected);
        EXPECT_EQ(Graphics_GetClearCount(), before + 1);
    }
    // Once the scope has ended there is no device, so this clear leaves the count as it was.
    Graphics_Clear(0xFF000000u, 1.0f, 0, Clear_Colour);  // no device
    EXPECT_EQ(Graphics_GetClearCount(), before + 1);
}

}  // namespace
