/*
 * Drives two tutorial tip objects that share their create, alarm and draw behaviour and differ
 * only in which localised text they show and how wide it may run. Create sets both alphas to 1 and
 * arms alarm 0; each alarm re-arms itself and toggles `mAlpha`, so the flicker lasts as long as
 * the instance does. Draw paints the sprite at `mAlpha`, restores the instance alpha, then draws a
 * darker shadow line and a lighter text line below the sprite at that alpha. The Step events have
 * no body of their own.
 */
#include "game/screens/TutorialTip.h"


#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/foundation/Text.h"

GAME_BUILTIN(draw_self)
GAME_BUILTIN(draw_set_alpha)
GAME_BUILTIN(draw_set_colour)
GAME_BUILTIN(draw_set_halign)
GAME_BUILTIN(draw_text_ext_transformed)
GAME_BUILTIN(event_inherited)
GAME_BUILTIN(make_colour_rgb)
GAME_BUILTIN(string_replace_all)
GAME_BUILTIN_VARIABLE(alarm)
GAME_BUILTIN_VARIABLE(image_alpha)
GAME_BUILTIN_VARIABLE(image_xscale)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

namespace {

// Steps between flicker toggles; alarm 0 is set back to this value every time it fires.
constexpr int kFlickerSteps = 3;
constexpr double kDimmed = 0.85;
// The toggle tests against 0.95, which lies between the two values, so neither value needs an
// exact equality check.
constexpr double kDimmedAbove = 0.95;
constexpr int kShadowGrey = 150;
constexpr int kTextGrey = 200;
// Passed to draw_set_halign so each text line is centred on the instance's x.
constexpr int kCentre = 1;
constexpr double kTextScale = 0.75;
// The shadow sits half a pixel below the text, and the text is drawn after it, so the darker copy
// shows just beneath the lighter one.
constexpr double kShadowBelow = 85;
constexpr double kTextBelow = 84.5;
constexpr int kLineSeparation = 20;
// Japanese lines break only at the text's own line breaks.
constexpr double kUnwrappedWidth = 50;

// Runs at create: both alphas start full, so the first alarm dims the picture three steps later.
void StartFlicker(CInstance* self)
{
    game::Set(self, bv::image_alpha, 1);
    game::Set(self, gv::mAlpha, 1);
    // Arms alarm 0, which runs the Alarm_0 handlers below.
    game::Set(self, bv::alarm, kFlickerSteps, 0);
}

void Flicker(CInstance* self)
{
    game::Set(self, bv::alarm, kFlickerSteps, 0);
    // Worked example: an `mAlpha` of 1 is above 0.95 and becomes 0.85, and 0.85 is not and becomes
    // 1, so the picture alternates every three steps.
    game::Set(self, gv::mAlpha, game::Greater(game::Get(self, gv::mAlpha), kDimmedAbove) ? kDimmed : 1.0);
}

// The screen's horizontal span as the two screen scripts report it, used as the text's wrap width.
double ViewWidth(CInstance* self, CInstance* other)
{
    return game::CallScript(scr::get_screen_right, self, other).Real() -
           game::CallScript(scr::get_screen_left, self, other).Real();
}

// Only the picture flickers: it is drawn at `mAlpha`, the text at the
// instance's own alpha.
void DrawTip(CInstance* self, CInstance* other, const game::Value& text, double width)
{
    // The instance alpha is saved and put back, so draw_self can use `mAlpha` without the flicker
    // staying in image_alpha or reaching the text.
    const game::Value alpha = game::Get(self, bv::image_alpha);
    game::Set(self, bv::image_alpha, game::Get(self, gv::mAlpha));
    game::Call(bi::draw_self, self, other);
    game::Set(self, bv::image_alpha, alpha);

    const game::Value shadow = game::Call(bi::make_colour_rgb, self, other, {kShadowGrey, kShadowGrey, kShadowGrey});
    const game::Value colour = game::Call(bi::make_colour_rgb, self, other, {kTextGrey, kTextGrey, kTextGrey});
    // The font is chosen for the current locale before any text is drawn.
    game::Run(kwl_Script_set_font, self, other, {game::Run(kwl_Script_get_locale, self, other), fnt::fnt_menu});
    game::Call(bi::draw_set_halign, self, other, {kCentre});
    // The text follows the instance's horizontal scale on both axes: an image_xscale of 1 draws at
    // 0.75, and 2 draws at 1.5.
    const double scale = game::Get(self, bv::image_xscale).Real() * kTextScale;
    const game::Value x = game::Get(self, bv::x);
    const double y = game::Get(self, bv::y).Real();
    // The draw alpha is the saved instance alpha, so the text fades with image_alpha but not with
    // the flicker.
    game::Call(bi::draw_set_alpha, self, other, {alpha});
    game::Call(bi::draw_set_colour, self, other, {shadow});
    // Arguments are x, y, string, line separation of 20, wrap width, x scale, y scale and an angle
    // of 0.
    game::Call(bi::draw_text_ext_transformed, self, other,
               {x, y + kShadowBelow, text, kLineSeparation, width, scale, scale, 0});
    game::Call(bi::draw_set_colour, self, other, {colour});
    game::Call(bi::draw_text_ext_transformed, self, other,
               {x, y + kTextBelow, text, kLineSeparation, width, scale, scale, 0});
    // Draw alpha is global draw state, so it is reset to 1 before whatever is drawn next.
    game::Call(bi::draw_set_alpha, self, other, {1});
}

}  // namespace

void kwl_Object_o_Tutorial_Create_0(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    StartFlicker(self);
}

void kwl_Object_o_Tutorial_Alarm_0(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    Flicker(self);
}

void kwl_Object_o_Tutorial_Step_0(CInstance*, CInstance*) { GAME_ROUTINE(); }

void kwl_Object_o_Tutorial_Draw_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // This tip wraps at the full screen width.
    DrawTip(self, other, game::Run(kwl_Script_get_text, self, other, {"can_you_reach_end"}), ViewWidth(self, other));
}

void kwl_Object_o_Tutorial_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // PreCreate only runs the parent object's event.
    game::Call(bi::event_inherited, self, other);
}

void kwl_Object_o_WrappingTutorial_Create_0(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    StartFlicker(self);
}

void kwl_Object_o_WrappingTutorial_Alarm_0(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    Flicker(self);
}

void kwl_Object_o_WrappingTutorial_Step_0(CInstance*, CInstance*) { GAME_ROUTINE(); }

void kwl_Object_o_WrappingTutorial_Draw_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    const game::Value raw = game::Run(kwl_Script_get_text, self, other, {"wrapping_tips"});
    // The text table holds literal backslash-n pairs; they are turned into real line breaks before
    // drawing.
    const game::Value text = game::Call(bi::string_replace_all, self, other, {raw, "\\n", "\n"});
    double width = ViewWidth(self, other);
    // For example, a screen 1280 wide gives a Japanese wrap limit of 64000.
    if (game::Equal(game::Run(kwl_Script_get_locale, self, other), "jp"))
        width *= kUnwrappedWidth;
    DrawTip(self, other, text, width);
}

void kwl_Object_o_WrappingTutorial_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
