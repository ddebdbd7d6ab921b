// Calls, returns, branches and with-environments, and the handler table.
#include <cstring>
#include <utility>
#include <vector>

#include "runner/core/BuiltinTable.h"
#include "runner/core/Console.h"
#include "runner/core/Error.h"
#include "runner/core/GCContext.h"
#include "runner/core/Script.h"
#include "runner/core/StackTrace.h"
#include "runner/object/CodeChunks.h"
#include "runner/net/Extensions.h"
#include "runner/object/Instance.h"
#include "runner/object/InstanceTargets.h"
#include "runner/object/ObjectBase.h"
#include "runner/platform/EventPump.h"
#include "runner/object/Profiler.h"
#include "runner/script/ForInIteration.h"
#include "runner/script/ScriptErrors.h"
#include "runner/script/ScriptFunction.h"
#include "runner/script/ScriptObject.h"
#include "runner/script/ScriptPrototypes.h"
#include "runner/script/TypeConversion.h"
#include "runner/vm/VMDebug.h"
#include "runner/vm/VMExceptions.h"
#include "runner/vm/VMHandlers.h"
#include "runner/vm/VMVerify.h"

namespace {

// ---- with-environments ----------------------------------------------------------

// A with-environment lives in this table; the stack holds its handle and a
// mark, so "popenv" never trusts bytes it did not write.
constexpr uint32_t kEnvironmentMark = 0x564E4557u;
// This is the number of bytes one with-environment takes on the stack: a 4-byte handle at the
// lower address and the 4-byte mark above it. Every layout letter other than 'w', 's' and 'v'
// steps by this size.
constexpr int32_t kEnvironmentSize = 8;

// items holds the iterators by handle, and used flags each handle as live (1) or freed (0). free
// stacks the freed handles so the last one freed is reused first, and the three functions below
// keep all three in step.
struct Environments {
    std::vector<WithIterator> items{};
    std::vector<uint8_t> used{};
    std::vector<uint32_t> free{};
};

// One table serves the whole process and is built on first use. Handles stay valid as items grows,
// but a WithIterator pointer into it dies at the next append, so VM_PushEnv fetches its pointer
// after NewEnvironment.
Environments& Envs()
{
    static Environments envs;
    return envs;
}

// Returns a live handle: the most recently freed one if there is any, else a new slot at the end.
// For example, with handles 0, 1 and 2 where 1 is freed, the next call returns 1 with its old
// iterator still in place, and VM_PushEnv then overwrites it.
uint32_t NewEnvironment()
{
    Environments& e = Envs();
    if (!e.free.empty()) {
        uint32_t handle = e.free.back();
        e.free.pop_back();
        e.used[handle] = 1;
        return handle;
    }
    e.items.push_back(WithIterator{});
    e.used.push_back(1);
    return uint32_t(e.items.size() - 1);
}

// Reads the handle and mark that VM_PushEnv stored at sp. It gives null when the mark differs,
// when the handle is past the table, or when the handle is already freed, so other bytes or a
// second pop of the same slot get no iterator.
WithIterator* EnvironmentAt(const uint8_t* sp)
{
    Environments& e = Envs();
    const uint32_t handle = VM_Load<uint32_t>(sp);
    if (VM_Load<uint32_t>(sp + 4) != kEnvironmentMark || handle >= e.items.size() || e.used[handle] == 0)
        return nullptr;
    return &e.items[handle];
}

// Checks nothing itself, because both callers have just had EnvironmentAt accept the same sp. The
// iterator stays in items until the handle is handed out again.
void FreeEnvironment(const uint8_t* sp)
{
    Environments& e = Envs();
    const uint32_t handle = VM_Load<uint32_t>(sp);
    e.used[handle] = 0;
    e.free.push_back(handle);
}

// ---- calls ----------------------------------------------------------------------------

// The argument values of a call as the built-in indexes them: in place
// when the stack holds them aligned, else an aligned copy (the slots are
// not constructed first: every one used is copied over).
struct Arguments {
    // A union, so the eight RValues are never constructed and cost nothing when the stack is used
    // in place.
    union Slots {
        RValue values[8];
        Slots() {}
    } small;
    std::vector<RValue> large{};
    RValue* values;

