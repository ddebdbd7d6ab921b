/*
 * Keeps two copies of keyboard, mouse and touch input. The window procedure's Input_ writers
 * update IO_Live as messages arrive, and Input_LatchFrame, called from IO_Update once a step,
 * copies it into IO_Step, which every IO_ reader queries. Held states are copied over, while
 * pressed and released marks are ORed in and then cleared on the live side, so each mark is
 * latched once. IO_Update clears the step marks, then takes either a playback record or the latch
 * with gamepads and virtual keys, then records. Setters that write only IO_Step last until the
 * next latch copies over the same field.
 */
#include "runner/run/InputState.h"

#include <cstring>

#include "runner/run/GamepadDevices.h"
#include "runner/platform/Window.h"
#include "runner/run/InputRecording.h"
#include "runner/run/VirtualKeys.h"

IO_LiveState IO_Live;
// The key map starts as identity (key k maps to k), and firstLatch makes the first latch seed
// IO_Live from anything set on the step side before it.
IO_StepState IO_Step = [] {
    IO_StepState step{};
    step.firstLatch = true;
    for (int32_t key = 0; key < IO_KEY_COUNT; ++key) step.keyMap[key] = key;
    return step;
}();
// Count of code points in the text, shared by both copies; the terminator sits at this index.
int32_t IO_TextLength = 0;
PointerRecord PointerTable_Window[POINTER_COUNT];
PointerRecord PointerTable_Game[POINTER_COUNT];

namespace {

// Four bytes per code point and a terminator.
char g_keyboardString[IO_TEXT_CAPACITY * 4 + 1];

bool ValidKey(int32_t key) { return key >= 0 && key < IO_KEY_COUNT; }
// Buttons 1-3 only; the button tables are indexed by button - 1, so left is entry 0.
bool ValidButton(int32_t button) { return button >= MOUSE_LEFT && button <= MOUSE_MIDDLE; }
bool ValidDevice(int32_t device) { return device >= 0 && device < IO_DEVICE_COUNT; }

void TerminateText()
{
    // Relies on IO_TextLength staying below IO_TEXT_CAPACITY, which the restart in Input_AddChar
    // ensures.
    IO_Live.text[IO_TextLength] = 0;
}

// Appends the UTF-8 form of one code point; a value that is no character
// becomes U+FFFD.
char* EncodeUtf8(char* out, int32_t code)
{
    auto c = static_cast<uint32_t>(code);
    // A negative code point becomes a large unsigned value here and so also turns into U+FFFD,
    // which takes three bytes. Example: U+00E9 takes the two-byte branch, giving 0xC3 0xA9.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    if (c < 0x80) {
        *out++ = static_cast<char>(c);
    } else if (c < 0x800) {
        *out++ = static_cast<char>(0xC0 | (c >> 6));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (c >> 12));
        *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (c >> 18));
        *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

// Reads one code point and advances past it. A malformed or cut-off
// sequence gives U+FFFD and advances by one byte, so that a bad text never
// reads past its terminator.
int32_t DecodeUtf8(const unsigned char*& p)
{
    const unsigned char lead = *p;
    int32_t length = 0;
    uint32_t code = 0;
    if (lead < 0x80) { ++p; return lead; }
    // Example: 0xC3 0xA9 sets length 2 and code 0x03; the continuation adds 0x29, giving (0x03 <<
    // 6) | 0x29 = 0xE9. A terminator fails the continuation test, so a cut-off sequence stops
    // before it.
    if ((lead & 0xE0) == 0xC0) { length = 2; code = lead & 0x1F; }
    else if ((lead & 0xF0) == 0xE0) { length = 3; code = lead & 0x0F; }
    else if ((lead & 0xF8) == 0xF0) { length = 4; code = lead & 0x07; }
    else { ++p; return 0xFFFD; }
    for (int32_t i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80) { ++p; return 0xFFFD; }
        code = (code << 6) | (p[i] & 0x3F);
    }
    p += length;
    return static_cast<int32_t>(code);
}

void ClearKeyTables(uint8_t* down, uint8_t* pressed, uint8_t* released)
{
    std::memset(down, 0, IO_KEY_COUNT);
    std::memset(pressed, 0, IO_KEY_COUNT);
    std::memset(released, 0, IO_KEY_COUNT);
}

