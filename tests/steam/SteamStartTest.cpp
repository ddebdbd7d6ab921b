// Start-up, per-step service and shut-down of the platform service, with
// the stand-in library copied beside a pretend program folder.

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "runner/core/Console.h"
#include "runner/functions/SteamBuiltins.h"
#include "runner/net/Steam.h"
#include "runner/net/SteamCallback.h"
#include "tests/common/SteamDoubleDir.h"

namespace fs = std::filesystem;

namespace {

// Payload for the posted callbacks and completed calls in the delivery test; its value tells the
// receiver which post it came from.
struct Answer {
    int value;
};

// Each test gets a fresh temporary folder as the program's folder, and both consoles are swapped
// for capturing ones so that start-up and shut-down lines can be compared exactly. TearDown closes
// any handle the test took, resets the service, puts the consoles back and deletes the folder.
class SteamStartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A start, even a failed one, is remembered until reset, so any state left by an earlier
        // test is cleared first.
        Steam_ResetGlobals();
        savedMain_ = MainConsole;
        savedOutput_ = OutputConsole;
        MainConsole = &main_;
        OutputConsole = &output_;
        // mkdtemp overwrites the six X characters in place, so the array must be writable, and
        // afterwards it holds the created folder's name.
        char pattern[] = "/tmp/steam-start-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
    }
    void TearDown() override
    {
        // A handle is closed only if Control or the test opened one; even a RTLD_NOLOAD open adds
        // a reference when the library is present, so that handle must be closed as well.
        if (double_ != nullptr)
            dlclose(double_);
        // Reset again so that the next test finds no service running.
        Steam_ResetGlobals();
        MainConsole = savedMain_;
        OutputConsole = savedOutput_;
        fs::remove_all(folder_);
    }

    // Puts the stand-in ("full" or "lacking") beside the program.
    void PlaceDouble(const char* variant)
    {
        fs::copy_file(fs::path(STEAM_DOUBLE_DIR) / variant / "libsteam_api.so", folder_ / "libsteam_api.so");
    }
    // The running stand-in's control entry point `name`.
    template <class Function>
    Function Control(const char* name)
    {
        // RTLD_NOLOAD only finds a library that is already loaded. Before a start, or after a
        // start that failed to load, this yields null, and so does the function pointer; tests use
        // that null to show the library is not loaded.
        if (double_ == nullptr)
            double_ = dlopen((folder_ / "libsteam_api.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
        return double_ != nullptr ? reinterpret_cast<Function>(dlsym(double_, name)) : nullptr;
    }

    std::string Main() const { return main_.Text(); }

    TErrStreamConsole main_;
    TErrStreamConsole output_;
    tagIConsole* savedMain_ = nullptr;
    tagIConsole* savedOutput_ = nullptr;
    fs::path folder_;
    void* double_ = nullptr;
};

// Builds the expected start of the main log for a start that cannot load the library: the appid
// file's path, any appId line, then "Steam_Init". For the folder /tmp/x with no appId line it
// gives "steamfile:/tmp/x/steam_appid.txt\nSteam_Init\n".
std::string FailedLoadLog(const std::string& folder, const std::string& appIdLine)
{
    std::ostringstream out;
    out << "steamfile:" << folder << "/steam_appid.txt\n" << appIdLine << "Steam_Init\n";
    return out.str();
}

// The appId decides the file. A positive id is written to steam_appid.txt as its decimal text. A
// negative one writes no file and is logged as its absolute value, so -12345 logs 12345. The
// largest 32-bit id is written unchanged.
TEST_F(SteamStartTest, AppIdDecidesFileAndStartWithoutLibrary)
{
    struct Case {
        int32_t appId;
        const char* fileText;   // null: no file written
        const char* appIdLine;  // logged before the start
    };
    const Case cases[] = {
        {12345, "12345", ""},
        {-12345, nullptr, "Steam being initialised with appId 12345\n"},
        {2147483647, "2147483647", ""},
    };
    // Each case resets the service and empties the log and the file, so one case's output cannot
    // satisfy the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.appId);
        Steam_ResetGlobals();
        main_.length = 0;
        main_.text[0] = '\0';
        fs::remove(folder_ / "steam_appid.txt");
        Steam_Init(c.appId, folder_.string());
        if (c.fileText != nullptr) {
            std::ifstream file(folder_ / "steam_appid.txt", std::ios::binary);
            std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            EXPECT_EQ(text, c.fileText);
        } else {
            EXPECT_FALSE(fs::exists(folder_ / "steam_appid.txt"));
        }
        const std::string log = Main();
        // rfind with a start position of 0 can match only at the very beginning, so this checks
        // that the log starts with the expected lines, not merely that it contains them.
        EXPECT_EQ(log.rfind(FailedLoadLog(folder_.string(), c.appIdLine), 0), 0u) << log;
        // The loader's own error text after "error " depends on the system, so only the fixed
        // prefix is checked.
        EXPECT_NE(log.find("ERROR: Failed to load libsteam_api.so error "), std::string::npos) << log;
        EXPECT_NE(log.find("Failed LoadSteamLib() call: Error loading libsteam_api.so\n"
                           "SteamInit failed: Error loading libsteam_api.so\n"),
                  std::string::npos)
            << log;
        EXPECT_FALSE(Steam_IsInitialised());
    }
    // A failed start is not tried again.
    main_.length = 0;
    // There is no reset before this call: the failed start of the last case still counts, so the
    // only line logged is the already-initialised one.
    Steam_Init(12345, folder_.string());
    EXPECT_STREQ(main_.Text(), "Steam already initialised\n");
}

