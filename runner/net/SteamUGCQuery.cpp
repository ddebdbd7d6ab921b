/*
 * Lets scripts build, filter and send workshop queries, and ask for one item's details. The create
 * built-ins return the library's query handle as a 64-bit number, or -1 when the workshop
 * interface is missing. The filter built-ins take that handle and return 1 or 0. SendQuery and
 * RequestItemDetails take a request id, return it at once and hand the library's call to
 * Steam_UGC_Await. When the answer arrives, PostQueryAnswer or PostDetails builds a map, fills in
 * items through UgcDetails_ToMap and posts it as an asynchronous Steam event.
 */
#include "runner/net/SteamUGCQuery.h"

#include <cstring>
#include <string>

#include "runner/core/Arguments.h"
#include "runner/core/Value.h"
#include "runner/core/BuiltinResult.h"
#include "runner/support/AsyncRequest.h"
#include "runner/net/Steam.h"
#include "runner/net/SteamResult.h"
#include "runner/net/SteamUGC.h"
#include "runner/net/SteamUGCCall.h"
#include "runner/support/DSList.h"
#include "runner/support/DSMap.h"

namespace {

// An invalid query handle, as the library gives it too.
constexpr int64_t kNoQuery = -1;

// A text field of the library's structure, which need not end inside it.
template <size_t N>
std::string Field(const char (&text)[N])
{
    // strnlen stops at N, so a field filled to its end with no zero byte is still read only inside
    // its array: a char[129] with no terminator gives all 129 characters.
    return std::string(text, strnlen(text, N));
}

// Gives 0 when the service or its utils interface is missing; the plain create built-ins use it as
// the consumer app.
AppId_t ThisApp()
{
    SteamInterfaces* steam = Steam_Interfaces();
    return steam != nullptr && steam->utils != nullptr ? steam->utils->GetAppID() : 0;
}

// Gives 0 when the service or its user interface is missing; F_SteamUGCCreateQueryUser queries
// this account's lists.
AccountID_t ThisAccount()
{
    SteamInterfaces* steam = Steam_Interfaces();
    return steam != nullptr && steam->user != nullptr ? AccountID_t(steam->user->GetSteamID()) : 0;
}

void SetQuery(RValue& result, bool haveUgc, UGCQueryHandle_t query)
{
    // Without the interface the script gets kNoQuery; with it, it gets whatever handle the library
    // returned, which may itself be the invalid one, so both cases look alike to the script.
    SteamResult_SetInt64(result, haveUgc ? int64_t(query) : kNoQuery);
}

// A filter of a query: 1 or 0; 0 without the interface.
template <class Set>
void Filter(RValue& result, Set set)
{
    ISteamUGC* ugc = Steam_UGC();
    // The && keeps `set` from running on a null interface. The lambdas passed in capture their
    // arguments by reference, which stay alive for this synchronous call.
    SteamResult_SetFlag(result, ugc != nullptr && set(ugc));
}

void PostQueryAnswer(int32_t id, const std::string&, const SteamUGCQueryCompleted_t& answer, bool ioFailure)
{
    // On an I/O failure the result is posted as 0 rather than the answer's code, so no results
    // list is added. The leading 5 counts the entries that follow: id, event_type, result,
    // num_results and total_matching; the other keys are added one by one.
    const int32_t resultCode = ioFailure ? 0 : answer.result;
    const int32_t map = DsMap_CreateWithEntries(5, "id", double(id), kSteamNumberEntry, "event_type", 0.0, "ugc_query",
                                                "result", double(resultCode), kSteamNumberEntry, "num_results",
                                                double(answer.numResultsReturned), kSteamNumberEntry, "total_matching",
                                                double(answer.totalMatchingResults), kSteamNumberEntry);
    DsMap_AddInt64(map, "ugc_query_handle", int64_t(answer.handle));
    DsMap_AddInt(map, "cached_data", answer.cachedData ? 1 : 0);
    ISteamUGC* ugc = Steam_UGC();
    // Results are read only for an OK answer with at least one item; an answer with zero items or
    // a non-OK code has no results_list key at all.
    if (resultCode == k_EResultOK && answer.numResultsReturned > 0 && ugc != nullptr) {
        const int32_t list = DsList_Create();
        SteamUGCDetails_t details;
        for (uint32_t i = 0; i < answer.numResultsReturned; ++i) {
            // The structure is cleared before each read, so fields the library leaves unset hold
            // zero rather than the previous item's values. An index it cannot read is skipped, so
            // the list may hold fewer maps than num_results.
            std::memset(&details, 0, sizeof details);
            if (!ugc->GetQueryUGCResult(answer.handle, i, &details))
                continue;
            const int32_t item = DsMap_Create();
            UgcDetails_ToMap(details, item);
            DsList_AddMap(list, item);
        }
        DsMap_AddList(map, "results_list", list);
    }
    // The query handle is released here whatever the result, so the ugc_query_handle in the event
    // has already been released when the script sees it; without the interface it is not released.
    if (ugc != nullptr)
        ugc->ReleaseQueryUGCRequest(answer.handle);
    Async_PostEvent(map, ASYNC_EVENT_STEAM);
}

void PostDetails(int32_t id, const std::string&, const SteamUGCRequestUGCDetailsResult_t& answer, bool ioFailure)
{
    // The map has the same shape as the query event, with four counted entries. The item's keys go
    // into the event map itself rather than a list, and only for an OK result, so the map's result
    // key and the item's result agree.
    const int32_t resultCode = ioFailure ? 0 : answer.details.result;
    const int32_t map = DsMap_CreateWithEntries(4, "id", double(id), kSteamNumberEntry, "event_type", 0.0,
                                                "ugc_item_details", "result", double(resultCode), kSteamNumberEntry,
                                                "cached_data", answer.cachedData ? 1.0 : 0.0, kSteamNumberEntry);
    if (resultCode == k_EResultOK)
        UgcDetails_ToMap(answer.details, map);
    Async_PostEvent(map, ASYNC_EVENT_STEAM);
}

}  // namespace

