#include "runner/object/VariableAccess.h"

#include <cstring>
#include <vector>

#include "runner/core/BuiltinTable.h"
#include "runner/core/Error.h"
#include "runner/core/GCContext.h"
#include "runner/core/MemoryManager.h"
#include "runner/core/Script.h"
#include "runner/core/Value.h"
#include "runner/support/ValueSerialise.h"
#include "runner/object/AccessorCalls.h"
#include "runner/object/Instance.h"
#include "runner/object/InstanceList.h"
#include "runner/object/InstanceTargets.h"
#include "runner/object/Object.h"
#include "runner/object/ScriptRef.h"
#include "runner/object/VariableBuiltIn.h"
#include "runner/object/VariableNames.h"
#include "runner/support/IBuffer.h"

bool Variable_NotFound = false;
VariableGlobalFlagTable VariableGlobalFlags = {nullptr, 0};
VXObjectBase* Variable_ScopeHead = nullptr;

namespace {

constexpr int32_t kGlobalFlagCount = 10000;
// The flags word of a global that was unset before its first write.
constexpr uint32_t kFreshGlobalFlags = 7;
// The flag bit that lets a scoped variable be deleted.
constexpr uint32_t kDeletableFlag = 2;

// ---- slot storage -----------------------------------------------------------

// An object made with no variable slots holds no variables. Instances are
// the exception: their variables live in the map, which takes any slot,
// whatever count the instance was made with.
bool HoldsVariables(const VXObjectBase* object)
{
    return object != nullptr && (object->m_slotCount != 0 || object->m_objectKind == OBJECT_KIND_INSTANCE);
}

// The slot's value, or null when the object has no entry for it.
RValue* FindSlotValue(VXObjectBase* object, int32_t slot)
{
    if (object->HasSlotArray() && slot < object->m_slotCapacity)
        return &object->m_slots[slot];
    return object->FindMapValue(slot);
}

// The slot's value, made (holding the object's default kind) when missing.
RValue* SlotValue(VXObjectBase* object, int32_t slot)
{
    if (object->HasSlotArray() && slot < object->m_slotCapacity)
        return &object->m_slots[slot];
    return object->GetOrCreateVar(slot);
}

// Slot of a game variable id; negative for built-in ids and the unused
// range 10000 to 99999.
int32_t SlotOf(int32_t id) { return id >= VARIABLE_ID_BASE ? id - VARIABLE_ID_BASE : -1; }

bool IsAccessor(const RValue* value)
{
    return Value_Kind(value) == VALUE_OBJECT && value->pObject != nullptr &&
           value->pObject->m_objectKind == OBJECT_KIND_ACCESSOR;
}

// A write that keeps the slot's flags word, or gives a fresh value the
// flags 7. A slot holding an accessor property (with script objects, the
// built-in variables of instances and of the global scope) is written
// through its setter on `object`.
void AssignKeepingFlags(VXObjectBase* object, RValue* slotValue, const RValue* value, int32_t arrayIndex)
{
    if (IsAccessor(slotValue)) {
        const RValue accessor = *slotValue;
        Accessor_Calls.set(object, value, &accessor, arrayIndex);
        return;
    }
    GCContextScope context(object);
    const uint32_t flags = slotValue->flags & ~VALUE_FLAG_OWNED;
    const bool wasUnset = Value_Kind(slotValue) == VALUE_UNSET;
    Value_AssignIndexed(slotValue, value, arrayIndex);
    // Whether the value owns what it points to is the new value's own.
    slotValue->flags = (wasUnset ? kFreshGlobalFlags : flags) | (slotValue->flags & VALUE_FLAG_OWNED);
}

void AssignSlot(VXObjectBase* object, int32_t slot, const RValue* value, int32_t arrayIndex)
{
    AssignKeepingFlags(object, SlotValue(object, slot), value, arrayIndex);
}

// Reads a slot's value, an accessor property through its getter on
// `object`; false when the element is missing.
bool ReadSlotValue(VXObjectBase* object, RValue* slotValue, int32_t arrayIndex, RValue* out)
{
    if (!IsAccessor(slotValue))
        return Value_GetArrayElement(out, slotValue, arrayIndex);
    const RValue accessor = *slotValue;
    Value_SetUnset(out);
    Accessor_Calls.get(object, out, &accessor, arrayIndex);
    return true;
}

// ---- function lookups of unset names ----------------------------------------

// What registration looked like when the cache was filled; any change of it
// means names may resolve differently now.
struct RegistrationMark {
    const BuiltinFunction* table = nullptr;
    int32_t functions = -1;
    int32_t scripts = -1;

