// The render-state cache: what reaches the device state manager, when, and
// what the GPU state stack keeps.
#include "DeviceTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Reinterprets the 32 bits a float state is stored in as that float. The memcpy copies the bytes,
// where a pointer cast would break the aliasing rules.
float FloatOf(uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

TEST(RenderStateCache, InitSendsEveryStateOnceThenNothing)
{
    RecordingDevice device;
    Graphics_SetDevice(&device);
    // After Init every slot counts as dirty. The first Apply therefore sends each render state
    // once and each sampler state of every stage once.
    RenderState_Init();
    EXPECT_TRUE(RenderState_AnyDirty());
    RenderState_Apply();
    EXPECT_EQ(device.renderStateCalls, RenderState_Count);
    EXPECT_EQ(device.samplerStateCalls, SamplerState_Count);
    // Forget clears the recorded calls, so the check below sees only what the second Apply sends:
    // nothing, since the first Apply left nothing dirty.
    device.Forget();
    RenderState_Apply();
    EXPECT_EQ(device.events.size(), 0u);
    // The device is a local of this test. Detaching it means nothing reaches the object after it
    // is destroyed at the closing brace.
    Graphics_SetDevice(nullptr);
}

TEST(RenderStateCache, RedundantAndRevertedValuesAreNotResent)
{
    RecordingDeviceScope scope;
    RenderState_Set(RS_SrcBlend, 5);  // already the value sent
    EXPECT_FALSE(RenderState_AnyDirty());
    RenderState_Set(RS_AlphaRef, 40);
    RenderState_Set(RS_AlphaRef, 0);  // back to the value sent
    SamplerState_Set(3, SS_AddressU, 1);
    SamplerState_Set(3, SS_AddressU, 0);
    // Dirtiness is judged against the value last sent, not the value last set. A change and its
    // revert within one frame therefore leave nothing to send.
    EXPECT_FALSE(RenderState_AnyDirty());
    RenderState_Apply();
    EXPECT_TRUE(scope.device.events.empty());

    RenderState_Set(RS_AlphaRef, 40);
    RenderState_Apply();
    // Once 40 is sent it becomes the reference, so the second Apply finds nothing dirty and
    // exactly one event is recorded. Render events read "rs <id>=<value>".
    RenderState_Apply();
    ASSERT_EQ(scope.device.events.size(), 1u);
    EXPECT_EQ(scope.device.events[0], "rs 10=40");
}

TEST(RenderStateCache, SamplerOfLastStageReachesDeviceAtNextFlush)
{
    RecordingDeviceScope scope;
    // Setting a sampler state only changes the cache. The device sees it when VertexBatchFlush
    // runs, as "ss <stage>.<state>=<value>". GetSent then reports the value the device was given.
    SamplerState_Set(7, SS_MaxAniso, 4);
    EXPECT_TRUE(scope.device.events.empty());
    VertexBatchFlush();
    ASSERT_EQ(scope.device.events.size(), 1u);
    EXPECT_EQ(scope.device.events[0], "ss 7.8=4");
    EXPECT_EQ(SamplerState_GetSent(7, SS_MaxAniso), 4u);
}

TEST(RenderStateCache, OutOfRangeIdsReadZeroAndAreIgnored)
{
    RecordingDeviceScope scope;
    // Id 36 is past the last render state (35 is sent in the stack test below), and -1 is
    // negative. Stage 8 and sampler state 10 are likewise out of range. All four writes are
    // dropped without marking anything dirty, and reads of such ids answer 0.
    RenderState_Set(36, 1);
    RenderState_Set(-1, 1);
    SamplerState_Set(8, 0, 1);
    SamplerState_Set(0, 10, 1);
    EXPECT_FALSE(RenderState_AnyDirty());
    EXPECT_EQ(RenderState_Get(36), 0u);
    EXPECT_EQ(SamplerState_Get(8, 0), 0u);
    EXPECT_EQ(SamplerState_Get(0, 10), 0u);
}

TEST(RenderStateCache, ForceApplySendsRenderStatesAndStageZeroSamplers)
{
    RecordingDeviceScope scope;
    // ForceApply sends every render state but only the samplers of stage 0, so the sampler count
    // equals one stage's worth, SamplerState_PerStage.
    RenderState_ForceApply();
    EXPECT_EQ(scope.device.renderStateCalls, RenderState_Count);
    EXPECT_EQ(scope.device.samplerStateCalls, SamplerState_PerStage);
}

TEST(RenderStateCache, BlendModesSetColourAndAlphaFactors)
{
    struct Case {
        int mode;
        uint32_t source, destination;
    };
    // Each mode writes one pair of factors to both the colour and the alpha blend states. The
    // unknown mode 99 gets the same pair as mode 0.
    const Case cases[] = {{0, 5, 6}, {1, 5, 2}, {2, 5, 4}, {3, 1, 4}, {99, 5, 6}};
    RecordingDeviceScope scope;
    for (const Case& c : cases) {
        RenderState_SetBlendMode(c.mode);
        EXPECT_EQ(RenderState_Get(RS_SrcBlend), c.source) << "mode " << c.mode;
        EXPECT_EQ(RenderState_Get(RS_DestBlend), c.destination) << "mode " << c.mode;
        EXPECT_EQ(RenderState_Get(RS_SrcBlendAlpha), c.source) << "mode " << c.mode;
        EXPECT_EQ(RenderState_Get(RS_DestBlendAlpha), c.destination) << "mode " << c.mode;
    }
}

TEST(RenderStateCache, ConvenienceSettersWriteTheirStates)
{
    RecordingDeviceScope scope;
    RenderState_SetColourWrite(true, false, true, false);
    // The four flags become a bit mask: the first and third set bits 0 and 2, giving 1 + 4 = 5.
    EXPECT_EQ(RenderState_Get(RS_ColourWriteEnable), 5u);
    RenderState_SetCulling(true);
    EXPECT_EQ(RenderState_Get(RS_CullMode), 2u);
    RenderState_SetShading(false);
    EXPECT_EQ(RenderState_Get(RS_ShadeMode), 1u);
    RenderState_SetRepeatExt(2, true);
    EXPECT_EQ(SamplerState_Get(2, SS_AddressU), 0u);
    // The stageless setter reaches stage 2 as well, turning its V addressing to 1.
    RenderState_SetRepeat(false);
    EXPECT_EQ(SamplerState_Get(2, SS_AddressV), 1u);
    RenderState_SetInterpolationExt(8, false);  // no such stage
    // Stage 7 still holds filter 1, so the call for stage 8 changed no stage.
    EXPECT_EQ(SamplerState_Get(7, SS_MagFilter), 1u);
    // The stageless setter reaches stage 7 too. It sets the filter to 0, which GetInterpolation
    // reports as false.
    RenderState_SetInterpolation(false);
    EXPECT_EQ(SamplerState_Get(7, SS_MinFilter), 0u);
    EXPECT_FALSE(RenderState_GetInterpolation());
    RenderState_SetAlphaTest(true);
    EXPECT_TRUE(RenderState_GetAlphaTest());
}

TEST(RenderStateCache, AlphaTestNeedsADevice)
{
    // No device is attached here. Without one, the alpha-test setter does not change what
    // GetAlphaTest reports.
    RenderState_Init();
    RenderState_SetAlphaTest(true);
    EXPECT_FALSE(RenderState_GetAlphaTest());
}

TEST(RenderStateCache, FogKeepsLowSixteenBitsOfItsRange)
{
    RecordingDeviceScope scope;
    // The colour gains 0xFF as its top byte. The start of 70000 keeps its low 16 bits: 70000 −
    // 65536 = 4464, stored as float bits. The end of -2 keeps its sign.
    RenderState_SetFog(true, 0x123456, 70000, -2);
    EXPECT_EQ(RenderState_Get(RS_FogEnable), 1u);
    EXPECT_EQ(RenderState_Get(RS_FogTableMode), 3u);
    EXPECT_EQ(RenderState_Get(RS_FogColour), 0xFF123456u);
    EXPECT_EQ(FloatOf(RenderState_Get(RS_FogStart)), 4464.0f);
    EXPECT_EQ(FloatOf(RenderState_Get(RS_FogEnd)), -2.0f);
    RenderState_SetFog(false, 0, 0, 0);
    EXPECT_EQ(RenderState_Get(RS_FogEnable), 0u);
}

TEST(RenderStateKeys, NamesFindTheirStateAndStage)
{
    struct Case {
        const char* name;
        int id;  // -1: not found
        bool sampler;
        int stage;
    };
    const Case cases[] = {
        {"srcblend", RS_SrcBlend, false, 0},     {"ZTestEnable", RS_ZEnable, false, 0},
        {"fogend", RS_FogEnd, false, 0},         {"magfilter0", SS_MagFilter, true, 0},
        {"maxaniso7", SS_MaxAniso, true, 7},     {"mipmip3", SS_MinMip, true, 3},
        {"magfilter8", -1, false, 0},            {"magfilter", -1, false, 0},
        {"magfilter12", -1, false, 0},           {"srcblend0", -1, false, 0},
        {"shademode", -1, false, 0},             {"", -1, false, 0},
    };
    for (const Case& c : cases) {
        // Starting at -1 proves FindKey writes the stage, including 0 for render-state keys.
        int stage = -1;
        const RenderStateKey* key = RenderState_FindKey(c.name, &stage);
        if (c.id < 0) {
            EXPECT_EQ(key, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(key, nullptr) << c.name;
        EXPECT_EQ(key->id, c.id) << c.name;
        EXPECT_EQ(key->sampler, c.sampler) << c.name;
        EXPECT_EQ(stage, c.stage) << c.name;
    }
    int count = 0;
    RenderState_Keys(&count);
    // The key table's length comes back through the out parameter: 28 names.
    EXPECT_EQ(count, 28);
}

TEST(GpuStateStack, PopRestoresPushedValuesAndMarksThemDirty)
{
    RecordingDeviceScope scope;
    RenderState_SetBlendMode(1);
    SamplerState_Set(5, SS_MipBias, 7);
    // Push saves render and sampler states together. The changes after it are applied, so the
    // device holds mode 3's factors and bias 9.
    RenderState_Push();
    RenderState_SetBlendMode(3);
    SamplerState_Set(5, SS_MipBias, 9);
    RenderState_Apply();
    scope.device.Forget();

    // Pop puts the saved values back into the cache, and they become dirty against what was sent.
    // Apply then sends only the five that differ, render states first.
    RenderState_Pop();
    EXPECT_EQ(RenderState_Get(RS_SrcBlend), 5u);
    EXPECT_EQ(RenderState_Get(RS_DestBlend), 2u);
    EXPECT_EQ(SamplerState_Get(5, SS_MipBias), 7u);
    RenderState_Apply();
    const std::vector<std::string> expected = {"rs 6=5", "rs 7=2", "rs 34=5", "rs 35=2", "ss 5.7=7"};
    EXPECT_EQ(scope.device.events, expected);
}

TEST(GpuStateStack, PopWithoutPushRestoresEntryZero)
{
    RecordingDeviceScope scope;
    RenderState_Set(RS_AlphaRef, 12);
    RenderState_Push();
    RenderState_Pop();
    RenderState_Set(RS_AlphaRef, 99);
    RenderState_Pop();  // below the bottom: logs, stays at depth 0
    // After the balanced pair the depth is 0. Popping below the bottom still restores entry zero,
    // the 12 saved by the first Push.
    EXPECT_EQ(g_RenderStateCache.depth, 0);
    EXPECT_EQ(RenderState_Get(RS_AlphaRef), 12u);
}

TEST(GpuStateStack, OverflowKeepsTheThirtyTwoSavedEntries)
{
    RecordingDeviceScope scope;
    // Each push saves the AlphaRef set just before it, so entry i holds i.
    for (uint32_t i = 0; i < RenderState_StackSize; ++i) {
        RenderState_Set(RS_AlphaRef, i);
        RenderState_Push();
    }
    RenderState_Set(RS_AlphaRef, 1000);
    RenderState_Push();  // the 33rd: refused
    EXPECT_EQ(g_RenderStateCache.depth, RenderState_StackSize);
    // Popping the 32 saved entries returns 31 down to 0; the refused 1000 never comes back.
    for (int i = RenderState_StackSize - 1; i >= 0; --i) {
        RenderState_Pop();
        EXPECT_EQ(RenderState_Get(RS_AlphaRef), static_cast<uint32_t>(i));
    }
}

}  // namespace
