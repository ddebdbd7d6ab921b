// The keyboard stage of the step: which key events run, in which order,
// and the mouse stage's view of the step's buttons and wheel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run/InputTestSupport.h"

namespace {

std::vector<std::string> g_events;

void Record(const char* kind, int32_t key) { g_events.push_back(std::string(kind) + " " + std::to_string(key)); }

class InputEventsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetInputAndWindow();
        StartInput();
        g_events.clear();
        KeyPerformers.keyboard = [](int32_t key) { Record("keyboard", key); };
        KeyPerformers.keyPress = [](int32_t key) { Record("press", key); };
        KeyPerformers.keyRelease = [](int32_t key) { Record("release", key); };
    }
    void TearDown() override { ResetInputAndWindow(); }
};

TEST_F(InputEventsTest, KeysInAscendingOrderThenTheAnyKeyEvents)
{
    Input_SetKeyDown('B', false);  // held from an earlier step
    IO_Update();
    Input_SetKeyDown('A', false);
    Input_SetKeyDown(5, false);  // keys 0-7 have no events and count for nothing
    Input_SetKeyDown(8, false);
    Input_SetKeyUp(8);
    Input_SetKeyUp('C');
    IO_Update();
    g_events.clear();
    Input_KeyboardEvents();
    EXPECT_EQ(g_events, (std::vector<std::string>{"keyboard 8", "press 8", "release 8", "keyboard 65", "press 65",
                                                  "keyboard 66", "release 67", "keyboard 1", "press 1",
                                                  "release 1"}));
}

TEST_F(InputEventsTest, NoKeyRunsTheNoKeyEventOfEachKind)
{
    Input_SetKeyDown(3, false);
    IO_Update();
    Input_KeyboardEvents();
    EXPECT_EQ(g_events, (std::vector<std::string>{"keyboard 0", "press 0", "release 0"}));
}

TEST_F(InputEventsTest, HeldKeyWithoutPressStillGivesAnyPressAsNone)
{
    Input_SetKeyDown(32, false);
    IO_Update();
    IO_Update();
    Input_KeyboardEvents();
    EXPECT_EQ(g_events, (std::vector<std::string>{"keyboard 32", "keyboard 1", "press 0", "release 0"}));
}

TEST_F(InputEventsTest, MouseStageReadsDeviceZeroOfTheStep)
{
    Input_InstallHooks();
    EXPECT_EQ(EngineHooks.IO_Clear, &IO_Clear);
    Input_MouseButtonDown(MOUSE_RIGHT, 0, 0);
    Input_MouseButtonUp(MOUSE_RIGHT, 0, 0);
    Input_MouseButtonDown(MOUSE_LEFT, 0, 0);
    Input_WheelDown();
    IO_Update();
    EXPECT_TRUE(DispatchHooks.Mouse_ButtonHeld(MOUSE_LEFT));
    EXPECT_TRUE(DispatchHooks.Mouse_ButtonPressed(MOUSE_RIGHT));
    EXPECT_TRUE(DispatchHooks.Mouse_ButtonReleased(MOUSE_RIGHT));
    EXPECT_FALSE(DispatchHooks.Mouse_ButtonHeld(MOUSE_RIGHT));
    EXPECT_FALSE(DispatchHooks.Mouse_WheelUp());
    EXPECT_TRUE(DispatchHooks.Mouse_WheelDown());
    EngineHooks.IO_Clear();
    EXPECT_FALSE(DispatchHooks.Mouse_ButtonHeld(MOUSE_LEFT));
}

}  // namespace
