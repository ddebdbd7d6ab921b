// Push and pop: constants, variables of every scope, and the stack's own
// rearrangements.
#include <cstring>
#include <string>

#include "runner/core/GCContext.h"
#include "runner/core/RefArray.h"
#include "runner/core/RefString.h"
#include "runner/object/Instance.h"
#include "runner/object/Object.h"
#include "runner/object/ObjectBase.h"
#include "runner/object/VariableAccess.h"
#include "runner/object/VariableBuiltIn.h"
#include "runner/object/VariableNames.h"
#include "runner/script/ScriptErrors.h"
#include "runner/script/ScriptFunction.h"
#include "runner/script/ScriptObject.h"
#include "runner/script/ScriptPrototypes.h"
#include "runner/vm/VMDebug.h"
#include "runner/vm/VMHandlers.h"
#include "runner/vm/VMObjectVariables.h"
#include "runner/vm/VMOperands.h"

namespace {

// A decoded variable reference.
struct Reference {
    // Has no initialiser; DecodeReference always writes it first, from the instruction word's
    // 16-bit field.
    int32_t scope;
    // Stays -1 when the instruction carries no operand word, so such a reference names no id.
    int32_t id = -1;
    // Stays ARRAY_INDEX_NONE unless the operand word asks for an index, which is then popped from
    // the stack.
    int32_t index = ARRAY_INDEX_NONE;
    // The default flags describe a whole variable whose scope sits in the instruction word,
    // matching what DecodeReference assumes when no operand word follows.
    uint32_t word = VM_REF_SCOPE_IN_WORD | VM_REF_NO_INDEX;
    // True only when the scope was popped from the stack; ContainerScopeFromStack uses it to
    // refuse container scopes supplied that way.
    bool scopeFromStack = false;
};

// Takes the index and the scope off the stack as the reference word says.
uint8_t* DecodeReference(uint32_t word, uint8_t* sp, const uint8_t* operand, Reference* ref)
{
    // The scope starts as the instruction word's 16-bit field; an operand word may replace it with
    // a stack value or offset it.
    ref->scope = VM_Field16(word);
    // Without the operand flag nothing is popped, id stays -1 and index stays ARRAY_INDEX_NONE.
    if ((word & VM_OPERAND_FLAG) == 0)
        return sp;
    ref->word = VM_Load<uint32_t>(operand);
    // The index lies on top of the scope, so it is popped first; this order must match
    // PopReference in the verifier, which takes the same words in the same order.
    if ((ref->word & VM_REF_NO_INDEX) == 0) {
        ref->index = VM_Load<int32_t>(sp);
        sp += 4;
    }
    // The scope word lies beneath the index; with both flags clear sp advances by 8 in all.
    if ((ref->word & VM_REF_SCOPE_IN_WORD) == 0) {
        ref->scope = VM_Load<int32_t>(sp);
        ref->scopeFromStack = true;
        sp += 4;
    }
    // Only the masked low bits form the id; the flag bits above them never reach it.
    ref->id = int32_t(ref->word & VM_REF_ID_MASK);
    // A scope taken from the stack can be any word; past the top it wraps
    // to a scope that names nothing rather than overflowing.
    if ((ref->word & VM_REF_SCOPE_PLUS_ID_BASE) != 0)
        ref->scope = int32_t(uint32_t(ref->scope) + uint32_t(VARIABLE_ID_BASE));
    return sp;
}

// The scopes that read their container from the stack can only be named by
// the instruction: the verifier proved the stack holds those values for a
// scope in the word, and for no other.
bool ContainerScopeFromStack(const Reference& ref, VMFrame* frame)
{
    if (!ref.scopeFromStack || (ref.scope != VM_SCOPE_STACK_TOP && ref.scope != VM_SCOPE_STACK_KEY))
        return false;
    // On true the caller stops after this error without taking a container: PushVariable pushes an
    // unset value in place of a result, and VM_Pop releases the value it already took.
    VM_Error(frame, "Variable reference malformed: scope %d taken from the stack", ref.scope);
    return true;
}

// Falls back to a fixed placeholder so the formatted messages never receive a null name.
const char* NameOf(const VMFrame* frame, int32_t scope, int32_t id)
{
    const char* name = Variable_GetName(VM_FrameName(frame), scope, id);
    return name != nullptr ? name : "<unknown variable>";
}

int32_t MessageScope(const VMFrame* frame, int32_t scope)
{
    // For self with a live instance, messages show that instance's object_index instead of the
    // scope number; every other scope is shown as it stands.
    return scope == VM_SCOPE_SELF && frame->self != nullptr ? frame->self->object_index : scope;
}

// The locals slot an id names, or null (reported) when it lies beyond them.
RValue* LocalSlot(VMFrame* frame, int32_t id, bool report)
{
    VXObjectBase* locals = frame->locals;
    // Local ids are offset by VARIABLE_ID_BASE; id VARIABLE_ID_BASE + 3 gives slot 3, valid only
    // when the locals hold at least four slots.
    const int32_t slot = id - VARIABLE_ID_BASE;
    if (locals == nullptr || locals->m_slots == nullptr || slot < 0 || slot >= locals->m_slotCount) {
        // With report false the caller can probe a local quietly and fall back to another scope,
        // as the local-or-self read does.
        if (report)
            VM_Error(frame, "local variable slot %d is beyond the %d locals of %s", slot,
                     locals != nullptr ? locals->m_slotCount : 0, VM_FrameName(frame));
        return nullptr;
    }
    return &locals->m_slots[slot];
}

// The argument slot of the argument scope at depth 0, or null (reported).
uint8_t* ArgumentSlot(VMFrame* frame, int32_t id)
{
    // The id packs the argument index in its low byte and the scope depth in the next; 0x0102 is
    // argument 2 one function out. Both fields are masked, so neither can be negative.
    const int32_t index = id & 0xFF;
    const int32_t depth = (id >> 8) & 0xFF;
    if (depth != 0) {
        // The enclosing function's locals keep its arguments object in
        // slot 0, whose element store holds the arguments.
        VXObjectBase* scope = frame->locals;
        // Steps out one outer scope per level of depth; a chain shorter than the depth ends at
        // null and is reported below.
        for (int32_t d = 0; d < depth && scope != nullptr; ++d)
            scope = scope->m_outerScope;
        VXObjectBase* arguments = scope != nullptr ? VM_LocalsArgumentsObject(scope) : nullptr;
        VXObjectBase* store = arguments != nullptr ? JS_ElementStore(arguments) : nullptr;
        if (store == nullptr) {
            VM_Error(frame, "Unable to find any instance for argument scope '%d / %d'", index, depth);
            return nullptr;
        }
        // An index past the arguments held so far gets a slot from GetOrCreateVar instead of an
        // error.
        return reinterpret_cast<uint8_t*>(store->GetOrCreateVar(index));
    }
    // At depth 0 arguments live in the frame's flat argument array at 16 bytes each, so index 2
    // starts 32 bytes in.
    if (index >= VM_ArgCount) {
        VM_Error(frame, "argument %d is beyond the %d arguments of %s", index, VM_ArgCount, VM_FrameName(frame));
        return nullptr;
    }
    return reinterpret_cast<uint8_t*>(VM_ArgValues) + 16 * index;
}

// Scope -12: the locals of this frame, then of each enclosing function,
// until one holds the slot set.
bool ReadEnclosing(VMFrame* frame, const Reference& ref, RValue* result)
{
    const int32_t slot = ref.id - VARIABLE_ID_BASE;
    bool found = false;
    // The loop stops at the first scope whose read leaves result set, so nearer functions shadow
    // outer ones; result must enter unset or no scope is read at all. found holds the answer of
    // the last read made.
    for (VXObjectBase* at = frame->locals; at != nullptr && Value_Kind(result) == VALUE_UNSET;
         at = at->m_outerScope) {
        // Scopes without a slot array, or with too few slots, are passed over without a read.
        if (at->HasSlotArray() && slot >= 0 && slot < at->m_slotCount)
            found = Value_GetArrayElement(result, &at->m_slots[slot], ref.index);
    }
    return found;
}

// Reads the variable into `result`; answers whether it was found.
bool Resolve(VMFrame* frame, const Reference& ref, RValue* result, bool* reported)
{
    const int32_t scope = ref.scope;
    // Each named scope reads from its own store; any other value, such as an object index or
    // instance id, falls through to Variable_GetValue below.
    switch (scope) {
    case VM_SCOPE_SELF:
        return Variable_GetInstanceValue(frame->self, ref.id, ref.index, result);
    case VM_SCOPE_OTHER:
        return Variable_GetInstanceValue(frame->other, ref.id, ref.index, result);
    case VM_SCOPE_NOONE:
        // Raising the not-found flag makes PushVariable report that no instance was found; nothing
        // is read.
        Variable_NotFound = true;
        return false;
    case VM_SCOPE_GLOBAL:
        return Variable_GetGlobal(ref.id, ref.index, result);
    case VM_SCOPE_BUILTIN:
        // A built-in reference reads a global when its id names a global variable, otherwise the
        // self instance.
        if (Variable_IsGlobalName(ref.id))
            return Variable_GetGlobal(ref.id, ref.index, result);
        return Variable_GetInstanceValue(frame->self, ref.id, ref.index, result);
    case VM_SCOPE_LOCAL: {
        RValue* slot = LocalSlot(frame, ref.id, true);
        if (slot == nullptr) {
            *reported = true;
            return false;
        }
        return Value_GetArrayElement(result, slot, ref.index);
    }
    case VM_SCOPE_ENCLOSING:
        return ReadEnclosing(frame, ref, result);
    case VM_SCOPE_LOCAL_OR_SELF: {
        // Ids below VARIABLE_ID_BASE cannot be locals, so they skip the quiet local probe and go
        // straight to self; a null self counts as not found.
        RValue* slot = ref.id >= VARIABLE_ID_BASE ? LocalSlot(frame, ref.id, false) : nullptr;
        if (slot != nullptr && Value_GetArrayElement(result, slot, ref.index))
            return true;
        return frame->self != nullptr && Variable_GetInstanceValue(frame->self, ref.id, ref.index, result);
    }
    case VM_SCOPE_CHAIN:
        return Variable_GetScoped(ref.id, ref.index, result);
    case VM_SCOPE_ARGUMENT: {
        uint8_t* slot = ArgumentSlot(frame, ref.id);
        if (slot == nullptr) {
            *reported = true;
            return false;
        }
        // The read goes through a local RValue loaded from the 16-byte slot, which is then handed
        // to VM_ForgetTemporaryOwner rather than released.
        RValue argument = VM_LoadValue(slot);
        const bool found = Value_GetArrayElement(result, &argument, ref.index);
        VM_ForgetTemporaryOwner(&argument);
        return found;
    }
    case VM_SCOPE_UNSET:
        // The unset scope answers found with result still unset; PushVariable leaves this scope
        // out of its not-set message.
        return true;
    default:
        break;
    }
    if (Variable_GetValue(scope, ref.id, ref.index, result))
        return true;
    // Reported only when the lookup flagged a missing instance and no array bound error is
    // pending; an array error is left for the caller's index message.
    if (Variable_NotFound && !ArrayReadError.set) {
        VM_Error(frame, "Unable to find any instance for object index '%d' name '%s'", scope, Object_GetName(scope));
        *reported = true;
    }
    return false;
}

// The container (and for the key scope the key: else the number 0) of a
// scope that reads through values on the stack; answers the stack above.
uint8_t* TakeContainer(uint8_t* sp, int32_t scope, RValue* container, RValue* key)
{
    // The container lies on top; for the key scope the key lies 16 bytes beneath it.
    VM_MoveValue(container, VM_LoadValue(sp));
    sp += 16;
    // The key defaults to the number 0, so callers may read or release it whatever the scope.
    key->val = 0.0;
    key->flags = 0;
    key->kind = VALUE_NUMBER;
    if (scope == VM_SCOPE_STACK_KEY) {
        VM_MoveValue(key, VM_LoadValue(sp));
        sp += 16;
    }
    return sp;
}

// The variable read of "push" (type 5) and "pushv".
uint8_t* PushVariable(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame)
{
    Reference ref;
    // After decoding, sp is above any index and scope words the reference took.
    sp = DecodeReference(word, sp, operand, &ref);
    RValue result;
    Value_SetUnset(&result);
    if (ContainerScopeFromStack(ref, frame)) {
        // The stack still gets one value, matching the single value the verifier records for a
        // push of a variable.
        sp -= 16;
        VM_StoreValue(sp, result);
        return sp;
    }
    if (ref.scope == VM_SCOPE_STACK_TOP || ref.scope == VM_SCOPE_STACK_KEY) {
        // Scopes that read through a value from the stack: an array
        // container is read here, objects need the script object runtime.
        RValue container;
        RValue key;
        sp = TakeContainer(sp, ref.scope, &container, &key);
        bool push = true;
        // The fast path covers an array indexed by a number; the key is truncated to int32, so a
        // key of 2.7 reads element 2.
        if (ref.scope == VM_SCOPE_STACK_KEY && container.kind == VALUE_ARRAY && key.kind == VALUE_NUMBER) {
            Value_GetArrayElement(&result, &container, int32_t(key.val));
            VM_ForgetTemporaryOwner(&container);
        } else if (JS_RuntimeReady()) {
            // The stack-top scope reads property id of the container, while the key scope also
            // passes the key. When the helper answers false, nothing is pushed and the result is
            // released.
            push = ref.scope == VM_SCOPE_STACK_TOP ? VM_ReadPropertyOf(frame, &container, ref.id, &result)
                                                   : VM_ReadKeyedProperty(frame, &container, &key, ref.id, &result);
        } else {
            // The error leaves result unset, so after the releases below an undefined value is
            // still pushed.
            VM_Error(frame, "push: scope %d on a %s needs the script objects of a game that asks for them",
                     ref.scope, Value_KindName(&container));
        }
        Value_Release(&container);
        if (ref.scope == VM_SCOPE_STACK_KEY)
            Value_Release(&key);
        if (!push) {
            Value_Release(&result);
            return sp;
        }
        // Reads through a container never push an unset value; a property that is missing becomes
        // undefined.
        if (result.kind == VALUE_UNSET)
            result.kind = VALUE_UNDEFINED;
        sp -= 16;
        VM_StoreValue(sp, result);
        return sp;
    }
    // Both flags are global and are set inside Resolve's callees, so they are cleared before each
    // resolution and read right after it.
    Variable_NotFound = false;
    ArrayReadError.set = false;
    bool reported = false;
    const bool found = Resolve(frame, ref, &result, &reported);
    // With script objects a variable never set is pushed unset, without a
    // message: the instruction that uses it throws the ReferenceError.
    const bool unsetRead = !reported && result.kind == VALUE_UNSET && ref.scope != VM_SCOPE_UNSET &&
                           !ArrayReadError.set;
    // A read is not silent when the runtime is absent or the lookup flagged a missing instance;
    // the not-set message is then printed.
    const bool silent = unsetRead && JS_RuntimeReady() && !Variable_NotFound;
    if (unsetRead && !silent) {
        const int32_t target = ref.scope == VM_SCOPE_SELF && frame->self != nullptr ? frame->self->object_index
                                                                                       : ref.scope;
        VM_Error(frame, "Variable %s.%s(%d, %d) not set before reading it.", Variable_GetTargetObjectName(target),
                 NameOf(frame, ref.scope, ref.id), ref.id, ref.index);
    } else if (!reported && !found && !silent) {
        // Messages are chosen in order: an array bound error, then a missing instance, then a
        // generic failed get. A variable that was found, or one already reported, prints nothing.
        if (ArrayReadError.set)
            VM_Error(frame, "Push :: Execution Error - Variable Index [%d,%d] out of range [%d,%d] - %d.%s(%d,%d)",
                     ArrayReadError.row, ArrayReadError.column, ArrayReadError.rowCount, ArrayReadError.rowLength,
                     ref.scope, NameOf(frame, ref.scope, ref.id), ref.id, ref.index);
        else if (Variable_NotFound)
            VM_Error(frame, "Unable to find any instance for object index '%d' name '%s'",
                     MessageScope(frame, ref.scope), Object_GetName(MessageScope(frame, ref.scope)));
        else
            VM_Error(frame, "Push :: Execution Error - Variable Get %d.%s(%d, %d)", MessageScope(frame, ref.scope),
                     NameOf(frame, ref.scope, ref.id), ref.id, ref.index);
    }
    // Whatever happened, one value is pushed, possibly unset, so the stack keeps the shape the
    // verifier computed.
    sp -= 16;
    VM_StoreValue(sp, result);
    return sp;
}

// The value a pop stores, made from the stack by the value type.
RValue PopValue(uint8_t** sp, uint32_t type, bool valueFirst, VMFrame* frame, bool* ok)
{
    RValue value;
    // Flags start clear for every type, so a popped number or string carries no property flags.
    value.flags = 0;
    switch (type) {
    case VM_TYPE_DOUBLE:
        // Stack layouts by type: a double takes 8 bytes, an int 4 bytes widened to a double, a
        // bool a 4-byte word where any nonzero is true, and a variable a whole 16-byte value.
        value.val = VM_Load<double>(*sp);
        value.kind = VALUE_NUMBER;
        *sp += 8;
        break;
    case VM_TYPE_INT:
        value.val = double(VM_Load<int32_t>(*sp));
        value.kind = VALUE_NUMBER;
        *sp += 4;
        break;
    case VM_TYPE_LONG:
        // When the value lay above the reference, a long becomes a double and loses precision past
        // 2^53, so 2^53 + 1 becomes 2^53; otherwise it stays a 64-bit integer value.
        if (valueFirst) {
            value.val = double(VM_Load<int64_t>(*sp));
            value.kind = VALUE_NUMBER;
        } else {
            value.v64 = VM_Load<int64_t>(*sp);
            value.kind = VALUE_INT64;
        }
        *sp += 8;
        break;
    case VM_TYPE_BOOL:
        Value_SetBool(&value, VM_Load<int32_t>(*sp) != 0);
        *sp += 4;
        break;
    case VM_TYPE_VARIABLE:
        VM_MoveValue(&value, VM_LoadValue(*sp));
        *sp += 16;
        break;
    case VM_TYPE_STRING:
        // A string entry is a 4-byte handle; VM_TakeString turns it into the string the value
        // holds.
        value.pString = VM_TakeString(VM_Load<uint32_t>(*sp));
        value.kind = VALUE_STRING;
        *sp += 4;
        break;
    default:
        // An unknown type leaves sp unmoved and the value unset, and clears *ok so VM_Pop stores
        // nothing.
        VM_Error(frame, "Pop :: Execution Engine");
        Value_SetUnset(&value);
        *ok = false;
        break;
    }
    return value;
}

// Scope -12: the first locals object along the enclosing functions that
// holds the slot set takes the value; false when none does.
bool StoreEnclosing(VMFrame* frame, const Reference& ref, const RValue* value)
{
    const int32_t slot = ref.id - VARIABLE_ID_BASE;
    for (VXObjectBase* at = frame->locals; at != nullptr; at = at->m_outerScope) {
        // Unlike the read, the store skips slots that are still unset, so it lands in the nearest
        // scope where the variable already holds a value; if none does, nothing is stored.
        if (!at->HasSlotArray() || slot < 0 || slot >= at->m_slotCount ||
            Value_Kind(&at->m_slots[slot]) == VALUE_UNSET)
            continue;
        // The owning locals object is held in a GCContextScope while its slot is assigned.
        GCContextScope owner(at);
        Value_AssignIndexed(&at->m_slots[slot], value, ref.index);
        return true;
    }
    return false;
}

// Stores `value` by the reference's scope; false when a store that answers
// did not succeed.
bool Store(VMFrame* frame, const Reference& ref, const RValue* value, bool* reported)
{
    switch (ref.scope) {
    case VM_SCOPE_SELF:
        return Variable_SetInstanceValue(frame->self, ref.id, ref.index, value);
    case VM_SCOPE_OTHER:
        return Variable_SetInstanceValue(frame->other, ref.id, ref.index, value);
    // ALL and NOONE break out to the invalid-object error below.
    case VM_SCOPE_ALL:
    case VM_SCOPE_NOONE:
        break;
    case VM_SCOPE_GLOBAL:
        // A global store always answers true; a failure inside shows only through ArrayReadError.
        Variable_SetGlobal(ref.id, ref.index, value);
        return true;
    case VM_SCOPE_BUILTIN:
    case VM_SCOPE_LOCAL_OR_SELF:
        // Unlike the read, local-or-self never stores into locals: it writes a global for a global
        // name and otherwise the self instance.
        if (Variable_IsGlobalName(ref.id)) {
            Variable_SetGlobal(ref.id, ref.index, value);
            return true;
        }
        return Variable_SetInstanceValue(frame->self, ref.id, ref.index, value);
    case VM_SCOPE_LOCAL: {
        RValue* slot = LocalSlot(frame, ref.id, true);
        if (slot == nullptr) {
            *reported = true;
            return false;
        }
        GCContextScope owner(frame->locals);
        Value_AssignIndexed(slot, value, ref.index);
        return true;
    }
    case VM_SCOPE_ENCLOSING:
        return StoreEnclosing(frame, ref, value);
    case VM_SCOPE_CHAIN:
        Variable_SetScoped(ref.id, ref.index, value);
        return true;
    case VM_SCOPE_ARGUMENT: {
        uint8_t* slot = ArgumentSlot(frame, ref.id);
        if (slot == nullptr) {
            *reported = true;
            return false;
        }
        // ArgumentSlot yields raw bytes, not an RValue, so the argument is loaded, assigned into
        // and written back whole.
        RValue argument = VM_LoadValue(slot);
        Value_AssignIndexed(&argument, value, ref.index);
        VM_StoreValue(slot, argument);
        return true;
    }
    default:
        // Non-negative scopes name objects or instances; a negative scope with no case here falls
        // through to the error.
        if (ref.scope >= 0)
            return Variable_SetValue(ref.scope, ref.id, ref.index, value);
        break;
    }
    VM_Error(frame, "Pop :: Execution Error - Variable references invalid object (%d).%s", ref.scope,
             NameOf(frame, ref.scope, ref.id));
    *reported = true;
    return false;
}

uint8_t* Rearrange(uint32_t word, uint8_t* sp, VMFrame* frame)
{
    // size is the byte size of the value type; the low byte, a signed count of 4-byte words, must
    // equal it, so an int (4 bytes) needs a low byte of 1.
    const int32_t size = VM_StackSize(VM_SecondType(word));
    const int32_t n = 4 * int32_t(int8_t(word & 0xFF));
    // A type of no size would only move the stack pointer, over entries
    // the verifier never saw go.
    if (n != size || size == 0) {
        VM_Error(frame, "Pop :: Execution Error - Instruction malformed");
        return sp;
    }
    // Swaps the top two entries of that size through a 16-byte scratch buffer, which is large
    // enough for the biggest entry, a whole value.
    uint8_t scratch[16];
    std::memcpy(scratch, sp, size_t(size));
    std::memmove(sp, sp + size, size_t(size));
    std::memcpy(sp + size, scratch, size_t(size));
    // The stack pointer then moves by a second signed word count from bits 8–15: a positive count
    // drops entries, so 2 drops 8 bytes, while a negative one reserves space that this function
    // does not write.
    return sp + 4 * int32_t(int8_t((word >> 8) & 0xFF));
}

}  // namespace

