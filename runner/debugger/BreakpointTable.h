#pragma once
// The debugger's side of the breakpoint table the interpreter keeps
// (`VM_Breakpoints`, runner/vm/VMDebug.h): the link adds breakpoints with
// their conditions and resets the table when its debugger goes.
//
// Adding scans slots 0 to 254 only, so at most 255 breakpoints are set and
// slot 255 stays free; reset, arming and disarming walk all 256. A slot is
// free when its address is null. A slot's condition is kept here, beside
// the slot, and `VMBreakpoint::data` points to it while the slot has one.

#include <cstdint>
#include <vector>

constexpr int32_t BREAKPOINT_USABLE_SLOTS = 255;

// Frees every slot (saved word 0, address null); conditions stay until
// their slot is filled again.
void Debug_ResetBreakpoints();

// Sets a breakpoint at `address` with the condition bytes (empty: none).
// Nothing when the address is already set (its first condition and saved
// word stay) or when slots 0 to 254 are all taken. The saved word is the
// word at the address now, so the table must be disarmed.
void Debug_AddBreakpoint(uint32_t* address, std::vector<uint8_t> condition);

// The condition of the slot that holds `address`: null when no slot holds
// it or the breakpoint has none.
const std::vector<uint8_t>* Debug_BreakpointCondition(const uint32_t* address);

// Whether some slot holds `address`.
bool Debug_HasBreakpoint(const uint32_t* address);
