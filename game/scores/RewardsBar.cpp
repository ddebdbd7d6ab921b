/*
 * Runs the reward screen's bar as a small state machine kept in mState. Create slides the bar and
 * a new coin label in, reads the reward requirement and the saved progress, and tweens
 * mCurrentPercentage from the old fraction to the new one before counting this visit with
 * increment_reward. When the fill ends, give_reward or no_reward is called for the bar. Each
 * arriving coin runs user event 0, which plays a coin sound every fourth coin and sets the done
 * state after the last one. Step keeps the present above the bar and, once done, starts the exit,
 * whose end sends the room to mTargetRoom.
 */
#include "game/scores/RewardsBar.h"

#include <cmath>
#include <string>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/foundation/InstanceCompat.h"
#include "game/foundation/RewardProgress.h"
#include "game/scores/ScoresSupport.h"

GAME_BUILTIN(draw_self)
GAME_BUILTIN(draw_set_font)
GAME_BUILTIN(draw_sprite_ext)
GAME_BUILTIN(draw_text)
GAME_BUILTIN(event_inherited)
GAME_BUILTIN(floor)
GAME_BUILTIN(gpu_set_blendmode)
GAME_BUILTIN(random_range)
GAME_BUILTIN(string)
GAME_BUILTIN_VARIABLE(bbox_left)
GAME_BUILTIN_VARIABLE(bbox_top)
GAME_BUILTIN_VARIABLE(sprite_width)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

namespace {

constexpr double kBarRise = 40;
constexpr double kLabelDrop = 50;
constexpr double kSlideSeconds = 0.5;
constexpr double kFillDelay = 1.5;
constexpr double kFillSeconds = 0.5;
constexpr double kBigPresentAbove = 15;
constexpr double kBigPresent = 100;
constexpr double kSmallPresent = 50;
constexpr double kFirstPitch = 0.65;
constexpr double kPitchStep = 0.01;
constexpr double kPitchJitter = 0.05;
constexpr double kPresentAbove = 20;
constexpr double kPresentInset = 2;
constexpr double kEntranceSoundPriority = 500;
constexpr double kCoinSoundPriority = 50;
constexpr int kCoinsPerSound = 4;
constexpr double kLabelLeaveDelay = 0.5;
constexpr double kLabelLeaveSeconds = 0.25;
constexpr double kBarLeaveDelay = 0.75;
constexpr double kBarLeaveSeconds = 0.5;
constexpr double kFillInset = 2;
constexpr double kFillPixels = 100;
constexpr double kCountLeft = 50;
constexpr double kCountAbove = 16;
constexpr double kWhite = 16777215;
constexpr double kBlendNormal = 0;
constexpr double kBlendAdd = 1;

// kLeaving (2) is also the value o_RewardsMsg waits for before leaving.
enum BarState { kShowing = 0, kDone = 1, kLeaving = 2 };

double ScreenBottom(CInstance* self, CInstance* other) { return scores::Number(self, other, scr::get_screen_bottom); }
double ScreenTop(CInstance* self, CInstance* other) { return scores::Number(self, other, scr::get_screen_top); }

// Tweens `y` of the instance from `from` to where it stands, and puts it
// at `from` for the first frame.
void SlideIn(CInstance* self, CInstance* other, CInstance* instance, double from)
{
    // The goal is read from the instance's current y before the next line overwrites it. Swapping
    // the two steps would tween from `from` to `from`.
    scores::Tween(self, other, scores::IdOf(instance), scr::y__, scr::EaseOutBack, 0, kSlideSeconds, from,
                  game::Get(instance, bv::y));
    game::Set(instance, bv::y, from);
}

// Example: a requirement of 5 and saved progress 2 give a bar that holds at 0.4 for 1.5 seconds
// and then fills to 0.6. With progress 4, the target 5 equals the total, so give_reward is queued
// with mRewardAmt.
void StartTheFill(CInstance* self, CInstance* other)
{
    const double total = game::Get(self, gv::mTotal).Real();
    const double target = game::Get(self, gv::mTarget).Real();
    const game::Value bar = scores::IdOf(self);
    const game::Value fill = scores::Tween(self, other, bar, scr::mCurrentPercentage__, scr::EaseOutQuad, kFillDelay,
                                           kFillSeconds, game::Get(self, gv::mCurrentPercentage), target / total);
    // The completion callback is chosen now, while the fill starts, from whether this visit
    // reaches the requirement.
    if (game::Equal(target, total))
        scores::WhenFinished(self, other, fill, bar, scr::give_reward, game::Get(self, gv::mRewardAmt));
    else
        scores::WhenFinished(self, other, fill, bar, scr::no_reward);
}

void PlaySound(CInstance* self, CInstance* other, int32_t sound, double priority, double pitch)
{
    game::CallScript(scr::play_audio, self, other, {sound, priority, false, pitch});
}

// The label, the bar and (through the message's own step) the message
// leave; the room changes when the bar is out of sight.
void Leave(CInstance* self, CInstance* other)
{
    // Set first, so the next Step no longer sees kDone and does not add a second set of exit
    // tweens.
    game::Set(self, gv::mState, kLeaving);
    const double labelGoal = ScreenTop(self, other) - kLabelDrop;
    CInstance* bar = self;
    CInstance* barOther = other;
    // Each o_CoinLabel gets its own tween from where it stands to the same goal above the screen.
    game::With(obj::o_CoinLabel, bar, barOther, [&](CInstance* label, CInstance* by) {
        scores::Tween(label, by, scores::IdOf(label), scr::y__, scr::EaseInBack, kLabelLeaveDelay, kLabelLeaveSeconds,
                      game::Get(label, bv::y), labelGoal);
    });
    const game::Value id = scores::IdOf(self);
    // Starts 0.25 seconds after the labels begin to leave. The callback fires only when the bar is
    // below the screen, and only then does the room change.
    const game::Value out = scores::Tween(self, other, id, scr::y__, scr::EaseInBack, kBarLeaveDelay, kBarLeaveSeconds,
                                          game::Get(self, bv::y), ScreenBottom(self, other) + kBarRise);
    scores::WhenFinished(self, other, out, id, scr::to_room, game::Get(self, gv::mTargetRoom));
}

}  // namespace

