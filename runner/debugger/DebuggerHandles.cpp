#include "runner/debugger/DebuggerHandles.h"

#include <unordered_map>
#include <vector>

#include "runner/core/Code.h"
#include "runner/core/Value.h"
#include "runner/object/Instance.h"
#include "runner/object/InstanceList.h"

namespace {

constexpr size_t kMaxHandles = size_t(1) << 20;

struct HandleEntry {
    RValue array;             // a copy holding the array; unset for an instance
    int32_t instanceId = -1;  // the instance's id; -1 for an array
};

std::vector<HandleEntry> g_handles;
// The handle already handed out for an array or an instance id: a status
// reply names every array it shows, so looking them up must not walk the
// whole table each time.
std::unordered_map<const RefArray*, uint64_t> g_arrayHandles;
std::unordered_map<int32_t, uint64_t> g_instanceHandles;

uint64_t Remember(HandleEntry entry)
{
    if (g_handles.size() >= kMaxHandles)
        return 0;
    g_handles.push_back(std::move(entry));
    return uint64_t(g_handles.size());
}

const HandleEntry* EntryOf(uint64_t handle)
{
    if (handle == 0 || handle > g_handles.size())
        return nullptr;
    return &g_handles[size_t(handle - 1)];
}

}  // namespace

uint64_t Debug_HandleFor(const RValue& value)
{
    const uint32_t kind = value.kind & 0x0FFFFFFF;
    if (kind == VALUE_ARRAY && value.pArray != nullptr) {
        if (const auto known = g_arrayHandles.find(value.pArray); known != g_arrayHandles.end())
            return known->second;
        HandleEntry entry;
        entry.array = value;
        const uint64_t handle = Remember(std::move(entry));
        if (handle != 0)
            g_arrayHandles.emplace(value.pArray, handle);
        return handle;
    }
    if (kind == VALUE_OBJECT && value.pObject != nullptr) {
        const auto* instance = dynamic_cast<const CInstance*>(value.pObject);
        if (instance == nullptr)
            return 0;
        if (const auto known = g_instanceHandles.find(instance->id); known != g_instanceHandles.end())
            return known->second;
        HandleEntry entry;
        entry.instanceId = instance->id;
        const uint64_t handle = Remember(std::move(entry));
        if (handle != 0)
            g_instanceHandles.emplace(instance->id, handle);
        return handle;
    }
    return 0;
}

const RValue* Debug_ArrayForHandle(uint64_t handle)
{
    const HandleEntry* entry = EntryOf(handle);
    return entry != nullptr && entry->instanceId < 0 ? &entry->array : nullptr;
}

CInstance* Debug_InstanceForHandle(uint64_t handle)
{
    const HandleEntry* entry = EntryOf(handle);
    return entry != nullptr && entry->instanceId >= 0 ? Instance_FindById(entry->instanceId) : nullptr;
}

void Debug_ClearHandles()
{
    for (HandleEntry& entry : g_handles)
        Value_Release(&entry.array);
    g_handles.clear();
    g_arrayHandles.clear();
    g_instanceHandles.clear();
}

uint64_t Debug_CodeHandle(const CCode* code)
{
    if (code == nullptr || code->codeIndex < 0)
        return 0;
    return uint64_t(uint32_t(code->codeIndex) + 1) << 32;
}

bool Debug_CodeAt(uint64_t address, CCode** code, uint32_t* offset)
{
    const uint64_t high = address >> 32;
    if (high == 0 || high > uint64_t(INT32_MAX))
        return false;
    const int32_t index = int32_t(high - 1);
    for (CCode* entry = Code_ListHead; entry != nullptr; entry = entry->next) {
        if (entry->codeIndex != index || entry->byteCode == nullptr)
            continue;
        const uint32_t at = uint32_t(address);
        if (uint64_t(at) + 4 > uint64_t(entry->byteCode->size))
            return false;
        *code = entry;
        *offset = at;
        return true;
    }
    return false;
}
