// The steam_* built-ins without the platform service: every one gives its
// not-initialised answer, and calls nothing.

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "common/CallBuiltin.h"
#include "functions/BuiltinCalls.h"
#include "runner/core/BuiltinTable.h"
#include "runner/core/Console.h"
#include "runner/data/GameHeader.h"
#include "runner/functions/SteamBuiltins.h"
#include "runner/net/Steam.h"

namespace {

TEST(SteamBuiltinsTest, EveryBuiltinGivesItsNotInitialisedAnswer)
{
    // Globals and the function table are cleared first, so the count below covers only what
    // InitSteamFunctions registers.
    Steam_ResetGlobals();
    Function_ClearTable();
    GameHeader.steamAppId = 0;
    TErrStreamConsole log;
    tagIConsole* saved = MainConsole;
    // The console is swapped only around registration, so `log` holds just what start-up printed.
    MainConsole = &log;
    InitSteamFunctions();
    MainConsole = saved;
    EXPECT_STREQ(log.Text(), "");  // app id 0: no start attempted

    // The four sets sort names by expected answer; any steam_ name in none of them must give the
    // number -1.
    const std::set<std::string> zero = {"steam_activate_overlay_browser", "steam_activate_overlay_user",
                                        "steam_activate_overlay_store", "steam_get_user_persona_name",
                                        "steam_initialised"};
    const std::set<std::string> int64MinusOne = {"steam_get_user_steam_id", "steam_ugc_create_query_user",
                                                 "steam_ugc_create_query_user_ex", "steam_ugc_create_query_all",
                                                 "steam_ugc_create_query_all_ex"};
    const std::set<std::string> empty = {"steam_get_persona_name", "steam_file_read", "steam_current_game_language",
                                         "steam_available_languages"};
    const std::set<std::string> undefined = {"steam_ugc_start_item_update", "steam_reset_all_stats",
                                             "steam_reset_all_stats_achievements"};

    int32_t registered = 0;
    for (int32_t i = 0; i < Function_Count; ++i) {
        const std::string name = Function_Table[i].name;
        if (name.rfind("steam_", 0) != 0)
            continue;
        ++registered;
        SCOPED_TRACE(name);
        std::vector<RValue> args;
        // Each built-in gets as many arguments as its table entry's argc, each the number 1.
        for (int32_t a = 0; a < Function_Table[i].argc; ++a)
            args.push_back(NumberArg(1));
        RValue result = CallBuiltin(name.c_str(), std::move(args));
        if (zero.count(name) != 0) {
            EXPECT_EQ(result.kind, uint32_t(VALUE_NUMBER));
            EXPECT_EQ(result.val, 0.0);
        } else if (int64MinusOne.count(name) != 0) {
            EXPECT_EQ(result.kind, uint32_t(VALUE_INT64));
            EXPECT_EQ(result.v64, -1);
        } else if (empty.count(name) != 0) {
            ASSERT_EQ(result.kind, uint32_t(VALUE_STRING));
            EXPECT_STREQ(Value_GetCString(&result), "");
        } else if (undefined.count(name) != 0) {
            EXPECT_EQ(result.kind, uint32_t(VALUE_UNDEFINED));
        } else {
            EXPECT_EQ(result.kind, uint32_t(VALUE_NUMBER));
            EXPECT_EQ(result.val, -1.0);
        }
        Value_Release(&result);
    }
    // Adding or removing a steam_ built-in changes this count of 82.
    EXPECT_EQ(registered, 82);
    EXPECT_FALSE(Steam_IsInitialised());
    // The table is cleared again so later tests do not inherit the steam entries.
    Function_ClearTable();
}

TEST(SteamBuiltinsTest, ActivateOverlayReadsItsArgumentEvenWithoutTheService)
{
    Steam_ResetGlobals();
    GameHeader.steamAppId = 0;
    BuiltinCalls calls{InitSteamFunctions};
    RValue result = calls.Call("steam_activate_overlay", Args(Text("abc")));
    // Even without the service, a string given as argument 1 is rejected with a type report.
    EXPECT_TRUE(calls.OnlyReport("steam_activate_overlay argument 1 incorrect type (string)", true));
    Value_Release(&result);
    // The others answer without looking at what they were given.
    EXPECT_EQ(calls.Number("steam_activate_overlay_store", Args(Text("abc"))), 0);
    EXPECT_TRUE(calls.reports.empty());
}

}  // namespace
