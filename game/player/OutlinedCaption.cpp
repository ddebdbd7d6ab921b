/*
 * Helpers for the select screen's captions: a pass colour, optionally averaged with the caller's
 * tint, one call that draws a pass of text, and the current locale's code.
 */
#include "game/player/OutlinedCaption.h"

#include "game/GameVariables.h"
#include "game/foundation/Text.h"

GAME_BUILTIN(draw_text_ext_transformed_color)
GAME_BUILTIN(make_colour_rgb)

namespace outlined_caption {

double Colour(CInstance* self, CInstance* other, double r, double g, double b, bool tinted)
{
    if (tinted) {
        // Each channel is averaged with the tint: r 255 with mTintR 0 gives 127.5.
        r = (r + game::Get(self, gv::mTintR).Real()) / 2;
        g = (g + game::Get(self, gv::mTintG).Real()) / 2;
        b = (b + game::Get(self, gv::mTintB).Real()) / 2;
    }
    return game::Call(bi::make_colour_rgb, self, other, {r, g, b}).Real();
}

void Pass(CInstance* self, CInstance* other, double x, double y, const game::Value& text, double separation,
          double width, double xscale, double yscale, double colour, const game::Value& alpha)
{
    // The same colour goes to all four corners, so the pass has no gradient; the angle is 0.
    game::Call(bi::draw_text_ext_transformed_color, self, other,
               {x, y, text, separation, width, xscale, yscale, 0, colour, colour, colour, colour, alpha});
}

std::string Locale(CInstance* self, CInstance* other)
{
    return game::Run(kwl_Script_get_locale, self, other).Text();
}

}  // namespace outlined_caption