    bool operator==(const RegistrationMark&) const = default;
};

RegistrationMark CurrentMark()
{
    return RegistrationMark{Function_Table, Function_Count, Script_GetCount()};
}

// Per slot, the built-in function index that the slot's name resolves to,
// kNoFunction when it resolves to none, kNotLooked before the first lookup.
// One cache for global names and one for instance names.
constexpr int32_t kNotLooked = -2;
constexpr int32_t kNoFunction = -1;
// Slots from here up (such as the instance slot of "arguments") are looked
// up each time rather than given a cache entry of their own.
constexpr int32_t kCachedSlotLimit = 1 << 16;

struct FunctionLookupCache {
    std::vector<int32_t> globalSlots;
    std::vector<int32_t> instanceSlots;
    RegistrationMark mark;
};
FunctionLookupCache g_lookups;

int32_t LookUpFunction(const char* name)
{
    int32_t index = FUNCTION_NOT_FOUND;
    if (name == nullptr || !Function_Find(name, &index))
        return kNoFunction;
    // Scripts, extension functions and the script-execute entry make no
    // method value here: only a built-in carries a callable function.
    return index >= 0 && index < Function_Count ? index : kNoFunction;
}

int32_t BuiltinFunctionFor(int32_t slot, int32_t scope)
{
    const RegistrationMark mark = CurrentMark();
    if (!(mark == g_lookups.mark)) {
        Variable_ForgetFunctionLookups();
        g_lookups.mark = mark;
    }
    std::vector<int32_t>& cache = scope == VARSCOPE_GLOBAL ? g_lookups.globalSlots : g_lookups.instanceSlots;
    if (static_cast<size_t>(slot) < cache.size() && cache[static_cast<size_t>(slot)] != kNotLooked)
        return cache[static_cast<size_t>(slot)];
    const char* name = Variable_GetName(nullptr, scope, slot + VARIABLE_ID_BASE);
    // A slot without a name yet may get one later: only named slots are
    // remembered, since a name once given never changes.
    if (name == nullptr || std::strcmp(name, "<unknown variable>") == 0)
        return kNoFunction;
    const int32_t index = LookUpFunction(name);
    if (slot < kCachedSlotLimit) {
        if (static_cast<size_t>(slot) >= cache.size())
            cache.resize(static_cast<size_t>(slot) + 1, kNotLooked);
        cache[static_cast<size_t>(slot)] = index;
    }
    return index;
}

// Makes `out` (unset) a method value of the built-in function the slot's
// name resolves to; false when it resolves to none.
bool MakeMethodValue(RValue* out, int32_t slot, int32_t scope)
{
    const int32_t index = BuiltinFunctionFor(slot, scope);
    if (index < 0)
        return false;
    BuiltinFunctionPtr function = nullptr;
    Function_GetEntry(index, nullptr, &function, nullptr);
    Value_InitScriptRef(out);
    if (out->pObject == nullptr) {
        Value_SetUnset(out);
        return false;
    }
    // The reference's built-in slot: a built-in takes (result, self, other,
    // argc, args) as a native method does, the result by reference being
    // the result pointer and an instance its object at the same address.
    using AnyFunction = void (*)();
    static_cast<CScriptRef*>(out->pObject)->m_native =
        reinterpret_cast<ScriptRefNativeFn>(reinterpret_cast<AnyFunction>(function));
    return true;
}

// ---- targets ----------------------------------------------------------------

CInstance* FirstLiveInRoom()
{
    CInstanceList* list = Target_ActiveList();
    for (CInstance* instance = list != nullptr ? list->first : nullptr; instance != nullptr;
         instance = instance->next)
        if (instance->IsLive())
            return instance;
    return nullptr;
}

CInstance* FirstLivePending(CInstance* const* items, int32_t count, int32_t objectIndex, bool ancestors)
{
    for (int32_t i = 0; i < count; ++i)
        if (items[i] != nullptr && items[i]->IsLive() && Target_Matches(items[i], objectIndex, ancestors))
            return items[i];
    return nullptr;
}

CInstance* FirstLiveOfObject(int32_t objectIndex, bool ancestors)
{
    if (const CObject* object = Object_FindByIndex(objectIndex)) {
        for (const ObjectInstanceNode* node = object->allInstances.first; node != nullptr; node = node->next)
            if (node->instance != nullptr && node->instance->IsLive())
                return node->instance;
    }
    CInstance* const* items = nullptr;
    int32_t count = 0;
    Target_ChangedObjects(&items, &count);
    if (CInstance* found = FirstLivePending(items, count, objectIndex, ancestors))
        return found;
    Target_ActivatedInstances(&items, &count);
    return FirstLivePending(items, count, objectIndex, ancestors);
}

// An instance of that id that is not marked destroyed (deactivated ones
// count).
CInstance* ExistingById(int32_t id)
{
    CInstance* instance = Instance_FindById(id);
    return instance != nullptr && (instance->flags & INSTANCE_DESTROYED) == 0 ? instance : nullptr;
}

// The instance a read by target uses; pending lists match by ancestry for
// id-based reads, by own object for slot reads.
CInstance* InstanceForRead(int32_t target, bool ancestors)
{
    if (target == TARGET_ALL)
        return FirstLiveInRoom();
    if (target >= TARGET_INSTANCE_ID_BASE)
        return ExistingById(target);
    if (target < 0)
        return nullptr;
    return FirstLiveOfObject(target, ancestors);
}

// Calls `write` for every live instance the object index names: the
// all-descendants list, then the changed-object list, then (when asked)
// the activated list. Answers how many were written.
template <typename Write>
int32_t ForEachOfObject(int32_t objectIndex, bool ancestors, bool activated, Write write)
{
    int32_t written = 0;
    if (const CObject* object = Object_FindByIndex(objectIndex)) {
        for (const ObjectInstanceNode* node = object->allInstances.first; node != nullptr;) {
            const ObjectInstanceNode* next = node->next;
            if (node->instance != nullptr && node->instance->IsLive()) {
                write(node->instance);
                ++written;
            }
            node = next;
        }
    }
    CInstance* const* items = nullptr;
    int32_t count = 0;
    for (int pass = 0; pass < (activated ? 2 : 1); ++pass) {
        if (pass == 0)
            Target_ChangedObjects(&items, &count);
        else
            Target_ActivatedInstances(&items, &count);
        for (int32_t i = 0; i < count; ++i) {
            CInstance* instance = items[i];
            if (instance != nullptr && instance->IsLive() && Target_Matches(instance, objectIndex, ancestors)) {
                write(instance);
                ++written;
            }
        }
    }
    return written;
}

template <typename Write>
int32_t ForEachInRoom(Write write)
{
    int32_t written = 0;
    CInstanceList* list = Target_ActiveList();
    for (CInstance* instance = list != nullptr ? list->first : nullptr; instance != nullptr;) {
        CInstance* next = instance->next;
        if (instance->IsLive()) {
            write(instance);
            ++written;
        }
        instance = next;
    }
    return written;
}

// ---- the scope chain --------------------------------------------------------

VXObjectBase* ChainNext(VXObjectBase* object)
{
    return object->m_outerScope;
}

// ---- saved state ------------------------------------------------------------

void WriteNumber(IBuffer* buffer, int32_t number)
{
    RValue value;
    value.kind = VALUE_NUMBER;
    value.val = number;
    buffer->Write(BUFFER_S32, value);
}

// One buffer_s32 item; false when the buffer has none left.
bool ReadNumber(IBuffer* buffer, double* number)
{
    RValue value;
    const bool ok = buffer->Read(BUFFER_S32, value) == 0;
    *number = ok ? Value_ToReal(&value) : 0.0;
    Value_Release(&value);
    return ok;
}

// A count read from the saved state that the rest of the buffer can hold,
// each item taking at least `itemBytes`; -1 otherwise.
int32_t ReadCount(IBuffer* buffer, int64_t itemBytes)
{
    double number = 0.0;
    if (!ReadNumber(buffer, &number) || !(number >= 0.0) || number > buffer->BytesLeft() / itemBytes)
        return -1;
    return static_cast<int32_t>(number);
}

// Reads `count` values into the global slots; stops at a damaged value.
void ReadGlobalValues(IBuffer* buffer, int32_t count)
{
    VXObjectBase* globals = Variable_GlobalObject;
    for (int32_t slot = 0; slot < count; ++slot) {
        RValue scratch;
        RValue* target = globals != nullptr ? SlotValue(globals, slot) : &scratch;
        GCContextScope context(globals);
        const uint32_t flags = target->flags;
        Value_Release(target);
        target->flags = flags;
        const bool ok = Value_ReadFromBuffer(target, buffer);
        if (target == &scratch)
            Value_Release(&scratch);
        if (!ok)
            return;
    }
}

}  // namespace

