/*
 * Keeps the built-in variable table as a fixed array filled in registration order, with a name
 * hash that maps each name to its index. Add copies the name into the next entry and hashes the
 * caller's text under that index. Find goes through the hash, while Get and GetName check the
 * index against the count. Clear empties both and frees the global flags, so registration starts
 * again at index 0.
 */
#include "runner/object/VariableBuiltIn.h"

#include "runner/core/CodeLink.h"
#include "runner/core/Error.h"
#include "runner/core/Hash.h"
#include "runner/core/MemoryManager.h"
#include "runner/object/VariableAccess.h"

namespace {

BuiltinVariable g_entries[VARIABLE_BUILTIN_CAPACITY] = {};
int32_t g_count = 0;
// Names to indexes; made with the first registration.
Hash* g_builtInNames = nullptr;

}  // namespace

int32_t Variable_BuiltIn_FirstGlobal = 0;

void Variable_BuiltIn_Add(const char* name, BuiltinVariableGetter getter, BuiltinVariableSetter setter)
{
    // Checked before anything changes, so a full table keeps its count, entries and hash as they
    // were.
    if (g_count >= VARIABLE_BUILTIN_CAPACITY) {
        Error_ShowMessage("INTERNAL ERROR: Adding too many variables", false);
        return;
    }
    if (g_builtInNames == nullptr)
        g_builtInNames = new Hash(128);
    BuiltinVariable& entry = g_entries[g_count];
    MemoryManager_Free(const_cast<char*>(entry.name));
    // Settable is derived from the setter, so a null setter always makes a read-only entry.
    entry = BuiltinVariable{VM_CopyString(name), getter, setter, setter != nullptr};
    // The hash keys on the caller's `name`, not the copy stored in the entry.
    g_builtInNames->Insert(name, g_count);
    ++g_count;
}

int32_t Variable_BuiltIn_Find(const char* name)
{
    if (g_builtInNames == nullptr || name == nullptr)
        return -1;
    const int slot = g_builtInNames->FindSlotByName(name);
    // The hash value is the registration index that Add stored with the name.
    return slot >= 0 ? static_cast<int32_t>(g_builtInNames->At(slot).value) : -1;
}

const char* Variable_BuiltIn_GetName(int32_t index)
{
    const BuiltinVariable* entry = Variable_BuiltIn_Get(index);
    return entry != nullptr && entry->name != nullptr ? entry->name : "<unknown built-in variable>";
}

const BuiltinVariable* Variable_BuiltIn_Get(int32_t index)
{
    return index >= 0 && index < g_count ? &g_entries[index] : nullptr;
}

int32_t Variable_BuiltIn_Count() { return g_count; }

void Variable_BuiltIn_Clear()
{
    for (BuiltinVariable& entry : g_entries) {
        MemoryManager_Free(const_cast<char*>(entry.name));
        entry = BuiltinVariable{};
    }
    g_count = 0;
    // A new table starts from no names at all, so that a name registered
    // before cannot answer with an index past the count.
    delete g_builtInNames;
    g_builtInNames = nullptr;
    Variable_FreeGlobalFlags();
}