void ClearLiveMouse()
{
    // Leaves windowX and windowY: a clear drops buttons and wheels, not the position.
    IO_Live.lastButton = IO_Live.currentButton = MOUSE_NONE;
    std::memset(IO_Live.buttonHeld, 0, sizeof IO_Live.buttonHeld);
    std::memset(IO_Live.buttonPressed, 0, sizeof IO_Live.buttonPressed);
    std::memset(IO_Live.buttonReleased, 0, sizeof IO_Live.buttonReleased);
    IO_Live.wheelUp = IO_Live.wheelDown = 0;
}

void ClearStepDevice(int32_t device)
{
    IO_Step.lastButton[device] = IO_Step.currentButton[device] = MOUSE_NONE;
    std::memset(IO_Step.buttonHeld[device], 0, IO_BUTTON_COUNT);
    std::memset(IO_Step.buttonPressed[device], 0, IO_BUTTON_COUNT);
    std::memset(IO_Step.buttonReleased[device], 0, IO_BUTTON_COUNT);
    IO_Step.wheelUp[device] = IO_Step.wheelDown[device] = 0;
}

void WritePointer(uint32_t flags, int32_t x, int32_t y, int32_t device = 0)
{
    // Device 0, the default, is the mouse's record; touches pass 1-9. flags is POINTER_DOWN on a
    // left or touch press and 0 on the release.
    PointerRecord& record = PointerTable_Window[device];
    record.flags = flags;
    record.x = x;
    record.y = y;
    record.cleared = 0;
}

// The first latch takes over whatever the step state was given before the
// game began (a keyboard string set at start, the keys of a playback).
void SeedLiveFromStep()
{
    // Without this, the first CopyLiveToStep would overwrite the step's text, key and button
    // tables with the empty live ones and lose the state set before it.
    std::memcpy(IO_Live.text, IO_Step.text, sizeof IO_Live.text);
    IO_Live.lastChar = IO_Step.lastChar;
    IO_Live.lastKey = IO_Step.lastKey;
    IO_Live.currentKey = IO_Step.currentKey;
    std::memcpy(IO_Live.keyDown, IO_Step.keyDown, IO_KEY_COUNT);
    std::memcpy(IO_Live.keyPressed, IO_Step.keyPressed, IO_KEY_COUNT);
    std::memcpy(IO_Live.keyReleased, IO_Step.keyReleased, IO_KEY_COUNT);
    IO_Live.lastButton = IO_Step.lastButton[0];
    IO_Live.currentButton = IO_Step.currentButton[0];
    std::memcpy(IO_Live.buttonHeld, IO_Step.buttonHeld[0], IO_BUTTON_COUNT);
    std::memcpy(IO_Live.buttonReleased, IO_Step.buttonReleased[0], IO_BUTTON_COUNT);
    std::memcpy(IO_Live.buttonPressed, IO_Step.buttonPressed[0], IO_BUTTON_COUNT);
    IO_Live.wheelUp = IO_Step.wheelUp[0];
    IO_Live.wheelDown = IO_Step.wheelDown[0];
}

void TakeMousePosition()
{
    int32_t x = 0, y = 0;
    // The screen position is kept from the previous step when the window cannot report it.
    if (SDLWindow_CursorScreenPosition(&x, &y)) {
        IO_Step.cursorX = x;
        IO_Step.cursorY = y;
    }
    // The client position from the latest Input_MouseMove reaches the step's mouse fields, its
    // device-0 window fields and window pointer record 0 together.
    IO_Step.mouseX = IO_Step.windowX[0] = PointerTable_Window[0].x = IO_Live.windowX;
    IO_Step.mouseY = IO_Step.windowY[0] = PointerTable_Window[0].y = IO_Live.windowY;
    PointerTable_Window[0].cleared = 0;
}

void OrInto(uint8_t* to, const uint8_t* from, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) to[i] |= from[i];
}

