/*
 * Built-ins with reserved names through which byte code performs language operators. Each has the
 * common built-in signature: result, self, other, argc, args. Each writes its answer into result
 * or raises a script error, and InitJSOperatorFunctions binds it to its name. The try and finally
 * functions work on the global JS_Exception record and the VM try-record stack. The three for-in
 * functions create an iterator, step it while it stays live and end it. JS_MakeScriptFunction
 * captures the running frame's locals. Array and object literals are filled under a GCContextScope
 * on the new object.
 */
#include "runner/vm/OperatorBuiltins.h"

#include "runner/core/Arguments.h"
#include "runner/core/BuiltinTable.h"
#include "runner/core/Console.h"
#include "runner/core/Error.h"
#include "runner/core/GCContext.h"
#include "runner/core/RefArray.h"
#include "runner/core/Script.h"
#include "runner/core/Value.h"
#include "runner/object/Instance.h"
#include "runner/object/VariableNames.h"
#include "runner/script/ExceptionDispatch.h"
#include "runner/script/ForInIteration.h"
#include "runner/script/PropertyIterator.h"
#include "runner/script/ScriptArray.h"
#include "runner/script/ScriptErrors.h"
#include "runner/script/ScriptFunction.h"
#include "runner/script/ScriptObject.h"
#include "runner/script/TypeConversion.h"
#include "runner/vm/VMExceptions.h"
#include "runner/vm/VMFrame.h"

namespace {

// Script indexes reach "@@script_ref@@" offset by this.
constexpr int32_t kScriptRefBase = 100000;

// Releases whatever result held before the pointer is stored, so the previous contents are let go
// before the slot is reused; flags are reset to 0, dropping any property attributes the value
// carried.
void SetObjectValue(RValue* result, VXObjectBase* object)
{
    Value_Release(result);
    result->kind = VALUE_OBJECT;
    result->pObject = object;
    result->flags = 0;
}

// Maps a value's kind to the typeof answer. The three numeric kinds all read "number", and
// undefined and unset both read "undefined". Null reads "object", and an object is "function" only
// when JS_FunctionOf finds a function in it. Every other kind, arrays among them, gives
// "[[unknown]]".
const char* TypeText(const RValue* value)
{
    switch (Value_Kind(value)) {
    case VALUE_NUMBER:
    case VALUE_INT32:
    case VALUE_INT64:
        return "number";
    case VALUE_STRING:
        return "string";
    case VALUE_UNDEFINED:
    case VALUE_UNSET:
        return "undefined";
    case VALUE_OBJECT:
        return JS_FunctionOf(value) != nullptr ? "function" : "object";
    case VALUE_NULL:
        return "object";
    case VALUE_BOOL:
        return "boolean";
    default:
        return "[[unknown]]";
    }
}

// Shared by the GetNext and Delete steps, which raise it when the operand they get is not the
// iterator they expect.
constexpr const char* kForInImbalance =
    "For-in loop stack inbalance - expecting the iterator to be on top of the stack at this point";

}  // namespace

// Prints the first argument's string form to the debug console with a newline; with no argument,
// or a null string, an empty line is printed.
void JS_Print(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    const char* text = argc > 0 ? VXGS(args, 0) : "";
    DebugConsole->Output("%s\n", text != nullptr ? text : "");
}

// Raises a runner error with the first argument's text. The text goes in as a %s argument, so any
// '%' in it is printed literally. With no argument the message is empty.
void JS_Fail(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    const char* text = argc > 0 ? VXGS(args, 0) : "";
    Error_Raise("%s", text != nullptr ? text : "");
}

// Writes the typeof text of the first argument into result as a new string value.
void JS_TypeOf(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue unset;
    Value_SetString(&result, TypeText(argc > 0 ? &args[0] : &unset));
}

// The first argument is the constructor and the rest are its arguments, so m_construct gets argc -
// 1 values starting at args + 1. For example, new F(a, b) arrives with argc 3 and reaches the
// constructor with 2 values. The constructor writes the new object straight into result, and other
// is passed through to it.
void JS_New(RValue& result, CInstance*, CInstance* other, int argc, RValue* args)
{
    if (argc > 0 && Value_Kind(&args[0]) == VALUE_OBJECT) {
        CScriptRef* function = JS_FunctionOf(&args[0]);
        if (function == nullptr) {
            JS_ThrowTypeError("Trying to construct something that isn't a function");
            return;
        }
        if (function->m_construct == nullptr) {
            JS_ThrowTypeError("Trying to construct something that does not have a constructor");
            return;
        }
        GCContextScope owner(function);
        function->m_construct(&result, function, other, argc - 1, args + 1);
        return;
    }
    // A missing or unset constructor is a reference error; any other non-object value, such as a
    // number or string, is a type error.
    if (argc <= 0 || Value_Kind(&args[0]) == VALUE_UNSET)
        JS_ThrowReferenceError("Trying to find a constructor which does not exist");
    else
        JS_ThrowTypeError("Trying to construct something which isn't an object");
}

