/*
 * Tracks the user's stats and achievements through three library callbacks held by one
 * UserStatCallbacks object, which Steam_UserStats_Init creates and Steam_UserStats_Shutdown
 * deletes. The received callback sets ready, and the stored callback clears storeGate.
 * Steam_UserStats_Tick sends the stats request while requestWanted is set, and starts a store when
 * the stats are ready, a change is waiting and no store is out. Built-ins reach the interface only
 * through ReadyStats, so they answer 0 before the stats arrive. An accepted change only sets
 * changed; the next tick stores it.
 */
#include "runner/net/SteamUserStats.h"

#include "runner/core/Arguments.h"
#include "runner/core/Console.h"
#include "runner/core/BuiltinResult.h"
#include "runner/net/Steam.h"
#include "runner/net/SteamCallback.h"
#include "runner/net/SteamLeaderboards.h"
#include "runner/net/SteamUserStatsApi.h"

namespace {

ISteamUserStats* Stats()
{
    SteamInterfaces* steam = Steam_Interfaces();
    return steam != nullptr ? steam->userStats : nullptr;
}

// A callback concerns this game when its game id is the bare app id.
bool ForThisGame(uint64_t gameId)
{
    // The app id is widened to 64 bits, so a game id with any upper bits set never matches, and
    // its callback is ignored.
    SteamInterfaces* steam = Steam_Interfaces();
    return steam != nullptr && steam->utils != nullptr && gameId == uint64_t(steam->utils->GetAppID());
}

// The CCallback members are bound to this object as it is built and go with it when it is deleted,
// so the handlers touch these flags only between Init and Shutdown.
class UserStatCallbacks {
public:
    void OnStatsStored(UserStatsStored_t* answer);
    void OnAchievementStored(UserAchievementStored_t* answer);
    void OnStatsReceived(UserStatsReceived_t* answer);

    // Set by the first OK stats answer for this game and never cleared while the object lives.
    bool ready = false;
    // Marks an accepted change not yet handed to StoreStats; the tick clears it once a store
    // starts.
    bool changed = false;
    // A store is out and not yet answered: the next waits for its answer.
    bool storeGate = false;
    // The stats are still to be asked for (at start, and after a failure).
    bool requestWanted = true;

private:
    CCallback<UserStatCallbacks, UserStatsStored_t, UserStatsStored_t::k_iCallback> stored_{
        this, &UserStatCallbacks::OnStatsStored};
    CCallback<UserStatCallbacks, UserAchievementStored_t, UserAchievementStored_t::k_iCallback> achievement_{
        this, &UserStatCallbacks::OnAchievementStored};
    CCallback<UserStatCallbacks, UserStatsReceived_t, UserStatsReceived_t::k_iCallback> received_{
        this, &UserStatCallbacks::OnStatsReceived};
};

UserStatCallbacks* g_stats = nullptr;

void UserStatCallbacks::OnStatsReceived(UserStatsReceived_t* answer)
{
    if (!ForThisGame(answer->gameId))
        return;
    if (answer->result == k_EResultOK) {
        MainConsole->Output("Received stats and achievements from Steam\n");
        ready = true;
    } else {
        MainConsole->Output("RequestStats - failed: %d\n", answer->result);
        // After an earlier success, a failed answer leaves requestWanted false, so stats already
        // in hand are not asked for again; before any success, the next tick retries.
        requestWanted = !ready;  // asked again in the next step
    }
}

void UserStatCallbacks::OnStatsStored(UserStatsStored_t* answer)
{
    if (!ForThisGame(answer->gameId))
        return;
    if (answer->result == k_EResultOK)
        MainConsole->Output("StoreStats - success\n");
    else if (answer->result == 8)
        MainConsole->Output("StoreStats - some failed to validate\n");
    else
        MainConsole->Output("Error storing stats\n");
    // Any answer for this game clears the gate, failures included. changed is not set again, so a
    // failed store is repeated only after a later accepted change.
    storeGate = false;
}

void UserStatCallbacks::OnAchievementStored(UserAchievementStored_t* answer)
{
    if (ForThisGame(answer->gameId))
        MainConsole->Output("achievement store SUCCESS\n");
}

// The stats interface once the stats are there; null before.
ISteamUserStats* ReadyStats() { return g_stats != nullptr && g_stats->ready ? Stats() : nullptr; }

// An accepted change is stored in the next step.
void SetChanged(RValue& result, bool accepted)
{
    // g_stats is not null here: accepted needs a ready interface from ReadyStats, which in turn
    // needs g_stats.
    if (accepted)
        g_stats->changed = true;
    Builtin_SetNumber(result, accepted ? 1.0 : 0.0);
}

}  // namespace