    Arguments(uint8_t* sp, int argc)
    {
        // Stack slots are 16 bytes each. When sp meets RValue's alignment, the callee works on the
        // stack slots themselves, and the releases after the call act on them.
        if ((reinterpret_cast<uintptr_t>(sp) & (alignof(RValue) - 1)) == 0) {
            values = reinterpret_cast<RValue*>(sp);
            return;
        }
        values = small.values;
        // With more than eight arguments the copy goes to the heap. For example, ten arguments
        // copy 160 bytes into large, while three copy 48 bytes into small.
        if (argc > 8) {
            large.resize(size_t(argc));
            values = large.data();
        }
        std::memcpy(static_cast<void*>(values), sp, size_t(16 * argc));
    }
};

// Runs built-in index on argc values starting at sp, with the first argument at sp, and returns
// the new top. The result takes the last argument's slot and replaces all of them: with argc 3 and
// sp at S it lands at S+32, and with argc 0 at S-16, which is a plain push.
uint8_t* CallBuiltin(int32_t index, int argc, uint8_t* sp, VMFrame* frame)
{
    BuiltinFunction& entry = Function_Table[index];
    Arguments arguments(sp, argc);
    StackTraceFrame trace(entry.name, -1);
    // Saved and restored around the call, so Function_CurrentName names this built-in while it
    // runs and its caller's again afterwards.
    BuiltinFunction* previous = Function_Current;
    Function_Current = &entry;
    RValue result;
    result.kind = VALUE_UNDEFINED;
    // This is the caller's operand bytes below the arguments, measured to the call record. For
    // example, callRecord at 1000, sp at 900 and two arguments give 1000 - 932 = 68.
    VM_BuiltinOperandDepth = int32_t(frame->callRecord - (sp + 16 * argc));
    Profiler_BeginMarker(PROFILER_KIND_BUILTIN, index);
    entry.function(result, frame->self, frame->other, argc, arguments.values);
    Profiler_EndMarker();
    // Set again after the call, so the running frame is this one whatever the built-in left there.
    VM_RunningFrame = frame;
    Function_Current = previous;
    // The arguments are released only after the built-in returns, whether it saw the stack itself
    // or a copy.
    for (int i = 0; i < argc; ++i)
        Value_Release(&arguments.values[i]);
    uint8_t* at = sp + 16 * argc - 16;
    VM_StoreValue(at, result);
    return at;
}

// An extension function by id: its answer, the real 0 when no function
// has the id.
uint8_t* CallExtension(int32_t id, int argc, uint8_t* sp)
{
    Arguments arguments(sp, argc);
    RValue result;
    result.kind = VALUE_NUMBER;
    result.val = 0.0;
    Extension_CallFunction(id, argc, arguments.values, &result);
    for (int i = 0; i < argc; ++i)
        Value_Release(&arguments.values[i]);
    // The answer takes the last argument's slot, as in CallBuiltin. The id has already been
    // reduced by VM_EXTENSION_BASE.
    uint8_t* at = sp + 16 * argc - 16;
    VM_StoreValue(at, result);
    return at;
}

// This is the failure path of every call kind. It releases argc values from sp upward, then pushes
// 0 onto the stack as it stands once they are gone, so a failed call leaves one value where its
// arguments were, like a call that ran.
uint8_t* DropArgumentsWithZero(int argc, uint8_t* sp)
{
    for (int i = 0; i < argc; ++i) {
        RValue argument = VM_LoadValue(sp + 16 * i);
        Value_Release(&argument);
    }
    return VM_PushNumber(sp + 16 * argc, 0.0);
}

// The this object of a function-value call: the bound this, else the
// object or pointer T holds, else T as an object; null after the error.
VXObjectBase* CallThis(CScriptRef* callee, const RValue* self, VMFrame* frame)
{
    // m_bound[1] is the bound this, and an object there wins over whatever the call site passed.
    if (Value_Kind(&callee->m_bound[1]) == VALUE_OBJECT && callee->m_bound[1].pObject != nullptr)
        return callee->m_bound[1].pObject;
    const uint32_t kind = Value_Kind(self);
    if (kind == VALUE_OBJECT || kind == VALUE_PTR)
        return static_cast<VXObjectBase*>(self->ptr);
    RValue wrapped;
    // A primitive this is converted through F_JS_ToObject, and only a zero return with an object
    // result counts as success.
    if (F_JS_ToObject(&wrapped, self) == 0 && Value_Kind(&wrapped) == VALUE_OBJECT)
        return wrapped.pObject;
    Value_Release(&wrapped);
    VM_Error(frame, "could not convert rvalue of kind=%d to object", int(kind));
    return nullptr;
}

// The element store and count of a bound function's "[[BoundArgs]]", or
// null.
VXObjectBase* BoundArguments(CScriptRef* callee, int32_t* count)
{
    *count = 0;
    // Bound arguments are looked up only when a bound this object is present.
    if (Value_Kind(&callee->m_bound[1]) != VALUE_OBJECT || callee->m_bound[1].pObject == nullptr)
        return nullptr;
    RValue list;
    JS_GetProperty(callee, &list, "[[BoundArgs]]");
    VXObjectBase* array = Value_Kind(&list) == VALUE_OBJECT ? list.pObject : nullptr;
    Value_Release(&list);
    VXObjectBase* store = array != nullptr ? JS_ElementStore(array) : nullptr;
    if (store == nullptr)
        return nullptr;
    RValue length;
    JS_GetPropertyValue(array, &length, "length");
    // An unset length counts as 0, and a length outside 1 to m_slotCount gives no bound arguments,
    // so StoreElement is never asked past the slot count. For example, length 3 with 2 slots gives
    // 0, and length 2.5 with 4 slots gives 2.
    const double n = Value_Kind(&length) == VALUE_UNSET ? 0.0 : Value_ToReal(&length);
    Value_Release(&length);
    *count = n > 0.0 && n <= double(store->m_slotCount) ? int32_t(n) : 0;
    return store;
}

// A copy of element `index` of an element store; undefined for a hole.
RValue StoreElement(VXObjectBase* store, int32_t index)
{
    RValue element;
    // A store with a slot array is indexed directly. Otherwise the sparse map is searched by index
    // and may have no entry, which reads as undefined just like an unset slot.
    const RValue* held = store->HasSlotArray() ? &store->m_slots[index] : store->FindMapValue(index);
    if (held != nullptr && Value_Kind(held) != VALUE_UNSET)
        element = *held;
    else
        element.kind = VALUE_UNDEFINED;
    return element;
}

// "length" of a function, for the arguments its body is given at least.
int32_t DeclaredLength(CScriptRef* callee)
{
    RValue length;
    JS_GetProperty(callee, &length, "length");
    const double n = Value_Kind(&length) == VALUE_UNSET ? 0.0 : Value_ToReal(&length);
    Value_Release(&length);
    // A length of 0 or less, NaN, or 65536 or more gives 0, and any other value truncates, so 2.9
    // gives 2. That is the least number of argument slots the callee receives.
    return n > 0.0 && n < 65536.0 ? int32_t(n) : 0;
}

// Enters a script function value inside the frame: bound arguments in
// front of the given ones (in the slots of F and T, and below them), the
// arguments padded with undefined to its length, its locals linked to its
// scope, its arguments object kept in their slot 0.
uint8_t* EnterFunctionValue(CScriptRef* callee, VXObjectBase* thisObject, int argc, uint8_t* args,
                            VMFrame* frame)
{
    CCode* code = callee->m_code;
    VMBuffer* buffer = code->byteCode;
    // At VM_MAX_CALL_DEPTH the frame is stopped, and the call still leaves a 0 in place of its
    // arguments.
    if (frame->callDepth >= VM_MAX_CALL_DEPTH) {
        Error_Raise("Stack overflow detected - %s", VM_FrameName(frame));
        VM_StopFrame(frame);
        return DropArgumentsWithZero(argc, args);
    }
    // Byte code is prepared on its first call. If instructions are still null after Prepare,
    // verification failed and the call yields 0.
    if (buffer->instructions == nullptr)
        buffer->Prepare();
    if (buffer->instructions == nullptr) {
        VM_Error(frame, "call to script %s whose byte code failed verification", code->text);
        return DropArgumentsWithZero(argc, args);
    }
    int32_t boundCount = 0;
    VXObjectBase* bound = callee->m_script != nullptr ? BoundArguments(callee, &boundCount) : nullptr;
    const int32_t total = boundCount + argc;
    const int32_t length = DeclaredLength(callee);
    // For example, two bound arguments, one given and length 5 give total 3 and padding 2, and the
    // values start 64 bytes below args.
    const int32_t padding = length > total ? length - total : 0;
    const int32_t below = 16 * (boundCount + padding);
    // The stack may move: the arguments are found again by their distance
    // from its top.
    const int64_t fromTop = (frame->stackBlock + frame->stackSize) - args;
    // The new lowest slot needs room for the callee's maxStack and call record beyond the margin.
    // The return of VM_EnsureStack is not used, because args is rebuilt from fromTop.
    if (args - below - frame->stackBlock < VM_STACK_MARGIN + buffer->maxStack + VM_CALL_RECORD_SIZE)
        VM_EnsureStack(args - below, frame, buffer->maxStack + VM_CALL_RECORD_SIZE);
    args = frame->stackBlock + frame->stackSize - fromTop;
    uint8_t* start = args - below;
    // With padding, the region from 16*boundCount below args moves down by 16*padding, carrying
    // the given arguments with it. For example, with one bound, one given and length 3, 32 bytes
    // move from args-16 to args-32. The bound value then goes to args-32, the given one sits at
    // args-16, and undefined goes at args.
    if (padding > 0)
        std::memmove(start, args - 16 * boundCount, size_t(16 * total));
    for (int32_t i = 0; i < boundCount; ++i)
        VM_StoreValue(start + 16 * i, StoreElement(bound, i));
    for (int32_t i = total; i < total + padding; ++i) {
        RValue undefined;
        undefined.kind = VALUE_UNDEFINED;
        VM_StoreValue(start + 16 * i, undefined);
    }
    const int32_t count = total + padding;
    // This is the caller's instruction index for the return, taken from byte offset pc at 4 bytes
    // per word, so pc 40 reads indexOfWord[10]. It is 0 when there is no index table.
    const int32_t returnIndex = frame->indexOfWord != nullptr ? frame->indexOfWord[frame->pc >> 2] : 0;
    uint8_t* at = VM_EnterScript(frame, code, count, start, returnIndex);
    // A function value always gets locals of its own (unless it runs in its
    // caller's): its enclosing scope and arguments object hang on them.
    if (frame->locals == nullptr && (code->codeFlags & 4) == 0)
        frame->locals = VM_CreateLocals(CodeChunks.localCount > 0 ? CodeChunks.localCount : 1);
    VXObjectBase* scope = Value_Kind(&callee->m_bound[0]) == VALUE_OBJECT ? callee->m_bound[0].pObject : nullptr;
    if (frame->locals != nullptr && scope != nullptr) {
        // The write barrier follows the pointer store, so the collector sees that the locals now
        // reach scope.
        frame->locals->m_outerScope = scope;
        GC_WriteBarrier(frame->locals, scope);
    }
    // Flag bit 1 asks for an arguments object, and it covers all count values, bound ones and
    // padding included.
    if ((code->codeFlags & 1) != 0 && frame->locals != nullptr) {
        RValue argumentsObject;
        JS_CreateArgumentsObject(&argumentsObject, callee, count, reinterpret_cast<RValue*>(start), false);
        VM_KeepArgumentsObject(frame->locals, argumentsObject.pObject);
    }
    // Set after VM_EnterScript, so the body runs with thisObject as self.
    frame->self = reinterpret_cast<CInstance*>(thisObject);
    return at;
}

// A function or method value on top of the stack, with its this below it
// and the arguments below that; the answer replaces them all.
uint8_t* CallFunctionValue(int argc, uint8_t* sp, VMFrame* frame)
{
    // From the top of the stack, the function value is at sp, its this at sp+16, and the arguments
    // from sp+32. Both loaded values are released on every path below.
    RValue function = VM_LoadValue(sp);
    RValue self = VM_LoadValue(sp + 16);
    uint8_t* args = sp + 32;
    CScriptRef* callee = JS_FunctionOf(&function);
    if (callee == nullptr || (callee->m_code == nullptr && callee->m_native == nullptr)) {
        // Before the runtime is ready, a bad target is a VM error. Afterwards an unset value
        // throws a reference error and anything else a type error, and a target with no script
        // reference throws only when Debug_IgnoreBadRefs is off. In every case the arguments are
        // dropped and a 0 is left.
        if (!JS_RuntimeReady())
            VM_Error(frame, "call: a %s value is not a function", Value_KindName(&function));
        else if (Value_Kind(&function) == VALUE_UNSET)
            JS_ThrowReferenceError("Invalid callv target");
        else if (callee != nullptr)
            JS_ThrowTypeError("Invalid callv target #1");
        else if (!Debug_IgnoreBadRefs)
            JS_ThrowTypeError("Invalid callv target #2");
        Value_Release(&function);
        Value_Release(&self);
        return DropArgumentsWithZero(argc, args);
    }
    VXObjectBase* thisObject = CallThis(callee, &self, frame);
    Value_Release(&function);
    Value_Release(&self);
    if (thisObject == nullptr)
        return DropArgumentsWithZero(argc, args);
    // Byte code that is present and not empty runs inside this frame. Otherwise m_native is
    // called, and its answer replaces the arguments here.
    if (callee->m_code != nullptr && callee->m_code->byteCode != nullptr && callee->m_code->byteCode->size > 0)
        return EnterFunctionValue(callee, thisObject, argc, args, frame);
    Arguments arguments(args, argc);
    RValue result;
    result.kind = VALUE_UNDEFINED;
    StackTraceFrame trace("function value", -1);
    {
        // A GC context scope with a null owner is held only for the duration of the native call.
        GCContextScope owner(nullptr);
        callee->m_native(&result, thisObject, reinterpret_cast<VXObjectBase*>(frame->other), argc,
                         arguments.values);
    }
    VM_RunningFrame = frame;
    for (int i = 0; i < argc; ++i)
        Value_Release(&arguments.values[i]);
    // As with built-ins, the answer takes the last argument's slot, so with no arguments it lands
    // in T's slot at sp+16.
    uint8_t* at = args + 16 * argc - 16;
    VM_StoreValue(at, result);
    return at;
}

uint8_t* ScriptExecute(int argc, uint8_t* sp, VMFrame* frame)
{
    // The script number is required. Without it, a 0 is pushed so the stack still gains one value.
    if (argc < 1) {
        VM_Error(frame, "script_execute() - wrong number of arguments");
        return VM_PushNumber(sp, 0.0);
    }
    RValue first = VM_LoadValue(sp);
    const int32_t script = Value_ToInt32(&first);
    Value_Release(&first);
    // The remaining arguments start at sp+16 and go through the direct script call. The number's
    // slot at sp has been released and is left behind.
    return VM_CallScriptInFrame(script, argc - 1, sp + 16, frame);
}

// The value "ret" hands back, as a whole value whatever its type.
RValue ReturnedValue(const uint8_t* sp, uint32_t type)
{
    RValue value;
    // Zeroed first, so an unknown type gives a clean undefined.
    value.v64 = 0;
    value.flags = 0;
    value.kind = VALUE_UNDEFINED;
    switch (type) {
    case VM_TYPE_VARIABLE:
        return VM_LoadValue(sp);
    case VM_TYPE_STRING:
        // A string return holds a 4-byte handle, and VM_TakeString turns it into the string the
        // value now carries.
        value.pString = VM_TakeString(VM_Load<uint32_t>(sp));
        value.kind = VALUE_STRING;
        return value;
    case VM_TYPE_DOUBLE:
    case VM_TYPE_FLOAT:
    case VM_TYPE_INT:
    case VM_TYPE_LONG:
    case VM_TYPE_BOOL: {
        RValue typed;
        Value_FromTyped(&typed, int(type), sp);
        typed.flags = 0;
        return typed;
    }
    default:
        return value;
    }
}

}  // namespace

