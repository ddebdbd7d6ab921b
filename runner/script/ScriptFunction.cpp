/*
 * Calls script and built-in functions, runs accessor getters and setters, and builds built-in
 * function objects, construct results and arguments objects. Every call goes through CallFunction.
 * A bound this in m_bound[1] replaces the caller's this. Byte-code bodies get their arguments
 * padded with undefined up to "length" and run through RunScriptBody, on a locals object whose
 * outer scope is m_bound[0]. Native bodies are called directly. RunScriptBody can recycle one
 * cleared locals object across calls when CFunctionCaller lends it a spare slot.
 */
#include "runner/script/ScriptFunction.h"

#include <cstdio>
#include <string_view>
#include <utility>

#include "runner/core/Arguments.h"
#include "runner/core/ByteCodeLink.h"
#include "runner/core/Code.h"
#include "runner/core/GCContext.h"
#include "runner/core/MemoryManager.h"
#include "runner/core/Script.h"
#include "runner/core/ScriptRuntime.h"
#include "runner/core/Value.h"
#include "runner/object/CodeChunks.h"
#include "runner/object/Instance.h"
#include "runner/object/ObjectBase.h"
#include "runner/object/VariableBuiltIn.h"
#include "runner/object/VariableMap.h"
#include "runner/object/VariableNames.h"
#include "runner/object/Profiler.h"
#include "runner/script/ExceptionDispatch.h"
#include "runner/script/ScriptErrors.h"
#include "runner/script/ScriptAccessors.h"
#include "runner/script/ScriptObject.h"
#include "runner/script/ScriptPrototypes.h"

