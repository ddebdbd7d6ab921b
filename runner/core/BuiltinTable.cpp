#include "runner/core/BuiltinTable.h"

#include <cstring>

#include "runner/core/Code.h"
#include "runner/core/CodeLink.h"
#include "runner/core/Error.h"
#include "runner/core/ExtensionLink.h"
#include "runner/core/MemoryManager.h"
#include "runner/core/Script.h"
#include "runner/core/Value.h"

BuiltinFunction* Function_Table = nullptr;
int32_t Function_Count = 0;
int32_t Function_Capacity = 0;
BuiltinFunction* Function_Current = nullptr;

namespace {

// Entries added per growth, starting from an empty table.
constexpr int32_t TABLE_GROWTH = 500;

ExtensionFunctions g_extensions{};

bool GrowTable()
{
    int32_t capacity = Function_Capacity + TABLE_GROWTH;
    uint32_t bytes = uint32_t(capacity) * uint32_t(sizeof(BuiltinFunction));
    // On failure the capacity stays as it was, so Function_Register drops the entry without a
    // word.
    if (MemoryManager_ReallocPtr(Function_Table, bytes, __FILE__, __LINE__) == nullptr)
        return false;
    // Only the newly added entries are zeroed; existing ones keep their contents.
    memset(Function_Table + Function_Capacity, 0, size_t(TABLE_GROWTH) * sizeof(BuiltinFunction));
    Function_Capacity = capacity;
    return true;
}

void CopyName(char (&field)[BUILTIN_NAME_CAPACITY], const char* name)
{
    // Names longer than 71 characters are cut at 71, and the field is always terminated.
    size_t length = strnlen(name, BUILTIN_NAME_CAPACITY - 1);
    memcpy(field, name, length);
    field[length] = '\0';
}

// Restores the current built-in however the call ends, so nested calls
// always report their own name.
class CurrentBuiltinScope {
public:
    // Saving the previous entry lets a built-in that calls another through the dispatcher get its
    // own name back afterwards.
    explicit CurrentBuiltinScope(BuiltinFunction* entry) : saved_(Function_Current) { Function_Current = entry; }
    ~CurrentBuiltinScope() { Function_Current = saved_; }
    CurrentBuiltinScope(const CurrentBuiltinScope&) = delete;
    CurrentBuiltinScope& operator=(const CurrentBuiltinScope&) = delete;

private:
    BuiltinFunction* saved_;
};

// The routine behind every late-bound entry: resolves its own name again.
// A script (one that shares a built-in's name, or was added since the
// link) or an extension function is called; anything else is reported by
// name.
void LateBoundCall(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args)
{
    const char* name = Function_CurrentName();
    int32_t number = FUNCTION_NOT_FOUND;
    Function_Find(name, &number);
    if (number >= FUNCTION_SCRIPT_BASE && number < FUNCTION_SCRIPT_EXECUTE_BYTECODE) {
        // VM_CallScript takes pointers, so one is built per argument; argc is clamped so a
        // negative count allocates nothing.
        RValue** pointers = static_cast<RValue**>(__builtin_alloca(sizeof(RValue*) * size_t(argc > 0 ? argc : 0)));
        for (int i = 0; i < argc; ++i)
            pointers[i] = &args[i];
        VM_CallScript(self, other, result, argc, number - FUNCTION_SCRIPT_BASE, pointers);
        return;
    }
    // With no extension call routine nothing is written to result, which VM_CallBuiltin already
    // released.
    if (number >= FUNCTION_EXTENSION_BASE) {
        if (g_extensions.call != nullptr)
            g_extensions.call(number - FUNCTION_EXTENSION_BASE, argc, args, &result);
        return;
    }
    // Reached for a name with no match, for a plain built-in's position, and for the byte-code
    // script_execute number, which lies just below the extension range.
    Error_Raise("unable to find function %s", name);
}

}  // namespace

const char* Function_CurrentName()
{
    return Function_Current != nullptr ? Function_Current->name : "<unknown>";
}

void Function_Register(const char* name, BuiltinFunctionPtr function, int32_t argc, bool /*flag*/)
{
    // A failed growth drops the entry; Function_BindLate notices this by comparing the count
    // before and after.
    if (Function_Count >= Function_Capacity && !GrowTable())
        return;
    BuiltinFunction& entry = Function_Table[Function_Count++];
    CopyName(entry.name, name != nullptr ? name : "");
    entry.function = function;
    entry.argc = argc;
    entry.reserved = BUILTIN_REGISTERED;
}

