/*
 * Loads the Steam library and starts its API at most once per run, taking the app id from the game
 * header. Steam_Init writes a positive id to steam_appid.txt beside the program and loads the
 * library. Through SteamStart it then acquires the interfaces and starts the services in a fixed
 * order. Any failure frees the library and blocks further tries until Steam_ResetGlobals. Once
 * started, Steam_Tick runs the callbacks and the user stats on each step, and Steam_Shutdown stops
 * the services in the same order before shutting the API down and freeing the library.
 */
#include "runner/net/Steam.h"

#include <cstdio>
#include <cstdlib>

#include "runner/core/Console.h"
#include "runner/core/Timing.h"
#include "runner/platform/PreciseSleep.h"
#include "runner/data/GameHeader.h"
#include "runner/net/SteamFriends.h"
#include "runner/net/SteamLibrary.h"
#include "runner/net/SteamRemoteStorage.h"
#include "runner/net/SteamScreenshots.h"
#include "runner/net/SteamUGC.h"
#include "runner/net/SteamUserStats.h"
#include "runner/core/ProgramPaths.h"

// True only between a successful SteamStart and Steam_Shutdown or Steam_ResetGlobals; Steam_Tick
// and Steam_Shutdown do nothing while it is false.
bool g_bSteamInitialised = false;

