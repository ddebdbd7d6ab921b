#pragma once
// Keys as the game knows them: the desktop virtual-key numbers (0-255) that
// the game's vk_ constants and key events use, made from SDL's key codes.
//
// The mapping follows the keyboard layout where the layout decides what a
// key means (letters, digits and the punctuation keys, by the character the
// key types) and falls back to the key's position for keys whose character
// has no virtual key of its own (the letter keys of a non-Latin layout keep
// the numbers of their US positions). The keypad answers with its digit
// keys while Num Lock is on and with the navigation keys while it is off.
// Nothing here includes SDL: the values are SDL's, passed as integers.

#include <cstdint>

enum VirtualKey : int32_t {
    VK_NONE = 0,
    VK_BACK = 8,
    VK_TAB = 9,
    VK_CLEAR = 12,
    VK_RETURN = 13,
    VK_SHIFT = 16,
    VK_CONTROL = 17,
    VK_MENU = 18,  // Alt
    VK_PAUSE = 19,
    VK_CAPITAL = 20,
    VK_ESCAPE = 27,
    VK_SPACE = 32,
    VK_PRIOR = 33,
    VK_NEXT = 34,
    VK_END = 35,
    VK_HOME = 36,
    VK_LEFT = 37,
    VK_UP = 38,
    VK_RIGHT = 39,
    VK_DOWN = 40,
    VK_SELECT = 41,
    VK_EXECUTE = 43,
    VK_SNAPSHOT = 44,
    VK_INSERT = 45,
    VK_DELETE = 46,
    VK_HELP = 47,
    VK_LWIN = 91,
    VK_RWIN = 92,
    VK_APPS = 93,
    VK_SLEEP = 95,
    VK_NUMPAD0 = 96,
    VK_MULTIPLY = 106,
    VK_ADD = 107,
    VK_SEPARATOR = 108,
    VK_SUBTRACT = 109,
    VK_DECIMAL = 110,
    VK_DIVIDE = 111,
    VK_F1 = 112,
    VK_F4 = 115,
    VK_F10 = 121,
    VK_NUMLOCK = 144,
    VK_SCROLL = 145,
    VK_LSHIFT = 160,
    VK_RSHIFT = 161,
    VK_LCONTROL = 162,
    VK_RCONTROL = 163,
    VK_LMENU = 164,
    VK_RMENU = 165,
    VK_BROWSER_BACK = 166,
    VK_BROWSER_FORWARD = 167,
    VK_BROWSER_REFRESH = 168,
    VK_BROWSER_STOP = 169,
    VK_BROWSER_SEARCH = 170,
    VK_BROWSER_FAVORITES = 171,
    VK_BROWSER_HOME = 172,
    VK_VOLUME_MUTE = 173,
    VK_VOLUME_DOWN = 174,
    VK_VOLUME_UP = 175,
    VK_MEDIA_NEXT_TRACK = 176,
    VK_MEDIA_PREV_TRACK = 177,
    VK_MEDIA_STOP = 178,
    VK_MEDIA_PLAY_PAUSE = 179,
    VK_LAUNCH_MAIL = 180,
    VK_LAUNCH_MEDIA_SELECT = 181,
    VK_LAUNCH_APP1 = 182,
    VK_LAUNCH_APP2 = 183,
    VK_OEM_1 = 186,       // ;:
    VK_OEM_PLUS = 187,    // =+
    VK_OEM_COMMA = 188,
    VK_OEM_MINUS = 189,
    VK_OEM_PERIOD = 190,
    VK_OEM_2 = 191,       // /?
    VK_OEM_3 = 192,       // `~
    VK_OEM_4 = 219,       // [{
    VK_OEM_5 = 220,       // backslash |
    VK_OEM_6 = 221,       // ]}
    VK_OEM_7 = 222,       // '"
    VK_OEM_102 = 226,     // the extra key beside the left Shift
};

// One key as a key message carries it: the virtual key (the generic Shift,
// Control and Alt for either side), whether it is an extended key (right
// Alt and Control, the navigation block, keypad Enter and divide), and the
// scan code that tells the two Shift keys apart. A key with no virtual key
// has `virtualKey` 0.
struct KeyMessage {
    int32_t virtualKey;
    bool extended;
    uint32_t scanCode;
};

// The key message for an SDL key (`SDL_Keycode`, `SDL_Scancode` and the
// `SDL_Keymod` in force).
KeyMessage KeyMap_FromSDL(int32_t keycode, int32_t scancode, uint16_t modifiers);
