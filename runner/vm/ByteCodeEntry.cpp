/*
 * Both entry points hand a code entry to VM_ExecuteCode with no extra context. The code-entry run
 * passes the caller's flag and is wrapped in a profiler marker keyed by the entry's codeIndex. The
 * script run passes the argument count and values instead.
 */
#include "runner/vm/ByteCodeEntry.h"

#include "runner/core/Code.h"
#include "runner/object/Profiler.h"
#include "runner/vm/VMFrame.h"

// Profiler marker kind of a code-entry run.
constexpr int PROFILER_MARKER_CODE = 1;

void VM_RunCodeEntry(CCode* code, CInstance* self, CInstance* other, RValue* result, int flag)
{
    Profiler_BeginMarker(PROFILER_MARKER_CODE, code->codeIndex);
    VM_ExecuteCode(code, self, other, result, nullptr, 0, nullptr, flag, nullptr);
    Profiler_EndMarker();
}

void VM_RunScriptEntry(CCode* code, CInstance* self, CInstance* other, RValue* result, int argc, RValue* args)
{
    VM_ExecuteCode(code, self, other, result, nullptr, argc, args, 0, nullptr);
}
