// Stats and achievements through the stand-in library, which keeps them in
// memory: nothing before the user's stats arrive, one store per step for
// any number of changes, a store at a time, and refused or failed requests
// tried again.

#include "steam/SteamServiceFixture.h"
#include "runner/net/SteamUserStatsApi.h"

namespace {

// The start is made without a step, so the user's stats have not arrived when a test begins; the
// first Steam_Tick delivers them.
class SteamStatsTest : public SteamServiceFixture {
protected:
    void SetUp() override
    {
        Prepare();
        Start(false);
    }
};

using ScriptStats = void (*)(bool, int32_t, bool, int32_t);

// Changes made before the stats arrive are refused with 0 and never reach the library. After that,
// each set is passed on at once but stored only at the next step.
TEST_F(SteamStatsTest, ChangesWaitForTheStatsAndStoreOncePerStep)
{
    // Before the stats arrive nothing reaches the library.
    EXPECT_EQ(Number("steam_stats_ready"), 0);
    EXPECT_EQ(Number("steam_set_achievement", Args(::Text("ACH_LOSE"))), 0);
    EXPECT_EQ(Number("steam_get_stat_int", Args(::Text("wins"))), 0);
    EXPECT_EQ(Calls(), "");
    Steam_Tick();
    EXPECT_EQ(TakeLog(), "Received stats and achievements from Steam\n");
    EXPECT_EQ(Number("steam_stats_ready"), 1);

    // With an answer delay of 1, a store is answered one step late, which lets the test make a
    // change while a store is still out.
    Control<void (*)(int)>("SteamDouble_SetAnswerDelay")(1);
    EXPECT_EQ(Number("steam_set_achievement", Args(::Text("ACH_LOSE"))), 1);
    EXPECT_EQ(Number("steam_set_stat_int", Args(::Text("wins"), Real(3))), 1);
    EXPECT_EQ(Number("steam_set_stat_float", Args(::Text("distance"), Real(1.1))), 1);
    EXPECT_EQ(Number("steam_set_stat_avg_rate", Args(::Text("speed"), Real(10), Real(4))), 1);
    // The float stat reaches the library as a single-precision value, so 1.1 shows as 1.10000002.
    EXPECT_EQ(Calls(), "SetAchievement ACH_LOSE\nSetStat wins 3\nSetStat distance 1.10000002\n"
                       "UpdateAvgRateStat speed 10 4\n");
    Steam_Tick();
    EXPECT_EQ(TakeLog(), "StoreStats called\n");
    EXPECT_EQ(Calls(), "StoreStats\n");

    // A change made while that store is out waits for its answer, then is
    // stored too.
    EXPECT_EQ(Number("steam_clear_achievement", Args(::Text("ACH_WIN"))), 1);
    // The earlier store is still unanswered, so this step neither logs nor stores again.
    Steam_Tick();
    EXPECT_EQ(TakeLog(), "");
    // Its answer arrives, and only then is the waiting change stored.
    Steam_Tick();
    EXPECT_EQ(TakeLog(), "StoreStats - success\nStoreStats called\n");

    struct Read {
        const char* builtin;
        const char* name;
        double value;
    };
    // An unknown achievement or stat reads 0, and so does a stat read in the other form (int
    // against float). The average-rate stat reads 10 / 4 = 2.5.
    const Read reads[] = {
        {"steam_get_achievement", "ACH_LOSE", 1},
        {"steam_get_achievement", "ACH_WIN", 0},
        {"steam_get_achievement", "ACH_NOBODY", 0},
        {"steam_get_stat_int", "wins", 3},
        {"steam_get_stat_float", "distance", double(1.1f)},
        {"steam_get_stat_avg_rate", "speed", 2.5},
        {"steam_get_stat_int", "distance", 0},  // the other form
        {"steam_get_stat_float", "nothing", 0},
    };
    for (const Read& r : reads) {
        SCOPED_TRACE(std::string(r.builtin) + " " + r.name);
        EXPECT_EQ(Number(r.builtin, Args(::Text(r.name))), r.value);
    }

    // Refused changes store nothing.
    Steam_Tick();
    Steam_Tick();
    TakeLog();
    // "distance" is a float stat, so setting it as an int is refused, and ACH_NOBODY is unknown.
    // Neither change leads to a store.
    EXPECT_EQ(Number("steam_set_stat_int", Args(::Text("distance"), Real(1))), 0);
    EXPECT_EQ(Number("steam_set_achievement", Args(::Text("ACH_NOBODY"))), 0);
    Steam_Tick();
    Steam_Tick();
    EXPECT_EQ(TakeLog(), "");
}

// Both resets return undefined and are stored at the next step. ResetAllStats gets 1 only for the
// form that also resets achievements.
TEST_F(SteamStatsTest, ResetsAnswerNothingAndStore)
{
    Steam_Tick();
    Calls();
    for (const char* name : {"steam_reset_all_stats", "steam_reset_all_stats_achievements"}) {
        SCOPED_TRACE(name);
        RValue result = calls_->Call(name);
        EXPECT_EQ(result.kind, uint32_t(VALUE_UNDEFINED));
        Steam_Tick();
    }
    EXPECT_EQ(Calls(), "ResetAllStats 0\nStoreStats\nResetAllStats 1\nStoreStats\n");
}

// The script's four arguments are: the stats request accepted, its result, the store accepted, and
// the store's result, as the two stats tests use them.
TEST_F(SteamStatsTest, StoreAnswersAreLoggedAndRefusedStoresRetried)
{
    auto script = Control<ScriptStats>("SteamDouble_ScriptStats");
    Steam_Tick();
    TakeLog();
    struct Case {
        bool accepted;
        int32_t result;
        const char* log;  // of the step with the store and the next
    };
    // Result 1 logs success, 8 logs a validation failure, and another value such as 2 logs an
    // error. A store the library does not take is logged as called and tried again at the next
    // step.
    const Case cases[] = {
        {true, 1, "StoreStats called\nStoreStats - success\n"},
        {true, 8, "StoreStats called\nStoreStats - some failed to validate\n"},
        {true, 2, "StoreStats called\nError storing stats\n"},
        {false, 1, "StoreStats called\nStoreStats called\n"},  // tried again in the next step
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        script(true, 1, c.accepted, c.result);
        EXPECT_EQ(Number("steam_set_stat_int", Args(::Text("wins"), Real(1))), 1);
        Steam_Tick();
        Steam_Tick();
        EXPECT_EQ(TakeLog(), c.log);
    }
    // The refused store of the last case is still waiting, so once acceptance is restored the next
    // steps store it again with no new change.
    script(true, 1, true, 1);
    Steam_Tick();
    Steam_Tick();
    EXPECT_EQ(TakeLog(), "StoreStats called\nStoreStats - success\n");

    // Answers for another game are not ours.
    auto post = Control<void (*)(int, const void*, int)>("SteamDouble_PostCallback");
    // Stored answers are matched by game id: the one for 481 belongs to another game and logs
    // nothing, while the achievement answer for 480 is logged.
    const UserStatsStored_t other{481, 1};
    post(UserStatsStored_t::k_iCallback, &other, sizeof other);
    UserAchievementStored_t achievement{};
    achievement.gameId = 480;
    post(UserAchievementStored_t::k_iCallback, &achievement, sizeof achievement);
    Steam_Tick();
    EXPECT_EQ(TakeLog(), "achievement store SUCCESS\n");
}

// Only prepares, so that each test can script the library before it calls Start.
class SteamStatsRequestTest : public SteamServiceFixture {
protected:
    void SetUp() override { Prepare(); }
};

TEST_F(SteamStatsRequestTest, FailedStatsRequestIsAskedAgain)
{
    auto script = Control<ScriptStats>("SteamDouble_ScriptStats");
    // The start's stats request is accepted but answered with result 2, so it fails.
    script(true, 2, true, 1);
    Start(false);
    auto post = Control<void (*)(int, const void*, int)>("SteamDouble_PostCallback");
    // A received answer for game 481 is ignored; only this game's failure is logged.
    const UserStatsReceived_t other{481, 1, 1};
    post(UserStatsReceived_t::k_iCallback, &other, sizeof other);
    Steam_Tick();
    EXPECT_EQ(TakeLog(), "RequestStats - failed: 2\n");
    // After the failed answer, the step asks for the stats again.
    EXPECT_EQ(Calls(), "RequestCurrentStats\n");
    EXPECT_EQ(Number("steam_stats_ready"), 0);

    // A request the library does not take is made again each step.
    script(false, 1, true, 1);
    // A refused request leaves nothing outstanding, so each step asks once more.
    Steam_Tick();
    Steam_Tick();
    EXPECT_EQ(Calls(), "RequestCurrentStats\nRequestCurrentStats\n");
    script(true, 1, true, 1);
    // Once a request is accepted with result 1, the stats arrive and the ready flag becomes 1.
    Steam_Tick();
    Steam_Tick();
    EXPECT_EQ(TakeLog(), "RequestStats - failed: 2\nReceived stats and achievements from Steam\n");
    EXPECT_EQ(Number("steam_stats_ready"), 1);
}

}  // namespace
