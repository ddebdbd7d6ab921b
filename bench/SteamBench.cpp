// The platform service's step with 1,000 leaderboard requests on the test
// double: half score posts, half score requests, all queued on a board
// whose find is still out. "send" times the Steam_Tick in which the find
// arrives and every queued request goes out; "answers" times the next one,
// which handles the 1,000 answers (upload events posted, download contexts
// filled). The double is loaded afresh for every round, so each starts
// with an empty board table.
#include <benchmark/benchmark.h>

#include <dlfcn.h>

#include <filesystem>
#include <string>

#include "runner/core/Console.h"
#include "runner/core/Value.h"
#include "runner/support/AsyncRequest.h"
#include "runner/net/Steam.h"
#include "runner/net/SteamLeaderboards.h"
#include "runner/support/DSMap.h"
#include "runner/support/DataStructures.h"

namespace {

constexpr int kRequests = 1000;

DummyConsole g_quiet;

// Starts the service afresh on a fresh double (its state goes with it) and
// answers the double's control entry point `name`.
template <class Function>
Function Restart(const char* name)
{
    MainConsole = &g_quiet;
    OutputConsole = &g_quiet;
    Steam_ResetGlobals();
    Steam_Init(480, STEAM_DOUBLE_DIR);
    void* library = dlopen(STEAM_DOUBLE_DIR "/libsteam_api.so", RTLD_NOW | RTLD_NOLOAD);
    if (library == nullptr)
        return nullptr;
    auto function = reinterpret_cast<Function>(dlsym(library, name));
    dlclose(library);  // the service's own reference keeps it loaded
    return function;
}

template <class Function>
Function Control(const char* name)
{
    void* library = dlopen(STEAM_DOUBLE_DIR "/libsteam_api.so", RTLD_NOW | RTLD_NOLOAD);
    if (library == nullptr)
        return nullptr;
    auto function = reinterpret_cast<Function>(dlsym(library, name));
    dlclose(library);
    return function;
}

void Call(void (*builtin)(RValue&, CInstance*, CInstance*, int, RValue*), const std::string& board, double a,
          double b)
{
    RValue args[3];
    for (RValue& arg : args)
        arg.flags = 0;
    Value_InitString(&args[0], board.c_str());
    args[1].kind = VALUE_NUMBER;
    args[1].val = a;
    args[2].kind = VALUE_NUMBER;
    args[2].val = b;
    RValue result;
    result.flags = 0;
    result.kind = VALUE_UNDEFINED;
    builtin(result, nullptr, nullptr, 3, args);
    Value_Release(&args[0]);
    Value_Release(&result);
}

// Delivers and drops every finished context, as the asynchronous stage.
void Drain()
{
    for (;;) {
        HTTP_REQ_CONTEXT* context = Async_FirstRequest();
        while (context != nullptr && context->state != REQUEST_COMPLETE)
            context = context->next;
        if (context == nullptr)
            return;
        int32_t map = -1;
        context->process(context, context->userData, &map);
        DsMap_DestroySlot(map);
        if (context->cleanup != nullptr)
            context->cleanup(context);
        HttpRequest_Remove(context);
    }
}

void BM_SteamTickLeaderboards(benchmark::State& state)
{
    const bool answers = state.range(0) == 1;
    for (auto _ : state) {
        state.PauseTiming();
        auto addBoard = Restart<void (*)(const char*, uint64_t)>("SteamDouble_AddLeaderboard");
        if (addBoard == nullptr || !Steam_IsInitialised()) {
            state.SkipWithError("the test double did not start");
            break;
        }
        Steam_Tick();  // the user's stats
        addBoard("Board", 100000);
        Control<void (*)(int)>("SteamDouble_SetAnswerDelay")(1);
        for (int i = 0; i < kRequests / 2; ++i) {
            Call(F_SteamUploadScoreExt, "Board", i, 0);
            Call(F_SteamDownloadScores, "Board", 1, 10);
        }
        Control<void (*)(int)>("SteamDouble_SetAnswerDelay")(0);
        Steam_Tick();  // the find is one pass away
        if (answers)
            Steam_Tick();  // the find: every request goes out
        state.ResumeTiming();
        Steam_Tick();
        state.PauseTiming();
        Steam_Tick();
        Steam_Tick();
        Drain();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRequests);
    Steam_ResetGlobals();
}
BENCHMARK(BM_SteamTickLeaderboards)->ArgName("answers")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
