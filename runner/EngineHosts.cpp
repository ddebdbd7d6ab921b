// What the layers above give the core, registered while the program is
// being initialised: every program that links the engine (the runner, the
// test programs, the tools and benchmarks) compiles this file in, so each
// has the hosts before its entry, and `Runner_Main` refuses to run when one
// is missing.

#include "runner/core/BuiltinTable.h"
#include "runner/debugger/ErrorReporting.h"
#include "runner/net/Extensions.h"
#include "runner/object/GarbageCollector.h"
#include "runner/room/Room.h"
#include "runner/run/CodeRunning.h"

namespace {

bool RegisterHosts()
{
    ErrorReporting_Register();
    Function_RegisterExtensionCalls({Extension_FindFunction, Extension_CallFunction});
    CodeRunning_Register();
    GC_RegisterInstanceRoots(Room_VisitInstances);
    return true;
}

[[maybe_unused]] const bool g_hostsRegistered = RegisterHosts();

}  // namespace
