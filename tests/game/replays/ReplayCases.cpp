#include "tests/game/replays/ReplayCases.h"

#include <algorithm>
#include <cstdio>

namespace replays {
namespace {

// The level's length in metres and its scroll in px/s, as the level set-up
// gives them.
struct Course {
    double metres, speed;
};

Course CourseOf(int level)
{
    if (level == 0)
        return {100, 60};
    if (level <= 7)
        return {150, 60};
    if (level <= 13)
        return {250, 80};
    if (level <= 19)
        return {500, 80};
    if (level <= 23)
        return {600, 100};
    if (level <= 25)
        return {750, 100};
    return {1000, 100};
}

constexpr int kMenus = 1800;       // start-up to the level and back to the map
constexpr int kBossFight = 15000;  // a boss stage, its defeat and the hand-over
constexpr int kEnding = 3000;      // the ending's sequence to the credits
constexpr int kLongFight = 45000;  // the final boss, continued many times
constexpr int kLongestScript = 71998;  // the last step an input script may name

std::vector<ReplayCase> MakeCases()
{
    std::vector<ReplayCase> cases;
    for (int level = 0; level <= 26; ++level) {
        char name[32];
        std::snprintf(name, sizeof name, "level%02d", level);
        const Course course = CourseOf(level);
        ReplayCase c;
        c.name = name;
        c.save.level = level;
        c.goal = level == 26 ? Goal::kEnding : Goal::kLevelWon;
        c.budget = kMenus + int(course.metres * 10 / course.speed * 60 * 1.3);
        if (level == 19 || level == 26) {
            c.budget += kBossFight;
            c.save.coins = 200;  // a continue
            // The character whose perk is a free continue in a boss fight.
            c.save.characters = "Player,Tallow";
            c.save.character = "Tallow";
        }
        // The final course and its boss of eighteen shells take more lives
        // and longer: a continue costs a growing share of the coins, at
        // most 999, and each takes its death's fall and the way back.
        if (level == 26) {
            c.save.coins = 99999;
            c.budget = std::min(c.budget + kLongFight, kLongestScript);
        }
        if (level == 26)
            c.budget += kEnding;
        cases.push_back(c);
    }
    ReplayCase endless;
    endless.name = "endless";
    endless.save.level = 14;  // endless mode opens with level 14
    endless.goal = Goal::kEndless;
    endless.budget = kMenus + int(kEndlessDistance * 10 / 100 * 60 * 1.3);
    cases.push_back(endless);
    ReplayCase coins;
    coins.name = "coins";
    coins.save.level = 1;
    coins.save.coins = 100;
    coins.goal = Goal::kCoins;
    coins.budget = 12000;
    cases.push_back(coins);
    return cases;
}

}  // namespace

const std::vector<ReplayCase>& AllCases()
{
    static const std::vector<ReplayCase> cases = MakeCases();
    return cases;
}

const ReplayCase* FindCase(const std::string& name)
{
    for (const ReplayCase& c : AllCases())
        if (c.name == name)
            return &c;
    return nullptr;
}

}  // namespace replays
