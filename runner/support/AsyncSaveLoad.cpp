// Asynchronous buffer saving and loading through the request list.
#include "runner/support/AsyncSaveLoad.h"

#include <string>
#include <utility>
#include <vector>

#include "runner/core/Arguments.h"
#include "runner/core/Console.h"
#include "runner/core/Error.h"
#include "runner/core/MemoryManager.h"
#include "runner/core/BuiltinResult.h"
#include "runner/support/AllowedPaths.h"
#include "runner/support/AsyncRequest.h"
#include "runner/support/BufferManager.h"
#include "runner/support/BuiltinArgs.h"
#include "runner/support/DSMap.h"
#include "runner/support/LoadSave.h"
#include "runner/support/SaveSandbox.h"

namespace {

struct AsyncSaveLoadEntry {
    int32_t buffer;             // loads: the destination
    std::string fileName;
    std::vector<uint8_t> data;  // saves: the bytes as they were at the call
    int64_t size;               // loads: bytes to place, negative for the whole file
    int64_t offset;             // saves: where the bytes came from; loads: where they go
};

// A direction's collected entries, oldest first; both are worked newest
// first, as they were always handed out.
using EntryList = std::vector<AsyncSaveLoadEntry>;

EntryList g_pendingSaves;
EntryList g_pendingLoads;
bool g_groupOpen = false;
std::string g_groupName;

// Kept for a platform save service; only "temprloc" acts here.
struct GroupOptions {
    std::string subtitle;
    std::string slotTitle;
    bool showDialog = false;
    int32_t savePadIndex = 0;
    int32_t saveSlotSize = 0;
    int32_t outOfSpaceMessage = 0;
    int32_t accountIndex = -1;
} g_options;

int32_t AsyncSaveLoad_Complete(HTTP_REQ_CONTEXT* base, void* userData, int32_t* outMap);
void AsyncSaveLoad_Process(HTTP_REQ_CONTEXT* base);

class ASYNC_SAVE_LOAD_REQ_CONTEXT : public HTTP_REQ_CONTEXT {
public:
    ASYNC_SAVE_LOAD_REQ_CONTEXT(bool save_, EntryList entries_, std::string group, bool grouped_)
        : HTTP_REQ_CONTEXT(nullptr, 0, AsyncSaveLoad_Complete, nullptr, nullptr, false),
          entries(std::move(entries_)),
          groupName(std::move(group)),
          save(save_),
          grouped(grouped_)
    {
        tick = AsyncSaveLoad_Process;
    }

