#pragma once
// Loading the platform service library (libsteam_api.so) and finding its
// eleven entry points. Main thread only.

#include <string>

#include "runner/net/SteamApi.h"

// The library's file name: looked for in the program's folder first, then
// through the system's default search.
constexpr const char* STEAM_LIBRARY_NAME = "libsteam_api.so";

struct SteamEntryPoints {
    SteamAPI_Init_t init = nullptr;  // must be present; start-up uses initSafe
    SteamAPI_InitSafe_t initSafe = nullptr;
    SteamClient_t client = nullptr;
    SteamAPI_RunCallbacks_t runCallbacks = nullptr;
    SteamAPI_Shutdown_t shutdown = nullptr;
    SteamAPI_GetHSteamUser_t getHSteamUser = nullptr;
    SteamAPI_GetHSteamPipe_t getHSteamPipe = nullptr;
    SteamAPI_RegisterCallback_t registerCallback = nullptr;
    SteamAPI_UnregisterCallback_t unregisterCallback = nullptr;
    SteamAPI_RegisterCallResult_t registerCallResult = nullptr;
    SteamAPI_UnregisterCallResult_t unregisterCallResult = nullptr;
};

// The entry points of the loaded library (all null while none is loaded).
const SteamEntryPoints& Steam_EntryPoints();

// Loads the library from `programFolder`, else by the default search, and
// finds every entry point. False, with the failure text set and every miss
// logged, when either fails; the library stays loaded until FreeSteamLib.
bool LoadSteamLib(const std::string& programFolder);
// Looks up every entry point, logging each one missing; false when any is.
bool LoadSteamFunctions();
// Unloads the library (when loaded) and forgets its entry points.
void FreeSteamLib();
// Unloads the library and clears the missing-entry-point mark and the
// failure text, as a fresh process has them.
void SteamLibrary_ResetGlobals();
// Why the last start-up step failed; null when none did.
const char* Steam_FailureText();
void Steam_SetFailureText(const char* text);
