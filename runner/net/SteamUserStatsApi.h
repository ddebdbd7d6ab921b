#pragma once
// The stats, achievements and leaderboards interface of the platform
// service library and the answers it sends, as this program calls them
// (see the seam note in SteamApi.h; the test double implements this same
// header).

#include "runner/net/SteamApi.h"

using SteamLeaderboard_t = uint64_t;
using SteamLeaderboardEntries_t = uint64_t;

// The user's stats arrived (or could not be had).
struct UserStatsReceived_t {
    static constexpr int k_iCallback = 1101;
    uint64_t gameId;
    int32_t result;
    CSteamID user;
};

struct UserStatsStored_t {
    static constexpr int k_iCallback = 1102;
    uint64_t gameId;
    int32_t result;
};

struct UserAchievementStored_t {
    static constexpr int k_iCallback = 1103;
    uint64_t gameId;
    bool groupAchievement;
    char achievementName[128];
    uint32_t currentProgress;
    uint32_t maxProgress;
};

// Answer of FindLeaderboard and FindOrCreateLeaderboard.
struct LeaderboardFindResult_t {
    static constexpr int k_iCallback = 1104;
    SteamLeaderboard_t leaderboard;  // 0: no such leaderboard
    uint8_t found;
};

// Answer of DownloadLeaderboardEntries.
struct LeaderboardScoresDownloaded_t {
    static constexpr int k_iCallback = 1105;
    SteamLeaderboard_t leaderboard;
    SteamLeaderboardEntries_t entries;
    int32_t entryCount;
};

// Answer of UploadLeaderboardScore.
struct LeaderboardScoreUploaded_t {
    static constexpr int k_iCallback = 1106;
    uint8_t success;
    SteamLeaderboard_t leaderboard;
    int32_t score;
    uint8_t scoreChanged;
    int32_t globalRankNew;
    int32_t globalRankPrevious;
};

struct LeaderboardEntry_t {
    CSteamID user;
    int32_t globalRank;
    int32_t score;
    int32_t details;  // how many details words the entry has
    UGCHandle_t ugc;
};

class ISteamUserStats {
public:
    virtual bool RequestCurrentStats() = 0;
    virtual bool GetStat(const char* name, int32_t* value) = 0;
    virtual bool GetStat(const char* name, float* value) = 0;
    virtual bool SetStat(const char* name, int32_t value) = 0;
    virtual bool SetStat(const char* name, float value) = 0;
    virtual bool UpdateAvgRateStat(const char* name, float countThisSession, double sessionLength) = 0;
    virtual bool GetAchievement(const char* name, bool* achieved) = 0;
    virtual bool SetAchievement(const char* name) = 0;
    virtual bool ClearAchievement(const char* name) = 0;
    virtual bool StoreStats() = 0;
    virtual bool ResetAllStats(bool achievementsToo) = 0;
    virtual SteamAPICall_t FindOrCreateLeaderboard(const char* name, int32_t sortMethod, int32_t displayType) = 0;
    virtual SteamAPICall_t FindLeaderboard(const char* name) = 0;
    virtual const char* GetLeaderboardName(SteamLeaderboard_t leaderboard) = 0;
    // Request 0 global ranks, 1 around the user, 2 friends.
    virtual SteamAPICall_t DownloadLeaderboardEntries(SteamLeaderboard_t leaderboard, int32_t request, int32_t start,
                                                      int32_t end) = 0;
    virtual bool GetDownloadedLeaderboardEntry(SteamLeaderboardEntries_t entries, int32_t index,
                                               LeaderboardEntry_t* entry, int32_t* details, int32_t detailsMax) = 0;
    // Method 1 keeps the best score, 2 replaces it.
    virtual SteamAPICall_t UploadLeaderboardScore(SteamLeaderboard_t leaderboard, int32_t method, int32_t score,
                                                  const int32_t* details, int32_t detailsCount) = 0;

protected:
    ~ISteamUserStats() = default;
};