namespace {

// These are code flag bits. The first gives the body an arguments object. The second keeps its
// locals alive after the call, so they are neither freed nor reused.
constexpr int32_t kCodeUsesArguments = 1;
constexpr int32_t kCodeKeepsLocals = 2;
constexpr int32_t kProfilerScriptMarker = 1;

// An object value with a null pointer counts as holding no object.
bool HoldsObject(const RValue* value) { return Value_Kind(value) == VALUE_OBJECT && value->pObject != nullptr; }

// The instance a frame runs with: script code sees every object as its self.
CInstance* AsSelf(VXObjectBase* object) { return reinterpret_cast<CInstance*>(object); }

VXObjectBase* NewLocalsFor(CScriptRef* function)
{
    const VMBuffer* buffer = function->m_code != nullptr ? function->m_code->byteCode : nullptr;
    // The byte code's local count wins when positive, else CodeChunks.localCount is used. If both
    // are 0, the locals still get 1 slot.
    const int32_t count = buffer != nullptr && buffer->localCount > 0 ? buffer->localCount : CodeChunks.localCount;
    VXObjectBase* locals = ByteCode_Runner().newLocals(count > 0 ? count : 1);
    // An object in m_bound[0] becomes the locals' outer scope, which ClearLocals later checks has
    // not changed.
    if (HoldsObject(&function->m_bound[0])) {
        locals->m_outerScope = function->m_bound[0].pObject;
        GC_WriteBarrier(locals, locals->m_outerScope);
    }
    return locals;
}

void ReleaseLocals(VXObjectBase* locals, int32_t codeFlags)
{
    // Locals of code flagged to keep them are left alone. All others are withdrawn from the
    // collector and freed at once.
    if (locals == nullptr || (codeFlags & kCodeKeepsLocals) != 0)
        return;
    GC_ForgetObject(locals);
    VXObjectBase_Free(locals, false);
}

// Makes locals that a call is done with as NewLocalsFor made them (with
// `slotCount` slots), so that the next call of the same function can have
// them; false (they are to be freed) when the call left more on them than
// those slots.
bool ClearLocals(VXObjectBase* locals, CScriptRef* function, int32_t slotCount)
{
    const VXObjectBase* scope = HoldsObject(&function->m_bound[0]) ? function->m_bound[0].pObject : nullptr;
    // Locals whose slot count changed, or that gained a variable map, a prototype or another outer
    // scope, no longer match fresh locals and are refused.
    if (locals->m_slots == nullptr || locals->m_slotCount != slotCount || locals->m_variables != nullptr ||
        locals->m_prototype != nullptr || locals->m_outerScope != scope)
        return false;
    // Every slot up to the capacity, not just up to the count, is released and reset to unset.
    for (int32_t i = 0; i < locals->m_slotCapacity; ++i) {
        Value_Release(&locals->m_slots[i]);
        Value_SetUnset(&locals->m_slots[i]);
    }
    return true;
}

// Runs a script body on a frame of its own; `keepFlags` are the code flags
// that keep the locals alive after the call. With `spare`, locals that
// would be freed after the call are taken from and left in `*spare`.
void RunScriptBody(CScriptRef* function, VXObjectBase* thisObject, RValue* result, int argumentCount,
                   RValue* arguments, int32_t keepMask, VXObjectBase** spare = nullptr)
{
    CCode* code = function->m_code;
    // Reuse needs a spare slot and code with none of keepMask's flags. CallFunction's mask also
    // rules out a body that makes an arguments object.
    const bool reuse = spare != nullptr && (code->codeFlags & keepMask) == 0;
    VXObjectBase* locals = nullptr;
    // A waiting spare is taken, which leaves *spare null while the body runs; otherwise fresh
    // locals are made.
    if (reuse && *spare != nullptr)
        std::swap(locals, *spare);
    else
        locals = NewLocalsFor(function);
    // The slot count is recorded before the run so that ClearLocals can tell whether the body
    // resized the locals.
    const int32_t slotCount = locals->m_slotCount;
    RValue argumentsObject;
    if ((code->codeFlags & kCodeUsesArguments) != 0)
        JS_CreateArgumentsObject(&argumentsObject, function, argumentCount, arguments, false);
    const bool profiling = Profiler_FrameActive;
    if (profiling)
        Profiler_BeginMarker(kProfilerScriptMarker, code->codeIndex);
    {
        // The byte code runs inside a GCContextScope for thisObject, with thisObject as both of
        // its instances; the scope ends before the profiler marker closes.
        GCContextScope owner(thisObject);
        ByteCode_Runner().execute(code, AsSelf(thisObject), AsSelf(thisObject), result, locals, argumentCount,
                                  arguments, 0, HoldsObject(&argumentsObject) ? argumentsObject.pObject : nullptr);
    }
    if (profiling)
        Profiler_EndMarker();
    // Locals go back into *spare only if it is still empty and ClearLocals accepts them; otherwise
    // they are released according to the masked flags.
    if (reuse && *spare == nullptr && ClearLocals(locals, function, slotCount))
        *spare = locals;
    else
        ReleaseLocals(locals, code->codeFlags & keepMask);
}

int32_t LengthOf(VXObjectBase* function)
{
    RValue length;
    JS_GetProperty(function, &length, "length");
    // An unset length counts as 0; any other value is converted to a real.
    const double value = Value_Kind(&length) == VALUE_UNSET ? 0.0 : Value_ToReal(&length);
    Value_Release(&length);
    // Only values strictly between 0 and 65536 count, truncated toward zero. For example, 2.7
    // gives 2, while -1, 70000 and NaN all give 0.
    return value > 0.0 && value < 65536.0 ? int32_t(value) : 0;
}

// The accessor's getter (0) or setter (1) function object; `*absent` when
// its slot is unset.
CScriptRef* AccessorPart(const RValue* accessor, int32_t which, bool* absent)
{
    *absent = true;
    // *absent stays true when the value holds no accessor object. Callers tell that case apart
    // from an unset slot by testing JS_AccessorOf themselves.
    VXObjectBase* object = JS_AccessorOf(accessor);
    if (object == nullptr)
        return nullptr;
    RValue* slot = object->FindMapValue(which);
    if (slot == nullptr || Value_Kind(slot) == VALUE_UNSET)
        return nullptr;
    *absent = false;
    const uint32_t kind = Value_Kind(slot);
    // A set slot that holds no script function answers null with *absent false, so callers skip
    // it.
    if ((kind != VALUE_ACCESSOR && kind != VALUE_OBJECT) || slot->pObject == nullptr ||
        slot->pObject->m_objectKind != OBJECT_KIND_SCRIPTREF)
        return nullptr;
    return static_cast<CScriptRef*>(slot->pObject);
}

// A native variable accessor: the pointer value of "[[Call_Cpp_Builtin]]".
const RValue* NativeAccessorOf(CScriptRef* function, RValue* holder)
{
    JS_GetProperty(function, holder, "[[Call_Cpp_Builtin]]");
    // Only a non-null pointer value counts. The caller releases `holder` in every case.
    return Value_Kind(holder) == VALUE_PTR && holder->ptr != nullptr ? holder : nullptr;
}

// A native variable accessor reads and writes the fields of a game instance:
// any other receiver is refused with a TypeError. The game's own variables
// live on the engine scope object and run for the global object.
CInstance* ReceiverInstance(VXObjectBase* owner)
{
    // The engine scope object is swapped for the global object before the kind check.
    if (owner != nullptr && owner == JS_Prototypes.engineScope)
        owner = Variable_GlobalObject;
    if (owner != nullptr && owner->m_objectKind == OBJECT_KIND_INSTANCE)
        return static_cast<CInstance*>(owner);
    // The TypeError is left pending and null is answered, so the caller runs no accessor.
    JS_ThrowTypeError("NoMessage");
    return nullptr;
}

// Runs a getter (`argument` null) or a setter (`argument` its one
// argument) with `owner` as this, whichever body it has: byte code, a
// native body, or a native variable accessor of a game instance, which
// reads or writes its element `arrayIndex`.
void RunAccessorPart(CScriptRef* function, VXObjectBase* owner, RValue* out, RValue* argument, int32_t arrayIndex)
{
    const int argumentCount = argument != nullptr ? 1 : 0;
    // Byte code is preferred over a native body. The script body gets no spare, so each accessor
    // call runs on fresh locals.
    if (function->m_code != nullptr && function->m_code->byteCode != nullptr) {
        RunScriptBody(function, owner, out, argumentCount, argument, kCodeKeepsLocals);
    } else if (function->m_native != nullptr) {
        GCContextScope scope(owner);
        function->m_native(out, owner, owner, argumentCount, argument);
    } else {
        RValue holder;
        if (const RValue* native = NativeAccessorOf(function, &holder)) {
            if (CInstance* instance = ReceiverInstance(owner)) {
                GCContextScope scope(owner);
                // The pointer is cast to the getter or the setter signature depending on whether
                // an argument was given; the element index is passed through.
                if (argument == nullptr)
                    reinterpret_cast<BuiltinVariableGetter>(native->ptr)(instance, arrayIndex, out);
                else
                    reinterpret_cast<BuiltinVariableSetter>(native->ptr)(instance, arrayIndex, argument);
            }
        }
        Value_Release(&holder);
    }
}

// A call of `function`; `length` is its "length" when known (else -1: read
// now), `spare` as RunScriptBody's.
int CallFunction(VXObjectBase* thisObject, RValue* result, CScriptRef* function, int argumentCount,
                 RValue* arguments, int32_t length, VXObjectBase** spare)
{
    // A bound this in m_bound[1] overrides the caller's this, for byte-code and native bodies
    // alike.
    if (HoldsObject(&function->m_bound[1]))
        thisObject = function->m_bound[1].pObject;
    if (function->m_code != nullptr && function->m_code->byteCode != nullptr) {
        if (length < 0)
            length = LengthOf(function);
        RValue* filled = nullptr;
        // Missing arguments are filled in. With length 3 and one argument, the body sees [a0,
        // undefined, undefined] and an argument count of 3. Arguments beyond length are passed
        // unchanged.
        if (length > argumentCount) {
            filled = new RValue[size_t(length)];
            for (int32_t i = 0; i < length; ++i) {
                if (i < argumentCount)
                    filled[i] = arguments[i];
                else
                    filled[i].kind = VALUE_UNDEFINED;
            }
            arguments = filled;
            argumentCount = length;
        }
        RunScriptBody(function, thisObject, result, argumentCount, arguments,
                      kCodeUsesArguments | kCodeKeepsLocals, spare);
        if (filled != nullptr) {
            // The copies hold references of their own.
            for (int32_t i = 0; i < length; ++i)
                Value_Release(&filled[i]);
            delete[] filled;
        }
    } else if (function->m_native != nullptr) {
        // Native bodies get the arguments as given, without padding, and thisObject for both
        // instance parameters.
        GCContextScope owner(thisObject);
        function->m_native(result, thisObject, thisObject, argumentCount, arguments);
    }
    // A function with neither kind of body does nothing. The status depends only on whether an
    // exception is unwinding afterwards, so one pending from a nested call reports JS_CALL_THREW.
    return JS_ExceptionUnwinding() ? JS_CALL_THREW : JS_CALL_DONE;
}

}  // namespace

