// Gamepads: the mapping text parser and database over small fixtures, the
// pad's threshold, dead zone and half axes, and pads driven through SDL's
// virtual joysticks (one game controller, one plain joystick) as the
// runner's poll reads them.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <string>

#include "runner/core/Console.h"
#include "runner/run/Gamepad.h"
#include "runner/run/GamepadDevices.h"
#include "runner/run/GamepadMapping.h"

namespace {

// Each parse case puts this 32-digit hex GUID at the head of its line. The database test reads it
// back as 16 bytes, two hex digits per byte, to look its lines up.
constexpr const char* kGuid = "030000005e0400008e02000010010000";

// Tear-down calls Mapping_FreeAll, so lines that Mapping_LoadText stored in one test are not found
// by a later test's Mapping_Find or Mapping_ListAll.
class MappingTest : public ::testing::Test {
protected:
    void TearDown() override { Mapping_FreeAll(); }
};

TEST_F(MappingTest, BindingsAreReadWithinTheirText)
{
    // A case gives a binding's text and the expected kind, index, hat mask and modifier bits. -1
    // marks an index or mask that was not read. "h2" gets mask 0 because a hat with no dot still
    // counts as a hat, while "z5", "b" and "-" leave the element unbound with index -1.
    struct Case {
        const char* binding;
        int32_t kind, index, mask, modifiers;
    } cases[] = {
        {"b3", Binding_Button, 3, -1, 0},
        {"a12", Binding_Axis, 12, -1, 0},
        {"a12~", Binding_Axis, 12, -1, Binding_Inverted},
        {"-a2", Binding_Axis, 2, -1, Binding_NegativeHalf},
        {"+a5~", Binding_Axis, 5, -1, Binding_PositiveHalf | Binding_Inverted},
        {"h0.4", Binding_Hat, 0, 4, 0},
        {"h1.8", Binding_Hat, 1, 8, 0},
        {"h10.8", Binding_Hat, 10, 8, 0},
        {"h2", Binding_Hat, 2, 0, 0},
        {"z5", Binding_None, -1, -1, 0},
        {"b", Binding_None, -1, -1, 0},
        {"-", Binding_None, -1, -1, 0},
    };
    // For the duration of the cases, MainConsole points at a local DummyConsole, and it is
    // restored before the checks that follow. Whatever the parser writes about the bad bindings
    // therefore lands there.
    tagIConsole* saved = MainConsole;
    DummyConsole quiet;
    MainConsole = &quiet;
    for (const Case& c : cases) {
        // The binding under test becomes the dpleft field of an otherwise bare line. For example,
        // "b3" gives "<guid>,Pad,dpleft:b3,", and the trailing comma closes the field.
        const std::string line = std::string(kGuid) + ",Pad,dpleft:" + c.binding + ",";
        GamepadMapping* m = Mapping_Parse(line.c_str());
        ASSERT_NE(m, nullptr) << c.binding;
        // Element 14 is the one dpleft binds, so only that slot of bindings is checked.
        const MappingBinding& b = m->bindings[14];
        EXPECT_EQ(b.kind, c.kind) << c.binding;
        EXPECT_EQ(b.index, c.index) << c.binding;
        EXPECT_EQ(b.hatMask, c.mask) << c.binding;
        EXPECT_EQ(b.modifiers, c.modifiers) << c.binding;
        // Mapping_Parse hands back a heap object that the caller owns and deletes.
        delete m;
    }
    MainConsole = saved;

    // A line needs a GUID, a name and a comma after the name. With only one comma, or none, the
    // parser returns nullptr instead of a mapping.
    EXPECT_EQ(Mapping_Parse("030000005e04,Only a name"), nullptr);
    EXPECT_EQ(Mapping_Parse("no commas"), nullptr);
    // This line mixes an unknown key, an upper-case key, a platform field and a last field with no
    // comma. The unknown key is dropped, "B" still binds element 1, and the platform field sets
    // platform rather than a binding.
    GamepadMapping* m = Mapping_Parse("abc,Name,a:b0,unknown:b4,B:b1,platform:Windows,x:b2");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->guid, "abc");
    EXPECT_EQ(m->name, "Name");
    EXPECT_EQ(m->platform, MAPPING_PLATFORM_WINDOWS);
    EXPECT_EQ(m->bindings[1].index, 1) << "keys in any case";
    EXPECT_EQ(m->bindings[2].index, 2) << "the last field needs no comma";
    // Written back, the line has the platform first, then only the bound elements in element
    // order, each followed by a comma. unknown:b4 does not appear.
    EXPECT_EQ(Mapping_ToString(m), "abc,Name,platform:Windows,a:b0,b:b1,x:b2,");
    delete m;
}