void UgcDetails_ToMap(const SteamUGCDetails_t& details, int32_t map)
{
    // Adds one key per field. Numbers the script reads as reals go in as doubles, and 64-bit ids
    // and handles go through DsMap_AddInt64. Text fields pass through Field, so an unterminated
    // array is cut at its size.
    DsMap_AddInt64(map, "published_file_id", int64_t(details.publishedFileId));
    DsMap_AddInt(map, "result", details.result);
    DsMap_AddInt(map, "file_type", details.fileType);
    DsMap_AddReal(map, "creator_app_id", double(details.creatorAppID));
    DsMap_AddReal(map, "consumer_app_id", double(details.consumerAppID));
    DsMap_AddString(map, "title", Field(details.title).c_str());
    DsMap_AddString(map, "description", Field(details.description).c_str());
    DsMap_AddInt64(map, "steam_id_owner", int64_t(details.steamIDOwner));
    DsMap_AddReal(map, "time_created", double(details.timeCreated));
    DsMap_AddReal(map, "time_updated", double(details.timeUpdated));
    DsMap_AddReal(map, "time_added_to_user_list", double(details.timeAddedToUserList));
    DsMap_AddInt(map, "visibility", details.visibility);
    DsMap_AddInt(map, "banned", details.banned ? 1 : 0);
    DsMap_AddInt(map, "accepted_for_use", details.acceptedForUse ? 1 : 0);
    DsMap_AddInt(map, "tags_truncated", details.tagsTruncated ? 1 : 0);
    DsMap_AddString(map, "tags", Field(details.tags).c_str());
    DsMap_AddInt64(map, "handle_file", int64_t(details.file));
    DsMap_AddInt64(map, "handle_preview_file", int64_t(details.previewFile));
    DsMap_AddString(map, "filename", Field(details.fileName).c_str());
    DsMap_AddInt(map, "file_size", details.fileSize);
    DsMap_AddInt(map, "preview_file_size", details.previewFileSize);
    DsMap_AddString(map, "url", Field(details.url).c_str());
    DsMap_AddReal(map, "votes_up", double(details.votesUp));
    DsMap_AddReal(map, "votes_down", double(details.votesDown));
    DsMap_AddReal(map, "score", double(details.score));
    DsMap_AddReal(map, "num_children", double(details.numChildren));
    // Keeps only the low 32 bits of the owner id, read as signed: a low word of 0x80000001 becomes
    // -2147483647.
    DsMap_AddInt(map, "account_id_owner", int32_t(uint32_t(details.steamIDOwner)));
}