namespace {

// A start that failed is not tried again in the same run.
bool g_initFailed = false;
// Set once Steam_Init gets a non-zero app id, even if the start then fails.
bool g_steamWanted = false;
// Set for a negative app id, which writes no id file.
bool g_appIdNegative = false;
// Replaced on each start and deleted on failure, on shutdown and on reset.
SteamInterfaces* g_interfaces = nullptr;

// Warning hook: the text goes to the console, and a null text prints nothing.
void ShowWarning(int, const char* text) { MainConsole->Output("%s", text != nullptr ? text : ""); }

std::string ProgramFolder()
{
    // The folder is everything before the last slash, so "/games/run" gives "/games"; a path with
    // no slash gives the current folder.
    const std::string& path = GetExecutablePath();
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// Writes the app id where the library looks for it when the client did not
// start the game. Digits only: the library reads the whole file as the id.
void WriteAppIdFile(const char* path, int32_t appId)
{
    // If the file cannot be opened, that is only logged, and Steam_Init goes on to load the
    // library.
    FILE* file = fopen(path, "wb");
    if (file == nullptr) {
        MainConsole->Output("Failed to open %s\n", path);
        return;
    }
    fprintf(file, "%d", appId);
    fclose(file);
}

bool SteamStart()
{
    const SteamEntryPoints& entry = Steam_EntryPoints();
    MainConsole->Output("Steam - SteamAPI_InitSafe\n");
    // A failed init records its text for Steam_Init to log, and the interfaces are left as they
    // were.
    if (!entry.initSafe()) {
        MainConsole->Output("SteamAPI_InitSafe() failed\n");
        Steam_SetFailureText("SteamAPI_InitSafe() failed");
        return false;
    }
    // Any set from an earlier start is deleted before the new one is made.
    delete g_interfaces;
    g_interfaces = new SteamInterfaces();
    // A partial set is kept: each service tests the interfaces it needs.
    g_interfaces->Acquire();
    MainConsole->Output("Steam - SteamClient()->SetWarningMessageHook()\n");
    if (ISteamClient* client = entry.client())
        client->SetWarningMessageHook(ShowWarning);
    // The services start in this order, each right after its line.
    MainConsole->Output("Steam - Steam_UserStats_Init()\n");
    Steam_UserStats_Init();
    MainConsole->Output("Steam - Steam_RemoteStorage_Init()\n");
    Steam_RemoteStorage_Init();
    MainConsole->Output("Steam - Steam_Screenshots_Init()\n");
    Steam_Screenshots_Init();
    MainConsole->Output("Steam - Steam_Friends_Init()\n");
    Steam_Friends_Init();
    MainConsole->Output("Steam - Steam_UGC_Init()\n");
    Steam_UGC_Init();
    g_bSteamInitialised = true;
    MainConsole->Output("g_bSteamInitialised being set to true");
    return true;
}

}  // namespace

bool SteamInterfaces::Acquire()
{
    const SteamEntryPoints& entry = Steam_EntryPoints();
    ISteamClient* client = entry.client();
    if (client == nullptr)
        return false;
    const HSteamUser u = entry.getHSteamUser();
    const HSteamPipe p = entry.getHSteamPipe();
    // Stops at the first interface that is not returned, so the members after it are not set here;
    // true only when all twenty came back.
    return (user = client->GetISteamUser(u, p, "SteamUser018")) != nullptr &&
           (friends = client->GetISteamFriends(u, p, "SteamFriends015")) != nullptr &&
           (utils = client->GetISteamUtils(p, "SteamUtils007")) != nullptr &&
           (matchmaking = client->GetISteamMatchmaking(u, p, "SteamMatchMaking009")) != nullptr &&
           (matchmakingServers = client->GetISteamMatchmakingServers(u, p, "SteamMatchMakingServers002")) != nullptr &&
           (userStats = client->GetISteamUserStats(u, p, "STEAMUSERSTATS_INTERFACE_VERSION011")) != nullptr &&
           (apps = client->GetISteamApps(u, p, "STEAMAPPS_INTERFACE_VERSION007")) != nullptr &&
           (networking = client->GetISteamNetworking(u, p, "SteamNetworking005")) != nullptr &&
           (remoteStorage = client->GetISteamRemoteStorage(u, p, "STEAMREMOTESTORAGE_INTERFACE_VERSION013")) != nullptr &&
           (screenshots = client->GetISteamScreenshots(u, p, "STEAMSCREENSHOTS_INTERFACE_VERSION002")) != nullptr &&
           (http = client->GetISteamHTTP(u, p, "STEAMHTTP_INTERFACE_VERSION002")) != nullptr &&
           (unifiedMessages = client->GetISteamUnifiedMessages(u, p, "STEAMUNIFIEDMESSAGES_INTERFACE_VERSION001")) != nullptr &&
           (controller = client->GetISteamController(u, p, "SteamController003")) != nullptr &&
           (ugc = client->GetISteamUGC(u, p, "STEAMUGC_INTERFACE_VERSION007")) != nullptr &&
           (appList = client->GetISteamAppList(u, p, "STEAMAPPLIST_INTERFACE_VERSION001")) != nullptr &&
           (music = client->GetISteamMusic(u, p, "STEAMMUSIC_INTERFACE_VERSION001")) != nullptr &&
           (musicRemote = client->GetISteamMusicRemote(u, p, "STEAMMUSICREMOTE_INTERFACE_VERSION001")) != nullptr &&
           (htmlSurface = client->GetISteamHTMLSurface(u, p, "STEAMHTMLSURFACE_INTERFACE_VERSION_003")) != nullptr &&
           (inventory = client->GetISteamInventory(u, p, "STEAMINVENTORY_INTERFACE_V001")) != nullptr &&
           (video = client->GetISteamVideo(u, p, "STEAMVIDEO_INTERFACE_V001")) != nullptr;
}

// The header's app id is read as a signed value, so a negative id takes the path that writes no
// file.
void Steam_Init() { Steam_Init(int32_t(GameHeader.steamAppId), ProgramFolder()); }

void Steam_Init(int32_t appId, const std::string& programFolder)
{
    // One try per run: Steam that has started or failed is not started again until
    // Steam_ResetGlobals clears both flags.
    if (g_bSteamInitialised || g_initFailed) {
        MainConsole->Output("Steam already initialised\n");
        return;
    }
    // An app id of 0 means no Steam at all, and is not counted as a failure.
    if (appId == 0)
        return;
    char path[1024];
    snprintf(path, sizeof path, "%s/steam_appid.txt", programFolder.c_str());
    MainConsole->Output("steamfile:%s\n", path);
    g_steamWanted = true;
    if (appId < 0) {
        g_appIdNegative = true;
        // Only the magnitude of a negative id is printed: -5 prints 5.
        MainConsole->Output("Steam being initialised with appId %lld\n", -static_cast<long long>(appId));
    } else {
        g_appIdNegative = false;
        WriteAppIdFile(path, appId);
    }
    MainConsole->Output("Steam_Init\n");
    if (!LoadSteamLib(programFolder)) {
        MainConsole->Output("Failed LoadSteamLib() call: %s\n", Steam_FailureText());
    } else {
        const bool started = SteamStart();
        MainConsole->Output("Steam_Init\n");
        if (started) {
            MainConsole->Output("LoadSteamLib and _steamInit both ok\n");
            return;
        }
    }
    // Reached when either the library load or the start failed.
    g_initFailed = true;
    if (Steam_FailureText() != nullptr)
        MainConsole->Output("SteamInit failed: %s\n", Steam_FailureText());
    else
        MainConsole->Output("SteamInit failed with no msg\n");
    delete g_interfaces;
    g_interfaces = nullptr;
    FreeSteamLib();
}

bool Steam_IsInitialised() { return g_bSteamInitialised; }

SteamInterfaces* Steam_Interfaces() { return g_interfaces; }

bool Steam_UserLoggedOn()
{
    // False when the interfaces or the user interface are missing; only then is the user asked
    // whether it is logged on.
    return g_interfaces != nullptr && g_interfaces->user != nullptr && g_interfaces->user->BLoggedOn();
}

void Steam_Tick()
{
    if (!g_bSteamInitialised)
        return;
    // The library callbacks run first, then the user-stats tick.
    Steam_EntryPoints().runCallbacks();
    Steam_UserStats_Tick();
}

void Steam_Shutdown()
{
    if (!g_bSteamInitialised) {
        OutputConsole->Output("Not shutting down steam as it is not initialised\n");
        return;
    }
    OutputConsole->Output("Steam_Shutdown1\n");
    Steam_UserStats_Shutdown();
    OutputConsole->Output("Steam_Shutdown2\n");
    Steam_RemoteStorage_Shutdown();
    OutputConsole->Output("Steam_Shutdown3\n");
    Steam_Screenshots_Shutdown();
    OutputConsole->Output("Steam_Shutdown4\n");
    Steam_Friends_Shutdown();
    OutputConsole->Output("Steam_Shutdown5\n");
    Steam_UGC_Shutdown();
    OutputConsole->Output("Steam_Shutdown6\n");
    // The API itself shuts down only after every service has stopped.
    Steam_EntryPoints().shutdown();
    OutputConsole->Output("Steam_Shutdown7\n");
    g_bSteamInitialised = false;
    delete g_interfaces;
    g_interfaces = nullptr;
    OutputConsole->Output("Steam_Shutdown8\n");
    FreeSteamLib();
    OutputConsole->Output("Steam_Shutdown9\n");
    Timing_SleepPrecise(1000000);
}

void Steam_ResetGlobals()
{
    // Unlike Steam_Shutdown, this stops the services whatever the started flag says and never
    // shuts the API down; clearing g_initFailed lets Steam_Init try again.
    Steam_UserStats_Shutdown();
    Steam_RemoteStorage_Shutdown();
    Steam_Screenshots_Shutdown();
    Steam_Friends_Shutdown();
    Steam_UGC_Shutdown();
    g_bSteamInitialised = false;
    g_initFailed = false;
    g_steamWanted = false;
    g_appIdNegative = false;
    delete g_interfaces;
    g_interfaces = nullptr;
    SteamLibrary_ResetGlobals();
}