// Checks in order that the script exists, has byte code, is under the depth limit, verifies, and
// has stack room. Each failure drops the arguments and leaves 0, and empty byte code is the only
// failure that raises no error.
uint8_t* VM_CallScriptInFrame(int32_t scriptIndex, int argc, uint8_t* sp, VMFrame* frame)
{
    CScript* script = Script_GetByIndex(scriptIndex);
    if (script == nullptr) {
        VM_Error(frame, "call to non-existent script\n");
        return DropArgumentsWithZero(argc, sp);
    }
    CCode* code = script->GetCode();
    VMBuffer* buffer = code != nullptr ? code->byteCode : nullptr;
    if (buffer == nullptr || buffer->size <= 0)
        return DropArgumentsWithZero(argc, sp);
    if (frame->callDepth >= VM_MAX_CALL_DEPTH) {
        Error_Raise("Stack overflow detected - %s", script->name != nullptr ? script->name : VM_FrameName(frame));
        VM_StopFrame(frame);
        return DropArgumentsWithZero(argc, sp);
    }
    if (VM_TraceEnabled)
        MainConsole->Output("script call = %s\n", script->name != nullptr ? script->name : "");
    if (buffer->instructions == nullptr)
        buffer->Prepare();
    if (buffer->instructions == nullptr) {
        VM_Error(frame, "call to script %s whose byte code failed verification", code->text);
        return DropArgumentsWithZero(argc, sp);
    }
    // Unlike EnterFunctionValue, the arguments' position after a move comes straight from
    // VM_EnsureStack's return.
    if (sp - frame->stackBlock < VM_STACK_MARGIN + buffer->maxStack + VM_CALL_RECORD_SIZE)
        sp = VM_EnsureStack(sp, frame, buffer->maxStack + VM_CALL_RECORD_SIZE);
    // The stepping loop keeps only the byte offset.
    const int32_t returnIndex = frame->indexOfWord != nullptr ? frame->indexOfWord[frame->pc >> 2] : 0;
    return VM_EnterScript(frame, code, argc, sp, returnIndex);
}

