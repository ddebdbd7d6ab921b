/*
 * Serves the workshop built-ins over the platform's UGC and remote-storage interfaces. Init
 * creates one UgcService, which holds the subscription and install callbacks and the list of calls
 * still awaiting answers, and opens the folders of already-subscribed items to the file built-ins.
 * Each long call takes a request id, hands the library's call handle to Steam_UGC_Await with a
 * Post function, and returns the id at once. When the answer arrives, that Post function builds a
 * map and posts it as a platform-service async event. Setters and queries answer directly.
 * Shutdown deletes the service.
 */
#include "runner/net/SteamUGC.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <list>
#include <string>
#include <vector>

#include "runner/core/Arguments.h"
#include "runner/core/Console.h"
#include "runner/core/RefArray.h"
#include "runner/core/Value.h"
#include "runner/core/BuiltinResult.h"
#include "runner/support/AllowedPaths.h"
#include "runner/support/AsyncRequest.h"
#include "runner/net/Steam.h"
#include "runner/net/SteamResult.h"
#include "runner/net/SteamUGCCall.h"
#include "runner/core/ProgramPaths.h"
#include "runner/support/DSList.h"
#include "runner/support/DSMap.h"
#include "runner/support/FileSystem.h"
#include "runner/support/SaveSandbox.h"

namespace {

// Subscriptions and installs the library reports for this game.
class CUGCCallbacks {
private:
    void OnSubscribed(RemoteStoragePublishedFileSubscribed_t* change);
    void OnUnsubscribed(RemoteStoragePublishedFileUnsubscribed_t* change);
    void OnInstalled(ItemInstalled_t* change);