CScriptRef* JS_FunctionOf(const RValue* value)
{
    if (!HoldsObject(value) || value->pObject->m_objectKind != OBJECT_KIND_SCRIPTREF)
        return nullptr;
    return static_cast<CScriptRef*>(value->pObject);
}

bool JS_IsCallable(const RValue* value) { return JS_FunctionOf(value) != nullptr; }

int JS_CallFunctionObject(VXObjectBase* thisObject, RValue* result, CScriptRef* function, int argumentCount,
                          RValue* arguments)
{
    // Passing -1 makes CallFunction read "length" on every call, and no spare means fresh locals
    // each time.
    return CallFunction(thisObject, result, function, argumentCount, arguments, -1, nullptr);
}

CFunctionCaller::CFunctionCaller(CScriptRef* function) : m_function(function)
{
    // Native functions keep m_length at -1; CallFunction reads "length" only for byte-code bodies.
    if (function->m_code == nullptr || function->m_code->byteCode == nullptr)
        return;
    // Only a "length" that can neither be written nor redefined may be read
    // once for all the calls.
    RValue own;
    // The own property is read through the get hook so that its flags can be checked. An unset or
    // accessor "length" also leaves m_length at -1.
    JS_CallGetHook(function, &own, "length");
    const uint32_t kind = Value_Kind(&own);
    if (kind != VALUE_UNSET && kind != VALUE_ACCESSOR && (own.flags & (PROPERTY_CONFIGURABLE | PROPERTY_WRITABLE)) == 0)
        m_length = LengthOf(function);
    Value_Release(&own);
}

