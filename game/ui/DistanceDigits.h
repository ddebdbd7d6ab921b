#pragma once
// The distance as the run shows it: one decimal, each character on a fixed
// advance so that the digits do not jitter as they change, the point pulled
// in a third of an advance and followed by three quarters of one.

#include <string>
#include <vector>

class CInstance;

namespace hud {

struct PlacedCharacter {
    std::string character;
    double x;
};

// Where each character of `text` is centred around `centre`.
std::vector<PlacedCharacter> PlaceDigits(const std::string& text, double advance, double centre);
// The value as the script's `string_format`(value, 1, 1) writes it.
std::string DistanceText(CInstance* self, CInstance* other, double value);

}  // namespace hud
