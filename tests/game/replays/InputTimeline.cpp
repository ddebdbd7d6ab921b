/*
 * Records, for each step, the direction held and the keys pressed, then turns both into a script
 * whose lines are sorted by step.
 */
#include "tests/game/replays/InputTimeline.h"

#include <algorithm>
#include <sstream>

namespace replays {

void InputTimeline::Hold(int step, int direction)
{
    // A step past the end grows the vector, and any skipped steps are filled with 0 (nothing
    // held).
    if (step >= int(held_.size()))
        held_.resize(size_t(step) + 1, 0);
    held_[size_t(step)] = direction;
}

void InputTimeline::Press(int step, const std::string& key) { presses_.emplace_back(step, key); }

std::string InputTimeline::Script(const std::string& header, int length) const
{
    struct Line {
        int step;
        std::string text;
    };
    std::vector<Line> lines;
    // Each run of equal directions becomes one line. For example, {0,1,1,-1} gives "frames 1-2:
    // right held" and "frames 3-3: left held". Runs of 0 print nothing.
    for (size_t a = 0; a < held_.size();) {
        size_t b = a;
        while (b + 1 < held_.size() && held_[b + 1] == held_[a])
            ++b;
        if (held_[a] != 0) {
            const char* key = held_[a] < 0 ? "left" : "right";
            lines.push_back({int(a), "frames " + std::to_string(a) + "-" + std::to_string(b) + ": " + key + " held"});
        }
        a = b + 1;
    }
    for (const auto& [step, key] : presses_)
        lines.push_back({step, "frame " + std::to_string(step) + ": " + key + " pressed"});
    // The sort is stable, so on a shared step the hold lines stay ahead of the presses.
    std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.step < b.step; });
    std::ostringstream out;
    out << header;
    for (const Line& line : lines)
        out << line.text << "\n";
    out << "length " << length << "\n";
    return out.str();
}

}  // namespace replays
