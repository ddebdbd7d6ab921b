#pragma once
// The platform service's life in the game: start-up during the built-in
// registration, one service call per step, shut-down at exit. Without the
// library, or when it fails to start, the game runs on and every steam_*
// built-in gives its not-initialised answer. Main thread only.

#include <cstdint>
#include <string>

#include "runner/net/SteamApi.h"

// The service objects the library handed out at start-up, in the order they
// are asked for; all null until then.
struct SteamInterfaces {
    ISteamUser* user = nullptr;
    ISteamFriends* friends = nullptr;
    ISteamUtils* utils = nullptr;
    ISteamMatchmaking* matchmaking = nullptr;
    ISteamUserStats* userStats = nullptr;
    ISteamApps* apps = nullptr;
    ISteamMatchmakingServers* matchmakingServers = nullptr;
    ISteamNetworking* networking = nullptr;
    ISteamRemoteStorage* remoteStorage = nullptr;
    ISteamScreenshots* screenshots = nullptr;
    ISteamHTTP* http = nullptr;
    ISteamUnifiedMessages* unifiedMessages = nullptr;
    ISteamController* controller = nullptr;
    ISteamUGC* ugc = nullptr;
    ISteamAppList* appList = nullptr;
    ISteamMusic* music = nullptr;
    ISteamMusicRemote* musicRemote = nullptr;
    ISteamHTMLSurface* htmlSurface = nullptr;
    ISteamInventory* inventory = nullptr;
    ISteamVideo* video = nullptr;

    // Asks the client for every interface; false at the first one that
    // comes back null (or no client), leaving the rest null.
    bool Acquire();
};

// True between a successful start and the shut-down.
extern bool g_bSteamInitialised;

// The start-up for the data file's app id, with the library and
// "steam_appid.txt" in the running program's folder.
void Steam_Init();
// The same for a given app id and program folder.
void Steam_Init(int32_t appId, const std::string& programFolder);
bool Steam_IsInitialised();
// The interfaces of the running service, from the start of the services
// to the end of their shut-down; null otherwise.
SteamInterfaces* Steam_Interfaces();
// Whether the user is logged on to the service; false without it.
bool Steam_UserLoggedOn();
// Once per step, after the network poll: the library's callbacks.
void Steam_Tick();
// At exit: the services, then the library; waits a second after a started
// service so that the client sees the game leave.
void Steam_Shutdown();
// The state a fresh process starts with: nothing loaded, no failed start.
void Steam_ResetGlobals();
