/*
 * Polls up to two joysticks through SDL and raises stick-direction and button events for objects.
 * Joystick_Events first learns, once, whether any object has such an event. It then re-tests
 * presence whenever the test-soon bit is set (at start, after Joystick_TestPresenceSoon or after
 * Joystick_Reset), and reads each present joystick with Joystick_Read on every call.
 * Joystick_Reset forgets both the presence and the event answer.
 */
#include "runner/run/Joysticks.h"

#include <SDL.h>

#include "runner/object/EventDispatch.h"
#include "runner/object/EventTable.h"
#include "runner/run/CommandLine.h"

namespace {

constexpr uint32_t kJoystickTestSoon = 0x10000;
// Axis values are shifted into 0-65535 by Joystick_Read; below kJoystickLow or above kJoystickHigh
// counts as pushed, and the range between counts as centred.
constexpr int32_t kJoystickLow = 20000;
constexpr int32_t kJoystickHigh = 44000;
constexpr int32_t kJoystickAxisCount = 6;
constexpr int32_t kJoystickButtonLimit = 32;

// Bits 0 and 1: joysticks 1 and 2 present; bit 16: test before next use.
uint32_t g_presence = kJoystickTestSoon;
// -1 not yet known, else whether any object has a joystick event.
int g_anyJoystickEvent = -1;

// The first sub-number of each joystick's stick and button events.
struct JoystickEvents {
    int32_t stick;   // left, right, up, down follow
    int32_t button;  // buttons 1-8 follow
};
// Joystick 1 uses sub-numbers 16-19 for its stick and 21-28 for its buttons; joystick 2 uses 31-34
// and 36-43.
constexpr JoystickEvents kJoystickEvents[2] = {{16, 21}, {31, 36}};

bool AnyJoystickEvent()
{
    for (const JoystickEvents& j : kJoystickEvents) {
        for (int32_t n = 0; n < 4; ++n)
            if (ObjectListCounts[EVENT_MOUSE][j.stick + n] > 0)
                return true;
        for (int32_t n = 0; n < 8; ++n)
            if (ObjectListCounts[EVENT_MOUSE][j.button + n] > 0)
                return true;
    }
    return false;
}

// The SDL joystick behind a legacy id, opened once and kept while attached.
SDL_Joystick* JoystickOpen(int32_t id)
{
    static SDL_Joystick* opened[2] = {};
    // Any id other than 2 uses slot 0; a slot opens the SDL device of the same index, if that many
    // are attached.
    const int slot = id == 2 ? 1 : 0;
    if (SDL_WasInit(SDL_INIT_JOYSTICK) == 0)
        return nullptr;
    SDL_Joystick*& joystick = opened[slot];
    // A detached joystick is closed, so a later call can open whatever now has that index.
    if (joystick != nullptr && !SDL_JoystickGetAttached(joystick)) {
        SDL_JoystickClose(joystick);
        joystick = nullptr;
    }
    if (joystick == nullptr && slot < SDL_NumJoysticks())
        joystick = SDL_JoystickOpen(slot);
    return joystick;
}

int32_t JoystickPov(Uint8 hat)
{
    // Hundredths of a degree clockwise from up; a centred hat, or any combination not listed,
    // gives -1.
    switch (hat) {
    case SDL_HAT_UP: return 0;
    case SDL_HAT_RIGHTUP: return 4500;
    case SDL_HAT_RIGHT: return 9000;
    case SDL_HAT_RIGHTDOWN: return 13500;
    case SDL_HAT_DOWN: return 18000;
    case SDL_HAT_LEFTDOWN: return 22500;
    case SDL_HAT_LEFT: return 27000;
    case SDL_HAT_LEFTUP: return 31500;
    default: return -1;
    }
}

void JoystickTestPresence()
{
    // The presence bits are cleared first, so with no joystick events both joysticks read as
    // absent.
    g_presence &= ~3u;
    if (g_anyJoystickEvent != 1)
        return;
    for (int32_t id = 1; id <= 2; ++id)
        if (JoystickOpen(id) != nullptr)
            g_presence |= 1u << (id - 1);
}

void JoystickStickEvents(const LegacyJoystickState& state, const JoystickEvents& events)
{
    const int32_t x = state.axes[0], y = state.axes[1];
    if (x < kJoystickLow)
        Event_MouseAll(events.stick);
    if (x > kJoystickHigh)
        Event_MouseAll(events.stick + 1);
    if (y < kJoystickLow)
        Event_MouseAll(events.stick + 2);
    if (y > kJoystickHigh)
        Event_MouseAll(events.stick + 3);
    // Buttons 1-8 each raise their own event while held.
    if (state.buttons == 0)
        return;
    for (int32_t n = 0; n < 8; ++n)
        if ((state.buttons & (1u << n)) != 0)
            Event_MouseAll(events.button + n);
}

}  // namespace

LegacyJoystickState Joystick_Read(int32_t id)
{
    LegacyJoystickState state;
    SDL_Joystick* joystick = JoystickOpen(id);
    if (joystick == nullptr)
        return state;
    // Read now, as the desktop joystick interface answers.
    SDL_JoystickUpdate();
    state.present = true;
    const char* name = SDL_JoystickName(joystick);
    state.name = name != nullptr ? name : "";
    state.axisCount = SDL_JoystickNumAxes(joystick);
    for (int32_t a = 0; a < kJoystickAxisCount && a < state.axisCount; ++a)
        state.axes[a] = int32_t(SDL_JoystickGetAxis(joystick, a)) + 32768;
    state.buttonCount = SDL_JoystickNumButtons(joystick);
    // Only the first 32 buttons fit the bit mask.
    for (int32_t b = 0; b < kJoystickButtonLimit && b < state.buttonCount; ++b)
        if (SDL_JoystickGetButton(joystick, b) != 0)
            state.buttons |= 1u << b;
    state.hasPov = SDL_JoystickNumHats(joystick) > 0;
    if (state.hasPov)
        state.pov = JoystickPov(SDL_JoystickGetHat(joystick, 0));
    return state;
}

int32_t Joystick_DirectionKey(bool present, int32_t x, int32_t y)
{
    if (!present)
        return 101;
    // Example: x 10000 and y 50000 give 97 + 0 = 97; both centred give 98 + 3 = 101, the same as
    // no joystick.
    int32_t key = x < kJoystickLow ? 97 : x > kJoystickHigh ? 99 : 98;
    key += y < kJoystickLow ? 6 : y > kJoystickHigh ? 0 : 3;
    return key;
}

void Joystick_Events()
{
    if (CommandLine_Options.noDirectInput)
        return;
    // Worked out once; Joystick_Reset makes it be worked out again.
    if (g_anyJoystickEvent < 0)
        g_anyJoystickEvent = AnyJoystickEvent() ? 1 : 0;
    if (g_anyJoystickEvent == 0)
        return;
    if ((g_presence & kJoystickTestSoon) != 0) {
        g_presence &= ~kJoystickTestSoon;
        JoystickTestPresence();
    }
    for (int32_t id = 1; id <= 2; ++id) {
        if ((g_presence & (1u << (id - 1))) == 0)
            continue;
        const LegacyJoystickState state = Joystick_Read(id);
        if (state.present)
            JoystickStickEvents(state, kJoystickEvents[id - 1]);
    }
}

void Joystick_TestPresenceSoon() { g_presence |= kJoystickTestSoon; }

void Joystick_Reset()
{
    g_presence = kJoystickTestSoon;
    g_anyJoystickEvent = -1;
}
