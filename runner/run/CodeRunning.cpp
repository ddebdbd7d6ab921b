/*
 * Connects the interpreter to the core's registration of byte-code runners. The core receives two
 * callbacks: one runs a code entry with a flag, wrapped in a profiler marker, and the other runs a
 * script with its arguments and no marker. Both hand the work to VM_ExecuteCode.
 */
#include "runner/run/CodeRunning.h"

#include "runner/core/Code.h"
#include "runner/run/Profiler.h"
#include "runner/vm/VMFrame.h"

namespace code_running {

// Profiler marker kind of a code-entry run.
constexpr int kProfilerMarkerCode = 1;

void RunEntry(CCode* code, CInstance* self, CInstance* other, RValue* result, int flag)
{
    // The marker carries the entry's code index, and it is closed after the run so markers stay
    // paired.
    Profiler_BeginMarker(kProfilerMarkerCode, code->codeIndex);
    VM_ExecuteCode(code, self, other, result, nullptr, 0, nullptr, flag, nullptr);
    Profiler_EndMarker();
}

void RunScript(CCode* code, CInstance* self, CInstance* other, RValue* result, int argc, RValue* args)
{
    // Scripts pass their arguments through and always use flag 0.
    VM_ExecuteCode(code, self, other, result, nullptr, argc, args, 0, nullptr);
}

}  // namespace code_running

void CodeRunning_Register()
{
    // Both callbacks are registered together, the entry runner first.
    Code_RegisterByteCodeRunner({code_running::RunEntry, code_running::RunScript});
}
