/*
 * Keeps the ad state on o_AdManager and drives it from events. Create registers the interstitial
 * and rewarded placements and zeroes the listed flags. Step derives mIsVideoAdAvailable and
 * mIsRewardedVideoContinueAvailable, room end (Other_5) asks for loads guarded by the loading
 * flags, and user events 0 to 2 show videos. The social event (Other_70) routes the extension's
 * status for each tag to InterstitialAnswer and RewardedAnswer. A load request sets a loading
 * flag, and only a later event clears it (an interstitial failure or show, or a rewarded show),
 * after which a room end can ask again.
 */
#include "game/scores/AdManager.h"

#include <string>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/scores/AdEntryPoints.h"
#include "game/scores/ScoresSupport.h"

GAME_BUILTIN(audio_sound_gain)
GAME_BUILTIN(ds_map_find_value)
GAME_BUILTIN(event_inherited)
GAME_BUILTIN(event_perform)
GAME_BUILTIN(extension_stubfunc_real)
GAME_BUILTIN(extension_stubfunc_string)
GAME_BUILTIN(show_debug_message)
GAME_BUILTIN(string)
GAME_BUILTIN_VARIABLE(async_load)
GAME_BUILTIN_VARIABLE(current_time)
GAME_BUILTIN_VARIABLE(os_type)
GAME_BUILTIN_VARIABLE(room)

