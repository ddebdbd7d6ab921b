/*
 * Runs the continue panel and its three buttons. The panel bounces up from below the screen to its
 * placed y and creates the exit, video and coin buttons. Each button places itself at a fixed
 * offset from the panel in every end step, and the panel's Destroy calls destroy_self on all three
 * button objects. A button acts when mIsTriggered is set and mActivated is not, and every handler
 * sets mActivated before acting, so it is not run again while that stays set. Exit sends the panel
 * down and lays out the game-over buttons; video marks videoContinued; coin pays the cost from the
 * saved coins, marks coinContinued and starts the continue animation.
 */
#include "game/screens/ContinuePanel.h"

#include <string>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/effects/Viewport.h"
#include "game/foundation/InstanceCompat.h"
#include "game/foundation/RoomUtility.h"
#include "game/foundation/Text.h"
#include "game/screens/GameOverFlow.h"
#include "game/tween/TweenScripts.h"

GAME_BUILTIN(draw_self)
GAME_BUILTIN(draw_set_colour)
GAME_BUILTIN(draw_set_font)
GAME_BUILTIN(draw_set_halign)
GAME_BUILTIN(draw_sprite)
GAME_BUILTIN(draw_text)
GAME_BUILTIN(draw_text_transformed)
GAME_BUILTIN(event_inherited)
GAME_BUILTIN(instance_exists)
GAME_BUILTIN(make_colour_rgb)
GAME_BUILTIN(string)
GAME_BUILTIN_VARIABLE(depth)
GAME_BUILTIN_VARIABLE(id)
GAME_BUILTIN_VARIABLE(sprite_height)
GAME_BUILTIN_VARIABLE(sprite_index)
GAME_BUILTIN_VARIABLE(sprite_width)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