bool Function_Find(const char* name, int32_t* index)
{
    *index = FUNCTION_NOT_FOUND;
    if (name == nullptr || name[0] == '\0')
        return false;
    // Order matters: a script hides an extension function of the same name, and both hide a
    // built-in.
    int32_t script = Script_Find(name);
    if (script >= 0) {
        *index = FUNCTION_SCRIPT_BASE + script;
        return true;
    }
    int32_t extension = g_extensions.find != nullptr ? g_extensions.find(name) : -1;
    if (extension >= 0) {
        *index = FUNCTION_EXTENSION_BASE + extension;
        return true;
    }
    // With compiled code "script_execute" is an ordinary built-in.
    if (!CompiledCodeMode && strcmp(name, "script_execute") == 0) {
        *index = FUNCTION_SCRIPT_EXECUTE_BYTECODE;
        return true;
    }
    for (int32_t i = 0; i < Function_Count; ++i) {
        const BuiltinFunction& entry = Function_Table[i];
        if (entry.reserved != BUILTIN_LATE_BOUND && strcmp(entry.name, name) == 0) {
            *index = i;
            return true;
        }
    }
    return false;
}

void Function_GetEntry(int32_t index, const char** name, BuiltinFunctionPtr* function, int32_t* argc)
{
    if (index < 0 || index >= Function_Count)
        return;
    const BuiltinFunction& entry = Function_Table[index];
    if (name != nullptr)
        *name = entry.name;
    if (function != nullptr)
        *function = entry.function;
    if (argc != nullptr)
        *argc = entry.argc;
}

void Function_Replace(const char* name, BuiltinFunctionPtr function)
{
    if (name == nullptr)
        return;
    for (int32_t i = 0; i < Function_Count; ++i) {
        BuiltinFunction& entry = Function_Table[i];
        if (entry.reserved != BUILTIN_LATE_BOUND && strcmp(entry.name, name) == 0) {
            entry.function = function;
            return;
        }
    }
}

int32_t Function_BindLate(const char* name)
{
    if (name == nullptr)
        name = "";
    for (int32_t i = 0; i < Function_Count; ++i) {
        const BuiltinFunction& entry = Function_Table[i];
        if (entry.reserved == BUILTIN_LATE_BOUND && strcmp(entry.name, name) == 0)
            return i;
    }
    int32_t before = Function_Count;
    Function_Register(name, LateBoundCall, -1);
    if (Function_Count == before)
        return FUNCTION_NOT_FOUND;  // out of memory, already reported
    // Set after registering, since Function_Register marks every entry as registered.
    Function_Table[before].reserved = BUILTIN_LATE_BOUND;
    return before;
}

void Function_ClearTable()
{
    // Every position handed out earlier is invalid from here on.
    MemoryManager_Free(Function_Table);
    Function_Table = nullptr;
    Function_Count = 0;
    Function_Capacity = 0;
    Function_Current = nullptr;
}

RValue& VM_CallBuiltin(CInstance* self, CInstance* other, RValue& result, int argc, int32_t index,
                       RValue** args)
{
    // index is not checked against Function_Count.
    BuiltinFunction* entry = &Function_Table[index];
    // Bitwise copies: the built-in reads them but the caller keeps ownership.
    RValue* local = static_cast<RValue*>(__builtin_alloca(sizeof(RValue) * size_t(argc)));
    for (int i = 0; i < argc; ++i)
        memcpy(static_cast<void*>(&local[i]), args[i], sizeof(RValue));
    // Releasing first means the built-in always writes into an emptied slot.
    Value_Release(&result);
    // The scope lasts until return, so the current entry is restored even when the built-in raises
    // an error through the error routines.
    CurrentBuiltinScope current(entry);
    entry->function(result, self, other, argc, local);
    return result;
}

RValue& VM_CallScript(CInstance* self, CInstance* other, RValue& result, int argc, int32_t index,
                      RValue** args)
{
    // Presetting number 0 gives early returns a defined answer.
    Value_Release(&result);
    result.kind = VALUE_NUMBER;
    result.val = 0.0;
    CScript* script = Script_GetByIndex(index);
    if (script == nullptr) {
        Error_Raise("unable to find script with index %d", index);
        return result;
    }
    // An existing script with no code entry answers 0 without an error.
    if (script->codeIndex < 0)
        return result;
    const CompiledFunctionPair* pair = script->compiledEntry;
    if (pair == nullptr || pair->script == nullptr) {
        Error_Raise("script %s has no compiled function", Script_GetName(index));
        return result;
    }
    return pair->script(self, other, result, argc, args);
}

void Function_RegisterRecords(const BuiltinRegistration* records, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        Function_Register(records[i].name, records[i].function, records[i].argc);
}

void BuiltinTable_SetExtensionFunctions(const ExtensionFunctions& functions) { g_extensions = functions; }

// Both routines are needed: Function_Find uses one, LateBoundCall the other.
bool BuiltinTable_HasExtensionFunctions() { return g_extensions.find != nullptr && g_extensions.call != nullptr; }