void kwl_Object_o_RewardsBar_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    SlideIn(self, other, self, ScreenBottom(self, other) + kBarRise);
    // The coin label slides down from above the screen to where it is made.
    const int32_t label = game::Run(kwl_Script_instance_create, self, other, {0, 0, obj::o_CoinLabel}).Int();
    const double labelFrom = ScreenTop(self, other) - kLabelDrop;
    scores::Tween(self, other, label, scr::y__, scr::EaseOutBack, 0, kSlideSeconds, labelFrom, game::GetOf(label, bv::y));
    // Set after the tween has read the label's own y as its goal, for the same reason as in
    // SlideIn.
    game::SetOf(label, bv::y, labelFrom);
    // The counter as the save holds it before this visit counts.
    double total = game::Run(kwl_Script_get_reward_requirement, self, other).Real();
    if (!(total >= 1))
        total = 1;  // no save holder: a bar of one, never a division by 0
    // Read before increment_reward runs below, so this is the count before this visit.
    const double current = game::GetOf(obj::o_SaveData, gv::rewardProgress).Real();
    game::Set(self, gv::mTotal, total);
    game::Set(self, gv::mTarget, current + 1);
    game::Set(self, gv::mCurrent, current);
    game::Set(self, gv::mTargetRoom, game::GetOf(obj::o_GlobalVars, gv::macroRewardTargetRoom));
    game::Set(self, gv::mPitch, kFirstPitch);
    // Example: a requirement of 20 pays 100 coins, while a requirement of exactly 15 pays 50,
    // because the test is strictly greater.
    game::Set(self, gv::mRewardAmt, total > kBigPresentAbove ? kBigPresent : kSmallPresent);
    game::Set(self, gv::mCoinGiven, 0);
    game::Set(self, gv::mState, kShowing);
    // Stored before StartTheFill, since the fill tween starts from this stored value.
    game::Set(self, gv::mCurrentPercentage, current / total);
    StartTheFill(self, other);
    // Runs only after every value above has been taken from the save, so the bar shows the step
    // from the old count to the new one.
    game::Run(kwl_Script_increment_reward, self, other);
    // Centres the present horizontally on the bar, two units to the left, and 20 units above its
    // top.
    const double presentX = game::Get(self, bv::x).Real() + game::Get(self, bv::sprite_width).Real() / 2 - kPresentInset;
    game::Set(self, gv::mPresent,
              game::Run(kwl_Script_instance_create, self, other,
                        {presentX, game::Get(self, bv::y).Real() - kPresentAbove, obj::o_Present}));
    PlaySound(self, other, snd::snd_40, kEntranceSoundPriority, 1);
}