namespace {

constexpr double kWhiteColour = 16777215;
constexpr int kAlignLeft = 0;
constexpr int kAlignCentre = 1;
constexpr int kPriceFont = 1;

double Of(CInstance* self, const CodeVariableRef& variable) { return game::Get(self, variable).Real(); }

bool Present(CInstance* self, CInstance* other, int object)
{
    return game::Call(bi::instance_exists, self, other, {object}).Bool();
}

// In front of the colour pass when there is one; reading its depth when
// there is none would be a run-time error.
void InFrontOfColourPass(CInstance* self, CInstance* other, double ahead)
{
    // Ahead is subtracted from the colour pass's depth, with smaller depth drawn in front, so the
    // panel (1) sits behind its buttons (2); with no postprocessing object the depth stays as it
    // was.
    if (Present(self, other, obj::o_GfxPostprocessing))
        game::Set(self, bv::depth, game::GetOf(obj::o_GfxPostprocessing, bv::depth).Real() - ahead);
}

double Colour(CInstance* self, CInstance* other, int red, int green, int blue)
{
    return game::Call(bi::make_colour_rgb, self, other, {red, green, blue}).Real();
}

// The button's shared set-up: the parent's Create, its sprites, release
// to act, in front of the panel.
void SetUpButton(CInstance* self, CInstance* other, int idle, int down)
{
    game::Call(bi::event_inherited, self, other);
    game::Set(self, gv::mIdleSprite, idle);
    game::Set(self, gv::mDownSprite, down);
    // mActivated starts at 0 so that the first trigger is accepted.
    game::Set(self, gv::mActivated, 0);
    game::Set(self, gv::mTriggerOnRelease, 1);
    game::Set(self, bv::sprite_index, idle);
    InFrontOfColourPass(self, other, 2);
}

// Keeps the button at its place on the panel; false when there is no panel.
bool FollowPanel(CInstance* self, double dy, bool exitCorner)
{
    if (!game::Call(bi::instance_exists, self, self, {obj::o_ContinuePanel}).Bool())
        return false;
    const int32_t panel = game::GetOf(obj::o_ContinuePanel, bv::id).Int();
    const double px = game::GetOf(panel, bv::x).Real();
    const double py = game::GetOf(panel, bv::y).Real();
    const double width = Of(self, bv::sprite_width);
    // The exit button's x is the panel's x plus half the panel sprite's width, less 2 and half the
    // button's width: a panel at x 100 that is 200 wide and a 30-wide button give 183.
    if (exitCorner) {
        game::Set(self, bv::x, px + game::GetOf(panel, bv::sprite_width).Real() / 2 - 2 - width / 2);
        game::Set(self, bv::y, py + 4 - Of(self, bv::sprite_height) / 2);
    } else {
        // Other buttons are set half their width left of the panel's x and dy below its y: a
        // 100-wide button on a panel at x 160 gets x 110.
        game::Set(self, bv::x, px - width / 2);
        game::Set(self, bv::y, py + dy);
    }
    return true;
}

bool Triggered(CInstance* self)
{
    return game::Get(self, gv::mIsTriggered).Bool() && !game::Get(self, gv::mActivated).Bool();
}

// Centred on the given x, in front of the colour pass.
void PlaceGameOverButton(CInstance* self, CInstance* other, int object, double bx, double by)
{
    const int32_t button = game::Run(kwl_Script_instance_create, self, other, {bx, by, object}).Int();
    game::With(button, self, other, [&](CInstance* me, CInstance* caller) {
        InFrontOfColourPass(me, caller, 1);
        // bx is taken as the centre: half the sprite width is subtracted once the instance exists
        // and its width can be read.
        game::Set(me, bv::x, Of(me, bv::x) - Of(me, bv::sprite_width) / 2);
    });
}

void ShowGameOverButtons(CInstance* self, CInstance* other)
{
    const double c = game::Run(kwl_Script_get_screencenter_x, self, other).Real();
    const double cy = game::Run(kwl_Script_get_screencenter_y, self, other).Real();
    const double left = game::Run(kwl_Script_get_gamespace_left, self, other).Real();
    // Share goes 36 below the view's centre, the other buttons 70 below.
    const double r1 = cy + 36, r2 = cy + 70;
    const bool board = game::CallScript(scr::is_highscore_available, self, other).Bool() &&
                       game::CallScript(scr::is_endless, self, other).Bool();
    // With the highscore button centred, restart and home move 10 further apart: from the
    // gamespace left they centre at 145 and 35 instead of 135 and 45.
    const double g = board ? 10 : 0;
    const int32_t share = game::Run(kwl_Script_instance_create, self, other, {c, r1, obj::o_ShareImage}).Int();
    game::With(share, self, other, [&](CInstance* me, CInstance* caller) { InFrontOfColourPass(me, caller, 1); });
    if (board)
        PlaceGameOverButton(self, other, obj::o_BigHighscoreButton, c, r2);
    PlaceGameOverButton(self, other, obj::o_RestartButton, left + 135 + g, r2);
    PlaceGameOverButton(self, other, obj::o_HomeButton, left + 45 - g, r2);
}

}  // namespace

// ---- o_ContinuePanel ----------------------------------------------------------------

void kwl_Object_o_ContinuePanel_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    InFrontOfColourPass(self, other, 1);
    // The placed y is kept as the target; the panel then starts 10 below the screen's bottom and
    // is tweened with EaseOutBounce from there to the target.
    game::Set(self, gv::mTargetY, game::Get(self, bv::y));
    game::Set(self, bv::y, game::Run(kwl_Script_get_screen_bottom, self, other).Real() + 10);
    game::Set(self, gv::mRed, Colour(self, other, 245, 0, 0));
    game::Set(self, gv::mRedShade, Colour(self, other, 147, 0, 0));
    game::Run(kwl_Script_TweenFire, self, other,
              {game::Get(self, bv::id), scr::y__, scr::EaseOutBounce, 0, 1, 2, 0.5, game::Get(self, bv::y),
               game::Get(self, gv::mTargetY)});
    // Buttons are created at x 0 and the panel's starting y; FollowPanel moves them into place in
    // their end steps.
    for (const int button : {obj::o_ContinueExitButton, obj::o_ContinueVideo, obj::o_ContinueCoin})
        game::Run(kwl_Script_instance_create, self, other, {0, game::Get(self, bv::y), button});
}

void kwl_Object_o_ContinuePanel_Destroy_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Run(kwl_Script_destroy_self, self, other,
              {obj::o_ContinueExitButton, obj::o_ContinueVideo, obj::o_ContinueCoin});
}

