// The GPU state built-ins over the real render-state cache: what each one
// stores, reads back and reports.
#include "runner/functions/GpuStateBuiltins.h"
#include "runner/graphics/DrawState.h"

#include "runner/graphics/RenderState.h"
#include "runner/support/DSMap.h"
#include "tests/functions/BuiltinCalls.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace gpu_state_test {
namespace {

// `true` selects the newer object model's set of GPU built-ins; RegisterLegacy below passes
// `false`.
void RegisterNew() { GpuState_RegisterBuiltins(true); }

class GpuState : public ::testing::Test {
protected:
    // Each test starts from the initial render-state cache, so values set by an earlier test do
    // not carry over.
    void SetUp() override { RenderState_Init(); }
    // Built when the fixture is made, before SetUp runs, so registration happens ahead of the
    // cache reset.
    BuiltinCalls calls{RegisterNew};

    // Calls a built-in that answers an array and returns its numbers, releasing the array value.
    std::vector<double> Array(const char* name, ArgList args = {})
    {
        RValue result = calls.Call(name, std::move(args));
        std::vector<double> numbers = RowNumbers(result);
        Value_Release(&result);
        return numbers;
    }
};

// Render states store floats as their 32-bit patterns; memcpy reinterprets them without an
// aliasing cast.
float FloatOf(uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

TEST_F(GpuState, BlendModesRoundTripAndSeparateAlphaIsNoMode)
{
    for (double mode : {0, 1, 2, 3}) {
        // Every setter here answers -1, whatever mode it stores.
        EXPECT_EQ(calls.Number("gpu_set_blendmode", {mode}), -1);
        EXPECT_EQ(calls.Number("gpu_get_blendmode"), mode);
        EXPECT_EQ(RenderState_Get(RS_SeparateAlphaEnable), 0u);
    }
    calls.Number("gpu_set_blendmode", {77});  // any other mode is the normal one
    EXPECT_EQ(Array("gpu_get_blendmode_ext"), (std::vector<double>{5, 6}));
    calls.Number("gpu_set_blendmode_ext_sepalpha", {5, 6, 1, 2});
    // Different alpha factors match no named mode, so the getter answers -1 and separate alpha is
    // switched on.
    EXPECT_EQ(calls.Number("gpu_get_blendmode"), -1);  // the alpha factors differ
    EXPECT_EQ(RenderState_Get(RS_SeparateAlphaEnable), 1u);
    EXPECT_EQ(Array("gpu_get_blendmode_ext_sepalpha"), (std::vector<double>{5, 6, 1, 2}));
    // Array forms: extra elements of the two-factor form are ignored.
    calls.Call("gpu_set_blendmode_ext", Args(NumberArray({1, 4, 9})));
    EXPECT_EQ(calls.Number("gpu_get_blendmode"), 3);
    EXPECT_EQ(calls.Number("gpu_get_blendmode_srcalpha"), 1);
    calls.Call("gpu_set_blendmode_ext", Args(NumberArray({2})));
    // A one-element array is reported without stopping the game and leaves mode 3 in place.
    EXPECT_TRUE(calls.OnlyReport("gpu_set_blendmode_ext() - invalid array (must be 2 values)", false));
    calls.Call("gpu_set_blendmode_ext_sepalpha", Args(NumberArray({1, 2, 3, 4, 5})));
    EXPECT_TRUE(calls.OnlyReport("gpu_set_blendmode_ext_sepalpha() - invalid array (must be 4 values)", false));
    EXPECT_EQ(calls.Number("gpu_get_blendmode"), 3);
}

TEST_F(GpuState, FogOffKeepsColourAndRange)
{
    calls.Number("gpu_set_fog", {1, 0x00FF00, 10, 100});
    // The colour comes back with opaque alpha added: 0x00FF00 reads as 0xFF00FF00.
    EXPECT_EQ(Array("gpu_get_fog"), (std::vector<double>{1, double(0xFF00FF00u), 10, 100}));
    calls.Number("gpu_set_fog", {0, 0x0000FF, 20, 50});
    // With fog off, the new colour and range are not stored; only the enable changes.
    EXPECT_EQ(Array("gpu_get_fog"), (std::vector<double>{0, double(0xFF00FF00u), 10, 100}));
    calls.Call("gpu_set_fog", Args(NumberArray({1, 0x0000FF, 2.5, 7})));
    EXPECT_EQ(Array("gpu_get_fog"), (std::vector<double>{1, double(0xFF0000FFu), 2.5, 7}));
    // The start is stored as a float pattern, so 2.5 survives exactly.
    EXPECT_EQ(FloatOf(RenderState_Get(RS_FogStart)), 2.5f);
    calls.Call("gpu_set_fog", Args(NumberArray({1, 0, 2})));
    EXPECT_TRUE(calls.OnlyReport("gpu_set_fog() - invalid array (must be 4 values)", false));
    calls.Number("gpu_set_fog", {1, 0});
    EXPECT_TRUE(calls.OnlyReport("gpu_set_fog() - wrong number of parameters", false));
    // Neither refused call touched the colour set by the array form.
    EXPECT_EQ(RenderState_Get(RS_FogColour), 0xFF0000FFu);
}

TEST_F(GpuState, ColourWriteEnable)
{
    calls.Number("gpu_set_colourwriteenable", {1, 0, 1, 0});
    // Red and blue on give 5: red as bit 0 and blue as bit 2.
    EXPECT_EQ(RenderState_Get(RS_ColourWriteEnable), 5u);
    EXPECT_EQ(Array("gpu_get_colourwriteenable"), (std::vector<double>{1, 0, 1, 0}));
    // The American spelling reaches the same state as the British one.
    calls.Call("gpu_set_colorwriteenable", Args(NumberArray({0, 1, 0, 1})));
    EXPECT_EQ(Array("gpu_get_colorwriteenable"), (std::vector<double>{0, 1, 0, 1}));
    calls.Number("gpu_set_colourwriteenable", {1, 1});
    EXPECT_TRUE(calls.OnlyReport("gpu_set_colourwriteenable() - should be passed four parameters", false));
}

TEST_F(GpuState, SamplerSettersOnAllOrOneStage)
{
    calls.Number("gpu_set_texfilter", {0});
    calls.Number("gpu_set_texrepeat", {0});
    calls.Number("gpu_set_tex_repeat_ext", {3, 1});
    calls.Number("gpu_set_tex_mip_bias_ext", {2, 0.25});
    calls.Number("gpu_set_tex_max_mip", {4});
    for (int stage = 0; stage < SamplerState_Stages; ++stage) {
        EXPECT_EQ(SamplerState_Get(stage, SS_MinFilter), 0u);
        EXPECT_EQ(calls.Number("gpu_get_texfilter_ext", {double(stage)}), 0);
        // Only stage 3 was set to repeat; the expectations tie repeat off to an AddressV of 1 and
        // repeat on to 0.
        EXPECT_EQ(calls.Number("gpu_get_tex_repeat_ext", {double(stage)}), stage == 3 ? 1 : 0);
        EXPECT_EQ(SamplerState_Get(stage, SS_AddressV), stage == 3 ? 0u : 1u);
        EXPECT_EQ(calls.Number("gpu_get_tex_mip_bias_ext", {double(stage)}), stage == 2 ? 0.25 : 0);
        EXPECT_EQ(calls.Number("gpu_get_tex_max_mip_ext", {double(stage)}), 4);
    }
    // Out-of-range stages: nothing changes and nothing is reported.
    calls.Number("gpu_set_texfilter", {1});
    // Stage 8 is out of range and answers 0 although the filter was just set to 1 for all stages.
    EXPECT_EQ(calls.Number("gpu_get_texfilter_ext", {8}), 0);
    EXPECT_EQ(calls.Number("gpu_get_tex_mip_enable_ext", {-1}), -1);
    calls.Number("gpu_set_tex_max_aniso_ext", {9, 4});
    calls.Number("gpu_set_tex_max_aniso", {0});  // a console line only
    calls.Number("gpu_set_tex_max_aniso_ext", {0, 17});
    EXPECT_TRUE(calls.reports.empty());
    // After asking for 17 on stage 0, the plain getter still answers 16.
    EXPECT_EQ(calls.Number("gpu_get_tex_max_aniso"), 16);
    calls.Number("gpu_set_tex_max_aniso_ext", {5, 4});
    EXPECT_EQ(calls.Number("gpu_get_tex_max_aniso_ext", {5}), 4);
    // Setting stage 5 alone does not change what the plain getter answers.
    EXPECT_EQ(calls.Number("gpu_get_tex_max_aniso"), 16);
}

TEST_F(GpuState, WrongArgumentCountsReportAndAnswerTheDefault)
{
    struct Case {
        const char* name;
        std::vector<double> args;
        const char* message;
        double result;
    } cases[] = {
        {"gpu_get_blendenable", {1}, "gpu_get_blendenable() - shouldn't take any arguments", 0},
        {"gpu_get_blendmode", {1}, "gpu_get_blendmode() - shouldn't take any arguments", -1},
        {"gpu_get_tex_max_aniso", {1}, "gpu_get_texmaxaniso() - shouldn't take any parameters", -1},
        {"gpu_get_tex_max_aniso_ext", {1, 2}, "gpu_get_texmaxaniso_ext() - should take stage index", -1},
        {"gpu_get_colourwriteenable", {1}, "gpu_get_colorwriteenable_r() - shouldn't take any arguments", 0},
        {"gpu_set_zwriteenable", {}, "takes a single true\false parameter", -1},
        {"gpu_set_tex_mip_filter_ext", {1}, "gpu_set_texmipfilter_ext() - incorrect number of parameters, should be (stage,filter)", -1},
        {"gpu_set_state", {}, "gpu_set_state() - wrong number of arguments - should take ds_map", -1},
        {"gpu_set_state", {12345}, "gpu_set_state() - ds_map index is invalid", -1},
    };
    for (const Case& c : cases) {
        // Each wrong call answers its getter's or setter's default and makes exactly one report
        // that does not stop the game.
        EXPECT_EQ(calls.Number(c.name, c.args), c.result) << c.name;
        EXPECT_TRUE(calls.OnlyReport(c.message, false)) << c.name;
    }
    // The refused zwriteenable call left the state at 1.
    EXPECT_EQ(RenderState_Get(RS_ZWriteEnable), 1u);
}

TEST_F(GpuState, StateMapRoundTripAndSingleSamplerKey)
{
    calls.Number("gpu_set_alphatestref", {40});
    calls.Number("gpu_set_fog", {1, 0x102030, 3.5, 9});
    const double id = calls.Number("gpu_get_state");
    CDS_Map* map = DsMap_Get(int32_t(id));
    ASSERT_NE(map, nullptr);
    // The map holds one entry for every render and sampler key read out of the cache.
    EXPECT_EQ(map->GetSize(), 98);
    RValue key;
    Value_InitString(&key, "fogstart");
    EXPECT_EQ(map->Find(&key)->value.val, 3.5);  // float states as reals
    Value_SetString(&key, "fogcolor");
    // Colours go in as unsigned values with their alpha, not as signed 32-bit numbers.
    EXPECT_EQ(map->Find(&key)->value.val, double(0xFF102030u));  // unsigned
    Value_Release(&key);

    RenderStateSnapshot before = g_RenderStateCache.current;
    calls.Number("gpu_set_blendmode", {1});
    calls.Number("gpu_set_tex_mip_bias", {1.5});
    calls.Number("gpu_set_state", {id});
    // Applying the saved map restores the whole cache byte for byte, undoing the two changes in
    // between.
    EXPECT_EQ(std::memcmp(&before, &g_RenderStateCache.current, sizeof before), 0);

    // A key is a render name, else a sampler name with a stage; others and
    // stages out of range are ignored.
    const int32_t single = DsMap_Create();
    DsMap_AddReal(single, "minfilter3", 0);
    DsMap_AddReal(single, "maxaniso9", 2);
    DsMap_AddReal(single, "nosuchstate", 1);
    DsMap_AddReal(single, "mipbias", 0.5);  // no digits: stage 0
    calls.Number("gpu_set_state", {double(single)});
    for (int stage = 0; stage < SamplerState_Stages; ++stage) {
        // Only stage 3 took minfilter3; the other stages keep the filter of 1 from the earlier
        // setup of this fixture's cache.
        EXPECT_EQ(SamplerState_Get(stage, SS_MinFilter), stage == 3 ? 0u : 1u);
        // maxaniso9 names stage 9, out of range, so every stage keeps 16.
        EXPECT_EQ(SamplerState_Get(stage, SS_MaxAniso), 16u);
        EXPECT_EQ(FloatOf(SamplerState_Get(stage, SS_MipBias)), stage == 0 ? 0.5f : 0.0f);
    }
    EXPECT_TRUE(calls.reports.empty());
    DsMap_Destroy(single);
    DsMap_Destroy(int32_t(id));
}

TEST_F(GpuState, PushAndPopRestoreTheCache)
{
    calls.Call("gpu_push_state");
    calls.Number("gpu_set_cullmode", {2});
    calls.Number("gpu_set_ztestenable", {1});
    EXPECT_EQ(calls.Number("gpu_get_cullmode"), 2);
    // Pop restores the cache pushed above, so cull and depth test go back to their initial 0.
    calls.Call("gpu_pop_state");
    EXPECT_EQ(calls.Number("gpu_get_cullmode"), 0);
    EXPECT_EQ(calls.Number("gpu_get_ztestenable"), 0);
}

void RegisterLegacy() { GpuState_RegisterBuiltins(false); }

TEST(GpuStateRegistration, ByObjectModel)
{
    RenderState_Init();
    Draw_ResetToBlack();
    {
        BuiltinCalls newer(RegisterNew);
        EXPECT_EQ(Draw_GetColour(), 0xFFFFFFFFu) << "the newer model starts in opaque white";
    }
    Draw_ResetToBlack();
    BuiltinCalls legacy(RegisterLegacy);
    EXPECT_EQ(Draw_GetColour(), 0xFF000000u) << "older games keep opaque black";
    // The legacy table has no gpu_get_blendmode but does have draw_flush.
    int32_t index = -1;
    EXPECT_FALSE(Function_Find("gpu_get_blendmode", &index));
    EXPECT_TRUE(Function_Find("draw_flush", &index));
    legacy.Call("draw_enable_alphablend", {0});
    EXPECT_EQ(RenderState_Get(RS_BlendEnable), 0u);
    // This test has no fixture, so it resets the cache itself for whatever runs next.
    RenderState_Init();
}

}  // namespace
}  // namespace gpu_state_test