void F_SteamUGCCreateQueryUser(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    // Queries the current account's list with creator app 0 and this app as consumer. A negative
    // page argument wraps in the unsigned cast: -1 gives 4294967295.
    const int32_t list = VXGI32(args, 0);
    const int32_t matching = VXGI32(args, 1);
    const int32_t sort = VXGI32(args, 2);
    const uint32_t page = uint32_t(VXGI32(args, 3));
    ISteamUGC* ugc = Steam_UGC();
    SetQuery(result, ugc != nullptr,
             ugc != nullptr ? ugc->CreateQueryUserUGCRequest(ThisAccount(), list, matching, sort, 0, ThisApp(), page)
                            : 0);
}

void F_SteamUGCCreateQueryUserEx(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    // The script's argument order (list, matching, sort, page, account, creator, consumer) differs
    // from the library's, which takes the account first and the page last.
    const int32_t list = VXGI32(args, 0);
    const int32_t matching = VXGI32(args, 1);
    const int32_t sort = VXGI32(args, 2);
    const uint32_t page = uint32_t(VXGI32(args, 3));
    const AccountID_t account = AccountID_t(VXGI32(args, 4));
    const AppId_t creator = AppId_t(VXGI32(args, 5));
    const AppId_t consumer = AppId_t(VXGI32(args, 6));
    ISteamUGC* ugc = Steam_UGC();
    SetQuery(result, ugc != nullptr,
             ugc != nullptr ? ugc->CreateQueryUserUGCRequest(account, list, matching, sort, creator, consumer, page)
                            : 0);
}

void F_SteamUGCCreateQueryAll(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    // Queries all items with creator 0 and this app as consumer; the handle comes back through
    // SetQuery, as with the user queries.
    const int32_t query = VXGI32(args, 0);
    const int32_t matching = VXGI32(args, 1);
    const uint32_t page = uint32_t(VXGI32(args, 2));
    ISteamUGC* ugc = Steam_UGC();
    SetQuery(result, ugc != nullptr,
             ugc != nullptr ? ugc->CreateQueryAllUGCRequest(query, matching, 0, ThisApp(), page) : 0);
}

void F_SteamUGCCreateQueryAllEx(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    // Works like F_SteamUGCCreateQueryAll, except that the creator and consumer apps come from
    // arguments 3 and 4.
    const int32_t query = VXGI32(args, 0);
    const int32_t matching = VXGI32(args, 1);
    const uint32_t page = uint32_t(VXGI32(args, 2));
    const AppId_t creator = AppId_t(VXGI32(args, 3));
    const AppId_t consumer = AppId_t(VXGI32(args, 4));
    ISteamUGC* ugc = Steam_UGC();
    SetQuery(result, ugc != nullptr,
             ugc != nullptr ? ugc->CreateQueryAllUGCRequest(query, matching, creator, consumer, page) : 0);
}

void F_SteamUGCQueryAddRequiredTag(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    // Like every filter, this takes the 64-bit handle from a create built-in and returns the
    // library's success as 1 or 0, or 0 without the interface.
    const UGCQueryHandle_t query = UGCQueryHandle_t(VXGInt64(args, 0));
    const char* tag = SteamResult_Text(VXGS(args, 1));
    Filter(result, [&](ISteamUGC* ugc) { return ugc->AddRequiredTag(query, tag); });
}

void F_SteamUGCQueryAddExcludedTag(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    const UGCQueryHandle_t query = UGCQueryHandle_t(VXGInt64(args, 0));
    const char* tag = SteamResult_Text(VXGS(args, 1));
    Filter(result, [&](ISteamUGC* ugc) { return ugc->AddExcludedTag(query, tag); });
}

