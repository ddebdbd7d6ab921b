/*
 * Handles the confirm of the game-over menu and the look of its continue entry. Once confirm is
 * pressed and mActivated is not yet 1, the container's Step passes the selected index to Confirm.
 * In endless mode index 0 restarts and 1 goes to the endless room. Otherwise 0 restarts, 2 goes to
 * level select, and 1 either buys a continue or refuses it. Leave and BuyContinue set mActivated
 * to 1, which blocks later confirms; a refusal does not, so the player may try again.
 */
#include "game/ui/GameOverMenu.h"

#include <algorithm>
#include <cstdint>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/bosses/SoundEffects.h"
#include "game/foundation/InstanceCompat.h"
#include "game/player/InputQueries.h"
#include "game/ui/HudText.h"
#include "game/ui/MenuChrome.h"

GAME_BUILTIN(array_length_1d)
GAME_BUILTIN(draw_self)
GAME_BUILTIN(draw_set_alpha)
GAME_BUILTIN(draw_set_colour)
GAME_BUILTIN(draw_set_font)
GAME_BUILTIN(draw_set_halign)
GAME_BUILTIN(draw_text)
GAME_BUILTIN(event_inherited)
GAME_BUILTIN(string)
GAME_BUILTIN(surface_reset_target)
GAME_BUILTIN_VARIABLE(id)
GAME_BUILTIN_VARIABLE(image_alpha)
GAME_BUILTIN_VARIABLE(image_blend)
GAME_BUILTIN_VARIABLE(sprite_index)
GAME_BUILTIN_VARIABLE(visible)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

namespace {

// This value marks that no entry instance was found, and Refuse skips the bump for it.
constexpr int kNoInstance = -4;
constexpr int kRestart = 0;
constexpr int kContinue = 1;
constexpr int kHome = 2;
// In endless mode, index 1 means home.
constexpr int kEndlessHome = 1;
constexpr double kClickPriority = 50;
constexpr double kLeavePitch = 0.85;
constexpr double kRefusalBump = 5;
constexpr double kShakeIntensity = 0.02;
constexpr double kShakeSeconds = 0.25;
constexpr double kShareStep = 0.1;
constexpr double kCannotPay = hud::Rgb(255, 100, 100);
constexpr double kSelectedPrice = hud::Rgb(255, 236, 117);
constexpr double kIdlePrice = hud::Rgb(200, 200, 200);
constexpr double kPriceAbove = 8;

// The price is asked of the script on every call and never kept, so each caller sees the current
// value.
double Price(CInstance* self, CInstance* other) { return game::CallScript(scr::get_continue_cost, self, other).Real(); }
double Coins() { return game::GetOf(obj::o_SaveData, gv::coins).Real(); }
// A player cannot pay only when coins are strictly below the price; holding exactly the price is
// enough.
bool CannotPay(CInstance* self, CInstance* other) { return game::Less(Coins(), Price(self, other)); }

void Leave(CInstance* self, CInstance* other, int room)
{
    // The transition instance carries the target room, and this routine does nothing else toward
    // the room change.
    const game::Value transition = game::Run(kwl_Script_instance_create, self, other, {0, 0, obj::o_TransitionOut});
    game::SetOf(transition.Int(), gv::mTargetRoom, room);
    // Leaving plays the click at pitch 0.85, whereas a bought continue plays it at pitch 1.
    game::Run(kwl_Script_play_audio, self, other, {snd::snd_37, kClickPriority, false, kLeavePitch});
    // Setting mActivated to 1 stops the container's Step from acting on any later confirm.
    game::Set(self, gv::mActivated, 1);
}

void Refuse(CInstance* self, CInstance* other, int32_t button)
{
    // The entry bump is skipped when there is no entry instance, but the buzz and the shake still
    // play.
    if (button != kNoInstance)
        game::SetOf(button, gv::mAnimatedOffset, kRefusalBump);
    game::Run(kwl_Script_play_audio, self, other, {snd::snd_01, kClickPriority, false, 1});
    game::CallScript(scr::camera_shake, self, other, {kShakeIntensity, kShakeSeconds, true});
}

// The price is asked again as it is paid, before the share rises.
void BuyContinue(CInstance* self, CInstance* other)
{
    game::SetOf(obj::o_SaveData, gv::coins, Coins() - Price(self, other));
    const double share = game::GetOf(obj::o_GlobalVars, gv::continueCostPercentage).Real() + kShareStep;
    // Worked example: a share of 0.95 becomes min(1, 1.05) = 1, so the share never passes 1.
    game::SetOf(obj::o_GlobalVars, gv::continueCostPercentage, std::min(1.0, share));
    game::SetOf(obj::o_GlobalVars, gv::countinueCount,
                game::GetOf(obj::o_GlobalVars, gv::countinueCount).Real() + 1);
    // The continue animation is handed this container's id.
    game::CallScript(scr::start_continue_anim, self, other, {game::Get(self, bv::id)});
    game::Run(kwl_Script_play_audio, self, other, {snd::snd_37, kClickPriority, false, 1});
    game::Set(self, gv::mActivated, 1);
}

void Confirm(CInstance* self, CInstance* other, int32_t active, int32_t button)
{
    // Endless mode is checked first. There, any index other than 0 and 1 does nothing and leaves
    // mActivated unset.
    if (game::CallScript(scr::is_endless, self, other).Bool()) {
        if (active == kRestart)
            Leave(self, other, rm::game);
        else if (active == kEndlessHome)
            Leave(self, other, rm::endless);
        return;
    }
    if (active == kRestart)
        Leave(self, other, rm::game);
    else if (active == kHome)
        Leave(self, other, rm::levelselect);
    else if (active == kContinue && CannotPay(self, other))
        Refuse(self, other, button);
    else if (active == kContinue)
        BuyContinue(self, other);
}

// The inherited create runs first, then both sprites are set and the entry starts on the idle one.
void SetSprites(CInstance* self, CInstance* other, int idle, int selected)
{
    game::Call(bi::event_inherited, self, other);
    game::Set(self, gv::mIdleSprite, idle);
    game::Set(self, gv::mSelectedSprite, selected);
    game::Set(self, bv::sprite_index, idle);
}

}  // namespace

