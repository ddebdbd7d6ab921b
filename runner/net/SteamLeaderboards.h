#pragma once
// Leaderboards of the platform service, addressed by name. The library
// finds a board's handle asynchronously, so score posts and score requests
// made before it is known wait in a queue (newest first) and go out when
// the board is found; when the library says the board does not exist they
// are dropped, and a dropped score request still gets its (failed) event.
// Results reach the game as asynchronous events of kind 69:
// "leaderboard_upload" per finished post and "leaderboard_download" per
// request, whose "entries" is a JSON text built at delivery.
// Main thread only.

#include <cstdint>
#include <string>

#include "runner/net/SteamUserStatsApi.h"

class CInstance;
struct RValue;

// With the stats service: the table of boards and the queue.
void Steam_Leaderboards_Init();
// Frees the table, every queued request and every handler still waiting.
void Steam_Leaderboards_Shutdown();

// The "entries" text of downloaded entries: one line per entry with the
// user's name (JSON-escaped), score, rank and, when the entry has details,
// their bytes (each word least significant byte first) in Base64.
struct LeaderboardEntryText {
    std::string name;
    int32_t score;
    int32_t rank;
    const int32_t* details;
    int32_t detailsCount;
};
std::string Leaderboard_EntriesJson(const LeaderboardEntryText* entries, int32_t count);

// The built-ins, run only while the service is initialised.
void F_SteamCreateLeaderboard(RValue& result, CInstance*, CInstance*, int, RValue* args);
void F_SteamUploadScore(RValue& result, CInstance*, CInstance*, int, RValue* args);
void F_SteamUploadScoreExt(RValue& result, CInstance*, CInstance*, int, RValue* args);
void F_SteamUploadScoreBuffer(RValue& result, CInstance*, CInstance*, int, RValue* args);
void F_SteamUploadScoreBufferExt(RValue& result, CInstance*, CInstance*, int, RValue* args);
void F_SteamDownloadScores(RValue& result, CInstance*, CInstance*, int, RValue* args);
void F_SteamDownloadScoresAroundUser(RValue& result, CInstance*, CInstance*, int, RValue* args);
void F_SteamDownloadFriendsScores(RValue& result, CInstance*, CInstance*, int, RValue* args);