// ---- one instance -----------------------------------------------------------

bool Variable_GetInstanceValue(CInstance* instance, int32_t id, int32_t arrayIndex, RValue* out)
{
    Value_SetUnset(out);
    if (instance == nullptr)
        return false;
    if (id >= VARIABLE_BUILTIN_LIMIT) {
        const int32_t slot = SlotOf(id);
        RValue* value = slot >= 0 && HoldsVariables(instance) ? FindSlotValue(instance, slot) : nullptr;
        return value != nullptr && ReadSlotValue(instance, value, arrayIndex, out);
    }
    const BuiltinVariable* entry = Variable_BuiltIn_Get(id);
    return entry != nullptr && entry->getter != nullptr && entry->getter(instance, arrayIndex, out);
}

bool Variable_SetInstanceValue(CInstance* instance, int32_t id, int32_t arrayIndex, const RValue* value)
{
    if (instance == nullptr)
        return false;
    if (id < VARIABLE_BUILTIN_LIMIT) {
        const BuiltinVariable* entry = Variable_BuiltIn_Get(id);
        return entry != nullptr && entry->settable && entry->setter != nullptr &&
               entry->setter(instance, arrayIndex, value);
    }
    const int32_t slot = SlotOf(id);
    if (slot >= 0 && HoldsVariables(instance))
        AssignSlot(instance, slot, value, arrayIndex);
    return true;
}