namespace {

// Placement tags, registered in Create and used as keys into async_load in Other_70.
constexpr const char* kVideoTag = "video_tag";
constexpr const char* kRewardTag = "reward_tag";
// The ad account's identifiers belong to the mobile builds; the desktop
// never passes them, so none is kept here.
constexpr const char* kIosAppIdentifier = "";
constexpr const char* kAndroidAppIdentifier = "";
constexpr const char* kNetworkIdentifier = "";
constexpr double kOsIos = 3;
constexpr double kOsAndroid = 4;
// An interstitial comes every kRounds rounds; Step treats it as due from a round count of kRounds
// − 1.
constexpr double kRounds = 5;
constexpr double kCharacterSelectRoom = 4;
constexpr double kCoinVideoPay = 100;
constexpr double kEventOther = 7;
constexpr double kUserEvent0 = 10;

// Every ad extension call goes through this one stub built-in; only the arguments tell the calls
// apart, and the call's real result is returned.
game::Value Extension(CInstance* self, CInstance* other, std::initializer_list<game::Value> args)
{
    return game::Call(bi::extension_stubfunc_real, self, other, args);
}

void Log(CInstance* self, CInstance* other, const char* line)
{
    game::Call(bi::show_debug_message, self, other, {line});
}

// The status a placement's tag carries in the event, as text ("undefined"
// when the event does not name the placement).
std::string Status(CInstance* self, CInstance* other, const char* tag)
{
    // Looks up the tag in the current async_load map; string() turns any entry, present or not,
    // into text, so the comparisons below always compare text.
    const game::Value status =
        game::Call(bi::ds_map_find_value, self, other, {game::Get(self, bv::async_load), tag});
    return game::Call(bi::string, self, other, {status}).Text();
}

// Every music manager at the volume factor: 0 silences, 1 restores.
void SetMusicVolume(CInstance* self, CInstance* other, double factor)
{
    CInstance* manager = self;
    CInstance* managerOther = other;
    game::With(obj::o_MusicMan, manager, managerOther, [&](CInstance* music, CInstance* by) {
        // mVolumeMod stores the factor, and the gain applied at once is mVolume × factor with a 0
        // ms fade; for example, 0.8 × 0 = 0.
        game::Set(music, gv::mVolumeMod, factor);
        game::Call(bi::audio_sound_gain, music, by,
                   {game::Get(music, gv::mMusicType), game::Get(music, gv::mVolume).Real() * factor, 0});
    });
}

// Music volume is changed only when this save setting is on, so music that is off is never
// touched.
bool MusicOn() { return game::GetOf(obj::o_SaveData, gv::playMusic).Bool(); }

// A shown rewarded video: nothing loaded, no reward yet, a new load may be
// asked for.
void RewardedVideoShown(CInstance* self, CInstance* other)
{
    // The extension call with the rewarded tag comes first; the flags then record that the loaded
    // video is spent.
    Extension(self, other, {kRewardTag});
    game::Set(self, gv::mRewardedVideoLoaded, 0);
    game::Set(self, gv::mRewardReceived, 0);
    game::Set(self, gv::mIsLoadingRewardedVideoAd, 0);
    // Records the time of the show in the runner's current_time units.
    game::Set(self, gv::mTimeSinceAd, game::Get(self, bv::current_time));
}

void InterstitialAnswer(CInstance* self, CInstance* other, const std::string& status)
{
    // Statuses not listed here, including "undefined" for an event that does not name this tag,
    // change nothing.
    if (status == "loaded") {
        Log(self, other, ">>>>>>>>>>>>>>>>>>INTERSTITIAL VIDEO LOADED");
        game::Set(self, gv::mVideoLoaded, 1);
    } else if (status == "closed") {
        Log(self, other, ">>>>>>>>>>>>>>>>>>INTERSTITIAL VIDEO CLOSED");
        // The room change the interstitial held back happens now.
        CInstance* manager = self;
        CInstance* managerOther = other;
        game::With(obj::o_TransitionOut, manager, managerOther, [&](CInstance* transition, CInstance* by) {
            game::Call(bi::event_perform, transition, by, {kEventOther, kUserEvent0});
        });
    } else if (status == "loadFailed") {
        Log(self, other, ">>>>>>>>>>>>>>>>>>INTERSTITIAL VIDEO FAIL TO LOAD");
        // Clearing mIsLoadingVideoAd lets the next room end request the interstitial again.
        game::Set(self, gv::mVideoLoaded, 0);
        game::Set(self, gv::mIsLoadingVideoAd, 0);
    }
}

// A rewarded video closed: the music comes back on the select screen, and
// a received reward pays 100 coins there or the continue elsewhere.
void RewardedVideoClosed(CInstance* self, CInstance* other)
{
    // Read before the reward check, so the music returns on the select screen even without a
    // reward.
    const bool selectScreen = game::Equal(game::Get(self, bv::room), kCharacterSelectRoom);
    if (selectScreen && MusicOn())
        SetMusicVolume(self, other, 1);
    if (!game::Get(self, gv::mRewardReceived).Bool())
        return;
    CInstance* manager = self;
    CInstance* managerOther = other;
    if (selectScreen) {
        // Adds 100 coins, then each character display refreshes through set_character_name_display
        // with its mCharIndex.
        game::SetOf(obj::o_SaveData, gv::coins, game::GetOf(obj::o_SaveData, gv::coins).Real() + kCoinVideoPay);
        game::With(obj::o_CharacterDisplay, manager, managerOther, [&](CInstance* display, CInstance* by) {
            game::CallScript(scr::set_character_name_display, display, by, {game::Get(display, gv::mCharIndex)});
        });
        return;
    }
    // Anywhere else the reward becomes a continue: videoContinued is set, and each continue button
    // is marked both activated and disabled.
    game::With(obj::o_ContinueVideo, manager, managerOther, [&](CInstance* button, CInstance*) {
        game::SetOf(obj::o_GlobalVars, gv::videoContinued, 1);
        game::Set(button, gv::mActivated, 1);
        game::Set(button, gv::mDisabled, 1);
    });
}

void RewardedAnswer(CInstance* self, CInstance* other, const std::string& status)
{
    if (status == "loaded") {
        Log(self, other, ">>>>>>>>>>>>>>>>>>REWARDED VIDEO LOADED");
        game::Set(self, gv::mRewardedVideoLoaded, 1);
        // Unlocks the continue button only if it was disabled and the continue has not been used;
        // a used continue keeps the button locked.
        if (game::Exists(self, other, obj::o_ContinueVideo) &&
            game::GetOf(obj::o_ContinueVideo, gv::mDisabled).Bool() &&
            !game::GetOf(obj::o_GlobalVars, gv::videoContinued).Bool()) {
            game::SetOf(obj::o_ContinueVideo, gv::mDisabled, 0);
            game::SetOf(obj::o_ContinueVideo, gv::mActivated, 0);
        }
    } else if (status == "receivedReward") {
        Log(self, other, ">>>>>>>>>>>>>>>>>>REWARD RECEIVED");
        // Only marks the reward; it is paid when "closed" arrives.
        game::Set(self, gv::mRewardReceived, 1);
    } else if (status == "closed") {
        Log(self, other, ">>>>>>>>>>>>>>>>>>REWARDED VIDEO CLOSED");
        RewardedVideoClosed(self, other);
    } else if (status == "loadFailed") {
        Log(self, other, ">>>>>>>>>>>>>>>>>>REWARD VIDEO FAIL TO LOAD. RELOADING NOW");
        // Asks again at once instead of waiting for a room end; mIsLoadingRewardedVideoAd stays as
        // it was.
        Extension(self, other, {kRewardTag});
    }
}

}  // namespace

