/*
 * Turns the friends, user, utils and apps interfaces into game built-ins. Each built-in gets its
 * interface through Steam_Interfaces and gives a fallback when the service is absent: 0,
 * "Unknown", empty text or a false flag. The overlay state is the only thing kept from one step to
 * the next. Steam_Friends_Init creates a CSteamFriendsCallbacks object, which registers for the
 * overlay callback and records each change; Steam_Friends_Shutdown destroys it.
 * F_SteamIsOverlayActivated reads that cached state. Another user's persona name reaches the game
 * as an async "user_persona_name" event through Steam_PostUserPersonaName, tagged with the request
 * id the built-in returned.
 */
#include "runner/net/SteamFriends.h"

#include "runner/core/Arguments.h"
#include "runner/core/Console.h"
#include "runner/core/Value.h"
#include "runner/core/BuiltinResult.h"
#include "runner/support/AsyncRequest.h"
#include "runner/net/Steam.h"
#include "runner/net/SteamCallback.h"
#include "runner/net/SteamResult.h"
#include "runner/support/DSMap.h"

namespace {

// Whether the overlay shows; the game only polls it.
class CSteamFriendsCallbacks {
public:
    // Written only by the overlay callback, which runs inside SteamAPI_RunCallbacks on the main
    // thread. It reads false until the first callback arrives.
    bool overlayActive = false;

private:
    void OnOverlayActivated(GameOverlayActivated_t* answer)
    {
        // The library sends the state as a byte, and any nonzero value counts as shown.
        overlayActive = answer->active != 0;
        MainConsole->Output(overlayActive ? "Steam overlay now active\n" : "Steam overlay now inactive\n");
    }

    // Registers for callback number 331 when this object is built, if the entry point is loaded.
    // It unregisters on destruction only if the library flagged it as registered, so the object's
    // lifetime is exactly the span in which overlay changes are seen.
    CCallback<CSteamFriendsCallbacks, GameOverlayActivated_t, GameOverlayActivated_t::k_iCallback> overlay_{
        this, &CSteamFriendsCallbacks::OnOverlayActivated};
};

// Null before Steam_Friends_Init and after Steam_Friends_Shutdown; the overlay-activated built-in
// checks for this.
CSteamFriendsCallbacks* g_friendsCallbacks = nullptr;

// The overlay built-in picks a dialog by index: argument 0 opens "Friends" and 5 opens
// "Achievements".
constexpr const char* kOverlayDialogs[] = {"Friends", "Community", "Players", "Settings", "OfficialGameGroup",
                                           "Achievements"};
// Six names, so any index outside 0..5 is rejected before the array is read.
constexpr int32_t kOverlayDialogCount = int32_t(sizeof kOverlayDialogs / sizeof kOverlayDialogs[0]);

// Null both when the services are not running and when the client did not hand out this interface.
ISteamFriends* FriendsService()
{
    SteamInterfaces* steam = Steam_Interfaces();
    return steam != nullptr ? steam->friends : nullptr;
}

ISteamUser* UserService()
{
    SteamInterfaces* steam = Steam_Interfaces();
    return steam != nullptr ? steam->user : nullptr;
}

ISteamUtils* UtilsService()
{
    SteamInterfaces* steam = Steam_Interfaces();
    return steam != nullptr ? steam->utils : nullptr;
}

ISteamApps* AppsService()
{
    SteamInterfaces* steam = Steam_Interfaces();
    return steam != nullptr ? steam->apps : nullptr;
}

}  // namespace

// The null check makes a second call keep the existing object and its registration, rather than
// registering a second receiver.
void Steam_Friends_Init()
{
    if (g_friendsCallbacks == nullptr)
        g_friendsCallbacks = new CSteamFriendsCallbacks();
}

void Steam_Friends_Shutdown()
{
    // Deleting null does nothing, so a second call is harmless.
    delete g_friendsCallbacks;  // unregisters the overlay callback
    g_friendsCallbacks = nullptr;
}

void Steam_PostUserPersonaName(int32_t id, CSteamID user, const char* name)
{
    // A null name is posted as empty text, so the event always carries a persona_name.
    const int32_t map = DsMap_CreateWithEntries(3, "id", double(id), kSteamNumberEntry, "event_type",
                                                0.0, "user_persona_name", "persona_name", 0.0,
                                                name != nullptr ? name : "");
    // The id is added as a 64-bit integer because a double cannot hold every 64-bit value exactly.
    DsMap_AddInt64(map, "steamid", int64_t(user));
    Async_PostEvent(map, ASYNC_EVENT_STEAM);
}

