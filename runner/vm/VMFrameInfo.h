#pragma once
// Where the interpreter stands, for error reports.

#include "runner/core/EngineHooks.h"

// False while no byte code runs; else the running entry's name and, with a
// line table, the source line of the instruction being executed.
bool VM_CurrentFrame(VMFrameInfo* out);