void kwl_Object_o_ContinuePanel_Draw_0(CInstance*, CInstance*) { GAME_ROUTINE(); }

void kwl_Object_o_ContinuePanel_Draw_64(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::draw_self, self, other);
    const game::Value locale = game::Run(kwl_Script_get_locale, self, other);
    game::Run(kwl_Script_set_font, self, other, {locale, 1});
    game::Call(bi::draw_set_halign, self, other, {kAlignCentre});
    const game::Value title = game::Run(kwl_Script_get_text, self, other, {"continue"});
    const double px = Of(self, bv::x), py = Of(self, bv::y);
    const game::Value shade = game::Get(self, gv::mRedShade), red = game::Get(self, gv::mRed);
    // Ru draws the title at 0.75 scale at offsets 14, 13.5 and 13; other locales draw it unscaled
    // at 11, 10 and 9. In both cases the two shade passes come first and the red pass last and
    // highest, so red lands over the shade.
    if (std::string(locale.Text()) == "ru") {
        const struct {
            double dy;
            const game::Value& colour;
        } passes[] = {{14, shade}, {13.5, shade}, {13, red}};
        for (const auto& pass : passes) {
            game::Call(bi::draw_set_colour, self, other, {pass.colour});
            game::Call(bi::draw_text_transformed, self, other, {px, py + pass.dy, title, 0.75, 0.75, 0});
        }
    } else {
        const struct {
            double dy;
            const game::Value& colour;
        } passes[] = {{11, shade}, {10, shade}, {9, red}};
        for (const auto& pass : passes) {
            game::Call(bi::draw_set_colour, self, other, {pass.colour});
            game::Call(bi::draw_text, self, other, {px, py + pass.dy, title});
        }
    }
    // The colour goes back to white so that later text is not drawn tinted.
    game::Call(bi::draw_set_colour, self, other, {kWhiteColour});
}

void kwl_Object_o_ContinuePanel_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}

// ---- o_ContinueExitButton -------------------------------------------------------------

void kwl_Object_o_ContinueExitButton_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    SetUpButton(self, other, spr::spr_201, spr::spr_202);
}

void kwl_Object_o_ContinueExitButton_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // Only once the panel has landed.
    if (!Present(self, other, obj::o_ContinuePanel) ||
        !game::Equal(game::GetOf(obj::o_ContinuePanel, bv::y), game::GetOf(obj::o_ContinuePanel, gv::mTargetY)))
        return;
    // Landing means the panel's y equals mTargetY exactly; until then the inherited Step is
    // skipped.
    game::Call(bi::event_inherited, self, other);
}

void kwl_Object_o_ContinueExitButton_Step_2(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // The position is updated before the trigger check, in every end step, even after the button
    // has acted.
    FollowPanel(self, 0, true);
    if (!Triggered(self))
        return;
    game::Set(self, gv::mActivated, 1);
    // The panel is tweened linearly from its current y to 12 below the screen's bottom; the
    // game-over buttons appear whether or not a panel was there.
    if (Present(self, other, obj::o_ContinuePanel)) {
        const int32_t panel = game::GetOf(obj::o_ContinuePanel, bv::id).Int();
        game::Run(kwl_Script_TweenFire, self, other,
                  {panel, scr::y__, scr::EaseLinear, 0, 1, 0, 0.1, game::GetOf(panel, bv::y),
                   game::Run(kwl_Script_get_screen_bottom, self, other).Real() + 12});
    }
    ShowGameOverButtons(self, other);
}

void kwl_Object_o_ContinueExitButton_Draw_0(CInstance*, CInstance*) { GAME_ROUTINE(); }

void kwl_Object_o_ContinueExitButton_Draw_64(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::draw_self, self, other);
}

void kwl_Object_o_ContinueExitButton_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}

// ---- o_ContinueVideo ------------------------------------------------------------------

void kwl_Object_o_ContinueVideo_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    SetUpButton(self, other, spr::spr_207, spr::spr_208);
    // If videoContinued is already set, the button starts disabled, so a panel opened after a
    // video continue offers no second one.
    game::Set(self, gv::mDisabled, game::GetOf(obj::o_GlobalVars, gv::videoContinued));
}

