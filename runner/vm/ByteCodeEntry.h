#pragma once
// The interpreter's entries for code that runs from below it (core's
// `Code_Run` and `Script_Perform` reach them through ByteCodeLink.h).

class CCode;
class CInstance;
struct RValue;

// A code entry run to its end inside a profiler code marker.
void VM_RunCodeEntry(CCode* code, CInstance* self, CInstance* other, RValue* result, int flag);
// A script's entry with `argc` values of `args` as its arguments.
void VM_RunScriptEntry(CCode* code, CInstance* self, CInstance* other, RValue* result, int argc, RValue* args);
// Builds the byte code of entry `codeIndex` over its CODE record (runs
// without compiled code).
void Code_BuildByteCode(CCode* code);
