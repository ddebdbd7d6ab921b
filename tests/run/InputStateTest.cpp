// The live and step input tables: what each writer marks, what one latch
// shows a step, and the guards of the readers and setters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run/InputTestSupport.h"

namespace {

// Input is reset and started before each test, and reset again afterwards, so no marks carry over
// from one test to the next.
class InputStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetInputAndWindow();
        StartInput();
    }
    void TearDown() override { ResetInputAndWindow(); }

    // The three marks of one key or button in the step tables; the defaulted == compares them
    // member by member.
    struct KeyMarks {
        bool down, pressed, released;
        bool operator==(const KeyMarks&) const = default;
    };
    static KeyMarks Key(int32_t key) { return {IO_KeyDown(key), IO_KeyPressed(key), IO_KeyReleased(key)}; }
    // Buttons are always read for device 0, the mouse.
    static KeyMarks Button(int32_t button)
    {
        return {IO_ButtonDown(button, 0), IO_ButtonPressed(button, 0), IO_ButtonReleased(button, 0)};
    }
};

// The true argument marks an auto-repeat, which keeps the key down without pressing it again. The
// release shows for one step, and then all three marks clear.
TEST_F(InputStateTest, KeyHeldAcrossStepsIsPressedOnceAndRepeatsDoNotPressAgain)
{
    Input_SetKeyDown('A', false);
    IO_Update();
    EXPECT_EQ(Key('A'), (KeyMarks{true, true, false}));
    Input_SetKeyDown('A', true);  // auto-repeat
    IO_Update();
    EXPECT_EQ(Key('A'), (KeyMarks{true, false, false}));
    Input_SetKeyUp('A');
    IO_Update();
    EXPECT_EQ(Key('A'), (KeyMarks{false, false, true}));
    IO_Update();
    EXPECT_EQ(Key('A'), (KeyMarks{false, false, false}));
}

// A key or button that goes down and up before one latch reaches the step as pressed and released,
// but not as down.
TEST_F(InputStateTest, PressAndReleaseBeforeOneLatchReachTheStepAsBoth)
{
    Input_SetKeyDown('Z', false);
    Input_SetKeyUp('Z');
    Input_MouseButtonDown(MOUSE_RIGHT, 5, 6);
    Input_MouseButtonUp(MOUSE_RIGHT, 5, 6);
    IO_Update();
    EXPECT_EQ(Key('Z'), (KeyMarks{false, true, true}));
    EXPECT_EQ(Button(MOUSE_RIGHT), (KeyMarks{false, true, true}));
    IO_Update();
    EXPECT_EQ(Key('Z'), (KeyMarks{false, false, false}));
    EXPECT_EQ(Button(MOUSE_RIGHT), (KeyMarks{false, false, false}));
}

TEST_F(InputStateTest, MouseButtonHeldAcrossStepsAndThePointerRecord)
{
    Input_MouseMove(30, -4);
    Input_MouseButtonDown(MOUSE_LEFT, 30, -4);
    IO_Update();
    EXPECT_EQ(Button(MOUSE_LEFT), (KeyMarks{true, true, false}));
    EXPECT_EQ(IO_GetMouseButton(0), MOUSE_LEFT);
    EXPECT_EQ(IO_GetLastButton(0), MOUSE_LEFT);
    EXPECT_EQ(IO_Step.mouseX, 30);
    EXPECT_EQ(IO_Step.windowY[0], -4);
    // The pointer record changes as soon as the Input_ call is made, without waiting for
    // IO_Update.
    EXPECT_EQ(PointerTable_Window[0].flags, POINTER_DOWN);
    EXPECT_EQ(PointerTable_Window[0].x, 30);

    Input_MouseButtonDown(MOUSE_LEFT, 30, -4);  // held: not pressed again
    IO_Update();
    EXPECT_EQ(Button(MOUSE_LEFT), (KeyMarks{true, false, false}));

    Input_MouseButtonUp(MOUSE_LEFT, 31, 2);
    EXPECT_EQ(PointerTable_Window[0].flags, 0u);
    EXPECT_EQ(PointerTable_Window[0].x, 31);
    IO_Update();
    EXPECT_EQ(Button(MOUSE_LEFT), (KeyMarks{false, false, true}));
    EXPECT_EQ(IO_GetMouseButton(0), MOUSE_NONE);
    EXPECT_EQ(IO_GetLastButton(0), MOUSE_LEFT);
    EXPECT_EQ(PointerTable_Window[0].x, 30);  // the latch takes the latest move
}

