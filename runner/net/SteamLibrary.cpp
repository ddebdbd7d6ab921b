/*
 * Loads the service's shared library with dlopen and resolves eleven named entry points into one
 * table that the rest of the runner reads through Steam_EntryPoints. LoadSteamLib runs first and
 * calls LoadSteamFunctions; FreeSteamLib unloads the library and empties the table, and
 * SteamLibrary_ResetGlobals also clears the missing mark and the failure text. The failure text is
 * shared with start-up code, which may also set it.
 */
#include "runner/net/SteamLibrary.h"

#include <cerrno>
#include <dlfcn.h>

#include "runner/core/Console.h"

namespace {

void* g_library = nullptr;
SteamEntryPoints g_entry;
// Set for each entry point that was not found; a start with a library that
// lacked one stays failed.
bool g_missingEntryPoint = false;
const char* g_failureText = nullptr;

// Looks `name` up in the loaded library; on a miss it logs the name with errno, sets the missing
// mark and leaves `into` unchanged, which is null after a reset.
template <class Pointer>
void Find(const char* name, Pointer& into)
{
    // Clears any pending dlerror text before the lookup.
    dlerror();
    void* symbol = dlsym(g_library, name);
    if (symbol == nullptr) {
        MainConsole->Output("ERROR: Failed to find function %s error %d\n", name, errno);
        g_missingEntryPoint = true;
        return;
    }
    into = reinterpret_cast<Pointer>(symbol);
}

}  // namespace

const SteamEntryPoints& Steam_EntryPoints() { return g_entry; }

const char* Steam_FailureText() { return g_failureText; }
void Steam_SetFailureText(const char* text) { g_failureText = text; }

bool LoadSteamFunctions()
{
    // Each lookup runs even after a miss, so every missing name is logged before the result is
    // returned.
    Find("SteamAPI_Init", g_entry.init);
    Find("SteamAPI_InitSafe", g_entry.initSafe);
    Find("SteamClient", g_entry.client);
    Find("SteamAPI_RunCallbacks", g_entry.runCallbacks);
    Find("SteamAPI_Shutdown", g_entry.shutdown);
    Find("SteamAPI_GetHSteamUser", g_entry.getHSteamUser);
    Find("SteamAPI_GetHSteamPipe", g_entry.getHSteamPipe);
    Find("SteamAPI_RegisterCallback", g_entry.registerCallback);
    Find("SteamAPI_UnregisterCallback", g_entry.unregisterCallback);
    Find("SteamAPI_RegisterCallResult", g_entry.registerCallResult);
    Find("SteamAPI_UnregisterCallResult", g_entry.unregisterCallResult);
    return !g_missingEntryPoint;
}

bool LoadSteamLib(const std::string& programFolder)
{
    // Only the program's own folder and the system's search: never the
    // working directory or the save area, which the game's user controls.
    const std::string besideProgram = programFolder + "/" + STEAM_LIBRARY_NAME;
    // Zeroed so the number logged on failure is not one left from earlier code.
    errno = 0;
    // RTLD_NOW resolves the library's symbols at load, so unresolved dependencies fail here rather
    // than at a later call; RTLD_LOCAL keeps them out of later symbol lookups.
    g_library = dlopen(besideProgram.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (g_library == nullptr)
        g_library = dlopen(STEAM_LIBRARY_NAME, RTLD_NOW | RTLD_LOCAL);
    if (g_library == nullptr) {
        MainConsole->Output("ERROR: Failed to load %s error %d\n", STEAM_LIBRARY_NAME, errno);
        g_failureText = "Error loading libsteam_api.so";
        return false;
    }
    // A library lacking an entry point stays loaded in g_library, so FreeSteamLib can still unload
    // it.
    if (!LoadSteamFunctions()) {
        g_failureText = "Failed to find steam api functions";
        return false;
    }
    return true;
}

void SteamLibrary_ResetGlobals()
{
    FreeSteamLib();
    g_missingEntryPoint = false;
    g_failureText = nullptr;
}

void FreeSteamLib()
{
    if (g_library != nullptr)
        dlclose(g_library);
    g_library = nullptr;
    // Value-initialising sets every pointer back to null.
    g_entry = SteamEntryPoints{};
}