// ---- targets by id ----------------------------------------------------------

bool Variable_GetValue(int32_t target, int32_t id, int32_t arrayIndex, RValue* out)
{
    Variable_NotFound = false;
    CInstance* instance = InstanceForRead(target, true);
    if (instance == nullptr) {
        Variable_NotFound = true;
        return false;
    }
    return Variable_GetInstanceValue(instance, id, arrayIndex, out);
}

void Variable_GetValueOrError(int32_t target, int32_t id, int32_t arrayIndex, RValue* out)
{
    // Only this read's own index failure may be reported: a record left by
    // an earlier access would name the wrong indices.
    ArrayReadError.set = false;
    if (Variable_GetValue(target, id, arrayIndex, out))
        return;
    const ArrayReadErrorRecord& bad = ArrayReadError;
    if (bad.set)
        Error_Raise("Variable Index [%d,%d] out of range [%d,%d] - %d.%d(%d,%d)", bad.row, bad.column,
                    bad.rowCount, bad.rowLength, target, id, id, arrayIndex);
    else if (Variable_NotFound)
        Error_Raise("Unable to find any instance for object index '%d' name '%s'", target,
                    Object_GetName(target));
    else
        Error_Raise("Variable Get %d (%d, %d)", target, id, arrayIndex);
}

