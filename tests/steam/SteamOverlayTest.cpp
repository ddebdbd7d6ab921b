// The overlay, the user, friends' names, the app and screenshots through
// the stand-in library: overlay dialogs by index, the overlay's state from
// its callback, persona-name requests answered as events, the screenshot
// key reported once and screenshot files found in the save area first.

#include "runner/support/AsyncRequest.h"
#include "runner/net/SteamFriends.h"
#include "runner/net/SteamScreenshots.h"
#include "runner/net/SteamScreenshotsApi.h"
#include "steam/SteamServiceFixture.h"

namespace {

// The id the double gives as the user's own; the tests add small offsets to it to make other
// users' ids.
constexpr CSteamID kOwnId = 76561197960287930ull;  // the stand-in's user

using SteamOverlayTest = SteamServiceFixture;

TEST_F(SteamOverlayTest, OverlayOpensOnDialogsPagesStoreAndUsers)
{
    // Each case holds an overlay index, the expected return value, and the call expected in the
    // log, which is empty where the index is refused.
    struct Case {
        double index;
        double result;
        const char* call;
    };
    // Indexes 6 and -1 are refused with 0 and no call.
    const Case cases[] = {
        {0, 1, "ActivateGameOverlay Friends\n"},
        {4, 1, "ActivateGameOverlay OfficialGameGroup\n"},
        {5, 1, "ActivateGameOverlay Achievements\n"},
        {6, 0, ""},
        {-1, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(Number("steam_activate_overlay", Args(Real(c.index))), c.result);
        EXPECT_EQ(Calls(), c.call);
    }
    EXPECT_EQ(Number("steam_activate_overlay_browser", Args(::Text("https://example.org/"))), 1);
    EXPECT_EQ(Number("steam_activate_overlay_store", Args(Real(570))), 1);
    // The user id is passed as a raw 64-bit value and logged in full, as kOwnId + 1.
    EXPECT_EQ(Number("steam_activate_overlay_user", Args(::Text("steamid"), Raw(VALUE_INT64, int64_t(kOwnId + 1)))), 1);
    EXPECT_EQ(Calls(), "ActivateGameOverlayToWebPage https://example.org/\nActivateGameOverlayToStore 570\n"
                       "ActivateGameOverlayToUser steamid 76561197960287931\n");

    EXPECT_EQ(Number("steam_is_overlay_enabled"), 1);
    // The enabled answer follows the double's current state.
    Control<void (*)(bool)>("SteamDouble_SetOverlayEnabled")(false);
    EXPECT_EQ(Number("steam_is_overlay_enabled"), 0);
}

TEST_F(SteamOverlayTest, OverlayStateFollowsItsCallbackWithoutEvents)
{
    auto post = Control<void (*)(int, const void*, int)>("SteamDouble_PostCallback");
    // 1 and 0 fill the struct's first field, the activation flag.
    const GameOverlayActivated_t shown{1}, hidden{0};
    EXPECT_EQ(Number("steam_is_overlay_activated"), 0);
    post(GameOverlayActivated_t::k_iCallback, &shown, sizeof shown);
    EXPECT_EQ(Number("steam_is_overlay_activated"), 0);  // only the step delivers it
    Steam_Tick();
    // After the step, the stored state has changed and a log line has been written.
    EXPECT_EQ(Number("steam_is_overlay_activated"), 1);
    EXPECT_EQ(TakeLog(), "Steam overlay now active\n");
    post(GameOverlayActivated_t::k_iCallback, &hidden, sizeof hidden);
    Steam_Tick();
    EXPECT_EQ(Number("steam_is_overlay_activated"), 0);
    EXPECT_EQ(TakeLog(), "Steam overlay now inactive\n");
    // The overlay change is kept as state only; no event is queued.
    EXPECT_TRUE(TakeSteamEvents().empty());
}

TEST_F(SteamOverlayTest, UserAndAppAnswers)
{
    // The call goes straight through the registry so the value's kind can be checked: a 64-bit
    // integer, not a real.
    RValue id = calls_->Call("steam_get_user_steam_id");
    EXPECT_EQ(id.kind, uint32_t(VALUE_INT64));
    EXPECT_EQ(uint64_t(id.v64), kOwnId);
    EXPECT_EQ(Number("steam_get_user_account_id"), 22202);  // the id's low 32 bits
    EXPECT_EQ(Number("steam_get_app_id"), 480);
    EXPECT_EQ(TextOf("steam_get_persona_name"), "Player One");
    EXPECT_EQ(TextOf("steam_current_game_language", Args(Real(0))), "german");
    EXPECT_EQ(TextOf("steam_available_languages", Args(Real(0))), "english,german,french");
    EXPECT_EQ(Number("steam_is_user_logged_on"), 1);
    Control<void (*)(bool)>("SteamDouble_SetLoggedOn")(false);
    EXPECT_EQ(Number("steam_is_user_logged_on"), 0);
}

TEST_F(SteamOverlayTest, PersonaNameAtHandArrivesAsAnEventAndFetchedOnesNever)
{
    auto persona = Control<void (*)(uint64_t, const char*, bool)>("SteamDouble_SetPersona");
    // The third argument marks a name that must be fetched first: false for the user's own name,
    // true for kOwnId + 7.
    persona(kOwnId, "Player \"One\"", false);
    persona(kOwnId + 7, "Far Away", true);

    const int32_t k = Async_NextRequestId();
    // A name already known still yields a request id, and its event comes at once.
    EXPECT_EQ(Number("steam_get_user_persona_name", Args(Raw(VALUE_INT64, int64_t(kOwnId)))), k);
    EXPECT_GT(Async_NextRequestId(), k);  // the next request of any service comes after k
    const int32_t fetched = Async_NextRequestId();
    EXPECT_EQ(Number("steam_get_user_persona_name", Args(Raw(VALUE_INT64, int64_t(kOwnId + 7)))), fetched);
    // Both requests are logged with 1 as their second argument.
    EXPECT_EQ(Calls(), "RequestUserInformation 76561197960287930 1\nRequestUserInformation 76561197960287937 1\n");

    const std::vector<SteamEvent> events = TakeSteamEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, ASYNC_EVENT_STEAM);
    EXPECT_EQ(events[0].number.at("id"), k);
    EXPECT_EQ(events[0].text.at("event_type"), "user_persona_name");
    EXPECT_EQ(events[0].text.at("persona_name"), "Player \"One\"");
    EXPECT_EQ(uint64_t(events[0].int64.at("steamid")), kOwnId);
    // The fetched name brings no event even after a step.
    Steam_Tick();
    EXPECT_TRUE(TakeSteamEvents().empty());
}

TEST_F(SteamOverlayTest, ScreenshotKeyIsHookedAndReportedOnce)
{
    auto registered = Control<int (*)()>("SteamDouble_RegisteredCount");
    // The key was taken over at start: start again to see it.
    Steam_ResetGlobals();
    Steam_Init(480, bin_.string());
    EXPECT_NE(Calls().find("HookScreenshots 1\n"), std::string::npos);

    auto post = Control<void (*)(int, const void*, int)>("SteamDouble_PostCallback");
    const ScreenshotRequested_t request{};
    post(ScreenshotRequested_t::k_iCallback, &request, sizeof request);
    // Two requests posted before one step read as a single request.
    post(ScreenshotRequested_t::k_iCallback, &request, sizeof request);
    EXPECT_EQ(Number("steam_is_screenshot_requested"), 0);
    Steam_Tick();
    EXPECT_EQ(Number("steam_is_screenshot_requested"), 1);
    // Reading the flag clears it, so the second read gives 0.
    EXPECT_EQ(Number("steam_is_screenshot_requested"), 0);

    // Shut down, the two callbacks are gone and their state reads as off.
    const int before = registered();
    post(ScreenshotRequested_t::k_iCallback, &request, sizeof request);
    Steam_Screenshots_Shutdown();
    Steam_Friends_Shutdown();
    EXPECT_EQ(registered(), before - 2);
    Steam_Tick();
    EXPECT_EQ(Number("steam_is_screenshot_requested"), 0);
    EXPECT_EQ(Number("steam_is_overlay_activated"), 0);
}

TEST_F(SteamOverlayTest, ScreenshotFilesAreTakenFromTheSaveAreaFirst)
{
    Write(game + "/shot.png", "shipped");
    Write(save + "/shot.png", "made by the game");
    Write(game + "/title.png", "shipped");
    // The save area's shot.png wins over the game folder's, while title.png exists only in the
    // game folder and is taken from there; the return values count up from 1.
    EXPECT_EQ(Number("steam_send_screenshot", Args(::Text("shot.png"), Real(640), Real(360))), 1);
    EXPECT_EQ(Number("steam_send_screenshot", Args(::Text("title.png"), Real(32), Real(16))), 2);
    EXPECT_EQ(Calls(), "AddScreenshotToLibrary " + save + "/shot.png - 640x360\n"
                       "AddScreenshotToLibrary " + game + "/title.png - 32x16\n");
    // A file found in neither place returns -1 and logs a message, with no call.
    EXPECT_EQ(Number("steam_send_screenshot", Args(::Text("none.png"), Real(1), Real(1))), -1);
    EXPECT_EQ(TakeLog(), "steam_send_screenshot: failed to find file none.png\n");
    EXPECT_EQ(Calls(), "");
}

// A client that hands out no friends interface (nor any fetched after it):
// the built-ins answer without it instead of calling through null.
class SteamWithoutFriendsTest : public SteamServiceFixture {
protected:
    // Prepare and Start split the fixture's setup so that the friends interface can be withheld
    // between them.
    void SetUp() override
    {
        Prepare();
        Control<void (*)(const char*)>("SteamDouble_Withhold")("SteamFriends");
        Start();
    }
};

TEST_F(SteamWithoutFriendsTest, BuiltinsAnswerWithoutTheMissingInterfaces)
{
    // Each built-in falls back to 0, "Unknown", empty text or -1, with no call and no event.
    EXPECT_EQ(Number("steam_activate_overlay", Args(Real(1))), 0);
    EXPECT_EQ(Number("steam_activate_overlay_browser", Args(::Text("https://example.org/"))), 0);
    EXPECT_EQ(TextOf("steam_get_persona_name"), "Unknown");
    EXPECT_EQ(Number("steam_is_overlay_enabled"), 0);
    EXPECT_EQ(Number("steam_get_app_id"), 0);
    EXPECT_EQ(TextOf("steam_current_game_language", Args(Real(0))), "");
    EXPECT_EQ(Number("steam_get_user_persona_name", Args(Raw(VALUE_INT64, int64_t(kOwnId)))), 0);
    EXPECT_EQ(Number("steam_send_screenshot", Args(::Text("none.png"), Real(1), Real(1))), -1);
    EXPECT_EQ(Number("steam_get_user_account_id"), 22202);  // the user came before the friends
    EXPECT_EQ(Calls(), "");
    EXPECT_TRUE(TakeSteamEvents().empty());
}

}  // namespace