uint8_t* VM_ReturnFromCall(uint8_t*, VMFrame* frame)
{
    return VM_LeaveScript(frame);
}

uint8_t* VM_CallBuiltinFast(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame)
{
    // The low 16 bits of the word are the argument count and the 4-byte operand is the built-in
    // index, so a word whose low 16 bits are 3 passes three arguments.
    return CallBuiltin(VM_Load<int32_t>(operand), int(word & 0xFFFF), sp, frame);
}

uint8_t* VM_CallScriptFast(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame)
{
    // The operand is a script number offset by VM_SCRIPT_BASE, and an unknown number is caught by
    // the null check in VM_CallScriptInFrame.
    return VM_CallScriptInFrame(VM_Load<int32_t>(operand) - VM_SCRIPT_BASE, int(word & 0xFFFF), sp, frame);
}

// A variable-typed call takes a function value from the stack, while an int operand is routed by
// range. Below VM_SCRIPT_BASE it is a built-in, VM_SCRIPT_EXECUTE is tested before the script
// range so it wins even inside it, up to VM_EXTENSION_BASE it is a script, and from there an
// extension. A negative index is an error.
uint8_t* VM_Call(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame)
{
    const int argc = int(word & 0xFFFF);
    const uint32_t type = VM_FirstType(word);
    if (type == VM_TYPE_VARIABLE)
        return CallFunctionValue(argc, sp, frame);
    if (type != VM_TYPE_INT || (word & VM_OPERAND_FLAG) == 0) {
        VM_Error(frame, "DoCall :: Execution Engine type error");
        // On a type error the stack is returned untouched and no value is left.
        return sp;
    }
    const int32_t index = VM_Load<int32_t>(operand);
    if (index >= 0 && index < VM_SCRIPT_BASE)
        return CallBuiltin(index, argc, sp, frame);
    if (index == VM_SCRIPT_EXECUTE)
        return ScriptExecute(argc, sp, frame);
    if (index >= VM_SCRIPT_BASE && index < VM_EXTENSION_BASE)
        return VM_CallScriptInFrame(index - VM_SCRIPT_BASE, argc, sp, frame);
    if (index >= VM_EXTENSION_BASE)
        return CallExtension(index - VM_EXTENSION_BASE, argc, sp);
    VM_Error(frame, "call of function number %d, which names no function", index);
    return DropArgumentsWithZero(argc, sp);
}