void F_SteamActivateOverlay(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    const int32_t dialog = VXGI32(args, 0);
    ISteamFriends* friends = FriendsService();
    // The result is 0 when there is no service or the index is out of range, and 1 once the
    // overlay has been asked.
    if (friends == nullptr || dialog < 0 || dialog >= kOverlayDialogCount) {
        Builtin_SetNumber(result, 0.0);
        return;
    }
    friends->ActivateGameOverlay(kOverlayDialogs[dialog]);
    Builtin_SetNumber(result, 1.0);
}

void F_SteamActivateOverlayBrowser(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    const char* url = VXGS(args, 0);
    ISteamFriends* friends = FriendsService();
    // A null URL is sent as empty text. The flag reports only whether the service was there, not
    // whether the overlay opened.
    if (friends != nullptr)
        friends->ActivateGameOverlayToWebPage(url != nullptr ? url : "");
    SteamResult_SetFlag(result, friends != nullptr);
}

void F_SteamActivateOverlayStore(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    // The script's 32-bit signed number is reinterpreted as the library's unsigned app id.
    const uint32_t app = uint32_t(VXGI32(args, 0));
    ISteamFriends* friends = FriendsService();
    if (friends != nullptr)
        friends->ActivateGameOverlayToStore(app, 0);
    SteamResult_SetFlag(result, friends != nullptr);
}

void F_SteamActivateOverlayUser(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    const char* dialog = VXGS(args, 0);
    // The 64-bit argument is passed straight through as the library's user id.
    const CSteamID user = CSteamID(VXGInt64(args, 1));
    ISteamFriends* friends = FriendsService();
    if (friends != nullptr)
        friends->ActivateGameOverlayToUser(dialog != nullptr ? dialog : "", user);
    SteamResult_SetFlag(result, friends != nullptr);
}

void F_SteamIsOverlayEnabled(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    // Short-circuits, so IsOverlayEnabled is never called without the utils interface.
    SteamResult_SetFlag(result, UtilsService() != nullptr && UtilsService()->IsOverlayEnabled());
}

void F_SteamIsOverlayActivated(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    // Reports the state cached by the callback rather than asking the library, and false before
    // init.
    SteamResult_SetFlag(result, g_friendsCallbacks != nullptr && g_friendsCallbacks->overlayActive);
}

void F_SteamGetPersonaName(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    SteamResult_SetText(result, FriendsService() != nullptr ? FriendsService()->GetPersonaName() : "Unknown");
}

void F_SteamGetUserPersonaName(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    const CSteamID user = CSteamID(VXGInt64(args, 0));
    ISteamFriends* friends = FriendsService();
    if (friends == nullptr) {
        Builtin_SetNumber(result, 0.0);
        return;
    }
    // True: the library must fetch the user first, and no event follows.
    const bool fetching = friends->RequestUserInformation(user, true);
    // An id is taken whether or not the name is already known, so the script always gets one to
    // match against the event. Only the already-known case posts the event here.
    const int32_t id = Async_TakeRequestId();
    if (!fetching)
        Steam_PostUserPersonaName(id, user, friends->GetFriendPersonaName(user));
    // Returns the request id, not the name; 0 means there was no service.
    Builtin_SetNumber(result, double(id));
}

void F_SteamGetUserSteamId(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    SteamResult_SetInt64(result, UserService() != nullptr ? int64_t(UserService()->GetSteamID()) : 0);
}

void F_SteamGetUserAccountId(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    // Keeps only the low 32 bits of the 64-bit id; for example, an id of 0x100000007 gives 7.
    Builtin_SetNumber(result, UserService() != nullptr ? double(uint32_t(UserService()->GetSteamID())) : 0.0);
}

void F_SteamIsUserLoggedOn(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    SteamResult_SetFlag(result, Steam_UserLoggedOn());
}

void F_SteamGetAppId(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    // 0 without the utils interface.
    Builtin_SetNumber(result, UtilsService() != nullptr ? double(UtilsService()->GetAppID()) : 0.0);
}

void F_SteamCurrentGameLanguage(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    SteamResult_SetText(result, AppsService() != nullptr ? AppsService()->GetCurrentGameLanguage() : "");
}

void F_SteamAvailableLanguages(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    // Empty text without the apps interface; otherwise the library's comma-separated list is
    // passed as is.
    SteamResult_SetText(result, AppsService() != nullptr ? AppsService()->GetAvailableGameLanguages() : "");
}
