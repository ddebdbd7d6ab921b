#include "runner/run/VirtualKeys.h"

#include <cstring>

VirtualKeySlot IO_VirtualKeys[VIRTUAL_KEY_COUNT] = {};

namespace {

// The index fields are set once, before anything reads the table.
const bool g_virtualKeysIndexed = [] {
    IO_ResetVirtualKeys();
    return true;
}();

}  // namespace

void IO_ResetVirtualKeys()
{
    std::memset(IO_VirtualKeys, 0, sizeof IO_VirtualKeys);
    for (int32_t i = 0; i < VIRTUAL_KEY_COUNT; ++i)
        IO_VirtualKeys[i].index = uint16_t(i);
}

int32_t IO_FindFreeVirtualKey()
{
    for (int32_t i = 0; i < VIRTUAL_KEY_COUNT; ++i)
        if ((IO_VirtualKeys[i].flags & VIRTUAL_KEY_IN_USE) == 0)
            return i;
    return -1;
}

void IO_DeleteVirtualKey(int32_t slot)
{
    if (slot < 0 || slot >= VIRTUAL_KEY_COUNT)
        return;
    IO_VirtualKeys[slot].flags = 0;
}
