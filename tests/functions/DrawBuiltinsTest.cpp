// The draw-state built-ins as scripts call them, and the refusals of the
// sprite, background, surface, shape and path drawing built-ins: each
// missing or unsuitable asset is one non-fatal report and nothing else.

#include "BuiltinCalls.h"

#include "runner/data/Sprite.h"
#include "runner/data/SpriteTable.h"
#include "runner/functions/DrawBuiltins.h"
#include "runner/functions/SpriteDrawBuiltins.h"
#include "runner/graphics/DrawState.h"
#include "runner/graphics/RenderState.h"
#include "runner/core/MainState.h"

namespace {

class DrawStateBuiltins : public ::testing::Test {
protected:
    // The draw state lives in globals shared by every test, so each test puts it back to its start
    // values here and the order of tests does not matter.
    void TearDown() override
    {
        Draw_ResetToBlack();
        Draw_ResetCirclePrecision();
        Draw_CornerIds = false;
        Run_DrawEnabled = true;
        RenderState_Init();
    }
    // BuiltinCalls registers the draw-state built-ins through DrawState_RegisterBuiltins, calls
    // them by name and collects any reports they make.
    BuiltinCalls calls{DrawState_RegisterBuiltins};
};

TEST_F(DrawStateBuiltins, ColourAndAlphaReadBackAsScriptsSetThem)
{
    calls.Call("draw_set_colour", {double(0x123456)});
    calls.Call("draw_set_alpha", {0.5});
    EXPECT_EQ(calls.Number("draw_get_colour"), double(0x123456));
    // The alpha is kept as a byte: 0.5 becomes 127, so the getter answers 127/255 at float
    // precision rather than 0.5.
    EXPECT_EQ(calls.Number("draw_get_alpha"), double(127.0f / 255.0f));
    calls.Call("draw_set_color", {-1.0});  // all bits: the alpha byte stays the draw alpha's
    EXPECT_EQ(calls.Number("draw_get_color"), double(0xFFFFFF));
    // Draw_GetColour packs the alpha byte above the 24 colour bits, so alpha 127 with colour
    // 0xFFFFFF gives 0x7FFFFFFF.
    EXPECT_EQ(Draw_GetColour(), 0x7FFFFFFFu);
}

TEST_F(DrawStateBuiltins, SettersClampAndGettersAnswerWhatWasKept)
{
    // The setters clamp instead of refusing. Circle precision 30 is kept as 28 and -5 as 4, and
    // the swf level 3 is kept as 1 and -1 as 0. In-range values come back as given.
    const struct {
        const char* set;
        double value;
        const char* get;
        double expected;
    } cases[] = {
        {"draw_set_circle_precision", 30, "draw_get_circle_precision", 28},
        {"draw_set_circle_precision", -5, "draw_get_circle_precision", 4},
        {"draw_set_swf_aa_level", 3, "draw_get_swf_aa_level", 1},
        {"draw_set_swf_aa_level", -1, "draw_get_swf_aa_level", 0},
        {"draw_set_alpha_test_ref_value", 200, "draw_get_alpha_test_ref_value", 200},
        {"draw_enable_skeleton_blendmodes", 1, "draw_get_enable_skeleton_blendmodes", 1},
    };
    for (const auto& c : cases) {
        calls.Call(c.set, {c.value});
        EXPECT_EQ(calls.Number(c.get), c.expected) << c.set << " " << c.value;
    }
    // Clamping is silent, so none of the setters made a report.
    EXPECT_TRUE(calls.reports.empty());
}

TEST_F(DrawStateBuiltins, SwitchesReachTheirReaders)
{
    // Called with an argument, the switch answers -1.
    EXPECT_EQ(calls.Number("draw_enable_skeleton_blendmodes", {0}), -1.0);
    calls.Call("draw_enable_drawevent", {0});
    EXPECT_FALSE(Run_DrawEnabled);
    calls.Call("shader_enable_corner_id", {1});
    EXPECT_TRUE(Draw_CornerIds);
    // Each argument sets one bit, red first: red 1, green 0, blue 1, alpha 0 give 0b0101, which is
    // 0x5.
    calls.Call("draw_set_colour_write_enable", {1, 0, 1, 0});
    EXPECT_EQ(RenderState_Get(RS_ColourWriteEnable), 0x5u);
}

// Sprite_Init gives each test an empty sprite table, and Sprite_FreeAll drops whatever the test
// added.
class SpriteDrawRefusals : public ::testing::Test {
protected:
    void SetUp() override { Sprite_Init(); }
    void TearDown() override { Sprite_FreeAll(); }
    BuiltinCalls calls{SpriteDraw_RegisterBuiltins};
};

TEST_F(SpriteDrawRefusals, MissingAssetsAreReportedOnceEach)
{
    // With the tables empty, index 3 and the -1 passed to draw_sprite_tiled name no asset, and
    // surface 9 does not exist. Each call must leave exactly one report with the given text,
    // checked by OnlyReport with false.
    const struct {
        const char* name;
        std::vector<double> args;
        const char* message;
    } cases[] = {
        {"draw_sprite", {3, 0, 0, 0}, "Trying to draw non-existing sprite."},
        {"draw_sprite_ext", {3, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1}, "Trying to draw non-existing sprite."},
        {"draw_sprite_pos", {3, 0, 0, 0, 1, 0, 1, 1, 0, 1, 1}, "Trying to draw non-existing sprite."},
        {"draw_sprite_tiled", {-1, 0, 0, 0}, "Trying to draw non-existing sprite."},
        {"draw_background", {3, 0, 0}, "Trying to draw non-existing background."},
        {"draw_background_tiled_ext", {3, 0, 0, 1, 1, 0xFFFFFF, 1}, "Trying to draw non-existing background."},
        {"draw_surface_ext", {9, 0, 0, 1, 1, 0, 0xFFFFFF, 1}, "Trying to use non-existing surface."},
        {"draw_surface_part_ext", {9, 0, 0, 1, 1, 0, 0, 1, 1, 0xFFFFFF, 1}, "Trying to use non-existing surface."},
        {"draw_shape", {3, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 1}, "Trying to draw non-existing sprite."},
        {"draw_shape_string", {3, 0, 0, 0, 0, 1, 1, 0, 0, 0, 1}, "Trying to draw non-existing sprite."},
        {"draw_path", {3, 0, 0, 1}, "Trying to drawn non-existing path."},
    };
    for (const auto& c : cases) {
        calls.Call(c.name, c.args);
        EXPECT_TRUE(calls.OnlyReport(c.message, false)) << c.name;
    }
    // collision_shape reports the missing sprite the same way but still answers a boolean, false.
    RValue inside = calls.Call("collision_shape", {3, 0, 0, 0, 0, 1, 1, 0, 0});
    EXPECT_TRUE(calls.OnlyReport("Trying to draw non-existing sprite.", false));
    EXPECT_EQ(Value_Kind(&inside), uint32_t(VALUE_BOOL));
    EXPECT_EQ(inside.val, 0.0);
}

TEST_F(SpriteDrawRefusals, CompiledCodesDirectFormsStopTheGameForAMissingSprite)
{
    // Draw_Sprite and Draw_SpriteExt are called directly rather than by name, and for them a
    // missing sprite is fatal. Stdout is captured so the fatal message they show stays out of the
    // test output.
    for (bool ext : {false, true}) {
        testing::internal::CaptureStdout();
        if (ext)
            Draw_SpriteExt(nullptr, 7, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1);
        else
            Draw_Sprite(nullptr, 7, -1, 0, 0);
        testing::internal::GetCapturedStdout();
        EXPECT_TRUE(Error_FatalShown) << ext;
        ASSERT_NE(Error_Last, nullptr);
        EXPECT_NE(std::string(Error_Last->text).find("Unable to render sprite 7"), std::string::npos) << ext;
        // Both error flags are cleared so the next pass, and later tests, start with no pending
        // error.
        Error_FatalShown = false;
        Error_Occurred = false;
    }
}

TEST_F(SpriteDrawRefusals, PartGeneralAndPosFormsNameThemselvesForSpritesThatAreNotBitmaps)
{
    // Two empty sprites are added and marked as a vector sprite and a skeleton sprite, the two
    // kinds these forms turn away.
    const int32_t vector = Sprite_AddEmpty();
    const int32_t skeleton = Sprite_AddEmpty();
    Sprite_Get(vector)->kind = SpriteKind_Vector;
    Sprite_Get(skeleton)->kind = SpriteKind_Skeleton;
    const struct {
        const char* name;
        int arguments;
    } forms[] = {{"draw_sprite_general", 16}, {"draw_sprite_part", 8}, {"draw_sprite_part_ext", 12},
                 {"draw_sprite_pos", 11}};
    for (const auto& form : forms) {
        for (const auto& [sprite, kind] : {std::pair{vector, "vector sprites"}, std::pair{skeleton, "skeleton based sprites"}}) {
            // Every argument is 1.0 except the first, which is the sprite index. The expected
            // report names both the form and the sprite's kind.
            std::vector<double> args(size_t(form.arguments), 1.0);
            args[0] = sprite;
            calls.Call(form.name, args);
            EXPECT_TRUE(calls.OnlyReport(std::string(form.name) + ": not supported for " + kind, false)) << form.name;
        }
    }
    // The plain form draws any kind.
    calls.Call("draw_sprite", {double(vector), 0, 0, 0});
    EXPECT_TRUE(calls.reports.empty());
    // Both sprites are set back to bitmaps before TearDown frees them.
    Sprite_Get(vector)->kind = SpriteKind_Bitmap;
    Sprite_Get(skeleton)->kind = SpriteKind_Bitmap;
}

}  // namespace
