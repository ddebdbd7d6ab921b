#pragma once
// The shaded captions of the run's display: one string drawn several times
// with all four corner colours equal, shade passes first and the face last,
// and the two colours most of them share.

#include "game/GameApi.h"

class CInstance;

namespace hud {

constexpr double Rgb(int red, int green, int blue) { return red + green * 256.0 + blue * 65536.0; }

constexpr double kDarkOrange = Rgb(187, 63, 8);
constexpr double kLightYellow = Rgb(255, 236, 117);
constexpr double kWhite = Rgb(255, 255, 255);
constexpr int kAlignLeft = 0;
constexpr int kAlignCentre = 1;

struct TextPass {
    double separation;
    double width;
    double xscale;
    double yscale;
};

// One pass of `text` at (x, y) in `colour`.
void DrawPass(CInstance* self, CInstance* other, double x, double y, const game::Value& text, const TextPass& pass,
              double colour, double alpha);

// Font and horizontal alignment for the passes that follow.
void SetFont(CInstance* self, CInstance* other, int font, int alignment);
// The locale's font (the given one for English) and the alignment.
void SetLocaleFont(CInstance* self, CInstance* other, int englishFont, int alignment);

// Half the width of camera 0's view: the centre of the run's texts.
double HalfViewWidth(CInstance* self, CInstance* other);

// Draws from here on go into the pre-processing surface; false (and the
// target unchanged) while there is no such object or its surface is gone.
bool TargetPreprocessing(CInstance* self, CInstance* other);

}  // namespace hud
