/*
 * Draws the perk text box under the carousel. Create sets a placeholder caption, zero offsets and
 * the tint defaults. Step advances `mElapsed` and derives a small sine wobble in x and y from it.
 * Draw centres the alignment and picks the locale's font and a scale/line-spacing pair. It draws
 * two shadow passes (2 and 1 pixels down) and a face pass through `outlined_caption`, then
 * restores the colour and vertical alignment. Both colours pass through `outlined_caption::Colour`
 * with `mToTint`.
 */
#include "game/player/CharacterDescription.h"

#include <cmath>
#include <string>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/foundation/Text.h"
#include "game/player/OutlinedCaption.h"

GAME_BUILTIN(draw_set_colour)
GAME_BUILTIN(draw_set_halign)
GAME_BUILTIN(draw_set_valign)
GAME_BUILTIN(event_inherited)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)
GAME_BUILTIN_VARIABLE(visible)
GAME_BUILTIN_VARIABLE(image_xscale)
GAME_BUILTIN_VARIABLE(image_yscale)
GAME_BUILTIN_VARIABLE(image_alpha)

namespace {

// `mElapsed` advances 6 per unit of dt. The x wobble uses 1.5 × that phase, so both offsets stay
// within ±1 pixel at different periods.
constexpr double kWobbleRate = 6;
constexpr double kWhite = 0xFFFFFF;

// `scale` multiplies the image scales and divides the wrap width; `separation` is the line spacing
// passed to each pass.
struct Layout {
    double scale;
    double separation;
};

Layout ForLocale(CInstance* self, CInstance* other, const std::string& locale)
{
    // The Latin-script test comes first, so it wins over any of the locale codes below.
    if (game::Run(kwl_Script_is_latin_based, self, other).Bool())
        return {0.9, 16};
    if (locale == "ru")
        return {0.8, 16};
    if (locale == "cn" || locale == "tw" || locale == "jp" || locale == "kr")
        return {0.7, 20};
    // Any other non-Latin locale draws at full scale with spacing 16.
    return {1, 16};
}

}  // namespace

void kwl_Object_o_CharacterDescription_Create_0(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    // Placeholder shown until another script sets the caption.
    game::Set(self, gv::mCaption, "TEMP NAME");
    game::Set(self, gv::mOffsetX, 0);
    game::Set(self, gv::mOffsetY, 0);
    game::Set(self, gv::mElapsed, 0);
    game::Set(self, gv::mToTint, false);
    game::Set(self, gv::mTintR, 100);
    game::Set(self, gv::mTintG, 100);
    game::Set(self, gv::mTintB, 100);
}

void kwl_Object_o_CharacterDescription_Step_0(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    const double elapsed = game::Get(self, gv::mElapsed).Real() + game::Global(gv::dt).Real() * kWobbleRate;
    game::Set(self, gv::mElapsed, elapsed);
    game::Set(self, gv::mOffsetX, std::sin(1.5 * elapsed));
    game::Set(self, gv::mOffsetY, std::sin(elapsed));
}

void kwl_Object_o_CharacterDescription_Draw_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // An invisible box returns before changing alignment or colour.
    if (!game::Get(self, bv::visible).Bool())
        return;
    // 1 means centred for both alignments, so x and y are the text's centre.
    game::Call(bi::draw_set_valign, self, other, {1});
    game::Call(bi::draw_set_halign, self, other, {1});
    const std::string locale = outlined_caption::Locale(self, other);
    game::Run(kwl_Script_set_font, self, other, {locale.c_str(), 1});
    const bool tinted = game::Get(self, gv::mToTint).Bool();
    const double shadow = outlined_caption::Colour(self, other, 29, 82, 176, tinted);
    const double width = game::CallScript(scr::get_screen_right, self, other).Real() -
                         game::CallScript(scr::get_screen_left, self, other).Real();
    const Layout layout = ForLocale(self, other, locale);
    const double xscale = game::Get(self, bv::image_xscale).Real() * layout.scale;
    const double yscale = game::Get(self, bv::image_yscale).Real() * layout.scale;
    const double x = game::Get(self, bv::x).Real() + game::Get(self, gv::mOffsetX).Real();
    const double y = game::Get(self, bv::y).Real() + game::Get(self, gv::mOffsetY).Real();
    const game::Value caption = game::Get(self, gv::mCaption);
    const game::Value alpha = game::Get(self, bv::image_alpha);
    // The wrap width is divided by the scale so the scaled text still spans the view. Example: a
    // 400-pixel view at 0.8 wraps at 500 units, which draws 400 pixels wide.
    const double lineWidth = width / layout.scale;
    // Shadow passes are drawn 2 then 1 pixel lower before the face, so the face is painted on top.
    for (const double below : {2.0, 1.0})
        outlined_caption::Pass(self, other, x, y + below, caption, layout.separation, lineWidth, xscale, yscale,
                               shadow, alpha);
    const double face = outlined_caption::Colour(self, other, 151, 183, 231, tinted);
    game::Call(bi::draw_set_colour, self, other, {face});
    outlined_caption::Pass(self, other, x, y, caption, layout.separation, lineWidth, xscale, yscale, face, alpha);
    // Resets the colour to white and the vertical alignment to top for later drawing; the
    // horizontal alignment stays centred.
    game::Call(bi::draw_set_colour, self, other, {kWhite});
    game::Call(bi::draw_set_valign, self, other, {0});
}

void kwl_Object_o_CharacterDescription_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