void kwl_Object_o_RewardsBar_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // Repeated every step, so the present also follows the bar while it slides in and out.
    game::SetOf(game::Get(self, gv::mPresent).Int(), bv::y, game::Get(self, bv::y).Real() - kPresentAbove);
    if (game::Equal(game::Get(self, gv::mState), kDone))
        Leave(self, other);
}

void kwl_Object_o_RewardsBar_Other_10(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    const double given = game::Get(self, gv::mCoinGiven).Real();
    // Example with 50 coins: sounds play for coins 0, 4, …, 48, which is 13 sounds. The base pitch
    // rises from 0.65 to 0.77, each played with up to 0.05 of random jitter either way.
    if (game::Equal(std::fmod(given, kCoinsPerSound), 0)) {
        const double pitch = game::Get(self, gv::mPitch).Real();
        PlaySound(self, other, snd::snd_03, kCoinSoundPriority,
                  pitch + game::Call(bi::random_range, self, other, {-kPitchJitter, kPitchJitter}).Real());
        game::Set(self, gv::mPitch, pitch + kPitchStep);
    }
    game::Set(self, gv::mCoinGiven, given + 1);
    // Exact equality, so the done state is set once, on the coin that brings the count to
    // mRewardAmt.
    if (game::Equal(given + 1, game::Get(self, gv::mRewardAmt)))
        game::Set(self, gv::mState, kDone);
}

void kwl_Object_o_RewardsBar_Draw_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    const double fraction = game::Get(self, gv::mCurrentPercentage).Real();
    game::Call(bi::gpu_set_blendmode, self, other, {kBlendAdd});
    // The fill is stretched horizontally by fraction × 100, so 0.6 gives an x scale of 60. It is
    // drawn under additive blending, inset two units from the bar's bounding box.
    game::Call(bi::draw_sprite_ext, self, other,
               {spr::spr_226, 0, game::Get(self, bv::bbox_left).Real() + kFillInset,
                game::Get(self, bv::bbox_top).Real() + kFillInset, fraction * kFillPixels, 1, 0, kWhite, 1});
    // The bar frame is drawn after the fill, still under additive blending; normal blending
    // returns only after both are drawn.
    game::Call(bi::draw_self, self, other);
    game::Call(bi::gpu_set_blendmode, self, other, {kBlendNormal});
    game::Call(bi::draw_set_font, self, other, {fnt::fnt_menu});
    const double total = game::Get(self, gv::mTotal).Real();
    // The 0.1 keeps floating-point error from dropping a whole step: 0.6 × 5 can come out just
    // under 3, which floor would turn into 2. With it the text reads "3/5", and it climbs as the
    // tween raises the fraction.
    const double shown = game::Call(bi::floor, self, other, {fraction * total + 0.1}).Real();
    const std::string count = std::string(game::Call(bi::string, self, other, {shown}).Text()) + "/" +
                              game::Call(bi::string, self, other, {total}).Text();
    game::Call(bi::draw_text, self, other,
               {game::Get(self, bv::x).Real() - kCountLeft, game::Get(self, bv::y).Real() - kCountAbove, count.c_str()});
}

void kwl_Object_o_RewardsBar_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}

void kwl_Object_o_Present_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
