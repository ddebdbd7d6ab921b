/*
 * Runs the interstitial hand-over and the sponsor message that comes before it. The message's
 * Create either pops a runner sprite in by tween and, when the wait tween finishes, calls
 * kwl_Script_do_interstitial_ads with the transition's target room, or calls that script at once
 * when a transition is running. Step toggles the flash state, and Draw_64 draws the sprite and
 * two-tone text from it. The script destroys every message, then for each ad manager either sends
 * the transition through the reward room and fires the manager's user event 1, or goes straight to
 * the target. Because kwl_Script_is_no_ads_enabled returns true, AdsOnInPlayRoom is false in every
 * case, so only the direct paths run.
 */
#include "game/scores/AdEntryPoints.h"

#include <string>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/foundation/Text.h"
#include "game/scores/ScoresSupport.h"

GAME_BUILTIN(asset_get_index)
GAME_BUILTIN(draw_self)
GAME_BUILTIN(draw_set_colour)
GAME_BUILTIN(draw_set_alpha)
GAME_BUILTIN(draw_set_halign)
GAME_BUILTIN(draw_text_ext_transformed)
GAME_BUILTIN(event_inherited)
GAME_BUILTIN(event_perform)
GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(make_colour_rgb)
GAME_BUILTIN(room_goto)
GAME_BUILTIN(sprite_exists)
GAME_BUILTIN_VARIABLE(depth)
GAME_BUILTIN_VARIABLE(image_speed)
GAME_BUILTIN_VARIABLE(image_xscale)
GAME_BUILTIN_VARIABLE(image_yscale)
GAME_BUILTIN_VARIABLE(room)
GAME_BUILTIN_VARIABLE(sprite_index)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

namespace {

constexpr double kPlayRoom = 11;
constexpr double kRewardRoom = 13;
// These are event_perform arguments: the "other" event kind and its user event 1, which runs
// o_AdManager's Other_11 interstitial handler.
constexpr double kEventOther = 7;
constexpr double kUserEvent1 = 11;
constexpr double kMessageDepth = -10002;
constexpr double kRunAnimationSpeed = 0.2;
// Both tweens in Create get the same kPopDelay, so the end of the wait tween, which starts the
// hand-over, comes kWaitSeconds after that delay and not after the pop.
constexpr double kPopDelay = 2;
constexpr double kPopSeconds = 0.4;
constexpr double kPopScale = 2;
constexpr double kWaitSeconds = 2.5;
constexpr double kFlashPeriod = 0.02;
constexpr double kLineSeparation = 24;
constexpr double kWrap = 180;
// English text is drawn at 0.65 of the message scale; other locales are drawn at full scale.
constexpr double kEnglishScale = 0.65;
constexpr double kAlignLeft = 0;
constexpr double kAlignCentre = 1;

// Interstitials can be shown: ads on, and the player is leaving the play
// room.
bool AdsOnInPlayRoom(CInstance* self, CInstance* other)
{
    // With kwl_Script_is_no_ads_enabled returning true, the first operand is false, so this is
    // false whatever the room.
    return !game::Run(kwl_Script_is_no_ads_enabled, self, other).Bool() &&
           game::Equal(game::Get(self, bv::room), kPlayRoom);
}

// The room the running transition was sent to, read from o_TransitionOut.
game::Value TransitionTarget() { return game::GetOf(obj::o_TransitionOut, gv::mTargetRoom); }

// A colour with all three channels at v; for example, v = 150 gives a mid grey.
double Grey(CInstance* self, CInstance* other, double v)
{
    return game::Call(bi::make_colour_rgb, self, other, {v, v, v}).Real();
}

}  // namespace

RValue& kwl_Script_is_no_ads_enabled(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    return game::Return(result, true);
}

RValue& kwl_Script_is_ready_for_coin_ads(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    return game::Return(result, game::GetOf(obj::o_AdManager, gv::mRewardedVideoLoaded));
}

RValue& kwl_Script_do_interstitial_ads(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    GAME_ROUTINE();
    // The result is 0 on every path.
    game::Return(result, 0);
    // target is used only when the change goes straight through; the redirect path keeps the
    // transition's own target instead.
    const game::Value target = game::Arg(argc, args, 0);
    CInstance* caller = self;
    CInstance* callerOther = other;
    // Destroys every loading message before any room change, including the one whose tween or
    // Create called this script.
    game::With(obj::o_AdLoadingMessage, caller, callerOther, [](CInstance* message, CInstance* by) {
        game::Call(bi::instance_destroy, message, by);
    });
    // Restored to the script's own pair, so the second With starts from the same caller as the
    // first, whatever the first left in these variables.
    caller = self;
    callerOther = other;
    game::With(obj::o_AdManager, caller, callerOther, [&](CInstance* manager, CInstance* by) {
        // Only a due interstitial with ads on redirects a running room
        // change; with ads off the change goes where it was going.
        if (AdsOnInPlayRoom(manager, by) && game::Get(manager, gv::mIsVideoAdAvailable).Bool() &&
            game::Exists(manager, by, obj::o_TransitionOut)) {
            // Saves the transition's original target in the globals first, because the next line
            // overwrites it with the reward room.
            game::SetOf(obj::o_GlobalVars, gv::macroRewardTargetRoom, TransitionTarget());
            game::SetOf(obj::o_TransitionOut, gv::mTargetRoom, kRewardRoom);
            // User event 1 runs o_AdManager_Other_11, which shows the interstitial; its "closed"
            // answer later fires the transition's user event 0, which carries out the held change.
            game::Call(bi::event_perform, manager, by, {kEventOther, kUserEvent1});
        } else {
            // This runs once per ad manager, so with no manager no room change happens here.
            game::Call(bi::room_goto, manager, by, {target});
        }
    });
    return result;
}

