/*
 * Keeps one pending script exception in the global JS_Exception and routes it to a handler.
 * JS_Throw stores the thrown value and calls JS_DispatchException, which asks the bytecode runner
 * for a handling frame; when one is found, the frame, record and target are stored and unwinding
 * is set for the runner to act on. Without a handler, the exception's text and callstack go to
 * Error_Raise and the raised flag is cleared. JS_ClearException resets every field. The Error
 * constructors all go through JS_MakeErrorObject.
 */
#include "runner/script/ExceptionDispatch.h"

#include <string>

#include "runner/core/Arguments.h"
#include "runner/core/ByteCodeLink.h"
#include "runner/core/Error.h"
#include "runner/core/GCContext.h"
#include "runner/core/ScriptRuntime.h"
#include "runner/object/ObjectBase.h"
#include "runner/script/ScriptErrors.h"
#include "runner/script/ScriptObject.h"
#include "runner/script/ScriptPrototypes.h"
#include "runner/script/TypeConversion.h"

// Shared by every thrower and the runner: pending value, raised and unwinding flags, and handler
// frame, record and target (-1 when there is none).
ScriptExceptionState JS_Exception;

namespace {

// The text of the pending exception's own "callstack", or "NO CALLSTACK".
std::string CallstackText(const RValue* exception)
{
    // A thrown number, string or null object has no callstack property to read.
    if (Value_Kind(exception) != VALUE_OBJECT || exception->pObject == nullptr)
        return "NO CALLSTACK";
    RValue callstack;
    JS_CallGetHook(exception->pObject, &callstack, "callstack");
    std::string text = "NO CALLSTACK";
    if (const char* chars = Value_GetCString(&callstack))
        text = chars;
    Value_Release(&callstack);
    return text;
}

void ReportUnhandled()
{
    JS_Exception.unwinding = false;
    RValue pending = JS_Exception.pending;
    RValue text;
    const int status = F_JS_ToString(&text, &pending);
    // A toString that threw again leaves that exception behind: report the
    // first one's kind rather than looping.
    JS_Exception.unwinding = false;
    // A failed conversion, or text with no C string, reports nothing.
    const char* chars = status == 0 ? Value_GetCString(&text) : nullptr;
    if (chars != nullptr) {
        const std::string callstack = CallstackText(&pending);
        // Two-line report: the exception's text, then its callstack or "NO CALLSTACK".
        Error_Raise("Unable to find a handler for exception %s\n%s\n", chars, callstack.c_str());
    }
    Value_Release(&text);
    Value_Release(&pending);
}

}  // namespace

void JS_Throw(const RValue* value)
{
    {
        GCContextScope owner(nullptr);
        RValue copy = *value;
        Value_Release(&JS_Exception.pending);
        JS_Exception.pending = copy;
        Value_Release(&copy);
    }
    // Set before dispatch; when no handler exists, JS_DispatchException clears it again.
    JS_Exception.raised = true;
    JS_DispatchException();
}

void JS_DispatchException()
{
    VMFrame* frame = nullptr;
    uint8_t* record = nullptr;
    int32_t target = -1;
    // On success findHandler fills in the frame, the handler record and the target.
    if (ByteCode_Runner().findHandler(&frame, &record, &target)) {
        JS_Exception.handlingFrame = frame;
        JS_Exception.handlingRecord = record;
        JS_Exception.target = target;
        JS_Exception.unwinding = true;
        return;
    }
    JS_Exception.handlingFrame = nullptr;
    JS_Exception.handlingRecord = nullptr;
    JS_Exception.target = -1;
    ReportUnhandled();
    // Errors are suppressed (or the report returned): the running code
    // stops as it would at a fatal error, not at a handler.
    JS_Exception.raised = false;
}

void JS_ClearException()
{
    Value_Release(&JS_Exception.pending);
    // Leaves pending unset rather than merely released, so it reads as no exception.
    Value_SetUnset(&JS_Exception.pending);
    JS_Exception.raised = false;
    JS_Exception.unwinding = false;
    JS_Exception.handlingFrame = nullptr;
    JS_Exception.handlingRecord = nullptr;
    JS_Exception.target = -1;
}

// The message is argument 0 read as text, "" when it is absent or has no C string; callstack
// starts as "". new RangeError("x") gives name "RangeError" and message "x", while m_className is
// "Error" for every kind.
void JS_MakeErrorObject(const char* name, VXObjectBase* prototype, RValue* result, int argc, RValue* args)
{
    std::string message;
    if (argc > 0) {
        const char* text = VXGS(args, 0);
        message = text != nullptr ? text : "";
    }
    VXObjectBase* error = JS_NewPlainObject();
    error->m_prototype = prototype;
    if (prototype != nullptr)
        GC_WriteBarrier(error, prototype);
    error->m_className = "Error";
    error->AddString("message", message.c_str(), 0);
    error->AddString("name", name, 0);
    error->AddString("callstack", "", 0);
    JS_AttachConstructorLink(error);
    // result's old content is released before it takes the new object.
    Value_Release(result);
    result->kind = VALUE_OBJECT;
    result->pObject = error;
    result->flags = 0;
}

void JS_Error_Construct(RValue* result, VXObjectBase*, VXObjectBase*, int argc, RValue* args)
{
    // The seven constructors differ only in name and prototype.
    JS_MakeErrorObject("Error", JS_Prototypes.error, result, argc, args);
}
void JS_EvalError_Construct(RValue* result, VXObjectBase*, VXObjectBase*, int argc, RValue* args)
{
    JS_MakeErrorObject("EvalError", JS_Prototypes.evalError, result, argc, args);
}
void JS_RangeError_Construct(RValue* result, VXObjectBase*, VXObjectBase*, int argc, RValue* args)
{
    JS_MakeErrorObject("RangeError", JS_Prototypes.rangeError, result, argc, args);
}
void JS_ReferenceError_Construct(RValue* result, VXObjectBase*, VXObjectBase*, int argc, RValue* args)
{
    JS_MakeErrorObject("ReferenceError", JS_Prototypes.referenceError, result, argc, args);
}
void JS_SyntaxError_Construct(RValue* result, VXObjectBase*, VXObjectBase*, int argc, RValue* args)
{
    JS_MakeErrorObject("SyntaxError", JS_Prototypes.syntaxError, result, argc, args);
}
void JS_TypeError_Construct(RValue* result, VXObjectBase*, VXObjectBase*, int argc, RValue* args)
{
    JS_MakeErrorObject("TypeError", JS_Prototypes.typeError, result, argc, args);
}
void JS_URIError_Construct(RValue* result, VXObjectBase*, VXObjectBase*, int argc, RValue* args)
{
    JS_MakeErrorObject("URIError", JS_Prototypes.uriError, result, argc, args);
}