void CopyLiveToStep()
{
    IO_Step.lastChar = IO_Live.lastChar;
    // Held states and text are replaced by the live values; pressed and released marks are ORed
    // in, so a mark already on the step side in this step survives.
    std::memcpy(IO_Step.text, IO_Live.text, sizeof IO_Step.text);
    IO_Step.lastKey = IO_Live.lastKey;
    IO_Step.currentKey = IO_Live.currentKey;
    std::memcpy(IO_Step.keyDown, IO_Live.keyDown, IO_KEY_COUNT);
    OrInto(IO_Step.keyPressed, IO_Live.keyPressed, IO_KEY_COUNT);
    OrInto(IO_Step.keyReleased, IO_Live.keyReleased, IO_KEY_COUNT);
    IO_Step.lastButton[0] = IO_Live.lastButton;
    IO_Step.currentButton[0] = IO_Live.currentButton;
    std::memcpy(IO_Step.buttonHeld[0], IO_Live.buttonHeld, IO_BUTTON_COUNT);
    OrInto(IO_Step.buttonPressed[0], IO_Live.buttonPressed, IO_BUTTON_COUNT);
    OrInto(IO_Step.buttonReleased[0], IO_Live.buttonReleased, IO_BUTTON_COUNT);
    IO_Step.wheelUp[0] = IO_Live.wheelUp;
    IO_Step.wheelDown[0] = IO_Live.wheelDown;
    for (int32_t device = 1; device < IO_DEVICE_COUNT; ++device) {
        if (IO_Live.touchSeen[device] == 0)
            continue;
        // A touch is the left button, entry 0, of its device.
        IO_Step.buttonHeld[device][0] = IO_Live.touchHeld[device];
        IO_Step.buttonPressed[device][0] |= IO_Live.touchPressed[device];
        IO_Step.buttonReleased[device][0] |= IO_Live.touchReleased[device];
        // lastButton turns left on a press. currentButton is left while held, none after a press
        // or release that is no longer held, and unchanged after a move alone.
        if (IO_Live.touchPressed[device] != 0)
            IO_Step.lastButton[device] = MOUSE_LEFT;
        if (IO_Live.touchHeld[device] != 0)
            IO_Step.currentButton[device] = MOUSE_LEFT;
        else if (IO_Live.touchPressed[device] != 0 || IO_Live.touchReleased[device] != 0)
            IO_Step.currentButton[device] = MOUSE_NONE;
        IO_Step.windowX[device] = IO_Live.touchX[device];
        IO_Step.windowY[device] = IO_Live.touchY[device];
    }
}

void ClearLiveMarks()
{
    // Marks are cleared only after CopyLiveToStep has ORed them in, so each is latched once;
    // touchSeen stays set, so the device keeps being latched.
    std::memset(IO_Live.keyPressed, 0, IO_KEY_COUNT);
    std::memset(IO_Live.keyReleased, 0, IO_KEY_COUNT);
    std::memset(IO_Live.buttonPressed, 0, IO_BUTTON_COUNT);
    std::memset(IO_Live.buttonReleased, 0, IO_BUTTON_COUNT);
    IO_Live.wheelUp = IO_Live.wheelDown = 0;
    std::memset(IO_Live.touchPressed, 0, sizeof IO_Live.touchPressed);
    std::memset(IO_Live.touchReleased, 0, sizeof IO_Live.touchReleased);
}

}  // namespace

void IO_ClearStepMarks()
{
    // Called by IO_Update before the latch or playback, so a step's marks come only from what
    // reached it in that step.
    std::memset(IO_Step.keyPressed, 0, IO_KEY_COUNT);
    std::memset(IO_Step.keyReleased, 0, IO_KEY_COUNT);
    for (int32_t device = 0; device < IO_DEVICE_COUNT; ++device) {
        std::memset(IO_Step.buttonPressed[device], 0, IO_BUTTON_COUNT);
        std::memset(IO_Step.buttonReleased[device], 0, IO_BUTTON_COUNT);
        IO_Step.wheelUp[device] = IO_Step.wheelDown[device] = 0;
    }
}

// ---- Writers --------------------------------------------------------------------------

void Input_SetKeyDown(int32_t key, bool repeat)
{
    // The map is applied before the range check, so a key mapped outside 0-255 is dropped.
    key = IO_GetKeyMap(key);
    if (!ValidKey(key)) return;
    // previousCurrentKey lets a key-up fall back: hold A, then B, then release B, and currentKey
    // returns to A while A is still down.
    IO_Live.previousCurrentKey = IO_Live.currentKey;
    IO_Live.lastKey = key;
    IO_Live.currentKey = key;
    // Pressed is set only on an up-to-down change and never for an auto-repeat, so holding a key
    // marks it once.
    if (IO_Live.keyDown[key] == 0 && !repeat) IO_Live.keyPressed[key] = 1;
    IO_Live.keyDown[key] = 1;
}

void Input_SetKeyUp(int32_t key)
{
    key = IO_GetKeyMap(key);
    if (!ValidKey(key)) return;
    // Only the current key's release moves currentKey; releasing another key leaves it. Released
    // is marked even for a key that was not down.
    if (key == IO_Live.currentKey) {
        const int32_t previous = IO_Live.previousCurrentKey;
        const bool previousHeld = ValidKey(previous) && IO_Live.keyDown[previous] == 1;
        IO_Live.currentKey = (previousHeld && previous != key) ? previous : 0;
    }
    IO_Live.keyDown[key] = 0;
    IO_Live.keyReleased[key] = 1;
}