    // Each CCallback member registers on construction with this object as its target, so the three
    // handlers fire for as long as the CUGCCallbacks lives inside UgcService.
    CCallback<CUGCCallbacks, RemoteStoragePublishedFileSubscribed_t,
              RemoteStoragePublishedFileSubscribed_t::k_iCallback>
        subscribed_{this, &CUGCCallbacks::OnSubscribed};
    CCallback<CUGCCallbacks, RemoteStoragePublishedFileUnsubscribed_t,
              RemoteStoragePublishedFileUnsubscribed_t::k_iCallback>
        unsubscribed_{this, &CUGCCallbacks::OnUnsubscribed};
    CCallback<CUGCCallbacks, ItemInstalled_t, ItemInstalled_t::k_iCallback> installed_{this,
                                                                                      &CUGCCallbacks::OnInstalled};
};

struct UgcService {
    CUGCCallbacks callbacks;
    // Calls still waiting for their answers; each forgets itself.
    std::list<std::unique_ptr<UgcPendingCall>> waiting;
};

// Null before Init and after Shutdown; Keep, Forget and Init check it before use.
UgcService* g_ugc = nullptr;

// Item callbacks also arrive for other games' items, so only events whose app id equals this
// game's pass. Without the utils interface, no event passes.
bool UgcForThisGame(AppId_t app)
{
    SteamInterfaces* steam = Steam_Interfaces();
    return steam != nullptr && steam->utils != nullptr && app == steam->utils->GetAppID();
}

// The item events without a request id.
void PostItemEvent(const char* type, PublishedFileId_t item)
{
    // A one-entry map holding the event type text. The item id is added separately as a 64-bit
    // integer, because a double cannot hold every 64-bit id exactly.
    const int32_t map = DsMap_CreateWithEntries(1, "event_type", 0.0, type);
    DsMap_AddInt64(map, "published_file_id", int64_t(item));
    Async_PostEvent(map, ASYNC_EVENT_STEAM);
}

void CUGCCallbacks::OnSubscribed(RemoteStoragePublishedFileSubscribed_t* change)
{
    if (!UgcForThisGame(change->appID))
        return;
    // Only the low 32 bits of the id are logged; the posted event carries the full id.
    MainConsole->Output("Steam UGC - an item was subscribed (%lu)\n", (unsigned long)uint32_t(change->publishedFileId));
    PostItemEvent("ugc_item_subscribed", change->publishedFileId);
}

void CUGCCallbacks::OnUnsubscribed(RemoteStoragePublishedFileUnsubscribed_t* change)
{
    if (!UgcForThisGame(change->appID))
        return;
    MainConsole->Output("Steam UGC - an item was unsubscribed (%lu)\n",
                        (unsigned long)uint32_t(change->publishedFileId));
    PostItemEvent("ugc_item_unsubscribed", change->publishedFileId);
}

void CUGCCallbacks::OnInstalled(ItemInstalled_t* change)
{
    if (!UgcForThisGame(change->appID))
        return;
    MainConsole->Output("SteamUGC - an item was installed (%x)\n", unsigned(uint32_t(change->publishedFileId)));
    // The folder is whitelisted before the event is posted, so a script handling
    // ugc_item_installed can already open the item's files.
    Workshop_WhitelistItem(change->publishedFileId);
    PostItemEvent("ugc_item_installed", change->publishedFileId);
}

// The folder of a legacy item's single file.
std::string LegacyItemFolder(const std::string& file)
{
    // Cuts at the last slash or backslash, so C:/w/123/item.bin yields C:/w/123. A name with no
    // separator yields empty, which Whitelist then skips.
    const size_t slash = file.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : file.substr(0, slash);
}

// The folder is taken by value so that a legacy item's file path can be replaced by its folder.
// Folders already whitelisted are skipped, so repeated installs or info queries add each folder
// once.
void Whitelist(std::string folder, uint32_t state)
{
    if ((state & k_EItemStateLegacyItem) != 0)
        folder = LegacyItemFolder(folder);
    if (folder.empty() || File_IsWhitelistedFolder(File_SaveWhitelist, folder.c_str()))
        return;
    MainConsole->Output("Adding Workshop Item to whitelist: %s\n", folder.c_str());
    File_AddToWhitelist(&File_SaveWhitelist, folder.c_str(), true);
}

// "result" of an answer: 0 when it did not arrive whole.
double ResultOf(int32_t result, bool ioFailure) { return ioFailure ? 0.0 : double(result); }

void PostCreated(int32_t id, const std::string&, const CreateItemResult_t& answer, bool ioFailure)
{
    // The leading 4 counts the key, number, text triples that follow; a triple whose text is
    // kSteamNumberEntry is a number entry. The published id goes in afterwards as a 64-bit
    // integer.
    const int32_t map = DsMap_CreateWithEntries(
        4, "id", double(id), kSteamNumberEntry, "event_type", 0.0, "ugc_create_item", "result",
        ResultOf(answer.result, ioFailure), kSteamNumberEntry, "legal_agreement_required",
        answer.userNeedsToAcceptWorkshopLegalAgreement ? 1.0 : 0.0, kSteamNumberEntry);
    DsMap_AddInt64(map, "published_file_id", int64_t(answer.publishedFileId));
    Async_PostEvent(map, ASYNC_EVENT_STEAM);
}

void PostSubmitted(int32_t id, const std::string&, const SubmitItemUpdateResult_t& answer, bool ioFailure)
{
    // Has no published_file_id because the submit answer carries none.
    const int32_t map = DsMap_CreateWithEntries(
        4, "id", double(id), kSteamNumberEntry, "event_type", 0.0, "ugc_update_item", "result",
        ResultOf(answer.result, ioFailure), kSteamNumberEntry, "legal_agreement_required",
        answer.userNeedsToAcceptWorkshopLegalAgreement ? 1.0 : 0.0, kSteamNumberEntry);
    Async_PostEvent(map, ASYNC_EVENT_STEAM);
}

// Serves both subscription answers, which share the result and publishedFileId fields; any Answer
// type with those two fields compiles here.
template <class Answer>
void PostSubscription(const char* type, int32_t id, const Answer& answer, bool ioFailure)
{
    const int32_t map = DsMap_CreateWithEntries(3, "id", double(id), kSteamNumberEntry, "event_type", 0.0, type,
                                                "result", ResultOf(answer.result, ioFailure), kSteamNumberEntry);
    DsMap_AddInt64(map, "published_file_id", int64_t(answer.publishedFileId));
    Async_PostEvent(map, ASYNC_EVENT_STEAM);
}

void PostSubscribed(int32_t id, const std::string&, const RemoteStorageSubscribePublishedFileResult_t& answer,
                    bool ioFailure)
{
    PostSubscription("ugc_subscribe_item", id, answer, ioFailure);
}

void PostUnsubscribed(int32_t id, const std::string&, const RemoteStorageUnsubscribePublishedFileResult_t& answer,
                      bool ioFailure)
{
    PostSubscription("ugc_unsubscribe_item", id, answer, ioFailure);
}

void PostDownloaded(int32_t id, const std::string& destination, const RemoteStorageDownloadUGCResult_t& answer,
                    bool ioFailure)
{
    // The library's text need not end inside its field.
    const std::string original(answer.fileName, strnlen(answer.fileName, sizeof answer.fileName));
    // original_filename is the name the library reports; dest_filename is the name the script
    // passed, not the resolved save-area path.
    const int32_t map = DsMap_CreateWithEntries(5, "id", double(id), kSteamNumberEntry, "event_type", 0.0,
                                                "ugc_download", "result", ResultOf(answer.result, ioFailure), kSteamNumberEntry,
                                                "original_filename", 0.0, original.c_str(), "dest_filename", 0.0,
                                                destination.c_str());
    DsMap_AddInt64(map, "ugc_handle", int64_t(answer.file));
    Async_PostEvent(map, ASYNC_EVENT_STEAM);
}

// A setter of an update: 1 or 0; 0 without the interface.
template <class Set>
void Setter(RValue& result, Set set)
{
    ISteamUGC* ugc = Steam_UGC();
    // The && short-circuits, so set is called only when the interface exists.
    SteamResult_SetFlag(result, ugc != nullptr && set(ugc));
}

// Where a download of `name` goes: inside the save area and nowhere else,
// so a name cannot send the library's write out of it. Empty when refused.
std::string DownloadPath(const char* name)
{
    std::string relative = SteamResult_Text(name);
    // Backslashes become slashes first so the checks below see one separator. An empty name or one
    // starting with a slash is refused as absolute.
    std::replace(relative.begin(), relative.end(), '\\', '/');
    if (relative.empty() || relative[0] == '/')
        return std::string();
    // Visits every slash-separated segment, the last one included, and refuses the whole name when
    // any segment is exactly two dots. For example, a/../b splits into a, .., b and is refused,
    // while a..b passes. A trailing slash yields one empty final segment, after which start passes
    // the size and the loop ends.
    for (size_t start = 0; start <= relative.size();) {
        size_t end = relative.find('/', start);
        if (end == std::string::npos)
            end = relative.size();
        if (relative.compare(start, end - start, "..") == 0 && end - start == 2)
            return std::string();
        start = end + 1;
    }
    const std::string& prefix = GetSavePrePend();
    // Without a save prefix there is no area to stay inside, so the name is refused.
    if (prefix.empty())
        return std::string();
    const std::string path = prefix + relative;
    // The joined path must be shorter than 2048 characters and still lie in the save area
    // according to SaveSandbox_IsInSaveArea; otherwise it is refused.
    return path.size() < 2048 && SaveSandbox_IsInSaveArea(path) ? path : std::string();
}

// The texts of the first row of an array value; other kinds are skipped.
std::vector<const char*> TagTexts(const RValue* value)
{
    std::vector<const char*> texts;
    // A non-array value, an array without rows, or a missing first row yields an empty list, which
    // F_SteamUGCSetItemTags answers with 0.
    if (Value_Kind(value) != VALUE_ARRAY || value->pArray == nullptr || value->pArray->rowCount < 1 ||
        value->pArray->rows == nullptr)
        return texts;
    const RefArrayRow& row = value->pArray->rows[0];
    // Non-string items are skipped, so a first row of "a", 3, "b" yields the two tags a and b.
    for (int32_t i = 0; i < row.length && row.items != nullptr; ++i)
        if (Value_Kind(&row.items[i]) == VALUE_STRING)
            texts.push_back(Value_GetCString(&row.items[i]));
    return texts;
}

// An empty path is refused without asking the filesystem.
bool IsFolder(const char* path) { return path[0] != '\0' && Directory_Exists(path); }

}  // namespace

