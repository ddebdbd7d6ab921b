#pragma once
// Makes a recording by playing: the game runs as the replay runs it, and a
// player program reads its state every step and chooses the keys, which
// reach the game as window key events; the runner's own `-record` keeps
// what every step latched. The keys chosen are written out as a readable
// script, which is kept only when its records equal the recorded ones
// byte for byte.

#include <SDL.h>

#include <string>
#include <vector>

#include "tests/game/replays/InputTimeline.h"
#include "tests/game/common/LevelPlayer.h"
#include "tests/game/replays/ReplayCases.h"
#include "tests/game/replays/ReplayRun.h"

namespace replays {

struct MadeRecording {
    bool reached = false;
    std::string script;
    std::string why;  // what ended an attempt that did not reach the goal
    int steps = 0;
};

class RecordingMaker {
public:
    // One attempt; `variation` changes the input on the level map before
    // the level starts (each move draws from the random generator, so each
    // variation meets another course).
    MadeRecording Attempt(const ReplayCase& c, int variation);

private:
    void Decide(const ReplayCase& c, int variation);
    void MenuInput(const ReplayCase& c, int variation);
    // The coin run's own course: coins, a death paid for, the win, then
    // the select screen's unlock.
    bool CoinRunInput();
    // A dead player continued from the game-over menu while a paid
    // continue is left; false while the player lives.
    bool ContinueInput();
    void CheckForecast(const level_player::Scene& scene);
    void Hold(int direction);
    void Press(SDL_Keycode key, const char* name);


    ReplayRun* run_ = nullptr;
    InputTimeline timeline_;
    level_player::LevelPlayer player_;
    level_player::Scene last_;  // what the player last saw
    // REPLAY_TRACE: the boss forecast made some steps ago and the scroll
    // since, to print how far the parts came from where it said.
    std::vector<level_player::BossForecast> forecasts_;
    std::vector<double> scrolls_;
    int held_ = 0;
    SDL_Keycode release_ = 0;  // a key pressed in the last step, let go now
    int room_ = -1;
    int settled_ = 0;          // steps the room has run settled
    int lastPress_ = -1000;
    int mapMoves_ = 0;
    int coinPhase_ = 0;
    int deadFor_ = 0;
    bool givenUp_ = false;  // dead, and no continue left
};

// Whether the case's goal is reached in the running game.
bool Reached(const ReplayCase& c);
// Whether the save data in the running game holds the character unlocked.
bool Unlocked(const char* character);

}  // namespace replays