void kwl_Object_o_UIGameOverContainer_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
    // Nothing happens without a confirm press this step, or once an action has already been taken.
    if (!game::Run(kwl_Script_is_confirm_pressed, self, other).Bool() ||
        game::Equal(game::Get(self, gv::mActivated), 1))
        return;
    const int32_t active = game::Get(self, gv::mActiveIndex).Int();
    // A menu whose entries were never added has nothing to pop or bump.
    const bool entries = game::Call(bi::array_length_1d, self, other, {game::Get(self, gv::mUIElements)}).Int() > active;
    const int32_t button = entries ? game::Get(self, gv::mUIElements, active).Int() : kNoInstance;
    Confirm(self, other, active, button);
    // Pop runs after Confirm, refusals included, and only for an entry that exists.
    if (entries)
        menu::Pop(self, other, button);
}

void kwl_Object_o_UIGameOverContainer_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}

void kwl_Object_o_GameOverRestartButton_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    SetSprites(self, other, spr::spr_112, spr::spr_113);
}

void kwl_Object_o_GameOverRestartButton_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}

void kwl_Object_o_GameOverContinueButton_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    SetSprites(self, other, spr::spr_116, spr::spr_117);
}

void kwl_Object_o_GameOverContinueButton_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
    // The entry is tinted red while the price is out of reach and white otherwise. Draw_64 reuses
    // this tint as the price colour.
    game::Set(self, bv::image_blend, CannotPay(self, other) ? kCannotPay : hud::kWhite);
}

// The price beside the entry, only where the menus draw into the
// pre-processing surface.
void kwl_Object_o_GameOverContinueButton_Draw_64(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    if (!game::Get(self, bv::visible).Bool() || !hud::TargetPreprocessing(self, other))
        return;
    // The entry is drawn moved down by its offset plus its animated offset, which the refusal bump
    // sets to 5. y is put back at the end, so the shift lasts only for this draw.
    const double lowered = game::Get(self, gv::mOffset).Real() + game::Get(self, gv::mAnimatedOffset).Real();
    game::Set(self, bv::y, game::Get(self, bv::y).Real() + lowered);
    game::Call(bi::draw_self, self, other);
    game::Call(bi::draw_set_font, self, other, {fnt::fnt_menu});
    // Idle is judged by which sprite is showing. An idle price is grey and drawn 1 pixel lower; a
    // selected price is yellow.
    const bool idle = game::Equal(game::Get(self, bv::sprite_index), game::Get(self, gv::mIdleSprite));
    double colour = idle ? kIdlePrice : kSelectedPrice;
    // When the player is short of coins, the step's red tint overrides both colours.
    if (CannotPay(self, other))
        colour = game::Get(self, bv::image_blend).Real();
    game::Call(bi::draw_set_colour, self, other, {colour});
    game::Call(bi::draw_set_halign, self, other, {hud::kAlignLeft});
    game::Call(bi::draw_set_alpha, self, other, {game::Get(self, bv::image_alpha)});
    game::Call(bi::draw_text, self, other,
               {game::Get(self, bv::x), game::Get(self, bv::y).Real() - kPriceAbove + (idle ? 1 : 0),
                game::Call(bi::string, self, other, {Price(self, other)})});
    // Alpha and colour go back to 1 and white, so later drawing is unaffected.
    game::Call(bi::draw_set_alpha, self, other, {1});
    game::Call(bi::draw_set_colour, self, other, {hud::kWhite});
    game::Set(self, bv::y, game::Get(self, bv::y).Real() - lowered);
    // This line is reached only when the entry is visible and TargetPreprocessing returned true.
    game::Call(bi::surface_reset_target, self, other);
}

void kwl_Object_o_GameOverContinueButton_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
