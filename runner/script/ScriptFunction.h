#pragma once
// Function objects of the script runtime: script functions whose body is
// byte code, built-in functions with a native body, and calling them.
//
// Calls answer the runtime's status: 0 done, 1 not callable, 2 an
// exception is pending (the caller returns at once).

#include <cstdint>

#include "runner/object/ScriptRef.h"

struct RValue;
class VXObjectBase;

enum : int {
    JS_CALL_DONE = 0,
    JS_CALL_NOT_CALLABLE = 1,
    JS_CALL_THREW = 2,
};

// The function object of a value, or null when it holds none.
CScriptRef* JS_FunctionOf(const RValue* value);
// True for an object value holding a script function object.
bool JS_IsCallable(const RValue* value);
// Calls a callable value with `self` as the instance; its result goes to
// `result`. JS_CALL_NOT_CALLABLE when the value is no function.
int JS_CallValue(VXObjectBase* self, RValue* result, const RValue* function, int argumentCount,
                 RValue* arguments);

int JS_CallFunctionObject(VXObjectBase* thisObject, RValue* result, CScriptRef* function, int argumentCount,
                          RValue* arguments);

// Calls of one function object, again and again, from native code (a
// sort's comparisons): each call does what JS_CallFunctionObject does, but
// the function's fixed "length" is read once, and a body that neither
// keeps its locals nor makes an arguments object runs every call on the
// same locals object, cleared after each, instead of a new one. Between
// calls nothing but the caller holds those locals: it lives inside one
// native call, during which the collector does not run.
class CFunctionCaller {
public:
    explicit CFunctionCaller(CScriptRef* function);
    ~CFunctionCaller();
    CFunctionCaller(const CFunctionCaller&) = delete;
    CFunctionCaller& operator=(const CFunctionCaller&) = delete;

    int Call(VXObjectBase* thisObject, RValue* result, int argumentCount, RValue* arguments);

private:
    CScriptRef* m_function;
    int32_t m_length = -1;  // -1: read at every call
    VXObjectBase* m_locals = nullptr;  // cleared locals for the next call
};

// A new built-in function object: class "Function", the Function
// prototype, "length" = `length`, no prototype object of its own.
CScriptRef* JS_NewBuiltinFunction(ScriptRefNativeFn body, int32_t length, ScriptRefNativeFn construct = nullptr);

// [[Construct]] of script functions: a new object whose prototype is the
// function's slot 0 object, on which the body runs; the body's own answer
// is not used.
void JS_Construct(RValue* result, VXObjectBase* function, VXObjectBase* other, int argumentCount,
                  RValue* arguments);
int JS_HasInstance(CScriptRef* function, const RValue* value);

// The arguments object of a call. `noCallee` leaves out "callee".
void JS_CreateArgumentsObject(RValue* out, CScriptRef* function, int argumentCount, const RValue* arguments,
                              bool noCallee);
void JS_Arguments_GetOwnProperty(VXObjectBase* object, RValue* out, const char* name);
bool JS_Arguments_Put(VXObjectBase* object, const RValue* descriptor, const char* name);
// The element store in slot 1 of an array or arguments object, or null.
VXObjectBase* JS_ElementStore(VXObjectBase* object);