uint8_t* VM_PushImmediate(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame*)
{
    // Pushes the instruction's 16-bit field as one 4-byte int; no operand word is read.
    sp -= 4;
    VM_Store<int32_t>(sp, VM_Field16(word));
    return sp;
}

uint8_t* VM_Push(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame)
{
    // Constants come from the operand words after the instruction: 8 bytes for double and long,
    // and 4 for float, int and bool, copied raw.
    switch (VM_FirstType(word)) {
    case VM_TYPE_DOUBLE:
    case VM_TYPE_LONG:
        sp -= 8;
        std::memcpy(sp, operand, 8);
        return sp;
    case VM_TYPE_FLOAT:
    case VM_TYPE_INT:
    case VM_TYPE_BOOL:
        sp -= 4;
        std::memcpy(sp, operand, 4);
        return sp;
    case VM_TYPE_STRING: {
        sp -= 4;
        // A string constant is pushed as a handle to the string-table entry named by the operand
        // index.
        VM_Store<uint32_t>(sp, VM_StringHandle(VM_ConstantString(VM_Load<int32_t>(operand))));
        return sp;
    }
    case VM_TYPE_DEBUG_STRING: {
        // A copy: the debugger's table goes when its fragment has run, the
        // value may live on.
        const char* text = VM_DebugString(VM_Load<int32_t>(operand));
        sp -= 4;
        VM_Store<uint32_t>(sp, VM_StringHandle(text != nullptr ? RefString_New(text) : nullptr));
        return sp;
    }
    case VM_TYPE_VARIABLE: {
        // An argument of the running function, read whole: the common case
        // of every script body, without the general resolution.
        const uint32_t reference = (word & VM_OPERAND_FLAG) != 0 ? VM_Load<uint32_t>(operand) : 0;
        const uint32_t wholeInWord = VM_REF_NO_INDEX | VM_REF_SCOPE_IN_WORD;
        // The fast path needs a whole argument with no index, the scope in the word and not
        // offset, the argument scope, depth 0 and an index below the count.
        if ((reference & (wholeInWord | VM_REF_SCOPE_PLUS_ID_BASE)) == wholeInWord &&
            VM_Field16(word) == VM_SCOPE_ARGUMENT && (reference & 0xFF00) == 0 &&
            int32_t(reference & 0xFF) < VM_ArgCount) {
            RValue argument = VM_LoadValue(reinterpret_cast<uint8_t*>(VM_ArgValues) + 16 * (reference & 0xFF));
            // An unset argument goes through PushVariable, which prints the not-set message.
            if (argument.kind != VALUE_UNSET) {
                // The stack receives what VM_CopyValue makes from the argument rather than the
                // loaded value itself.
                const RValue copy = VM_CopyValue(argument);
                sp -= 16;
                VM_StoreValue(sp, copy);
                return sp;
            }
        }
        return PushVariable(word, sp, operand, frame);
    }
    case VM_TYPE_IMMEDIATE:
        return VM_PushImmediate(word, sp, operand, frame);
    default:
        // Other types push nothing and leave sp as it was.
        return sp;
    }
}

