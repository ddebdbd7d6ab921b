#pragma once
// What the select screen's captions share: the colour of a pass, averaged
// with the caption's tint colour when it is tinted, one pass of wrapped,
// scaled text, and the code of the language they are drawn in.

#include <string>

#include "game/GameApi.h"

namespace outlined_caption {

// The colour (r, g, b); when `tinted`, each component averaged with the
// caller's `mTintR`, `mTintG`, `mTintB` and truncated.
double Colour(CInstance* self, CInstance* other, double r, double g, double b, bool tinted);

// One pass of `text` at (x, y): wrapped at `width`, lines `separation`
// apart, scaled, in one colour at `alpha`, in the current font and
// alignment.
void Pass(CInstance* self, CInstance* other, double x, double y, const game::Value& text, double separation,
          double width, double xscale, double yscale, double colour, const game::Value& alpha);

// The current locale's code ("en", "ru", ...).
std::string Locale(CInstance* self, CInstance* other);

}  // namespace outlined_caption
