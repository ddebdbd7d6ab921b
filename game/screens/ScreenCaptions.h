#pragma once
// What the instruction and hall-of-fame screens share: a caption that
// flickers between two colour sets in 0.02 s steps of game time, drawn as a
// shadow and a text placed by locale.

#include <string>

class CInstance;

namespace screens {

// Where the two draws go, relative to the controller's y, and at what scale.
struct CaptionPlacement {
    double shadowDy;
    double textDy;
    double separation;
    double scale;
};

// "get_ready" on the instructions: English smaller and lifted 2, else 1.
CaptionPlacement GetReadyPlacement(const std::string& locale, double xscale);
// "hall_of_fame": English on the controller's y, others lifted and tighter.
CaptionPlacement HallOfFamePlacement(const std::string& locale, double xscale);

// The Create both controllers share: scale 0 eased to 1 after `delay`
// seconds with `ease`, timers at 0, the dim colour set.
void StartCaption(CInstance* self, CInstance* other, int ease, double delay);
// `image_yscale` follows `image_xscale`.
void FollowScale(CInstance* self);
// At most one change of `image_alpha` (0.5 and 0.75) per step.
void Flicker(CInstance* self);
// True while the dim colour set shows.
bool Dimmed(CInstance* self);
// The shadow then the text, in the present font and alignment.
void DrawCaption(CInstance* self, CInstance* other, const char* text, const CaptionPlacement& at, double shadowColour,
                 double textColour);

}  // namespace screens
