#pragma once
// The select screen of the built game: room `charselect` entered through
// the real start-up, with the screen its room code builds (coin label,
// caption, carousel, description box, medal, prompts), English texts, and a frame time of the test's choosing:
// the frame-time manager is taken away, so that every step's `dt` and `dt2`
// are what the test says (1/60 s unless it says otherwise), and the runner
// counts fixed steps of its own (`delta_time`, which the tweens follow).

#include <string>
#include <utility>
#include <vector>

#include "tests/game/common/PlayingGame.h"

namespace player_test {

class SelectScreenGame : public game_test::PlayingGame {
protected:
    void SetUp() override;
    // The built game as `runner -game data.win --fixed-step` starts it.
    void StartFixedSteps();

    // The save data the screen is built from.
    void Coins(double coins);
    void Unlock(const char* name);
    void BeatBoss(const char* name);
    void Current(const char* name);

    // Enters `charselect`, whose code builds the screen on the save data
    // as it is.
    void Enter();
    // Steps until the prompts the room makes a little later are there.
    void Settle();
    // The pointer pressed down in the middle of a button's box, and let go;
    // the next frame reads it.
    void Hold(CInstance* button);
    void LetGo();

    // One frame lasting `seconds` of real and of game time (dt2 and dt).
    void Step(double seconds = 1.0 / 60);
    void Step(double realSeconds, double gameSeconds);
    void Steps(int count);

    // The centre the carousel aims at, and the screen's objects.
    double Centre();
    CInstance* Carousel() { return First(obj::o_CharacterDisplay); }
    CInstance* Sprite(int index);
    double Index() { return Real(Carousel(), gv::mCharIndex); }
    double Count(int object);
    bool FileSaved();
    void ForgetSaveFile();

    static std::vector<std::string> Characters();

private:
    static void Mouse(Uint32 type, int x, int y);
    std::pair<int, int> held_{0, 0};
};

}  // namespace player_test
