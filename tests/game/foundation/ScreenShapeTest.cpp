// Screen-shape and platform queries against the view of a running game.
#include <gtest/gtest.h>

#include "game/foundation/ScreenShape.h"
#include "tests/game/foundation/FoundationGame.h"

namespace foundation_test {
namespace {

// Each query runs a compiled script with the running game's own instance as both self and other,
// and reads the script's answer as a number.
class ScreenShapeTest : public FoundationGame {
protected:
    double Ask(CompiledScriptFn script)
    {
        // The result starts undefined, so a script that returns nothing is read through
        // Value_ToReal of an undefined value. It is released once the number has been taken from
        // it.
        RValue result;
        result.kind = VALUE_UNDEFINED;
        script(Self(), Self(), result, 0, nullptr);
        const double answer = Value_ToReal(&result);
        Value_Release(&result);
        return answer;
    }
};

TEST_F(ScreenShapeTest, ViewShapesFallInTheirBands)
{
    struct Case {
        int width, height;
        double longScreen, thinnerTablet;
    };
    // The rows bracket the edges of each band. 0.5 and 0.4618 count as long screens while 0.4615
    // does not, so the long band's lower limit lies between those two. 0.625 is a thinner tablet,
    // but 0.5625 and 0.75 are not.
    const Case cases[] = {
        {1080, 1920, 0, 0},  // 9:16 is in neither band
        {1080, 2160, 1, 0},
        {1125, 2436, 1, 0},  // 0.4618
        {923, 2000, 0, 0},   // 0.4615: the longest screens stay out
        {1536, 2048, 0, 0},  // 0.75
        {1200, 1920, 0, 1},  // 0.625
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Start(View(c.width, c.height)));
        EXPECT_DOUBLE_EQ(Ask(kwl_Script_get_width_ratio), double(c.width) / c.height);
        EXPECT_EQ(Ask(kwl_Script_is_long_screen_not_ipX), c.longScreen) << c.width << "x" << c.height;
        EXPECT_EQ(Ask(kwl_Script_is_thinner_tablet), c.thinnerTablet) << c.width << "x" << c.height;
        // Each size ends its game so that the next Start begins on a fresh view.
        End();
    }
}

TEST_F(ScreenShapeTest, TheDesktopIsAPcWithoutHandheldModeOrForceTouch)
{
    ASSERT_TRUE(Start());
    EXPECT_EQ(Ask(kwl_Script_for_pc), 1);
    EXPECT_EQ(Ask(kwl_Script_is_handheld_mode), 0);
    EXPECT_EQ(Ask(kwl_Script_has_forcetouch), 0);
}

TEST_F(ScreenShapeTest, CapturingFollowsThePlayerWhenThereIsOne)
{
    ASSERT_TRUE(Start());
    // With no player instance the answer is 0; once a player exists, its mToCaptureScreen decides.
    EXPECT_EQ(Ask(kwl_Script_is_capturing_screen), 0);
    CInstance* player = Create(kPlayer);
    SetReal(player, "mToCaptureScreen", 1);
    EXPECT_EQ(Ask(kwl_Script_is_capturing_screen), 1);
}

}  // namespace
}  // namespace foundation_test