void Steam_UGC_Keep(std::unique_ptr<UgcPendingCall> call)
{
    // Without a service the call is not stored, so the unique_ptr destroys it when this function
    // returns.
    if (g_ugc != nullptr)
        g_ugc->waiting.push_back(std::move(call));
}

void Steam_UGC_Forget(UgcPendingCall* call)
{
    // Erasing the owning entry destroys the call. A pointer not in the list changes nothing.
    if (g_ugc != nullptr)
        std::erase_if(g_ugc->waiting, [call](const std::unique_ptr<UgcPendingCall>& c) { return c.get() == call; });
}

ISteamUGC* Steam_UGC()
{
    SteamInterfaces* steam = Steam_Interfaces();
    return steam != nullptr ? steam->ugc : nullptr;
}

void Steam_UGC_Init()
{
    // A second Init keeps the existing service, so the callbacks are not registered twice.
    if (g_ugc != nullptr)
        return;
    g_ugc = new UgcService();
    SteamInterfaces* steam = Steam_Interfaces();
    // The user id identifies the player: it goes to the debug log only.
    if (Steam_UserLoggedOn())
        DebugConsole->Output("Logged in steam user id %lu\n", (unsigned long)uint32_t(steam->user->GetSteamID()));
    ISteamUGC* ugc = Steam_UGC();
    if (ugc == nullptr) {
        MainConsole->Output("SteamUGC is NULL, stopping init\n");
        return;
    }
    // Only items subscribed at start are whitelisted here; items installed later arrive through
    // OnInstalled.
    const uint32_t count = ugc->GetNumSubscribedItems();
    MainConsole->Output("Found %d subscribed items\n", int32_t(count));
    if (count == 0)
        return;
    std::vector<PublishedFileId_t> items(count);
    // The library may fill fewer ids than it counted. min keeps the loop within the vector even if
    // it reports more.
    const uint32_t got = std::min(ugc->GetSubscribedItems(items.data(), count), count);
    for (uint32_t i = 0; i < got; ++i)
        Workshop_WhitelistItem(items[i]);
}

