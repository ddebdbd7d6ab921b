#pragma once
// The message vocabulary between the event pump and the game's window
// procedure. The pump turns every SDL event into the messages a desktop
// window would receive for it, with the same numbers and the same packing
// of the two parameters, so that the procedure reads like the message table
// the game was written against. Nothing here includes SDL.

#include <cstdint>

// The window procedure: answers 0 for a message it handled unless the
// message gives its result another meaning.
using WindowProcFn = intptr_t (*)(void* window, uint32_t message, uintptr_t wParam, intptr_t lParam);

enum : uint32_t {
    WM_DESTROY = 0x0002,
    WM_SIZE = 0x0005,
    WM_ACTIVATE = 0x0006,
    WM_SETFOCUS = 0x0007,
    WM_KILLFOCUS = 0x0008,
    WM_CLOSE = 0x0010,
    WM_QUIT = 0x0012,
    WM_ACTIVATEAPP = 0x001C,
    WM_SETCURSOR = 0x0020,
    WM_GETMINMAXINFO = 0x0024,
    WM_NCACTIVATE = 0x0086,
    WM_NCLBUTTONUP = 0x00A2,
    WM_NCRBUTTONUP = 0x00A5,
    WM_NCMBUTTONUP = 0x00A8,
    WM_KEYDOWN = 0x0100,
    WM_KEYUP = 0x0101,
    WM_CHAR = 0x0102,
    WM_SYSKEYDOWN = 0x0104,
    WM_SYSKEYUP = 0x0105,
    WM_SYSCHAR = 0x0106,
    WM_SYSCOMMAND = 0x0112,
    WM_MOUSEMOVE = 0x0200,
    WM_LBUTTONDOWN = 0x0201,
    WM_LBUTTONUP = 0x0202,
    WM_RBUTTONDOWN = 0x0204,
    WM_RBUTTONUP = 0x0205,
    WM_MBUTTONDOWN = 0x0207,
    WM_MBUTTONUP = 0x0208,
    WM_MOUSEWHEEL = 0x020A,
    WM_SIZING = 0x0214,
    // Touches beyond the first (which arrives as the mouse): wParam is the
    // touch device 1-9, lParam the packed client position.
    WM_POINTERUPDATE = 0x0245,
    WM_POINTERDOWN = 0x0246,
    WM_POINTERUP = 0x0247,
    WM_DEVICECHANGE = 0x0219,
    WM_EXITSIZEMOVE = 0x0232,
};

// WM_SIZE size types.
enum : uintptr_t { SIZE_RESTORED = 0, SIZE_MINIMIZED = 1, SIZE_MAXIMIZED = 2 };
// WM_ACTIVATE states.
enum : uintptr_t { WA_INACTIVE = 0, WA_ACTIVE = 1 };
// WM_SYSCOMMAND commands.
enum : uintptr_t { SC_KEYMENU = 0xF100, SC_CLOSE = 0xF060 };
// WM_SETCURSOR hit-test code of the client area.
constexpr int32_t HTCLIENT = 1;
// One notch of the mouse wheel.
constexpr int32_t WHEEL_DELTA = 120;

// Key-message parameter bits: repeat count in bits 0-15, scan code in
// 16-23, extended key (the right-hand Alt and Control, the navigation block
// and the keypad Enter), context (Alt held) and previous state (the key was
// already down: an auto-repeat).
constexpr int32_t KEY_SCAN_SHIFT = 16;
constexpr intptr_t KEY_EXTENDED = intptr_t{1} << 24;
constexpr intptr_t KEY_CONTEXT = intptr_t{1} << 29;
constexpr intptr_t KEY_PREVIOUS = intptr_t{1} << 30;
constexpr intptr_t KEY_TRANSITION = intptr_t{1} << 31;

// The scan codes that tell the two Shift keys apart.
constexpr uint32_t SCAN_LSHIFT = 0x2A;
constexpr uint32_t SCAN_RSHIFT = 0x36;

// Two signed 16-bit coordinates in one parameter, x low.
inline intptr_t Message_PackPoint(int32_t x, int32_t y)
{
    return static_cast<intptr_t>((static_cast<uint32_t>(y & 0xFFFF) << 16) | static_cast<uint32_t>(x & 0xFFFF));
}
inline int32_t Message_LowSigned(intptr_t value) { return static_cast<int16_t>(value & 0xFFFF); }
inline int32_t Message_HighSigned(intptr_t value) { return static_cast<int16_t>((value >> 16) & 0xFFFF); }
inline uint32_t Message_LowWord(intptr_t value) { return static_cast<uint32_t>(value) & 0xFFFF; }
inline uint32_t Message_HighWord(intptr_t value) { return (static_cast<uint32_t>(value) >> 16) & 0xFFFF; }