TEST_F(MappingTest, LaterLinesWinAndOtherPlatformsAreStoredButNeverFound)
{
    // Two hex digits make one byte, so "03" at the start of kGuid becomes guid[0] = 0x03.
    uint8_t guid[16];
    for (int i = 0; i < 16; ++i)
        guid[i] = uint8_t(std::stoi(std::string(kGuid + 2 * i, 2), nullptr, 16));
    // The text holds a comment, CRLF line ends, a blank line, a line for another GUID, a
    // Windows-only line and two more lines for kGuid. Only the four lines with a GUID, name and
    // binding are counted.
    const std::string text = std::string("# comment\r\n") + kGuid + ",First,a:b0,\r\n\r\n" +
                             "0300ffff,Other,a:b1,\n" + kGuid + ",Windows one,a:b5,platform:Windows,\n" + kGuid +
                             ",Second,a:b2,dpup:h0.1,\rbroken line\n";
    tagIConsole* saved = MainConsole;
    DummyConsole quiet;
    MainConsole = &quiet;
    EXPECT_EQ(Mapping_LoadText(text.c_str(), int64_t(text.size())), 4);
    MainConsole = saved;
    // Two lines for kGuid apply here, and the later one, "Second", is found. "Windows one" is
    // stored, as the listing shows, but is not found on this platform.
    const GamepadMapping* found = Mapping_Find(guid);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->name, "Second");
    // The listing runs from the last line loaded to the first. Lines that gave no platform are
    // written with platform:linux.
    EXPECT_EQ(Mapping_ListAll(), std::string(kGuid) + ",Second,platform:linux,a:b2,dpup:h0.1,\n" + kGuid +
                                     ",Windows one,platform:Windows,a:b5,\n0300ffff,Other,platform:linux,a:b1,\n" +
                                     kGuid + ",First,platform:linux,a:b0,\n");
    // Text that ends inside a line is read only up to its length.
    EXPECT_EQ(Mapping_LoadText(text.c_str(), 12), 0);
}

// Update takes button, axis and hat values. It is called twice so that pressed and released
// compare the last two sets: button 0 goes 0.0 to 0.6, and button 1 goes 0.7 to 0.3.
TEST(GamepadValuesTest, ThresholdDeadZoneAndHalfAxes)
{
    // A pad built with false resolves gp_ constants as plain joystick indices, unlike the
    // controller built with true below.
    CGamepad pad(4, false);
    pad.Update({0.0f, 0.7f}, {0.2f, 0.625f, -0.8f, -1.0f}, {8});
    pad.Update({0.6f, 0.3f}, {0.2f, 0.625f, -0.8f, -1.0f}, {8});
    EXPECT_TRUE(pad.ButtonPressed(0));
    // Button 1 at 0.3 is below the default threshold, but 0.7 was above it. Lowering the threshold
    // to 0.2 makes the same 0.3 count as down.
    EXPECT_TRUE(pad.ButtonReleased(1));
    EXPECT_FALSE(pad.ButtonDown(1));
    pad.threshold = 0.2f;
    EXPECT_TRUE(pad.ButtonDown(1));

    // Outside the dead zone, an axis is rescaled as (|v| - zone) / (1 - zone) with its sign kept.
    // Axis 0 at 0.2 falls inside a 0.25 zone and reads 0, while axis 1 at 0.625 gives (0.625 -
    // 0.25) / 0.75 = 0.5.
    pad.deadZone = 0.25f;
    EXPECT_EQ(pad.AxisValue(0), 0.0f);
    EXPECT_FLOAT_EQ(pad.AxisValue(1), 0.5f);
    EXPECT_FLOAT_EQ(pad.AxisValue(2 | 0x8000), (0.8f - 0.25f) / 0.75f) << "inverted";
    // A zone of 1 zeroes 0.625. The full -1.0 on axis 3 still reads -1.0.
    pad.deadZone = 1.0f;
    EXPECT_EQ(pad.AxisValue(1), 0.0f) << "inside the zone";
    EXPECT_EQ(pad.AxisValue(3), -1.0f) << "outside it";
    pad.deadZone = 0.25f;
    // 0x1000 reads an axis as a button, taking its positive half unless 0x2000 asks for the
    // negative one. Axis 2 at -0.8 gives 0.8 for the negative half and 0 for the positive half.
    // Axis 1 keeps its 0.625, so the dead zone does not touch these values.
    EXPECT_FLOAT_EQ(pad.ButtonValue(2 | 0x1000 | 0x2000), 0.8f) << "the negative half";
    EXPECT_EQ(pad.ButtonValue(2 | 0x1000), 0.0f);
    EXPECT_FLOAT_EQ(pad.ButtonValue(1 | 0x1000), 0.625f);
    // The same 0x1000 on AxisValue reads button 0's 0.6 unchanged. Button 99 lies past the three
    // buttons given and reads 0.
    EXPECT_FLOAT_EQ(pad.AxisValue(0 | 0x1000), 0.6f) << "a button read as an axis";
    EXPECT_EQ(pad.HatValue(0), 8);
    EXPECT_EQ(pad.ButtonValue(99), 0.0f);

    // gp_ constants by slot kind.
    const CGamepad controller(0, true);
    // On a controller slot, gp_ constants resolve to fixed indices. The vertical left stick comes
    // back as axis 1 with the 0x8000 invert bit, and an unknown constant gives -1. On the plain
    // pad, a constant resolves to its offset from its base, and a raw number passes through
    // unchanged.
    EXPECT_EQ(controller.ResolveButton(GP_FACE1), 12);
    EXPECT_EQ(controller.ResolveButton(GP_FACE1 + 8), 5) << "gp_select";
    EXPECT_EQ(controller.ResolveAxis(GP_AXISLH + 1), 1 | 0x8000);
    EXPECT_EQ(controller.ResolveButton(0x8020), -1);
    EXPECT_EQ(pad.ResolveButton(GP_FACE1 + 8), 8);
    EXPECT_EQ(pad.ResolveAxis(GP_AXISRV), 3);
    EXPECT_EQ(pad.ResolveButton(7), 7);
}

