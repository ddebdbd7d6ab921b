// The object depth table, creation at an object's old depth, the parent's
// event by action, and the globals the start-up sets.
#include <gmock/gmock.h>

#include <cmath>

#include "runner/object/Instance.h"
#include "runner/object/InstanceList.h"
#include "runner/room/Layer.h"
#include "tests/game/foundation/CompatGame.h"

namespace {

using namespace compat_test;

// One row of the expected table: an object's name and the depth object_get_depth should give for
// it.
struct OldDepth {
    const char* object;
    double depth;
};

// Every row of the table; objects the game does not define are skipped.
const OldDepth kOldDepths[] = {
    {"o_ScreenFilter", -10000000}, {"o_Button", 0},           {"o_BouncingObj", 0},
    {"o_BouncingObjGui", 0},       {"o_Player", -1},          {"o_DtUpdater", 0},
    {"o_SlopeR", 0},               {"o_SlopeL", 0},           {"o_Wall", 0},
    {"o_SerializableObject", 0},   {"o_CellDisplay", -1000000}, {"o_EditorLogic", 0},
    {"o_BlockingAction", 0},       {"o_EditorCameraDrag", 0}, {"o_SlopeIndicator", 0},
    {"o_Title", 0},                {"o_PlayButton", 0},       {"o_GameLogic", 0},
    {"o_Scrollables", 0},          {"o_TileC", 0},            {"o_TileL", 0},
    {"o_TileR", 0},                {"o_Platform", 0},         {"o_BaseTile", 0},
    {"o_PlatformSpawner", 0},      {"o_SpikeDown", -1},       {"o_SpikeUp", -1},
    {"o_Coin", 0},                 {"o_ToastedLabel", 0},     {"o_Shadow", 10},
    {"o_RestartButton", -1},       {"o_SpikeTileL", 0},       {"o_SpikeTileC", 0},
    {"o_SpikeTileR", 0},           {"o_BaseSpikeTile", 0},    {"o_PlatformSpikes", 0},
    {"o_SpikePlatform", 0},        {"o_ExplodeFx", -2},       {"o_Debris", 1},
    {"o_SmallDebris", 1},          {"o_Dust", -1},            {"o_FadingCircleFx", -10},
    {"o_Particle", 0},             {"o_GoldParticle", -2},    {"o_KickDust", 0},
    {"o_FlashyCoin", 0},           {"o_CameraMan", 0},        {"obj_SharedTweener", 0},
    {"o_TransitionOut", -1000000}, {"o_TransitionIn", -1000000}, {"o_GfxPreprocessing", 0},
    {"o_GfxPostprocessing", 0},    {"o_DoDesaturation", 0},
};

TEST_F(CompatGame, ObjectDepthOfEveryTableRowAtItsObjectsIndex)
{
    int32_t found = 0;
    // Objects are looked up by name, so the order of the rows need not follow object indices. A
    // negative index means the game lacks the object, and that row is not checked. The found count
    // keeps the test from passing when no name resolved and nothing was checked.
    for (const OldDepth& row : kOldDepths) {
        const int32_t object = ObjectNamed(row.object);
        if (object < 0)
            continue;
        ++found;
        EXPECT_EQ(Number("object_get_depth", {N(object)}), row.depth) << row.object;
    }
    EXPECT_GT(found, 0);
    // o_Player and o_Shadow must exist and are checked again outside the loop, so the test cannot
    // pass with both of their rows skipped.
    const int32_t player = ObjectNamed("o_Player");
    const int32_t shadow = ObjectNamed("o_Shadow");
    ASSERT_GE(player, 0);
    ASSERT_GE(shadow, 0);
    EXPECT_EQ(Number("object_get_depth", {N(player)}), -1);
    EXPECT_EQ(Number("object_get_depth", {N(shadow)}), 10);
}

TEST_F(CompatGame, ObjectDepthOutsideTheTableIsZero)
{
    // A fraction just above o_Player's index still reads its depth of -1. Negative indices, the
    // table's length and anything past it read 0, as does o_DelayObj, which has no row in
    // kOldDepths.
    const double player = ObjectNamed("o_Player");
    // The length of the index-to-depth array; an index equal to it is the first one past the end.
    const double length = foundation::ArrayLength(game::Global(gv::__objectID2Depth));
    const struct {
        double object, depth;
    } cases[] = {{player + 0.000001, -1}, {-0.000001, 0}, {-1, 0}, {-0.5, 0}, {length, 0},
                 {length + 7, 0},         {double(ObjectNamed("o_DelayObj")), 0}};
    for (const auto& c : cases)
        EXPECT_EQ(Number("object_get_depth", {N(c.object)}), c.depth) << c.object;
}

TEST_F(CompatGame, DepthTableKeepsAllRowsInOrder)
{
    // Both arrays hold all 53 rows of kOldDepths in the same order, whether or not the game
    // defines each object. Counted: seventeen lines of three rows plus a last line of two.
    game::Value depths = game::Global(gv::__objectDepths);
    game::Value names = game::Global(gv::__objectNames);
    ASSERT_EQ(foundation::ArrayLength(depths), 53);
    ASSERT_EQ(foundation::ArrayLength(names), 53);
    for (int32_t i = 0; i < 53; ++i) {
        EXPECT_EQ(foundation::Element(depths, i).Real(), kOldDepths[i].depth) << i;
        EXPECT_STREQ(foundation::Element(names, i).Text(), kOldDepths[i].object) << i;
    }
}

TEST_F(CompatGame, InstanceCreatePlacesTheInstanceAtItsObjectsDepth)
{
    // depth is a float because it is compared with CInstance::depth. Every instance is made at
    // (12, 34), so the position checks also prove the arguments reached the right fields.
    const struct {
        int32_t object;
        float depth;
    } cases[] = {{ObjectNamed("o_Shadow"), 10.0f}, {ObjectNamed("o_FadingCircleFx"), -10.0f}, {target_, 0.0f}};
    for (const auto& c : cases) {
        // instance_create answers with the new instance's id as a number, which is turned back
        // into an integer to find the instance.
        const double id = Number("instance_create", {N(12), N(34), N(c.object)});
        CInstance* made = Instance_FindById(int32_t(id));
        ASSERT_NE(made, nullptr) << c.object;
        EXPECT_EQ(made->object_index, c.object);
        EXPECT_EQ(made->depth, c.depth) << c.object;
        EXPECT_EQ(made->x, 12.0f);
        EXPECT_EQ(made->y, 34.0f);
    }
}

TEST_F(CompatGame, ActionInheritedRunsTheParentsHandlerOfTheRunningEvent)
{
    // The parent's create event sets the action globals again.
    game::SetGlobal(gv::__part_syst, 5);
    Number("instance_create", {N(0), N(0), N(child_)});
    EXPECT_EQ(game::Global(gv::__part_syst).Real(), -1);
}

TEST_F(CompatGame, StartUpForcesDrawDepthAndSetsTheActionGlobals)
{
    // Start-up leaves draw depth forced at 0. __part_emit and __part_type start as empty arrays
    // rather than numbers.
    EXPECT_TRUE(Layer_DrawDepthForced);
    EXPECT_EQ(Layer_ForcedDrawDepth, 0.0f);
    EXPECT_EQ(game::Global(gv::__part_syst).Real(), -1.0);
    EXPECT_EQ(game::Global(gv::__argument_relative).Real(), 0.0);
    for (const CodeVariableRef* empty : {&gv::__part_emit, &gv::__part_type}) {
        const game::Value array = game::Global(*empty);
        EXPECT_EQ(array.Kind(), VALUE_ARRAY) << empty->name;
        EXPECT_TRUE(Numbers(array).empty()) << empty->name;
    }
}

// The game start puts the default draw colour back after the global
// scripts, so the script is asked directly.
TEST_F(CompatGame, InitGlobalSetsTheDrawColourBlack)
{
    // Green and an unforced depth are set first, so the two checks can only pass if __init_global
    // itself resets them. The script answers 0.
    Builtin("draw_set_colour", {N(0x00FF00)});
    Layer_DrawDepthForced = false;
    EXPECT_EQ(Number("__init_global"), 0.0);
    EXPECT_EQ(Builtin("draw_get_colour"), 0.0);
    EXPECT_TRUE(Layer_DrawDepthForced);
}

}  // namespace