void VM_ReleaseLeftovers(VMFrame* frame, const VMInstruction* ending, const uint8_t* sp)
{
    VM_ReleaseStackAbove(frame, ending, sp, 0, false);
}

bool VM_ReleaseStackAbove(VMFrame* frame, const VMInstruction* at, const uint8_t* sp, int32_t keepBytes,
                          bool allowPart)
{
    // With no layout or no call record, nothing is released and the answer is false.
    if (at == nullptr || at->layout < 0 || frame->callRecord == nullptr)
        return false;
    // The layout record sits at->layout bytes into the instruction array: a 16-bit little-endian
    // count, then one letter per stack item, starting from the call record.
    const uint8_t* record = reinterpret_cast<const uint8_t*>(frame->instructions) + at->layout;
    const int32_t count = record[0] | record[1] << 8;
    const char* items = reinterpret_cast<const char*>(record + 2);
    // The stack may hold the whole layout or, once the instruction took its
    // operands, a part of it from the bottom.
    const int64_t depth = frame->callRecord - sp;
    int64_t bytes = 0;
    int32_t held = -1;
    // Finds how many items, counted from the call record, add up to the current depth. 'w' and 's'
    // take 4 bytes, 'v' 16 and anything else kEnvironmentSize, so layout "vwe" sums to 16, 20 and
    // 28. A depth of 20 matches two items only with allowPart, and without it only 28 matches.
    for (int32_t i = 0; i <= count; ++i) {
        if (bytes == depth && (allowPart || i == count)) {
            held = i;
            break;
        }
        if (i < count)
            bytes += items[i] == 'w' || items[i] == 's' ? 4 : items[i] == 'v' ? 16 : kEnvironmentSize;
    }
    if (held < 0)
        return false;
    // From the top of the stack down to the record (or to the part that
    // stays): the last item first.
    for (int32_t i = held - 1; i >= 0 && frame->callRecord - sp > keepBytes; --i) {
        if (items[i] == 'v') {
            RValue value = VM_LoadValue(sp);
            // For-in state in a value is released before the value itself.
            ForIn_ReleaseValue(&value);
            Value_Release(&value);
            sp += 16;
        } else if (items[i] == 'e') {
            // An environment slot whose mark or handle no longer checks out is stepped over
            // without ending any iterator.
            if (WithIterator* it = EnvironmentAt(sp)) {
                WithIterator_End(it, &frame->self, &frame->other);
                FreeEnvironment(sp);
            }
            sp += kEnvironmentSize;
        } else {
            sp += 4;  // string handles go with the frame's depth
        }
    }
    // True only when the walk ended exactly at keepBytes, and false when, for example, a 16-byte
    // value would have crossed it.
    return frame->callRecord - sp == keepBytes;
}