    EntryList entries;
    std::string groupName;
    bool save;
    int32_t status = 1;
    int32_t error = 0;
    bool grouped;
};

void ReleaseReference(int32_t index)
{
    IBuffer* buffer = Buffer_GetByIndex(index);
    if (buffer == nullptr) {
        if (index < 0)
            MainConsole->Output("Attempting to dec buffer ref count on buffer with invalid index %d\n", index);
        else
            MainConsole->Output("Attempting to dec buffer ref count on buffer that doesn't exist index: %d\n", index);
        return;
    }
    if (--buffer->referenceCount < 0) {
        MainConsole->Output("Decrementing buffer ref count to less than zero\n");
        buffer->referenceCount = 0;
    }
}

void ReleaseAll(const EntryList& loads)
{
    for (const AsyncSaveLoadEntry& entry : loads)
        ReleaseReference(entry.buffer);
}

void SaveEntries(ASYNC_SAVE_LOAD_REQ_CONTEXT* context)
{
    char folder[1024];
    if (!ResolveSavePath(folder, sizeof folder, context->groupName.c_str())) {
        context->status = 0;
        return;
    }
    for (auto entry = context->entries.rbegin(); entry != context->entries.rend(); ++entry) {
        const std::string path = std::string(folder) + "/" + entry->fileName;
        if (!LoadSave_WriteFile(path.c_str(), entry->data.data(), entry->data.size()))
            context->status = 0;
    }
}

// The save area's copy when there is one, else the game folder's.
char* ReadEither(const std::string& name, uint32_t* size)
{
    *size = 0;
    if (File_ExistsSavePath(name.c_str()))
        return LoadSave_ReadSaveFile(name.c_str(), size);
    return LoadSave_ReadFile(name.c_str(), size);
}

void LoadEntries(ASYNC_SAVE_LOAD_REQ_CONTEXT* context)
{
    for (auto entry = context->entries.rbegin(); entry != context->entries.rend(); ++entry) {
        uint32_t size = 0;
        char* file = ReadEither(context->groupName + "/" + entry->fileName, &size);
        if (file == nullptr)
            file = ReadEither(entry->fileName, &size);
        if (file == nullptr) {
            context->status = 0;
            continue;
        }
        // The cursor stays; a grow buffer grows to fit, other kinds stop at
        // their end. A file none of whose bytes could be placed (an offset
        // past a fixed buffer's end) is a failed load, not a silent success.
        IBuffer* buffer = Buffer_GetByIndex(entry->buffer);
        if (buffer == nullptr ||
            (size > 0 && IBuffer_CopyMemory(buffer, file, size, 0, entry->size, entry->offset, true, false, false) < 0))
            context->status = 0;
        MemoryManager_Free(file);
    }
}

// All the file work of the request, once, in the first stage that sees it.
void AsyncSaveLoad_Process(HTTP_REQ_CONTEXT* base)
{
    if (base->state == REQUEST_COMPLETE)
        return;
    ASYNC_SAVE_LOAD_REQ_CONTEXT* context = static_cast<ASYNC_SAVE_LOAD_REQ_CONTEXT*>(base);
    if (context->save)
        SaveEntries(context);
    else
        LoadEntries(context);
    context->state = REQUEST_COMPLETE;
}

int32_t AsyncSaveLoad_Complete(HTTP_REQ_CONTEXT* base, void*, int32_t* outMap)
{
    ASYNC_SAVE_LOAD_REQ_CONTEXT* context = static_cast<ASYNC_SAVE_LOAD_REQ_CONTEXT*>(base);
    if (!context->save)
        ReleaseAll(context->entries);
    *outMap = DsMap_CreateWithEntries(3, "id", double(context->id), nullptr, "status", double(context->status),
                                      nullptr, "error", double(context->error), nullptr);
    return ASYNC_EVENT_SAVE_LOAD;
}

int32_t AsyncSaveLoad_Submit(bool save, EntryList entries, const std::string& group, bool grouped)
{
    g_pendingSaves.clear();
    g_pendingLoads.clear();
    if (!save && entries.size() >= 2) {
        int32_t bundled = 0;
        for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
            MainConsole->Output("LOAD: checking file %s\n", entry->fileName.c_str());
            if (File_ExistsReadPath(entry->fileName.c_str()))
                ++bundled;
        }
        MainConsole->Output("LOAD: numFiles %d, numBundleFiles %d\n", int32_t(entries.size()), bundled);
        if (bundled != 0 && bundled != int32_t(entries.size())) {
            // No request will release the buffers: free them for deletion now.
            ReleaseAll(entries);
            Error_Raise("Do not mix buffer loads from bundle and savedata in one group.");
            return -1;
        }
    }
    return (new ASYNC_SAVE_LOAD_REQ_CONTEXT(save, std::move(entries), group, grouped))->id;
}

// The range of a save kept inside the buffer: a negative offset starts at
// 0, a negative size or one past the end takes the rest.
std::vector<uint8_t> SavedBytes(const IBuffer* buffer, int64_t offset, int64_t size)
{
    if (buffer->data == nullptr || buffer->size <= 0)
        return {};
    if (offset < 0)
        offset = 0;
    if (offset > buffer->size)
        offset = buffer->size;
    if (size < 0 || size > buffer->size - offset)
        size = buffer->size - offset;
    return std::vector<uint8_t>(buffer->data + offset, buffer->data + offset + size);
}

std::string TextArgument(const RValue* args, int index)
{
    const char* text = VXGS(args, index);
    return text != nullptr ? text : "";
}

// The buffer of a request, or null after the fatal report.
IBuffer* RequestBuffer(const RValue* args, const EntryList& otherDirection)
{
    if (!otherDirection.empty()) {
        Error_Raise("mixing async save and loads in the same group");
        return nullptr;
    }
    const int32_t index = VXGI32(args, 0);
    IBuffer* buffer = Buffer_GetByIndex(index);
    if (buffer == nullptr)
        Error_Raise("Illegal Buffer Index %d", index);
    return buffer;
}

// A folder the script names for temporary saves joins the write list only
// when it lies in the save area already: the option never widens what a
// script may write.
void AllowTemporaryFolder(const std::string& name)
{
    const std::string path = SaveSandbox_WritePathQuiet(name.c_str());
    if (!path.empty() && SaveSandbox_IsInSaveArea(path))
        File_AddToWhitelist(&File_SaveWhitelist, path.c_str(), true);
    else
        MainConsole->Output("temprloc '%s' is not inside the save area: ignored\n", name.c_str());
}

}  // namespace