// An appId of zero means no start at all. Nothing is written to the folder, nothing is logged, a
// step does nothing, and shutting down only reports that the service was not initialised.
TEST_F(SteamStartTest, AppIdZeroLeavesEverythingAlone)
{
    Steam_Init(0, folder_.string());
    EXPECT_TRUE(fs::is_empty(folder_));
    EXPECT_STREQ(main_.Text(), "");
    Steam_Tick();
    Steam_Shutdown();
    EXPECT_STREQ(output_.Text(), "Not shutting down steam as it is not initialised\n");
}

// The "lacking" variant has a missing entry point. The first ERROR line must name
// SteamAPI_UnregisterCallResult, and no other ERROR line may follow.
TEST_F(SteamStartTest, MissingEntryPointIsNamedOnceAndFailsTheStart)
{
    PlaceDouble("lacking");
    Steam_Init(480, folder_.string());
    const std::string log = Main();
    // Finding this message at the same position as the first "ERROR: " of any kind shows that it
    // is the first error logged.
    EXPECT_EQ(log.find("ERROR: Failed to find function SteamAPI_UnregisterCallResult error "), log.find("ERROR: "))
        << log;
    // Searching again from one past the first error finds nothing, so exactly one error is
    // reported.
    EXPECT_EQ(log.find("ERROR: ", log.find("ERROR: ") + 1), std::string::npos) << log;
    EXPECT_NE(log.find("Failed LoadSteamLib() call: Failed to find steam api functions\n"
                       "SteamInit failed: Failed to find steam api functions\n"),
              std::string::npos)
        << log;
    EXPECT_FALSE(Steam_IsInitialised());
}

