/*
 * Fills, frees and looks up slots of VM_Breakpoints. Each slot's condition bytes are kept in
 * g_conditions at the same index, so a slot's data pointer stays valid while the slot is in use.
 */
#include "runner/debugger/BreakpointTable.h"

#include <cstring>

#include "runner/vm/VMDebug.h"

namespace {

// One condition per slot, owned here; the slot's `data` points to it.
std::vector<uint8_t> g_conditions[VM_BREAKPOINT_SLOTS];

}  // namespace

void Debug_ResetBreakpoints()
{
    for (VMBreakpoint& slot : VM_Breakpoints) {
        slot.savedWord = 0;
        slot.address = nullptr;
    }
}

void Debug_AddBreakpoint(uint32_t* address, std::vector<uint8_t> condition)
{
    if (address == nullptr)
        return;
    // The duplicate check runs first, so a second request for an address already set never takes a
    // second slot.
    for (int32_t i = 0; i < BREAKPOINT_USABLE_SLOTS; ++i)
        if (VM_Breakpoints[i].address == address)
            return;
    for (int32_t i = 0; i < BREAKPOINT_USABLE_SLOTS; ++i) {
        VMBreakpoint& slot = VM_Breakpoints[i];
        if (slot.address != nullptr)
            continue;
        g_conditions[i] = std::move(condition);
        // An empty condition leaves data null, which Debug_BreakpointCondition returns as no
        // condition.
        slot.data = g_conditions[i].empty() ? nullptr : &g_conditions[i];
        slot.address = address;
        std::memcpy(&slot.savedWord, address, sizeof slot.savedWord);
        return;
    }
}

const std::vector<uint8_t>* Debug_BreakpointCondition(const uint32_t* address)
{
    // All 256 slots are searched, though adding fills only the first 255.
    for (int32_t i = 0; i < VM_BREAKPOINT_SLOTS; ++i)
        if (VM_Breakpoints[i].address == address && address != nullptr)
            return static_cast<const std::vector<uint8_t>*>(VM_Breakpoints[i].data);
    return nullptr;
}

bool Debug_HasBreakpoint(const uint32_t* address)
{
    for (const VMBreakpoint& slot : VM_Breakpoints)
        if (slot.address == address && address != nullptr)
            return true;
    return false;
}