// Flags 0 let ReleaseLocals free spare locals left from the last call; a null pointer is skipped.
CFunctionCaller::~CFunctionCaller() { ReleaseLocals(m_locals, 0); }

int CFunctionCaller::Call(VXObjectBase* thisObject, RValue* result, int argumentCount, RValue* arguments)
{
    // m_locals is lent as the spare slot, so RunScriptBody takes it before each run and may hand
    // it back after.
    return CallFunction(thisObject, result, m_function, argumentCount, arguments, m_length, &m_locals);
}

int JS_CallValue(VXObjectBase* self, RValue* result, const RValue* function, int argumentCount, RValue* arguments)
{
    CScriptRef* callee = JS_FunctionOf(function);
    // A non-callable value answers JS_CALL_NOT_CALLABLE without touching `result`.
    if (callee == nullptr)
        return JS_CALL_NOT_CALLABLE;
    return JS_CallFunctionObject(self, result, callee, argumentCount, arguments);
}

void JS_CallGetter(VXObjectBase* owner, RValue* out, const RValue* accessor)
{
    JS_CallGetterAt(owner, out, accessor, 0);
}

void JS_CallGetterAt(VXObjectBase* owner, RValue* out, const RValue* accessor, int32_t arrayIndex)
{
    bool absent = false;
    CScriptRef* getter = AccessorPart(accessor, 0, &absent);
    if (JS_AccessorOf(accessor) == nullptr)
        return;
    // With no accessor object, `out` is untouched. An unset getter slot gives undefined. A set
    // slot holding no function also leaves `out` untouched.
    if (absent) {
        Value_Release(out);
        out->kind = VALUE_UNDEFINED;
        out->v64 = 0;
        return;
    }
    if (getter != nullptr)
        RunAccessorPart(getter, owner, out, nullptr, arrayIndex);
}