TEST_F(SteamStartTest, RefusingClientFailsTheStartAndFreesTheLibrary)
{
    PlaceDouble("full");
    auto setInitSafe = Control<void (*)(bool)>("SteamDouble_SetInitSafeResult");
    // Control opens with RTLD_NOLOAD, so null here shows that the library is not yet in the
    // process.
    ASSERT_EQ(setInitSafe, nullptr);  // not loaded before the start
    // Load it ourselves to set its answer; the start then shares it.
    double_ = dlopen((folder_ / "libsteam_api.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(double_, nullptr);
    reinterpret_cast<void (*)(bool)>(dlsym(double_, "SteamDouble_SetInitSafeResult"))(false);
    Steam_Init(480, folder_.string());
    EXPECT_NE(Main().find("SteamAPI_InitSafe() failed\n"), std::string::npos) << Main();
    EXPECT_NE(Main().find("SteamInit failed: "), std::string::npos) << Main();
    EXPECT_FALSE(Steam_IsInitialised());
    // After the refused start no interface table remains.
    EXPECT_EQ(Steam_Interfaces(), nullptr);
}

// A receiver of callbacks and call results that records where they ran.
struct Receiver {
    // Records the value and the thread it ran on, so the test can show that delivery happened on
    // the test's own thread and not on the worker that posted.
    void OnAnswer(Answer* answer) { seen.push_back({answer->value, std::this_thread::get_id(), false}); }
    void OnResult(Answer* answer, bool ioFailure)
    {
        seen.push_back({answer->value, std::this_thread::get_id(), ioFailure});
    }
    // ioFailure is always false for plain callbacks; for call results it is the flag given with
    // the completion.
    struct Seen {
        int value;
        std::thread::id thread;
        bool ioFailure;
    };
    std::vector<Seen> seen;
};

// A full start logs each service's init in order. Callbacks and call results posted from another
// thread are then held until Steam_Tick, which runs them on the calling thread.
TEST_F(SteamStartTest, StartedServiceDeliversOnTheMainThreadAndShutsDown)
{
    PlaceDouble("full");
    Steam_Init(480, folder_.string());
    const std::string expected = "steamfile:" + (folder_ / "steam_appid.txt").string() +
                                 "\n"
                                 "Steam_Init\n"
                                 "Steam - SteamAPI_InitSafe\n"
                                 "Steam - SteamClient()->SetWarningMessageHook()\n"
                                 "Steam - Steam_UserStats_Init()\n"
                                 "Steam - Steam_RemoteStorage_Init()\n"
                                 "Steam - Steam_Screenshots_Init()\n"
                                 "Steam - Steam_Friends_Init()\n"
                                 "Steam - Steam_UGC_Init()\n"
                                 "Found 0 subscribed items\n"
                                 "g_bSteamInitialised being set to true"
                                 "Steam_Init\n"
                                 "LoadSteamLib and _steamInit both ok\n";
    EXPECT_EQ(Main(), expected);
    ASSERT_TRUE(Steam_IsInitialised());
    ASSERT_NE(Steam_Interfaces(), nullptr);
    // The video interface being set shows that the start reached the last interface lookup.
    EXPECT_NE(Steam_Interfaces()->video, nullptr);  // the last one asked for

    auto post = Control<void (*)(int, const void*, int)>("SteamDouble_PostCallback");
    auto complete = Control<void (*)(SteamAPICall_t, const void*, int, bool)>("SteamDouble_CompleteCall");
    auto warn = Control<void (*)(const char*)>("SteamDouble_Warn");
    auto registered = Control<int (*)()>("SteamDouble_RegisteredCount");
    ASSERT_TRUE(post && complete && warn && registered);

    Receiver receiver;
    // Counts the receivers the running services registered for themselves, so the checks below
    // measure only this test's own.
    const int services = registered();  // the running services' own receivers
    {
        // The callback registers when it is built and unregisters when it leaves scope at the
        // closing brace, which the count after the block checks.
        CCallback<Receiver, Answer, 331> callback(&receiver, &Receiver::OnAnswer);
        CCallResult<Receiver, Answer> refused;
        // Handle 0 registers nothing, so the count rises by two: the callback and the result bound
        // to 7.
        refused.Set(0, &receiver, &Receiver::OnResult);  // handle 0 binds nothing
        CCallResult<Receiver, Answer> result;
        result.Set(6, &receiver, &Receiver::OnResult);
        result.Set(7, &receiver, &Receiver::OnResult);  // re-binding lets go of 6
        EXPECT_EQ(registered(), services + 2);

        const Answer one{1}, two{2}, stale{6}, seven{7};
        std::thread worker([&] {
            post(331, &one, sizeof one);
            post(332, &two, sizeof two);  // nobody listens
            // Handle 6 completes after the result was bound again to 7, so it reaches nobody; only
            // the values 1 and 7 are seen.
            complete(6, &stale, sizeof stale, false);
            complete(7, &seven, sizeof seven, true);
        });
        // Joining before the step means every post is already queued, so the empty check that
        // follows shows that posting alone runs nothing.
        worker.join();
        EXPECT_TRUE(receiver.seen.empty());  // nothing runs outside the step
        Steam_Tick();
        ASSERT_EQ(receiver.seen.size(), 2u);
        EXPECT_EQ(receiver.seen[0].value, 1);
        EXPECT_EQ(receiver.seen[1].value, 7);
        EXPECT_TRUE(receiver.seen[1].ioFailure);
        for (const Receiver::Seen& s : receiver.seen)
            EXPECT_EQ(s.thread, std::this_thread::get_id());
        // A call result that has been delivered is no longer active.
        EXPECT_FALSE(result.IsActive());
    }
    // Leaving the block destroyed all three receivers, so the count falls back to the services'
    // own.
    EXPECT_EQ(registered(), services);

    // The warning hook set during the start sends the library's warnings to the main log.
    warn("low disk\n");
    EXPECT_NE(Main().find("low disk\n"), std::string::npos);

    auto shutdowns = Control<int (*)()>("SteamDouble_ShutdownCount");
    ASSERT_NE(shutdowns, nullptr);
    // Shut-down calls the library's shutdown once, unregisters every receiver, and writes nine
    // numbered lines to the output console.
    Steam_Shutdown();
    EXPECT_EQ(shutdowns(), 1);
    EXPECT_EQ(registered(), 0);  // the services let go of everything
    EXPECT_STREQ(output_.Text(),
                 "Steam_Shutdown1\nSteam_Shutdown2\nSteam_Shutdown3\nSteam_Shutdown4\nSteam_Shutdown5\n"
                 "Steam_Shutdown6\nSteam_Shutdown7\nSteam_Shutdown8\nSteam_Shutdown9\n");
    EXPECT_FALSE(Steam_IsInitialised());
    EXPECT_EQ(Steam_Interfaces(), nullptr);
}

}  // namespace
