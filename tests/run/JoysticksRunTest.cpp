// The legacy joysticks over a virtual SDL joystick in a started game of
// the older format: the joystick built-ins read the stick, its buttons and
// its point of view, and the joystick stage raises the mouse events with
// joystick sub-numbers while the stick is pushed and buttons are held.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "common/CallBuiltin.h"
#include "tests/run/StartedGame.h"

namespace {

using ::testing::ElementsAre;

// Subnumbers of the joystick events in the order their handlers ran. SetUp clears it before the
// game starts, so each test sees only its own events.
std::vector<int> g_joystickEvents;

// One handler per subnumber, stamped out by the template so each code name registered in SetUp
// records its own number. Both instance arguments are ignored.
template <int Sub>
void OnJoystick(CInstance*, CInstance*)
{
    g_joystickEvents.push_back(Sub);
}

// o_stick listens to joystick 1 left (16), down (19), button 1 (21) and
// button 2 (22), and joystick 2 left (31).
constexpr int kSubs[] = {16, 19, 21, 22, 31};

datafile::DataFileDesc StickGame()
{
    datafile::DataFileDesc desc;
    desc.header.roomOrder = {0};
    desc.header.windowWidth = 32;
    desc.header.windowHeight = 32;
    desc.header.objectModel = 1;
    desc.header.lastInstanceId = 100010;
    datafile::ObjectDesc stick;
    stick.name = "o_stick";
    // Code entries and events are pushed in the same order into an empty code list, so the event's
    // last field `i` is the index of the code entry named after the same subnumber.
    for (uint32_t i = 0; i < std::size(kSubs); ++i) {
        desc.code.push_back({.name = "kwl_Object_o_stick_Mouse_" + std::to_string(kSubs[i])});
        stick.events.push_back({6, kSubs[i], i});
    }
    desc.objects = {stick};
    datafile::RoomDesc room;
    room.name = "r0";
    room.width = 32;
    room.height = 32;
    // The one instance's id stays below the header's lastInstanceId of 100010.
    room.instances = {{.x = 0, .y = 0, .object = 0, .id = 100001}};
    desc.rooms = {room};
    return desc;
}

class JoysticksRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_joystickEvents.clear();
        // The offscreen window never has the focus.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        // The names here must match the code names StickGame writes, or that event's handler is
        // never bound.
        game_.Start(StickGame(), {{"kwl_Object_o_stick_Mouse_16", OnJoystick<16>},
                                  {"kwl_Object_o_stick_Mouse_19", OnJoystick<19>},
                                  {"kwl_Object_o_stick_Mouse_21", OnJoystick<21>},
                                  {"kwl_Object_o_stick_Mouse_22", OnJoystick<22>},
                                  {"kwl_Object_o_stick_Mouse_31", OnJoystick<31>}});
        // Two axes, eight buttons and one hat: the counts that joystick_axes, joystick_buttons and
        // joystick_has_pov must report in the first test.
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = Uint16(SDL_JOYSTICK_TYPE_ARCADE_STICK);
        desc.naxes = 2;
        desc.nbuttons = 8;
        desc.nhats = 1;
        desc.name = "Virtual Stick";
        // The result is the device index, or negative on failure. index_ keeps -1 until then, so
        // TearDown skips the detach when SetUp stopped early.
        index_ = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(index_, 0) << SDL_GetError();
        stick_ = SDL_JoystickOpen(index_);
        ASSERT_NE(stick_, nullptr) << SDL_GetError();
    }

    // Undoes SetUp in reverse: close the handle, stop the game, then detach the device. The null
    // and negative guards cover a SetUp that failed an assertion partway.
    void TearDown() override
    {
        if (stick_ != nullptr)
            SDL_JoystickClose(stick_);
        game_.Stop();
        if (index_ >= 0)
            SDL_JoystickDetachVirtual(index_);
    }

    static double Number(const char* name, std::vector<RValue> args) { return BuiltinNumber(name, std::move(args)); }

    StartedGame game_;
    int index_ = -1;
    SDL_Joystick* stick_ = nullptr;
};