// Pads driven through SDL's virtual joysticks as the poll reads them.
class VirtualPadTest : public ::testing::Test {
protected:
    // The slots are created and the devices already present are enumerated before each test
    // attaches its own device.
    void SetUp() override
    {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
        Gamepad_CreateSlots();
        Gamepad_EnumerateDevices();
    }
    void TearDown() override
    {
        // Handles are looked up by instance ID and closed first. Virtual devices are then detached
        // from the highest device index down, so that removing one does not shift the indices
        // still to be visited.
        for (int index : attached_)
            if (SDL_Joystick* j = SDL_JoystickFromInstanceID(index))
                SDL_JoystickClose(j);
        for (int i = SDL_NumJoysticks() - 1; i >= 0; --i)
            if (SDL_JoystickIsVirtual(i))
                SDL_JoystickDetachVirtual(i);
        // Gamepad_Stop runs while the controller subsystem is still up.
        Gamepad_Stop();
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }

    // Attaches a device and keeps a handle to set its values.
    SDL_Joystick* Attach(SDL_JoystickType type, int axes, int buttons, int hats)
    {
        // The empty braces zero every field that is not set below.
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = Uint16(type);
        desc.naxes = Uint16(axes);
        desc.nbuttons = Uint16(buttons);
        desc.nhats = Uint16(hats);
        // The name chosen here is what the pad's description later reads.
        desc.name = type == SDL_JOYSTICK_TYPE_GAMECONTROLLER ? "Virtual Controller" : "Virtual Stick";
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        EXPECT_GE(index, 0) << SDL_GetError();
        SDL_Joystick* j = SDL_JoystickOpen(index);
        EXPECT_NE(j, nullptr) << SDL_GetError();
        // The instance ID is stored rather than the device index, because tear-down finds the
        // handles by instance ID.
        attached_.push_back(SDL_JoystickInstanceID(j));
        return j;
    }

    std::vector<int> attached_;
};

TEST_F(VirtualPadTest, AGameControllerTakesASlotOfItsOwnInTheStandardLayout)
{
    // A device of the game-controller type is given a controller mapping by SDL, so it takes slot
    // 0. Gamepad_DeviceChange is what places it there.
    SDL_Joystick* j = Attach(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 0);
    Gamepad_DeviceChange();
    CGamepad* pad = Gamepad_Get(0);
    ASSERT_TRUE(pad->IsConnected());
    EXPECT_EQ(pad->description, "Virtual Controller");
    // Slots 4 and up hold plain joysticks, and a controller must not also appear in one of them.
    for (int s = 4; s < GAMEPAD_SLOT_COUNT; ++s)
        EXPECT_FALSE(Gamepad_Get(s)->IsConnected()) << "no device is in both kinds of slot";

    // The raw indices come from SDL's controller enums, which this test relies on lining up with
    // the inputs of this virtual device.
    SDL_JoystickSetVirtualButton(j, SDL_CONTROLLER_BUTTON_A, 1);
    SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_LEFTY, -32768);
    SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    Gamepad_Poll();
    EXPECT_TRUE(pad->ButtonPressed(pad->ResolveButton(GP_FACE1)));
    // A full right trigger reads exactly 255/256 rather than 1. That is still above the threshold,
    // so the button is down.
    EXPECT_FLOAT_EQ(pad->ButtonValue(pad->ResolveButton(GP_FACE1 + 7)), 255.0f / 256.0f) << "right trigger";
    EXPECT_TRUE(pad->ButtonDown(pad->ResolveButton(GP_FACE1 + 7)));
    EXPECT_LT(pad->AxisValue(pad->ResolveAxis(GP_AXISLH + 1)), -0.99f) << "pushed up reads negative";
    // A second poll with nothing changed ends the press edge, but the button stays down.
    Gamepad_Poll();
    EXPECT_FALSE(pad->ButtonPressed(pad->ResolveButton(GP_FACE1)));
    EXPECT_TRUE(pad->ButtonDown(pad->ResolveButton(GP_FACE1)));

    // attached_ is cleared so that tear-down does not close the handle a second time. Only the
    // next poll notices the detach, which empties the pad's buttons.
    SDL_JoystickClose(j);
    attached_.clear();
    SDL_JoystickDetachVirtual(0);
    Gamepad_Poll();
    EXPECT_FALSE(pad->IsConnected());
    EXPECT_EQ(pad->GetButtonCount(), 0);
}

