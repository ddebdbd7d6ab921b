#pragma once
// The built game for the score, reward, share and ad tests: the real
// start-up with exact steps, asynchronous events posted through the
// runner's request list (as the Steam layer and an ad extension post them),
// the save file written as the game's format stores it, a restart on the
// same save, and the debug output collected.

#include <string>
#include <utility>
#include <vector>

#include "runner/core/Console.h"
#include "tests/game/common/PlayingGame.h"

namespace scores_test {

// Keeps every line written and passes it on to the console it stands in
// for, so that a report that ends the game is still seen.
struct KeepingConsole : tagIConsole {
    void Output(const char* format, ...) override;
    tagIConsole* next = nullptr;
    std::vector<std::string> lines;
};

class ScoresGame : public game_test::PlayingGame {
protected:
    void SetUp() override;
    void TearDown() override;

    // Posts a map of text entries (a number where `numbers` names the key)
    // as asynchronous event `kind`, then runs the frame that delivers it.
    void PostEvent(int kind, const std::vector<std::pair<std::string, std::string>>& texts,
                   const std::vector<std::pair<std::string, double>>& numbers = {});

    // Writes `save.sav` with these keys (values stored as Base64) while the
    // game runs, then starts the game again on it.
    void RestartWithSave(const std::vector<std::pair<std::string, std::string>>& keys);
    // Ends the game and starts it again on the same save area.
    void Restart();
    // Writes `save.sav` with these keys while the game runs and makes a
    // new save holder, which loads it as the first room's does; the old
    // holder goes. Answers the new one.
    CInstance* ReloadWithSave(const std::vector<std::pair<std::string, std::string>>& keys);

    // The reward counter of the save holder.
    double Progress();
    double Requirement();
    void SetReward(double progress, double requirement);

    // Runs frames until `done` holds or `limit` frames have run; answers
    // the frames run.
    template <typename Done>
    int FramesUntil(Done done, int limit)
    {
        for (int frame = 1; frame <= limit; ++frame) {
            Frame();
            if (done())
                return frame;
        }
        return limit + 1;
    }

    // No run-time error was reported since the last call; clears the flags.
    bool NoErrorSinceLastCheck();

    KeepingConsole debug_;  // the game's debug output
    KeepingConsole main_;
};

}  // namespace scores_test