void Input_AddChar(int32_t character)
{
    IO_Live.lastChar = character;
    // At 1023 characters the text restarts with its last character: length 1023 becomes 1, then
    // the new character makes 2, so the terminator stays inside the capacity.
    if (IO_TextLength >= IO_TEXT_RESTART) {
        IO_Live.text[0] = IO_Live.text[IO_TextLength - 1];
        IO_TextLength = 1;
    }
    // 8 (backspace) removes one character; other codes below 32 only set lastChar.
    if (character == 8) {
        if (IO_TextLength > 0) --IO_TextLength;
    } else if (character >= 32) {
        IO_Live.text[IO_TextLength++] = character;
    }
    TerminateText();
}

void Input_MouseButtonDown(int32_t button, int32_t x, int32_t y)
{
    if (!ValidButton(button)) return;
    IO_Live.lastButton = IO_Live.currentButton = button;
    // Pressed is set only if the button was not already held. Only the left button writes the
    // pointer record.
    if (IO_Live.buttonHeld[button - 1] == 0) IO_Live.buttonPressed[button - 1] = 1;
    IO_Live.buttonHeld[button - 1] = 1;
    if (button == MOUSE_LEFT) WritePointer(POINTER_DOWN, x, y);
}

// The pressed mark stays: a click whose press and release both arrive
// before the next latch reaches the step as pressed and released, so no
// click is lost.
void Input_MouseButtonUp(int32_t button, int32_t x, int32_t y)
{
    // currentButton is cleared for any button-up, including a button out of range.
    IO_Live.currentButton = MOUSE_NONE;
    if (!ValidButton(button)) return;
    IO_Live.buttonHeld[button - 1] = 0;
    IO_Live.buttonReleased[button - 1] = 1;
    if (button == MOUSE_LEFT) WritePointer(0, x, y);
}

void Input_MouseMove(int32_t x, int32_t y)
{
    // Live only; the latch copies it to the step and to the pointer record.
    IO_Live.windowX = x;
    IO_Live.windowY = y;
}

void Input_TouchDown(int32_t device, int32_t x, int32_t y)
{
    if (device < 1 || device >= IO_DEVICE_COUNT) return;
    IO_Live.touchSeen[device] = 1;
    if (IO_Live.touchHeld[device] == 0) IO_Live.touchPressed[device] = 1;
    IO_Live.touchHeld[device] = 1;
    IO_Live.touchX[device] = x;
    IO_Live.touchY[device] = y;
    WritePointer(POINTER_DOWN, x, y, device);
}

void Input_TouchUp(int32_t device, int32_t x, int32_t y)
{
    if (device < 1 || device >= IO_DEVICE_COUNT) return;
    IO_Live.touchSeen[device] = 1;
    IO_Live.touchHeld[device] = 0;
    IO_Live.touchReleased[device] = 1;
    IO_Live.touchX[device] = x;
    IO_Live.touchY[device] = y;
    WritePointer(0, x, y, device);
}

void Input_TouchMove(int32_t device, int32_t x, int32_t y)
{
    if (device < 1 || device >= IO_DEVICE_COUNT) return;
    IO_Live.touchSeen[device] = 1;
    IO_Live.touchX[device] = x;
    IO_Live.touchY[device] = y;
    // A move changes only the position of the pointer record, not its flags.
    PointerRecord& record = PointerTable_Window[device];
    record.x = x;
    record.y = y;
    record.cleared = 0;
}

bool Input_WheelUp()
{
    // Wheel marks are latched to device 0 and cleared after each latch like the other marks.
    IO_Live.wheelUp = 1;
    return true;
}

bool Input_WheelDown()
{
    IO_Live.wheelDown = 1;
    return true;
}

void IO_ClearKeyboard()
{
    // Both sides are cleared, so the next latch cannot copy a stale key back into the step; the
    // typed text is left.
    ClearKeyTables(IO_Live.keyDown, IO_Live.keyPressed, IO_Live.keyReleased);
    ClearKeyTables(IO_Step.keyDown, IO_Step.keyPressed, IO_Step.keyReleased);
    IO_Live.lastKey = IO_Live.currentKey = IO_Live.previousCurrentKey = 0;
    IO_Step.lastKey = IO_Step.currentKey = 0;
    IO_Live.lastChar = IO_Step.lastChar = 0;
}