// A relaunch makes the window, and so the slots, again while the devices
// stay attached: they must reach the new slots, connected and announced.
TEST_F(VirtualPadTest, SlotsMadeAgainTakeTheDevicesStillAttached)
{
    Attach(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 0);
    Gamepad_DeviceChange();
    ASSERT_TRUE(Gamepad_Get(0)->IsConnected());

    // Making the slots again without a new device event must still fill slot 0 from the
    // enumeration.
    Gamepad_CreateSlots();
    Gamepad_EnumerateDevices();
    ASSERT_EQ(Gamepad_SlotCount(), GAMEPAD_SLOT_COUNT);
    EXPECT_TRUE(Gamepad_Get(0)->IsConnected());
    EXPECT_EQ(Gamepad_Get(0)->description, "Virtual Controller");
}

TEST_F(VirtualPadTest, APlainJoystickIsReadRawOrThroughItsMapping)
{
    // No Gamepad_DeviceChange call is made here: a poll alone connects a plain joystick. The plain
    // joystick lands in slot 4, and slot 0 stays empty.
    SDL_Joystick* j = Attach(SDL_JOYSTICK_TYPE_UNKNOWN, 3, 4, 1);
    Gamepad_Poll();
    CGamepad* pad = Gamepad_Get(4);
    ASSERT_TRUE(pad->IsConnected());
    EXPECT_FALSE(Gamepad_Get(0)->IsConnected());
    EXPECT_EQ(pad->GetButtonCount(), 4);
    EXPECT_EQ(pad->GetAxisCount(), 3);
    EXPECT_EQ(pad->GetHatCount(), 1);
    SDL_JoystickSetVirtualHat(j, 0, SDL_HAT_LEFT);
    SDL_JoystickSetVirtualButton(j, 3, 1);
    // An axis value of 16384 reads 16384 / 32768 = 0.5. The hat set to SDL_HAT_LEFT reads 8.
    SDL_JoystickSetVirtualAxis(j, 2, 16384);
    Gamepad_Poll();
    EXPECT_EQ(pad->HatValue(0), 8);
    EXPECT_EQ(pad->ButtonValue(pad->ResolveButton(3)), 1.0f);
    EXPECT_FLOAT_EQ(pad->AxisValue(2), 0.5f);

    // With a mapping: a from raw button 3, dpleft from the hat, leftx from
    // axis 2; a binding past the device's counts reads nothing; the raw
    // buttons and axes no element used follow.
    pad->SetMappingFromString((pad->guid + ",Mapped,a:b3,dpleft:h0.8,leftx:a2,b:b9,").c_str());
    // The mapping set above takes effect at this poll.
    Gamepad_Poll();
    EXPECT_EQ(pad->ButtonValue(pad->ResolveButton(GP_FACE1)), 1.0f);
    // b is bound to raw button 9, past the device's 4 buttons, so it reads 0.
    EXPECT_EQ(pad->ButtonValue(pad->ResolveButton(GP_FACE1 + 1)), 0.0f);
    EXPECT_EQ(pad->ButtonValue(pad->ResolveButton(GP_FACE1 + 14)), 1.0f) << "dpleft";
    EXPECT_FLOAT_EQ(pad->AxisValue(pad->ResolveAxis(GP_AXISLH)), 0.5f);
    // There are 21 elements less the 4 stick axes, which gives 17 buttons, plus raw buttons 0 to
    // 2, which no element used. The axes are the 4 stick axes plus raw axes 0 and 1. The only hat
    // is consumed by dpleft, so the hat count is 0.
    EXPECT_EQ(pad->GetButtonCount(), 17 + 3);
    EXPECT_EQ(pad->GetAxisCount(), 4 + 2);
    EXPECT_EQ(pad->GetHatCount(), 0);
}

}  // namespace