void VM_UnwindCalls(VMFrame* frame)
{
    // Each nested level is left in turn, and what the caller's call instruction had on the stack
    // is released by that instruction's layout.
    while (frame->callDepth > 0) {
        const uint8_t* callerTop = VM_LeaveScript(frame);
        // The caller stands just after its call instruction.
        if (frame->nextIndex > 0)
            VM_ReleaseLeftovers(frame, frame->instructions + frame->nextIndex - 1, callerTop);
    }
}

void VM_ReleaseLeftoversHere(VMFrame* frame, const uint8_t* sp)
{
    if (frame->instructions == nullptr || frame->indexOfWord == nullptr)
        return;
    // This is the instruction under way, found from currentOffset at 4 bytes per word.
    VM_ReleaseLeftovers(frame, frame->instructions + frame->indexOfWord[frame->currentOffset >> 2], sp);
}

void VM_ReleaseLeftoversAtEnd(VMFrame* frame, const uint8_t* sp)
{
    // A settled frame already released its stack in VM_Ret or VM_Exit before jumping to codeSize,
    // so it is skipped. Otherwise the layout at the end of the code is used.
    if (frame->settled || frame->instructions == nullptr || frame->indexOfWord == nullptr)
        return;
    VM_ReleaseLeftovers(frame, frame->instructions + frame->indexOfWord[frame->codeSize >> 2], sp);
}

