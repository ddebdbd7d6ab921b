/*
 * Hands each lower layer the calls it must reach above it: error reporting, the collector's roots
 * and barrier, script objects, the interpreter's entry, extensions, the debugger, the dialog
 * handler, cameras, accessors, physics bodies, the skeleton link and the JSON encoder.
 * `Registrations_Make` makes every one of them in a single pass. `Registrations_Check` then walks
 * a table of the same fourteen and names the first that is not made, so it only passes after
 * `Registrations_Make` has run.
 */
#include "runner/startup/Registrations.h"

#include "runner/core/ByteCodeLink.h"
#include "runner/core/Error.h"
#include "runner/core/GCBarrier.h"
#include "runner/core/ExtensionLink.h"
#include "runner/core/ScriptRuntime.h"
#include "runner/graphics/Surface.h"
#include "runner/data/SkeletonInstance.h"
#include "runner/debugger/DebuggerBreakpoints.h"
#include "runner/debugger/DebuggerLink.h"
#include "runner/net/Extensions.h"
#include "runner/object/AccessorCalls.h"
#include "runner/object/EventDispatch.h"
#include "runner/object/EventTable.h"
#include "runner/object/GarbageCollector.h"
#include "runner/object/Instance.h"
#include "runner/physics/PhysicsWorld.h"
#include "runner/platform/EventPump.h"
#include "runner/room/CameraManager.h"
#include "runner/room/Room.h"
#include "runner/run/DialogWindow.h"
#include "runner/script/ScriptAccessors.h"
#include "runner/script/ScriptFunction.h"
#include "runner/script/ScriptObject.h"
#include "runner/script/ScriptObjectJson.h"
#include "runner/script/ScriptPrototypes.h"
#include "runner/script/TypeConversion.h"
#include "runner/startup/ErrorReport.h"
#include "runner/support/JsonEncode.h"
#include "runner/vm/ByteCodeEntry.h"
#include "runner/vm/VMDebug.h"
#include "runner/vm/VMExceptions.h"
#include "runner/vm/VMFrame.h"

namespace {

// These four calls are the ones `Startup_LinkLayers` also stores, so either function leaves the
// skeleton record complete.
CSkeletonInstance* InstanceSkeleton(CInstance* instance) { return instance->GetSkeletonInstance(); }

int32_t InstanceSprite(const CInstance* instance) { return instance->sprite_index; }

void InstanceOtherEvent(CInstance* instance, int32_t number)
{
    PerformEventInstance(instance, instance, EVENT_OTHER, number);
}

// With no current room the speed answers 30, the same as the skeleton link in
// `Startup_LinkLayers`.
double CurrentRoomSpeed()
{
    const CRoom* room = Room_GetCurrent();
    return room != nullptr ? double(room->speed) : 30.0;
}

// The skeleton record is a plain struct with no query of its own, so each of its four entries is
// tested here instead.
bool SkeletonLinkMade()
{
    const SkeletonInstanceLink& link = Skeleton_InstanceLink;
    return link.skeletonOf != nullptr && link.spriteOf != nullptr && link.otherEvent != nullptr &&
           link.roomSpeed != nullptr;
}

}  // namespace

void Registrations_Make()
{
    ErrorReport_Register();
    GC_SetInstanceRoots(Room_VisitInstances);
    GC_SetRememberStore(GC_RememberStore);
    GC_SetScriptRuntimeLink({ScriptRuntime_AppendRoots, ScriptRuntime_ForgetObjects});
    ScriptRuntime_SetObjectCalls({JS_GetProperty, JS_Object_DefaultValue, JS_IsCallable, JS_CallValue});
    // The interpreter's six calls travel in one record: code and script entries, execution,
    // locals, exception lookup and the byte-code builder.
    ByteCode_SetRunner({VM_RunCodeEntry, VM_RunScriptEntry, VM_ExecuteCode, VM_CreateLocals, VM_FindExceptionHandler,
                        Code_BuildByteCode});
    BuiltinTable_SetExtensionFunctions({Extension_FindFunction, Extension_CallFunction});
    VM_SetDebuggerCalls({Debug_ServiceFromInterpreter, Debug_BreakpointStops, Debug_StopInInterpreter});
    EventPump_SetDialogHandler(DialogWindow_HandleEvent);
    Surface_SetCameraCalls({Camera_SaveActive, Camera_RestoreActive, Camera_SetDefaultViewRect});
    Accessor_SetCalls({Instance_AddBuiltinAccessors, JS_CallGetterAt, JS_CallSetterAt});
    Instance_SetBodyRelease(PhysicsObject_Free);
    // This overwrites whatever `Startup_LinkLayers` stored, with the same four calls.
    Skeleton_InstanceLink = {InstanceSkeleton, InstanceSprite, InstanceOtherEvent, CurrentRoomSpeed};
    Json_SetScriptObjectCalls({JS_JsonWriteObject, JS_JsonObjectTree, JS_JsonThrowEncodeFailure});
}

// On failure `missing` gets the name of the gap and the answer is false; it must point to a
// string, and it is left untouched when every registration is made.
bool Registrations_Check(std::string* missing)
{
    struct Registration {
        bool made;
        const char* name;
    };
    // Every query runs when the table is built, but only the order of the rows decides which gap
    // is named. For example, before `Registrations_Make` has run, the error reporter is reported
    // first.
    const Registration registrations[] = {
        {Error_HasReporter(), "the error reporter"},
        {GC_HasInstanceRoots(), "the collector's root walk"},
        {GC_HasRememberStore(), "the write barrier's link to the remembered sets"},
        {GC_HasScriptRuntimeLink(), "the collector's link to the script runtime"},
        {ScriptRuntime_HasObjectCalls(), "the value layer's link to script objects"},
        {ByteCode_HasRunner(), "the interpreter's entry"},
        {BuiltinTable_HasExtensionFunctions(), "the extension functions' lookup"},
        {VM_DebuggerCallsGiven(), "the interpreter's debugger link"},
        {EventPump_DialogHandlerGiven(), "the event pump's dialog handler"},
        {Surface_CameraCallsGiven(), "the surface stack's link to the cameras"},
        {Accessor_CallsGiven(), "the accessor properties' link"},
        {Instance_BodyReleaseGiven(), "the instances' physics body release"},
        {SkeletonLinkMade(), "the skeleton animations' link to their instances"},
        {Json_HasScriptObjectCalls(), "the JSON encoder's link to script objects"},
    };
    // The walk stops at the first row not made, so only one missing registration is named even
    // when several are absent.
    for (const Registration& registration : registrations) {
        if (!registration.made) {
            *missing = registration.name;
            return false;
        }
    }
    return true;
}