bool Variable_SetValue(int32_t target, int32_t id, int32_t arrayIndex, const RValue* value)
{
    bool result = false;
    auto write = [&](CInstance* instance) { result = Variable_SetInstanceValue(instance, id, arrayIndex, value); };
    if (target == TARGET_ALL) {
        if (ForEachInRoom(write) == 0)
            Error_Raise("Unable to find any instance for object index '%d'", target);
        return result;
    }
    if (target < 0)
        return false;
    if (target >= TARGET_INSTANCE_ID_BASE) {
        if (CInstance* instance = ExistingById(target))
            return Variable_SetInstanceValue(instance, id, arrayIndex, value);
        Error_Raise("Unable to find any instance for object index '%d'", target);
        return false;
    }
    if (ForEachOfObject(target, true, true, write) == 0) {
        const CObject* object = Object_FindByIndex(target);
        Error_Raise("Unable to find any instance for object index '%d' name '%s'", target,
                    object != nullptr && object->name != nullptr ? object->name : "(null)");
    }
    return result;
}

// ---- targets by slot --------------------------------------------------------

bool Variable_GetSlot(int32_t target, int32_t slot, int32_t arrayIndex, RValue* out)
{
    if (slot < 0)
        return false;
    CInstance* instance = InstanceForRead(target, false);
    if (instance == nullptr)
        return false;
    ReadSlotValue(instance, SlotValue(instance, slot), arrayIndex, out);
    return true;
}

bool Variable_SetSlot(int32_t target, int32_t slot, int32_t arrayIndex, const RValue* value)
{
    if (slot < 0)
        return false;
    auto write = [&](CInstance* instance) { AssignSlot(instance, slot, value, arrayIndex); };
    if (target == TARGET_ALL) {
        ForEachInRoom(write);
        return true;
    }
    if (target >= TARGET_INSTANCE_ID_BASE) {
        if (CInstance* instance = ExistingById(target))
            write(instance);
        return true;
    }
    if (target < 0)
        return false;
    ForEachOfObject(target, false, false, write);
    return true;
}

// ---- globals ----------------------------------------------------------------

bool Variable_GetGlobal(int32_t id, int32_t arrayIndex, RValue* out)
{
    VXObjectBase* globals = Variable_GlobalObject;
    const int32_t slot = SlotOf(id);
    if (!HoldsVariables(globals) || slot < 0)
        return false;
    const bool result = ReadSlotValue(globals, SlotValue(globals, slot), arrayIndex, out);
    if (Value_Kind(out) == VALUE_UNSET && MakeMethodValue(out, slot, VARSCOPE_GLOBAL))
        return true;
    return result;
}

void Variable_SetGlobal(int32_t id, int32_t arrayIndex, const RValue* value)
{
    VXObjectBase* globals = Variable_GlobalObject;
    const int32_t slot = SlotOf(id);
    if (HoldsVariables(globals) && slot >= 0)
        AssignKeepingFlags(globals, SlotValue(globals, slot), value, arrayIndex);
}

bool Variable_IsGlobalName(int32_t id)
{
    const int64_t index = static_cast<int64_t>(id) - VARIABLE_ID_BASE;
    return index >= 0 && index < VariableGlobalFlags.count && VariableGlobalFlags.bytes[index] != 0;
}

void Variable_InitGlobalFlags()
{
    Variable_FreeGlobalFlags();
    VariableGlobalFlags.bytes = static_cast<uint8_t*>(MemoryManager_Alloc(kGlobalFlagCount, __FILE__, __LINE__, true));
    VariableGlobalFlags.count = VariableGlobalFlags.bytes != nullptr ? kGlobalFlagCount : 0;
}

