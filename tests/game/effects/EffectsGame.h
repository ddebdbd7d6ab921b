#pragma once
// The built game for the effects' tests: started with its clock in fixed
// steps of the room speed (every step's `dt2` is the same 1/60 s), the
// random generator pinned, and the finished frame as the window shows it
// (the application surface and the GUI layer over it) read back as pixels.

#include <cstdint>
#include <ostream>
#include <vector>

#include "tests/game/common/PlayingGame.h"

namespace effects_test {

struct Rgb {
    int r, g, b;
};

inline std::ostream& operator<<(std::ostream& out, Rgb c)
{
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// Every channel within `margin`.
bool Near(Rgb a, Rgb b, int margin = 2);
// An engine colour (red in the low byte) as channels.
Rgb Channels(uint32_t colour);
// `colour` seen through black at `opacity`, and `over` at `opacity` on `under`.
Rgb Darkened(Rgb colour, double opacity);
Rgb Blend(Rgb over, Rgb under, double opacity);

class EffectsGame : public game_test::PlayingGame {
protected:
    void StartFixed();
    // The room as it stands once its opening wipe (and, in the play room,
    // the start label) has gone: both hold the game paused and the wipe
    // covers the view while it runs.
    void Enter(int room);
    void Frames(int count);

    // The window's last frame; `At` counts from its top-left pixel.
    void ReadFrame();
    Rgb At(int x, int y) const;

    static bool Exists(int object);
    static int Count(int object);
    static double Global(const CodeVariableRef& variable);
    // The step's real time, as the game reads it.
    static double Step() { return Global(gv::dt2); }

private:
    int width_ = 0, height_ = 0;
    std::vector<uint8_t> frame_;
};

}  // namespace effects_test
