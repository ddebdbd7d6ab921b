#include "runner/object/VariableNames.h"

#include <cstring>
#include <vector>

#include "runner/core/CodeLink.h"
#include "runner/core/Hash.h"
#include "runner/core/MemoryManager.h"
#include "runner/core/Script.h"
#include "runner/object/ObjectBase.h"
#include "runner/object/VariableBuiltIn.h"

VXObjectBase* Variable_GlobalObject = nullptr;

namespace {

const char kUnknownVariable[] = "<unknown variable>";

// The name tables never hold more entries than this: counts from the data
// file are clamped to it, and a global slot past it is refused rather than
// allocated. Instance slots past it still live in the instance-name hash.
constexpr int32_t kTableLimit = 1 << 20;
// Slots whose id would not fit a signed 32-bit number are refused.
constexpr int32_t kSlotIdLimit = INT32_MAX - VARIABLE_ID_BASE;

// A growable array of name pointers: `count` is one past the highest entry
// in use, entries may be empty (null).
struct NameTable {
    char** items = nullptr;
    int32_t capacity = 0;
    int32_t count = 0;
    int32_t step = 16;
    // Every entry below this one is in use: the search for a free entry
    // starts here, so adding many names does not rescan the table.
    int32_t filledBelow = 0;

    bool Reserve(int32_t wanted)
    {
        if (wanted <= capacity)
            return true;
        if (wanted > kTableLimit)
            return false;
        void* grown = MemoryManager_Realloc(items, static_cast<uint32_t>(wanted) * sizeof(char*), __FILE__,
                                            __LINE__);
        if (grown == nullptr)
            return false;
        items = static_cast<char**>(grown);
        std::memset(items + capacity, 0, static_cast<size_t>(wanted - capacity) * sizeof(char*));
        capacity = wanted;
        return true;
    }
    // Empties the table and frees its items (not the names).
    void Reset(int32_t newCapacity)
    {
        MemoryManager_Free(items);
        items = nullptr;
        capacity = 0;
        count = 0;
        filledBelow = 0;
        Reserve(newCapacity < 0 ? 0 : newCapacity < kTableLimit ? newCapacity : kTableLimit);
    }
    // The lowest empty entry below the count, else a new one at the end.
    int32_t AddFirstFree(char* name)
    {
        for (int32_t i = filledBelow; i < count; ++i) {
            if (items[i] == nullptr) {
                items[i] = name;
                filledBelow = i + 1;
                return i;
            }
        }
        filledBelow = count;
        // Grown by half (at least a step): names made at run time, such as
        // the keys of parsed JSON, may come by the hundred thousand.
        const int32_t growth = capacity / 2 > step ? capacity / 2 : step > 0 ? step : 1;
        if (count == capacity && !Reserve(capacity < kTableLimit - growth ? capacity + growth : kTableLimit))
            return -1;
        items[count] = name;
        filledBelow = count + 1;
        return count++;
    }
    void Place(int32_t slot, char* name)
    {
        items[slot] = name;
        if (slot + 1 > count)
            count = slot + 1;
    }
    const char* Get(int32_t slot) const { return slot >= 0 && slot < count ? items[slot] : nullptr; }
};

struct LocalRecord {
    char* codeName;
    std::vector<char*> names;
};

struct NameTables {
    NameTable globals;
    NameTable instances;
    Hash* instanceHash = nullptr;
    std::vector<LocalRecord> locals;
    NameTable flat;        // the flat numbering, grows by one per new name
    Hash* flatHash = nullptr;  // name -> position in `flat`
    // Every name copy ever made, so that texts handed out stay valid after
    // the tables are emptied; freed only by `Variable_ResetNames`.
    std::vector<char*> copies;
    bool tableScheme = true;
    bool objectRuntime = false;
};

NameTables g_names;

char* CopyName(const char* name)
{
    char* copy = VM_CopyString(name);
    if (copy != nullptr)
        g_names.copies.push_back(copy);
    return copy;
}

Hash& InstanceHash()
{
    if (g_names.instanceHash == nullptr)
        g_names.instanceHash = new Hash(128);
    return *g_names.instanceHash;
}

Hash& FlatHash()
{
    if (g_names.flatHash == nullptr)
        g_names.flatHash = new Hash(128);
    return *g_names.flatHash;
}

int32_t FindInHash(const Hash* hash, const char* name)
{
    if (hash == nullptr || name == nullptr)
        return -1;
    const int found = hash->FindSlotByName(name);
    return found < 0 ? -1 : static_cast<int32_t>(hash->At(found).value);
}

// The name of an instance slot: the table entry when the slot is below its
// count, else the hash entry with that slot, searched from the last used
// entry down.
const char* InstanceSlotName(int32_t slot)
{
    if (slot < g_names.instances.count)
        return g_names.instances.items[slot];
    const Hash* hash = g_names.instanceHash;
    if (hash != nullptr) {
        for (int i = hash->Capacity() - 1; i >= 0; --i) {
            const Hash::Slot& entry = hash->At(i);
            if (entry.hash != 0 && entry.value == slot)
                return entry.key;
        }
    }
    return kUnknownVariable;
}

const LocalRecord* FindLocalRecord(const char* codeName)
{
    if (codeName == nullptr)
        return nullptr;
    for (const LocalRecord& record : g_names.locals)
        if (record.codeName != nullptr && std::strcmp(record.codeName, codeName) == 0)
            return &record;
    return nullptr;
}

const char* LocalSlotName(const char* contextName, int32_t slot)
{
    const LocalRecord* record = FindLocalRecord(contextName);
    if (record == nullptr && g_names.objectRuntime && contextName != nullptr) {
        // A script's locals are recorded under the code entry of the script
        // that owns its code.
        const CScript* owner = Script_FindSameCode(contextName);
        if (owner != nullptr && owner->name != nullptr) {
            char codeName[4096];
            String_Format(codeName, sizeof codeName, "kwl_Script_%s", owner->name);
            record = FindLocalRecord(codeName);
        }
    }
    if (record == nullptr || slot >= static_cast<int32_t>(record->names.size()))
        return kUnknownVariable;
    return record->names[static_cast<size_t>(slot)];
}

bool UsesGlobalNames(const VXObjectBase* object)
{
    return object != nullptr && object == Variable_GlobalObject && !g_names.objectRuntime;
}

uint32_t ReadU32(const uint8_t* at)
{
    uint32_t value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// The text at `offset` of the image, or null when it does not end inside it.
const char* ImageText(const uint8_t* image, uint32_t imageSize, uint32_t offset)
{
    if (image == nullptr || offset >= imageSize)
        return nullptr;
    const void* end = std::memchr(image + offset, 0, imageSize - offset);
    return end != nullptr ? reinterpret_cast<const char*>(image + offset) : nullptr;
}

}  // namespace

// ---- settings ---------------------------------------------------------------

void Variable_ConfigureNames(bool tableScheme, bool objectRuntime)
{
    g_names.tableScheme = tableScheme;
    g_names.objectRuntime = objectRuntime;
}

bool Variable_TableScheme() { return g_names.tableScheme; }
bool Variable_ObjectRuntime() { return g_names.objectRuntime; }

// ---- loading ----------------------------------------------------------------

void Variable_InitTables(int32_t globalCount, int32_t instanceCount, int32_t)
{
    g_names.globals.Reset(globalCount);
    g_names.instances.Reset(instanceCount);
    delete g_names.instanceHash;
    g_names.instanceHash = new Hash(128);
    ScriptRuntime_SetInstanceSlotCount(instanceCount);
}

int32_t Variable_DefineName(const char* name, int32_t scope, int32_t slot)
{
    if (name == nullptr)
        return -1;
    if (scope == VARSCOPE_LOOKUP) {
        int32_t found = Variable_FindGlobalName(name);
        if (found < 0)
            found = Variable_Slot_FindInstance(name);
        return found >= 0 ? found + VARIABLE_ID_BASE : Variable_BuiltIn_Find(name);
    }
    if (slot > kSlotIdLimit)
        return -1;
    if (scope == VARSCOPE_GLOBAL) {
        if (slot < 0 || slot >= kTableLimit || !g_names.globals.Reserve(slot + 1))
            return -1;
        g_names.globals.Place(slot, CopyName(name));
    } else if (scope == VARSCOPE_INSTANCE) {
        // A negative slot has no table entry and no slot for the hash.
        if (slot < 0)
            return -1;
        if (slot < g_names.instances.capacity)
            g_names.instances.Place(slot, CopyName(name));
        InstanceHash().Insert(CopyName(name), slot);
    }
    return slot + VARIABLE_ID_BASE;
}

int32_t Variable_FindOrAddName(const char* name)
{
    if (name == nullptr)
        return -1;
    const int32_t builtin = Variable_BuiltIn_Find(name);
    if (builtin >= 0)
        return builtin;
    int32_t position = FindInHash(g_names.flatHash, name);
    if (position < 0) {
        char* copy = CopyName(name);
        if (!g_names.flat.Reserve(g_names.flat.count + 1))
            return -1;
        position = g_names.flat.count;
        g_names.flat.Place(position, copy);
        FlatHash().Insert(copy, position);
    }
    return position + VARIABLE_ID_BASE;
}

void Variable_AddGlobalName(const char* name)
{
    if (name != nullptr)
        g_names.globals.AddFirstFree(CopyName(name));
}

void Variable_LoadLocalNames(const uint8_t* image, uint32_t imageSize, const uint8_t* table, uint32_t size)
{
    g_names.locals.clear();
    if (table == nullptr || size < 4)
        return;
    const uint32_t records = ReadU32(table);
    uint32_t cursor = 4;
    for (uint32_t r = 0; r < records && size - cursor >= 8; ++r) {
        const uint32_t localCount = ReadU32(table + cursor);
        const char* codeName = ImageText(image, imageSize, ReadU32(table + cursor + 4));
        cursor += 8;
        if (codeName == nullptr || localCount > (size - cursor) / 8)
            return;
        LocalRecord record{CopyName(codeName), {}};
        record.names.reserve(localCount);
        for (uint32_t i = 0; i < localCount; ++i, cursor += 8)
            record.names.push_back(CopyName(ImageText(image, imageSize, ReadU32(table + cursor + 4))));
        g_names.locals.push_back(std::move(record));
    }
}

// ---- lookups ----------------------------------------------------------------

int32_t Variable_Slot_FindInstance(const char* name)
{
    const int32_t slot = FindInHash(g_names.instanceHash, name);
    return slot >= 0 ? slot : -1;
}

int32_t Variable_FindGlobalName(const char* name)
{
    if (name == nullptr)
        return -1;
    const NameTable& table = g_names.globals;
    for (int32_t i = 0; i < table.count; ++i)
        if (table.items[i] != nullptr && std::strcmp(table.items[i], name) == 0)
            return i;
    return -1;
}

int32_t Variable_NameSlot_Find(VXObjectBase* object, const char* name)
{
    return UsesGlobalNames(object) ? Variable_FindGlobalName(name) : Variable_Slot_FindInstance(name);
}

int32_t Variable_NameSlot_FindOrAdd(VXObjectBase* object, const char* name)
{
    if (name == nullptr)
        return -1;
    int32_t slot = Variable_NameSlot_Find(object, name);
    if (slot >= 0)
        return slot;
    char* copy = CopyName(name);
    if (UsesGlobalNames(object))
        return g_names.globals.AddFirstFree(copy);
    slot = g_names.instances.AddFirstFree(copy);
    if (slot >= 0)
        InstanceHash().Insert(copy, slot);
    return slot;
}

const char* Variable_GetName(const char* contextName, int32_t scope, int32_t id)
{
    if (id < VARIABLE_ID_BASE)
        return Variable_BuiltIn_GetName(id);
    const int32_t slot = id - VARIABLE_ID_BASE;
    if (!g_names.tableScheme)
        return slot < g_names.flat.count ? g_names.flat.items[slot] : kUnknownVariable;
    switch (scope) {
    case VARSCOPE_GLOBAL:
        return slot < g_names.globals.count ? g_names.globals.items[slot] : kUnknownVariable;
    case VARSCOPE_LOCAL:
    case VARSCOPE_LOCAL_ALT:
        return LocalSlotName(contextName, slot);
    case VARSCOPE_INSTANCE:
    case VARSCOPE_STACK:
    case VARSCOPE_CHAIN:
        return InstanceSlotName(slot);
    default:
        return scope > VARIABLE_ID_BASE ? InstanceSlotName(slot) : kUnknownVariable;
    }
}

int32_t Code_Variable_Find(const char* name, int32_t kind, const char* runningCode)
{
    if (name == nullptr)
        return -1;
    const int32_t builtin = Variable_BuiltIn_Find(name);
    if (builtin >= 0)
        return builtin;
    const bool any = kind == VARIABLE_KIND_ANY;
    if (kind == VARIABLE_KIND_INSTANCE || any) {
        const int32_t slot = Variable_Slot_FindInstance(name);
        if (slot >= 0)
            return slot + VARIABLE_ID_BASE;
    }
    if (kind == VARIABLE_KIND_GLOBAL || any) {
        const int32_t slot = Variable_FindGlobalName(name);
        if (slot >= 0)
            return slot + VARIABLE_ID_BASE;
    }
    if ((kind == VARIABLE_KIND_LOCAL || any) && runningCode != nullptr) {
        if (const LocalRecord* record = FindLocalRecord(runningCode)) {
            for (size_t i = 0; i < record->names.size(); ++i)
                if (record->names[i] != nullptr && std::strcmp(record->names[i], name) == 0)
                    return static_cast<int32_t>(i) + VARIABLE_ID_BASE;
        }
    }
    return -1;
}

int32_t Variable_GlobalNameCount() { return g_names.globals.count; }
int32_t Variable_InstanceNameCount() { return g_names.instances.count; }
int32_t Variable_FlatNameCount() { return g_names.flat.count; }

int32_t Variable_LocalRecordCount()
{
    return int32_t(g_names.locals.size());
}

const char* Variable_LocalRecordCode(int32_t record)
{
    return record >= 0 && size_t(record) < g_names.locals.size() ? g_names.locals[size_t(record)].codeName : nullptr;
}

const std::vector<char*>& Variable_LocalRecordNames(int32_t record)
{
    static const std::vector<char*> none;
    return record >= 0 && size_t(record) < g_names.locals.size() ? g_names.locals[size_t(record)].names : none;
}

void Variable_Shutdown() {}

void Variable_ResetNames()
{
    g_names.globals.Reset(0);
    g_names.instances.Reset(0);
    g_names.flat.Reset(0);
    delete g_names.instanceHash;
    delete g_names.flatHash;
    g_names.instanceHash = nullptr;
    g_names.flatHash = nullptr;
    g_names.locals.clear();
    for (char* copy : g_names.copies)
        MemoryManager_Free(copy);
    g_names.copies.clear();
    g_names.tableScheme = true;
    g_names.objectRuntime = false;
}