// A touch on device 2 is its left button, with its position and pointer
// record; a tap within one latch reaches the step as pressed and released.
TEST_F(InputStateTest, ATouchIsTheLeftButtonOfItsDeviceWithItsPointerRecord)
{
    // A touch sets device 2's pointer record straight away, and at the latch it becomes device 2's
    // left button.
    Input_TouchDown(2, 40, 50);
    EXPECT_EQ(PointerTable_Window[2].flags, POINTER_DOWN);
    IO_Update();
    EXPECT_TRUE(IO_ButtonDown(MOUSE_LEFT, 2));
    EXPECT_TRUE(IO_ButtonPressed(MOUSE_LEFT, 2));
    EXPECT_EQ(IO_GetMouseButton(2), MOUSE_LEFT);
    EXPECT_FALSE(IO_ButtonDown(MOUSE_LEFT, 0)) << "the mouse is another device";
    Input_TouchMove(2, 45, 52);
    IO_Update();
    EXPECT_EQ(IO_Step.windowX[2], 45);
    EXPECT_EQ(IO_Step.windowY[2], 52);
    EXPECT_FALSE(IO_ButtonPressed(MOUSE_LEFT, 2));
    // Up, down and up again within one latch: the step sees the tap as both pressed and released,
    // and the button is no longer down.
    Input_TouchUp(2, 46, 52);
    Input_TouchDown(2, 60, 60);
    Input_TouchUp(2, 61, 60);
    EXPECT_EQ(PointerTable_Window[2].flags, 0u);
    IO_Update();
    EXPECT_FALSE(IO_ButtonDown(MOUSE_LEFT, 2));
    EXPECT_TRUE(IO_ButtonPressed(MOUSE_LEFT, 2));
    EXPECT_TRUE(IO_ButtonReleased(MOUSE_LEFT, 2));
    EXPECT_EQ(IO_GetMouseButton(2), MOUSE_NONE);
    EXPECT_EQ(IO_GetLastButton(2), MOUSE_LEFT);
    // Device 10 and device 0 are refused, so after the next step the mouse's left button is still
    // not down.
    Input_TouchDown(10, 1, 1);  // no such device
    Input_TouchDown(0, 1, 1);   // the mouse is not a touch device
    IO_Update();
    EXPECT_FALSE(IO_ButtonDown(MOUSE_LEFT, 0));
}

TEST_F(InputStateTest, WheelMarksLastOneStep)
{
    // Input_WheelUp returns true. Each wheel mark lasts exactly one step.
    EXPECT_TRUE(Input_WheelUp());
    IO_Update();
    EXPECT_TRUE(IO_WheelUp(0));
    EXPECT_FALSE(IO_WheelDown(0));
    EXPECT_TRUE(Input_WheelDown());
    IO_Update();
    EXPECT_FALSE(IO_WheelUp(0));
    EXPECT_TRUE(IO_WheelDown(0));
    IO_Update();
    EXPECT_FALSE(IO_WheelDown(0));
}

// A and B go down and B comes up, so the current key falls back to A while the last key stays B.
// Once A is up too, the current key is 0.
TEST_F(InputStateTest, CurrentKeyFallsBackToTheKeyStillHeld)
{
    Input_SetKeyDown('A', false);
    Input_SetKeyDown('B', false);
    Input_SetKeyUp('B');
    IO_Update();
    EXPECT_EQ(IO_GetCurrentKey(), 'A');
    EXPECT_EQ(IO_GetLastKey(), 'B');
    Input_SetKeyUp('A');
    IO_Update();
    EXPECT_EQ(IO_GetCurrentKey(), 0);
    // Releasing a key that is not the current one leaves the current key.
    Input_SetKeyDown('C', false);
    Input_SetKeyDown('D', false);
    Input_SetKeyUp('C');
    IO_Update();
    EXPECT_EQ(IO_GetCurrentKey(), 'D');
}

TEST_F(InputStateTest, KeyMapRedirectsAndKeysOutOfRangeAreIgnored)
{
    // With 'A' mapped to 'B', pressing A marks B, both as down and as the last key. Keys 300 and
    // -1 are dropped, IO_GetKeyMap returns an out-of-range key unchanged, and IO_ResetKeyMap maps
    // 'A' back to itself.
    IO_SetKeyMap('A', 'B');
    Input_SetKeyDown('A', false);
    Input_SetKeyDown(300, false);
    Input_SetKeyDown(-1, false);
    IO_Update();
    EXPECT_FALSE(IO_KeyDown('A'));
    EXPECT_TRUE(IO_KeyDown('B'));
    EXPECT_EQ(IO_GetLastKey(), 'B');
    EXPECT_EQ(IO_GetKeyMap(300), 300);
    IO_ResetKeyMap();
    EXPECT_EQ(IO_GetKeyMap('A'), 'A');
}

