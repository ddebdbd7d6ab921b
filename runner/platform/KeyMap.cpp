/*
 * Maps an SDL key to the desktop virtual key, extended flag and scan code that the event pump puts
 * into its key messages. KeyMap_FromSDL tries its rules in a fixed order: keypad keys by Num Lock,
 * then keys whose meaning does not depend on the layout, then the digit row by position, then
 * letters, digits and punctuation by the layout's character, and last the US meaning of the
 * position. The first match wins. A key that no rule matches maps to VK_NONE, which the pump
 * drops.
 */
#include "runner/platform/KeyMap.h"

#include <SDL.h>

#include "runner/platform/WindowMessages.h"

namespace {

struct NamedKey {
    SDL_Keycode keycode;
    int32_t virtualKey;
    // Navigation keys are extended, while the keypad keys that give the same virtual keys without
    // Num Lock are not, so the flag tells the two apart. Right Control and right Alt are extended
    // in the same way.
    bool extended;
    // Non-zero only for the two Shift keys: both give VK_SHIFT without the extended flag, so only
    // the scan code tells left from right.
    uint32_t scanCode;
};

// Keys whose meaning does not depend on the layout.
constexpr NamedKey kNamedKeys[] = {
    {SDLK_BACKSPACE, VK_BACK, false, 0},
    {SDLK_TAB, VK_TAB, false, 0},
    {SDLK_CLEAR, VK_CLEAR, false, 0},
    {SDLK_RETURN, VK_RETURN, false, 0},
    {SDLK_RETURN2, VK_RETURN, false, 0},
    {SDLK_PAUSE, VK_PAUSE, false, 0},
    {SDLK_CAPSLOCK, VK_CAPITAL, false, 0},
    {SDLK_ESCAPE, VK_ESCAPE, false, 0},
    {SDLK_SPACE, VK_SPACE, false, 0},
    {SDLK_PAGEUP, VK_PRIOR, true, 0},
    {SDLK_PAGEDOWN, VK_NEXT, true, 0},
    {SDLK_END, VK_END, true, 0},
    {SDLK_HOME, VK_HOME, true, 0},
    {SDLK_LEFT, VK_LEFT, true, 0},
    {SDLK_UP, VK_UP, true, 0},
    {SDLK_RIGHT, VK_RIGHT, true, 0},
    {SDLK_DOWN, VK_DOWN, true, 0},
    {SDLK_SELECT, VK_SELECT, false, 0},
    {SDLK_EXECUTE, VK_EXECUTE, false, 0},
    {SDLK_PRINTSCREEN, VK_SNAPSHOT, true, 0},
    {SDLK_INSERT, VK_INSERT, true, 0},
    {SDLK_DELETE, VK_DELETE, true, 0},
    {SDLK_HELP, VK_HELP, false, 0},
    {SDLK_LGUI, VK_LWIN, true, 0},
    {SDLK_RGUI, VK_RWIN, true, 0},
    {SDLK_APPLICATION, VK_APPS, true, 0},
    {SDLK_MENU, VK_APPS, true, 0},
    {SDLK_SLEEP, VK_SLEEP, false, 0},
    {SDLK_KP_MULTIPLY, VK_MULTIPLY, false, 0},
    {SDLK_KP_PLUS, VK_ADD, false, 0},
    {SDLK_SEPARATOR, VK_SEPARATOR, false, 0},
    {SDLK_KP_MINUS, VK_SUBTRACT, false, 0},
    {SDLK_KP_DIVIDE, VK_DIVIDE, true, 0},
    {SDLK_KP_ENTER, VK_RETURN, true, 0},
    {SDLK_F1, VK_F1 + 0, false, 0},
    {SDLK_F2, VK_F1 + 1, false, 0},
    {SDLK_F3, VK_F1 + 2, false, 0},
    {SDLK_F4, VK_F1 + 3, false, 0},
    {SDLK_F5, VK_F1 + 4, false, 0},
    {SDLK_F6, VK_F1 + 5, false, 0},
    {SDLK_F7, VK_F1 + 6, false, 0},
    {SDLK_F8, VK_F1 + 7, false, 0},
    {SDLK_F9, VK_F1 + 8, false, 0},
    {SDLK_F10, VK_F1 + 9, false, 0},
    {SDLK_F11, VK_F1 + 10, false, 0},
    {SDLK_F12, VK_F1 + 11, false, 0},
    {SDLK_F13, VK_F1 + 12, false, 0},
    {SDLK_F14, VK_F1 + 13, false, 0},
    {SDLK_F15, VK_F1 + 14, false, 0},
    {SDLK_F16, VK_F1 + 15, false, 0},
    {SDLK_F17, VK_F1 + 16, false, 0},
    {SDLK_F18, VK_F1 + 17, false, 0},
    {SDLK_F19, VK_F1 + 18, false, 0},
    {SDLK_F20, VK_F1 + 19, false, 0},
    {SDLK_F21, VK_F1 + 20, false, 0},
    {SDLK_F22, VK_F1 + 21, false, 0},
    {SDLK_F23, VK_F1 + 22, false, 0},
    {SDLK_F24, VK_F1 + 23, false, 0},
    {SDLK_NUMLOCKCLEAR, VK_NUMLOCK, true, 0},
    {SDLK_SCROLLLOCK, VK_SCROLL, false, 0},
    {SDLK_LSHIFT, VK_SHIFT, false, SCAN_LSHIFT},
    {SDLK_RSHIFT, VK_SHIFT, false, SCAN_RSHIFT},
    {SDLK_LCTRL, VK_CONTROL, false, 0},
    {SDLK_RCTRL, VK_CONTROL, true, 0},
    {SDLK_LALT, VK_MENU, false, 0},
    {SDLK_RALT, VK_MENU, true, 0},
    {SDLK_MODE, VK_MENU, true, 0},  // AltGr where the layout reports it apart
    {SDLK_AC_BACK, VK_BROWSER_BACK, true, 0},
    {SDLK_AC_FORWARD, VK_BROWSER_FORWARD, true, 0},
    {SDLK_AC_REFRESH, VK_BROWSER_REFRESH, true, 0},
    {SDLK_AC_STOP, VK_BROWSER_STOP, true, 0},
    {SDLK_AC_SEARCH, VK_BROWSER_SEARCH, true, 0},
    {SDLK_AC_BOOKMARKS, VK_BROWSER_FAVORITES, true, 0},
    {SDLK_AC_HOME, VK_BROWSER_HOME, true, 0},
    {SDLK_MUTE, VK_VOLUME_MUTE, true, 0},
    {SDLK_AUDIOMUTE, VK_VOLUME_MUTE, true, 0},
    {SDLK_VOLUMEDOWN, VK_VOLUME_DOWN, true, 0},
    {SDLK_VOLUMEUP, VK_VOLUME_UP, true, 0},
    {SDLK_AUDIONEXT, VK_MEDIA_NEXT_TRACK, true, 0},
    {SDLK_AUDIOPREV, VK_MEDIA_PREV_TRACK, true, 0},
    {SDLK_AUDIOSTOP, VK_MEDIA_STOP, true, 0},
    {SDLK_AUDIOPLAY, VK_MEDIA_PLAY_PAUSE, true, 0},
    {SDLK_MAIL, VK_LAUNCH_MAIL, true, 0},
    {SDLK_MEDIASELECT, VK_LAUNCH_MEDIA_SELECT, true, 0},
    {SDLK_COMPUTER, VK_LAUNCH_APP1, true, 0},
    {SDLK_CALCULATOR, VK_LAUNCH_APP2, true, 0},
};

struct KeypadKey {
    SDL_Keycode keycode;
    int32_t withNumLock;
    int32_t withoutNumLock;
};

// The keypad keys that change with Num Lock; none of them is extended.
constexpr KeypadKey kKeypadKeys[] = {
    {SDLK_KP_0, VK_NUMPAD0 + 0, VK_INSERT}, {SDLK_KP_1, VK_NUMPAD0 + 1, VK_END},
    {SDLK_KP_2, VK_NUMPAD0 + 2, VK_DOWN},   {SDLK_KP_3, VK_NUMPAD0 + 3, VK_NEXT},
    {SDLK_KP_4, VK_NUMPAD0 + 4, VK_LEFT},   {SDLK_KP_5, VK_NUMPAD0 + 5, VK_CLEAR},
    {SDLK_KP_6, VK_NUMPAD0 + 6, VK_RIGHT},  {SDLK_KP_7, VK_NUMPAD0 + 7, VK_HOME},
    {SDLK_KP_8, VK_NUMPAD0 + 8, VK_UP},     {SDLK_KP_9, VK_NUMPAD0 + 9, VK_PRIOR},
    {SDLK_KP_PERIOD, VK_DECIMAL, VK_DELETE}, {SDLK_KP_DECIMAL, VK_DECIMAL, VK_DELETE},
};

struct CharacterKey {
    SDL_Keycode character;
    int32_t virtualKey;
};

// Punctuation keys by the character the layout puts on them.
constexpr CharacterKey kPunctuation[] = {
    {';', VK_OEM_1},     {'=', VK_OEM_PLUS},   {'+', VK_OEM_PLUS}, {',', VK_OEM_COMMA},
    {'-', VK_OEM_MINUS}, {'.', VK_OEM_PERIOD}, {'/', VK_OEM_2},    {'`', VK_OEM_3},
    {'[', VK_OEM_4},     {'\\', VK_OEM_5},     {']', VK_OEM_6},    {'\'', VK_OEM_7},
};

struct PositionKey {
    SDL_Scancode scancode;
    int32_t virtualKey;
};

// The US meaning of the punctuation positions, for keys whose character
// has no key of its own.
constexpr PositionKey kPunctuationPositions[] = {
    {SDL_SCANCODE_MINUS, VK_OEM_MINUS},       {SDL_SCANCODE_EQUALS, VK_OEM_PLUS},
    {SDL_SCANCODE_LEFTBRACKET, VK_OEM_4},     {SDL_SCANCODE_RIGHTBRACKET, VK_OEM_6},
    {SDL_SCANCODE_BACKSLASH, VK_OEM_5},       {SDL_SCANCODE_NONUSHASH, VK_OEM_5},
    {SDL_SCANCODE_SEMICOLON, VK_OEM_1},       {SDL_SCANCODE_APOSTROPHE, VK_OEM_7},
    {SDL_SCANCODE_GRAVE, VK_OEM_3},           {SDL_SCANCODE_COMMA, VK_OEM_COMMA},
    {SDL_SCANCODE_PERIOD, VK_OEM_PERIOD},     {SDL_SCANCODE_SLASH, VK_OEM_2},
    {SDL_SCANCODE_NONUSBACKSLASH, VK_OEM_102},
};

// Equals Plain(VK_NONE), the answer for a key that matches nothing.
constexpr KeyMessage kNoKey = {VK_NONE, false, 0};

// Keys found by keypad, character or position are never extended and carry no scan code.
KeyMessage Plain(int32_t virtualKey) { return {virtualKey, false, 0}; }

bool FindKeypad(SDL_Keycode keycode, uint16_t modifiers, KeyMessage* out)
{
    for (const KeypadKey& key : kKeypadKeys) {
        if (key.keycode != keycode) continue;
        *out = Plain((modifiers & KMOD_NUM) != 0 ? key.withNumLock : key.withoutNumLock);
        return true;
    }
    return false;
}

bool FindNamed(SDL_Keycode keycode, KeyMessage* out)
{
    for (const NamedKey& key : kNamedKeys) {
        if (key.keycode != keycode) continue;
        *out = {key.virtualKey, key.extended, key.scanCode};
        return true;
    }
    return false;
}

// The digit row keeps its digits whatever a layout types on it (the
// layouts that put symbols there still report the digit keys).
int32_t DigitRowKey(SDL_Scancode scancode)
{
    // The virtual keys for digits are the ASCII digits, so scan code 1 gives '1' and scan code 0
    // gives '0', even on a layout that types '&' on that key.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) return '1' + (scancode - SDL_SCANCODE_1);
    if (scancode == SDL_SCANCODE_0) return '0';
    return VK_NONE;
}

int32_t CharacterKeyOf(SDL_Keycode keycode)
{
    // SDL's letter keycodes are lower case, and the virtual key is the upper-case letter, so 'c'
    // gives 'C'.
    if (keycode >= SDLK_a && keycode <= SDLK_z) return 'A' + (keycode - SDLK_a);
    // Reached only for a digit typed on a key outside the digit row; the keycode already equals
    // the digit's virtual key.
    if (keycode >= SDLK_0 && keycode <= SDLK_9) return keycode;
    for (const CharacterKey& key : kPunctuation)
        if (key.character == keycode) return key.virtualKey;
    return VK_NONE;
}

int32_t PositionKeyOf(SDL_Scancode scancode)
{
    // Catches letter keys whose layout types a character outside a to z, since that keycode
    // matches no table. The key then gives the Latin letter of its position.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) return 'A' + (scancode - SDL_SCANCODE_A);
    for (const PositionKey& key : kPunctuationPositions)
        if (key.scancode == scancode) return key.virtualKey;
    return VK_NONE;
}

}  // namespace

KeyMessage KeyMap_FromSDL(int32_t keycode, int32_t scancode, uint16_t modifiers)
{
    const auto code = static_cast<SDL_Keycode>(keycode);
    const auto position = static_cast<SDL_Scancode>(scancode);
    KeyMessage key = kNoKey;
    // Only keypad and layout-independent keys can come back with the extended flag or a scan code;
    // every later rule gives a plain key.
    if (FindKeypad(code, modifiers, &key) || FindNamed(code, &key)) return key;
    // The digit row is checked by position before the keycode, so a layout that types a symbol
    // there still gives the digit.
    if (const int32_t digit = DigitRowKey(position); digit != VK_NONE) return Plain(digit);
    // The layout's character wins over the position: on a layout with Q where the US board has A,
    // that key gives 'Q'.
    if (const int32_t typed = CharacterKeyOf(code); typed != VK_NONE) return Plain(typed);
    // Last comes the US meaning of the position; a key that nothing matches gives Plain(VK_NONE).
    return Plain(PositionKeyOf(position));
}