uint8_t* VM_PushLocal(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame)
{
    // Only the id bits of the operand are used; any index or scope flags are ignored and nothing
    // is popped.
    const int32_t id = int32_t(VM_Load<uint32_t>(operand) & VM_REF_ID_MASK);
    RValue result;
    Value_SetUnset(&result);
    // Out of range, LocalSlot reports the error and an unset value is pushed; a slot never set is
    // reported but is still pushed unset.
    if (RValue* slot = LocalSlot(frame, id, true)) {
        result = *slot;
        if (result.kind == VALUE_UNSET)
            VM_Error(frame, "local variable %s(%d, %d) not set before reading it.",
                     NameOf(frame, VM_SCOPE_LOCAL, id), id, ARRAY_INDEX_NONE);
    }
    (void)word;
    sp -= 16;
    VM_StoreValue(sp, result);
    return sp;
}

uint8_t* VM_PushGlobal(uint32_t, uint8_t* sp, const uint8_t* operand, VMFrame* frame)
{
    const int32_t id = int32_t(VM_Load<uint32_t>(operand) & VM_REF_ID_MASK);
    RValue result;
    Value_SetUnset(&result);
    // Reads the whole global with no index; a value still unset is reported yet pushed.
    Variable_GetGlobal(id, ARRAY_INDEX_NONE, &result);
    if (result.kind == VALUE_UNSET)
        VM_Error(frame, "global variable name '%s' index (%d) not set before reading it.",
                 NameOf(frame, VM_SCOPE_GLOBAL, id), id);
    sp -= 16;
    VM_StoreValue(sp, result);
    return sp;
}

