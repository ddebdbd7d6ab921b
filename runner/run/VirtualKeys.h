#pragma once
// The virtual keys: 128 rectangles on the GUI plane that act as a keyboard
// key or a mouse button while the pointer presses them. They come from the
// `options.ini` beside the game or from scripts (`virtual_key_add`), are
// kept in game-state buffers, are released at every room end, and can be
// drawn for checking. A slot is in use while bit 0 of its flags is set,
// shown while bit 1 is; its index field holds its position in the table,
// and a script's handle is that index + 1. Only slots 0-31 can be hit: the
// hits of a step are one 32-bit mask. Main thread only.

#include <cstdint>

class CIniFile;
class IBuffer;

constexpr int32_t VIRTUAL_KEY_COUNT = 128;
constexpr uint16_t VIRTUAL_KEY_IN_USE = 0x1;
constexpr uint16_t VIRTUAL_KEY_SHOWN = 0x2;
// The first value of the virtual keys' part of a game-state buffer.
constexpr int32_t VIRTUAL_KEY_STATE_FORMAT = 852;

struct VirtualKeySlot {
    uint16_t flags;
    uint16_t index;
    int32_t left, top, right, bottom;  // GUI coordinates; right and bottom are outside
    int32_t width, height;
    int32_t u, v;    // texture coordinates from the ini, kept only
    int32_t key;     // the key it presses, 0 for none
    int32_t button;  // the mouse button (1-3) it presses when key is 0
};

extern VirtualKeySlot IO_VirtualKeys[VIRTUAL_KEY_COUNT];

// Every slot free, each index field at its position; no hits, no texture
// name (IO shut-down).
void IO_ResetVirtualKeys();
// The first free slot, or -1.
int32_t IO_FindFreeVirtualKey();
// Frees the slot (nothing outside the table).
void IO_DeleteVirtualKey(int32_t slot);
// Frees every slot (room end).
void IO_ClearVirtualKeys();

// The buttons of `options.ini`: section "IO_VIRTUAL_BUTTONS" ("NUM_BUTTONS",
// "TEXTURE") and one section "IO_BUTTON_<i>" per button ("X", "Y", "W",
// "H", "U", "V", "KEY", "BUTTON"). A KEY of "VK_..." names a key constant,
// "MB_..." presses no key, anything else is its first character; a BUTTON
// of "MB_..." names a mouse button constant. Buttons beyond the free slots
// are skipped; each is in use and hidden.
void IO_LoadVirtualKeys(const CIniFile& ini);
// The texture name the ini gave ("" none); kept, not drawn.
const char* IO_VirtualKeyTexture();

// Once per step after the latch: every game-side pointer record that is
// down is mapped into the GUI and hits the slots it lies in (and is then
// cleared); a key or button whose hit began this step is pressed, one hit
// since an earlier step is down (held), one whose hit ended is released.
// The marks are OR-ed into the step tables.
void IO_UpdateVirtualKeys();
// The hits of the last update, slot i as bit i.
uint32_t IO_VirtualKeyHits();

// Draws every shown slot as two opaque white triangles over the frame,
// through the GUI transform the hits are mapped with.
void IO_DrawVirtualKeys();

// The game-state part: s32 852, s32 slot count, then per slot s16 flags,
// s16 index and s32 left, top, right, bottom, width, height, u, v, key,
// button.
bool IO_SaveState(IBuffer* buffer);
// Reads that part into `slots` (VIRTUAL_KEY_COUNT of them): false, with
// `slots` left alone, when it does not start with 852, holds more slots
// than the table or cannot be read whole.
bool IO_ReadState(IBuffer* buffer, VirtualKeySlot* slots);
// Reads it into the table (slots past the count become free); false, and
// nothing changed, when `IO_ReadState` fails.
bool IO_LoadState(IBuffer* buffer);
