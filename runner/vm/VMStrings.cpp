// The table behind the 4-byte string handles of the interpreter's stack.
#include <vector>

#include "runner/core/RefString.h"
#include "runner/vm/VMHandlers.h"

namespace {

struct HandleTable {
    std::vector<RefString*> strings{nullptr};  // entry 0: the null string
    std::vector<uint32_t> free{};
    int32_t used = 0;
};

HandleTable& Table()
{
    static HandleTable table;
    return table;
}

}  // namespace

uint32_t VM_StringHandle(RefString* string)
{
    if (string == nullptr)
        return 0;
    HandleTable& table = Table();
    ++table.used;
    if (!table.free.empty()) {
        uint32_t handle = table.free.back();
        table.free.pop_back();
        table.strings[handle] = string;
        return handle;
    }
    table.strings.push_back(string);
    return uint32_t(table.strings.size() - 1);
}

RefString* VM_StringAt(uint32_t handle)
{
    HandleTable& table = Table();
    return handle < table.strings.size() ? table.strings[handle] : nullptr;
}

RefString* VM_TakeString(uint32_t handle)
{
    HandleTable& table = Table();
    if (handle == 0 || handle >= table.strings.size() || table.strings[handle] == nullptr)
        return nullptr;
    RefString* string = table.strings[handle];
    table.strings[handle] = nullptr;
    table.free.push_back(handle);
    --table.used;
    return string;
}

void VM_DropString(uint32_t handle)
{
    RefString_Drop(VM_TakeString(handle));
}

int32_t VM_StringHandlesInUse()
{
    return Table().used;
}

const char* VM_StringText(uint32_t handle)
{
    RefString* string = VM_StringAt(handle);
    return string != nullptr && string->text != nullptr ? string->text : "";
}
