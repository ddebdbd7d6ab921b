#pragma once
// The recordings: which save each starts from, what it must reach, and
// how many steps that may take.

#include <string>
#include <vector>

#include "tests/game/replays/ReplayRun.h"

namespace replays {

enum class Goal {
    kLevelWon,  // back on the level map with the next level open
    kEnding,    // the final boss beaten, the ending played to its credits
    kEndless,   // an endless run past the distance of its last stage
    kCoins,     // coins picked up, a continue paid, a character unlocked
};

struct ReplayCase {
    std::string name;  // the recording's file name without ".txt"
    SaveStart save;
    Goal goal = Goal::kLevelWon;
    int budget = 0;  // steps the recording may take
};

// Every recording, in the order of the level map.
const std::vector<ReplayCase>& AllCases();
const ReplayCase* FindCase(const std::string& name);

// The endless run's distance to pass, in metres: its last stage begins
// there.
constexpr double kEndlessDistance = 750;
// The character the coin recording unlocks, and its price.
constexpr const char* kUnlocked = "Biker";

}  // namespace replays