// Only releases the argument's value in place; no property is removed and result is left
// untouched.
void JS_Delete(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    if (argc > 0)
        Value_Release(&args[0]);
}

// The two int32 arguments go to VM_PushTryRecord unchanged. With fewer than two nothing is pushed,
// yet @@try_unhook@@ always pops, so hook and unhook calls must pair to keep the try-record stack
// balanced.
void JS_TryHook(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    if (argc >= 2)
        VM_PushTryRecord(VXGI32(args, 0), VXGI32(args, 1));
}

void JS_TryUnhook(RValue&, CInstance*, CInstance*, int, RValue*) { VM_PopTryRecord(); }

// A throw with no operand throws undefined rather than reading past args.
void JS_ThrowOperator(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue undefined;
    undefined.kind = VALUE_UNDEFINED;
    JS_Throw(argc > 0 ? &args[0] : &undefined);
}

// Ends a catch block by clearing the raised flag and the handling frame in the global exception
// record, so a following @@finish_finally@@ finds nothing pending. The pending value itself is not
// released here.
void JS_FinishCatch(RValue&, CInstance*, CInstance*, int, RValue*)
{
    JS_Exception.raised = false;
    JS_Exception.handlingFrame = nullptr;
}

// With no pending exception the finally block just falls through. Otherwise the exception is
// dispatched again after the finally body, and result receives the pending value as it stood
// before dispatch.
void JS_FinishFinally(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    if (!JS_Exception.raised)
        return;
    // The value handed back is the caller's copy; the pending exception
    // keeps its own reference.
    RValue copy = JS_Exception.pending;
    JS_DispatchException();
    Value_Release(&result);
    result = copy;
    Value_Release(&copy);
}

// Builds a callable function object for a script. Its length is the code's argumentCount, or 0
// without code, and JS_Construct serves as its constructor. Slot 0 of m_bound holds the captured
// scope as an object value, which stays null when no frame runs or the frame has no locals. A
// fresh FunctionPrototype object with a hidden "constructor" back-link goes into reserved slot 0
// of the function.
bool JS_MakeScriptFunction(RValue* result, int32_t scriptIndex)
{
    CScript* script = Script_GetByIndex(scriptIndex);
    if (script == nullptr)
        return false;
    CCode* code = script->GetCode();
    const int32_t length = code != nullptr ? code->argumentCount : 0;
    CScriptRef* function = JS_NewBuiltinFunction(nullptr, length, JS_Construct);
    function->m_script = script;
    function->m_code = code;
    function->m_bound[0].kind = VALUE_OBJECT;
    function->m_bound[0].pObject = nullptr;
    // The frame's locals become the function's scope. The store is reported through
    // GC_WriteBarrier, and the frame's captureCount rises by one for each function made this way.
    if (VMFrame* frame = VM_RunningFrame; frame != nullptr && frame->locals != nullptr) {
        function->m_bound[0].pObject = frame->locals;
        GC_WriteBarrier(function, frame->locals);
        ++frame->captureCount;
    }
    VXObjectBase* prototype = JS_NewPlainObject();
    prototype->m_className = "FunctionPrototype";
    prototype->m_getOwnHook = nullptr;
    prototype->m_deleteHook = nullptr;
    prototype->m_defineHook = nullptr;
    JS_AddObjectProperty(prototype, "constructor", function, PROPERTY_HIDDEN);
    JS_SetReservedSlot(function, 0, prototype, PROPERTY_HIDDEN);
    Value_Release(result);
    result->kind = VALUE_OBJECT;
    result->pObject = function;
    result->flags = 0;
    return true;
}

// Byte code passes the script index plus 100000, so 100007 names script 7. An index with no script
// leaves result as it was.
void JS_ScriptRef(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    if (argc > 0)
        JS_MakeScriptFunction(&result, VXGI32(args, 0) - kScriptRefBase);
}

