#pragma once
// Keyboard and mouse state. It exists twice: the live copy, written by the
// window procedure whenever a message arrives, and the step copy, latched
// from it once per game step by `IO_Update`, which every script query,
// input event and the recorder read, so that one step sees one consistent
// picture however many messages arrived during it. Every table is a fixed
// global; nothing is allocated. Main thread only.
//
// Key codes are virtual keys 0-255 after the key map; mouse buttons are
// 1 left, 2 right, 3 middle; mouse devices are 0-9 (0 is the mouse).
//
// A press and its release that both arrive before the next latch reach the
// step as both: the key or button reads pressed and released in that step.

#include <cstdint>

constexpr int32_t IO_KEY_COUNT = 256;
constexpr int32_t IO_BUTTON_COUNT = 3;
constexpr int32_t IO_DEVICE_COUNT = 10;
// Typed text: code points with a terminator; the text restarts when it has
// reached `IO_TEXT_RESTART` characters; `IO_SetKeyboardString` keeps at
// most `IO_TEXT_SET_LIMIT`.
constexpr int32_t IO_TEXT_CAPACITY = 1025;
constexpr int32_t IO_TEXT_RESTART = 1023;
constexpr int32_t IO_TEXT_SET_LIMIT = 1024;

enum : int32_t { MOUSE_NONE = 0, MOUSE_LEFT = 1, MOUSE_RIGHT = 2, MOUSE_MIDDLE = 3 };

struct IO_LiveState {
    uint8_t keyDown[IO_KEY_COUNT];
    uint8_t keyPressed[IO_KEY_COUNT];
    uint8_t keyReleased[IO_KEY_COUNT];
    int32_t lastKey;             // the key of the latest key-down
    int32_t currentKey;          // the key held now (`keyboard_key`)
    int32_t previousCurrentKey;  // the current key before the latest key-down
    int32_t text[IO_TEXT_CAPACITY];
    int32_t lastChar;
    // Mouse device 0; button tables indexed by button - 1.
    int32_t lastButton;
    int32_t currentButton;
    uint8_t buttonHeld[IO_BUTTON_COUNT];
    uint8_t buttonPressed[IO_BUTTON_COUNT];
    uint8_t buttonReleased[IO_BUTTON_COUNT];
    uint8_t wheelUp;
    uint8_t wheelDown;
    int32_t windowX;  // client coordinates of the latest mouse move
    int32_t windowY;
    // Touch devices 1-9 (entry 0 unused): their one button and position,
    // latched only for a device that a touch has reached, so that a
    // device no touch ever used keeps what scripts set on its step side.
    uint8_t touchSeen[IO_DEVICE_COUNT];
    uint8_t touchHeld[IO_DEVICE_COUNT];
    uint8_t touchPressed[IO_DEVICE_COUNT];
    uint8_t touchReleased[IO_DEVICE_COUNT];
    int32_t touchX[IO_DEVICE_COUNT];
    int32_t touchY[IO_DEVICE_COUNT];
};

struct IO_StepState {
    uint8_t keyDown[IO_KEY_COUNT];
    uint8_t keyPressed[IO_KEY_COUNT];
    uint8_t keyReleased[IO_KEY_COUNT];
    int32_t lastKey;
    int32_t currentKey;
    int32_t lastChar;
    int32_t text[IO_TEXT_CAPACITY];
    int32_t lastButton[IO_DEVICE_COUNT];
    int32_t currentButton[IO_DEVICE_COUNT];
    uint8_t buttonHeld[IO_DEVICE_COUNT][IO_BUTTON_COUNT];
    uint8_t buttonReleased[IO_DEVICE_COUNT][IO_BUTTON_COUNT];
    uint8_t buttonPressed[IO_DEVICE_COUNT][IO_BUTTON_COUNT];
    uint8_t wheelUp[IO_DEVICE_COUNT];
    uint8_t wheelDown[IO_DEVICE_COUNT];
    int32_t windowX[IO_DEVICE_COUNT];
    int32_t windowY[IO_DEVICE_COUNT];
    int32_t mouseX;  // device 0's window position for this step
    int32_t mouseY;
    int32_t cursorX;  // the pointer in screen coordinates at the latch
    int32_t cursorY;
    int32_t keyMap[IO_KEY_COUNT];
    int32_t frameCounter;  // calls of `IO_Update`
    bool firstLatch;
};

extern IO_LiveState IO_Live;
extern IO_StepState IO_Step;
// One length serves both copies of the typed text.
extern int32_t IO_TextLength;