bool JS_CallSetter(VXObjectBase* owner, const RValue* value, RValue* accessor)
{
    return JS_CallSetterAt(owner, value, accessor, 0);
}

bool JS_CallSetterAt(VXObjectBase* owner, const RValue* value, const RValue* accessor, int32_t arrayIndex)
{
    bool absent = false;
    CScriptRef* setter = AccessorPart(accessor, 1, &absent);
    if (JS_AccessorOf(accessor) == nullptr)
        return false;
    // The answer is false only when the value holds no accessor. With no setter, or a slot that is
    // no function, the write is dropped but still reported as done.
    if (absent || setter == nullptr)
        return true;
    // The setter receives a local copy of the value, released after the call along with the
    // discarded result.
    RValue argument = *value;
    RValue ignored;
    RunAccessorPart(setter, owner, &ignored, &argument, arrayIndex);
    Value_Release(&ignored);
    Value_Release(&argument);
    return true;
}

CScriptRef* JS_NewBuiltinFunction(ScriptRefNativeFn body, int32_t length, ScriptRefNativeFn construct)
{
    auto* function = static_cast<CScriptRef*>(CScriptRef_Create(ScriptRuntime_InstanceSlotCount(), VALUE_UNSET));
    function->m_className = "Function";
    function->m_prototype = JS_Prototypes.function;
    if (function->m_prototype != nullptr)
        GC_WriteBarrier(function, function->m_prototype);
    function->m_flags |= OBJECT_FLAG_EXTENSIBLE;
    // Own-property lookup, delete and define use the default hooks, and instanceof goes through
    // JS_HasInstance.
    function->m_getOwnHook = JS_DefaultGetOwnProperty;
    function->m_deleteHook = JS_DefaultDeleteProperty;
    function->m_defineHook = JS_DefaultDefineOwnProperty;
    function->m_native = body;
    function->m_construct = construct;
    function->m_hasInstance = JS_HasInstance;
    RValue lengthValue;
    lengthValue.kind = VALUE_NUMBER;
    lengthValue.val = double(length);
    // "length" is a plain number property added with flags 0.
    JS_AddProperty(function, "length", &lengthValue, 0);
    return function;
}

void JS_Construct(RValue* result, VXObjectBase* functionObject, VXObjectBase*, int argumentCount,
                  RValue* arguments)
{
    VXObjectBase* made = JS_NewPlainObject();
    // The new object becomes the result before any check, so a non-function answers a plain object
    // whose prototype is not set here.
    Value_Release(result);
    result->kind = VALUE_OBJECT;
    result->pObject = made;
    result->flags = 0;
    if (functionObject == nullptr || functionObject->m_objectKind != OBJECT_KIND_SCRIPTREF)
        return;
    auto* function = static_cast<CScriptRef*>(functionObject);
    // The prototype is the function's slot-0 object, where JS_MakeErrorType and
    // JS_CreateBooleanObject store it; it is null when that slot is empty.
    made->m_prototype = JS_ReservedSlotObject(function, 0);
    if (made->m_prototype != nullptr)
        GC_WriteBarrier(made, made->m_prototype);
    // Only a function with code runs its body, with the new object as this. The body's result and
    // status are discarded.
    if (function->m_code != nullptr) {
        RValue scratch;
        scratch.kind = VALUE_UNDEFINED;
        JS_CallFunctionObject(made, &scratch, function, argumentCount, arguments);
        Value_Release(&scratch);
    }
}

