#pragma once
// The input a recording holds, step by step, and its readable script: the
// arrows held, as runs of steps, and single key presses.

#include <string>
#include <vector>

namespace replays {

class InputTimeline {
public:
    // The direction held in step `step` (-1 left, 0 none, 1 right).
    void Hold(int step, int direction);
    // A key (the script's name for it) pressed in step `step`.
    void Press(int step, const std::string& key);
    // The script, with `header` comment lines first and at least `length`
    // steps.
    std::string Script(const std::string& header, int length) const;

private:
    std::vector<int> held_;
    std::vector<std::pair<int, std::string>> presses_;
};

}  // namespace replays
