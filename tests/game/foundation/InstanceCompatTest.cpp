// The object depth table, creation at an object's old depth, the parent's
// event by action, and the globals the start-up sets.
#include <gmock/gmock.h>

#include "game/GameVariables.h"
#include "runner/object/VariableAccess.h"
#include "runner/room/Layer.h"
#include "tests/game/foundation/CompatGame.h"

namespace {

using namespace compat_test;
using ::testing::ElementsAre;

game::Value Global(const CodeVariableRef& ref) { return game::Global(ref); }

TEST_F(CompatGame, ObjectDepthReadsTheTableAtTheObjectsIndex)
{
    // Objects 1 and 2 are o_Player and o_Shadow; o_DelayObj (0) has no row,
    // and the table ends after o_Shadow.
    const struct {
        double object;
        double depth;
    } cases[] = {{1, -1}, {2, 10}, {1.000001, -1}, {0, 0}, {-1, 0}, {3, 0}, {250, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(Number("object_get_depth", {N(c.object)}), c.depth) << c.object;
}

TEST_F(CompatGame, DepthTableKeepsAllRowsAndSkipsUndefinedObjectsSilently)
{
    game::Value depths = Global(gv::__objectDepths);
    game::Value names = Global(gv::__objectNames);
    game::Value byObject = Global(gv::__objectID2Depth);
    const std::vector<double> d = Numbers(depths);
    ASSERT_EQ(d.size(), 53u);
    EXPECT_EQ(d[0], -10000000);
    EXPECT_EQ(d[10], -1000000);
    EXPECT_EQ(d[41], -10);
    EXPECT_EQ(d[52], 0);
    EXPECT_STREQ(foundation::Element(names, 52).Text(), "o_DoDesaturation");
    EXPECT_THAT(Numbers(byObject), ElementsAre(0, -1, 10));
    EXPECT_FALSE(Error_FatalShown);
}

TEST_F(CompatGame, InstanceCreatePlacesTheInstanceAtItsObjectsDepth)
{
    const struct {
        double object;
        float depth;
    } cases[] = {{2, 10.0f}, {1, -1.0f}, {5, 0.0f}};
    for (const auto& c : cases) {
        const double id = Number("instance_create", {N(12), N(34), N(c.object)});
        CInstance* made = Instance_FindById(int32_t(id));
        ASSERT_NE(made, nullptr) << c.object;
        EXPECT_EQ(made->object_index, int32_t(c.object));
        EXPECT_EQ(made->depth, c.depth) << c.object;
        EXPECT_EQ(made->x, 12.0f);
        EXPECT_EQ(made->y, 34.0f);
    }
}

TEST_F(CompatGame, ActionInheritedRunsTheParentsHandlerOfTheRunningEvent)
{
    Number("instance_create", {N(0), N(0), N(4)});
    EXPECT_THAT(Log(), ElementsAre("parent create", "child create"));
}

TEST_F(CompatGame, StartUpForcesDrawDepthAndSetsTheActionGlobals)
{
    EXPECT_TRUE(Layer_DrawDepthForced);
    EXPECT_EQ(Layer_ForcedDrawDepth, 0.0f);
    const game::Value syst = Global(gv::__part_syst);
    const game::Value relative = Global(gv::__argument_relative);
    EXPECT_EQ(syst.Real(), -1.0);
    EXPECT_EQ(relative.Real(), 0.0);
    for (const CodeVariableRef* empty : {&gv::__part_emit, &gv::__part_type}) {
        game::Value array = Global(*empty);
        EXPECT_EQ(array.Kind(), VALUE_ARRAY) << empty->name;
        EXPECT_TRUE(Numbers(array).empty()) << empty->name;
    }
}

// The game start puts the default draw colour back after the global
// scripts, so the script is asked directly.
TEST_F(CompatGame, InitGlobalSetsTheDrawColourBlack)
{
    Builtin("draw_set_colour", {N(0x00FF00)});
    Layer_DrawDepthForced = false;
    EXPECT_EQ(Number("__init_global"), 0.0);
    EXPECT_EQ(Builtin("draw_get_colour"), 0.0);
    EXPECT_TRUE(Layer_DrawDepthForced);
}

}  // namespace