// ---- Readers and setters --------------------------------------------------------------

bool IO_KeyDown(int32_t key) { return ValidKey(key) && IO_Step.keyDown[key] != 0; }
bool IO_KeyPressed(int32_t key) { return ValidKey(key) && IO_Step.keyPressed[key] != 0; }
bool IO_KeyReleased(int32_t key) { return ValidKey(key) && IO_Step.keyReleased[key] != 0; }

int32_t IO_GetCurrentKey() { return IO_Step.currentKey; }

void IO_SetCurrentKey(int32_t key)
{
    // Values above 255 are ignored; the next latch overwrites the step's currentKey with the live
    // one.
    if (key > 255) return;
    IO_Step.currentKey = key;
}

int32_t IO_GetLastKey() { return IO_Step.lastKey; }

void IO_SetLastKey(int32_t key)
{
    // Clearing the live currentKey makes the next latch set the step's currentKey to 0 too.
    IO_Step.lastKey = IO_Live.lastKey = key;
    IO_Live.currentKey = 0;
}

int32_t IO_GetLastChar() { return IO_Step.lastChar; }

void IO_SetLastChar(int32_t character)
{
    // Stored as a signed byte: 65 stays 65, 200 becomes -56, 300 becomes 44.
    const int32_t stored = static_cast<int8_t>(static_cast<uint8_t>(character));
    IO_Step.lastChar = IO_Live.lastChar = stored;
}

const char* IO_GetKeyboardString()
{
    // Encodes at most IO_TEXT_CAPACITY - 1 code points of at most four bytes each, which the
    // buffer fits together with its terminator.
    char* out = g_keyboardString;
    for (int32_t i = 0; i < IO_TEXT_CAPACITY - 1 && IO_Step.text[i] != 0; ++i)
        out = EncodeUtf8(out, IO_Step.text[i]);
    *out = '\0';
    return g_keyboardString;
}

void IO_SetKeyboardString(const char* text)
{
    // Keeps at most IO_TEXT_SET_LIMIT (1024) code points, so a terminator at text[1024] takes the
    // last slot. Copying to IO_Live keeps the next latch from overwriting the new text.
    int32_t length = 0;
    if (text != nullptr) {
        const auto* p = reinterpret_cast<const unsigned char*>(text);
        while (*p != 0 && length < IO_TEXT_SET_LIMIT) IO_Step.text[length++] = DecodeUtf8(p);
    }
    IO_Step.text[length] = 0;
    IO_TextLength = length;
    std::memcpy(IO_Live.text, IO_Step.text, sizeof IO_Live.text);
}

// Keys outside 0-255 pass through unmapped; a mapped value is not range-checked here but by
// Input_SetKeyDown.
int32_t IO_GetKeyMap(int32_t key) { return ValidKey(key) ? IO_Step.keyMap[key] : key; }

void IO_SetKeyMap(int32_t key, int32_t mappedKey)
{
    if (ValidKey(key)) IO_Step.keyMap[key] = mappedKey;
}

void IO_ResetKeyMap()
{
    for (int32_t key = 0; key < IO_KEY_COUNT; ++key) IO_Step.keyMap[key] = key;
}

int32_t IO_GetMouseButton(int32_t device) { return ValidDevice(device) ? IO_Step.currentButton[device] : 0; }

void IO_SetMouseButton(int32_t button, int32_t device)
{
    // Step side only: device 0 is overwritten by the next latch, and a touch device only once a
    // touch reaches it.
    if (ValidDevice(device)) IO_Step.currentButton[device] = button;
}

int32_t IO_GetLastButton(int32_t device) { return ValidDevice(device) ? IO_Step.lastButton[device] : 0; }

void IO_SetLastButton(int32_t button, int32_t device)
{
    if (ValidDevice(device)) IO_Step.lastButton[device] = button;
}

bool IO_ButtonDown(int32_t button, int32_t device)
{
    return ValidButton(button) && ValidDevice(device) && IO_Step.buttonHeld[device][button - 1] != 0;
}

bool IO_ButtonPressed(int32_t button, int32_t device)
{
    return ValidButton(button) && ValidDevice(device) && IO_Step.buttonPressed[device][button - 1] != 0;
}

bool IO_ButtonReleased(int32_t button, int32_t device)
{
    return ValidButton(button) && ValidDevice(device) && IO_Step.buttonReleased[device][button - 1] != 0;
}