// args[1] is the value tested and args[0] the function, and both must exist before anything else
// is checked. result is set to false first, so every later return without an error answers false;
// this includes an object value holding null. From m_hasInstance, 1 means true and 2 becomes a
// type error; any other answer gives false.
void JS_InstanceOf(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    if (argc < 2 || Value_Kind(&args[1]) == VALUE_UNSET) {
        JS_ThrowReferenceError("lhs of instanceof does not exist");
        return;
    }
    if (Value_Kind(&args[0]) == VALUE_UNSET) {
        JS_ThrowReferenceError("rhs of instanceof does not exist");
        return;
    }
    Value_SetBool(&result, false);
    if (Value_Kind(&args[0]) != VALUE_OBJECT) {
        JS_ThrowTypeError("Trying to look for instances of something which isn't an object");
        return;
    }
    if (args[0].pObject == nullptr)
        return;
    CScriptRef* function = JS_FunctionOf(&args[0]);
    if (function == nullptr) {
        JS_ThrowTypeError("Trying to find instances of something which isn't a function (2)");
        return;
    }
    if (function->m_hasInstance == nullptr) {
        JS_ThrowTypeError("Trying to find instances of something which isn't a function (1)");
        return;
    }
    const int answer = function->m_hasInstance(function, &args[1]);
    if (answer == 2)
        JS_ThrowTypeError("Left-hand side of instanceof is not an object");
    else
        Value_SetBool(&result, answer == 1);
}

// Script code runs with any object as its self, not only with instances:
// the pointer is the object's, whatever the parameter's type says.
static VXObjectBase* AsObject(CInstance* self) { return reinterpret_cast<VXObjectBase*>(self); }

// The object value holds the pointer with flags 0; a null self gives an object value holding null,
// which instanceof answers false for.
void JS_This(RValue& result, CInstance* self, CInstance*, int, RValue*) { SetObjectValue(&result, AsObject(self)); }

void JS_Other(RValue& result, CInstance*, CInstance* other, int, RValue*)
{
    SetObjectValue(&result, AsObject(other));
}

// result becomes VALUE_NULL, which typeof reports as "object".
void JS_Null(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    Value_Release(&result);
    result.kind = VALUE_NULL;
}

void JS_GlobalScope(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    SetObjectValue(&result, Variable_GlobalObject);
}

// Builds a runner array of kind VALUE_ARRAY from all arguments in order, element i from args[i].
// By contrast, @@NewArray@@ builds a script array object.
void JS_NewKWLArray(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    Value_Release(&result);
    result.kind = VALUE_ARRAY;
    result.pArray = RefArray_Create(&result);
    for (int i = 0; i < argc; ++i)
        Value_ArraySetElement(&result, &args[i], i);
}

// Array literal: the arguments are copied straight into the element store's slots, each given
// every property attribute (PROPERTY_ALL), and m_slotCount is then set to their count.
void JS_NewArray(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    // Literals get room for at least 8 elements.
    const int32_t count = argc > 0 ? argc : 0;
    // For example, three elements still reserve 8 slots, while 20 elements reserve 20.
    VXObjectBase* array = JS_NewArrayObject(uint32_t(count > 8 ? count : 8));
    SetObjectValue(&result, array);
    VXObjectBase* store = JS_ElementStore(array);
    GCContextScope owner(store);
    for (int32_t i = 0; i < count; ++i) {
        store->m_slots[i] = args[i];
        store->m_slots[i].flags = PROPERTY_ALL;
    }
    store->m_slotCount = count;
}

// Object literal: arguments come as name/value pairs, args[k] the name and args[k+1] the value. An
// odd last argument has no value and is dropped, so argc 5 sets two properties. A null name string
// is looked up as the empty name, and a name with no slot (negative answer) is skipped.
void JS_NewObject(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    VXObjectBase* object = JS_NewPlainObject();
    SetObjectValue(&result, object);
    GCContextScope owner(object);
    for (int k = 0; k + 1 < argc; k += 2) {
        const char* name = Value_GetCString(&args[k]);
        const int32_t slot = Variable_Slot_FindOrAdd(object, name != nullptr ? name : "");
        if (slot < 0)
            continue;
        RValue* place = object->GetOrCreateVar(slot);
        *place = args[k + 1];
        place->flags = PROPERTY_ALL;
    }
}

// The first argument is the setter and the second the getter, the reverse of
// JS_NewAccessorObject's order. Either becomes null when it is missing or holds no function.
void JS_NewProperty(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    VXObjectBase* setter = argc > 0 ? JS_FunctionOf(&args[0]) : nullptr;
    VXObjectBase* getter = argc > 1 ? JS_FunctionOf(&args[1]) : nullptr;
    SetObjectValue(&result, JS_NewAccessorObject(getter, setter));
}

