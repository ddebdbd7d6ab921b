/*
 * Lays out the distance string one character at a time so digits keep fixed positions; the text
 * itself comes from the script's `string_format`.
 */
#include "game/ui/DistanceDigits.h"

#include <cmath>

#include "game/GameApi.h"

GAME_BUILTIN(string_format)

namespace hud {

std::vector<PlacedCharacter> PlaceDigits(const std::string& text, double advance, double centre)
{
    std::vector<PlacedCharacter> placed;
    if (text.empty())
        return placed;
    const double last = double(text.size() - 1);
    // The script's `round`: halves to even, nothing finite from a NaN.
    const double first = centre - advance * last / 2;
    // E.g. "12.5" with advance 14 around centre 160: start 139, then 153, the point at 162.33 and
    // the 5 at 172.83.
    double x = std::isfinite(first) ? std::nearbyint(first) : 0;
    for (const char c : text) {
        const bool point = c == '.';
        if (point)
            x -= advance / 3;
        placed.push_back({std::string(1, c), x});
        x += point ? advance * 0.75 : advance;
    }
    return placed;
}

std::string DistanceText(CInstance* self, CInstance* other, double value)
{
    return game::Call(bi::string_format, self, other, {value, 1, 1}).Text();
}

}  // namespace hud