void Steam_UGC_Shutdown()
{
    delete g_ugc;  // unregisters the callbacks and every call still waiting
    g_ugc = nullptr;
}

void Workshop_WhitelistItem(PublishedFileId_t item)
{
    ISteamUGC* ugc = Steam_UGC();
    if (ugc == nullptr)
        return;
    // The state is read first because Whitelist needs the legacy bit to decide whether the
    // returned text is a file or a folder.
    const uint32_t state = ugc->GetItemState(item);
    uint64_t size = 0;
    uint32_t stamp = 0;
    char folder[1024] = {};
    // An item that is not installed has no folder, so nothing is whitelisted.
    if (!ugc->GetItemInstallInfo(item, &size, folder, sizeof folder, &stamp))
        return;
    // Forces a terminator in case the library filled the whole buffer.
    folder[sizeof folder - 1] = '\0';
    Whitelist(folder, state);
}

void F_SteamUGCCreateItem(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    const AppId_t app = AppId_t(VXGI32(args, 0));
    const int32_t type = VXGI32(args, 1);
    ISteamUGC* ugc = Steam_UGC();
    if (ugc == nullptr) {
        Builtin_SetNumber(result, -1.0);
        return;
    }
    // The same id is returned to the script and passed to the awaited call, so the id field of the
    // later event pairs it with this request. -1 means that no call was made.
    const int32_t id = Async_TakeRequestId();
    Steam_UGC_Await<CreateItemResult_t>(ugc->CreateItem(app, type), id, PostCreated);
    Builtin_SetNumber(result, double(id));
}

