#pragma once
// The game-structure reply (command 2): every code entry with its byte
// code, the objects and their event code, the scripts, the names of the
// built-in functions and of the variables, the rooms' and placed
// instances' creation code and the timelines, as tagged sections VER_,
// CODE, OBJ_, SCRT, FUNC, CCOD and TMLN. Code is named by code handles
// (DebuggerHandles.h). The debug-information reply (command 21) forwards
// the debug file beside the game file.

#include <cstdint>

class DebugWriter;

// The reply's payload: the tagged sections, in that order.
void Debug_WriteGameStructure(DebugWriter& reply);
// {magic, length, the debug file's bytes} or {magic, 12, 0} without one.
void Debug_WriteDebugInformation(DebugWriter& reply);

// Whether a global's name still has to go to the debugger, marking it
// sent; the names record is cleared whenever the FUNC section is written.
bool Debug_MarkGlobalNameSent(int32_t index);