void F_SteamUGCQuerySetCloudFilenameFilter(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    const UGCQueryHandle_t query = UGCQueryHandle_t(VXGInt64(args, 0));
    const char* name = SteamResult_Text(VXGS(args, 1));
    Filter(result, [&](ISteamUGC* ugc) { return ugc->SetCloudFileNameFilter(query, name); });
}

void F_SteamUGCQuerySetMatchAnyTag(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    const UGCQueryHandle_t query = UGCQueryHandle_t(VXGInt64(args, 0));
    // Any nonzero argument turns the option on.
    const bool on = VXGI32(args, 1) != 0;
    Filter(result, [&](ISteamUGC* ugc) { return ugc->SetMatchAnyTag(query, on); });
}

void F_SteamUGCQuerySetSearchText(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    const UGCQueryHandle_t query = UGCQueryHandle_t(VXGInt64(args, 0));
    const char* text = SteamResult_Text(VXGS(args, 1));
    Filter(result, [&](ISteamUGC* ugc) { return ugc->SetSearchText(query, text); });
}

void F_SteamUGCQuerySetRankedByTrendDays(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    const UGCQueryHandle_t query = UGCQueryHandle_t(VXGInt64(args, 0));
    // A negative day count wraps to a large unsigned value, as the page numbers do.
    const uint32_t days = uint32_t(VXGI32(args, 1));
    Filter(result, [&](ISteamUGC* ugc) { return ugc->SetRankedByTrendDays(query, days); });
}

void F_SteamUGCQuerySetReturnLongDescription(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    const UGCQueryHandle_t query = UGCQueryHandle_t(VXGInt64(args, 0));
    const bool on = VXGI32(args, 1) != 0;
    Filter(result, [&](ISteamUGC* ugc) { return ugc->SetReturnLongDescription(query, on); });
}

void F_SteamUGCQuerySetReturnTotalOnly(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    const UGCQueryHandle_t query = UGCQueryHandle_t(VXGInt64(args, 0));
    const bool on = VXGI32(args, 1) != 0;
    Filter(result, [&](ISteamUGC* ugc) { return ugc->SetReturnTotalOnly(query, on); });
}

void F_SteamUGCQuerySetAllowCachedResponse(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    const UGCQueryHandle_t query = UGCQueryHandle_t(VXGInt64(args, 0));
    const uint32_t maxAge = uint32_t(VXGI32(args, 1));
    Filter(result, [&](ISteamUGC* ugc) { return ugc->SetAllowCachedResponse(query, maxAge); });
}

void F_SteamUGCSendQuery(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    // Without the interface this returns -1 and takes no id. Otherwise the id is taken before the
    // call and returned even if the library refuses the call with handle 0. In that case
    // Steam_UGC_Await keeps nothing, and no event ever carries that id.
    const UGCQueryHandle_t query = UGCQueryHandle_t(VXGInt64(args, 0));
    ISteamUGC* ugc = Steam_UGC();
    if (ugc == nullptr) {
        Builtin_SetNumber(result, -1.0);
        return;
    }
    const int32_t id = Async_TakeRequestId();
    // The query handle is released only when its answer arrives, inside PostQueryAnswer.
    Steam_UGC_Await<SteamUGCQueryCompleted_t>(ugc->SendQueryUGCRequest(query), id, PostQueryAnswer);
    Builtin_SetNumber(result, double(id));
}

void F_SteamUGCRequestItemDetails(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    // Follows the pattern of F_SteamUGCSendQuery: -1 without the interface, otherwise the request
    // id, whose ugc_item_details event comes from PostDetails. maxAge is passed to the library
    // after the unsigned cast.
    const PublishedFileId_t item = PublishedFileId_t(VXGInt64(args, 0));
    const uint32_t maxAge = uint32_t(VXGI32(args, 1));
    ISteamUGC* ugc = Steam_UGC();
    if (ugc == nullptr) {
        Builtin_SetNumber(result, -1.0);
        return;
    }
    const int32_t id = Async_TakeRequestId();
    Steam_UGC_Await<SteamUGCRequestUGCDetailsResult_t>(ugc->RequestUGCDetails(item, maxAge), id, PostDetails);
    Builtin_SetNumber(result, double(id));
}