void F_SteamUGCStartItemUpdate(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    const AppId_t app = AppId_t(VXGI32(args, 0));
    const PublishedFileId_t item = PublishedFileId_t(VXGInt64(args, 1));
    ISteamUGC* ugc = Steam_UGC();
    // The update handle reaches the script as a 64-bit integer for the setters that follow; -1
    // without the interface.
    SteamResult_SetInt64(result, ugc != nullptr ? int64_t(ugc->StartItemUpdate(app, item)) : -1);
}

void F_SteamUGCSetItemTitle(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    const UGCUpdateHandle_t update = UGCUpdateHandle_t(VXGInt64(args, 0));
    const char* title = SteamResult_Text(VXGS(args, 1));
    // The lambda captures by reference, which holds because Setter runs it before this function
    // returns.
    Setter(result, [&](ISteamUGC* ugc) { return ugc->SetItemTitle(update, title); });
}

void F_SteamUGCSetItemDescription(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    const UGCUpdateHandle_t update = UGCUpdateHandle_t(VXGInt64(args, 0));
    const char* description = SteamResult_Text(VXGS(args, 1));
    Setter(result, [&](ISteamUGC* ugc) { return ugc->SetItemDescription(update, description); });
}

void F_SteamUGCSetItemVisibility(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    const UGCUpdateHandle_t update = UGCUpdateHandle_t(VXGInt64(args, 0));
    const int32_t visibility = VXGI32(args, 1);
    Setter(result, [&](ISteamUGC* ugc) { return ugc->SetItemVisibility(update, visibility); });
}

void F_SteamUGCSetItemTags(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    const UGCUpdateHandle_t update = UGCUpdateHandle_t(VXGInt64(args, 0));
    std::vector<const char*> texts = TagTexts(&args[1]);
    if (texts.empty()) {
        Builtin_SetNumber(result, 0.0);
        return;
    }
    // tags points into texts, which lives until Setter has returned.
    SteamParamStringArray_t tags{texts.data(), int32_t(texts.size())};
    Setter(result, [&](ISteamUGC* ugc) { return ugc->SetItemTags(update, &tags); });
}

void F_SteamUGCSetItemContent(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    const UGCUpdateHandle_t update = UGCUpdateHandle_t(VXGInt64(args, 0));
    const char* folder = SteamResult_Text(VXGS(args, 1));
    Builtin_SetNumber(result, 0.0);
    ISteamUGC* ugc = Steam_UGC();
    if (ugc == nullptr)
        return;
    char path[1024];
    // The save area's folder first, then the game's.
    if (!(ResolveSavePath(path, sizeof path, folder) && IsFolder(path)) &&
        !(ResolveReadPath(path, sizeof path, folder) && IsFolder(path))) {
        MainConsole->Output("ERROR:failed to find content directory %s\n", folder);
        return;
    }
    MainConsole->Output("Found content directory: %s\n", path);
    const bool set = ugc->SetItemContent(update, path);
    MainConsole->Output("SetItemContent result=%d\n", set ? 1 : 0);
    SteamResult_SetFlag(result, set);
}

void F_SteamUGCSetItemPreview(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    const UGCUpdateHandle_t update = UGCUpdateHandle_t(VXGInt64(args, 0));
    const char* file = SteamResult_Text(VXGS(args, 1));
    Builtin_SetNumber(result, 0.0);
    ISteamUGC* ugc = Steam_UGC();
    if (ugc == nullptr)
        return;
    char path[1024];
    // A file is looked up in the save area first, then among the game's files. Each resolve runs
    // only when the file exists there.
    const bool found = (File_ExistsSavePath(file) && ResolveSavePath(path, sizeof path, file)) ||
                       (File_ExistsReadPath(file) && ResolveReadPath(path, sizeof path, file));
    if (!found) {
        MainConsole->Output("ERROR:failed to find preview file %s\n", file);
        return;
    }
    MainConsole->Output("found preview file: %s\n", path);
    const bool set = ugc->SetItemPreview(update, path);
    MainConsole->Output("SetItemPreview result=%d\n", set ? 1 : 0);
    SteamResult_SetFlag(result, set);
}