void Steam_UserStats_Init()
{
    // A second call returns before creating another object, and leaderboards are started only once
    // g_stats exists.
    if (g_stats != nullptr)
        return;
    g_stats = new UserStatCallbacks();
    Steam_Leaderboards_Init();
    Steam_UserStats_Tick();  // the stats request goes out at once
}

void Steam_UserStats_Shutdown()
{
    // The object's callbacks go with it; a later Init creates a fresh object with requestWanted
    // set again.
    delete g_stats;
    g_stats = nullptr;
    Steam_Leaderboards_Shutdown();
}

void Steam_UserStats_Tick()
{
    ISteamUserStats* stats = Stats();
    if (g_stats == nullptr || stats == nullptr)
        return;
    // A refused request keeps requestWanted set, so it is sent again on the next tick.
    if (g_stats->requestWanted)
        g_stats->requestWanted = !stats->RequestCurrentStats();
    if (g_stats->ready && g_stats->changed && !g_stats->storeGate) {
        MainConsole->Output("StoreStats called\n");
        const bool started = stats->StoreStats();
        // A refused store keeps changed set and the gate open, so the next tick tries again. A
        // started store closes the gate until OnStatsStored runs.
        g_stats->changed = !started;
        g_stats->storeGate = started;
    }
}

void F_SteamStatsReady(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    Builtin_SetNumber(result, ReadyStats() != nullptr ? 1.0 : 0.0);
}

void F_SteamSetAchievement(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    const char* name = VXGS(args, 0);
    ISteamUserStats* stats = ReadyStats();
    SetChanged(result, stats != nullptr && name != nullptr && stats->SetAchievement(name));
}

void F_SteamGetAchievement(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    const char* name = VXGS(args, 0);
    ISteamUserStats* stats = ReadyStats();
    bool achieved = false;
    // An unknown name and an unachieved achievement both give 0.
    const bool known = stats != nullptr && name != nullptr && stats->GetAchievement(name, &achieved);
    Builtin_SetNumber(result, known && achieved ? 1.0 : 0.0);
}

void F_SteamClearAchievement(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    const char* name = VXGS(args, 0);
    ISteamUserStats* stats = ReadyStats();
    SetChanged(result, stats != nullptr && name != nullptr && stats->ClearAchievement(name));
}

void F_SteamSetStatInt(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    const char* name = VXGS(args, 0);
    const int32_t value = VXGI32(args, 1);
    ISteamUserStats* stats = ReadyStats();
    SetChanged(result, stats != nullptr && name != nullptr && stats->SetStat(name, value));
}

void F_SteamSetStatFloat(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    const char* name = VXGS(args, 0);
    // The script's double is narrowed to float, so large or finely divided values lose precision.
    const float value = float(VXGR(args, 1));
    ISteamUserStats* stats = ReadyStats();
    SetChanged(result, stats != nullptr && name != nullptr && stats->SetStat(name, value));
}

void F_SteamSetStatAvgRate(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    const char* name = VXGS(args, 0);
    const float count = float(VXGR(args, 1));
    const double duration = VXGR(args, 2);
    ISteamUserStats* stats = ReadyStats();
    SetChanged(result, stats != nullptr && name != nullptr && stats->UpdateAvgRateStat(name, count, duration));
}

void F_SteamGetStatInt(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    const char* name = VXGS(args, 0);
    ISteamUserStats* stats = ReadyStats();
    int32_t value = 0;
    const bool known = stats != nullptr && name != nullptr && stats->GetStat(name, &value);
    // Gives 0 for an unknown name or when the stats are not ready, so the script cannot tell that
    // from a stored 0.
    Builtin_SetNumber(result, known ? double(value) : 0.0);
}

// Also reads average-rate stats, which are kept as floats.
void F_SteamGetStatFloat(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    const char* name = VXGS(args, 0);
    ISteamUserStats* stats = ReadyStats();
    float value = 0;
    const bool known = stats != nullptr && name != nullptr && stats->GetStat(name, &value);
    Builtin_SetNumber(result, known ? double(value) : 0.0);
}

// The result stays as the call preset it, whatever happens.
void F_SteamResetAllStats(RValue&, CInstance*, CInstance*, int, RValue*)
{
    // The answer of ResetAllStats is ignored; changed is set regardless, so the next tick stores.
    if (ISteamUserStats* stats = ReadyStats()) {
        stats->ResetAllStats(false);
        g_stats->changed = true;
    }
}

void F_SteamResetAllStatsAchievements(RValue&, CInstance*, CInstance*, int, RValue*)
{
    if (ISteamUserStats* stats = ReadyStats()) {
        // Passing true resets achievements along with the stats; the store follows on the next
        // tick as above.
        stats->ResetAllStats(true);
        g_stats->changed = true;
    }
}
