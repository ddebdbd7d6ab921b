#pragma once
// One step of recorded input: the fields of the step state that a game
// reads, in a fixed little-endian layout of 5,086 bytes with no header, so
// that a recording is a plain sequence of records, one a step.
//
// | offset | bytes | field |
// |---|---|---|
// | 0 | 4 | last character |
// | 4 | 4,100 | typed text (1,025 code points) |
// | 4,104 | 4 | last key |
// | 4,108 | 4 | current key |
// | 4,112 | 256 | key down |
// | 4,368 | 256 | key released |
// | 4,624 | 256 | key pressed |
// | 4,880 | 40 | last button of devices 0-9 |
// | 4,920 | 40 | current button of devices 0-9 |
// | 4,960 | 30 | button held, [device][button - 1] |
// | 4,990 | 30 | button released |
// | 5,020 | 30 | button pressed |
// | 5,050 | 10 | wheel up of devices 0-9 |
// | 5,060 | 10 | wheel down of devices 0-9 |
// | 5,070 | 8 | pointer in screen coordinates (x, y) |
// | 5,078 | 4 | mouse x (window) |
// | 5,082 | 4 | mouse y (window) |

#include <cstddef>
#include <cstdint>

#include "runner/run/InputState.h"

constexpr size_t INPUT_RECORD_SIZE = 5086;

// Writes the step state's recorded fields.
void InputRecord_Encode(const IO_StepState& step, uint8_t* out);

// Reads one record into the step state. A record comes from a file, so it
// is made safe on the way in: table bytes read as 0 or 1, the typed text
// always ends inside its table, and positions lie within +-1,000,000
// pixels. A record written by `InputRecord_Encode` reads back unchanged.
// Device 0's window position follows the mouse position, as the latch
// sets it.
void InputRecord_Decode(const uint8_t* in, IO_StepState& step);