void F_SteamUGCSubmitItemUpdate(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    const UGCUpdateHandle_t update = UGCUpdateHandle_t(VXGInt64(args, 0));
    const char* note = SteamResult_Text(VXGS(args, 1));
    ISteamUGC* ugc = Steam_UGC();
    if (ugc == nullptr) {
        Builtin_SetNumber(result, -1.0);
        return;
    }
    const int32_t id = Async_TakeRequestId();
    // The change note is passed as "" when the script gave no text.
    Steam_UGC_Await<SubmitItemUpdateResult_t>(ugc->SubmitItemUpdate(update, note), id, PostSubmitted);
    Builtin_SetNumber(result, double(id));
}

void F_SteamUGCGetItemUpdateProgress(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    // Indexed by the status code 0 to 5 of GetItemUpdateProgress; any other code is reported as
    // unknown.
    static constexpr const char* kStatus[] = {"Invalid", "PreparingConfig", "PreparingContent", "UploadingContent",
                                              "UploadingPreviewFile", "CommittingChanges"};
    const UGCUpdateHandle_t update = UGCUpdateHandle_t(VXGInt64(args, 0));
    const int32_t map = VXGI32(args, 1);
    // Answers 1 even without the interface or a map; only the map carries the progress.
    Builtin_SetNumber(result, 1.0);
    ISteamUGC* ugc = Steam_UGC();
    if (ugc == nullptr)
        return;
    uint64_t processed = 0, total = 0;
    const int32_t status = ugc->GetItemUpdateProgress(update, &processed, &total);
    // A negative map index means there is nothing to fill; the progress is still queried.
    if (map < 0)
        return;
    DsMap_Clear(map);
    DsMap_AddInt(map, "status_code", status);
    DsMap_AddString(map, "status_string", status >= 0 && status <= 5 ? kStatus[status] : "unknown");
    // Byte counts become doubles, which are exact up to 2^53.
    DsMap_AddReal(map, "bytes_processed", double(processed));
    DsMap_AddReal(map, "bytes_total", double(total));
}

void F_SteamUGCSubscribeItem(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    const PublishedFileId_t item = PublishedFileId_t(VXGInt64(args, 0));
    ISteamUGC* ugc = Steam_UGC();
    if (ugc == nullptr) {
        Builtin_SetNumber(result, -1.0);
        return;
    }
    const int32_t id = Async_TakeRequestId();
    Steam_UGC_Await<RemoteStorageSubscribePublishedFileResult_t>(ugc->SubscribeItem(item), id, PostSubscribed);
    Builtin_SetNumber(result, double(id));
}

void F_SteamUGCUnsubscribeItem(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    const PublishedFileId_t item = PublishedFileId_t(VXGInt64(args, 0));
    ISteamUGC* ugc = Steam_UGC();
    if (ugc == nullptr) {
        Builtin_SetNumber(result, -1.0);
        return;
    }
    const int32_t id = Async_TakeRequestId();
    Steam_UGC_Await<RemoteStorageUnsubscribePublishedFileResult_t>(ugc->UnsubscribeItem(item), id,
                                                                   PostUnsubscribed);
    Builtin_SetNumber(result, double(id));
}

void F_SteamUGCNumSubscribedItems(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    ISteamUGC* ugc = Steam_UGC();
    Builtin_SetNumber(result, ugc != nullptr ? double(ugc->GetNumSubscribedItems()) : 0.0);
}

void F_SteamUGCGetSubscribedItems(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    const int32_t list = VXGI32(args, 0);
    Builtin_SetNumber(result, 0.0);
    ISteamUGC* ugc = Steam_UGC();
    // Nothing is cleared when the interface is missing or the index is negative; the answer then
    // stays 0.
    if (ugc == nullptr || list < 0)
        return;
    const uint32_t count = ugc->GetNumSubscribedItems();
    DsList_Clear(list);
    if (count == 0)
        return;
    std::vector<PublishedFileId_t> items(count);
    const uint32_t got = std::min(ugc->GetSubscribedItems(items.data(), count), count);
    for (uint32_t i = 0; i < got; ++i)
        DsList_AddInt64(list, int64_t(items[i]));
    // Answers the number of ids actually added, which can be less than the count.
    Builtin_SetNumber(result, double(got));
}

