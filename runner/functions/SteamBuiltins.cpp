/*
 * Registers 82 Steam built-ins from one table, where each row gives the name, argument count,
 * fallback answer and the service's own function. Each row gets its own template instantiation, so
 * its index is fixed at compile time. When Steam is initialised and the row has a function, the
 * call forwards to it; otherwise the row's fallback value is returned. InitSteamFunctions starts
 * the service before registering everything, and the table is also published as SteamBuiltins.
 */
#include "runner/functions/SteamBuiltins.h"

#include <utility>

#include "runner/core/Arguments.h"
#include "runner/core/BuiltinTable.h"
#include "runner/core/Value.h"
#include "runner/core/BuiltinResult.h"
#include "runner/net/Steam.h"
#include "runner/net/SteamFriends.h"
#include "runner/net/SteamLeaderboards.h"
#include "runner/net/SteamRemoteStorage.h"
#include "runner/net/SteamScreenshots.h"
#include "runner/net/SteamUGC.h"
#include "runner/net/SteamUGCQuery.h"
#include "runner/net/SteamUserStats.h"

namespace {

using enum SteamNotInitialised;

// steam_initialised is the one row with no function; it is answered by its own branch in
// SteamBuiltin. steam_get_stat_avg_rate shares F_SteamGetStatFloat.
constexpr SteamBuiltinRow kRows[] = {
    {"steam_activate_overlay", 1, MinusOne, F_SteamActivateOverlay},
    {"steam_is_overlay_enabled", 0, MinusOne, F_SteamIsOverlayEnabled},
    {"steam_is_overlay_activated", 0, MinusOne, F_SteamIsOverlayActivated},
    {"steam_get_persona_name", 0, EmptyText, F_SteamGetPersonaName},
    {"steam_initialised", 0, Zero},
    {"steam_is_cloud_enabled_for_app", 0, MinusOne, F_SteamIsCloudEnabledForApp},
    {"steam_is_cloud_enabled_for_account", 0, MinusOne, F_SteamIsCloudEnabledForAccount},
    {"steam_file_persisted", 1, MinusOne, F_SteamFilePersisted},
    {"steam_get_quota_total", 0, MinusOne, F_SteamGetQuotaTotal},
    {"steam_get_quota_free", 0, MinusOne, F_SteamGetQuotaFree},
    {"steam_file_write", 3, MinusOne, F_SteamFileWrite},
    {"steam_file_write_file", 2, MinusOne, F_SteamFileWriteFile},
    {"steam_file_read", 1, EmptyText, F_SteamFileRead},
    {"steam_file_delete", 1, MinusOne, F_SteamFileDelete},
    {"steam_file_exists", 1, MinusOne, F_SteamFileExists},
    {"steam_file_size", 1, MinusOne, F_SteamFileSize},
    {"steam_file_share", 1, MinusOne, F_SteamFileShare},
    {"steam_publish_workshop_file", 4, MinusOne, F_SteamPublishWorkshopFile},
    {"steam_is_screenshot_requested", 0, MinusOne, F_SteamIsScreenshotRequested},
    {"steam_send_screenshot", 3, MinusOne, F_SteamSendScreenshot},
    {"steam_is_user_logged_on", 0, MinusOne, F_SteamIsUserLoggedOn},
    {"steam_get_user_steam_id", 0, Int64MinusOne, F_SteamGetUserSteamId},
    {"steam_current_game_language", 1, EmptyText, F_SteamCurrentGameLanguage},
    {"steam_available_languages", 1, EmptyText, F_SteamAvailableLanguages},
    {"steam_activate_overlay_browser", 1, Zero, F_SteamActivateOverlayBrowser},
    {"steam_activate_overlay_user", 2, Zero, F_SteamActivateOverlayUser},
    {"steam_activate_overlay_store", 1, Zero, F_SteamActivateOverlayStore},
    {"steam_get_user_persona_name", 1, Zero, F_SteamGetUserPersonaName},
    {"steam_set_achievement", 1, MinusOne, F_SteamSetAchievement},
    {"steam_get_achievement", 1, MinusOne, F_SteamGetAchievement},
    {"steam_clear_achievement", 1, MinusOne, F_SteamClearAchievement},
    {"steam_set_stat_int", 2, MinusOne, F_SteamSetStatInt},
    {"steam_set_stat_float", 2, MinusOne, F_SteamSetStatFloat},
    {"steam_set_stat_avg_rate", 3, MinusOne, F_SteamSetStatAvgRate},
    {"steam_get_stat_int", 1, MinusOne, F_SteamGetStatInt},
    {"steam_get_stat_float", 1, MinusOne, F_SteamGetStatFloat},
    {"steam_get_stat_avg_rate", 1, MinusOne, F_SteamGetStatFloat},
    {"steam_reset_all_stats", 0, Undefined, F_SteamResetAllStats},
    {"steam_reset_all_stats_achievements", 0, Undefined, F_SteamResetAllStatsAchievements},
    {"steam_stats_ready", 0, MinusOne, F_SteamStatsReady},
    {"steam_create_leaderboard", 3, MinusOne, F_SteamCreateLeaderboard},
    {"steam_upload_score", 2, MinusOne, F_SteamUploadScore},
    {"steam_download_scores_around_user", 3, MinusOne, F_SteamDownloadScoresAroundUser},
    {"steam_download_scores", 3, MinusOne, F_SteamDownloadScores},
    {"steam_download_friends_scores", 1, MinusOne, F_SteamDownloadFriendsScores},
    {"steam_upload_score_buffer", 3, MinusOne, F_SteamUploadScoreBuffer},
    {"steam_upload_score_ext", 3, MinusOne, F_SteamUploadScoreExt},
    {"steam_upload_score_buffer_ext", 4, MinusOne, F_SteamUploadScoreBufferExt},
    {"steam_get_app_id", 0, MinusOne, F_SteamGetAppId},
    {"steam_get_user_account_id", 0, MinusOne, F_SteamGetUserAccountId},
    {"steam_ugc_download", 2, MinusOne, F_SteamUGCDownload},
    {"steam_ugc_create_item", 2, MinusOne, F_SteamUGCCreateItem},
    {"steam_ugc_start_item_update", 2, Undefined, F_SteamUGCStartItemUpdate},
    {"steam_ugc_set_item_title", 2, MinusOne, F_SteamUGCSetItemTitle},
    {"steam_ugc_set_item_description", 2, MinusOne, F_SteamUGCSetItemDescription},
    {"steam_ugc_set_item_visibility", 2, MinusOne, F_SteamUGCSetItemVisibility},
    {"steam_ugc_set_item_tags", 2, MinusOne, F_SteamUGCSetItemTags},
    {"steam_ugc_set_item_content", 2, MinusOne, F_SteamUGCSetItemContent},
    {"steam_ugc_set_item_preview", 2, MinusOne, F_SteamUGCSetItemPreview},
    {"steam_ugc_submit_item_update", 2, MinusOne, F_SteamUGCSubmitItemUpdate},
    {"steam_ugc_get_item_update_progress", 2, MinusOne, F_SteamUGCGetItemUpdateProgress},
    {"steam_ugc_subscribe_item", 1, MinusOne, F_SteamUGCSubscribeItem},
    {"steam_ugc_unsubscribe_item", 1, MinusOne, F_SteamUGCUnsubscribeItem},
    {"steam_ugc_num_subscribed_items", 0, MinusOne, F_SteamUGCNumSubscribedItems},
    {"steam_ugc_get_subscribed_items", 1, MinusOne, F_SteamUGCGetSubscribedItems},
    {"steam_ugc_get_item_install_info", 2, MinusOne, F_SteamUGCGetItemInstallInfo},
    {"steam_ugc_get_item_update_info", 2, MinusOne, F_SteamUGCGetItemUpdateInfo},
    {"steam_ugc_request_item_details", 2, MinusOne, F_SteamUGCRequestItemDetails},
    {"steam_ugc_create_query_user", 4, Int64MinusOne, F_SteamUGCCreateQueryUser},
    {"steam_ugc_create_query_user_ex", 7, Int64MinusOne, F_SteamUGCCreateQueryUserEx},
    {"steam_ugc_create_query_all", 3, Int64MinusOne, F_SteamUGCCreateQueryAll},
    {"steam_ugc_create_query_all_ex", 5, Int64MinusOne, F_SteamUGCCreateQueryAllEx},
    {"steam_ugc_query_set_cloud_filename_filter", 2, MinusOne, F_SteamUGCQuerySetCloudFilenameFilter},
    {"steam_ugc_query_set_match_any_tag", 2, MinusOne, F_SteamUGCQuerySetMatchAnyTag},
    {"steam_ugc_query_set_search_text", 2, MinusOne, F_SteamUGCQuerySetSearchText},
    {"steam_ugc_query_set_ranked_by_trend_days", 2, MinusOne, F_SteamUGCQuerySetRankedByTrendDays},
    {"steam_ugc_query_add_required_tag", 2, MinusOne, F_SteamUGCQueryAddRequiredTag},
    {"steam_ugc_query_add_excluded_tag", 2, MinusOne, F_SteamUGCQueryAddExcludedTag},
    {"steam_ugc_query_set_return_long_description", 2, MinusOne, F_SteamUGCQuerySetReturnLongDescription},
    {"steam_ugc_query_set_return_total_only", 2, MinusOne, F_SteamUGCQuerySetReturnTotalOnly},
    {"steam_ugc_query_set_allow_cached_response", 2, MinusOne, F_SteamUGCQuerySetAllowCachedResponse},
    {"steam_ugc_send_query", 1, MinusOne, F_SteamUGCSendQuery},
};
constexpr int32_t kRowCount = int32_t(sizeof(kRows) / sizeof(kRows[0]));
// Pins the row count, so adding or removing a row must also change this number.
static_assert(kRowCount == 82);

// A compile-time name lookup that returns the first row whose name matches exactly, or -1. The
// loop stops at the first differing character or the end of the row name. The match then holds
// only if both strings end there. For example, row "steam_file_write" against
// "steam_file_write_file" stops with '\0' against '_' and does not match.
constexpr int32_t RowIndex(const char* name)
{
    for (int32_t i = 0; i < kRowCount; ++i) {
        const char* a = kRows[i].name;
        const char* b = name;
        while (*a != '\0' && *a == *b) {
            ++a;
            ++b;
        }
        if (*a == *b)
            return i;
    }
    return -1;
}

void Answer(RValue& result, SteamNotInitialised answer)
{
    // The Int64 case releases whatever the result held before writing a 64-bit -1. Undefined
    // leaves the result exactly as the caller passed it.
    switch (answer) {
    case MinusOne:
        Builtin_SetNumber(result, -1.0);
        break;
    case Zero:
        Builtin_SetNumber(result, 0.0);
        break;
    case Int64MinusOne:
        Value_Release(&result);
        result.v64 = -1;
        result.kind = VALUE_INT64;
        break;
    case EmptyText:
        Value_SetString(&result, "");
        break;
    case Undefined:
        break;
    }
}

// Each built-in answers from its row until the service it calls is
// running; from then on its service's own built-in runs.
template <int32_t Index>
void SteamBuiltin(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args)
{
    // The row's own function is used only when it exists and Steam reports initialised; otherwise
    // control falls through to the fallbacks.
    if (kRows[Index].live != nullptr && Steam_IsInitialised()) {
        kRows[Index].live(result, self, other, argc, args);
        return;
    }
    // if constexpr keeps this read in that one instantiation only; the value read is discarded.
    if constexpr (Index == RowIndex("steam_activate_overlay"))
        VXGI32(args, 0);  // read even without the service: a bad argument is still reported
    // The row answers Zero, but this branch always returns first with the real state, 1 or 0, so
    // Answer is never reached for it.
    if constexpr (Index == RowIndex("steam_initialised")) {
        Builtin_SetNumber(result, Steam_IsInitialised() ? 1.0 : 0.0);
        return;
    }
    Answer(result, kRows[Index].answer);
}

// The comma fold registers every row in index order, each with the instantiation that carries its
// own row index.
template <int32_t... Index>
void RegisterAll(std::integer_sequence<int32_t, Index...>)
{
    (Function_Register(kRows[Index].name, SteamBuiltin<Index>, kRows[Index].argc), ...);
}

}  // namespace

const SteamBuiltinTable SteamBuiltins = {kRows, kRowCount};

void InitSteamFunctions()
{
    // Steam_Init runs before any built-in is registered.
    Steam_Init();
    RegisterAll(std::make_integer_sequence<int32_t, kRowCount>{});
}