void kwl_Object_o_AdManager_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // Registers the two placements by kind and tag.
    Extension(self, other, {"video", kVideoTag});
    Extension(self, other, {"rewardedVideo", kRewardTag});
    const game::Value os = game::Get(self, bv::os_type);
    // Only iOS and Android make this identifier call; other platforms skip it.
    if (game::Equal(os, kOsIos))
        game::Call(bi::extension_stubfunc_string, self, other, {kIosAppIdentifier, kNetworkIdentifier});
    else if (game::Equal(os, kOsAndroid))
        game::Call(bi::extension_stubfunc_string, self, other, {kAndroidAppIdentifier, kNetworkIdentifier});
    game::Set(self, gv::mMaxRounds, kRounds);
    // Every listed counter and flag starts at 0, so Step sees nothing loaded and no interstitial
    // due (0 is below 5 − 1).
    for (const CodeVariableRef* flag :
         {&gv::mRoundCount, &gv::mTimeSinceAd, &gv::mVideoLoaded, &gv::mRewardedVideoLoaded, &gv::mIsVideoAdAvailable,
          &gv::mIsRewardedVideoContinueAvailable, &gv::mRewardReceived, &gv::mIsLoadingVideoAd,
          &gv::mIsLoadingRewardedVideoAd})
        game::Set(self, *flag, 0);
}

void kwl_Object_o_AdManager_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // Because kwl_Script_is_no_ads_enabled returns true, every Step ends here and leaves the
    // rewarded flags as they are.
    if (game::Run(kwl_Script_is_no_ads_enabled, self, other).Bool()) {
        game::Set(self, gv::mIsVideoAdAvailable, 0);
        return;
    }
    const bool continued = game::GetOf(obj::o_GlobalVars, gv::videoContinued).Bool();
    // A continue is offered only while a rewarded video is loaded and the run has not used its
    // continue.
    game::Set(self, gv::mIsRewardedVideoContinueAvailable,
              game::Get(self, gv::mRewardedVideoLoaded).Bool() && !continued);
    // Due from mMaxRounds − 1 on: with 5 rounds, a mRoundCount of 4 is due and 3 is not.
    const bool due = !game::Less(game::Get(self, gv::mRoundCount), game::Get(self, gv::mMaxRounds).Real() - 1);
    game::Set(self, gv::mIsVideoAdAvailable, game::Get(self, gv::mVideoLoaded).Bool() && due);
}

void kwl_Object_o_AdManager_Other_4(CInstance*, CInstance*) { GAME_ROUTINE(); }

void kwl_Object_o_AdManager_Other_5(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    if (!Extension(self, other, {}).Bool())
        return;  // the extension is not ready
    // The loading flag stops a second request until another event clears it, and a placement whose
    // tag call answers true is not requested.
    if (!game::Get(self, gv::mIsLoadingVideoAd).Bool() && !Extension(self, other, {kVideoTag}).Bool()) {
        Extension(self, other, {kVideoTag});
        game::Set(self, gv::mIsLoadingVideoAd, 1);
    }
    if (!game::Get(self, gv::mIsLoadingRewardedVideoAd).Bool() && !Extension(self, other, {kRewardTag}).Bool()) {
        Extension(self, other, {kRewardTag});
        game::Set(self, gv::mIsLoadingRewardedVideoAd, 1);
    }
}

void kwl_Object_o_AdManager_Other_10(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    RewardedVideoShown(self, other);
    // o_ContinueVideo is disabled while the video plays; RewardedAnswer re-enables it on the next
    // load unless the continue was used.
    game::SetOf(obj::o_ContinueVideo, gv::mDisabled, 1);
}

void kwl_Object_o_AdManager_Other_11(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // Interstitial shown: the loaded video is spent, the round count restarts at 0, and a new load
    // may be requested.
    Extension(self, other, {kVideoTag});
    game::Set(self, gv::mVideoLoaded, 0);
    game::Set(self, gv::mTimeSinceAd, game::Get(self, bv::current_time));
    game::Set(self, gv::mRoundCount, 0);
    game::Set(self, gv::mIsLoadingVideoAd, 0);
}

void kwl_Object_o_AdManager_Other_12(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // Without a loaded video nothing would play and no "closed" would ever
    // bring the music back: the request is dropped.
    if (!game::Get(self, gv::mRewardedVideoLoaded).Bool()) {
        Log(self, other, "No rewarded video is loaded; the coin video is not shown");
        return;
    }
    RewardedVideoShown(self, other);
    // Silenced only when music is on, which matches the condition for the restore in
    // RewardedVideoClosed.
    if (MusicOn())
        SetMusicVolume(self, other, 0);
}

void kwl_Object_o_AdManager_Other_70(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // Each social event is read for both tags; each answer function ignores statuses it does not
    // handle.
    InterstitialAnswer(self, other, Status(self, other, kVideoTag));
    RewardedAnswer(self, other, Status(self, other, kRewardTag));
}

void kwl_Object_o_AdManager_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