void F_SteamUGCGetItemInstallInfo(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    const PublishedFileId_t item = PublishedFileId_t(VXGInt64(args, 0));
    const int32_t map = VXGI32(args, 1);
    Builtin_SetNumber(result, 0.0);
    ISteamUGC* ugc = Steam_UGC();
    if (ugc == nullptr)
        return;
    const uint32_t state = ugc->GetItemState(item);
    uint64_t size = 0;
    uint32_t stamp = 0;
    char folder[512] = {};
    const bool installed = ugc->GetItemInstallInfo(item, &size, folder, sizeof folder, &stamp);
    folder[sizeof folder - 1] = '\0';
    if (map >= 0) {
        DsMap_Clear(map);
        if (installed) {
            DsMap_AddReal(map, "size_on_disk", double(size));
            // A value of 1 tells the script that folder names the item's single file rather than a
            // folder.
            DsMap_AddInt(map, "legacy_item", (state & k_EItemStateLegacyItem) != 0 ? 1 : 0);
            DsMap_AddString(map, "folder", folder);
        }
    }
    // Querying install info also opens the item's folder to the file built-ins, even when no map
    // was given.
    if (installed)
        Whitelist(folder, state);
    SteamResult_SetFlag(result, installed);
}

void F_SteamUGCGetItemUpdateInfo(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    const PublishedFileId_t item = PublishedFileId_t(VXGInt64(args, 0));
    const int32_t map = VXGI32(args, 1);
    Builtin_SetNumber(result, 0.0);
    ISteamUGC* ugc = Steam_UGC();
    if (ugc == nullptr)
        return;
    uint64_t downloaded = 0, total = 0;
    // Download info decides the answer. The state bits are read either way, but they are reported
    // only when that info is available.
    const bool available = ugc->GetItemDownloadInfo(item, &downloaded, &total);
    const uint32_t state = ugc->GetItemState(item);
    if (map >= 0) {
        DsMap_Clear(map);
        if (available) {
            // Turns each state bit into 1 or 0; state 12, for example, sets needs_update and
            // is_installed.
            const auto bit = [state](uint32_t mask) { return (state & mask) != 0 ? 1 : 0; };
            DsMap_AddInt(map, "needs_update", bit(k_EItemStateNeedsUpdate));
            DsMap_AddInt(map, "is_downloading", bit(k_EItemStateDownloading));
            DsMap_AddReal(map, "bytes_downloaded", double(downloaded));
            DsMap_AddReal(map, "bytes_total", double(total));
            DsMap_AddInt(map, "is_legacy", bit(k_EItemStateLegacyItem));
            DsMap_AddInt(map, "is_download_pending", bit(k_EItemStateDownloadPending));
            DsMap_AddInt(map, "is_installed", bit(k_EItemStateInstalled));
        }
    }
    SteamResult_SetFlag(result, available);
}

void F_SteamUGCDownload(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    const UGCHandle_t content = UGCHandle_t(VXGInt64(args, 0));
    const char* name = SteamResult_Text(VXGS(args, 1));
    Builtin_SetNumber(result, -1.0);
    SteamInterfaces* steam = Steam_Interfaces();
    // Downloads go through the remote-storage interface rather than the workshop interface, so
    // only that interface is required here.
    if (steam == nullptr || steam->remoteStorage == nullptr)
        return;
    const std::string path = DownloadPath(name);
    // A refused name never reaches the library, and the answer stays -1.
    if (path.empty()) {
        MainConsole->Output("steam_ugc_download: refusing destination '%s': it must name a file inside the save area\n",
                            name);
        return;
    }
    const int32_t id = Async_TakeRequestId();
    // The event names the destination as the script gave it.
    const std::string destination = std::string(name).substr(0, 1023);
    const SteamAPICall_t call = steam->remoteStorage->UGCDownloadToLocation(content, path.c_str(), 0);
    Steam_UGC_Await<RemoteStorageDownloadUGCResult_t>(call, id, PostDownloaded, destination);
    Builtin_SetNumber(result, double(id));
}