int JS_HasInstance(CScriptRef* function, const RValue* value)
{
    // A primitive is never an instance (0). The answer is 2 when the function has no slot-0
    // prototype.
    if (!HoldsObject(value))
        return 0;
    VXObjectBase* prototype = JS_ReservedSlotObject(function, 0);
    if (prototype == nullptr)
        return 2;
    // The walk starts at the value's prototype, not at the value. So an object whose prototype is
    // P answers 1 for a function holding P, while P itself does not match through its own entry.
    for (VXObjectBase* at = value->pObject->m_prototype; at != nullptr; at = at->m_prototype)
        if (at == prototype)
            return 1;
    return 0;
}

VXObjectBase* JS_ElementStore(VXObjectBase* object)
{
    return JS_ReservedSlotObject(object, 1);
}

void JS_CreateArgumentsObject(RValue* out, CScriptRef* function, int argumentCount, const RValue* arguments,
                              bool noCallee)
{
    VXObjectBase* object = JS_NewPlainObject();
    // Own-property reads go through JS_Arguments_GetOwnProperty, which serves index names from the
    // element store.
    object->m_className = "Arguments";
    object->m_getOwnHook = JS_Arguments_GetOwnProperty;
    Value_Release(out);
    out->kind = VALUE_OBJECT;
    out->pObject = object;
    out->flags = 0;
    RValue length;
    length.kind = VALUE_NUMBER;
    length.val = double(argumentCount);
    JS_AddProperty(object, "length", &length, PROPERTY_HIDDEN);
    const int32_t declared = LengthOf(function);
    // The store has room for the larger of the declared length and the argument count. Declared 3
    // with 1 argument gives 3 undefined slots, of which only slot 0 is filled here.
    VXObjectBase* store = VXObjectBase_Alloc(declared > argumentCount ? declared : argumentCount, VALUE_UNDEFINED,
                                             false);
    store->m_className = "ElementStore";
    JS_SetReservedSlot(object, 1, store, 0);
    {
        GCContextScope owner(store);
        // Elements are copied from the last index down, each flagged PROPERTY_ALL, inside a
        // GCContextScope for the store.
        for (int i = argumentCount - 1; i >= 0; --i) {
            RValue* element = store->GetOrCreateVar(i);
            *element = arguments[i];
            element->flags = PROPERTY_ALL;
        }
    }
    // "callee" is hidden, and it is left out when noCallee is set.
    if (!noCallee)
        JS_AddObjectProperty(object, "callee", function, PROPERTY_HIDDEN);
}

void JS_Arguments_GetOwnProperty(VXObjectBase* object, RValue* out, const char* name)
{
    uint64_t index = 0;
    VXObjectBase* store = JS_ElementStore(object);
    // Index names below the store's slot count are answered from the store, with an element not
    // yet made giving undefined. Other names and larger indices use the default lookup. With a
    // 3-slot store, "1" reads element 1, while "5" goes to the default.
    if (JS_IsIndexName(name, &index) && store != nullptr && index < uint64_t(store->m_slotCount)) {
        Value_Release(out);
        Value_SetUnset(out);
        if (RValue* element = store->FindMapValue(int32_t(index)))
            *out = *element;
        else
            out->kind = VALUE_UNDEFINED;
        return;
    }
    JS_DefaultGetOwnProperty(object, out, name);
}

bool JS_Arguments_Put(VXObjectBase* object, const RValue* descriptor, const char* name)
{
    uint64_t index = 0;
    VXObjectBase* store = JS_ElementStore(object);
    // An index name below 0x7FFFFFFF is written into the store through GetOrCreateVar, with the
    // descriptor's flags. Other names are defined as ordinary properties, and the answer is true
    // only when that definition gives JS_DEFINE_DONE.
    if (JS_IsIndexName(name, &index) && store != nullptr && index < 0x7FFFFFFF) {
        GCContextScope owner(store);
        RValue* element = store->GetOrCreateVar(int32_t(index));
        *element = *descriptor;
        element->flags = descriptor->flags;
        return true;
    }
    return JS_DefineOwnProperty(object, name, descriptor, false) == JS_DEFINE_DONE;
}