void kwl_Object_o_AdLoadingMessage_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // A message that stays without an interstitial (no room change to hand
    // over) still steps: its flash starts from rest.
    game::Set(self, gv::mFlashElapsed, 0);
    game::Set(self, gv::mFlashState, 0);
    // The ad path is taken only when ads are on in the play room and the manager's Step has marked
    // an interstitial as due in mIsVideoAdAvailable.
    if (AdsOnInPlayRoom(self, other) && game::Exists(self, other, obj::o_AdManager) &&
        game::GetOf(obj::o_AdManager, gv::mIsVideoAdAvailable).Bool()) {
        game::Set(self, bv::depth, kMessageDepth);
        // The sprite name is built from the saved character; for example, a charName of A looks up
        // s_A_run.
        const std::string run = "s_" + std::string(game::GetOf(obj::o_SaveData, gv::charName).Text()) + "_run";
        game::Set(self, bv::sprite_index, game::Call(bi::asset_get_index, self, other, {run.c_str()}));
        game::Set(self, bv::image_speed, kRunAnimationSpeed);
        // Both scales start at 0, so nothing shows until the pop tween grows the sprite.
        game::Set(self, bv::image_xscale, 0);
        game::Set(self, bv::image_yscale, 0);
        const game::Value id = scores::IdOf(self);
        scores::Tween(self, other, id, scr::image_xscale__, scr::EaseOutBack, kPopDelay, kPopSeconds, 0, kPopScale);
        // mOffset serves only as the wait tween's target; its run from 0 to 1 measures the wait.
        game::Set(self, gv::mOffset, 0);
        // Without a transition there is no target room to hand over, so the message just stays and
        // pops.
        if (game::Exists(self, other, obj::o_TransitionOut)) {
            const game::Value wait =
                scores::Tween(self, other, id, scr::mOffset__, scr::EaseLinear, kPopDelay, kWaitSeconds, 0, 1);
            // When the wait ends, do_interstitial_ads gets the transition's target, which is read
            // now, at Create.
            scores::WhenFinished(self, other, wait, id, scr::do_interstitial_ads, TransitionTarget());
        }
        return;
    }
    // Not on the ad path, a running transition is handed over at once, which destroys this message
    // during its own Create.
    if (game::Exists(self, other, obj::o_TransitionOut))
        game::Run(kwl_Script_do_interstitial_ads, self, other, {TransitionTarget()});
}

void kwl_Object_o_AdLoadingMessage_Step_0(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    // dt2 is added to the carried remainder; for example, 0.015 carried plus 0.01 gives 0.025,
    // which reaches 0.02, toggles the state and keeps 0.005.
    double elapsed = game::Get(self, gv::mFlashElapsed).Real() + game::Global(gv::dt2).Real();
    if (!game::Less(elapsed, kFlashPeriod)) {
        elapsed -= kFlashPeriod;
        // The state alternates between 0 and 1; any value other than 1 becomes 1.
        game::Set(self, gv::mFlashState, game::Get(self, gv::mFlashState).Int() == 1 ? 0 : 1);
    }
    game::Set(self, gv::mFlashElapsed, elapsed);
}

void kwl_Object_o_AdLoadingMessage_Draw_0(CInstance*, CInstance*) { GAME_ROUTINE(); }

void kwl_Object_o_AdLoadingMessage_Draw_64(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // yscale follows xscale, so the single xscale tween scales both axes.
    game::Set(self, bv::image_yscale, game::Get(self, bv::image_xscale));
    // Only a message waiting for an interstitial has the runner's sprite.
    if (game::Call(bi::sprite_exists, self, other, {game::Get(self, bv::sprite_index)}).Bool())
        game::Call(bi::draw_self, self, other);
    // The text scale is half the sprite scale: 1 at the full pop scale of 2, and 0 before the pop
    // has begun.
    const double s = game::Get(self, bv::image_xscale).Real() / 2;
    const game::Value locale = game::Run(kwl_Script_get_locale, self, other);
    // The locale is compared as text; any locale other than "en" gets full scale and the 9-pixel
    // face offset.
    const bool english = std::string(locale.Text()) == "en";
    game::CallScript(scr::set_font, self, other, {locale, fnt::fnt_small});
    game::Call(bi::draw_set_halign, self, other, {kAlignCentre});
    // Flash state 1 darkens both layers: the shadow becomes 100 and the face 150, instead of 150
    // and 200.
    const bool flash = game::Equal(game::Get(self, gv::mFlashState), 1);
    const double shadow = Grey(self, other, flash ? 100 : 150);
    const double face = Grey(self, other, flash ? 150 : 200);
    game::Call(bi::draw_set_alpha, self, other, {1});
    const game::Value text = game::Run(kwl_Script_get_text, self, other, {"sponsor"});
    const double scale = english ? s * kEnglishScale : s;
    const double x = game::Get(self, bv::x).Real();
    const double y = game::Get(self, bv::y).Real();
    game::Call(bi::draw_set_colour, self, other, {shadow});
    // The shadow is drawn first, 10 px below y; the face is drawn over it 2 px higher in English
    // and 1 px higher otherwise.
    game::Call(bi::draw_text_ext_transformed, self, other, {x, y + 10, text, kLineSeparation, kWrap, scale, scale, 0});
    game::Call(bi::draw_set_colour, self, other, {face});
    game::Call(bi::draw_text_ext_transformed, self, other,
               {x, y + (english ? 8 : 9), text, kLineSeparation, kWrap, scale, scale, 0});
    // Restores left alignment so that later draws are not centred.
    game::Call(bi::draw_set_halign, self, other, {kAlignLeft});
}

void kwl_Object_o_AdLoadingMessage_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
