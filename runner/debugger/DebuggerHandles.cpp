#include "runner/debugger/DebuggerHandles.h"

#include <unordered_map>
#include <vector>

#include "runner/core/Code.h"
#include "runner/core/ObjectSlotTable.h"
#include "runner/core/Value.h"
#include "runner/object/Instance.h"
#include "runner/object/InstanceList.h"
#include "runner/object/ObjectBase.h"

namespace {

constexpr size_t kMaxHandles = size_t(1) << 20;

struct HandleEntry {
    RValue array;             // a copy holding the array; unset otherwise
    int32_t instanceId = -1;  // the instance's id; -1 otherwise
    // A script object that is not an instance, and its slot in the object
    // table: the handle names it while that slot still holds it.
    const VXObjectBase* object = nullptr;
    int32_t objectSlot = -1;
};

std::vector<HandleEntry> g_handles;
// The handle already handed out for an array or an instance id: a status
// reply names every array it shows, so looking them up must not walk the
// whole table each time.
std::unordered_map<const RefArray*, uint64_t> g_arrayHandles;
std::unordered_map<int32_t, uint64_t> g_instanceHandles;
std::unordered_map<const VXObjectBase*, uint64_t> g_objectHandles;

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

// The object table has no reference counts: an object the collector freed
// (or gave back to the pool) has left its slot, and its handle names
// nothing from then on.
bool StillHolds(const HandleEntry& entry)
{
    return entry.object != nullptr && ObjectSlotTable_At(entry.objectSlot) == entry.object;
}

uint64_t ObjectHandle(const VXObjectBase* object)
{
    if (object->m_tableSlot < 0)
        return 0;
    if (const auto known = g_objectHandles.find(object); known != g_objectHandles.end()) {
        const HandleEntry& entry = g_handles[size_t(known->second - 1)];
        if (StillHolds(entry) && entry.objectSlot == object->m_tableSlot)
            return known->second;
    }
    HandleEntry entry;
    entry.object = object;
    entry.objectSlot = object->m_tableSlot;
    const uint64_t handle = Remember(std::move(entry));
    if (handle != 0)
        g_objectHandles[object] = handle;
    return handle;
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
            return ObjectHandle(value.pObject);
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
    return entry != nullptr && (entry->array.kind & 0x0FFFFFFF) == VALUE_ARRAY ? &entry->array : nullptr;
}

VXObjectBase* Debug_ObjectForHandle(uint64_t handle)
{
    const HandleEntry* entry = EntryOf(handle);
    return entry != nullptr && StillHolds(*entry) ? ObjectSlotTable_At(entry->objectSlot) : nullptr;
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
    g_objectHandles.clear();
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
