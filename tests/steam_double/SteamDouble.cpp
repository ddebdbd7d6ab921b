// A stand-in for the platform service library, built only for the tests:
// the eleven entry points the runner looks up, a client that hands out
// service objects, and control entry points (SteamDouble_*) that tests
// reach with dlsym. Callbacks and call results queued from any thread are
// delivered only inside SteamAPI_RunCallbacks, as the real library does.

#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "runner/net/SteamApi.h"

namespace {

struct Queued {
    int number = 0;            // callback number; 0 for a call result
    SteamAPICall_t call = 0;   // call handle of a call result
    bool ioFailure = false;
    std::vector<char> data;
};

std::mutex g_lock;
std::vector<Queued> g_queue;
std::vector<CCallbackBase*> g_callbacks;
std::map<SteamAPICall_t, CCallbackBase*> g_callResults;
bool g_initSafeResult = true;
bool g_initialised = false;
int g_shutdowns = 0;
SteamAPIWarningMessageHook_t g_hook = nullptr;
// Distinct addresses for the service objects; nothing dereferences them yet.
char g_services[20];

template <class T>
T* Service(int index)
{
    return reinterpret_cast<T*>(&g_services[index]);
}

class DoubleClient final : public ISteamClient {
public:
    ISteamUser* GetISteamUser(HSteamUser, HSteamPipe, const char*) override { return Service<ISteamUser>(0); }
    ISteamFriends* GetISteamFriends(HSteamUser, HSteamPipe, const char*) override { return Service<ISteamFriends>(1); }
    ISteamUtils* GetISteamUtils(HSteamPipe, const char*) override { return Service<ISteamUtils>(2); }
    ISteamMatchmaking* GetISteamMatchmaking(HSteamUser, HSteamPipe, const char*) override
    {
        return Service<ISteamMatchmaking>(3);
    }
    ISteamMatchmakingServers* GetISteamMatchmakingServers(HSteamUser, HSteamPipe, const char*) override
    {
        return Service<ISteamMatchmakingServers>(4);
    }
    ISteamUserStats* GetISteamUserStats(HSteamUser, HSteamPipe, const char*) override
    {
        return Service<ISteamUserStats>(5);
    }
    ISteamApps* GetISteamApps(HSteamUser, HSteamPipe, const char*) override { return Service<ISteamApps>(6); }
    ISteamNetworking* GetISteamNetworking(HSteamUser, HSteamPipe, const char*) override
    {
        return Service<ISteamNetworking>(7);
    }
    ISteamRemoteStorage* GetISteamRemoteStorage(HSteamUser, HSteamPipe, const char*) override
    {
        return Service<ISteamRemoteStorage>(8);
    }
    ISteamScreenshots* GetISteamScreenshots(HSteamUser, HSteamPipe, const char*) override
    {
        return Service<ISteamScreenshots>(9);
    }
    ISteamHTTP* GetISteamHTTP(HSteamUser, HSteamPipe, const char*) override { return Service<ISteamHTTP>(10); }
    ISteamUnifiedMessages* GetISteamUnifiedMessages(HSteamUser, HSteamPipe, const char*) override
    {
        return Service<ISteamUnifiedMessages>(11);
    }
    ISteamController* GetISteamController(HSteamUser, HSteamPipe, const char*) override
    {
        return Service<ISteamController>(12);
    }
    ISteamUGC* GetISteamUGC(HSteamUser, HSteamPipe, const char*) override { return Service<ISteamUGC>(13); }
    ISteamAppList* GetISteamAppList(HSteamUser, HSteamPipe, const char*) override { return Service<ISteamAppList>(14); }
    ISteamMusic* GetISteamMusic(HSteamUser, HSteamPipe, const char*) override { return Service<ISteamMusic>(15); }
    ISteamMusicRemote* GetISteamMusicRemote(HSteamUser, HSteamPipe, const char*) override
    {
        return Service<ISteamMusicRemote>(16);
    }
    ISteamHTMLSurface* GetISteamHTMLSurface(HSteamUser, HSteamPipe, const char*) override
    {
        return Service<ISteamHTMLSurface>(17);
    }
    ISteamInventory* GetISteamInventory(HSteamUser, HSteamPipe, const char*) override
    {
        return Service<ISteamInventory>(18);
    }
    ISteamVideo* GetISteamVideo(HSteamUser, HSteamPipe, const char*) override { return Service<ISteamVideo>(19); }
    void SetWarningMessageHook(SteamAPIWarningMessageHook_t hook) override { g_hook = hook; }
};

DoubleClient g_client;

Queued Make(const void* data, int size)
{
    Queued item;
    if (data != nullptr && size > 0)
        item.data.assign(static_cast<const char*>(data), static_cast<const char*>(data) + size);
    return item;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) bool SteamAPI_Init() { return g_initialised = true; }
__attribute__((visibility("default"))) bool SteamAPI_InitSafe() { return g_initialised = g_initSafeResult; }
__attribute__((visibility("default"))) ISteamClient* SteamClient() { return g_initialised ? &g_client : nullptr; }
__attribute__((visibility("default"))) HSteamUser SteamAPI_GetHSteamUser() { return 1; }
__attribute__((visibility("default"))) HSteamPipe SteamAPI_GetHSteamPipe() { return 2; }

__attribute__((visibility("default"))) void SteamAPI_Shutdown()
{
    g_initialised = false;
    ++g_shutdowns;
}

__attribute__((visibility("default"))) void SteamAPI_RegisterCallback(CCallbackBase* callback, int number)
{
    std::lock_guard<std::mutex> hold(g_lock);
    callback->callbackNumber = number;
    callback->callbackFlags |= CCallbackBase::k_ECallbackFlagsRegistered;
    g_callbacks.push_back(callback);
}

__attribute__((visibility("default"))) void SteamAPI_UnregisterCallback(CCallbackBase* callback)
{
    std::lock_guard<std::mutex> hold(g_lock);
    callback->callbackFlags &= uint8_t(~CCallbackBase::k_ECallbackFlagsRegistered);
    std::erase(g_callbacks, callback);
}

__attribute__((visibility("default"))) void SteamAPI_RegisterCallResult(CCallbackBase* callback, SteamAPICall_t call)
{
    std::lock_guard<std::mutex> hold(g_lock);
    g_callResults[call] = callback;
}

#ifndef STEAM_DOUBLE_LACKS_UNREGISTER_CALL_RESULT
__attribute__((visibility("default"))) void SteamAPI_UnregisterCallResult(CCallbackBase*, SteamAPICall_t call)
{
    std::lock_guard<std::mutex> hold(g_lock);
    g_callResults.erase(call);
}
#endif

// Delivers what was queued, on the caller's thread. A handler may queue
// more; that waits for the next call.
__attribute__((visibility("default"))) void SteamAPI_RunCallbacks()
{
    std::vector<Queued> due;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        due.swap(g_queue);
    }
    for (Queued& item : due) {
        if (item.number != 0) {
            std::vector<CCallbackBase*> targets;
            {
                std::lock_guard<std::mutex> hold(g_lock);
                for (CCallbackBase* callback : g_callbacks)
                    if (callback->callbackNumber == item.number)
                        targets.push_back(callback);
            }
            for (CCallbackBase* callback : targets)
                callback->Run(item.data.data());
            continue;
        }
        CCallbackBase* target = nullptr;
        {
            std::lock_guard<std::mutex> hold(g_lock);
            auto found = g_callResults.find(item.call);
            if (found == g_callResults.end())
                continue;
            target = found->second;
            g_callResults.erase(found);
        }
        target->Run(item.data.data(), item.ioFailure, item.call);
    }
}

// Control entry points for the tests.
__attribute__((visibility("default"))) void SteamDouble_SetInitSafeResult(bool result) { g_initSafeResult = result; }
__attribute__((visibility("default"))) int SteamDouble_ShutdownCount() { return g_shutdowns; }

__attribute__((visibility("default"))) int SteamDouble_RegisteredCount()
{
    std::lock_guard<std::mutex> hold(g_lock);
    return int(g_callbacks.size() + g_callResults.size());
}

__attribute__((visibility("default"))) void SteamDouble_PostCallback(int number, const void* data, int size)
{
    Queued item = Make(data, size);
    item.number = number;
    std::lock_guard<std::mutex> hold(g_lock);
    g_queue.push_back(std::move(item));
}

__attribute__((visibility("default"))) void SteamDouble_CompleteCall(SteamAPICall_t call, const void* data, int size,
                                                                     bool ioFailure)
{
    Queued item = Make(data, size);
    item.call = call;
    item.ioFailure = ioFailure;
    std::lock_guard<std::mutex> hold(g_lock);
    g_queue.push_back(std::move(item));
}

__attribute__((visibility("default"))) void SteamDouble_Warn(const char* text)
{
    if (g_hook != nullptr)
        g_hook(1, text);
}
}
