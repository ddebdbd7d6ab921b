#include "runner/startup/Registrations.h"

#include "runner/core/ByteCodeLink.h"
#include "runner/core/Error.h"
#include "runner/core/ExtensionLink.h"
#include "runner/net/Extensions.h"
#include "runner/object/GarbageCollector.h"
#include "runner/room/Room.h"
#include "runner/startup/ErrorReport.h"
#include "runner/vm/ByteCodeEntry.h"

void Registrations_Make()
{
    ErrorReport_Register();
    GC_SetInstanceRoots(Room_VisitInstances);
    ByteCode_SetRunner({VM_RunCodeEntry, VM_RunScriptEntry});
    BuiltinTable_SetExtensionFunctions({Extension_FindFunction, Extension_CallFunction});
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
    };
    for (const Registration& registration : registrations) {
        if (!registration.made) {
            *missing = registration.name;
            return false;
        }
    }
    return true;
}
