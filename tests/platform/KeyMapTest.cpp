// SDL keys to the virtual keys the game's constants use.
#include <gtest/gtest.h>

#include <SDL.h>

#include "runner/platform/KeyMap.h"
#include "runner/platform/WindowMessages.h"

namespace {

// Letters follow the keycode whenever it is a Latin letter, as the AZERTY case shows with 'a' on
// the Q position. A keycode outside that set falls back to where its scancode sits: 0x0444 on the
// A position gives 'A', and 0x00FC on the left-bracket position gives VK_OEM_4. On the digit row
// the scancode always wins.
TEST(KeyMapTest, SdlKeysBecomeVirtualKeys)
{
    // Each case feeds in an SDL keycode, scancode and modifier state, and gives the expected
    // virtual key, extended flag and scan code.
    const struct {
        SDL_Keycode keycode;
        SDL_Scancode scancode;
        // KMOD_NUM decides the keypad keys: with it they give digits and the decimal key, and
        // without it they give navigation keys. Those keypad navigation keys are not extended,
        // while the dedicated arrow, Home and Delete keys are.
        Uint16 modifiers;
        int32_t virtualKey;
        bool extended;
        // Only the two shifts report a nonzero scan code, since both are VK_SHIFT and neither is
        // extended. The right Ctrl and right Alt are told apart from the left ones by the extended
        // flag instead.
        uint32_t scanCode;
    } cases[] = {
        {SDLK_a, SDL_SCANCODE_A, KMOD_NONE, 'A', false, 0},
        {SDLK_z, SDL_SCANCODE_Z, KMOD_SHIFT, 'Z', false, 0},
        // Layout-aware: an AZERTY 'a' sits where US has 'q'.
        {SDLK_a, SDL_SCANCODE_Q, KMOD_NONE, 'A', false, 0},
        // A letter with no key of its own keeps its US position.
        {0x0444, SDL_SCANCODE_A, KMOD_NONE, 'A', false, 0},
        {0x00FC, SDL_SCANCODE_LEFTBRACKET, KMOD_NONE, VK_OEM_4, false, 0},
        // The digit row stays digits, whatever the layout types there.
        {SDLK_1, SDL_SCANCODE_1, KMOD_NONE, '1', false, 0},
        {SDLK_AMPERSAND, SDL_SCANCODE_1, KMOD_NONE, '1', false, 0},
        {SDLK_0, SDL_SCANCODE_0, KMOD_NONE, '0', false, 0},
        {SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON, KMOD_NONE, VK_OEM_1, false, 0},
        {SDLK_PLUS, SDL_SCANCODE_RIGHTBRACKET, KMOD_NONE, VK_OEM_PLUS, false, 0},
        {SDLK_COMMA, SDL_SCANCODE_COMMA, KMOD_NONE, VK_OEM_COMMA, false, 0},
        {SDLK_SLASH, SDL_SCANCODE_SLASH, KMOD_NONE, VK_OEM_2, false, 0},
        {SDLK_BACKQUOTE, SDL_SCANCODE_GRAVE, KMOD_NONE, VK_OEM_3, false, 0},
        {SDLK_QUOTE, SDL_SCANCODE_APOSTROPHE, KMOD_NONE, VK_OEM_7, false, 0},
        {SDLK_LESS, SDL_SCANCODE_NONUSBACKSLASH, KMOD_NONE, VK_OEM_102, false, 0},
        {SDLK_SPACE, SDL_SCANCODE_SPACE, KMOD_NONE, VK_SPACE, false, 0},
        {SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_NONE, VK_RETURN, false, 0},
        {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, KMOD_NONE, VK_RETURN, true, 0},
        {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, KMOD_NONE, VK_ESCAPE, false, 0},
        {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, KMOD_NONE, VK_BACK, false, 0},
        {SDLK_TAB, SDL_SCANCODE_TAB, KMOD_NONE, VK_TAB, false, 0},
        {SDLK_LEFT, SDL_SCANCODE_LEFT, KMOD_NONE, VK_LEFT, true, 0},
        {SDLK_DOWN, SDL_SCANCODE_DOWN, KMOD_NONE, VK_DOWN, true, 0},
        {SDLK_HOME, SDL_SCANCODE_HOME, KMOD_NONE, VK_HOME, true, 0},
        {SDLK_DELETE, SDL_SCANCODE_DELETE, KMOD_NONE, VK_DELETE, true, 0},
        {SDLK_F1, SDL_SCANCODE_F1, KMOD_NONE, VK_F1, false, 0},
        {SDLK_F4, SDL_SCANCODE_F4, KMOD_NONE, VK_F4, false, 0},
        {SDLK_F12, SDL_SCANCODE_F12, KMOD_NONE, 123, false, 0},
        {SDLK_F24, SDL_SCANCODE_F24, KMOD_NONE, 135, false, 0},
        // Modifiers: the generic key, told apart by the extended bit or the
        // scan code.
        {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, VK_SHIFT, false, SCAN_LSHIFT},
        {SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, KMOD_RSHIFT, VK_SHIFT, false, SCAN_RSHIFT},
        {SDLK_LCTRL, SDL_SCANCODE_LCTRL, KMOD_LCTRL, VK_CONTROL, false, 0},
        {SDLK_RCTRL, SDL_SCANCODE_RCTRL, KMOD_RCTRL, VK_CONTROL, true, 0},
        {SDLK_LALT, SDL_SCANCODE_LALT, KMOD_LALT, VK_MENU, false, 0},
        {SDLK_RALT, SDL_SCANCODE_RALT, KMOD_RALT, VK_MENU, true, 0},
        {SDLK_LGUI, SDL_SCANCODE_LGUI, KMOD_NONE, VK_LWIN, true, 0},
        {SDLK_CAPSLOCK, SDL_SCANCODE_CAPSLOCK, KMOD_NONE, VK_CAPITAL, false, 0},
        // The keypad: digits with Num Lock, navigation without.
        {SDLK_KP_7, SDL_SCANCODE_KP_7, KMOD_NUM, VK_NUMPAD0 + 7, false, 0},
        {SDLK_KP_7, SDL_SCANCODE_KP_7, KMOD_NONE, VK_HOME, false, 0},
        {SDLK_KP_0, SDL_SCANCODE_KP_0, KMOD_NONE, VK_INSERT, false, 0},
        {SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, KMOD_NUM, VK_DECIMAL, false, 0},
        {SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, KMOD_NONE, VK_DELETE, false, 0},
        {SDLK_KP_DIVIDE, SDL_SCANCODE_KP_DIVIDE, KMOD_NONE, VK_DIVIDE, true, 0},
        {SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS, KMOD_NUM, VK_ADD, false, 0},
        {SDLK_VOLUMEUP, SDL_SCANCODE_VOLUMEUP, KMOD_NONE, VK_VOLUME_UP, true, 0},
        // Keys the game cannot name.
        {SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN, KMOD_NONE, VK_NONE, false, 0},
        {SDLK_EJECT, SDL_SCANCODE_EJECT, KMOD_NONE, VK_NONE, false, 0},
    };
    // The loop checks every case, so each mismatch is reported on its own.
    for (const auto& c : cases) {
        const KeyMessage key = KeyMap_FromSDL(c.keycode, c.scancode, c.modifiers);
        // The raw keycode is printed next to SDL_GetKeyName, which gives an empty string for
        // SDLK_UNKNOWN. That way every failing case can still be identified.
        EXPECT_EQ(key.virtualKey, c.virtualKey) << SDL_GetKeyName(c.keycode) << " " << c.keycode;
        EXPECT_EQ(key.extended, c.extended) << SDL_GetKeyName(c.keycode);
        EXPECT_EQ(key.scanCode, c.scanCode) << SDL_GetKeyName(c.keycode);
    }
}

}  // namespace