// Starts a for-in loop. Undefined, null or no value runs no loop, and result is left released with
// no iterator. Any other value is converted with F_JS_ToObject and its property walk begins with
// ForIn_Begin; the iterator pointer is stored as a VALUE_ITERATOR. A failed conversion becomes a
// type error.
void JS_ForInIterator(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    const uint32_t kind = argc > 0 ? Value_Kind(&args[0]) : VALUE_UNSET;
    Value_Release(&result);
    if (kind == VALUE_UNDEFINED || kind == VALUE_NULL || kind == VALUE_UNSET)
        return;
    RValue object;
    if (F_JS_ToObject(&object, &args[0]) != 0) {
        Value_Release(&object);
        JS_ThrowTypeError("Cannot convert argument of for-in loop to an object");
        return;
    }
    result.kind = VALUE_ITERATOR;
    result.ptr = ForIn_Begin(object.pObject);
    Value_Release(&object);
}

// Each call writes the next item into result through the iterator's Next; at the end, result
// becomes undefined. A non-iterator, or an iterator ForIn_IsLive no longer knows, is reported as a
// stack imbalance.
void JS_ForInIteratorGetNext(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    if (argc <= 0 || Value_Kind(&args[0]) != VALUE_ITERATOR || !ForIn_IsLive(args[0].ptr)) {
        Error_Raise("%s", kForInImbalance);
        return;
    }
    if (!static_cast<CPropertyIterator*>(args[0].ptr)->Next(&result)) {
        Value_Release(&result);
        result.kind = VALUE_UNDEFINED;
    }
}

// An undefined operand is accepted and ends nothing; any other kind that is not an iterator is an
// imbalance error. A real iterator is handed to ForIn_End.
void JS_ForInIteratorDelete(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    const uint32_t kind = argc > 0 ? Value_Kind(&args[0]) : VALUE_UNSET;
    if (kind == VALUE_UNDEFINED)
        return;
    if (kind != VALUE_ITERATOR) {
        Error_Raise("%s", kForInImbalance);
        return;
    }
    ForIn_End(args[0].ptr);
}

// JS_Fail is bound under four names ($FAIL, $ERROR, ERROR, testFailed); every other built-in here
// has exactly one name.
void InitJSOperatorFunctions()
{
    Function_Register("$PRINT", JS_Print, 1, true);
    Function_Register("$FAIL", JS_Fail, 1, true);
    Function_Register("$ERROR", JS_Fail, 1, true);
    Function_Register("ERROR", JS_Fail, 1, true);
    Function_Register("testFailed", JS_Fail, 1, true);
    Function_Register("@@typeof@@", JS_TypeOf, 1, true);
    Function_Register("@@new@@", JS_New, 1, true);
    Function_Register("@@delete@@", JS_Delete, 1, true);
    Function_Register("@@try_hook@@", JS_TryHook, 2, true);
    Function_Register("@@try_unhook@@", JS_TryUnhook, 0, true);
    Function_Register("@@throw@@", JS_ThrowOperator, 1, true);
    Function_Register("@@finish_catch@@", JS_FinishCatch, 0, true);
    Function_Register("@@finish_finally@@", JS_FinishFinally, 0, true);
    Function_Register("@@script_ref@@", JS_ScriptRef, 0, true);
    Function_Register("@@instanceof@@", JS_InstanceOf, 2, true);
    Function_Register("@@This@@", JS_This, 0, true);
    Function_Register("@@Null@@", JS_Null, 0, true);
    Function_Register("@@Other@@", JS_Other, 0, true);
    Function_Register("@@GlobalScope@@", JS_GlobalScope, 0, true);
    Function_Register("@@NewKWLArray@@", JS_NewKWLArray, 0, true);
    Function_Register("@@NewArray@@", JS_NewArray, 0, true);
    Function_Register("@@NewObject@@", JS_NewObject, 0, true);
    Function_Register("@@NewProperty@@", JS_NewProperty, 0, true);
    Function_Register("@@ForInIterator@@", JS_ForInIterator, 0, true);
    Function_Register("@@ForInIteratorGetNext@@", JS_ForInIteratorGetNext, 0, true);
    Function_Register("@@ForInIteratorDelete@@", JS_ForInIteratorDelete, 0, true);
}
