#include "runner/startup/Registrations.h"

#include "runner/core/ByteCodeLink.h"
#include "runner/core/Error.h"
#include "runner/core/ExtensionLink.h"
#include "runner/debugger/DebuggerBreakpoints.h"
#include "runner/debugger/DebuggerLink.h"
#include "runner/net/Extensions.h"
#include "runner/object/GarbageCollector.h"
#include "runner/platform/EventPump.h"
#include "runner/room/Room.h"
#include "runner/run/DialogWindow.h"
#include "runner/startup/ErrorReport.h"
#include "runner/vm/ByteCodeEntry.h"
#include "runner/vm/VMDebug.h"

void Registrations_Make()
{
    ErrorReport_Register();
    GC_SetInstanceRoots(Room_VisitInstances);
    ByteCode_SetRunner({VM_RunCodeEntry, VM_RunScriptEntry});
    BuiltinTable_SetExtensionFunctions({Extension_FindFunction, Extension_CallFunction});
    VM_SetDebuggerCalls({Debug_ServiceFromInterpreter, Debug_BreakpointStops, Debug_StopInInterpreter});
    EventPump_SetDialogHandler(DialogWindow_HandleEvent);
}

bool Registrations_Check(std::string* missing)
{
    struct Registration {
        bool made;
        const char* name;
    };
    const Registration registrations[] = {
        {Error_HasReporter(), "the error reporter"},
        {GC_HasInstanceRoots(), "the collector's root walk"},
        {ByteCode_HasRunner(), "the interpreter's entry"},
        {BuiltinTable_HasExtensionFunctions(), "the extension functions' lookup"},
        {VM_DebuggerCallsGiven(), "the interpreter's debugger link"},
        {EventPump_DialogHandlerGiven(), "the event pump's dialog handler"},
    };
    for (const Registration& registration : registrations) {
        if (!registration.made) {
            *missing = registration.name;
            return false;
        }
    }
    return true;
}
