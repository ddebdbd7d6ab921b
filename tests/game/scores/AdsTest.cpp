// The ad manager and its entry points on the built game, which shows no
// ads: one persistent manager from the first room, nothing loaded through
// the stub calls, no interstitial ever redirecting a room change, the
// extension's answers by tag, and the coin button.
#include <gtest/gtest.h>

#include "game/scores/AdEntryPoints.h"
#include "tests/game/scores/ScoresGame.h"

GAME_BUILTIN(event_perform)
GAME_BUILTIN(instance_number)
GAME_BUILTIN_VARIABLE(room)

namespace scores_test {
namespace {

constexpr int kSocialEvent = 70;
constexpr double kOther = 7;

class AdsTest : public ScoresGame {
protected:
    CInstance* Manager()
    {
        CInstance* manager = First(obj::o_AdManager);
        EXPECT_NE(manager, nullptr);
        return manager;
    }
    static void UserEvent(CInstance* instance, int n) { game::Call(bi::event_perform, instance, instance, {kOther, 10 + n}); }
    static int Room() { return game::Get(First(obj::o_SaveData), bv::room).Int(); }
};

TEST_F(AdsTest, OneManagerComesWithTheFirstRoomAndStays)
{
    for (const int room : {rm::title, rm::charselect, rm::game}) {
        GoTo(room);
        EXPECT_EQ(game::Call(bi::instance_number, nullptr, nullptr, {obj::o_AdManager}).Int(), 1) << room;
    }
    CInstance* manager = Manager();
    EXPECT_EQ(Real(manager, gv::mMaxRounds), 5);
    // The stub extension is never ready: nothing is asked to load.
    EXPECT_EQ(Real(manager, gv::mIsLoadingVideoAd), 0);
    EXPECT_EQ(Real(manager, gv::mIsLoadingRewardedVideoAd), 0);
    EXPECT_EQ(game_test::Answer(kwl_Script_is_no_ads_enabled), 1);
}

// With ads off an interstitial is never due, whatever the manager holds:
// the hand-over goes straight to the room the transition was heading for.
TEST_F(AdsTest, WithAdsOffTheHandOverNeverRedirectsARunningTransition)
{
    GoTo(rm::game);
    CInstance* manager = Manager();
    game::Set(manager, gv::mVideoLoaded, 1);
    game::Set(manager, gv::mRoundCount, 9);
    game::Set(manager, gv::mIsVideoAdAvailable, 1);  // as a stale answer would leave it
    game::SetOf(obj::o_GlobalVars, gv::macroRewardTargetRoom, rm::game);
    CInstance* transition = Create(obj::o_TransitionOut);
    game::Set(transition, gv::mTargetRoom, rm::levelselect);
    game::Run(kwl_Script_do_interstitial_ads, transition, transition, {rm::levelselect});
    EXPECT_EQ(Real(transition, gv::mTargetRoom), rm::levelselect);
    EXPECT_EQ(game::GetOf(obj::o_GlobalVars, gv::macroRewardTargetRoom).Real(), rm::game);
    EXPECT_EQ(Real(manager, gv::mRoundCount), 9) << "no interstitial was shown";
    Frame();
    EXPECT_EQ(Room(), rm::levelselect);
}

TEST_F(AdsTest, TheLoadingMessageHandsOverAtOnceWithAdsOff)
{
    GoTo(rm::game);
    CInstance* transition = Create(obj::o_TransitionOut);
    game::Set(transition, gv::mTargetRoom, rm::title);
    Create(obj::o_AdLoadingMessage);
    EXPECT_EQ(First(obj::o_AdLoadingMessage), nullptr) << "it removed itself";
    Frame();
    EXPECT_EQ(Room(), rm::title);
}

TEST_F(AdsTest, TheExtensionsAnswersAreReadByTagInterstitialFirst)
{
    CInstance* manager = Manager();
    PostEvent(kSocialEvent, {{"video_tag", "loaded"}, {"reward_tag", "loaded"}});
    EXPECT_EQ(Real(manager, gv::mVideoLoaded), 1);
    EXPECT_EQ(Real(manager, gv::mRewardedVideoLoaded), 1);
    ASSERT_GE(debug_.lines.size(), 2u);
    EXPECT_EQ(debug_.lines[debug_.lines.size() - 2], ">>>>>>>>>>>>>>>>>>INTERSTITIAL VIDEO LOADED\n");
    EXPECT_EQ(debug_.lines.back(), ">>>>>>>>>>>>>>>>>>REWARDED VIDEO LOADED\n");
    PostEvent(kSocialEvent, {{"video_tag", "loadFailed"}, {"other_tag", "closed"}});
    EXPECT_EQ(Real(manager, gv::mVideoLoaded), 0);
    EXPECT_EQ(Real(manager, gv::mRewardedVideoLoaded), 1) << "a missing tag changes nothing";
}

TEST_F(AdsTest, ARewardedVideoClosedOnTheSelectScreenPaysCoinsOnlyAfterTheReward)
{
    GoTo(rm::charselect);
    CInstance* manager = Manager();
    CInstance* save = First(obj::o_SaveData);
    const double coins = Real(save, gv::coins);
    PostEvent(kSocialEvent, {{"reward_tag", "closed"}});
    EXPECT_EQ(Real(save, gv::coins), coins);
    PostEvent(kSocialEvent, {{"reward_tag", "receivedReward"}});
    EXPECT_EQ(Real(manager, gv::mRewardReceived), 1);
    PostEvent(kSocialEvent, {{"reward_tag", "closed"}});
    EXPECT_EQ(Real(First(obj::o_SaveData), gv::coins), coins + 100);
}

// With no video loaded the coin button must not silence the music for a
// video that never plays (its "closed" would be what brings it back).
TEST_F(AdsTest, TheCoinButtonWithoutALoadedVideoLeavesTheMusicAlone)
{
    GoTo(rm::charselect);
    CInstance* music = Create(obj::o_MusicMan);
    game::Set(music, gv::mMusicType, snd::snd_03);
    game::Set(music, gv::mVolume, 1);
    game::Set(music, gv::mVolumeMod, 1);
    game::Set(First(obj::o_SaveData), gv::playMusic, 1);
    UserEvent(Manager(), 2);
    EXPECT_EQ(Real(music, gv::mVolumeMod), 1);
    game::Set(Manager(), gv::mRewardedVideoLoaded, 1);
    UserEvent(Manager(), 2);
    EXPECT_EQ(Real(music, gv::mVolumeMod), 0) << "a loaded video plays silenced";
    EXPECT_EQ(Real(Manager(), gv::mRewardedVideoLoaded), 0);
}

}  // namespace
}  // namespace scores_test