bool IO_KeyCheckStep(int32_t key, IOEdge edge)
{
    const auto table = [edge](int32_t k) {
        switch (edge) {
        case IOEdge::Down: return IO_KeyDown(k);
        case IOEdge::Pressed: return IO_KeyPressed(k);
        case IOEdge::Released: return IO_KeyReleased(k);
        }
        return false;
    };
    // Keys 0 and 1 scan all 256 tables, keys 0 and 1 included. With any key down,
    // IO_KeyCheckStep(1, Down) is true and (0, Down) is false. Negative keys answer false.
    if (key == 0 || key == 1) {
        bool any = false;
        for (int32_t k = 0; k < IO_KEY_COUNT && !any; ++k)
            any = table(k);
        return key == 1 ? any : !any;
    }
    return key >= 2 && table(key);
}

bool IO_MouseCheck(int32_t button, int32_t device, IOEdge edge)
{
    const auto table = [edge, device](int32_t b) {
        switch (edge) {
        case IOEdge::Down: return IO_ButtonDown(b, device);
        case IOEdge::Pressed: return IO_ButtonPressed(b, device);
        case IOEdge::Released: return IO_ButtonReleased(b, device);
        }
        return false;
    };
    // Any other button goes to the table functions, which answer false when the button or device
    // is out of range.
    if (button == -1 || button == 0) {
        bool any = false;
        for (int32_t b = 1; b <= 3; ++b)
            any = any || table(b);
        return button == -1 ? any : !any;
    }
    return table(button);
}

bool IO_WheelUp(int32_t device) { return ValidDevice(device) && IO_Step.wheelUp[device] != 0; }
bool IO_WheelDown(int32_t device) { return ValidDevice(device) && IO_Step.wheelDown[device] != 0; }

void IO_ClearKey(int32_t key)
{
    if (!ValidKey(key)) return;
    IO_Live.keyDown[key] = IO_Live.keyPressed[key] = IO_Live.keyReleased[key] = 0;
    IO_Step.keyDown[key] = IO_Step.keyPressed[key] = IO_Step.keyReleased[key] = 0;
}

void IO_ClearMouseButton(int32_t button, int32_t device)
{
    if (!ValidButton(button) || !ValidDevice(device)) return;
    const int32_t b = button - 1;
    IO_Step.buttonHeld[device][b] = IO_Step.buttonPressed[device][b] = IO_Step.buttonReleased[device][b] = 0;
    // Only device 0 has live button tables; the live state of touch devices is not cleared here.
    if (device == 0) IO_Live.buttonHeld[b] = IO_Live.buttonPressed[b] = IO_Live.buttonReleased[b] = 0;
}

void IO_ClearDevice(int32_t device)
{
    if (!ValidDevice(device)) return;
    ClearStepDevice(device);
    if (device == 0) ClearLiveMouse();
}

void IO_Clear()
{
    IO_TextLength = 0;
    IO_Live.text[0] = IO_Step.text[0] = 0;
    IO_ClearKeyboard();
    IO_ClearDevice(0);
}

// ---- Lifecycle ------------------------------------------------------------------------

void IO_Init()
{
    std::memset(PointerTable_Game, 0, sizeof PointerTable_Game);
    IO_Clear();
    IO_ResetKeyMap();
    IO_OpenRecording();
}

// The virtual keys of `options.ini` were read while the game loaded, before
// IO start: the table is emptied here, at the end of the pass.
void IO_Shutdown()
{
    Gamepad_Stop();
    IO_CloseRecording();
    IO_ResetVirtualKeys();
}

void IO_Update()
{
    ++IO_Step.frameCounter;
    // Marks are cleared first so they hold only this step. The record is written last so it holds
    // the step after playback or latch, gamepads and virtual keys.
    IO_ClearStepMarks();
    if (!IO_PlaybackStep()) {
        Input_LatchFrame();
        Gamepad_Poll();
        IO_UpdateVirtualKeys();
    }
    IO_RecordStep();
}

// The two Shift keys arrive as messages of their own (the pump tells them
// apart by scan code), so they are latched like every other key rather
// than polled: a tap that begins and ends between two latches still
// reaches the step.
void Input_LatchFrame()
{
    if (IO_Step.firstLatch) {
        IO_Step.firstLatch = false;
        SeedLiveFromStep();
    }
    TakeMousePosition();
    CopyLiveToStep();
    ClearLiveMarks();
}