void Variable_FreeGlobalFlags()
{
    MemoryManager_Free(VariableGlobalFlags.bytes);
    VariableGlobalFlags.bytes = nullptr;
    VariableGlobalFlags.count = 0;
}

void Variable_ForgetFunctionLookups()
{
    g_lookups.globalSlots.clear();
    g_lookups.instanceSlots.clear();
}

void Variable_SetGlobalObject(VXObjectBase* object)
{
    Variable_GlobalObject = object;
    Variable_ScopeHead = object;
}

// ---- the scope chain --------------------------------------------------------

bool Variable_GetScoped(int32_t id, int32_t arrayIndex, RValue* out)
{
    Value_SetUnset(out);
    const int32_t slot = SlotOf(id);
    if (slot < 0)
        return false;
    bool holds = false;
    VXObjectBase* where = nullptr;
    for (VXObjectBase* object = Variable_ScopeHead; object != nullptr; object = ChainNext(object)) {
        if (!HoldsVariables(object))
            continue;
        holds = true;
        Value_GetArrayElement(out, SlotValue(object, slot), arrayIndex);
        if (Value_Kind(out) != VALUE_UNSET) {
            where = object;
            break;
        }
    }
    if (where != nullptr && IsAccessor(out)) {
        const RValue accessor = *out;
        Value_SetUnset(out);
        Accessor_Calls.get(where, out, &accessor, 0);
    }
    if (Value_Kind(out) == VALUE_UNSET && MakeMethodValue(out, slot, VARSCOPE_CHAIN))
        return true;
    return holds;
}

void Variable_SetScoped(int32_t id, int32_t arrayIndex, const RValue* value)
{
    const int32_t slot = SlotOf(id);
    if (slot < 0)
        return;
    VXObjectBase* owner = nullptr;
    RValue* target = nullptr;
    for (VXObjectBase* object = Variable_ScopeHead; object != nullptr; object = ChainNext(object)) {
        if (!HoldsVariables(object))
            continue;
        RValue* found = FindSlotValue(object, slot);
        if (found != nullptr && Value_Kind(found) != VALUE_UNSET) {
            owner = object;
            target = found;
            break;
        }
    }
    if (target == nullptr && HoldsVariables(Variable_ScopeHead)) {
        owner = Variable_ScopeHead;
        target = SlotValue(owner, slot);
    }
    if (target == nullptr)
        return;
    if (IsAccessor(target) && Accessor_Calls.set(owner, value, target, 0)) {
        // The setter runs on the object that holds the accessor, as the
        // getter does.
        return;
    }
    AssignKeepingFlags(owner, target, value, arrayIndex);
}

bool Variable_DeleteScoped(int32_t id, int32_t arrayIndex)
{
    const int32_t slot = SlotOf(id);
    if (slot < 0)
        return true;
    for (VXObjectBase* object = Variable_ScopeHead; object != nullptr; object = ChainNext(object)) {
        if (!HoldsVariables(object))
            continue;
        RValue* stored = FindSlotValue(object, slot);
        if (stored == nullptr)
            continue;
        RValue current;
        Value_GetArrayElement(&current, stored, arrayIndex);
        const uint32_t kind = Value_Kind(&current);
        const uint32_t flags = current.flags;
        Value_Release(&current);
        if (kind == VALUE_UNSET)
            continue;
        if ((flags & kDeletableFlag) == 0)
            return false;
        GCContextScope context(object);
        const RValue unset;
        Value_AssignIndexed(stored, &unset, arrayIndex);
        return true;
    }
    return true;
}

// ---- messages ---------------------------------------------------------------

