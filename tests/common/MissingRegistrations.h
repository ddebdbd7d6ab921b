/*
 * Pairs each registration the start-up makes with a captureless lambda that removes it and with
 * the exact line a start-up without it prints. A test takes one row, calls lose, runs the start-up
 * and compares what was printed with line, so each row checks one registration on its own. Most
 * rows set their hook to an empty value ({} or nullptr); the skeleton row nulls only the
 * otherEvent member of Skeleton_InstanceLink. Nothing in this table puts a removed registration
 * back, so whoever calls lose must make the registrations again before other code relies on them.
 */
#pragma once
// Each registration the start-up makes, with the way a test loses it and
// the line a start-up without it prints. One table for the unit-level and
// the end-to-end checks, so that a new registration is checked by both.

#include "runner/core/BuiltinTable.h"
#include "runner/core/ByteCodeLink.h"
#include "runner/core/Error.h"
#include "runner/core/ExtensionLink.h"
#include "runner/core/GCBarrier.h"
#include "runner/core/ScriptRuntime.h"
#include "runner/data/SkeletonInstance.h"
#include "runner/graphics/Surface.h"
#include "runner/object/AccessorCalls.h"
#include "runner/object/GarbageCollector.h"
#include "runner/object/Instance.h"
#include "runner/platform/EventPump.h"
#include "runner/support/JsonEncode.h"
#include "runner/vm/VMDebug.h"

// A plain function pointer lets the table stay constexpr, since lambdas without captures convert
// to one.
struct MissingRegistration {
    void (*lose)();
    // Ends in a newline, as a whole printed line does, so the comparison needs no trimming.
    const char* line;
};

// Fourteen rows; a registration the start-up gains without a row here is checked by neither kind
// of test.
inline constexpr MissingRegistration kMissingRegistrations[] = {
    {[] { Error_SetReporter({}); }, "Start-up failed: the error reporter was not registered\n"},
    {[] { GC_SetInstanceRoots(nullptr); }, "Start-up failed: the collector's root walk was not registered\n"},
    {[] { ByteCode_SetRunner({}); }, "Start-up failed: the interpreter's entry was not registered\n"},
    {[] { BuiltinTable_SetExtensionFunctions({}); },
     "Start-up failed: the extension functions' lookup was not registered\n"},
    {[] { VM_SetDebuggerCalls({}); }, "Start-up failed: the interpreter's debugger link was not registered\n"},
    {[] { EventPump_SetDialogHandler(nullptr); },
     "Start-up failed: the event pump's dialog handler was not registered\n"},
    {[] { Surface_SetCameraCalls({}); },
     "Start-up failed: the surface stack's link to the cameras was not registered\n"},
    {[] { Accessor_SetCalls({}); }, "Start-up failed: the accessor properties' link was not registered\n"},
    {[] { Instance_SetBodyRelease(nullptr); },
     "Start-up failed: the instances' physics body release was not registered\n"},
    {[] { Skeleton_InstanceLink.otherEvent = nullptr; },
     "Start-up failed: the skeleton animations' link to their instances was not registered\n"},
    {[] { Json_SetScriptObjectCalls({}); },
     "Start-up failed: the JSON encoder's link to script objects was not registered\n"},
    {[] { GC_SetRememberStore(nullptr); },
     "Start-up failed: the write barrier's link to the remembered sets was not registered\n"},
    {[] { GC_SetScriptRuntimeLink({}); },
     "Start-up failed: the collector's link to the script runtime was not registered\n"},
    {[] { ScriptRuntime_SetObjectCalls({}); },
     "Start-up failed: the value layer's link to script objects was not registered\n"},
};
