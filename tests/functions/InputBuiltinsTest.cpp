// The keyboard and mouse query built-ins: the special codes 0 and 1, codes
// outside 0-255, key maps, clears, the arguments a call does not pass, and
// the registration subsets that the header's format word selects.

#include "functions/BuiltinCalls.h"
#include "run/InputTestSupport.h"
#include "runner/functions/InputBuiltins.h"

namespace {

class InputBuiltins : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetInputAndWindow();
        StartInput();
        m_savedModel = GameHeader.newObjectModel;
        GameHeader.newObjectModel = true;
        calls = std::make_unique<BuiltinCalls>(Function_Interaction_Register);
    }
    void TearDown() override
    {
        calls.reset();
        GameHeader.newObjectModel = m_savedModel;
        ResetInputAndWindow();
    }

    double Key(const char* name, double key) { return calls->Number(name, {key}); }

    std::unique_ptr<BuiltinCalls> calls;

private:
    bool m_savedModel = false;
};

TEST_F(InputBuiltins, CodesZeroAndOneAndCodesOutsideTheTable)
{
    struct Case {
        const char* name;
        double key;
        double idle, held;  // with no key held, and while 'A' is held (pressed this step)
    };
    const Case cases[] = {
        {"keyboard_check", 0, 1, 0},          {"keyboard_check", 1, 0, 1},
        {"keyboard_check", 'A', 0, 1},        {"keyboard_check", 256, 0, 0},
        {"keyboard_check", -1, 0, 0},         {"keyboard_check_pressed", 0, 1, 0},
        {"keyboard_check_pressed", 1, 0, 1},  {"keyboard_check_pressed", 300, 0, 0},
        {"keyboard_check_released", 1, 0, 0}, {"keyboard_check_direct", 1, 0, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Key(c.name, c.key), c.idle) << c.name << " " << c.key;
    Input_SetKeyDown('A', false);
    IO_Update();
    for (const Case& c : cases)
        EXPECT_EQ(Key(c.name, c.key), c.held) << c.name << " " << c.key << " held";
    // Pressed and released between two steps: both seen in the same step.
    Input_SetKeyDown('B', false);
    Input_SetKeyUp('B');
    IO_Update();
    EXPECT_EQ(Key("keyboard_check_pressed", 'B'), 1.0);
    EXPECT_EQ(Key("keyboard_check_released", 'B'), 1.0);
}

TEST_F(InputBuiltins, KeyMapsIgnoreCodesOutsideTheTable)
{
    calls->Call("keyboard_set_map", {300, 65});
    EXPECT_EQ(Key("keyboard_get_map", 300), 300.0);
    calls->Call("keyboard_set_map", {65, 66});
    EXPECT_EQ(Key("keyboard_get_map", 65), 66.0);
    calls->Call("keyboard_unset_map");
    EXPECT_EQ(Key("keyboard_get_map", 65), 65.0);
}

TEST_F(InputBuiltins, ClearsAndTheMouse)
{
    for (int32_t button : {MOUSE_LEFT, MOUSE_RIGHT, MOUSE_MIDDLE})
        Input_MouseButtonDown(button, 1, 1);
    Input_SetKeyDown('K', false);
    IO_Update();
    EXPECT_EQ(calls->Number("mouse_check_button", {-1}), 1.0);
    calls->Call("mouse_clear", {2});
    EXPECT_EQ(calls->Number("mouse_check_button", {2}), 0.0);
    EXPECT_EQ(calls->Number("mouse_check_button", {1}), 1.0);
    calls->Call("mouse_clear", {-1});
    EXPECT_EQ(calls->Number("mouse_check_button", {0}), 1.0);
    calls->Call("keyboard_clear", {300});
    EXPECT_EQ(Key("keyboard_check", 'K'), 1.0);
    calls->Call("keyboard_clear", {'K'});
    EXPECT_EQ(Key("keyboard_check", 'K'), 0.0);
    EXPECT_EQ(calls->Number("mouse_wheel_up"), 0.0);
}

TEST_F(InputBuiltins, NoBuiltinReadsArgumentsThatWereNotPassed)
{
    // Registered with no argument: the call passes none (AddressSanitizer
    // would see a read past the array).
    calls->Call("device_mouse_dbclick_enable");
    EXPECT_FALSE(Input_DoubleClickEnabled);
    EXPECT_TRUE(calls->reports.empty());
    calls->Call("device_mouse_dbclick_enable", {1});
    EXPECT_TRUE(Input_DoubleClickEnabled);
    // Missing arguments read as undefined (the getters may complain about
    // the kind), never past the array.
    for (const char* name : {"keyboard_check", "keyboard_clear", "mouse_clear", "keyboard_set_map", "gpio_set"}) {
        RValue result = calls->Call(name);
        Value_Release(&result);
    }
    calls->reports.clear();
}

TEST_F(InputBuiltins, TheFormatWordSelectsJoysticksOrVirtualKeyboardAndGestures)
{
    struct Case {
        bool newer;
        int32_t count;
        bool joystick, virtualKeyboard, gesture;
    };
    const Case cases[] = {{true, 120, false, true, true}, {false, 108, true, false, false}};
    calls.reset();
    for (const Case& c : cases) {
        GameHeader.newObjectModel = c.newer;
        BuiltinCalls group(Function_Interaction_Register);
        int32_t index = -1;
        EXPECT_EQ(Function_Count, c.count);
        EXPECT_EQ(Function_Find("joystick_exists", &index), c.joystick);
        EXPECT_EQ(Function_Find("keyboard_virtual_show", &index), c.virtualKeyboard);
        EXPECT_EQ(Function_Find("gesture_get_tap_count", &index), c.gesture);
        EXPECT_TRUE(Function_Find("F_GPIO_Set_Function", &index));
    }
}

}  // namespace