uint8_t* VM_PushBuiltin(uint32_t, uint8_t* sp, const uint8_t* operand, VMFrame* frame)
{
    const int32_t id = int32_t(VM_Load<uint32_t>(operand) & VM_REF_ID_MASK);
    RValue result;
    // The result defaults to the number 0, and that is what is pushed when the id has no getter.
    result.val = 0.0;
    result.flags = 0;
    result.kind = VALUE_NUMBER;
    const BuiltinVariable* variable = Variable_BuiltIn_Get(id);
    // The getter receives a null instance and no index.
    if (variable != nullptr && variable->getter != nullptr)
        variable->getter(nullptr, ARRAY_INDEX_NONE, &result);
    else
        VM_Error(frame, "DoPushBuiltin :: variable index is out of range %d max is %d", id, Variable_BuiltIn_Count());
    sp -= 16;
    VM_StoreValue(sp, result);
    return sp;
}

namespace {

// The first object along the locals' outer-scope chain whose slot `slot`
// is set, or null.
RValue* EnclosingSlot(VMFrame* frame, int32_t slot)
{
    // Follows the same rule as StoreEnclosing: the first scope holding the slot set wins, and
    // scopes too small are skipped.
    for (VXObjectBase* at = frame->locals; at != nullptr; at = at->m_outerScope) {
        if (!at->HasSlotArray() || slot < 0 || slot >= at->m_slotCount)
            continue;
        if (Value_Kind(&at->m_slots[slot]) != VALUE_UNSET)
            return &at->m_slots[slot];
    }
    return nullptr;
}

void MakeUndefined(RValue* slot)
{
    // The held value is released before the kind changes, so the slot gives up what it held first.
    Value_Release(slot);
    slot->kind = VALUE_UNDEFINED;
}

// "pop" with value type 8 (delete: a bool is pushed) or 9 (clear).
uint8_t* DeleteOrClear(VMFrame* frame, const Reference& ref, uint32_t valueType, uint8_t* sp)
{
    const int32_t slot = ref.id - VARIABLE_ID_BASE;
    // Type UNDEFINED clears and pushes nothing; only the enclosing scope may be cleared, and only
    // in this frame's own locals, never an outer scope.
    if (valueType == VM_TYPE_UNDEFINED) {
        if (ref.scope != VM_SCOPE_ENCLOSING) {
            VM_Error(frame, "Pop :: Execution Engine");
            return sp;
        }
        // Slot 0 (id VARIABLE_ID_BASE) is never cleared, since it holds the function's arguments
        // object. Slots out of range are ignored without an error.
        if (ref.id != VARIABLE_ID_BASE && frame->locals != nullptr && frame->locals->HasSlotArray() && slot >= 0 &&
            slot < frame->locals->m_slotCount) {
            GCContextScope owner(frame->locals);
            MakeUndefined(&frame->locals->m_slots[slot]);
        }
        return sp;
    }
    bool deleted = false;
    switch (ref.scope) {
    case VM_SCOPE_LOCAL: {
        RValue* local = LocalSlot(frame, ref.id, false);
        // A plain local is never removed: the delete answers true only when the slot already holds
        // undefined.
        deleted = local != nullptr && Value_Kind(local) == VALUE_UNDEFINED;
        break;
    }
    case VM_SCOPE_ENCLOSING:
        if (RValue* found = EnclosingSlot(frame, slot)) {
            // Only a slot whose flags mark it configurable is deleted and made undefined; any
            // other answers false and keeps its value.
            deleted = (found->flags & PROPERTY_CONFIGURABLE) != 0;
            if (deleted)
                MakeUndefined(found);
        }
        break;
    case VM_SCOPE_CHAIN:
        deleted = Variable_DeleteScoped(ref.id, ref.index);
        break;
    case VM_SCOPE_ARGUMENT:
        // Arguments cannot be deleted, so false is pushed.
        break;
    default:
        // Any other scope reports the error and pushes nothing.
        VM_Error(frame, "Pop :: Execution Engine");
        return sp;
    }
    RValue result;
    // The answer is pushed as a whole 16-byte bool value, matching the VALUE the verifier records
    // for a delete.
    Value_SetBool(&result, deleted);
    sp -= 16;
    VM_StoreValue(sp, result);
    return sp;
}

}  // namespace

