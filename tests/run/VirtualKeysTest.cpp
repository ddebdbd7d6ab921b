// The virtual-key table: hits of the game-side pointer records mapped into
// the GUI, the pressed / down / released marks they give a key or a mouse
// button, the 32 slots that can register a hit, the buttons of
// `options.ini`, and the table's part of a game-state buffer.
#include <gtest/gtest.h>

#include <cstring>

#include "runner/core/Constants.h"
#include "runner/data/GameHeader.h"
#include "runner/graphics/GuiView.h"
#include "runner/run/CommandLine.h"
#include "runner/run/VirtualKeys.h"
#include "runner/support/BufferManager.h"
#include "runner/support/IBuffer.h"
#include "runner/support/IniFile.h"
#include "run/InputTestSupport.h"

namespace {

// Each test starts with cleared input, a cleared key table and an identity GUI inverse view.
// TearDown clears them all again so that no state leaks into other tests.
class VirtualKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetInputAndWindow();
        IO_ResetVirtualKeys();
        // Window pixels are GUI pixels.
        std::memset(GUI.inverseView, 0, sizeof GUI.inverseView);
        GUI.inverseView[0] = GUI.inverseView[5] = GUI.inverseView[10] = GUI.inverseView[15] = 1;
    }
    void TearDown() override
    {
        IO_ResetVirtualKeys();
        ResetInputAndWindow();
        std::memset(GUI.inverseView, 0, sizeof GUI.inverseView);
    }

    // right and bottom are one past the last covered pixel. The slot is in use but not shown, and
    // a key or button of 0 means none.
    static int32_t Add(int32_t slot, int32_t x, int32_t y, int32_t w, int32_t h, int32_t key, int32_t button = 0)
    {
        VirtualKeySlot& s = IO_VirtualKeys[slot];
        s.left = x, s.top = y, s.width = w, s.height = h, s.right = x + w, s.bottom = y + h;
        s.key = key;
        s.button = button;
        s.flags = VIRTUAL_KEY_IN_USE;
        return slot;
    }

    // One step's input: the pointer down at (x, y) or up, then the update.
    static void Step(bool down, int32_t x = 0, int32_t y = 0)
    {
        // Pointer record 0 of the game-side table carries this step's state. The step marks are
        // cleared before the update, so pressed and released last for this one step only.
        PointerTable_Game[0] = PointerRecord{down ? POINTER_DOWN : 0u, x, y, 0, 0};
        IO_ClearStepMarks();
        IO_UpdateVirtualKeys();
    }
};

TEST_F(VirtualKeys, AKeyIsPressedInItsFirstStepDownFromTheNextAndReleasedWhenThePointerLeaves)
{
    Add(0, 10, 10, 20, 20, 'K');
    struct {
        bool down;
        int32_t x, y;
        bool pressed, held, released;
    } steps[] = {
        {true, 15, 15, true, false, false},   // the press begins
        {true, 29, 29, false, true, false},   // held inside
        {true, 30, 15, false, false, true},   // right edge is outside
        {false, 15, 15, false, false, false}, // up: nothing more
    };
    int n = 0;
    for (const auto& s : steps) {
        // K's down mark is zeroed before each step, so IO_KeyDown reports only what this step's
        // virtual-key update set.
        IO_Step.keyDown['K'] = 0;
        Step(s.down, s.x, s.y);
        EXPECT_EQ(IO_KeyPressed('K'), s.pressed) << "step " << n;
        EXPECT_EQ(IO_KeyDown('K'), s.held) << "step " << n;
        EXPECT_EQ(IO_KeyReleased('K'), s.released) << "step " << n;
        ++n;
    }
    EXPECT_EQ(PointerTable_Game[0].flags, 0u) << "a record that hit is taken";
}

