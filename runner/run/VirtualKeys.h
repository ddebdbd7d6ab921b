#pragma once
// The virtual keys: 128 screen rectangles that act as keys while the
// pointer presses them. A slot is in use while bit 0 of its flags is set,
// shown while bit 1 is; its index field holds its position in the table,
// and a script's handle is that index + 1. Main thread only.

#include <cstdint>

constexpr int32_t VIRTUAL_KEY_COUNT = 128;
constexpr uint16_t VIRTUAL_KEY_IN_USE = 0x1;
constexpr uint16_t VIRTUAL_KEY_SHOWN = 0x2;

struct VirtualKeySlot {
    uint16_t flags;
    uint16_t index;
    int32_t left, top, right, bottom;
    int32_t width, height;
    int32_t cleared[2];
    int32_t key;
    int32_t spare;
};

extern VirtualKeySlot IO_VirtualKeys[VIRTUAL_KEY_COUNT];

// Every slot free, each index field at its position.
void IO_ResetVirtualKeys();
// The first free slot, or -1.
int32_t IO_FindFreeVirtualKey();
// Frees the slot (nothing outside the table).
void IO_DeleteVirtualKey(int32_t slot);
