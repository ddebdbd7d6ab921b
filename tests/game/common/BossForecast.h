#pragma once
// Where the boss's parts will be, step by step ahead: the charge under way
// (or the one a warning announces) moves the body by its own law, and the
// chain of parts is dragged after it as the body drags it. The positions
// are in the frame that scrolls with the level, as the level player's model
// sees platforms: the scroll of each step is left out.

#include <vector>

namespace level_player {

struct Point {
    double x = 0, y = 0;
};

struct BossForecast {
    // [step][part]: step 0 is now; part 0 carries the head.
    std::vector<std::vector<Point>> parts;
    std::vector<double> heading;  // the front part's direction, degrees

    bool Known() const { return !parts.empty(); }
    // The part's move from now to `step` (the last one forecast past it).
    Point Moved(int part, int step) const;
    double HeadingAt(int step) const;
};

// Reads the boss in the running game; empty when there is none.
BossForecast ForecastBoss(int steps);

}  // namespace level_player