TEST_F(VirtualKeys, AButtonKeyMarksDeviceZerosButton)
{
    // A slot with key 0 and a button marks that button on device 0 through the same pressed, down
    // and released steps as a key.
    Add(3, 0, 0, 50, 50, 0, MOUSE_RIGHT);
    Step(true, 5, 5);
    EXPECT_TRUE(IO_ButtonPressed(MOUSE_RIGHT, 0));
    Step(true, 5, 5);
    EXPECT_TRUE(IO_ButtonDown(MOUSE_RIGHT, 0));
    Step(false);
    EXPECT_TRUE(IO_ButtonReleased(MOUSE_RIGHT, 0));
}

TEST_F(VirtualKeys, OnlyTheFirstThirtyTwoSlotsCanBeHit)
{
    // Both slots cover the pointer. Only slot 31 registers a hit, and IO_VirtualKeyHits reports it
    // as bit 31.
    Add(31, 0, 0, 100, 100, 'A');
    Add(40, 0, 0, 100, 100, 'B');
    Step(true, 50, 50);
    EXPECT_TRUE(IO_KeyPressed('A'));
    EXPECT_FALSE(IO_KeyPressed('B'));
    EXPECT_EQ(IO_VirtualKeyHits(), 1u << 31);
}

TEST_F(VirtualKeys, PositionsAreMappedIntoTheGui)
{
    Add(0, 10, 10, 10, 10, 'G');
    // With the inverse view scaled by 0.5, the pointer at window (30, 30) maps to GUI (15, 15),
    // which is inside the key's 10 to 19. Unmapped, 30 would fall outside it.
    GUI.inverseView[0] = GUI.inverseView[5] = 0.5f;  // a window twice the GUI's size
    Step(true, 30, 30);
    EXPECT_TRUE(IO_KeyPressed('G'));
    IO_ClearVirtualKeys();
    Step(true, 30, 30);
    EXPECT_FALSE(IO_KeyDown('G')) << "room end frees every key";
}

TEST_F(VirtualKeys, TheButtonsOfTheOptionsIni)
{
    // The constants are registered so that names such as A, VK_LEFT and MB_LEFT in the ini
    // resolve, and they are freed once the keys have loaded.
    Code_Constant_RegisterBuiltins(Game_NewObjectModel(), CommandLine_Options.steam);
    CIniFile ini;
    ini.SetText("[IO_VIRTUAL_BUTTONS]\nNUM_BUTTONS=4\nTEXTURE=keys.png\n"
                "[IO_BUTTON_0]\nX=1\nY=2\nW=30\nH=40\nU=5\nV=6\nKEY=A\n"
                "[IO_BUTTON_1]\nKEY=MB_LEFT\nBUTTON=MB_LEFT\n"
                "[IO_BUTTON_2]\nKEY=VK_LEFT\n"
                "[IO_BUTTON_3]\nKEY=\nBUTTON=2\n");
    IO_LoadVirtualKeys(ini);
    Code_Constant_Free();
    const VirtualKeySlot* s = IO_VirtualKeys;
    // Slot 0 gives right = X + W = 1 + 30 = 31 and bottom = Y + H = 2 + 40 = 42. NUM_BUTTONS=4
    // fills slots 0 to 3 only, which is why slot 4 stays unused.
    EXPECT_EQ(s[0].key, 65);
    EXPECT_EQ(s[0].right, 31);
    EXPECT_EQ(s[0].bottom, 42);
    EXPECT_EQ(s[0].u, 5);
    EXPECT_EQ(s[0].flags, VIRTUAL_KEY_IN_USE) << "in use and hidden";
    EXPECT_EQ(s[1].key, 0) << "MB_LEFT presses no key";
    EXPECT_EQ(s[1].button, 1);
    EXPECT_EQ(s[2].key, 37);
    EXPECT_EQ(s[3].key, 0) << "an empty KEY presses no key";
    EXPECT_EQ(s[3].button, 0) << "a button must be named MB_...";
    EXPECT_EQ(s[4].flags, 0);
    EXPECT_STREQ(IO_VirtualKeyTexture(), "keys.png");
}

