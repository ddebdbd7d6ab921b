/*
 * Writes and reads one step of recorded input. The encoder writes the step state's fields in a
 * fixed order, as little-endian 32-bit words and raw table bytes. The decoder reads them back
 * through a cursor that moves forward field by field. Both functions must list the fields in the
 * same order: inserting or moving a field in only one of them shifts every later field.
 */
#include "runner/run/InputRecord.h"

#include <algorithm>

namespace {

// The bound for decoded positions: a recorded x of 2,000,000 reads back as 1,000,000, and
// -5,000,000 reads back as -1,000,000.
constexpr int32_t kLargestPosition = 1000000;

// The writer and reader keep one cursor over the record, so that the two
// walk the fields in the same order.
struct RecordWriter {
    uint8_t* at;
    // Lowest byte first: 0x01020304 is written as 04 03 02 01, and -1 is written as FF FF FF FF.
    void S32(int32_t value)
    {
        const auto bits = static_cast<uint32_t>(value);
        for (int shift = 0; shift < 32; shift += 8)
            *at++ = static_cast<uint8_t>(bits >> shift);
    }
    void S32s(const int32_t* values, int32_t count)
    {
        for (int32_t i = 0; i < count; ++i) S32(values[i]);
    }
    void Bytes(const uint8_t* values, int32_t count)
    {
        for (int32_t i = 0; i < count; ++i) *at++ = values[i];
    }
};

struct RecordReader {
    const uint8_t* at;
    int32_t S32()
    {
        uint32_t bits = 0;
        for (int shift = 0; shift < 32; shift += 8)
            bits |= uint32_t(*at++) << shift;
        return static_cast<int32_t>(bits);
    }
    void S32s(int32_t* values, int32_t count)
    {
        for (int32_t i = 0; i < count; ++i) values[i] = S32();
    }
    void Flags(uint8_t* values, int32_t count)
    {
        // Any nonzero byte from the file reads as 1, so 0x7F becomes 1, while 0 stays 0.
        for (int32_t i = 0; i < count; ++i) values[i] = *at++ != 0 ? 1 : 0;
    }
    int32_t Position() { return std::clamp(S32(), -kLargestPosition, kLargestPosition); }
};

}  // namespace

void InputRecord_Encode(const IO_StepState& step, uint8_t* out)
{
    RecordWriter w{out};
    w.S32(step.lastChar);
    w.S32s(step.text, IO_TEXT_CAPACITY);
    w.S32(step.lastKey);
    w.S32(step.currentKey);
    w.Bytes(step.keyDown, IO_KEY_COUNT);
    w.Bytes(step.keyReleased, IO_KEY_COUNT);
    w.Bytes(step.keyPressed, IO_KEY_COUNT);
    w.S32s(step.lastButton, IO_DEVICE_COUNT);
    w.S32s(step.currentButton, IO_DEVICE_COUNT);
    // The button tables are copied as their bytes in memory order, [device][button - 1], and
    // decoding reads them back the same way.
    w.Bytes(reinterpret_cast<const uint8_t*>(&step.buttonHeld), IO_DEVICE_COUNT * IO_BUTTON_COUNT);
    w.Bytes(reinterpret_cast<const uint8_t*>(&step.buttonReleased), IO_DEVICE_COUNT * IO_BUTTON_COUNT);
    w.Bytes(reinterpret_cast<const uint8_t*>(&step.buttonPressed), IO_DEVICE_COUNT * IO_BUTTON_COUNT);
    w.Bytes(step.wheelUp, IO_DEVICE_COUNT);
    w.Bytes(step.wheelDown, IO_DEVICE_COUNT);
    w.S32(step.cursorX);
    w.S32(step.cursorY);
    w.S32(step.mouseX);
    w.S32(step.mouseY);
}

void InputRecord_Decode(const uint8_t* in, IO_StepState& step)
{
    RecordReader r{in};
    step.lastChar = r.S32();
    r.S32s(step.text, IO_TEXT_CAPACITY);
    // Even if the file's text has no terminator, the last code point is forced to 0, so the text
    // ends inside its table.
    step.text[IO_TEXT_CAPACITY - 1] = 0;
    step.lastKey = r.S32();
    step.currentKey = r.S32();
    r.Flags(step.keyDown, IO_KEY_COUNT);
    r.Flags(step.keyReleased, IO_KEY_COUNT);
    r.Flags(step.keyPressed, IO_KEY_COUNT);
    r.S32s(step.lastButton, IO_DEVICE_COUNT);
    r.S32s(step.currentButton, IO_DEVICE_COUNT);
    r.Flags(reinterpret_cast<uint8_t*>(&step.buttonHeld), IO_DEVICE_COUNT * IO_BUTTON_COUNT);
    r.Flags(reinterpret_cast<uint8_t*>(&step.buttonReleased), IO_DEVICE_COUNT * IO_BUTTON_COUNT);
    r.Flags(reinterpret_cast<uint8_t*>(&step.buttonPressed), IO_DEVICE_COUNT * IO_BUTTON_COUNT);
    r.Flags(step.wheelUp, IO_DEVICE_COUNT);
    r.Flags(step.wheelDown, IO_DEVICE_COUNT);
    step.cursorX = r.Position();
    step.cursorY = r.Position();
    // Device 0's window position is set to the clamped mouse position, not read from the record.
    step.mouseX = step.windowX[0] = r.Position();
    step.mouseY = step.windowY[0] = r.Position();
}