TEST_F(InputStateTest, TypedTextKeepsPrintableCharactersAndBackspaceRemovesOne)
{
    // The backspace after 'i' removes it. The control characters 1 and 13 add no text. 0x20AC
    // becomes three UTF-8 bytes, and 0x1D11E is removed by the second backspace, which leaves
    // "he€!".
    const int32_t typed[] = {'h', 'i', 8, 'e', 1, 13, 0x20AC, 0x1D11E, 8, '!'};
    for (int32_t c : typed) Input_AddChar(c);
    IO_Update();
    EXPECT_STREQ(IO_GetKeyboardString(), "he\xE2\x82\xAC!");
    EXPECT_EQ(IO_GetLastChar(), '!');
    // Backspace on an empty text removes nothing.
    IO_SetKeyboardString("");
    Input_AddChar(8);
    IO_Update();
    EXPECT_STREQ(IO_GetKeyboardString(), "");
    EXPECT_EQ(IO_GetLastChar(), 8);
}

TEST_F(InputStateTest, FullTextRestartsWithItsLastCharacter)
{
    // Once the text is full, the next character starts a new text that holds only the last
    // character kept and the new one.
    for (int32_t i = 0; i < IO_TEXT_RESTART - 1; ++i) Input_AddChar('a');
    Input_AddChar('b');  // the 1,023rd character
    Input_AddChar('c');  // the 1,024th restarts the text
    IO_Update();
    EXPECT_STREQ(IO_GetKeyboardString(), "bc");
}

TEST_F(InputStateTest, SetKeyboardStringKeepsAtMost1024CharactersOnBothSides)
{
    // A 2000-character text is cut to 1024 characters in both the step copy and the live copy.
    // Typing one more character then restarts the text as "xy".
    IO_SetKeyboardString(std::string(2000, 'x').c_str());
    EXPECT_EQ(std::string(IO_GetKeyboardString()), std::string(1024, 'x'));
    IO_Update();  // the live copy holds the same text
    EXPECT_EQ(std::string(IO_GetKeyboardString()), std::string(1024, 'x'));
    Input_AddChar('y');  // and typing goes on from it
    IO_Update();
    EXPECT_STREQ(IO_GetKeyboardString(), "xy");

    // A null pointer is taken as an empty text.
    IO_SetKeyboardString(nullptr);
    IO_Update();
    EXPECT_STREQ(IO_GetKeyboardString(), "");
}

TEST_F(InputStateTest, KeyboardStringRoundTripsUtf8AndReplacesBrokenBytes)
{
    // Valid UTF-8 comes back unchanged, and each broken byte becomes U+FFFD (EF BF BD). The
    // cut-off three-byte sequence E2 82 therefore gives two replacement characters.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"h\xC3\xA9llo \xE2\x82\xAC \xF0\x9D\x84\x9E", "h\xC3\xA9llo \xE2\x82\xAC \xF0\x9D\x84\x9E"},
        {"a\xC3", "a\xEF\xBF\xBD"},          // cut off before its terminator
        {"\xFF" "b", "\xEF\xBF\xBD" "b"},    // not a lead byte
        {"\xE2\x82" "c", "\xEF\xBF\xBD\xEF\xBF\xBD" "c"},
    };
    for (const auto& c : cases) {
        IO_SetKeyboardString(c.in);
        EXPECT_STREQ(IO_GetKeyboardString(), c.out) << c.in;
    }
}

TEST_F(InputStateTest, SettersOfLastKeyAndCharacter)
{
    // IO_SetLastKey writes both the step table and the live table. The live current key reads 0
    // afterwards, even though Q was set down just before.
    Input_SetKeyDown('Q', false);
    IO_SetLastKey('W');
    EXPECT_EQ(IO_GetLastKey(), 'W');
    EXPECT_EQ(IO_Live.lastKey, 'W');
    EXPECT_EQ(IO_Live.currentKey, 0);

    // The value is taken as a signed byte, so 0xE9 becomes 0xE9 - 256 = -23.
    IO_SetLastChar(0xE9);  // one byte, sign-extended
    EXPECT_EQ(IO_GetLastChar(), -23);
    EXPECT_EQ(IO_Live.lastChar, -23);

    // The out-of-range keys 300 and 256 are ignored, so 'E' stays the current key.
    IO_SetCurrentKey(300);
    IO_SetCurrentKey('E');
    IO_SetCurrentKey(256);
    EXPECT_EQ(IO_GetCurrentKey(), 'E');
}