TEST_F(VirtualKeys, ButtonsBeyondTheFreeSlotsAreSkipped)
{
    // Every slot but the last is taken. Of the three buttons asked for, Q goes into the single
    // free slot, and the rest are dropped because no slot is left.
    for (int32_t i = 0; i < VIRTUAL_KEY_COUNT - 1; ++i)
        Add(i, 0, 0, 1, 1, 'Z');
    CIniFile ini;
    ini.SetText("[IO_VIRTUAL_BUTTONS]\nNUM_BUTTONS=3\n[IO_BUTTON_0]\nKEY=Q\n[IO_BUTTON_1]\nKEY=R\n");
    IO_LoadVirtualKeys(ini);
    EXPECT_EQ(IO_VirtualKeys[VIRTUAL_KEY_COUNT - 1].key, 'Q');
    EXPECT_EQ(IO_FindFreeVirtualKey(), -1);
}

class VirtualKeyState : public VirtualKeys {
protected:
    void SetUp() override
    {
        VirtualKeys::SetUp();
        // Each test gets a growable 64-byte buffer, and B() looks it up again by index on each
        // use.
        buffer_ = Buffer_Create(64, BUFFER_KIND_GROW, 1);
    }
    void TearDown() override
    {
        Buffer_Free(buffer_);
        VirtualKeys::TearDown();
    }
    IBuffer* B() { return Buffer_GetByIndex(buffer_); }
    void WriteS32(int32_t x)
    {
        RValue v;
        // v64 is zeroed first so the upper half holds nothing stale before the 32-bit value is
        // written as an S32.
        v.v64 = 0;
        v.v32 = x;
        v.kind = VALUE_INT32;
        B()->Write(BUFFER_S32, v);
    }
    int32_t buffer_ = -1;
};

TEST_F(VirtualKeyState, TheTableGoesThroughAGameStateBuffer)
{
    Add(2, 7, 8, 9, 10, 'P');
    IO_VirtualKeys[2].flags |= VIRTUAL_KEY_SHOWN;
    // A negative u checks that signed fields come back with their sign. Slot 100 lies outside the
    // 32 slots that can be hit, yet it is saved and loaded like every other slot.
    IO_VirtualKeys[2].u = -3;
    Add(100, 1, 1, 1, 1, 0, MOUSE_MIDDLE);
    VirtualKeySlot before[VIRTUAL_KEY_COUNT];
    std::memcpy(before, IO_VirtualKeys, sizeof before);
    ASSERT_TRUE(IO_SaveState(B()));
    // The state is 8 bytes of header followed by 44 bytes for each slot: two 2-byte fields (4
    // bytes) plus ten 4-byte fields (40 bytes).
    EXPECT_EQ(B()->cursor, 8 + VIRTUAL_KEY_COUNT * (2 * 2 + 10 * 4));
    IO_ResetVirtualKeys();
    B()->cursor = 0;
    ASSERT_TRUE(IO_LoadState(B()));
    EXPECT_EQ(std::memcmp(before, IO_VirtualKeys, sizeof before), 0);
}

TEST_F(VirtualKeyState, AStateThatIsNotWholeChangesNothing)
{
    Add(5, 1, 2, 3, 4, 'S');
    VirtualKeySlot before[VIRTUAL_KEY_COUNT];
    std::memcpy(before, IO_VirtualKeys, sizeof before);
    const struct {
        const char* what;
        int32_t format, count;
    } cases[] = {{"another format", 851, 0}, {"more slots than the table", 852, 129}, {"slots missing", 852, 2}};
    for (const auto& c : cases) {
        Buffer_Free(buffer_);
        // Each case gets a fixed 8-byte buffer that holds only a format and a count. The load must
        // fail before it changes any slot.
        buffer_ = Buffer_Create(8, BUFFER_KIND_FIXED, 1);
        WriteS32(c.format);
        WriteS32(c.count);
        B()->cursor = 0;
        EXPECT_FALSE(IO_LoadState(B())) << c.what;
        EXPECT_EQ(std::memcmp(before, IO_VirtualKeys, sizeof before), 0) << c.what;
    }
}

}  // namespace
