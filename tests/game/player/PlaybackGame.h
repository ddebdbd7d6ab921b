#pragma once
// The built game started as `runner -playback SESSION --fixed-step` starts
// it: the input of every step comes from a session recorded from a script
// (tools/inputscript), and every clock counts whole steps of the room's
// speed, so the same session gives the same frames each run. The test
// drives the frames and reads the game's state and picture between them.

#include <cstdint>
#include <string>
#include <vector>

#include "tests/game/common/PlayingGame.h"

namespace game_test {

class PlaybackGame : public PlayingGame {
protected:
    void TearDown() override;

    // Records the script and starts the game on it in a window, past
    // steps 0 and 1.
    void StartPlayback(const std::string& script);
    // The room, entered in the next step.
    void Enter(int room)
    {
        GoTo(room);
        ++next_;
    }
    // Runs frames until `step` is the next to run.
    void RunUntil(int step);
    void Step() { RunUntil(next_ + 1); }
    int NextStep() const { return next_; }

    // The last frame's picture: red, green, blue of a room pixel (the view
    // shows the room from its origin), or -1s outside it.
    struct Colour {
        int r = -1, g = -1, b = -1;
    };
    Colour PixelAt(int x, int y) const;
    void Grab();

private:
    std::string folder_;
    int next_ = 0;
    std::vector<uint8_t> picture_;
    int32_t width_ = 0, height_ = 0;
};

}  // namespace game_test
