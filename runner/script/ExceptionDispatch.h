#pragma once
// The runtime's exception state, error instances and the search for the
// handler of a thrown value.
//
// A throw stores the value as the pending exception and finds, from the
// running frame outwards, the innermost function with a try record; the
// interpreter then unwinds to it (VMExceptions.cpp). With no handler
// anywhere the run ends with the unhandled-exception report.

#include <cstdint>

#include "runner/core/Value.h"

struct VMFrame;
class VXObjectBase;

struct ScriptExceptionState {
    RValue pending;             // the value last thrown (owned)
    bool raised = false;        // set by a throw, cleared when a catch block ends
    bool unwinding = false;     // control is moving to a handler
    VMFrame* handlingFrame = nullptr;
    uint8_t* handlingRecord = nullptr;  // the call record of the handling function
    int32_t target = -1;        // the handler's byte offset
};
extern ScriptExceptionState JS_Exception;

inline bool JS_ExceptionUnwinding() { return JS_Exception.unwinding; }

// "@@throw@@": the value becomes the pending exception, then the dispatch.
void JS_Throw(const RValue* value);
void JS_DispatchException();
// Forgets the pending exception and every flag (shut-down, tests).
void JS_ClearException();

// A new error object of type `name` with `prototype`; its message is the
// text of args[0] when given.
void JS_MakeErrorObject(const char* name, VXObjectBase* prototype, RValue* result, int argc, RValue* args);
void JS_Error_Construct(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);
void JS_EvalError_Construct(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);
void JS_RangeError_Construct(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);
void JS_ReferenceError_Construct(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);
void JS_SyntaxError_Construct(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);
void JS_TypeError_Construct(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);
void JS_URIError_Construct(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);