// One pointing-device record: `flags` has bit 31 while the pointer is down
// (a left press writes bit 31 with bits 0 and 1, a release writes 0); x and
// y are client coordinates; `reserved` is never written by the mouse;
// `cleared` is set to 0 by every mouse write. Record 0 is the mouse;
// records 1-9 are the touch devices, written the same way by touches.
struct PointerRecord {
    uint32_t flags;
    int32_t x;
    int32_t y;
    int32_t reserved;
    int32_t cleared;
};
constexpr int32_t POINTER_COUNT = 128;
constexpr uint32_t POINTER_DOWN = 0x80000003u;
// The window side, written by the window procedure; the game side, which
// the entry refreshes from the window side before every frame.
extern PointerRecord PointerTable_Window[POINTER_COUNT];
extern PointerRecord PointerTable_Game[POINTER_COUNT];

// ---- Writers called by the window procedure -------------------------------------------

void Input_SetKeyDown(int32_t key, bool repeat);
void Input_SetKeyUp(int32_t key);
void Input_AddChar(int32_t character);
void Input_MouseButtonDown(int32_t button, int32_t x, int32_t y);
void Input_MouseButtonUp(int32_t button, int32_t x, int32_t y);
void Input_MouseMove(int32_t x, int32_t y);
// Touch device 1-9 down, up or moved at client (x, y): its first button on
// that device; other devices are ignored. The latch copies them into the
// step state as it does the mouse.
void Input_TouchDown(int32_t device, int32_t x, int32_t y);
void Input_TouchUp(int32_t device, int32_t x, int32_t y);
void Input_TouchMove(int32_t device, int32_t x, int32_t y);
// True: the message was handled.
bool Input_WheelUp();
bool Input_WheelDown();
// The six key tables, the last and current keys and the last character on
// both sides (application activation changes).
void IO_ClearKeyboard();

// ---- Readers and setters (an index out of range reads 0 and writes nothing) ---------

bool IO_KeyDown(int32_t key);
bool IO_KeyPressed(int32_t key);
bool IO_KeyReleased(int32_t key);
int32_t IO_GetCurrentKey();
void IO_SetCurrentKey(int32_t key);
int32_t IO_GetLastKey();
void IO_SetLastKey(int32_t key);
int32_t IO_GetLastChar();
void IO_SetLastChar(int32_t character);
// The step's typed text as UTF-8, in one buffer that the next call
// overwrites.
const char* IO_GetKeyboardString();
// Null empties both copies.
void IO_SetKeyboardString(const char* text);
int32_t IO_GetKeyMap(int32_t key);
void IO_SetKeyMap(int32_t key, int32_t mappedKey);
void IO_ResetKeyMap();
int32_t IO_GetMouseButton(int32_t device);
void IO_SetMouseButton(int32_t button, int32_t device);
int32_t IO_GetLastButton(int32_t device);
void IO_SetLastButton(int32_t button, int32_t device);
bool IO_ButtonDown(int32_t button, int32_t device);
bool IO_ButtonPressed(int32_t button, int32_t device);
bool IO_ButtonReleased(int32_t button, int32_t device);
bool IO_WheelUp(int32_t device);
bool IO_WheelDown(int32_t device);

// Which of a key's or button's step tables a script query reads.
enum class IOEdge { Down, Pressed, Released };
// The key queries of scripts: keys 0 and 1 ask about every key (1: any,
// 0: none).
bool IO_KeyCheckStep(int32_t key, IOEdge edge);
// The mouse button queries of one device: button -1 asks about any of the
// three buttons, 0 about none.
bool IO_MouseCheck(int32_t button, int32_t device, IOEdge edge);
void IO_ClearKey(int32_t key);
void IO_ClearMouseButton(int32_t button, int32_t device);
void IO_ClearDevice(int32_t device);
void IO_Clear();

// ---- Lifecycle ------------------------------------------------------------------------

// Start-up step "IO Init": zeroes the game-side pointer table, clears all
// state, resets the key map and opens the recording or playback file.
void IO_Init();
void IO_Shutdown();
// Once per step: the latch, the gamepads and the virtual keys (or the
// playback record instead of all three), then the recorder.
void IO_Update();
// Copies the live state into the step state (the latch proper).
void Input_LatchFrame();
// As every step begins: the step's key and button pressed and released
// marks and the wheels are cleared (keys down, buttons held and positions
// stay).
void IO_ClearStepMarks();
