// The table behind the 4-byte string handles of the interpreter's stack.
#include <cstring>
#include <vector>

#include "runner/core/RefString.h"
#include "runner/vm/VMDebug.h"
#include "runner/vm/VMHandlers.h"

namespace {

struct HandleTable {
    std::vector<RefString*> strings{nullptr};  // entry 0: the null string
    std::vector<int32_t> depthOf{0};           // the frame depth that made each
    std::vector<uint32_t> free{};
    std::vector<int32_t> liveAtDepth{0};       // handles in use per frame depth
    int32_t used = 0;
    int32_t depth = 0;                         // frames running
    // One shared holder per string-table entry that code has pushed; each
    // keeps one reference of its own.
    std::vector<RefString*> constants{};
};

HandleTable& Table()
{
    static HandleTable table;
    return table;
}

}  // namespace

const std::vector<std::string>* VM_DebugStrings = nullptr;

const char* VM_DebugString(int32_t index)
{
    if (VM_DebugStrings == nullptr || index < 0 || size_t(index) >= VM_DebugStrings->size())
        return nullptr;
    return (*VM_DebugStrings)[size_t(index)].c_str();
}

uint32_t VM_StringHandle(RefString* string)
{
    if (string == nullptr)
        return 0;
    HandleTable& table = Table();
    ++table.used;
    ++table.liveAtDepth[size_t(table.depth)];
    if (!table.free.empty()) {
        uint32_t handle = table.free.back();
        table.free.pop_back();
        table.strings[handle] = string;
        table.depthOf[handle] = table.depth;
        return handle;
    }
    table.strings.push_back(string);
    table.depthOf.push_back(table.depth);
    return uint32_t(table.strings.size() - 1);
}

RefString* VM_ConstantString(int32_t index)
{
    int32_t length = 0;
    const char* text = VM_StringConstant(index, &length);
    if (text == nullptr)
        return RefString_New("");
    std::vector<RefString*>& constants = Table().constants;
    if (size_t(index) >= constants.size())
        constants.resize(size_t(index) + 1, nullptr);
    RefString*& holder = constants[size_t(index)];
    // Another game's table may hold other text under the same index.
    if (holder == nullptr || holder->length != length || std::memcmp(holder->text, text, size_t(length)) != 0) {
        RefString_Drop(holder);
        holder = RefString_New(text);
    }
    holder->IncRef();
    return holder;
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
    --table.liveAtDepth[size_t(table.depthOf[handle])];
    return string;
}

void VM_DropString(uint32_t handle)
{
    RefString_Drop(VM_TakeString(handle));
}

int32_t VM_StringsEnterFrame()
{
    HandleTable& table = Table();
    ++table.depth;
    if (size_t(table.depth) >= table.liveAtDepth.size())
        table.liveAtDepth.push_back(0);
    return table.depth;
}

void VM_StringsLeaveFrame(int32_t depth)
{
    HandleTable& table = Table();
    if (depth < 1 || size_t(depth) >= table.liveAtDepth.size())
        return;
    // Frames end innermost first, so what is left at this depth is the
    // ending frame's: handles its code left on the stack or read as plain
    // words, which no instruction will take any more.
    if (table.liveAtDepth[size_t(depth)] > 0) {
        for (uint32_t handle = 1; handle < table.strings.size(); ++handle)
            if (table.strings[handle] != nullptr && table.depthOf[handle] >= depth)
                VM_DropString(handle);
    }
    table.depth = depth - 1;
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