uint8_t* VM_Ret(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* frame)
{
    uint32_t type = VM_FirstType(word);
    // An immediate-type ret returns undefined, which is pushed first and then read back as a
    // variable.
    if (type == VM_TYPE_IMMEDIATE) {
        RValue undefined;
        undefined.v64 = 0;
        undefined.flags = 0;
        undefined.kind = VALUE_UNDEFINED;
        sp -= 16;
        VM_StoreValue(sp, undefined);
        type = VM_TYPE_VARIABLE;
    }
    // Whatever the type, the caller receives a whole value: a 4- or 8-byte
    // return leaves nothing of the old bytes in the 16 it reads.
    const RValue value = ReturnedValue(sp, type);
    // sp steps past the returned value's own bytes before the leftovers are released, so the value
    // is not released with them.
    sp += VM_StackSize(type);
    VM_ReleaseLeftoversHere(frame, sp);
    // At depth 0 the value stays on this frame's stack, VM_ReturnedValue is set, the frame is
    // marked settled, and control jumps to the end.
    if (frame->callDepth == 0) {
        sp -= 16;
        VM_StoreValue(sp, value);
        VM_ReturnedValue = true;
        frame->settled = true;
        VM_JumpTo(frame, frame->codeSize);
        return sp;
    }
    // In a nested call the value goes one slot below the caller's top, as VM_LeaveScript leaves
    // it.
    uint8_t* at = VM_ReturnFromCall(sp, frame) - 16;
    VM_StoreValue(at, value);
    return at;
}

uint8_t* VM_Exit(uint32_t, uint8_t* sp, const uint8_t*, VMFrame* frame)
{
    VM_ReleaseLeftoversHere(frame, sp);
    if (frame->callDepth == 0) {
        frame->settled = true;
        VM_JumpTo(frame, frame->codeSize);
        return sp;
    }
    // A nested exit gives its caller 0.
    return VM_PushNumber(VM_ReturnFromCall(sp, frame), 0.0);
}

// ---- branches ---------------------------------------------------------------------------

uint32_t VM_BranchesBeforePump = VM_BRANCHES_PER_PUMP;

void VM_PumpMessages()
{
    // Refills the branch budget before processing messages.
    VM_BranchesBeforePump = VM_BRANCHES_PER_PUMP;
    ProcessMessages();
    // Long-running byte code keeps a connected debugger served.
    VM_ServiceDebugger();
}