void kwl_Object_o_ContinueVideo_Step_2(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    FollowPanel(self, 40, false);
    if (game::Get(self, gv::mDisabled).Bool() || !Triggered(self))
        return;
    game::Set(self, gv::mActivated, 1);
    // Sets videoContinued and disables itself; nothing in this handler starts the continue.
    game::SetOf(obj::o_GlobalVars, gv::videoContinued, 1);
    game::Set(self, gv::mDisabled, 1);
}

void kwl_Object_o_ContinueVideo_Draw_0(CInstance*, CInstance*) { GAME_ROUTINE(); }

void kwl_Object_o_ContinueVideo_Draw_64(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    if (game::Get(self, gv::mDisabled).Bool())
        game::Call(bi::draw_sprite, self, other, {spr::spr_212, 0, game::Get(self, bv::x), game::Get(self, bv::y)});
    else
        game::Call(bi::draw_self, self, other);
}

void kwl_Object_o_ContinueVideo_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}

// ---- o_ContinueCoin -------------------------------------------------------------------

void kwl_Object_o_ContinueCoin_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    SetUpButton(self, other, spr::spr_209, spr::spr_210);
    const double cost = game::Run(kwl_Script_get_continue_cost, self, other).Real();
    game::Set(self, gv::mCost, cost);
    // The button is disabled from the start when the saved coins are below the cost or
    // coinContinued is set, for example 30 coins against a cost of 50.
    game::Set(self, gv::mDisabled, game::GetOf(obj::o_SaveData, gv::coins).Real() < cost ||
                                       game::GetOf(obj::o_GlobalVars, gv::coinContinued).Bool());
}

void kwl_Object_o_ContinueCoin_Step_2(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    FollowPanel(self, 82, false);
    if (game::Get(self, gv::mDisabled).Bool() || !Triggered(self))
        return;
    // mActivated is set before the coin check, so a button that finds too few coins does not try
    // again.
    game::Set(self, gv::mActivated, 1);
    const double cost = Of(self, gv::mCost);
    const double coins = game::GetOf(obj::o_SaveData, gv::coins).Real();
    // The coins may have gone since the panel opened: no payment, no continue.
    if (coins < cost)
        return;
    game::SetOf(obj::o_GlobalVars, gv::coinContinued, 1);
    // For example, 120 coins and a cost of 50 leave 70 in the save data.
    game::SetOf(obj::o_SaveData, gv::coins, coins - cost);
    // The payment buys the continue itself: the panel goes as the menu does
    // and the run resumes.
    const game::Value panel = Present(self, other, obj::o_ContinuePanel)
                                  ? game::GetOf(obj::o_ContinuePanel, bv::id)
                                  : game::Value(-4);
    game::Run(kwl_Script_start_continue_anim, self, other, {panel});
}

void kwl_Object_o_ContinueCoin_Draw_0(CInstance*, CInstance*) { GAME_ROUTINE(); }

void kwl_Object_o_ContinueCoin_Draw_64(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    const bool disabled = game::Get(self, gv::mDisabled).Bool();
    if (disabled)
        game::Call(bi::draw_sprite, self, other, {spr::spr_213, 0, game::Get(self, bv::x), game::Get(self, bv::y)});
    else
        game::Call(bi::draw_self, self, other);
    game::Call(bi::draw_set_font, self, other, {kPriceFont});
    // The price is drawn in grey when the button is disabled and in the other fixed RGB colour
    // when enabled.
    game::Call(bi::draw_set_colour, self, other,
               {disabled ? Colour(self, other, 132, 132, 132) : Colour(self, other, 157, 63, 8)});
    game::Call(bi::draw_set_halign, self, other, {kAlignLeft});
    // The price moves down with the pressed button.
    const bool released = game::Equal(game::Get(self, bv::sprite_index), spr::spr_209) && !disabled;
    game::Call(bi::draw_text, self, other,
               {Of(self, bv::x) + 46, Of(self, bv::y) + (released ? 7 : 10),
                game::Call(bi::string, self, other, {game::Get(self, gv::mCost)})});
    // The colour goes back to white for later draws.
    game::Call(bi::draw_set_colour, self, other, {kWhiteColour});
}

void kwl_Object_o_ContinueCoin_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
