#pragma once
// The two legacy joysticks: the joystick built-ins of games of the older
// format and the joystick stage of the step, which turns the sticks and
// buttons into mouse events with joystick sub-numbers (16-19 and 21-28 for
// the first joystick, 31-34 and 36-43 for the second). The first two
// joysticks SDL lists are joysticks 1 and 2; positions are read on the
// 0-65,535 scale with the centre at 32,768, as the desktop joystick
// interface reports them. Main thread only.

#include <cstdint>

// Legacy joystick ids: 2 selects the second joystick, any other the first.
struct LegacyJoystickState {
    bool present = false;
    // Axes x, y, z, r, u, v on 0-65,535; an axis the stick lacks reads 0.
    int32_t axes[6] = {};
    int32_t axisCount = 0;
    int32_t buttonCount = 0;
    uint32_t buttons = 0;  // bit n - 1 for button n (1-32)
    int32_t pov = -1;      // hundredths of a degree, -1 centred
    bool hasPov = false;
    const char* name = "";
};

// What joystick `id` reports now (not present when there is none).
LegacyJoystickState Joystick_Read(int32_t id);

// The numeric-keypad key of a stick's direction (97-105; 101 centred or
// absent), from positions on 0-65,535.
int32_t Joystick_DirectionKey(bool present, int32_t x, int32_t y);

// The joystick stage of the step: nothing with "-nodirectinput" or when no
// object has a joystick event (decided once, at the first stage).
void Joystick_Events();
// Asks for the presence test before the next stage (a device arrived or
// left).
void Joystick_TestPresenceSoon();
// Forgets the cached answer and the presence (a new game).
void Joystick_Reset();