void F_BufferSaveAsync(RValue& result, CInstance*, CInstance*, int argc, RValue* raw)
{
    BuiltinArgs<4> a(argc, raw);
    Builtin_SetNumber(result, -1);
    const IBuffer* buffer = RequestBuffer(a.values, g_pendingLoads);
    if (buffer == nullptr)
        return;
    const int64_t offset = VXGI32(a.values, 2);
    g_pendingSaves.push_back(
        {VXGI32(a.values, 0), TextArgument(a.values, 1), SavedBytes(buffer, offset, VXGI32(a.values, 3)), 0, offset});
    if (!g_groupOpen)
        Builtin_SetNumber(result, AsyncSaveLoad_Submit(true, std::move(g_pendingSaves), "default", false));
}

void F_BufferLoadAsync(RValue& result, CInstance*, CInstance*, int argc, RValue* raw)
{
    BuiltinArgs<4> a(argc, raw);
    Builtin_SetNumber(result, -1);
    IBuffer* buffer = RequestBuffer(a.values, g_pendingSaves);
    if (buffer == nullptr)
        return;
    // The buffer cannot be deleted until the load has placed its bytes.
    ++buffer->referenceCount;
    g_pendingLoads.push_back(
        {VXGI32(a.values, 0), TextArgument(a.values, 1), {}, VXGI32(a.values, 3), VXGI32(a.values, 2)});
    if (!g_groupOpen)
        Builtin_SetNumber(result, AsyncSaveLoad_Submit(false, std::move(g_pendingLoads), "default", false));
}

void F_BufferAsyncGroupBegin(RValue&, CInstance*, CInstance*, int argc, RValue* raw)
{
    BuiltinArgs<1> a(argc, raw);
    if (g_groupOpen) {
        Error_Raise("only one buffer group at a time");
        return;
    }
    const std::string group = TextArgument(a.values, 0);
    if (group.find_first_of(" \t\r\n\\/") != std::string::npos) {
        Error_Raise("Group name should not contain whitespace or slash characters.");
        return;
    }
    g_groupOpen = true;
    g_groupName = group;
}

void F_BufferAsyncGroupEnd(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    Builtin_SetNumber(result, -1);
    if (!g_groupOpen) {
        Error_Raise("no matching buffer_group_begin");
        return;
    }
    g_options.accountIndex = -1;
    g_groupOpen = false;
    if (!g_pendingLoads.empty())
        Builtin_SetNumber(result, AsyncSaveLoad_Submit(false, std::move(g_pendingLoads), g_groupName, true));
    else if (!g_pendingSaves.empty())
        Builtin_SetNumber(result, AsyncSaveLoad_Submit(true, std::move(g_pendingSaves), g_groupName, true));
    else
        Error_Raise("no content in group to save");
}

void F_BufferAsyncGroupOption(RValue& result, CInstance*, CInstance*, int argc, RValue* raw)
{
    BuiltinArgs<2> a(argc, raw);
    Builtin_SetNumber(result, 0);
    const char* option = VXGS(a.values, 0);
    if (option == nullptr)
        return;
    const std::string name = option;
    if (name == "subtitle") {
        g_options.subtitle = TextArgument(a.values, 1);
        Builtin_SetNumber(result, 1);
    } else if (name == "slottitle") {
        g_options.slotTitle = TextArgument(a.values, 1);
        Builtin_SetNumber(result, 1);
    } else if (name == "showdialog") {
        g_options.showDialog = VXGB(a.values, 1);
        Builtin_SetNumber(result, 1);
    } else if (name == "temprloc") {
        AllowTemporaryFolder(TextArgument(a.values, 1));
    } else if (name == "savepadindex") {
        g_options.savePadIndex = VXGI32(a.values, 1);
    } else if (name == "saveslotsize") {
        g_options.saveSlotSize = VXGI32(a.values, 1);
    } else if (name == "vita_outofspace_msg") {
        g_options.outOfSpaceMessage = VXGI32(a.values, 1);
    } else if (name == "accountindex") {
        g_options.accountIndex = VXGI32(a.values, 1);
    } else {
        MainConsole->Output("unknown option %s passed to F_BUFFER_Async_Group_Option\n", name.c_str());
    }
}

void AsyncSaveLoad_Reset()
{
    ReleaseAll(g_pendingLoads);
    g_pendingLoads.clear();
    g_pendingSaves.clear();
    g_groupOpen = false;
    g_groupName.clear();
    g_options = GroupOptions{};
}