const char* Variable_GetTargetObjectName(int32_t target)
{
    static const char kUnknownObject[] = "<unknown_object>";
    if (target == TARGET_ALL) {
        if (const CInstance* instance = FirstLiveInRoom())
            return Object_GetName(instance->object_index);
        Variable_NotFound = true;
        return kUnknownObject;
    }
    if (target >= 0 && target < TARGET_INSTANCE_ID_BASE)
        return Object_GetName(target);
    if (target >= TARGET_INSTANCE_ID_BASE)
        if (const CInstance* instance = ExistingById(target))
            return Object_GetName(instance->object_index);
    return kUnknownObject;
}

// ---- the saved game state ---------------------------------------------------

void Variable_SaveGlobals(IBuffer* buffer)
{
    VXObjectBase* globals = Variable_GlobalObject;
    const int32_t count = globals != nullptr ? globals->m_slotCount : 0;
    WriteNumber(buffer, count);
    for (int32_t slot = 0; slot < count; ++slot)
        Value_WriteToBuffer(SlotValue(globals, slot), buffer);
    WriteNumber(buffer, VariableGlobalFlags.count);
    for (int32_t i = 0; i < VariableGlobalFlags.count; ++i)
        WriteNumber(buffer, VariableGlobalFlags.bytes[i] != 0 ? 1 : 0);
}

bool Variable_LoadGlobals(IBuffer* buffer)
{
    const int32_t expected = Variable_GlobalObject != nullptr ? Variable_GlobalObject->m_slotCount : 0;
    // Every value is at least its 4-byte kind word; every flag one s32.
    const int32_t count = ReadCount(buffer, 4);
    if (count != expected)
        Error_Raise("Save game format has changed");
    if (count < 0)
        return true;
    ReadGlobalValues(buffer, count);
    const int32_t flagCount = ReadCount(buffer, 4);
    if (flagCount < 0)
        return true;
    if (flagCount == 0) {
        Variable_FreeGlobalFlags();
        return true;
    }
    uint8_t* bytes = static_cast<uint8_t*>(MemoryManager_Alloc(static_cast<uint32_t>(flagCount), __FILE__,
                                                                __LINE__, true));
    if (bytes == nullptr)
        return true;
    for (int32_t i = 0; i < flagCount; ++i) {
        double number = 0.0;
        ReadNumber(buffer, &number);
        bytes[i] = number > 0.5 ? 1 : 0;
    }
    Variable_FreeGlobalFlags();
    VariableGlobalFlags.bytes = bytes;
    VariableGlobalFlags.count = flagCount;
    return true;
}

// ---- utilities --------------------------------------------------------------

void InstanceArray_Push(InstanceArray* array, CInstance* instance)
{
    if (array->count == array->capacity) {
        // An array that never had room starts at the engine's usual 32.
        const int32_t capacity = array->capacity > 0 ? array->capacity * 2 : 32;
        void* grown = MemoryManager_Realloc(array->items, static_cast<uint32_t>(capacity) * sizeof(CInstance*),
                                            __FILE__, __LINE__);
        if (grown == nullptr)
            return;
        array->items = static_cast<CInstance**>(grown);
        array->capacity = capacity;
    }
    array->items[array->count++] = instance;
}

void InstanceArray_Free(InstanceArray* array)
{
    MemoryManager_Free(array->items);
    array->items = nullptr;
    array->capacity = 0;
    array->count = 0;
}

void Value_CopyIfArray(RValue* out, RValue* source)
{
    Value_SetUnset(out);
    if (Value_Kind(source) != VALUE_ARRAY)
        return;
    out->kind = VALUE_ARRAY;
    out->pArray = source->pArray;
    if (RefArray* array = source->pArray) {
        array->IncRef();
        if (array->owner == nullptr)
            array->owner = source;
    }
}

void VariableAccess_Reset()
{
    Variable_NotFound = false;
    Variable_FreeGlobalFlags();
    Variable_ForgetFunctionLookups();
    g_lookups.mark = RegistrationMark{};
    Variable_ScopeHead = nullptr;
    Variable_GlobalObject = nullptr;
}