TEST_F(InputStateTest, IndexesOutOfRangeReadFalseAndWriteNothing)
{
    // Device 10, device -1, key 256, button 4 and key -1 are all outside their tables, so each of
    // these writes is dropped.
    IO_SetMouseButton(MOUSE_LEFT, 10);
    IO_SetLastButton(MOUSE_LEFT, -1);
    IO_SetKeyMap(256, 5);
    IO_ClearKey(-1);
    IO_ClearMouseButton(4, 0);
    IO_ClearDevice(10);
    const bool reads[] = {
        IO_KeyDown(-1),           IO_KeyPressed(256),        IO_KeyReleased(1000),
        IO_ButtonDown(0, 0),      IO_ButtonPressed(4, 0),    IO_ButtonReleased(1, 10),
        IO_ButtonDown(1, -1),     IO_WheelUp(10),            IO_WheelDown(-1),
    };
    for (bool read : reads) EXPECT_FALSE(read);
    EXPECT_EQ(IO_GetMouseButton(10), 0);
    EXPECT_EQ(IO_GetLastButton(-1), 0);
    // The other devices' slots are untouched by the refused writes.
    for (int32_t device = 0; device < IO_DEVICE_COUNT; ++device) {
        EXPECT_EQ(IO_GetMouseButton(device), 0);
        EXPECT_EQ(IO_GetLastButton(device), 0);
    }
}

TEST_F(InputStateTest, ClearsReachTheirTablesOnly)
{
    Input_SetKeyDown('A', false);
    Input_SetKeyDown('B', false);
    Input_AddChar('t');
    Input_MouseButtonDown(MOUSE_MIDDLE, 0, 0);
    Input_WheelUp();
    IO_Update();
    IO_SetMouseButton(MOUSE_RIGHT, 3);
    // This writes the step table directly, marking device 3's right button, index 1, as held
    // without any live input.
    IO_Step.buttonHeld[3][1] = 1;

    // IO_ClearKey clears the key in both the step table and the live table, and leaves other keys
    // alone.
    IO_ClearKey('A');
    EXPECT_FALSE(IO_KeyDown('A'));
    EXPECT_EQ(IO_Live.keyDown['A'], 0);
    EXPECT_TRUE(IO_KeyDown('B'));

    IO_ClearMouseButton(MOUSE_MIDDLE, 0);
    EXPECT_FALSE(IO_ButtonDown(MOUSE_MIDDLE, 0));
    // The middle button is index 2 of the live button table.
    EXPECT_EQ(IO_Live.buttonHeld[2], 0);

    // IO_Clear empties device 0's keys, last key, wheel and last button. It also clears the live
    // copies, so after the next update B is still up and the text is empty.
    IO_Clear();
    EXPECT_FALSE(IO_KeyDown('B'));
    EXPECT_EQ(IO_GetLastKey(), 0);
    EXPECT_FALSE(IO_WheelUp(0));
    EXPECT_EQ(IO_GetLastButton(0), 0);
    IO_Update();
    EXPECT_STREQ(IO_GetKeyboardString(), "");
    EXPECT_FALSE(IO_KeyDown('B'));
    // Devices 1-9 are left alone.
    EXPECT_EQ(IO_GetMouseButton(3), MOUSE_RIGHT);
    EXPECT_TRUE(IO_ButtonDown(MOUSE_RIGHT, 3));
    IO_ClearDevice(3);
    EXPECT_EQ(IO_GetMouseButton(3), 0);
    EXPECT_FALSE(IO_ButtonDown(MOUSE_RIGHT, 3));
}

// Without a recording playing back (none can be opened yet), each update
// latches the live state.
TEST_F(InputStateTest, UpdateLatchesTheLiveStateWhileNoRecordingPlays)
{
    // Live input is only seen by the step after IO_Update latches it.
    Input_SetKeyDown('A', false);
    EXPECT_FALSE(IO_KeyDown('A'));  // the live keys wait for the latch
    IO_Update();
    EXPECT_TRUE(IO_KeyDown('A'));
    EXPECT_EQ(IO_Step.frameCounter, 2);  // with the first step of the fixture
}

TEST_F(InputStateTest, FirstLatchTakesOverTheStepStateGivenBeforeIt)
{
    // Input that arrived before the first step is dropped; what the step
    // state was given (by a playback or a script) is taken over.
    IO_Step = IO_StepState{};
    // With firstLatch set, the latch drops the live key J and copies the step's key K into the
    // live table. That is why releasing K on the next step is seen as a release.
    IO_Step.firstLatch = true;
    IO_ResetKeyMap();
    Input_SetKeyDown('J', false);
    IO_Step.keyDown['K'] = 1;
    IO_Update();
    EXPECT_FALSE(IO_KeyDown('J'));
    EXPECT_TRUE(IO_KeyDown('K'));
    EXPECT_EQ(IO_Live.keyDown['K'], 1);
    Input_SetKeyUp('K');
    IO_Update();
    EXPECT_FALSE(IO_KeyDown('K'));
    EXPECT_TRUE(IO_KeyReleased('K'));
}

}  // namespace