namespace {

inline void Jump(uint32_t word, VMFrame* frame)
{
    // Every branch, taken or not, counts toward the next message pump.
    VM_CountBranch();
    // The target is counted in words from the current instruction, so offset 100 with -5 words
    // goes to 80.
    VM_JumpTo(frame, frame->currentOffset + 4 * VM_BranchWords(word));
}

}  // namespace

uint8_t* VM_Branch(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* frame)
{
    Jump(word, frame);
    return sp;
}

uint8_t* VM_BranchTrue(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* frame)
{
    // The condition is a 4-byte int, popped whether or not the jump is taken.
    if (VM_Load<int32_t>(sp) != 0)
        Jump(word, frame);
    else
        VM_CountBranch();
    return sp + 4;
}

uint8_t* VM_BranchFalse(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* frame)
{
    if (VM_Load<int32_t>(sp) == 0)
        Jump(word, frame);
    else
        VM_CountBranch();
    return sp + 4;
}

uint8_t* VM_PushEnv(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* frame)
{
    // When bit 23 of the word is set, a 16-byte value is on the stack instead of a 4-byte target,
    // and the target stays 0.
    const int32_t target = (word & 0x00800000u) != 0 ? 0 : VM_Load<int32_t>(sp);
    if ((word & 0x00800000u) != 0) {
        RValue value = VM_LoadValue(sp);
        VM_Error(frame, "FOo");
        Value_Release(&value);
        sp += 16;
    } else {
        sp += 4;
        if (target == VM_SCOPE_LOCAL)
            VM_Error(frame, "Cannot use local in with statement");
        else if (target == VM_SCOPE_GLOBAL)
            VM_Error(frame, "Cannot use global in with statement");
    }
    // An environment is created even after the errors above, holding self and other unchanged with
    // no list, so the matching popenv finds its mark.
    const uint32_t handle = NewEnvironment();
    WithIterator* it = &Envs().items[handle];
    int32_t count = 0;
    if (target == VM_SCOPE_LOCAL || target == VM_SCOPE_GLOBAL || (word & 0x00800000u) != 0) {
        *it = WithIterator{frame->self, frame->other, nullptr, nullptr};
    } else {
        count = WithIterator_Begin(it, &frame->self, &frame->other, target);
        // Two instances are visited in their list order, first then second
        // (more than two go from the last back to the first).
        if (count == 2 && it->list != nullptr && it->cursor == it->list + 2)
            std::swap(frame->self, it->list[1]);
    }
    // The 8 bytes pushed hold the handle below the mark, as EnvironmentAt reads them.
    sp -= kEnvironmentSize;
    VM_Store<uint32_t>(sp, handle);
    VM_Store<uint32_t>(sp + 4, kEnvironmentMark);
    // With no instances to visit, the jump skips the body, but the environment is pushed either
    // way.
    if (count <= 0)
        Jump(word, frame);
    return sp;
}

uint8_t* VM_PopEnv(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* frame)
{
    WithIterator* it = EnvironmentAt(sp);
    // Bytes that EnvironmentAt rejects are left on the stack after the error.
    if (it == nullptr) {
        VM_Error(frame, "popenv: no with-environment on the stack");
        return sp;
    }
    // When bits 16 to 23 of the word equal 0xF0, the environment ends without visiting the
    // remaining instances.
    const bool leave = ((word >> 16) & 0xFF) == 0xF0;
    // If WithIterator_Next moves self to another instance, control jumps back to the body.
    // Otherwise the environment ends and its 8 bytes are popped.
    if (!leave && WithIterator_Next(it, &frame->self)) {
        Jump(word, frame);
        return sp;
    }
    WithIterator_End(it, &frame->self, &frame->other);
    FreeEnvironment(sp);
    return sp + kEnvironmentSize;
}

// ---- the handler table -------------------------------------------------------------------

const VMHandler VM_HandlerTable[32] = {
    VM_Push,        VM_PushLocal, VM_PushGlobal, VM_PushBuiltin, VM_PushImmediate, VM_Pop,      VM_Dup,
    VM_Conv,        VM_Mul,       VM_Div,        VM_Rem,         VM_Mod,           VM_Add,      VM_Sub,
    VM_And,         VM_Or,        VM_Xor,        VM_Neg,         VM_Not,           VM_Shl,      VM_Shr,
    VM_Set,         VM_Branch,    VM_BranchTrue, VM_BranchFalse, VM_Call,          VM_PushEnv,  VM_PopEnv,
    VM_Ret,         VM_Exit,      VM_PopNull,    VM_PopNull,
};

static_assert(sizeof(VM_HandlerTable) / sizeof(VM_HandlerTable[0]) == 32);