uint8_t* VM_Pop(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame)
{
    // The first type selects the form: immediate rearranges the stack, int means the value lies
    // above the reference, and variable means the reference lies above the value.
    const uint32_t form = VM_FirstType(word);
    const uint32_t valueType = VM_SecondType(word);
    if (form == VM_TYPE_IMMEDIATE)
        return Rearrange(word, sp, frame);
    if (form != VM_TYPE_INT && form != VM_TYPE_VARIABLE) {
        VM_Error(frame, "Pop :: Execution Error - Instruction malformed");
        return sp;
    }
    bool ok = true;
    RValue value;
    Value_SetUnset(&value);
    if (form == VM_TYPE_INT) {
        // In the int form the value is popped before the reference, with valueFirst set so a long
        // becomes a number.
        VM_MoveValue(&value, PopValue(&sp, valueType, true, frame, &ok));
        // An operand flag can clear bit 2 of the popped value's flags before it is stored.
        if (valueType == VM_TYPE_VARIABLE && (word & VM_OPERAND_FLAG) != 0 &&
            (VM_Load<uint32_t>(operand) & VM_REF_CLEAR_CONFIGURABLE) != 0)
            value.flags &= ~2u;
    }
    Reference ref;
    sp = DecodeReference(word, sp, operand, &ref);
    if (ContainerScopeFromStack(ref, frame)) {
        Value_Release(&value);
        return sp;
    }
    // For container scopes, a variable-form delete goes to the runtime and its answer may be
    // pushed; otherwise the value is popped after the container and key and written through them.
    if (ref.scope == VM_SCOPE_STACK_TOP || ref.scope == VM_SCOPE_STACK_KEY) {
        RValue container;
        RValue key;
        sp = TakeContainer(sp, ref.scope, &container, &key);
        const RValue* keyOrNone = ref.scope == VM_SCOPE_STACK_KEY ? &key : nullptr;
        if (form == VM_TYPE_VARIABLE && valueType == VM_TYPE_DELETE && JS_RuntimeReady()) {
            RValue result;
            const bool push = VM_DeletePropertyOf(frame, &container, keyOrNone, ref.id, &result);
            Value_Release(&container);
            Value_Release(&key);
            if (!push)
                return sp;
            sp -= 16;
            VM_StoreValue(sp, result);
            return sp;
        }
        if (form == VM_TYPE_VARIABLE)
            VM_MoveValue(&value, PopValue(&sp, valueType, false, frame, &ok));
        // An array with a numeric key is assigned directly, with the key truncated as in the read.
        if (ref.scope == VM_SCOPE_STACK_KEY && container.kind == VALUE_ARRAY && key.kind == VALUE_NUMBER) {
            Value_AssignIndexed(&container, &value, int32_t(key.val));
        } else if (JS_RuntimeReady() && ok) {
            VM_WritePropertyOf(frame, &container, keyOrNone, ref.id, &value);
        } else {
            VM_Error(frame, "pop: scope %d on a %s needs the script objects of a game that asks for them",
                     ref.scope, Value_KindName(&container));
        }
        // Container, key and value are released on this path; the key is the number 0 when the
        // scope has none.
        Value_Release(&container);
        Value_Release(&key);
        Value_Release(&value);
        return sp;
    }
    if (form == VM_TYPE_VARIABLE) {
        // Delete and clear take no value from the stack; DeleteOrClear does the rest.
        if (valueType == VM_TYPE_DELETE || valueType == VM_TYPE_UNDEFINED)
            return DeleteOrClear(frame, ref, valueType, sp);
        VM_MoveValue(&value, PopValue(&sp, valueType, false, frame, &ok));
    }
    // PopValue has already reported a bad value type, so nothing is stored.
    if (!ok)
        return sp;
    // With the runtime, an unset value is not stored: a ReferenceError naming the variable is
    // thrown instead.
    if (Value_Kind(&value) == VALUE_UNSET && JS_RuntimeReady()) {
        const std::string message =
            std::string("Attempting to set variable ") + NameOf(frame, ref.scope, ref.id) + " to an invalid value";
        JS_ThrowReferenceError(message.c_str());
        return sp;
    }
    // Cleared so that only an index error raised by this store is reported.
    ArrayReadError.set = false;
    bool reported = false;
    const bool done = Store(frame, ref, &value, &reported);
    // A store that reported its own error prints nothing more; otherwise an index error takes
    // precedence over a plain failure.
    if (!reported && (ArrayReadError.set || !done)) {
        if (ArrayReadError.set)
            VM_Error(frame, "Pop :: Execution Error - Variable Index [%d,%d] out of range [%d,%d] - %d.%s(%d,%d)",
                     ArrayReadError.row, ArrayReadError.column, ArrayReadError.rowCount, ArrayReadError.rowLength,
                     ref.scope, NameOf(frame, ref.scope, ref.id), ref.id, ref.index);
        else
            VM_Error(frame, "Pop :: Execution Error - Variable set failed %s - read only variable?",
                     NameOf(frame, ref.scope, ref.id));
    }
    Value_Release(&value);
    return sp;
}

