/*
 * Drives the reward screen's thank-you message. Create puts it 20 units below the screen bottom
 * and, after a quarter second, tweens it up to ystart. Step waits until an o_RewardsBar exists and
 * reports state 2, then starts one tween back below the screen; mIsTransiting keeps that tween
 * from starting twice. Draw picks the font and scale by locale and draws the localized text
 * centred and wrapped to the screen width. It draws the text four times: three dark layers stepped
 * half a unit upward and one light layer on top.
 */
#include "game/scores/RewardsMessage.h"

#include <string>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/foundation/Text.h"
#include "game/scores/ScoresSupport.h"

GAME_BUILTIN(draw_set_halign)
GAME_BUILTIN(draw_text_ext_transformed_colour)
GAME_BUILTIN(event_inherited)
GAME_BUILTIN(make_colour_rgb)
GAME_BUILTIN(string_replace_all)
GAME_BUILTIN_VARIABLE(y)
GAME_BUILTIN_VARIABLE(ystart)

namespace {

constexpr double kBelowScreen = 20;
constexpr double kInDelay = 0.25;
constexpr double kRiseSeconds = 0.5;
constexpr double kOutDelay = 0.5;
constexpr double kOutSeconds = 0.5;
constexpr double kLineSeparation = 16;
constexpr double kScale = 0.75;
constexpr double kFrenchScale = 1;
constexpr double kAlignLeft = 0;
constexpr double kAlignCentre = 1;
constexpr double kBarLeaving = 2;

double Below(CInstance* self, CInstance* other)
{
    return scores::Number(self, other, scr::get_screen_bottom) + kBelowScreen;
}

double Rgb(CInstance* self, CInstance* other, double r, double g, double b)
{
    return game::Call(bi::make_colour_rgb, self, other, {r, g, b}).Real();
}

}  // namespace

void kwl_Object_o_RewardsMsg_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // The start position is computed once and used both as y and as the tween's start, so the
    // first frames match the tween.
    const double from = Below(self, other);
    game::Set(self, bv::y, from);
    scores::Tween(self, other, scores::IdOf(self), scr::y__, scr::EaseOutBack, kInDelay, kRiseSeconds, from,
                  game::Get(self, bv::ystart));
    game::Set(self, gv::mIsTransiting, 0);
}

void kwl_Object_o_RewardsMsg_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // With no bar in the room, the message simply stays where it is.
    if (!game::Exists(self, other, obj::o_RewardsBar) || game::Get(self, gv::mIsTransiting).Bool() ||
        !game::Equal(game::GetOf(obj::o_RewardsBar, gv::mState), kBarLeaving))
        return;
    // Set before the tween starts, so later steps, which still see the bar in state 2, return
    // early.
    game::Set(self, gv::mIsTransiting, 1);
    scores::Tween(self, other, scores::IdOf(self), scr::y__, scr::EaseInBack, kOutDelay, kOutSeconds,
                  game::Get(self, bv::y), Below(self, other));
}

void kwl_Object_o_RewardsMsg_Draw_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    const std::string locale = game::Run(kwl_Script_get_locale, self, other).Text();
    game::CallScript(scr::set_font, self, other, {locale.c_str(), fnt::fnt_menu});
    const double dark = Rgb(self, other, 157, 63, 8);
    const double light = Rgb(self, other, 255, 236, 117);
    // French text is drawn at full size; every other locale is drawn at 0.75.
    const double scale = locale == "fr" ? kFrenchScale : kScale;
    game::Call(bi::draw_set_halign, self, other, {kAlignCentre});
    game::Value text = game::Run(kwl_Script_get_text, self, other, {"ads_thank"});
    // For "jp", the two-character sequence backslash-n in the text becomes a real line break.
    if (locale == "jp")
        text = game::Call(bi::string_replace_all, self, other, {text, "\\n", "\n"});
    // The wrap width is the full visible screen width, and x is the screen centre, which matches
    // the centred alignment.
    const double width = scores::Number(self, other, scr::get_screen_right) -
                         scores::Number(self, other, scr::get_screen_left);
    const double x = scores::Number(self, other, scr::get_screencenter_x);
    const double y = game::Get(self, bv::y).Real();
    const auto line = [&](double lineY, double colour) {
        game::Call(bi::draw_text_ext_transformed_colour, self, other,
                   {x, lineY, text, kLineSeparation, width, scale, scale, 0, colour, colour, colour, colour, 1});
    };
    // The three dark copies, each half a unit higher, form a raised edge, and the light copy drawn
    // last sits on top of them.
    line(y, dark);
    line(y - 0.5, dark);
    line(y - 1, dark);
    line(y - 1.5, light);
    // Resets alignment to left, so later drawing in the frame is not left centred.
    game::Call(bi::draw_set_halign, self, other, {kAlignLeft});
}

void kwl_Object_o_RewardsMsg_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