TEST_F(JoysticksRunTest, TheBuiltinsReadTheFirstStickAndAnswerNothingForTheSecond)
{
    EXPECT_EQ(Number("joystick_exists", {NumberArg(1)}), 1.0);
    EXPECT_EQ(Number("joystick_exists", {NumberArg(2)}), 0.0);
    EXPECT_EQ(Number("joystick_axes", {NumberArg(1)}), 2.0);
    EXPECT_EQ(Number("joystick_buttons", {NumberArg(1)}), 8.0);
    EXPECT_EQ(Number("joystick_has_pov", {NumberArg(1)}), 1.0);
    RValue name = CallBuiltin("joystick_name", {NumberArg(1)});
    EXPECT_STREQ(Value_GetCString(&name), "Virtual Stick");
    Value_Release(&name);

    struct Case {
        Sint16 x, y;
        Uint8 hat;
        double direction, pov;
    };
    // The hat maps to degrees: up 0, right 90, left-down 225, centred -1. A centred stick reports
    // the same direction, 101, as the missing second joystick at the end. Full right is 32767
    // because Sint16 tops out one below the magnitude of its minimum.
    const Case cases[] = {
        {0, 0, SDL_HAT_CENTERED, 101, -1},          // centred: the same as no joystick
        {-32768, -32768, SDL_HAT_RIGHT, 103, 90},   // full left and up
        {32767, 32767, SDL_HAT_LEFTDOWN, 99, 225},  // full right and down
        {-32768, 0, SDL_HAT_UP, 100, 0},
    };
    for (const Case& c : cases) {
        SDL_JoystickSetVirtualAxis(stick_, 0, c.x);
        SDL_JoystickSetVirtualAxis(stick_, 1, c.y);
        SDL_JoystickSetVirtualHat(stick_, 0, c.hat);
        EXPECT_EQ(Number("joystick_direction", {NumberArg(1)}), c.direction) << c.x << ", " << c.y;
        EXPECT_EQ(Number("joystick_pov", {NumberArg(1)}), c.pov) << int(c.hat);
    }
    // The last case left axis 0 at -32768, so the x position reads -1 within the tolerance.
    EXPECT_NEAR(Number("joystick_xpos", {NumberArg(1)}), -1.0, 1e-4);
    EXPECT_EQ(Number("joystick_zpos", {NumberArg(1)}), 0.0) << "an axis the stick lacks";
    // SDL counts buttons from 0 and the built-in counts from 1, so SDL button 2 is joystick button
    // 3. Button 33 lies past the stick's eight buttons and reads 0.
    SDL_JoystickSetVirtualButton(stick_, 2, 1);
    EXPECT_EQ(Number("joystick_check_button", {NumberArg(1), NumberArg(3)}), 1.0);
    EXPECT_EQ(Number("joystick_check_button", {NumberArg(1), NumberArg(1)}), 0.0);
    EXPECT_EQ(Number("joystick_check_button", {NumberArg(1), NumberArg(33)}), 0.0);
    EXPECT_EQ(Number("joystick_direction", {NumberArg(2)}), 101.0) << "no second joystick";
}

TEST_F(JoysticksRunTest, ThePushedStickAndHeldButtonsRaiseTheirMouseEventsEveryStep)
{
    game_.Frames(1);
    EXPECT_TRUE(g_joystickEvents.empty()) << "a centred stick with no button raises nothing";
    // Axis 0 full left raises 16. SDL button 1, which is joystick button 2, raises 22, and they
    // arrive in that order.
    SDL_JoystickSetVirtualAxis(stick_, 0, -32768);
    SDL_JoystickSetVirtualButton(stick_, 1, 1);
    game_.Frames(1);
    EXPECT_THAT(g_joystickEvents, ElementsAre(16, 22));
    g_joystickEvents.clear();
    // Recentring axis 0 and releasing SDL button 1 stop 16 and 22. Over two steps, down (19) and
    // button 1 (21) then repeat once per step.
    SDL_JoystickSetVirtualAxis(stick_, 0, 0);
    SDL_JoystickSetVirtualAxis(stick_, 1, 32767);
    SDL_JoystickSetVirtualButton(stick_, 1, 0);
    SDL_JoystickSetVirtualButton(stick_, 0, 1);
    game_.Frames(2);
    EXPECT_THAT(g_joystickEvents, ElementsAre(19, 21, 19, 21));
}

}  // namespace