uint8_t* VM_PopLocal(uint32_t, uint8_t* sp, const uint8_t* operand, VMFrame* frame)
{
    // Reads the same reference flags as DecodeReference but keeps only the index; a scope word,
    // when present, is skipped unread.
    const uint32_t reference = VM_Load<uint32_t>(operand);
    int32_t index = ARRAY_INDEX_NONE;
    if ((reference & VM_REF_NO_INDEX) == 0) {
        index = VM_Load<int32_t>(sp);
        sp += 4;
    }
    if ((reference & VM_REF_SCOPE_IN_WORD) == 0)
        sp += 4;
    // The value lies beneath the index and scope words.
    RValue value = VM_LoadValue(sp);
    sp += 16;
    // An out-of-range slot is reported by LocalSlot, and the value is only released.
    if (RValue* slot = LocalSlot(frame, int32_t(reference & VM_REF_ID_MASK), true))
        Value_AssignIndexed(slot, &value, index);
    Value_Release(&value);
    return sp;
}

uint8_t* VM_PopNull(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* frame)
{
    // The break opcode shares this handler and is passed on to VM_Break.
    if (VM_Opcode(word) == VM_OP_BREAK)
        return VM_Break(word, sp, frame);
    const uint32_t type = VM_FirstType(word);
    // Under the runtime, an unset variable-type entry throws a ReferenceError instead of being
    // dropped; either way sp steps past the entry's size.
    if (type == VM_TYPE_VARIABLE && JS_RuntimeReady() && Value_Kind(reinterpret_cast<const RValue*>(sp)) == VALUE_UNSET) {
        JS_ThrowReferenceError("DoPopNull : Could not find variable");
        return sp + VM_StackSize(type);
    }
    VM_DropTyped(sp, type);
    return sp + VM_StackSize(type);
}
